// Every save operation reaches the file before it returns; scripts can call them by name.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "engine/assets/asset_library.h"
#include "engine/reflect/load_context.h"
#include "engine/reflect/registry.h"
#include "game/DataManager.h"
#include "game/ItemDataManger.h"
#include "tests/game/data/data_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;
using game::AgeConfirmManager;
using game::DataManager;
using game::GameManager;
using game::ItemDataManger;
using T = game::ItemManager::ITEM_TYPE;

// Gives each test its own temporary directory with the engine's data folder inside it, so no saved
// value carries over from another test.
class SavedAtOnceTest : public data_test::DataTest {
  protected:
    void SetUp() override {
        DataTest::SetUp();
        // mkdtemp overwrites the six X characters in place, so it needs a writable string, and the
        // text is a real path only after the call has succeeded.
        std::string pattern = (fs::temp_directory_path() / "claw-data-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        engine::EngineConfig config;
        config.dataDir = dir_ / "data";
        makeEngine(config);
    }
    void TearDown() override {
        // The base fixture is torn down before its data directory is deleted. The error_code
        // overload keeps a failed removal from throwing.
        DataTest::TearDown();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // What another process would find in the file now.
    SettingsStore::Value onDisk(const std::string& key) {
        // A second store opened on the same file sees only what was written there, not values the
        // engine's own store may still hold in memory.
        SettingsStore other(dir_ / "data" / "settings.sqlite3");
        auto all = other.all();
        auto it = all.find(key);
        // An absent key comes back as text, so it can't equal an integer expectation and shows up
        // readably in the failure message.
        return it == all.end() ? SettingsStore::Value{std::string("<missing>")} : it->second;
    }

  private:
    fs::path dir_;
};

TEST_F(SavedAtOnceTest, EveryChangeIsOnDiskWhenTheOperationReturns) {
    GameManager::lifeCount = 8;
    GameManager::lifeRecoveryTime = engine::DateTime::fromCivil(2024, 3, 3, 9, 5, 7);
    DataManager::SaveCoinInfo();
    EXPECT_EQ(onDisk("LIFE_COUNT"), SettingsStore::Value{std::int64_t{8}});
    EXPECT_EQ(onDisk("LIFE_LIMIT"), SettingsStore::Value{std::string("2024/03/03 09:05:07")});

    GameManager::reviewLateCount = 5;
    DataManager::SaveReviewRequest();
    EXPECT_EQ(onDisk("REVIEW_COUNT"), SettingsStore::Value{std::int64_t{5}});

    AgeConfirmManager::ad_able_yaer = 2020;
    DataManager::SaveAdYear();
    EXPECT_EQ(onDisk("MOLLIPOP_AD_YEAER"), SettingsStore::Value{std::int64_t{2020}});

    ItemDataManger::Init();
    ItemDataManger::AddItem(T::METAL_TYRANNO);
    // The key is built from the item's English name, not its enum name: METAL_TYRANNO is saved
    // under "Metal T-REX_COUNT".
    EXPECT_EQ(onDisk("Metal T-REX_COUNT"), SettingsStore::Value{std::int64_t{1}});
}

TEST_F(SavedAtOnceTest, ScriptsCallTheStaticOperationsByName) {
    auto& r = engine::Registry::get();
    game::ItemManager::registerType(r);
    ItemDataManger::registerType(r);
    DataManager::registerType(r);
    engine::LoadContext ctx(engine::AssetLibrary::of(eng()), eng().scene());
    // A failed ASSERT leaves only this lambda, not the test; the expectations after the call still
    // run.
    auto call = [&](const char* cls, const char* op, nlohmann::json args) {
        const auto* info = r.find(cls);
        ASSERT_NE(info, nullptr) << cls;
        const auto* m = info->staticMethod(op);
        ASSERT_NE(m, nullptr) << op;
        m->call(args, ctx);
    };
    GameManager::lifeCount = 4;
    call("DataManager", "SaveCoinInfo", nlohmann::json::array());
    EXPECT_EQ(onDisk("LIFE_COUNT"), SettingsStore::Value{std::int64_t{4}});
    call("ItemDataManger", "Init", nlohmann::json::array());
    call("ItemDataManger", "AddItem", nlohmann::json::array({"PLESIOSAURS"}));
    EXPECT_EQ(onDisk("Plesiosaurus_COUNT"), SettingsStore::Value{std::int64_t{1}});
    // An item name outside the enum must be refused with an error, not taken as some other item.
    EXPECT_THROW(call("ItemDataManger", "AddItem", nlohmann::json::array({"DRAGON"})),
                 engine::ReflectError);

    const auto* cat = r.find("ItemDataManger")->staticField("settings");
    ASSERT_NE(cat, nullptr);
    nlohmann::json rows = cat->write();
    // The size is asserted first because row 14 is indexed next. Its count of 1 comes from the
    // AddItem call above, so the field shows the current state.
    ASSERT_EQ(rows.size(), 32u);
    EXPECT_EQ(rows[14], (nlohmann::json{{"type", "PLESIOSAURS"},
                                        {"name_jpn", "プレシオサウルス"},
                                        {"name_eng", "Plesiosaurus"},
                                        {"count", 1}}));
}

}  // namespace
