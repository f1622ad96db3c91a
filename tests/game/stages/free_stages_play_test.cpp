// Real plays on free stages 13-18: the game scene with its stage, the claw aimed by the scenario
// runner's play_at step, and the prize got through the chute afterwards.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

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

namespace freestagetest {
namespace {

struct Play {
    int stage;
    std::string steps;  // scenario steps after the prizes settled
    std::string prize;  // the stage root's child that should be in the chute
    bool got;
};

class FreeStagePlay : public ::testing::TestWithParam<Play> {};

TEST_P(FreeStagePlay, ThePrizeIsGotThroughTheChute) {
    const Play& play = GetParam();
    gametest::registerTypesOnce();
    engine::AppOptions options;
    options.headless = true;
    options.config.headless = true;
    options.config.lang = "en";
    options.config.assetsDir = CLAW_SOURCE_DIR "/assets";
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
    auto* item = prize ? prize->getComponent<game::ItemManager>() : nullptr;
    const bool got = !prize || (item && item->getflg);
    EXPECT_EQ(got, play.got) << "free " << play.stage << ": " << play.prize << " at "
                             << (prize ? prize->position().x : 0) << ", "
                             << (prize ? prize->position().y : 0) << ", "
                             << (prize ? prize->position().z : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, FreeStagePlay,
    ::testing::Values(
        // The chain's hook drags the toys off the ledge into the chute.
        Play{13, R"({"play_at": [22.0, 0.5]})", "Elephant", true},
        Play{13, R"({"play_at": [24.0, 1.5]})", "Giraffe", true},
        // Far from the ledge's edge the hook only lands on the giraffe's back.
        Play{13, R"({"play_at": [25.5, 3.0]})", "Giraffe", false},
        // The bowl pressed on a toy's far side tips it off the ledge.
        Play{14, R"({"play_at": [27.5, -1.5]})", "Penguin", true},
        Play{14, R"({"play_at": [27.5, -3.0]})", "Chick", true},
        Play{14, R"({"play_at": [27.0, -4.0]})", "Pig", true},
        // On the stands, within the shallow drop.
        Play{15, R"({"play_at": [28.0, 0.0]})", "Plane", true},
        Play{15, R"({"play_at": [35.0, 1.0]})", "Bear", true},
        // The UFO is out of reach while the deck is down, and taken when it has risen.
        Play{15, R"({"play_at": [32.5, 7.0]})", "UFO", false},
        Play{15, R"({"seconds": 2}, {"play_at": [32.5, 7.0]})", "UFO", true},
        // Each sea toy where the turntable brings it as the claw comes down.
        Play{16, R"({"play_at": [32.0, 8.0]})", "Octopus", true},
        Play{16, R"({"play_at": [29.0, 6.0]})", "Turtle", true},
        Play{16, R"({"play_at": [35.0, 3.0]})", "Shark", true},
        // The claw goes down through the poles beside the dinosaurs.
        Play{17, R"({"play_at": [27.0, 2.0]})", "Tyrannosaurus", true},
        Play{17, R"({"play_at": [28.0, 9.0]})", "Stegosaurus", true},
        // The box carried to the chute lets the velociraptor out, which falls on in.
        Play{17, R"({"play_at": [34.0, 7.0]})", "DinoBox/Free", true},
        // Toys lying on the balls.
        Play{18, R"({"play_at": [29.0, 2.0]})", "Cat", true},
        Play{18, R"({"play_at": [32.0, 5.5]})", "Rabbit", true},
        Play{18, R"({"play_at": [30.0, 8.5]})", "Snake", true}),
    [](const ::testing::TestParamInfo<Play>& info) {
        return "free" + std::to_string(info.param.stage) + "_" + std::to_string(info.index);
    });

}  // namespace
}  // namespace freestagetest
