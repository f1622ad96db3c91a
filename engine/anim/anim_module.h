#pragma once
// Advances the animators and particle effects of active objects once per frame, after the
// per-frame steps and timed sequences.
#include "engine/core/module.h"

namespace engine {

class Registry;

class AnimModule : public EngineModule {
  public:
    void attach(Engine& e) override { engine_ = &e; }
    void lateUpdate(double dt) override;

  private:
    Engine* engine_ = nullptr;
};

// Registers Animator and ParticleEffect.
void registerAnimTypes(Registry& r);

}  // namespace engine
