#pragma once
// Advances the animators and particle effects of active objects once per frame, after the
// per-frame steps and timed sequences.
#include <typeinfo>
#include <unordered_map>

#include "engine/core/module.h"

namespace engine {

class Registry;

class AnimModule : public EngineModule {
  public:
    void attach(Engine& e) override { engine_ = &e; }
    void lateUpdate(double dt) override;

  private:
    enum class Kind : char { Other, Animator, Particles };
    Engine* engine_ = nullptr;
    // What each concrete component class is, found once by a cast: casting every component of
    // every object every frame was a large share of a headless frame.
    std::unordered_map<const std::type_info*, Kind> kinds_;
};

// Registers Animator and ParticleEffect.
void registerAnimTypes(Registry& r);

}  // namespace engine
