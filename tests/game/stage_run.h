#pragma once
// A real game scene on one stage, driven by the scenario runner (the claw aimed with play_at).
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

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
#include "json_scene.h"

namespace gametest {

// The game scene with stage `stage` of `mode`, run one frame; the prize's object is looked up in
// it. Shared by the tests that win stages with real plays.
struct StageRun {
    engine::AppOptions options;
    std::unique_ptr<engine::Engine> e;
    std::unique_ptr<engine::ScenarioRunner> run;
    engine::Ref<engine::SceneObject> prize;

    void start(int stage, const std::string& prizeName,
               game::MenuManager::GAME_MODE mode = game::MenuManager::GAME_MODE::FREE_STAGE) {
        gametest::registerTypesOnce();
        options.headless = true;
        options.config.headless = true;
        options.config.lang = "en";
        options.config.assetsDir = CLAW_SOURCE_DIR "/assets";
        // Game time drives the clock, as in a player's game and every scripted run: with the
        // wall clock, which hardly moves in a fast headless run, how fast the machine ran decided
        // what the clock-timed parts did (the cannon's shot interval, the ball pit's heaps).
        options.config.clockStart = engine::DateTime::fromCivil(2026, 6, 1, 12, 0, 0);
        e = std::make_unique<engine::Engine>(options.config);
        engine::installModules(*e, options, game::makeGameSetup());
        if (!e->module<engine::PhysicsModule>())
            e->addModule(std::make_unique<engine::PhysicsModule>());
        game::GameManager::gameMode = mode;
        game::GameManager::stageNo = stage;
        game::GameManager::lifeCount = 100;
        e->loadSceneNow("GameScene");
        run = std::make_unique<engine::ScenarioRunner>(*e);
        game::addClawScenarioSteps(*run);
        steps(R"([{"frames": 1}])");
        // Held by a Ref: a prize that is got may be taken out of the scene.
        engine::SceneObject* root = e->scene().find("/ItemRoot");
        ASSERT_TRUE(root && root->childCount() == 1);
        prize = root->child(0)->findChild(prizeName);
        ASSERT_TRUE(prize) << prizeName;
    }
    void steps(const std::string& list) {
        std::string message;
        ASSERT_EQ(run->run(nlohmann::json::parse(R"({"steps": )" + list + "}"), message), 0)
            << message;
    }
    // Got: the chute's sensor took it (it is then presented and taken off the stage).
    bool got() const {
        auto* item = prize ? prize->getComponent<game::ItemManager>() : nullptr;
        return !prize || (item && item->getflg);
    }
    std::string where() const {
        if (!prize) return "gone";
        const glm::vec3 p = prize->position();
        return std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z);
    }
};

}  // namespace gametest
