#pragma once
// One hand (finger) of the claw. It hangs from the claw body on a motorised hinge: the motor
// turns it shut or open, and the hand reports when it has had time enough for either. While the
// claw travels, freeze constraints hold the hand's angle.
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/core/enum_names.h"

namespace engine {
class Registry;
class RigidBody;
class HingeJoint;
class SceneObject;
}  // namespace engine

namespace game {

class armHandManager : public engine::Component {
  public:
    CLAW_NESTED_ENUM(HAND_STATUS, HOME = 0, OPEN = 1, CLOSE = 2, STOP = 3);
    CLAW_NESTED_ENUM(MOTER_FOCE_MODE, NORMAL = 0, GIANT = 1);

    static inline const float MOTOR_VELOCITY = 20.0f;
    static inline const float ARM_CLOSE_OPEN_TIME = 4.0f;
    static inline const float ARM_ROTE_SPEED = 30.0f;
    static inline const float KAKUDO_LIMIT = 35.0f;
    static inline const int COL_LIMIT = 20;

    // The hinge motor settings handed to the joint at every Close() and Open().
    struct Motor {
        float targetVelocity = 0.0f;
        float force = 0.0f;
        bool freeSpin = false;
    };

    HAND_STATUS status = HAND_STATUS::HOME;
    engine::Ref<engine::SceneObject> armMng;
    glm::quat initQua{1.0f, 0.0f, 0.0f, 0.0f};
    bool keepFlg = false;
    Motor motor;
    engine::Ref<engine::HingeJoint> hinge;
    engine::Ref<engine::RigidBody> rigi;
    double time_start_close = 0;
    double time_start_open = 0;

    void onStart() override;
    void onUpdate() override;

    void Close();
    void Open();
    void SetFreeze_Normal();
    void SetFreeze_OpenClose();
    void SetUpDown();
    void SetColliderActive(bool set);
    void SetMotorForce(MOTER_FOCE_MODE moterForceMode);

    static void registerType(engine::Registry& r);

  private:
    void runMotor(float targetVelocity);
    double now() const;
};

}  // namespace game
