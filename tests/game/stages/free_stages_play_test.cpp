// Real plays on free stages 0-3, 5 and 13-18: the game scene with its stage, the claw aimed by the
// scenario runner's play_at step, and the prize got through the chute afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "../stage_run.h"
#include "engine/app/app.h"
#include "engine/app/engine_types.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/harness/scenario.h"
#include "engine/physics/physics_module.h"
#include "game/GameManager.h"
#include "game/ItemManager.h"
#include "game/MenuManager.h"
#include "game/claw_scenario_steps.h"
#include "game/game_setup.h"

namespace freestagetest {
namespace {

struct Play {
    int stage;
    std::string steps;  // scenario steps after the prizes settled
    std::string prize;  // the stage root's child that should be in the chute
    bool got;
};

using gametest::StageRun;

class FreeStagePlay : public ::testing::TestWithParam<Play> {};

TEST_P(FreeStagePlay, ThePrizeIsGotThroughTheChute) {
    const Play& play = GetParam();
    StageRun s;
    ASSERT_NO_FATAL_FAILURE(s.start(play.stage, play.prize));
    ASSERT_NO_FATAL_FAILURE(
        s.steps(R"([{"seconds": 1.5}, )" + play.steps + R"(, {"seconds": 3}])"));
    EXPECT_EQ(s.got(), play.got) << "free " << play.stage << ": " << play.prize << " at "
                                 << s.where();
}

INSTANTIATE_TEST_SUITE_P(
    Stages, FreeStagePlay,
    ::testing::Values(
        // The pusher pressed on a toy's far side tips it off the sloping shelves into the chute;
        // pressed on its chute side, the cat is pushed back up the shelf.
        Play{2, R"({"play_at": [23.0, 1.0]})", "Cat", true},
        Play{2, R"({"play_at": [26.5, -0.75]})", "Pig", true},
        Play{2, R"({"play_at": [28.5, -3.0]})", "Snake", true},
        Play{2, R"({"play_at": [23.0, -0.5]})", "Cat", false},
        // The single finger sweeps a toy off the side shelf, and lifts the floor elephant when
        // it closes under its head; closed beside the elephant it lifts nothing.
        Play{3, R"({"play_at": [26.0, -3.5]})", "Pig", true},
        Play{3, R"({"play_at": [28.5, 0.5]})", "ShelfElephant", true},
        Play{3, R"({"play_at": [31.5, 1.0]})", "FloorElephant", true},
        Play{3, R"({"play_at": [33.0, 1.0]})", "FloorElephant", false},
        // The chain's hook, dropped behind a toy, drags it off the ledge into the chute: the
        // elephant first, then the giraffe from behind its right side.
        Play{13, R"({"play_at": [23.25, 1.75]})", "Elephant", true},
        Play{13, R"({"play_at": [23.25, 1.75]}, {"seconds": 3}, {"play_at": [25.25, 2.25]})",
             "Giraffe", true},
        // Far from the ledge's edge the hook only lands on the giraffe's back.
        Play{13, R"({"play_at": [25.5, 3.0]})", "Giraffe", false},
        // The bowl pressed on a toy's far side tips it off the ledge.
        Play{14, R"({"play_at": [27.5, 1.5]})", "Penguin", true},
        Play{14, R"({"play_at": [27.5, -2.0]})", "Chick", true},
        Play{14, R"({"play_at": [26.5, -4.0]})", "Pig", true},
        // On the stands, within the shallow drop: the plane by its body, behind the wings.
        Play{15, R"({"play_at": [27.5, 2.55]})", "Plane", true},
        Play{15, R"({"play_at": [35.0, 1.0]})", "Bear", true},
        // The UFO is out of reach while the deck is down, and taken when it has risen.
        Play{15, R"({"play_at": [32.5, 7.0]})", "UFO", false},
        Play{15, R"({"seconds": 2}, {"play_at": [33.0, 7.5]})", "UFO", true},
        // Each sea toy where the turntable brings it as the claw comes down.
        Play{16, R"({"play_at": [32.0, 8.0]})", "Octopus", true},
        Play{16, R"({"play_at": [30.5, 2.25]})", "Turtle", true},
        Play{16, R"({"play_at": [34.0, 2.75]})", "Shark", true},
        // The claw goes down between the poles onto the dinosaurs.
        Play{17, R"({"play_at": [29.0, 1.5]})", "Tyrannosaurus", true},
        Play{17, R"({"play_at": [30.5, 7.5]})", "Stegosaurus", true},
        // The box carried to the chute lets the velociraptor out, which falls on in.
        Play{17, R"({"play_at": [35.0, 1.0]})", "DinoBox/Free", true},
        // The box from its far side.
        Play{17, R"({"play_at": [36.5, 0.75]})", "DinoBox/Free", true}),
    [](const ::testing::TestParamInfo<Play>& info) {
        return "free" + std::to_string(info.param.stage) + "_" + std::to_string(info.index);
    });

INSTANTIATE_TEST_SUITE_P(
    FirstStages, FreeStagePlay,
    ::testing::Values(
        // Each kind of the toy box where it lies (the first chick is the one in the far row).
        Play{0, R"({"play_at": [27.5, 2.0]})", "Bear", true},
        Play{0, R"({"play_at": [33.5, 9.5]})", "Chick", true},
        Play{0, R"({"play_at": [34.5, 4.5]})", "Pig", true},
        Play{0, R"({"play_at": [28.0, 7.5]})", "Rabbit", true},
        Play{0, R"({"play_at": [34.5, 0.0]})", "Penguin", true},
        // The front chick of the parade, a penguin and the cat at the back.
        Play{1, R"({"play_at": [27.0, -2.0]})", "Chick", true},
        Play{1, R"({"play_at": [28.5, 6.5]})", "Penguin", true},
        Play{1, R"({"play_at": [31.5, 9.0]})", "Cat", true},
        // Each toy from its stand, within the shallow drop.
        Play{5, R"({"play_at": [27.5, 1.0]})", "Plane", true},
        Play{5, R"({"play_at": [34.0, 6.0]})", "UFO", true},
        Play{5, R"({"play_at": [34.0, -1.5]})", "Chick", true}),
    [](const ::testing::TestParamInfo<Play>& info) {
        return "free" + std::to_string(info.param.stage) + "_" + std::to_string(info.index);
    });

// A prize that is won from only one exact aim is luck, not a layout: around its aim, every aim
// half a unit off along either axis wins it too.
struct Patch {
    int stage;
    float x, z;         // the aim at the patch's centre (itself a row of the plays above)
    std::string prize;  // the stage root's child that should be in the chute
};

class FreeStagePatch : public ::testing::TestWithParam<Patch> {};

TEST_P(FreeStagePatch, EveryAimAroundTheCentreGetsThePrize) {
    const Patch& patch = GetParam();
    const float offsets[4][2] = {{-0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, -0.5f}, {0.0f, 0.5f}};
    for (const auto& d : offsets) {
        const float x = patch.x + d[0];
        const float z = patch.z + d[1];
        StageRun s;
        ASSERT_NO_FATAL_FAILURE(s.start(patch.stage, patch.prize));
        ASSERT_NO_FATAL_FAILURE(s.steps(R"([{"seconds": 1.5}, {"play_at": [)" + std::to_string(x) +
                                        ", " + std::to_string(z) + R"(]}, {"seconds": 3}])"));
        EXPECT_TRUE(s.got()) << "free " << patch.stage << ": " << patch.prize << " aimed at " << x
                             << ", " << z << " ends at " << s.where();
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, FreeStagePatch,
                         ::testing::Values(Patch{17, 29.0f, 1.5f, "Tyrannosaurus"},
                                           Patch{17, 30.5f, 7.5f, "Stegosaurus"},
                                           Patch{17, 36.5f, 0.75f, "DinoBox/Free"}),
                         [](const ::testing::TestParamInfo<Patch>& info) {
                             std::string name = info.param.prize;
                             name.erase(0, name.find('/') + 1);
                             return "free" + std::to_string(info.param.stage) + "_" + name;
                         });

// The balls of a pit shift a prize differently with every play (and with every build's
// rounding), so no single aim is kept: the player aims at where the prize lies now, as they
// see it, and plays again until it is got.
struct Chase {
    int stage;
    std::string prize;
    int plays;  // the most plays it may take
};

class FreeStageChase : public ::testing::TestWithParam<Chase> {};

TEST_P(FreeStageChase, AimingAtThePrizeGetsItWithinAFewPlays) {
#ifndef NDEBUG
    // Unoptimised builds round differently: the pit settles into other heaps, and a chase
    // tuned in the optimised build (which runs it) says nothing about the code under test here.
    GTEST_SKIP() << "the ball pit's chase is played in the optimised build";
#endif
    const Chase& chase = GetParam();
    StageRun s;
    ASSERT_NO_FATAL_FAILURE(s.start(chase.stage, chase.prize));
    ASSERT_NO_FATAL_FAILURE(s.steps(R"([{"seconds": 1.5}])"));
    int plays = 0;
    int resets = 0;
    while (!s.got() && plays < chase.plays && resets < chase.plays) {
        const glm::vec3 p = s.prize->position();
        // Knocked off beside the chute, or into the front strip the claw cannot reach: the
        // reset button puts it back.
        if (p.x < 21.0f || p.z < -5.5f) {
            ASSERT_NO_FATAL_FAILURE(
                s.steps(R"([{"call": "GameManager.ItemReset"}, {"seconds": 1.5}])"));
            ++resets;
            continue;
        }
        // Within the claw's travel: home corner (22, -4) to (37, 10).
        const float x = std::clamp(p.x, 22.0f, 37.0f);
        const float z = std::clamp(p.z, -4.0f, 10.0f);
        ASSERT_NO_FATAL_FAILURE(s.steps(R"([{"play_at": [)" + std::to_string(x) + ", " +
                                        std::to_string(z) + R"(]}, {"seconds": 4}])"));
        ++plays;
    }
    EXPECT_TRUE(s.got()) << "free " << chase.stage << ": " << chase.prize << " after " << plays
                         << " plays, at " << s.where();
}

INSTANTIATE_TEST_SUITE_P(BallPit, FreeStageChase,
                         ::testing::Values(Chase{18, "Cat", 6}, Chase{18, "Rabbit", 6},
                                           Chase{18, "Pig", 6}),
                         [](const ::testing::TestParamInfo<Chase>& info) {
                             return "free" + std::to_string(info.param.stage) + "_" +
                                    info.param.prize;
                         });

}  // namespace
}  // namespace freestagetest
