/*
 * Tests one hand of the claw on its own: its motor, the freezing of its rigid body, its timing and
 * its colliders. The fixture runs a frame and takes the first hand, and the tests then call the
 * hand directly while the claw stays at home. Close and Open start a timed motion that needs
 * frames to finish: closing ends in STOP with the motor still on, opening ends in HOME with the
 * rotation frozen again.
 */
#include <gtest/gtest.h>

#include <functional>

#include "claw_rig.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/shape_colliders.h"

namespace clawtest {
namespace {

struct HandFixture : ::testing::Test {
    ClawRig rig;
    armHandManager* hand = nullptr;
    void SetUp() override {
        // The hand takes its hinge and rigid body in its first frame, so using it before this
        // would find neither.
        rig.frame();
        hand = rig.hands().at(0);
    }
};

TEST_F(HandFixture, FirstFrameTakesTheHingeWithForceFiftyAndMotorOff) {
    ASSERT_NE(hand->hinge, nullptr);
    ASSERT_NE(hand->rigi, nullptr);
    EXPECT_FLOAT_EQ(hand->motor.force, 50.0f);
    EXPECT_FALSE(hand->hinge->useMotor);
    EXPECT_EQ(hand->status, HandStatus::HOME);
    // Resting freeze: height and angle held.
    EXPECT_TRUE(hand->rigi->freezePositionY);
    EXPECT_FALSE(hand->rigi->freezePositionX);
    EXPECT_TRUE(hand->rigi->freezeRotationX && hand->rigi->freezeRotationY &&
                hand->rigi->freezeRotationZ);
}

TEST_F(HandFixture, CloseDrivesTheMotorShutAndFreesOnlyTheTurn) {
    hand->Close();
    EXPECT_EQ(hand->status, HandStatus::CLOSE);
    EXPECT_TRUE(hand->hinge->useMotor);
    EXPECT_FLOAT_EQ(hand->hinge->motor.targetVelocity, armHandManager::MOTOR_VELOCITY);
    EXPECT_FLOAT_EQ(hand->hinge->motor.force, 50.0f);
    // With the position held on all three axes and the rotation free, the motor can only turn the
    // hand about its hinge and not push it away.
    EXPECT_TRUE(hand->rigi->freezePositionX && hand->rigi->freezePositionY &&
                hand->rigi->freezePositionZ);
    EXPECT_FALSE(hand->rigi->freezeRotationZ);
    hand->Open();
    // Opening is the same motor run with the opposite sign.
    EXPECT_FLOAT_EQ(hand->hinge->motor.targetVelocity, -armHandManager::MOTOR_VELOCITY);
}

TEST_F(HandFixture, ClosingAgainDoesNotRestartButClosingAfterStopDoes) {
    hand->Close();
    const double first = hand->time_start_close;
    rig.seconds(1);
    // A second into the motion, a repeated call must leave the start time alone; resetting it
    // would put off the end of closing with every call.
    hand->Close();
    EXPECT_DOUBLE_EQ(hand->time_start_close, first);
    ASSERT_TRUE(rig.runUntil([&] { return hand->status == HandStatus::STOP; }, 5));
    EXPECT_GT(rig.now() - first, armHandManager::ARM_CLOSE_OPEN_TIME);
    // One frame earlier the limit was not yet exceeded, so STOP came in the first frame past it.
    // With a limit of 4 s, 4.0 still closes and 4.015625 stops.
    EXPECT_LE(rig.now() - kFrame - first, armHandManager::ARM_CLOSE_OPEN_TIME);
    // STOP lasts: the motor keeps squeezing.
    rig.seconds(3);
    EXPECT_EQ(hand->status, HandStatus::STOP);
    EXPECT_TRUE(hand->hinge->useMotor);
    hand->Close();
    EXPECT_EQ(hand->status, HandStatus::CLOSE);
    // At least 4 s of closing and 3 s of rest have passed, so a kept old start time would fail
    // here.
    EXPECT_GT(hand->time_start_close, first + 4);
}

TEST_F(HandFixture, OpeningTwiceKeepsTheFirstOpeningTime) {
    hand->Open();
    const double first = hand->time_start_open;
    rig.seconds(2);
    hand->Open();
    EXPECT_DOUBLE_EQ(hand->time_start_open, first);
    ASSERT_TRUE(rig.runUntil([&] { return hand->status == HandStatus::HOME; }, 5));
    EXPECT_GT(rig.now() - first, armHandManager::ARM_CLOSE_OPEN_TIME);
    EXPECT_LE(rig.now() - kFrame - first, armHandManager::ARM_CLOSE_OPEN_TIME);
    // Back in HOME the resting freeze must apply again, or the hand could swing while the claw
    // moves.
    EXPECT_TRUE(hand->rigi->freezeRotationZ);
}

TEST_F(HandFixture, FreezeModes) {
    struct Mode {
        std::function<void(armHandManager&)> op;
        bool px, py, pz, rot;
    };
    const Mode modes[] = {
        {[](armHandManager& h) { h.SetFreeze_Normal(); }, false, true, false, true},
        {[](armHandManager& h) { h.SetFreeze_OpenClose(); }, true, true, true, false},
        {[](armHandManager& h) { h.SetUpDown(); }, false, true, false, false}};
    // The modes run one after another on the same hand, so each must also clear what the one
    // before it set. SetUpDown, for example, has to release the x and z that SetFreeze_OpenClose
    // froze.
    for (const Mode& m : modes) {
        m.op(*hand);
        EXPECT_EQ(hand->rigi->freezePositionX, m.px);
        EXPECT_EQ(hand->rigi->freezePositionY, m.py);
        EXPECT_EQ(hand->rigi->freezePositionZ, m.pz);
        EXPECT_EQ(hand->rigi->freezeRotationX, m.rot);
        EXPECT_EQ(hand->rigi->freezeRotationY, m.rot);
        EXPECT_EQ(hand->rigi->freezeRotationZ, m.rot);
    }
}

TEST_F(HandFixture, ColliderSwitchCoversTheActiveModelOnly) {
    hand->SetColliderActive(false);
    auto* normal = rig.arm->normalHand_left.get();
    auto* giant = rig.arm->powerHand_left.get();
    for (auto* box : normal->getComponentsInChildren<engine::BoxCollider>())
        EXPECT_FALSE(box->enabled());
    // The giant model is inactive: its colliders are left alone.
    for (auto* box : giant->getComponentsInChildren<engine::BoxCollider>(true))
        EXPECT_TRUE(box->enabled());
    hand->SetColliderActive(true);
    for (auto* box : normal->getComponentsInChildren<engine::BoxCollider>())
        EXPECT_TRUE(box->enabled());
}

TEST_F(HandFixture, MotorForceByMode) {
    hand->SetMotorForce(armHandManager::MOTER_FOCE_MODE::GIANT);
    EXPECT_FLOAT_EQ(hand->motor.force, 300.0f);
    hand->SetMotorForce(armHandManager::MOTER_FOCE_MODE::NORMAL);
    EXPECT_FLOAT_EQ(hand->motor.force, 50.0f);
}

TEST_F(HandFixture, ClosedHandTurnsInwardsAndOpensBack) {
    auto* other = rig.hands().at(1);
    const float gap0 = glm::distance(hand->object().transformPoint({0.3f, -2.5f, 0}),
                                     other->object().transformPoint({0.3f, -2.5f, 0}));
    hand->Close();
    other->Close();
    rig.seconds(4.5);
    const float gapClosed = glm::distance(hand->object().transformPoint({0.3f, -2.5f, 0}),
                                          other->object().transformPoint({0.3f, -2.5f, 0}));
    // Checks the gap as well as the angle, because a hand turning the wrong way would also change
    // its angle but would widen the gap.
    EXPECT_LT(gapClosed, gap0 - 1.5f);
    EXPECT_GT(hand->hinge->angle(), 30.0f);
    hand->Open();
    other->Open();
    rig.seconds(4.5);
    // The motor brings the hand back only roughly to its starting angle, hence the wide tolerance.
    EXPECT_LT(std::abs(hand->hinge->angle()), 6.0f);
}

}  // namespace
}  // namespace clawtest
