/*
 * Game state lives in static members that outlive a test, so the fixture sets them back both
 * before and after each one. A default engine is ready at once; makeEngine() swaps it for one with
 * another configuration, and store() and eng() then refer to the new one.
 */
#pragma once
// An engine with in-memory settings and every stored value and the catalogue reset.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/storage/settings_store.h"
#include "game/AgeConfirmManager.h"
#include "game/GameManager.h"
#include "game/ItemDataManger.h"

namespace data_test {

class DataTest : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override {
        // The engine goes first, so nothing it does on its way out can leave values behind.
        engine_.reset();
        reset();
    }
    // A new engine (and with it a new, empty in-memory store).
    void makeEngine(engine::EngineConfig config) {
        // Destroys the old engine before building the next, so two never overlap. The statics are
        // left as they are.
        engine_.reset();
        engine_ = std::make_unique<engine::Engine>(std::move(config));
    }
    engine::SettingsStore& store() { return engine::SettingsStore::of(*engine_); }
    engine::Engine& eng() { return *engine_; }

    // Null for a kind without a row. The pointer leads into settings, so do not keep it across
    // Init() or a clear.
    static const game::ItemDataManger::ItemDataSettings* row(game::ItemManager::ITEM_TYPE t) {
        for (const auto& r : game::ItemDataManger::settings)
            if (r.type == t) return &r;
        return nullptr;
    }

  private:
    static void reset() {
        game::GameManager::lifeCount = 0;
        game::GameManager::lifeRecoveryTime = engine::DateTime::fromCivil(1, 1, 1);
        game::GameManager::reviewLateCount = 0;
        game::AgeConfirmManager::ad_able_yaer = -1;
        game::ItemDataManger::settings.clear();
    }
    std::unique_ptr<engine::Engine> engine_ = std::make_unique<engine::Engine>();
};

}  // namespace data_test
