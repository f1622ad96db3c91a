/*
 * Links a button to a hinged door: onStart subscribes to the button's action, and each press turns
 * on the hinge motor and sets its upper limit to OPEN_LIMIT.
 */
#include "game/caseManger.h"

#include "engine/core/scene_object.h"
#include "engine/physics/hinge_joint.h"
#include "engine/reflect/registry.h"
#include "game/ButtonManager.h"

namespace game {

void caseManger::onStart() {
    if (!buttonObj) return;
    if (auto* button = buttonObj->getComponent<ButtonManager>())
        button->onButtonAction.subscribe(*this, [this] { OnPressButton(); });
}

void caseManger::OnPressButton() {
    auto* hinge = doorObj ? doorObj->getComponent<engine::HingeJoint>() : nullptr;
    if (!hinge) return;
    hinge->useMotor = true;
    // Changed through a local value and assigned back whole, so the lower limit stays as it was.
    engine::JointLimits limits = hinge->limits;
    limits.max = OPEN_LIMIT;
    hinge->limits = limits;
}

void caseManger::registerType(engine::Registry& r) {
    r.add<caseManger>("caseManger")
        .setting<&caseManger::doorObj>()
        .setting<&caseManger::buttonObj>()
        .method<&caseManger::OnPressButton>();
}

}  // namespace game
