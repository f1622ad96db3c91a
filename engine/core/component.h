#pragma once
// A behaviour attached to a scene object. The engine calls its hooks (see Engine for the order).
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/contact.h"
#include "engine/core/ref.h"
#include "engine/core/sequence.h"

namespace engine {

class SceneObject;
class Scene;
class Engine;
struct ClassInfo;

class Component : public Referable {
  public:
    // The reflection layer tells the core which registered class a new component is; the core
    // keeps the answer without knowing what a class description holds.
    struct ClassNaming {
        const ClassInfo* (*classOf)(const Component&) = nullptr;
        const std::string& (*nameOf)(const ClassInfo&) = nullptr;
    };
    static void setClassNaming(ClassNaming naming);

    Component() = default;
    virtual ~Component();

    SceneObject& object() const { return *object_; }
    Scene& scene() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    // Enabled and its object active in hierarchy and not destroyed.
    bool isActiveAndEnabled() const;
    // Destroyed this frame (freed at its end). Refs to it read null from then on.
    bool destroyed() const { return destroyed_; }

    // The registered class, or null for components that are not registered.
    const ClassInfo* classInfo() const { return classInfo_; }
    std::string className() const;

    // Starts a timed sequence owned by this component; it ends with the component and does not
    // advance while the component is not active and enabled.
    void startSequence(Sequence seq);
    void stopAllSequences();

    // Hooks. onCreate runs once, when the object is first active after the component was made.
    virtual void onCreate() {}
    virtual void onStart() {}
    virtual void onUpdate() {}
    virtual void onFixedUpdate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onContactStart(const Contact&) {}
    virtual void onContactStay(const Contact&) {}
    virtual void onContactEnd(const Contact&) {}
    virtual void onTriggerEnter(const Contact&) {}
    virtual void onTriggerExit(const Contact&) {}
    virtual void onPause(bool /*paused*/) {}
    virtual void onQuit() {}
    virtual void onDestroy() {}

  private:
    friend class SceneObject;
    friend class Scene;
    friend class Engine;
    friend class Registry;
    SceneObject* object_ = nullptr;
    const ClassInfo* classInfo_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool live_ = false;  // onEnable delivered and not yet onDisable
    bool destroyed_ = false;
};

namespace detail {
const ClassInfo* classOfNewComponent(const Component& c);
}

// One policy for a component's code that throws, in a hook or in one of its timed sequences:
// the error is logged with the object's path and the component's class, the component is
// disabled, and the program goes on. `where` names the code ("onUpdate", "a timed sequence").
void componentFailed(Component& c, std::string_view where, std::exception_ptr error) noexcept;

// Runs f, code of c named by where, under that policy. False if it threw.
template <class F>
bool guardHook(Component& c, std::string_view where, F&& f) noexcept {
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        componentFailed(c, where, std::current_exception());
        return false;
    }
}

}  // namespace engine
