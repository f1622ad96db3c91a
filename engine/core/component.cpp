#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"

namespace engine {

Component::~Component() = default;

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
    return classInfo_ ? classInfo_->name : std::string(typeid(*this).name());
}

void Component::startSequence(Sequence seq) {
    engine().addSequence(this, std::move(seq));
}

void Component::stopAllSequences() {
    engine().removeSequencesOf(this);
}

}  // namespace engine
