#pragma once
// Steps the physics world of every loaded scene once per fixed tick.
#include "engine/core/module.h"

namespace engine {

class PhysicsModule : public EngineModule {
  public:
    void attach(Engine& engine) override { engine_ = &engine; }
    void fixedStep(double dt) override;

  private:
    Engine* engine_ = nullptr;
};

}  // namespace engine
