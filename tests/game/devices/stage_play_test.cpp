// Real plays on the device stages: the game scene with its stage, the claw aimed by the
// scenario runner's play_at step, and the prize got through the chute afterwards.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../json_scene.h"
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

namespace devtest {
namespace {

struct Play {
    int stage;
    std::string steps;  // scenario steps after the prizes settled
    std::string prize;  // the stage root's child that should be in the chute
    bool got;
};

class StagePlay : public ::testing::TestWithParam<Play> {};

TEST_P(StagePlay, ThePrizeIsGotThroughTheChute) {
    const Play& play = GetParam();
    gametest::registerTypesOnce();
    engine::AppOptions options;
    options.headless = true;
    options.config.headless = true;
    options.config.lang = "en";
    options.config.assetsDir = CLAW_SOURCE_DIR "/assets";
    // Game time drives the clock, as in a player's game: the cannon's shot interval is timed on
    // it, and with the wall clock, which hardly moves in a fast headless run, the cannon fired
    // otherwise than for a player (the old free 9 aim won only that way).
    options.config.clockStart = engine::DateTime::fromCivil(2026, 6, 1, 12, 0, 0);
    engine::Engine e(options.config);
    engine::installModules(e, options, game::makeGameSetup());
    if (!e.module<engine::PhysicsModule>()) e.addModule(std::make_unique<engine::PhysicsModule>());
    game::GameManager::gameMode = game::MenuManager::GAME_MODE::FREE_STAGE;
    game::GameManager::stageNo = play.stage;
    game::GameManager::lifeCount = 100;
    e.loadSceneNow("GameScene");

    engine::ScenarioRunner run(e);
    game::addClawScenarioSteps(run);
    std::string message;
    ASSERT_EQ(run.run(nlohmann::json{{"steps", {{{"frames", 1}}}}}, message), 0) << message;
    // Held by a Ref: a prize that is got may be taken out of the scene.
    engine::SceneObject* root = e.scene().find("/ItemRoot");
    ASSERT_TRUE(root && root->childCount() == 1);
    const engine::Ref<engine::SceneObject> prize = root->child(0)->findChild(play.prize);
    ASSERT_TRUE(prize) << play.prize;

    const nlohmann::json script = nlohmann::json::parse(R"({"steps": [{"seconds": 1.5}, )" +
                                                        play.steps + R"(, {"seconds": 3}]})");
    ASSERT_EQ(run.run(script, message), 0) << message;
    // Got: the chute's sensor took it (it is then presented and taken off the stage).
    auto* item = prize ? prize->getComponent<game::ItemManager>() : nullptr;
    const bool got = !prize || (item && item->getflg);
    EXPECT_EQ(got, play.got) << "free " << play.stage << ": " << play.prize << " at "
                             << (prize ? prize->position().x : 0) << ", "
                             << (prize ? prize->position().y : 0) << ", "
                             << (prize ? prize->position().z : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, StagePlay,
    ::testing::Values(
        // Each sea toy lying on the ball pit.
        Play{6, R"({"play_at": [27.8, 1.0]})", "Octopus", true},
        Play{6, R"({"play_at": [33.0, 4.5]})", "Turtle", true},
        // Each toy, carried round by the turntable to where the claw comes down.
        Play{7, R"({"play_at": [30.0, 2.5]})", "Bear", true},
        Play{7, R"({"play_at": [32.5, 7.0]})", "Cat", true},
        Play{7, R"({"play_at": [36.5, 2.0]})", "Rabbit", true},
        // Beside the elevator, which goes on with its cycle.
        Play{8, R"({"play_at": [28.5, 1.5]})", "Shark", true},
        // The button first: the cannon fires; then the prize.
        Play{9, R"({"play_at": [38.5, 5.5]}, {"seconds": 2}, {"play_at": [27.5, 1.0]})",
             "Tyrannosaurus", true},
        // The chick beside it, without the cannon.
        Play{9, R"({"play_at": [31.5, 4.0]})", "Chick", true},
        // The box carried to the chute sets the dinosaur free, which falls on in.
        Play{10, R"({"play_at": [32.0, 5.0]})", "DinoBox/Free", true},
        // The case's lid holds the claw out until its button is hit.
        Play{11, R"({"play_at": [34.0, 6.6]})", "Stegosaurus", false},
        Play{11, R"({"play_at": [26.5, 6.0]}, {"seconds": 3}, {"play_at": [34.0, 6.5]})",
             "Stegosaurus", true},
        // The pusher on the prize's back while the poles stand: it leans on them, on the shelf.
        Play{12, R"({"play_at": [24.0, 1.5]})", "Velociraptor", false},
        // The poles pushed down first, then the prize pushed off the shelf into the chute.
        Play{12, R"({"play_at": [23.9, -1.9]}, {"play_at": [24.0, 1.5]})", "Velociraptor", true}),
    [](const ::testing::TestParamInfo<Play>& info) {
        return "free" + std::to_string(info.param.stage) + "_" + std::to_string(info.index);
    });

}  // namespace
}  // namespace devtest
