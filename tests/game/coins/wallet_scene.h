#pragma once
// The shipped game scene on an engine set up as the game sets itself up (headless), with its
// stored settings and analytics in a data folder of its own and a manual clock. The stage slots
// are emptied so that no prize can fall into the chute during a test's plays.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "../json_scene.h"
#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/services/analytics_sdk.h"
#include "engine/services/services.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/text.h"
#include "game/AdManager.h"
#include "game/AnalyticsManager.h"
#include "game/CoinManager.h"
#include "game/DataManager.h"
#include "game/GameManager.h"
#include "game/armManager.h"
#include "game/game_setup.h"

namespace coinstest {

namespace fs = std::filesystem;
using game::CoinManager;
using game::GameManager;
using Stat = CoinManager::COIN_MNG_STAT;

constexpr double kFrame = 1.0 / 60.0;
inline const engine::DateTime kStart = engine::DateTime::fromCivil(2024, 5, 1, 12, 0, 0);

inline const std::string kPanel = "/UI/ReDialog/SafeArea/Panel";
inline const std::string kCounter = "/UI/Main/SafeArea/Top/Coins/Count";
inline const std::string kCountdown = kPanel + "/TimeGetArea/RecovryTime/Label";
inline const std::string kCounts = kPanel + "/CoinGetInfoArea/Counter/GetCoinCounts";

inline std::string shippedGameSceneWithoutStages() {
    std::ifstream in(fs::path(CLAW_SOURCE_DIR) / "assets/scenes/GameScene.json");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, true, true);
    for (auto& o : j["objects"])
        if (o.value("name", "") == "GameManager")
            for (auto& c : o["components"])
                if (c["class"] == "GameManager") c["stageData"] = nlohmann::json::object();
    return j.dump();
}

class WalletScene : public ::testing::Test {
  protected:
    void TearDown() override {
        scene_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Makes the engine; `stored` may write stored settings before the game reads them.
    void makeEngine(const std::string& lang,
                    const std::function<void(engine::SettingsStore&)>& stored = {}) {
        static int serial = 0;
        dir_ = fs::temp_directory_path() /
               ("claw-coins-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        engine::EngineConfig config;
        config.dataDir = dir_;
        config.clockStart = kStart;
        config.lang = lang;
        scene_ = std::make_unique<gametest::JsonScene>(shippedGameSceneWithoutStages(),
                                                       gametest::AssetFiles{}, config);
        engine::AppOptions options;
        options.headless = true;
        options.config = config;
        options.services.consent = engine::ConsentMode::Granted;
        const engine::GameSetup setup = game::makeGameSetup();
        engine::installModules(e(), options, setup);
        GameManager::stageNo = 0;
        GameManager::gameMode = game::MenuManager::GAME_MODE::FREE_STAGE;
        game::AnalyticsManager::runOn = false;
        game::AdManager::mobileAdInitCallStatus = game::AdManager::AD_INIT_CALL::NOT_CALL;
        if (stored) {
            stored(engine::SettingsStore::of(e()));
            engine::SettingsStore::of(e()).save();
        }
        // As the game does before its first scene.
        game::DataManager::LoadData();
    }
    // Loads the scene and runs until its fade-in has started the coin work.
    void enter() {
        scene_->load();
        coins = scene_->get<CoinManager>("/GameManager");
        arm = scene_->get<game::armManager>("/Claw");
        ASSERT_NE(coins, nullptr);
        ASSERT_TRUE(runUntil([&] { return coins->coin_work_status != Stat::COIN_INIT; }, 3));
    }

    engine::Engine& e() { return scene_->e; }
    void frame() { e().runFrame(kFrame); }
    void seconds(double s) {
        for (int i = 0; i < int(std::lround(s / kFrame)); ++i) frame();
    }
    bool runUntil(const std::function<bool()>& done, double maxSeconds) {
        for (int i = 0; i < int(maxSeconds / kFrame); ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }

    std::string text(const std::string& path) {
        auto* t = scene_->get<engine::Text>(path);
        return t ? t->text : "<none>";
    }
    bool shown(const std::string& path) {
        engine::SceneObject* o = scene_->object(path);
        return o && o->activeInHierarchy();
    }
    bool dialogOpen() { return shown("/UI/ReDialog"); }

    // A row of settings.sqlite3 as the file holds it now.
    std::optional<std::string> storedRow(const std::string& key) {
        sqlite3* db = nullptr;
        std::optional<std::string> out;
        const std::string file = (dir_ / "settings.sqlite3").string();
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &st,
                                   nullptr) == SQLITE_OK) {
                sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
                if (sqlite3_step(st) == SQLITE_ROW)
                    out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return out;
    }
    // The coin events stored so far: the level names of "level_start".
    std::vector<std::string> coinEvents() {
        std::vector<std::string> out;
        for (const auto& ev : engine::AnalyticsSdk::of(e()).events())
            if (ev.name == "level_start") out.push_back(ev.params.value("level_name", ""));
        return out;
    }

    // One play near home: a short move sideways and away, then back home.
    void play(double side = 0.3, double away = 0.3) {
        ASSERT_TRUE(
            runUntil([&] { return arm->status == game::armManager::ARM_STATUS::HOME_POSION; }, 60));
        arm->OnLeftButtonDown();
        seconds(side);
        arm->OnLeftButtonUp();
        frame();
        arm->OnBackButtonDown();
        seconds(away);
        arm->OnBackButtonUp();
        frame();
        ASSERT_TRUE(
            runUntil([&] { return arm->status == game::armManager::ARM_STATUS::HOME_POSION; }, 60));
    }

    fs::path dir_;
    std::unique_ptr<gametest::JsonScene> scene_;
    CoinManager* coins = nullptr;
    game::armManager* arm = nullptr;
};

// "yyyy/MM/dd HH:mm:ss" of a moment, as the stored refill moment reads.
inline std::string storedMoment(const engine::DateTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", t.year(), t.month(), t.day(),
                  t.hour(), t.minute(), t.second());
    return buf;
}

}  // namespace coinstest
