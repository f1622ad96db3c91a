#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace engine {

namespace {
Component::ClassNaming& naming() {
    static Component::ClassNaming n;
    return n;
}
}  // namespace

Component::~Component() = default;

void Component::setClassNaming(ClassNaming n) {
    naming() = n;
}

const ClassInfo* detail::classOfNewComponent(const Component& c) {
    return naming().classOf ? naming().classOf(c) : nullptr;
}

Scene& Component::scene() const {
    return object_->scene();
}
Engine& Component::engine() const {
    return object_->scene().engine();
}

void Component::setEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    if (!object_ || !created_) return;
    bool shouldLive = enabled_ && object_->activeInHierarchy() && !destroyed_;
    if (shouldLive && !live_) {
        live_ = true;
        onEnable();
    } else if (!shouldLive && live_) {
        live_ = false;
        onDisable();
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

std::string Component::className() const {
    if (classInfo_ && naming().nameOf) return naming().nameOf(*classInfo_);
    return typeid(*this).name();
}

void Component::startSequence(Sequence seq) {
    engine().addSequence(this, std::move(seq));
}

void Component::stopAllSequences() {
    engine().removeSequencesOf(this);
}

}  // namespace engine
