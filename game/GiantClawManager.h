#pragma once
// The giant-claw power-up on the game scene controller's object. Until the power-up is built
// its operations do nothing and it is never in use.
#include "engine/core/component.h"
#include "game/armManager.h"

namespace engine {
class Registry;
}

namespace game {

class GiantClawManager : public engine::Component {
  public:
    bool useGiantClaw = false;

    void initGiantClaw(armManager::ARM_TYPE /*armType*/) {}
    void setButtonActive(bool /*set*/) {}
    void setButtonInteractable(bool /*set*/) {}
    void finishArmWork() {}
    void ChangeGiantClawButton() {}

    static void registerType(engine::Registry& r);
};

}  // namespace game
