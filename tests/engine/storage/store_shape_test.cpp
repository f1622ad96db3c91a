// A settings table another program made, and values the game cannot count in: the store says
// so in the log and keeps working.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/storage/settings_store.h"
#include "tests/engine/storage/store_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;

// Creates the file if it is missing. The text may hold several statements, as the view case does,
// and all are run.
void execSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

class StoreShapeTest : public storage_test::TempDirTest {};

TEST_F(StoreShapeTest, ATableOfAnotherShapeIsSetAsideAndSavesWork) {
    // Tables that stand in the way of saving a key and a value: one without a unique key, one
    // whose owner column must be filled, and a view, which SQLite does not let anyone insert into
    // directly.
    struct Case {
        const char* name;
        const char* sql;
        const char* reason;  // in the log line
    } cases[] = {
        {"no unique key", "CREATE TABLE settings(key TEXT, value)", "expected key (the primary"},
        {"extra required column",
         "CREATE TABLE settings(key TEXT PRIMARY KEY, value, owner TEXT NOT NULL)",
         "columns (key, value, owner)"},
        {"a view", "CREATE TABLE t(key, value); CREATE VIEW settings AS SELECT * FROM t",
         "settings is a view"},
    };
    for (const Case& c : cases) {
        // A folder for each case, so the count of files set aside at the end belongs to this case
        // alone.
        fs::path dir = root() / c.name;
        fs::create_directories(dir);
        fs::path file = dir / "settings.sqlite3";
        execSql(file, c.sql);
        testing::internal::CaptureStderr();
        {
            SettingsStore s(file);
            s.setInt("LIFE_COUNT", 4);
            EXPECT_TRUE(s.save()) << c.name;
        }
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.reason), std::string::npos) << c.name << ": " << log;
        // This is SQLite's text for success; in the log it would mean the message was fetched when
        // no SQLite call had failed.
        EXPECT_EQ(log.find("not an error"), std::string::npos) << c.name << ": " << log;
        EXPECT_EQ(SettingsStore(file).getInt("LIFE_COUNT"), 4) << c.name;
        // Each entry adds 1 if its name has the prefix and no "-wal", else 0. A total of 1 shows
        // that the foreign database was kept, and set aside only once.
        int aside = 0;
        for (auto& e : fs::directory_iterator(dir))
            aside += e.path().filename().string().rfind("settings.sqlite3.corrupt-", 0) == 0 &&
                     e.path().string().find("-wal") == std::string::npos;
        EXPECT_EQ(aside, 1) << c.name;
    }
}

TEST_F(StoreShapeTest, CountsBeyond32BitsAreClampedAndLoggedOnce) {
    fs::path file = root() / "settings.sqlite3";
    {
        SettingsStore s(file);
        // This is 4294967297. Cutting it to 32 bits would give 1, a believable but wrong count,
        // hence the clamp to the largest value.
        s.setInt("HUGE", (std::int64_t{1} << 32) + 1);
        s.setInt("TINY", -(std::int64_t{1} << 40));
        s.setInt("FINE", 7);
        ASSERT_TRUE(s.save());
    }
    SettingsStore s(file);
    // Capture begins after the store is open, so the log holds only what the reads print.
    testing::internal::CaptureStderr();
    EXPECT_EQ(s.getInt32("HUGE"), 2147483647);
    // The second read of the same key must clamp again but add no second line to the log.
    EXPECT_EQ(s.getInt32("HUGE"), 2147483647);
    // The smallest 32-bit value, written as a subtraction because 2147483648 does not fit an int
    // before the minus sign applies.
    EXPECT_EQ(s.getInt32("TINY"), -2147483647 - 1);
    EXPECT_EQ(s.getInt32("FINE"), 7);
    EXPECT_EQ(s.getInt32("ABSENT", 3), 3);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(storage_test::countLines(log, "HUGE holds 4294967297"), 1) << log;
    EXPECT_EQ(storage_test::countLines(log, "TINY holds"), 1) << log;
    EXPECT_EQ(storage_test::countLines(log, "FINE"), 0) << log;
    // The store itself keeps the whole value.
    EXPECT_EQ(s.getInt("HUGE"), (std::int64_t{1} << 32) + 1);
}

TEST_F(StoreShapeTest, KeysWithAnyByteComeBackWhole) {
    fs::path file = root() / "settings.sqlite3";
    // The length is given because a string built from the literal alone would end at the zero byte
    // and become "a", the other key in this test.
    const std::string key("a\0b", 3);
    {
        SettingsStore s(file);
        s.setString(key, "x");
        s.setString("a", "y");
        ASSERT_TRUE(s.save());
    }
    SettingsStore s(file);
    EXPECT_EQ(s.getString(key), "x");
    EXPECT_EQ(s.getString("a"), "y");
    // Had the key been cut at its zero byte on the way to the file, both writes would have landed
    // on "a" and left one row.
    EXPECT_EQ(s.all().size(), 2u);
}

}  // namespace
