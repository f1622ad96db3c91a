/*
 * Checks the prize catalogue: a static list of rows that Init() builds in a fixed order and fills
 * with counts from the settings store. Tests put counts in the store before Init(), or change rows
 * after it, and then compare the rows with the store. Adding an item writes one row's key, while
 * saving writes a key for each row. Names are looked up by kind, either by an explicit mode or by
 * the language of the engine.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/DebugManager.h"
#include "game/ItemDataManger.h"
#include "tests/game/data/data_fixture.h"

namespace {

using game::DebugManager;
using game::ItemDataManger;
using T = game::ItemManager::ITEM_TYPE;

class CatalogueTest : public data_test::DataTest {};

TEST_F(CatalogueTest, HoldsThirtyTwoKindsInCatalogueOrder) {
    ItemDataManger::Init();
    const auto& rows = ItemDataManger::settings;
    // Fatal, because the positions below index the rows up to the last one.
    ASSERT_EQ(rows.size(), 32u);
    struct Expected {
        std::size_t position;  // 1 = first
        T type;
        const char* jpn;
        const char* eng;
    };
    const Expected spots[] = {
        {1, T::BEAR, "くま", "Bear"},
        {2, T::HIYOKO, "ひよこ", "Chick"},
        {3, T::PENGIN, "ペンギン", "Penguin"},
        {8, T::ELEPHANT, "ぞう", "Elephant"},
        {9, T::UFO, "UFO", "UFO"},
        {10, T::PLANE, "ひこうき", "PLANE"},
        {13, T::TYRANNO, "ティラノサウルス", "Tyrannosaurus"},
        {15, T::PLESIOSAURS, "プレシオサウルス", "Plesiosaurus"},
        {19, T::VELOCIRAPTOR, "ヴェロキラプトル", "Velociraptor"},
        {20, T::METAL_BEAR, "メタルくま", "Metal Bear"},
        {29, T::METAL_TYRANNO, "メタルティラノ", "Metal T-REX"},
        {32, T::METAL_VELOCIRAPTOR, "メタルヴェロキラプトル", "Metal Velociraptor"},
    };
    for (const auto& e : spots) {
        // Positions count from 1, so position 29 reads rows[28].
        const auto& r = rows[e.position - 1];
        EXPECT_EQ(r.type, e.type) << e.position;
        EXPECT_EQ(r.name_jpn, e.jpn) << e.position;
        // The English name is also part of the stored key, as in PLANE_COUNT, so changing its
        // spelling would cut a row off from the counts already saved.
        EXPECT_EQ(r.name_eng, e.eng) << e.position;
        EXPECT_EQ(r.count, 0) << e.position;
    }
    // Sets drop duplicates, so 32 entries in each prove that no kind and no name occurs twice.
    std::set<T> kinds;
    std::set<std::string> names;
    for (const auto& r : rows) {
        kinds.insert(r.type);
        names.insert(r.name_eng);
    }
    EXPECT_EQ(kinds.size(), 32u);
    EXPECT_EQ(names.size(), 32u);  // one stored key per row
    // These kinds are in the enum but are not prizes to collect, so they must have no row.
    for (T none : {T::BALL, T::KAGO, T::BALLET, T::FUTA}) EXPECT_EQ(kinds.count(none), 0u);
}

TEST_F(CatalogueTest, FreshStoreGivesZeroCountsAndWritesNothing) {
    ItemDataManger::Init();
    for (const auto& r : ItemDataManger::settings) EXPECT_EQ(r.count, 0) << r.name_eng;
    EXPECT_TRUE(store().all().empty());
}

TEST_F(CatalogueTest, CountsLoadFromTheRowKeys) {
    store().setInt("Metal T-REX_COUNT", 4);
    store().setInt("PLANE_COUNT", 2);
    store().setInt("Metal Stegosaurus_COUNT", 9);
    store().setInt("Bear", 5);            // not a row key
    store().setString("Cat_COUNT", "3");  // wrong type: absent
    ItemDataManger::Init();
    EXPECT_EQ(row(T::METAL_TYRANNO)->count, 4);
    EXPECT_EQ(row(T::PLANE)->count, 2);
    EXPECT_EQ(row(T::METAL_STEGOSAURUS)->count, 9);
    EXPECT_EQ(row(T::BEAR)->count, 0);
    EXPECT_EQ(row(T::CAT)->count, 0);
}

TEST_F(CatalogueTest, ForcedCountLoadsEveryRowAsOne) {
    // Stored as 5, so a row that still read the store would not come out as 1.
    store().setInt("Bear_COUNT", 5);
    ASSERT_TRUE(DebugManager::DEBUG_FORCE_COUNT);  // a program of its own (tests/CMakeLists.txt)
    ItemDataManger::Init();
    for (const auto& r : ItemDataManger::settings) EXPECT_EQ(r.count, 1) << r.name_eng;
    EXPECT_EQ(store().getInt("Bear_COUNT"), 5);  // loading does not write
}

TEST_F(CatalogueTest, AddItemWritesOnlyItsRow) {
    ItemDataManger::Init();
    ItemDataManger::AddItem(T::BEAR);
    EXPECT_EQ(row(T::BEAR)->count, 1);
    // Compares the whole store: the other 31 rows must not be written, not even as 0.
    EXPECT_EQ(
        store().all(),
        (std::map<std::string, engine::SettingsStore::Value>{{"Bear_COUNT", std::int64_t{1}}}));
    ItemDataManger::AddItem(T::METAL_TYRANNO);
    ItemDataManger::AddItem(T::METAL_TYRANNO);
    EXPECT_EQ(store().all(),
              (std::map<std::string, engine::SettingsStore::Value>{
                  {"Bear_COUNT", std::int64_t{1}}, {"Metal T-REX_COUNT", std::int64_t{2}}}));
    // The sum includes the rows that were added to: 1 bear and 2 of the metal kind make 3, which
    // leaves 0 for the rest.
    int others = 0;
    for (const auto& r : ItemDataManger::settings) others += r.count;
    EXPECT_EQ(others, 3);
}

TEST_F(CatalogueTest, KindsWithoutARowChangeNothing) {
    ItemDataManger::Init();
    // Adding a kind without a row must be ignored: no row is made and no key is written.
    for (T none : {T::BALL, T::KAGO, T::BALLET, T::FUTA}) ItemDataManger::AddItem(none);
    EXPECT_TRUE(store().all().empty());
    for (const auto& r : ItemDataManger::settings) EXPECT_EQ(r.count, 0);
}

TEST_F(CatalogueTest, RebuildingKeepsRowsAndStoredCounts) {
    ItemDataManger::Init();
    ItemDataManger::AddItem(T::CAT);
    ItemDataManger::AddItem(T::SHARK);
    // A copy and not a reference, since Init() rebuilds the list it would refer to.
    auto before = ItemDataManger::settings;
    // The 99 is in memory only, so rebuilding must bring back the stored state, which is 0 for
    // this row. If Init() appended instead of replacing, the size check would see 64 rows.
    ItemDataManger::settings[0].count = 99;  // an earlier build's rows are dropped
    ItemDataManger::Init();
    const auto& after = ItemDataManger::settings;
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].type, before[i].type);
        EXPECT_EQ(after[i].name_eng, before[i].name_eng);
        EXPECT_EQ(after[i].count, before[i].count);
    }
    EXPECT_EQ(row(T::CAT)->count, 1);
}

TEST_F(CatalogueTest, SaveItemCountWritesEveryRow) {
    ItemDataManger::Init();
    // Row 3 is the pig. The count is set directly, so nothing is stored until the save.
    ItemDataManger::settings[3].count = 6;
    ItemDataManger::SaveItemCount();
    auto all = store().all();
    // Rows at 0 are written too, unlike with AddItem, so the store holds one key per row.
    EXPECT_EQ(all.size(), 32u);
    // Both at() and std::get throw on a missing key or another type, so the form of the entry is
    // checked along with its number.
    EXPECT_EQ(std::get<std::int64_t>(all.at("Pig_COUNT")), 6);
    EXPECT_EQ(std::get<std::int64_t>(all.at("Velociraptor_COUNT")), 0);
}

TEST_F(CatalogueTest, GetNameByMode) {
    ItemDataManger::Init();
    ItemDataManger catalogue;
    struct Case {
        T type;
        int mode;
        const char* expected;
    };
    // Mode 0 gives the Japanese name and other numbers the English one, as 1, 7 and -1 show. A
    // kind without a row gives an empty name in either mode.
    const Case cases[] = {
        {T::UFO, 0, "UFO"},
        {T::UFO, 1, "UFO"},
        {T::METAL_TYRANNO, 0, "メタルティラノ"},
        {T::METAL_TYRANNO, 1, "Metal T-REX"},
        {T::METAL_TYRANNO, 7, "Metal T-REX"},
        {T::HIYOKO, 0, "ひよこ"},
        {T::HIYOKO, -1, "Chick"},
        {T::BALL, 0, ""},
        {T::FUTA, 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(catalogue.GetName(c.type, c.mode), c.expected)
            << static_cast<int>(c.type) << " mode " << c.mode;
}

TEST_F(CatalogueTest, GetNameFollowsTheDeviceLanguage) {
    struct Case {
        const char* lang;
        const char* expected;
    };
    for (const Case& c :
         {Case{"ja", "メタルティラノ"}, Case{"en", "Metal T-REX"}, Case{"fr", "Metal T-REX"}}) {
        // The language is part of the engine's configuration, so each case needs an engine of its
        // own, with the rows built again after it.
        engine::EngineConfig config;
        config.lang = c.lang;
        makeEngine(config);
        ItemDataManger::Init();
        EXPECT_EQ(row(T::METAL_TYRANNO)->getName(), c.expected) << c.lang;
        // The language is wrapped in a std::string because comparing two char pointers would
        // compare addresses, not letters.
        EXPECT_EQ(row(T::PLANE)->getName(), std::string(c.lang) == "ja" ? "ひこうき" : "PLANE");
    }
}

}  // namespace
