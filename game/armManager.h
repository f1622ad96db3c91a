#pragma once
// The claw's controller: one play from the first press of the sideways button to the claw
// resting at home again with its hands open. It moves the claw body by setting its velocity
// and switching which axes the physics keeps frozen.
#include <glm/vec3.hpp>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/enum_names.h"
#include "game/StageInfoTypes.h"

namespace engine {
class Registry;
class RigidBody;
class SceneObject;
}  // namespace engine

namespace game {

class OperationButtonManager;
class GameManager;
class CoinManager;
class GiantClawManager;

class armManager : public engine::Component {
  public:
    CLAW_NESTED_ENUM(ARM_STATUS, HOME_POSION = 0, MOVE_LEFT = 1, MOVE_LEFT_STOP = 2, MOVE_BACK = 3,
                     DOWN = 4, DOWN_CLOSE = 5, UP = 6, RETURN_HOME = 7, RETURN_HOME_OPEN = 8);
    CLAW_NESTED_ENUM(ARM_TYPE, NORMAL = 0, ONE_ARM = 1, PUSH = 2, BALL = 3, CHAIN = 4, TATE = 5);

    static inline const float ARM_MOVE_SPEED = 8.0f;
    static inline const float ARM_DOWN_SPEED = 3.0f;
    static inline const float ARM_DOWN_LIMIT = -13.0f;
    static inline const float RETURN_HOME_LIMIT = 15.0f;
    static inline const float CLOSE_LIMIT = 10.0f;
    static inline const float ARM_RIGHT_LIMIT = 37.0f;
    static inline const float ARM_BACK_LIMIT = 10.0f;

    // Scene references.
    engine::Ref<engine::SceneObject> armBody;
    std::vector<engine::Ref<engine::SceneObject>> armOrgObj =
        std::vector<engine::Ref<engine::SceneObject>>(3);
    std::vector<engine::Ref<engine::SceneObject>> armPipe =
        std::vector<engine::Ref<engine::SceneObject>>(3);
    engine::Ref<OperationButtonManager> rightBtn;
    engine::Ref<OperationButtonManager> backBtn;
    engine::Ref<OperationButtonManager> resetBtn;
    engine::Ref<engine::SceneObject> pipePar;
    engine::Ref<engine::SceneObject> gameMng;
    engine::Ref<engine::SceneObject> powerHand_left;
    engine::Ref<engine::SceneObject> powerHand_right;
    engine::Ref<engine::SceneObject> normalHand_left;
    engine::Ref<engine::SceneObject> normalHand_right;
    engine::Ref<engine::SceneObject> handChangeParticle_left;
    engine::Ref<engine::SceneObject> handChangeParticle_right;

    // State.
    ARM_STATUS status = ARM_STATUS::HOME_POSION;
    ARM_TYPE armType = ARM_TYPE::NORMAL;
    std::vector<engine::Ref<engine::SceneObject>> armObj;
    glm::vec3 homePos{0.0f};
    float yLimit = 0.0f;
    glm::vec3 returnVec{0.0f};
    // Game times are kept in double: a float loses the frame at long play times.
    double startTime_to_home = 0;
    double startTime_to_close = 0;
    engine::Ref<engine::RigidBody> armBodyRigi;
    float armDownLimit = 0.0f;
    bool bgmStart = false;
    bool giantClawMode = false;

    void onStart() override;
    void onUpdate() override;

    void OnLeftButtonDown();
    void OnLeftButtonUp();
    void OnBackButtonDown();
    void OnBackButtonUp();
    void OnCollisionArmBody_or_Hand();
    void OnHomeSencer();
    void SetArmType(ARM_TYPE type);
    void SetArmDownLimit(StageArmDownLimitType limitType, float downLimit);
    bool ChangeGiantClaw();
    void ChangeNormalClaw();
    void SetMoveButtonActive(bool set);
    void ResetArm();
    void AllStop();
    void ArmDown();
    void ArmUp();
    void armClose();
    void SetFreeze_nomal();

    static void registerType(engine::Registry& r);

  private:
    void FreezeArmBody_all_freeze();
    void FreezeArmBody_Move();
    void FreezeArmBody_UpDown();
    void MoveToStartPoint();
    bool inHomeCorner(const glm::vec3& localPos) const;
    void putHandsBack();
    void keepHandsUnder();
    void putOnHome(float height);
    void arriveHome();
    void landDrop();
    bool returnStalled(float distance);

    // How long a move of the claw has gone without coming nearer its end by kMoveProgress.
    struct Progress {
        bool watched = false;
        float least = 0.0f;
        double at = 0;
        // Notes the distance left at time t; the seconds since it last shrank.
        double sinceProgress(float left, double t);
    };
    static constexpr float kMoveProgress = 0.05f;
    // How far a hand's height under the body may stray before it is put back.
    static constexpr float kHandSlip = 0.05f;
    // A rise, or a return once the hands have let go, without progress for this long is set
    // where it was going, so the play still ends.
    static constexpr double kStallSeconds = 3.0;
    Progress riseProgress_;
    Progress returnProgress_;
    // Local positions of the entries of armOrgObj on the first frame: a hand's hinge sits at its
    // origin, so this is where it belongs on the body.
    std::vector<glm::vec3> handRestPos_;

    double now() const;
    void setBodyVelocity(const glm::vec3& v);
    void setMoveSw(bool on);
    void setAllHandMotorForce(bool giant);
    void setAllHandColliders(bool on);
    bool allHandsIn(int handStatus) const;
    GameManager* gameManager() const;
    CoinManager* coinManager() const;
    GiantClawManager* giantClawManager() const;
};

}  // namespace game
