#pragma once
// A pole that sinks with the claw while the claw pushes down on it and stands still otherwise.
#include "engine/core/component.h"

namespace engine {
class Registry;
class RigidBody;
}  // namespace engine

namespace game {

class PoleManager : public engine::Component {
  public:
    engine::Ref<engine::RigidBody> rg;

    void onStart() override;
    void onContactStay(const engine::Contact& contact) override;

    static void registerType(engine::Registry& r);
};

}  // namespace game
