#pragma once
// An animation controller: named states (clips), bool parameters that switch between them,
// and events in the clips that call methods of components. It advances only while its object
// is active; play(name) starts a state from its beginning. Properties that a new state does
// not animate return to the values they had before any animation.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/anim_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/reflect/codec.h"

namespace engine {

class Animator;
class Registry;
class LoadContext;
struct FieldInfo;

// The "controller" field: an anims asset name, or the controller written inline.
struct AnimControllerSource {
    Animator* owner = nullptr;
    std::shared_ptr<const AnimController> controller;
    std::string name;  // the asset name, "" inline
};

template <>
struct FieldCodec<AnimControllerSource> {
    static void read(const nlohmann::json& j, AnimControllerSource& v, LoadContext& ctx);
    static nlohmann::json write(const AnimControllerSource& v) {
        return v.name.empty() ? nlohmann::json("<inline>") : nlohmann::json(v.name);
    }
};

class Animator : public Component {
  public:
    Animator();
    ~Animator() override;

    AnimControllerSource controller;

    // Code-built animators: set the controller, then bind() (or let the first frame do it).
    void setController(std::shared_ptr<const AnimController> c);
    // Resolves targets and event methods; returns the problems (pointer, message).
    std::vector<AnimProblem> bind();

    void play(const std::string& state);
    void setBool(const std::string& name, bool value);
    bool getBool(const std::string& name) const;

    const std::string& currentState() const;
    float stateTime() const { return time_; }
    // The current state's clip reached its end (non-looping clips).
    bool ended() const { return ended_; }
    // Raised when a non-looping state reaches its end (once per play), with its name.
    Event<const std::string&> onStateEnd;

    // Advances the current state by dt seconds (the animation module calls this each frame
    // for active animators).
    void advance(float dt);

    static void registerType(Registry& r);

  private:
    // Targets are children of the animator's object that may be destroyed while it plays:
    // a track whose target is gone does nothing.
    struct Target {
        Ref<SceneObject> object;
        Ref<Component> component;  // RectTransform, CanvasGroup, Graphic or the field's
        const FieldInfo* field = nullptr;
        bool gone() const { return !object || component.expired(); }
    };
    struct BoundTrack {
        const AnimTrack* track;
        Target target;
        std::size_t rest;  // index into rest_
    };
    struct BoundEvent {
        const AnimEventDef* def;
        std::function<void()> call;
    };
    struct Rest {
        Target target;
        AnimProperty property;
        glm::vec4 value;
    };
    bool resolveTarget(const AnimTrack& t, Target& out, std::string& error);
    bool resolveEvent(const AnimEventDef& e, std::function<void()>& out, std::string& error);
    glm::vec4 read(const Target& t, AnimProperty p) const;
    void write(const Target& t, AnimProperty p, glm::vec4 v);
    void enter(int state);
    void fireEvents(float from, float to, bool inclusiveFrom);

    bool bound_ = false;
    std::vector<std::vector<BoundTrack>> tracks_;  // per state
    std::vector<std::vector<BoundEvent>> events_;
    std::vector<Rest> rest_;
    std::map<std::string, bool> params_;
    int state_ = -1;
    float time_ = 0;
    bool ended_ = false;
    bool entered_ = false;  // the state has not advanced yet since it was entered
    std::uint64_t entries_ = 0;
    std::unique_ptr<LoadContext> callContext_;
};

}  // namespace engine
