#pragma once
// The shipped game scene, with a stage written for the test in place of free stage 0, on a
// headless engine with every module the game runs with. Prizes are dropped into the real chute
// and the frames run one by one.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../ads/services_scene.h"
#include "../json_scene.h"
#include "engine/app/app.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/rigid_body.h"
#include "engine/services/analytics_sdk.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/text.h"
#include "game/GameManager.h"
#include "game/ItemDataManger.h"
#include "game/ItemManager.h"
#include "game/game_setup.h"

namespace prizetest {

constexpr double kFrame = 1.0 / 60.0;

// A ball of the stage: not a prize.
inline const char* const kBall = R"({
  "name": "Ball", "tag": "Item",
  "components": [
    {"class": "RigidBody", "mass": 0.2},
    {"class": "ItemManager", "type": "BALL", "getType": "NOT_GET_OBJECT"}],
  "children": [
    {"name": "Collider", "tag": "Item", "position": [0, 0.6, 0],
     "components": [{"class": "SphereCollider", "radius": 0.6}]},
    {"name": "Particle_point", "position": [0, 1.3, 0]}]
})";

// A stage of a pig, a cat and a ball on the normal floor, away from the chute.
inline std::string stage(const std::string& children) {
    return R"({"name": "Stage_test", "components": [{"class": "StageInfoManager",
      "floorType": "NORMAL", "armDownLimitType": "DEF_VAL", "armType": "NORMAL",
      "stageName": "test_stage"}], "children": [)" +
           children + "]}";
}
inline const std::string kPigCatBall = stage(R"(
  {"template": "prizes/Pig", "position": [30, 0, 4], "rotation": [0, 20, 0]},
  {"template": "prizes/Cat", "position": [35, 0, 7]},
  {"template": "test/Ball", "position": [37, 0, 0]})");

class PrizeScene : public ::testing::Test {
  protected:
    void SetUp() override {
        adstest::resetStatics();
        game::GameManager::gameMode = game::MenuManager::GAME_MODE::FREE_STAGE;
        game::GameManager::stageNo = 0;
        game::GameManager::lifeCount = 10;
        game::GameManager::soundFlg = true;
    }
    void TearDown() override {
        scene_.reset();
        adstest::resetStatics();
        game::ItemDataManger::settings.clear();
    }

    // Builds the game scene on the given stage and runs it past its fade-in.
    void start(const std::string& stageJson, gametest::AssetFiles more = {}) {
        more["templates/test/stage.json"] = stageJson;
        more["templates/test/Ball.json"] = kBall;
        // A clock that moves with the frames: the coin dialog times itself by the clock.
        engine::EngineConfig config;
        config.headless = true;
        config.clockStart = engine::DateTime::fromCivil(2026, 6, 1, 12, 0, 0);
        scene_ = std::make_unique<gametest::JsonScene>(sceneText(), std::move(more), config);
        engine::AppOptions options;
        options.headless = true;
        options.config = config;
        options.services.consent = engine::ConsentMode::Granted;
        options.services.adsLatency = 0.05;
        // No ads: the way home goes straight to the menu, with no interstitial to close.
        options.services.adsFill = 0;
        engine::installModules(e(), options, game::makeGameSetup());
        game::ItemDataManger::Init();
        scene_->load();
        gm = scene_->get<game::GameManager>("/GameManager");
        ASSERT_NE(gm, nullptr);
        frames(90);
    }

    engine::Engine& e() { return scene_->e; }
    engine::SceneObject* object(const std::string& path) { return scene_->object(path); }
    engine::SceneObject* prize(const std::string& name) {
        return object("/ItemRoot/Stage_test/" + name);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e().runFrame(kFrame);
    }
    // Runs frames until pred holds; false after `seconds` of game time without it.
    template <class Pred>
    bool runUntil(Pred pred, double seconds = 10) {
        for (int i = 0; i < int(seconds / kFrame); ++i) {
            if (pred()) return true;
            e().runFrame(kFrame);
        }
        return pred();
    }
    // Puts a stage object over the chute's opening, at rest, so that it falls in.
    void dropIntoChute(engine::SceneObject* o) {
        ASSERT_NE(o, nullptr);
        o->setPosition({22.0f, 3.0f, -4.0f});
        o->setRotation(glm::quat(1, 0, 0, 0));
        for (auto* body : o->getComponentsInChildren<engine::RigidBody>()) {
            body->setVelocity(glm::vec3(0.0f));
            body->setAngularVelocity(glm::vec3(0.0f));
        }
    }
    bool presenting() {
        engine::SceneObject* root = object("/Cameras/MainCamera/GetRoot");
        return root && root->activeSelf();
    }
    // The got-prize reports so far, by name ("PIG", "METAL_CAT_GIANT_CLAW").
    std::vector<std::string> gotReports() {
        std::vector<std::string> names;
        for (const auto& ev : engine::AnalyticsSdk::of(e()).events())
            if (ev.name == "unlock_achievement")
                names.push_back(ev.params.value("achievement_id", ""));
        return names;
    }
    std::int64_t stored(const std::string& key) {
        return engine::SettingsStore::of(e()).getInt(key, -1);
    }
    std::string text(const std::string& path) {
        engine::SceneObject* o = object(path);
        auto* t = o ? o->getComponent<engine::Text>() : nullptr;
        return t ? t->text : "<no text at " + path + ">";
    }
    // The clip the effect source was last given ("" for none).
    std::string lastEffect() {
        auto* src = game::GameManager::SeAudio.get();
        return src && src->clip ? src->clip->name() : "";
    }

    game::GameManager* gm = nullptr;

  private:
    static std::string sceneText() {
        std::ifstream in(CLAW_SOURCE_DIR "/assets/scenes/GameScene.json");
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        const std::string from = "\"0\": \"stages/free_0\"";
        const auto at = s.find(from);
        if (at == std::string::npos)
            ADD_FAILURE() << "GameScene.json lists no free stage 0";
        else
            s.replace(at, from.size(), "\"0\": \"test/stage\"");
        return s;
    }
    std::unique_ptr<gametest::JsonScene> scene_;
};

}  // namespace prizetest
