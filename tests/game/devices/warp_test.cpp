/*
 * Checks when and where the warp moves its target group, using a stage built from JSON with a
 * lift, a move area and, if asked for, a claw and game controller. The Warp rig builds the scene
 * and runs one frame; startStage then links the controller and raises the stage's initStage event.
 * Some tests call OnPosChange directly with a chosen claw status, others let the elevator's own
 * cycle trigger it. The group begins at (10, 1, 1), off the move line, so a move is easy to tell.
 */
#include <gtest/gtest.h>

#include "device_scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "game/ElevatorManager.h"
#include "game/GameManager.h"
#include "game/StageInfoManager.h"
#include "game/WarpManager.h"
#include "game/armManager.h"

namespace devtest {
namespace {

using game::armManager;
using game::WarpManager;
using Status = armManager::ARM_STATUS;

// A stage root with its description, an elevator carrying the warp, the move area (its start
// at the larger x) and the target group; controller: a game controller with a claw as well.
std::string warpScene(bool controller) {
    // The initStage entry names the object path, component and method to call, so its spelling
    // must match WarpManager::initSgtage exactly.
    std::string s = R"(
    { "name": "Stage", "components": [ { "class": "StageInfoManager",
        "initStage": ["/Stage/Lift:WarpManager.initSgtage"] } ],
      "children": [
        { "name": "Lift", "position": [30, 0.25, 5],
          "components": [
            { "class": "RigidBody", "mass": 1, "freezePositionX": true, "freezePositionZ": true,
              "freezeRotationX": true, "freezeRotationY": true, "freezeRotationZ": true },
            { "class": "BoxCollider", "size": [4, 0.5, 4] },
            { "class": "ElevatorManager" },
            { "class": "WarpManager", "target": "/Stage/Group", "stageRoot": "/Stage",
              "move_area_start": "/Stage/Start", "move_area_end": "/Stage/End" } ] },
        { "name": "Start", "position": [36, 6, 8] },
        { "name": "End", "position": [27, -3, -5] },
        { "name": "Group", "position": [10, 1, 1] } ] },
    { "name": "Floor", "position": [30, -0.5, 5],
      "components": [ { "class": "BoxCollider", "size": [30, 1, 30] } ] })";
    if (controller)
        s += R"(, { "template": "claw/Claw", "name": "Claw", "position": [0, 16, 0] },
                  { "name": "GameManager",
                    "components": [ { "class": "GameManager", "armMng": "/Claw" } ] })";
    return s;
}

struct Warp {
    DeviceScene s;
    WarpManager* warp;
    engine::SceneObject* group;
    explicit Warp(bool controller) : s(warpScene(controller)) {
        warp = s.get<WarpManager>("/Stage/Lift");
        group = s.object("/Stage/Group");
        s.frame();
    }
    // What the game controller does once the stage is in place.
    void startStage() {
        auto* info = s.get<game::StageInfoManager>("/Stage");
        // The controller link has to be in place before initStage is raised, because the warp's
        // initSgtage is called by that event and a warp set up without a controller leaves its
        // target alone.
        info->gameMng = s.get<game::GameManager>("/GameManager");
        info->initStage();
    }
};

TEST(Warp, LeavesTheTargetAloneWhileTheClawIsOnItsWay) {
    for (Status st : {Status::MOVE_BACK, Status::DOWN, Status::DOWN_CLOSE, Status::UP,
                      Status::RETURN_HOME, Status::RETURN_HOME_OPEN}) {
        // Each status gets a fresh scene, so a group moved under one status cannot affect the
        // next.
        Warp w(true);
        w.startStage();
        // The status is written and OnPosChange called with no frame between them, so the claw's
        // own update cannot change it first.
        w.s.get<armManager>("/Claw")->status = st;
        w.warp->OnPosChange();
        EXPECT_EQ(w.group->position(), glm::vec3(10, 1, 1)) << engine::enumName(st);
    }
}

TEST(Warp, OtherwisePutsTheTargetOnTheMoveLine) {
    for (Status st : {Status::HOME_POSION, Status::MOVE_LEFT, Status::MOVE_LEFT_STOP}) {
        Warp w(true);
        w.startStage();
        w.s.get<armManager>("/Claw")->status = st;
        float lo = 1e9f, hi = -1e9f;
        // The line is 9 long, from x = 27 to 36. With 40 even draws, a spread of 4 or less is
        // practically impossible, so the check below does not fail by chance.
        for (int i = 0; i < 40; ++i) {
            w.warp->OnPosChange();
            const glm::vec3 p = w.group->position();
            EXPECT_GE(p.x, 27.0f) << engine::enumName(st);
            EXPECT_LE(p.x, 36.0f) << engine::enumName(st);
            // Height and depth come from the Start object (6 and 8), not from End (-3 and -5);
            // only x varies.
            EXPECT_FLOAT_EQ(p.y, 6.0f);
            EXPECT_FLOAT_EQ(p.z, 8.0f);
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
        }
        EXPECT_GT(hi - lo, 4.0f) << "drawn over the whole line, not one place";
    }
}

TEST(Warp, MovesTheTargetWhenTheElevatorReachesTheBottom) {
    Warp w(true);
    w.startStage();
    auto* lift = w.s.get<game::ElevatorManager>("/Stage/Lift");
    ASSERT_TRUE(lift->OnDownEnd) << "the warp hooked itself to the elevator";
    // The group starts at z = 1 and takes Start's z of 8 when it is moved, so this exact
    // comparison marks the first warp.
    const int frames = w.s.framesUntil([&] { return w.group->position().z == 8.0f; }, 600);
    ASSERT_GT(frames, 0);
    EXPECT_TRUE(w.s.get<engine::RigidBody>("/Stage/Lift")->isKinematic) << "at the bottom";
}

TEST(Warp, InAPreviewWithoutControllerNothingFailsAndTheCycleGoesOn) {
    Warp w(false);  // no controller: initStage is never raised
    auto* lift = w.s.get<game::ElevatorManager>("/Stage/Lift");
    // A rise follows the stop at the bottom, so by now the moment at which the warp is notified
    // has passed without a controller.
    ASSERT_GT(w.s.framesUntil([&] { return lift->moveUp; }, 900), 0) << "a rise after the descent";
    EXPECT_EQ(w.group->position(), glm::vec3(10, 1, 1));
    EXPECT_TRUE(w.warp->enabled());
    EXPECT_TRUE(lift->enabled());
    // Both entry points are also called directly, so the case without a controller is covered even
    // though this scene never raises initStage.
    w.warp->initSgtage();  // a stage description without a controller
    w.warp->OnPosChange();
    EXPECT_EQ(w.group->position(), glm::vec3(10, 1, 1));
}

}  // namespace
}  // namespace devtest
