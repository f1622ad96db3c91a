// Real plays on the challenge stages: the game scene in challenge mode with its stage, the claw
// aimed by the scenario runner's play_at step, and the chrome prize got through the chute
// afterwards (or still on the stage where a device holds it back).
#include <gtest/gtest.h>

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

namespace stagetest {
namespace {

struct Play {
    int stage;
    std::string steps;  // scenario steps after the prizes settled
    std::string prize;  // the stage root's child that should be in the chute
    bool got;
    std::string waitsFor = "";  // set while the stage cannot be won yet, with the reason
};

class ChallengePlay : public ::testing::TestWithParam<Play> {};

TEST_P(ChallengePlay, ThePrizeIsGotThroughTheChute) {
    const Play& play = GetParam();
    if (!play.waitsFor.empty()) GTEST_SKIP() << play.waitsFor;
    gametest::StageRun s;
    ASSERT_NO_FATAL_FAILURE(
        s.start(play.stage, play.prize, game::MenuManager::GAME_MODE::CHALLENGE_STAGE));
    ASSERT_NO_FATAL_FAILURE(
        s.steps(R"([{"seconds": 1.5}, )" + play.steps + R"(, {"seconds": 3}])"));
    EXPECT_EQ(s.got(), play.got) << "challenge " << play.stage << ": " << play.prize << " at "
                                 << s.where();
}

INSTANTIATE_TEST_SUITE_P(
    Challenges, ChallengePlay,
    ::testing::Values(
        // Between the ribs of the grip floor, heavier than the plain toys.
        Play{0, R"({"play_at": [30.0, 2.5]})", "MetalBear", true},
        Play{0, R"({"play_at": [34.5, 7.0]})", "MetalChick", true},
        // The single finger drags a prize off its ledge into the chute: the pig from behind,
        // the penguin from the chute's side.
        Play{1, R"({"play_at": [23.25, 2.5]})", "MetalPig", true},
        Play{1, R"({"play_at": [24.75, -3.5]})", "MetalPenguin", true},
        // Carried round by the turntable to where the claw comes down.
        Play{2, R"({"play_at": [33.0, 1.0]})", "MetalCat", true},
        Play{2, R"({"play_at": [32.0, 7.0]})", "MetalRabbit", true},
        // The slanted snake far back: a drop on its middle only shoves it; the blades close
        // across its body from in front.
        Play{3, R"({"play_at": [34.0, 7.5]})", "MetalSnake", false},
        Play{3, R"({"play_at": [32.75, 6.5]})", "MetalSnake", true},
        Play{3, R"({"play_at": [32.75, 6.75]})", "MetalSnake", true},
        Play{3, R"({"play_at": [33.0, 6.5]})", "MetalSnake", true},
        // The chain's hook, dropped just behind the elephant's middle, drags it off the ledge.
        Play{4, R"({"play_at": [23.5, 2.0]})", "MetalElephant", true},
        Play{4, R"({"play_at": [24.5, 1.75]})", "MetalElephant", true},
        // Dug out of the ball pit, fallen on its side: the claw closes over its legs.
        Play{5, R"({"play_at": [32.5, 4.75]})", "MetalOctopus", true},
        Play{5, R"({"play_at": [32.25, 4.5]})", "MetalOctopus", true},
        Play{5, R"({"play_at": [32.75, 5.0]})", "MetalOctopus", true},
        // The box carried from the back wall to the chute sets the dinosaur free over it: caught
        // by its back edge, not its middle.
        Play{6, R"({"play_at": [27.5, 9.0]})", "DinoBox/Free", false},
        Play{6, R"({"play_at": [27.25, 9.75]})", "DinoBox/Free", true},
        Play{6, R"({"play_at": [27.5, 10.0]})", "DinoBox/Free", true},
        // The lid holds the claw out until the button across the floor is hit.
        Play{7, R"({"play_at": [33.5, 6.5]})", "MetalStegosaurus", false},
        Play{7, R"({"play_at": [26.5, 6.0]}, {"seconds": 3}, {"play_at": [33.5, 6.5]})",
             "MetalStegosaurus", true},
        // Lying on its side on the elevator's deck it slips out of the fingers; knocked off the
        // deck's front edge it is got from the floor.
        Play{8, R"({"play_at": [32.0, 5.0]})", "WarpGroup/MetalTriceratops", false},
        Play{8, R"({"play_at": [32.75, 6.25]}, {"seconds": 3}, {"play_at": [32.75, 0.5]})",
             "WarpGroup/MetalTriceratops", true},
        // The poles keep the pushed prize on the ledge until they are pushed down.
        Play{9, R"({"play_at": [22.0, 1.5]})", "MetalVelociraptor", false},
        Play{9, R"({"play_at": [22.3, -1.5]}, {"play_at": [22.0, 1.5]})", "MetalVelociraptor",
             true},
        Play{10, R"({"play_at": [28.5, 2.5]})", "MetalBear", true},
        Play{10, R"({"play_at": [31.0, 7.0]})", "MetalPig", true},
        Play{10, R"({"play_at": [32.5, 3.0]})", "MetalCat", true},
        // Both lie flat, heads to the back wall: the grip is on the body, not the head.
        Play{11, R"({"play_at": [37.75, 8.5]})", "MetalPenguin", true},
        Play{11, R"({"play_at": [32.5, 5.25]})", "MetalRabbit", true},
        // The finale: each chrome dinosaur through its own gadget.
        Play{12, R"({"play_at": [29.5, -3.0]})", "MetalTriceratops", true},
        Play{12, R"({"play_at": [33.5, 2.0]})", "MetalVelociraptor", true},
        Play{12, R"({"play_at": [35.5, 7.5]})", "DinoBox/Free", true},
        Play{12, R"({"play_at": [28.5, 7.0]})", "MetalStegosaurus", false},
        Play{12, R"({"play_at": [27.0, 1.5]}, {"seconds": 3}, {"play_at": [28.5, 7.0]})",
             "MetalStegosaurus", true}),
    [](const ::testing::TestParamInfo<Play>& info) {
        return "challenge" + std::to_string(info.param.stage) + "_" + std::to_string(info.index);
    });

}  // namespace
}  // namespace stagetest
