/*
 * Keeps a component's enabled flag in step with its onEnable and onDisable hooks, and turns an
 * exception from component code into a log line and a disabled component. Scene, engine and
 * sequence calls go through the owning object, so they need an attached component. Class lookups
 * use one process-wide pair of function pointers; while these are unset, names come from the C++
 * type.
 */
#include "engine/core/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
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
    // Before onCreate only the flag changes; Engine::deliverActive reads it later and sends the
    // first onEnable.
    if (!object_ || !created_) return;
    bool shouldLive = enabled_ && object_->activeInHierarchy() && !destroyed_;
    if (shouldLive && !live_) {
        // Set before the hook runs, so a setEnabled call from inside the hook sees the new state
        // and cannot deliver onEnable twice.
        live_ = true;
        guardHook(*this, "onEnable", [this] { onEnable(); });
    } else if (!shouldLive && live_) {
        live_ = false;
        guardHook(*this, "onDisable", [this] { onDisable(); });
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

std::string Component::className() const {
    if (classInfo_ && naming().nameOf) return naming().nameOf(*classInfo_);
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangler returns malloc'ed memory, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

void Component::startSequence(Sequence seq) {
    engine().addSequence(this, std::move(seq));
}

void Component::stopAllSequences() {
    engine().removeSequencesOf(this);
}

// This ends even if onDisable throws too: the nested call finds enabled_ already false, so its
// setEnabled returns at once.
void componentFailed(Component& c, std::string_view where, std::exception_ptr error) noexcept {
    std::string what = "unknown exception";
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    const std::string cls = c.className();
    logLine(std::string(where) + " of " + cls + " on " + c.object().path() + " failed: " + what +
            "; " + cls + " is disabled");
    // Its onDisable runs under the same policy; the component is off before it runs.
    c.setEnabled(false);
}

}  // namespace engine
