/*
 * Checks what surrounds the claw during a play: the looks of its three controls, its lamp and the
 * scripted play_at step. The control tests share a fixture that adds the buttons to the scene and
 * wires them to the claw by path; they call the claw's button handlers directly and then read what
 * the claw did to the button objects. The play_at tests go through the scenario runner instead,
 * which runs the frames itself.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "claw_rig.h"
#include "engine/anim/animator.h"
#include "engine/harness/scenario.h"
#include "engine/ui/button.h"
#include "game/OperationButtonManager.h"
#include "game/claw_scenario_steps.h"

namespace clawtest {
namespace {

using game::OperationButtonManager;
using Look = OperationButtonManager::OP_BUTTON_STATUS;

// The claw with its three controls.
struct ControlledClaw : ::testing::Test {
    // The first text fills fields of the claw's armManager with object paths, and the second adds
    // the objects those paths name. They stand at the top of the scene, not under the cabinet.
    ClawRig rig{armManager::ARM_TYPE::NORMAL, game::StageArmDownLimitType::DEF_VAL, -1.0f,
                cabinetScene(R"("rightBtn": "/Right", "backBtn": "/Back", "resetBtn": "/Reset")",
                             R"({ "name": "Right", "components": [ { "class": "Button" },
                                  { "class": "OperationButtonManager" } ] },
                                { "name": "Back", "components": [ { "class": "Button" },
                                  { "class": "OperationButtonManager" } ] },
                                { "name": "Reset", "components": [ { "class": "Button" },
                                  { "class": "OperationButtonManager" } ] })")};
    OperationButtonManager* right = nullptr;
    OperationButtonManager* back = nullptr;
    OperationButtonManager* reset = nullptr;

    void SetUp() override {
        right = rig.scene.get<OperationButtonManager>("/Right");
        back = rig.scene.get<OperationButtonManager>("/Back");
        reset = rig.scene.get<OperationButtonManager>("/Reset");
        // Makes sure that the path in the scene text was resolved to this very object; otherwise
        // the tests would watch a button the claw does not drive.
        ASSERT_EQ(rig.arm->rightBtn, right);
        rig.frame();
    }
    // Reads the Button component rather than the status, since a control's look and whether it can
    // be pressed are set separately.
    bool pressable(OperationButtonManager* b) {
        return b->object().getComponent<engine::Button>()->interactable;
    }
};

TEST_F(ControlledClaw, ButtonLooksFollowThePlay) {
    EXPECT_EQ(right->status, Look::ON);
    EXPECT_EQ(back->status, Look::OFF);
    EXPECT_FALSE(pressable(back));
    EXPECT_EQ(reset->status, Look::ON);

    rig.arm->OnLeftButtonDown();
    // No frame has run since the press, so the claw must switch the reset control within the
    // handler itself.
    EXPECT_EQ(reset->status, Look::OFF);
    EXPECT_FALSE(pressable(reset));
    rig.seconds(0.5);
    rig.arm->OnLeftButtonUp();
    EXPECT_EQ(right->status, Look::OFF);
    EXPECT_FALSE(pressable(right));
    EXPECT_EQ(back->status, Look::ON);
    EXPECT_TRUE(pressable(back));

    rig.arm->OnBackButtonDown();
    rig.seconds(0.5);
    rig.arm->OnBackButtonUp();
    EXPECT_EQ(back->status, Look::OFF);
    EXPECT_FALSE(pressable(back));

    // The looks return to their starting state only when the claw is home again, and 40 s leaves
    // room for the whole play.
    ASSERT_TRUE(rig.runUntil([&] { return rig.arm->status == Status::HOME_POSION; }, 40));
    EXPECT_EQ(right->status, Look::ON);
    EXPECT_TRUE(pressable(right));
    EXPECT_EQ(back->status, Look::OFF);
    EXPECT_EQ(reset->status, Look::ON);
}

// Hiding covers the two move controls; the reset control must stay visible throughout.
TEST_F(ControlledClaw, MoveButtonsHideAndShow) {
    rig.arm->SetMoveButtonActive(false);
    EXPECT_FALSE(right->object().activeSelf());
    EXPECT_FALSE(back->object().activeSelf());
    EXPECT_TRUE(reset->object().activeSelf());
    rig.arm->SetMoveButtonActive(true);
    EXPECT_TRUE(right->object().activeSelf());
    EXPECT_TRUE(back->object().activeSelf());
}

// The flag has to stay set over the whole play, from the first press until the claw is home, and
// not just while a button is held.
TEST_F(ControlledClaw, MoveLampRunsDuringAPlay) {
    auto* anim = rig.body()->getComponentInChildren<engine::Animator>();
    ASSERT_NE(anim, nullptr);
    EXPECT_FALSE(anim->getBool("moveSw"));
    rig.arm->OnLeftButtonDown();
    EXPECT_TRUE(anim->getBool("moveSw"));
    rig.arm->OnLeftButtonUp();
    rig.frame();
    rig.arm->OnBackButtonDown();
    rig.arm->OnBackButtonUp();
    ASSERT_TRUE(rig.runUntil([&] { return rig.arm->status == Status::HOME_POSION; }, 40));
    EXPECT_FALSE(anim->getBool("moveSw"));
}

TEST(PlayAt, DropsTheClawOverTheAimedPointAndWaitsForHome) {
    ClawRig rig;
    rig.frame();
    engine::ScenarioRunner run(rig.e);
    game::addClawScenarioSteps(run);
    glm::vec3 dropAt{0.0f};
    bool seenDrop = false;
    // The claw body's position when the drop starts, read from a trace of frames.
    struct Probe : engine::Component {
        ClawRig* rig;
        glm::vec3* at;
        bool* seen;
        void onUpdate() override {
            // The seen flag keeps the position of the first frame found in DOWN; without it, later
            // frames of the drop would overwrite it.
            if (!*seen && rig->arm->status == Status::DOWN) {
                *at = rig->body()->position();
                *seen = true;
            }
        }
    };
    // The probe has to be in place before the run, because run() returns only when the play is
    // over and the drop is long past.
    auto* probe = rig.e.scene().createObject("Probe")->addComponent<Probe>();
    probe->rig = &rig;
    probe->at = &dropAt;
    probe->seen = &seenDrop;
    std::string message;
    // The nested braces build an object whose "steps" is a list with one step, play_at, with the
    // target as x and z.
    const int rc = run.run(nlohmann::json{{"steps", {{{"play_at", {31.3, 5.6}}}}}}, message);
    EXPECT_EQ(rc, 0) << message;
    ASSERT_TRUE(seenDrop);
    // The claw moves in whole frames, so it can miss the target by up to one frame's travel, taken
    // here at 60 frames a second.
    const float frameTravel = armManager::ARM_MOVE_SPEED / 60.0f;
    EXPECT_NEAR(dropAt.x, 31.3f, frameTravel);
    EXPECT_NEAR(dropAt.z, 5.6f, frameTravel);
    EXPECT_EQ(rig.arm->status, Status::HOME_POSION);
}

TEST(PlayAt, RejectsABadTarget) {
    ClawRig rig;
    rig.frame();
    engine::ScenarioRunner run(rig.e);
    game::addClawScenarioSteps(run);
    std::string message;
    // One number instead of two must fail the run with code 1 and a message that names the step.
    EXPECT_EQ(run.run(nlohmann::json{{"steps", {{{"play_at", {31.3}}}}}}, message), 1);
    EXPECT_NE(message.find("play_at: expected [x, z]"), std::string::npos) << message;
}

}  // namespace
}  // namespace clawtest
