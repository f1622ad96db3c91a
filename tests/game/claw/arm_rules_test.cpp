/*
 * Plays the claw in a simulated cabinet and checks which status follows and where the body is at
 * that moment. Every test builds its own ClawRig, so no state carries over from one to the next.
 * Time moves only when the rig runs frames of 1/64 s, which lets several tests keep a value from
 * before a frame, compare it with the one after, and so pin a change to the frame it falls in. The
 * usual order is one first frame, then the buttons, then frames until the status changes.
 */
#include <gtest/gtest.h>

#include "claw_rig.h"
#include "engine/physics/hinge_joint.h"

namespace clawtest {
namespace {

// Press and release come with no frame between them, so the claw has no time to travel, yet the
// press must still count as the start of a play.
TEST(ClawMove, TapShorterThanAFrameStartsAPlayAndWaits) {
    ClawRig rig;
    rig.frame();
    const glm::vec3 start = rig.body()->localPosition();
    rig.arm->OnLeftButtonDown();
    rig.arm->OnLeftButtonUp();
    rig.seconds(2);
    EXPECT_EQ(rig.arm->status, Status::MOVE_LEFT_STOP);
    EXPECT_NEAR(rig.body()->localPosition().x, start.x, 1e-3f);
    // No time-out: it still waits for the away button.
    rig.seconds(20);
    EXPECT_EQ(rig.arm->status, Status::MOVE_LEFT_STOP);
}

// Holding a move button past its travel limit: the claw stops within a tick's travel beyond it
// and holds there on that axis; the late release changes nothing.
struct LimitCase {
    const char* name;
    bool awayButton;  // false: the sideways button
    Status atLimit;   // sideways waits, away drops
    int axis;         // 0 = x, 2 = z
    float limit;
};

class TravelLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(TravelLimit, StopsTheClawWhileTheButtonIsHeld) {
    const LimitCase& c = GetParam();
    ClawRig rig;
    rig.frame();
    // The away button takes effect only after the sideways move is over, so this case first taps
    // the sideways button to bring the claw to its waiting state.
    if (c.awayButton) {
        rig.arm->OnLeftButtonDown();
        rig.arm->OnLeftButtonUp();
        rig.frame();
        rig.arm->OnBackButtonDown();
    } else {
        rig.arm->OnLeftButtonDown();
    }
    const Status moving = c.awayButton ? Status::MOVE_BACK : Status::MOVE_LEFT;
    // The button is still held here, so only the limit itself can end the moving state. The
    // assertion stops the test if that never happens, since the position read below would then
    // mean nothing.
    ASSERT_TRUE(rig.runUntil([&] { return rig.arm->status != moving; }, 5));
    EXPECT_EQ(rig.arm->status, c.atLimit);
    const float at = rig.body()->position()[c.axis];
    EXPECT_GE(at, c.limit);
    // The margin is the way covered in 0.04 s at ARM_MOVE_SPEED, about two and a half frames of
    // 1/64 s; a claw that ran on for longer than that fails.
    EXPECT_LT(at, c.limit + 2 * armManager::ARM_MOVE_SPEED * 0.02f);
    // In the away case the claw is dropping during this second, so only the axis of the limit is
    // compared, not the whole position.
    rig.seconds(1);
    EXPECT_NEAR(rig.body()->position()[c.axis], at, 1e-3f);
    // By now the status has already moved on without the release. Handling the release as a normal
    // one could advance the play a second time.
    if (c.awayButton)
        rig.arm->OnBackButtonUp();
    else
        rig.arm->OnLeftButtonUp();
    EXPECT_EQ(rig.arm->status, c.atLimit);
}

INSTANTIATE_TEST_SUITE_P(Buttons, TravelLimit,
                         ::testing::Values(LimitCase{"right", false, Status::MOVE_LEFT_STOP, 0,
                                                     armManager::ARM_RIGHT_LIMIT},
                                           LimitCase{"back", true, Status::DOWN, 2,
                                                     armManager::ARM_BACK_LIMIT}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClawMove, ReleasingTheAwayButtonAtOnceDropsAtTheCurrentDepth) {
    ClawRig rig;
    rig.frame();
    // The depth is read before the sideways tap, which must not change it either.
    const float z = rig.body()->localPosition().z;
    rig.arm->OnLeftButtonDown();
    rig.arm->OnLeftButtonUp();
    rig.frame();
    rig.arm->OnBackButtonDown();
    rig.arm->OnBackButtonUp();
    rig.seconds(1);
    EXPECT_EQ(rig.arm->status, Status::DOWN);
    EXPECT_NEAR(rig.body()->localPosition().z, z, 1e-3f);
    // The DOWN status alone would not prove any movement, so the height is checked as well.
    EXPECT_LT(rig.body()->localPosition().y, -2.5f);
}

// One stage setting and the depth it must lead to. DEF_VAL ignores the stage's own number, so -5
// and -1 both give -13, while ORIGINAL_VAL takes it as it is, so -9.5 gives -9.5.
struct DepthCase {
    game::StageArmDownLimitType type;
    float stageDepth;
    float expected;
};

class DropDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(DropDepth, EndsInTheFirstFrameBelowTheDepth) {
    const DepthCase& c = GetParam();
    ClawRig rig(armManager::ARM_TYPE::NORMAL, c.type, c.stageDepth);
    EXPECT_FLOAT_EQ(rig.arm->armDownLimit, c.expected);
    rig.frame();
    // Releasing the away button at the end of aim() starts the drop, so the status is already DOWN
    // when the loop below first tests it.
    rig.aim(0.5, 0.5);
    float before = rig.body()->localPosition().y;
    // On leaving the loop, before holds the height ahead of the last frame and the body the height
    // after it. The depth must lie between the two, which shows that the change came neither a
    // frame early nor a frame late.
    while (rig.arm->status == Status::DOWN) {
        before = rig.body()->localPosition().y;
        rig.frame();
    }
    EXPECT_EQ(rig.arm->status, Status::DOWN_CLOSE);
    EXPECT_GE(before, c.expected);
    EXPECT_LT(rig.body()->localPosition().y, c.expected);
    // Bounds the overshoot of that single frame: 0.2 in 1/64 s would be a fall of 12.8 units a
    // second.
    EXPECT_GT(rig.body()->localPosition().y, c.expected - 0.2f);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, DropDepth,
    ::testing::Values(DepthCase{game::StageArmDownLimitType::DEF_VAL, -5.0f, -13.0f},
                      DepthCase{game::StageArmDownLimitType::DEF_VAL, -1.0f, -13.0f},
                      DepthCase{game::StageArmDownLimitType::ORIGINAL_VAL, -5.0f, -5.0f},
                      DepthCase{game::StageArmDownLimitType::ORIGINAL_VAL, -9.5f, -9.5f}));

TEST(ClawDrop, BlockedDropClosesAfterTenSecondsToTheFrame) {
    ClawRig rig;
    // A ledge that is not a prize, under the claw's path down.
    rig.box("ledge", {22, 9, -4}, {8, 1, 8});
    rig.frame();
    // With zero seconds aim() runs just the one frame between the two buttons, so the claw drops
    // practically from home, at x 22 and z -4. The ledge spans x 18 to 26 and z -8 to 0, with its
    // top at 9.5.
    rig.aim(0, 0);
    const double start = rig.arm->startTime_to_close;
    double last = rig.now();
    // The 12 s bound only keeps a drop that never closes from looping forever; the status check
    // after the loop then reports it.
    while (rig.arm->status == Status::DOWN && rig.now() - start < 12) {
        last = rig.now();
        rig.frame();
    }
    EXPECT_EQ(rig.arm->status, Status::DOWN_CLOSE);
    // The last frame still dropping may lie exactly on the limit, but the closing one must lie
    // past it. With the ten seconds of the test's name, 10.0 still drops and 10.015625 closes.
    EXPECT_LE(last - start, armManager::CLOSE_LIMIT);
    EXPECT_GT(rig.now() - start, armManager::CLOSE_LIMIT);
    // Staying above -11 shows that the ledge really held the claw up, so the depth limit of -13
    // cannot be what closed it.
    EXPECT_GT(rig.body()->localPosition().y, -13.0f + 2.0f);
}

TEST(ClawDrop, TouchingAPrizeClosesAtOnceOnlyWhileDropping) {
    ClawRig rig;
    // The "Item" tag is what sets this box apart from the ledge of the test before, which the claw
    // may touch without closing.
    rig.box("prize", {22, 8, -4}, {1.0f, 1.0f, 1.0f}, "Item");
    rig.frame();
    rig.aim(0, 0);
    ASSERT_TRUE(rig.runUntil([&] { return rig.arm->status != Status::DOWN; }, 11));
    EXPECT_EQ(rig.arm->status, Status::DOWN_CLOSE);
    // Closing well before the ten second limit, and above the depth limit as checked next, leaves
    // the contact as the cause.
    EXPECT_LT(rig.now() - rig.arm->startTime_to_close, 5.0);
    EXPECT_GT(rig.body()->localPosition().y, -13.0f + 2.0f);
}

class ContactOutsideTheDrop : public ::testing::TestWithParam<Status> {};

TEST_P(ContactOutsideTheDrop, IsIgnored) {
    ClawRig rig;
    rig.frame();
    // The status is written directly and no frame runs afterwards, so any change seen below can
    // come only from the contact call.
    rig.arm->status = GetParam();
    rig.arm->OnCollisionArmBody_or_Hand();
    EXPECT_EQ(rig.arm->status, GetParam());
    for (auto* h : rig.hands()) EXPECT_EQ(h->status, HandStatus::HOME);
}

// DOWN is absent because there a contact does act, as the prize test above shows.
INSTANTIATE_TEST_SUITE_P(States, ContactOutsideTheDrop,
                         ::testing::Values(Status::HOME_POSION, Status::MOVE_LEFT,
                                           Status::MOVE_LEFT_STOP, Status::MOVE_BACK, Status::UP,
                                           Status::RETURN_HOME, Status::RETURN_HOME_OPEN));

// A claw type that has no hands, with the index in armOrgObj of the one entry it shows.
struct HandlessCase {
    armManager::ARM_TYPE type;
    int shown;
};

class HandlessClaw : public ::testing::TestWithParam<HandlessCase> {};

TEST_P(HandlessClaw, PassesCloseAndOpenInOneFrame) {
    ClawRig rig(GetParam().type);
    EXPECT_TRUE(rig.arm->armObj.empty());
    for (int i = 0; i < int(rig.arm->armOrgObj.size()); ++i)
        EXPECT_EQ(rig.arm->armOrgObj[i]->activeSelf(), i == GetParam().shown) << i;
    rig.frame();
    rig.aim(0.25, 0.25);
    std::vector<Status> seen;
    // Records each status once, as seen at the end of a frame, for at most 30 s of frames. A state
    // entered and left inside one frame therefore never shows up in the list.
    for (int i = 0; i < 64 * 30 && rig.arm->status != Status::HOME_POSION; ++i) {
        rig.frame();
        if (seen.empty() || seen.back() != rig.arm->status) seen.push_back(rig.arm->status);
    }
    // DOWN_CLOSE and RETURN_HOME_OPEN are missing on purpose: with no hands to wait for, the claw
    // must not spend a frame's end in either.
    const std::vector<Status> expected = {Status::DOWN, Status::UP, Status::RETURN_HOME,
                                          Status::HOME_POSION};
    EXPECT_EQ(seen, expected);
}

INSTANTIATE_TEST_SUITE_P(Types, HandlessClaw,
                         ::testing::Values(HandlessCase{armManager::ARM_TYPE::PUSH, 2},
                                           HandlessCase{armManager::ARM_TYPE::BALL, 3},
                                           HandlessCase{armManager::ARM_TYPE::CHAIN, 4}));

// The indices in armOrgObj that a type activates, in the order in which armObj must list them.
struct FitCase {
    armManager::ARM_TYPE type;
    std::vector<int> shown;
};

class ClawFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(ClawFit, ActivatesTheTypesEntriesAndTakesItsHands) {
    // No frame is needed here, because the rig's constructor calls SetArmType and the fitting is
    // complete when that returns.
    ClawRig rig(GetParam().type);
    std::vector<int> active;
    for (int i = 0; i < int(rig.arm->armOrgObj.size()); ++i)
        if (rig.arm->armOrgObj[i]->activeSelf()) active.push_back(i);
    EXPECT_EQ(active, GetParam().shown);
    // Must be an assertion, since the loop below uses the same index for both lists.
    ASSERT_EQ(rig.arm->armObj.size(), GetParam().shown.size());
    for (std::size_t i = 0; i < rig.arm->armObj.size(); ++i) {
        EXPECT_EQ(rig.arm->armObj[i], rig.arm->armOrgObj[GetParam().shown[i]]);
        EXPECT_NE(rig.arm->armObj[i]->getComponent<armHandManager>(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, ClawFit,
                         ::testing::Values(FitCase{armManager::ARM_TYPE::NORMAL, {0, 1}},
                                           FitCase{armManager::ARM_TYPE::ONE_ARM, {1}},
                                           FitCase{armManager::ARM_TYPE::TATE, {5, 6}}));

TEST(ClawHome, ABlockedWayHomeOpensTheHandsAfterFifteenSeconds) {
    ClawRig rig;
    rig.frame();
    rig.aim(1.0, 1.0);
    // The wall may be added only now; standing there earlier, it would have blocked the claw on
    // its way out.
    ASSERT_TRUE(rig.runUntil([&] { return rig.arm->status == Status::RETURN_HOME; }, 20));
    // A wall between the claw and home, at its height.
    rig.box("wall", {27.5f, 16, 0}, {1, 6, 30});
    const double start = rig.arm->startTime_to_home;
    ASSERT_GT(start, 0);
    double last = rig.now();
    // Waits on the timer rather than the status, because the status stays RETURN_HOME after the
    // time-out and only the timer falls back to -1.
    while (rig.arm->startTime_to_home > 0 && rig.now() - start < 17) {
        last = rig.now();
        rig.frame();
    }
    EXPECT_EQ(rig.arm->status, Status::RETURN_HOME);
    EXPECT_DOUBLE_EQ(rig.arm->startTime_to_home, -1);
    EXPECT_LE(last - start, armManager::RETURN_HOME_LIMIT);
    EXPECT_GT(rig.now() - start, armManager::RETURN_HOME_LIMIT);
    for (auto* h : rig.hands()) EXPECT_EQ(h->status, HandStatus::OPEN);
    // The wall's middle is at x 27.5, so the claw is still on the far side and the hands did not
    // open through an arrival at home.
    EXPECT_GT(rig.body()->position().x, 27.5f);
}

// The sensor is a trigger at x 24 to 26, between the claw and its home at x 22, so the claw can
// pass through it. Entering it on the way back ends the home timer and opens the hands while the
// claw keeps moving.
TEST(ClawHome, TheHomeSensorOpensTheHandsOnTheWay) {
    ClawRig rig;
    rig.box("sensor", {25, 16, -1}, {2, 3, 40}, "semcer")
        ->getComponent<engine::BoxCollider>()
        ->isTrigger = true;
    rig.frame();
    rig.aim(1.0, 1.0);
    ASSERT_TRUE(rig.runUntil([&] { return rig.arm->status == Status::RETURN_HOME; }, 20));
    ASSERT_TRUE(rig.runUntil([&] { return rig.arm->startTime_to_home < 0; }, 5));
    EXPECT_EQ(rig.arm->status, Status::RETURN_HOME);
    // Proves that the hands opened before the arrival, which would open them as well.
    EXPECT_GT(rig.body()->position().x, rig.arm->homePos.x + 0.5f);
    std::vector<double> opened;
    for (auto* h : rig.hands()) {
        EXPECT_EQ(h->status, HandStatus::OPEN);
        opened.push_back(h->time_start_open);
    }
    // Opened again on arrival, the hands keep their first opening time.
    ASSERT_TRUE(rig.runUntil([&] { return rig.arm->status == Status::RETURN_HOME_OPEN; }, 5));
    for (std::size_t i = 0; i < opened.size(); ++i)
        EXPECT_DOUBLE_EQ(rig.hands()[i]->time_start_open, opened[i]);
}

// The stronger force is first stored in the hand's own motor value and reaches the hinge only with
// the next close, so for a while the two differ: 300 in the hand, 50 on the hinge.
TEST(GiantClaw, SwapsTheHandsOnceAndGripsHarderFromTheNextClose) {
    ClawRig rig;
    rig.frame();
    EXPECT_TRUE(rig.arm->ChangeGiantClaw());
    // The second call reports false because the hands are already swapped.
    EXPECT_FALSE(rig.arm->ChangeGiantClaw());
    EXPECT_TRUE(rig.arm->powerHand_left->activeSelf());
    EXPECT_TRUE(rig.arm->powerHand_right->activeSelf());
    EXPECT_FALSE(rig.arm->normalHand_left->activeSelf());
    EXPECT_FALSE(rig.arm->normalHand_right->activeSelf());
    EXPECT_TRUE(rig.arm->handChangeParticle_left->activeSelf());
    for (auto* h : rig.hands()) {
        EXPECT_FLOAT_EQ(h->motor.force, 300.0f);
        EXPECT_FLOAT_EQ(h->hinge->motor.force, 50.0f);
    }
    rig.arm->armClose();
    for (auto* h : rig.hands()) EXPECT_FLOAT_EQ(h->hinge->motor.force, 300.0f);
}

TEST(GiantClaw, APlayWithItEndsWithTheNormalHands) {
    ClawRig rig;
    rig.frame();
    ASSERT_TRUE(rig.arm->ChangeGiantClaw());
    rig.aim(0.5, 0.5);
    ASSERT_TRUE(rig.runUntil([&] { return rig.arm->status == Status::HOME_POSION; }, 40));
    EXPECT_FALSE(rig.arm->giantClawMode);
    EXPECT_FALSE(rig.arm->powerHand_left->activeSelf());
    EXPECT_TRUE(rig.arm->normalHand_left->activeSelf());
    // This is the stored value that the next close passes to the hinge, so a later play grips with
    // 50 again.
    for (auto* h : rig.hands()) EXPECT_FLOAT_EQ(h->motor.force, 50.0f);
}

}  // namespace
}  // namespace clawtest
