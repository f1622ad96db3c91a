/*
 * Checks a key and value store kept in an SQLite file, both through its own calls and by looking
 * at the file from outside. Tests that care about lasting values open a second store on the same
 * path, so what it returns comes from disk and not from the first one's memory. Writes reach the
 * file through save(); until then they are seen only by the store that took them. Two helpers go
 * past the store, one asking SQLite for a value's type and the other asking the system for
 * permission bits.
 */
#include "engine/storage/settings_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <string>

#include "tests/engine/storage/store_fixture.h"

namespace {

using engine::SettingsStore;
using storage_test::TempDirTest;

// Reads the stored type of one key straight from the file ("" when the row is missing).
std::string storedType(const std::filesystem::path& file, const std::string& key) {
    sqlite3* db = nullptr;
    std::string type;
    // Opening read-only never creates the file, so a missing one gives the empty result.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT typeof(value) FROM settings WHERE key = ?1", -1, &s,
                           nullptr);
        sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        // The text belongs to the statement, so it is copied into type before the finalize below.
        if (sqlite3_step(s) == SQLITE_ROW)
            type = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    // SQLite can hand back a handle even when opening fails, so the close stands outside the if;
    // closing a null handle does nothing.
    sqlite3_close(db);
    return type;
}

// Gives 0 for a file that cannot be examined, which matches none of the modes expected below, so a
// missing file fails the check. The mask drops the file type: 0100600 becomes 0600.
unsigned modeOf(const std::filesystem::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

class SettingsStoreTest : public TempDirTest {
  protected:
    // The fixture makes only root(), so the store has to create the "data" folder itself.
    std::filesystem::path file() const { return root() / "data" / "settings.sqlite3"; }
};

TEST(SettingsStoreMemory, KeepsValuesWithoutAFile) {
    SettingsStore s;
    EXPECT_EQ(s.getInt("LIFE_COUNT", 10), 10);
    s.setInt("LIFE_COUNT", 3);
    s.setString("LIFE_LIMIT", "2024/03/03 09:05:07");
    EXPECT_TRUE(s.save());
    EXPECT_EQ(s.getInt("LIFE_COUNT", 10), 3);
    EXPECT_EQ(s.getString("LIFE_LIMIT"), "2024/03/03 09:05:07");
    EXPECT_EQ(s.all().size(), 2u);
}

TEST_F(SettingsStoreTest, SavedValuesSurviveReopeningWithTheirTypes) {
    {
        SettingsStore s(file());
        s.setInt("LIFE_COUNT", -7);
        // Needs more than 32 bits, so narrowing anywhere on the way to disk and back would show.
        s.setInt("BIG", std::int64_t{1} << 40);
        s.setString("LIFE_LIMIT", "2024/03/03 09:05:07");
        s.setString("EMPTY", "");
        ASSERT_TRUE(s.save());
    }
    SettingsStore s(file());
    EXPECT_EQ(s.getInt("LIFE_COUNT"), -7);
    EXPECT_EQ(s.getInt("BIG"), std::int64_t{1} << 40);
    EXPECT_EQ(s.getString("LIFE_LIMIT"), "2024/03/03 09:05:07");
    EXPECT_TRUE(s.hasKey("EMPTY"));
    // An empty string is a value like any other: the default is for missing keys and must not
    // replace it.
    EXPECT_EQ(s.getString("EMPTY", "x"), "");
    EXPECT_EQ(storedType(file(), "LIFE_COUNT"), "integer");
    EXPECT_EQ(storedType(file(), "LIFE_LIMIT"), "text");
}

TEST_F(SettingsStoreTest, WritesArePendingUntilSaved) {
    {
        SettingsStore s(file());
        s.setInt("SAVED", 1);
        ASSERT_TRUE(s.save());
        // Replaces the saved 1 only in memory. The store closes without another save, so the file
        // still says 1.
        s.setInt("SAVED", 2);
        s.setInt("UNSAVED", 5);
        EXPECT_EQ(s.getInt("SAVED"), 2);  // reads see pending writes
    }
    SettingsStore s(file());
    EXPECT_EQ(s.getInt("SAVED"), 1);
    EXPECT_FALSE(s.hasKey("UNSAVED"));
}

TEST_F(SettingsStoreTest, ReadingWithTheOtherTypeGivesTheDefault) {
    SettingsStore s(file());
    s.setInt("NUMBER", 42);
    // Text that looks like a number: it is not converted on reading, so getInt gives the default
    // -1 and not 42.
    s.setString("TEXT", "42");
    ASSERT_TRUE(s.save());
    // Opened while s is still open, so a save must be visible to a second store at once, not only
    // after closing.
    SettingsStore r(file());
    EXPECT_EQ(r.getString("NUMBER", "def"), "def");
    EXPECT_EQ(r.getInt("TEXT", -1), -1);
    EXPECT_EQ(r.getInt("MISSING", 9), 9);
    EXPECT_EQ(r.getString("MISSING", "d"), "d");
    // A write with the other type replaces the value and its type.
    r.setString("NUMBER", "now text");
    ASSERT_TRUE(r.save());
    SettingsStore again(file());
    EXPECT_EQ(again.getInt("NUMBER", -1), -1);
    EXPECT_EQ(again.getString("NUMBER"), "now text");
    EXPECT_EQ(storedType(file(), "NUMBER"), "text");
}

TEST_F(SettingsStoreTest, KeysAreStoredLiterally) {
    // Quotes, a semicolon, wildcards and non-ASCII letters: a key pasted into the SQL text or
    // matched as a pattern would break the statement or hit other rows.
    const std::string keys[] = {
        "Metal T-REX_COUNT", "a'); DROP TABLE settings; --", "quote\"d", "日本語_COUNT", "%_*?",
    };
    {
        SettingsStore s(file());
        int i = 0;
        for (const auto& k : keys) s.setInt(k, ++i);
        ASSERT_TRUE(s.save());
    }
    SettingsStore s(file());
    int i = 0;
    // The counter starts again from 0, so the first key must hold 1 and the fifth 5.
    for (const auto& k : keys) EXPECT_EQ(s.getInt(k, -1), ++i) << k;
    EXPECT_EQ(s.all().size(), std::size(keys));
}

TEST_F(SettingsStoreTest, DeletesAreSavedToo) {
    {
        SettingsStore s(file());
        s.setInt("A", 1);
        s.setInt("B", 2);
        s.setInt("C", 3);
        ASSERT_TRUE(s.save());
        // A is already in the file, so the next save has to remove a row, not just leave out a
        // write.
        s.deleteKey("A");
        ASSERT_TRUE(s.save());
    }
    {
        SettingsStore s(file());
        EXPECT_FALSE(s.hasKey("A"));
        EXPECT_EQ(s.getInt("B"), 2);
        // The order counts: B and C go, while D, set after the wipe and before the same save,
        // stays.
        s.deleteAll();
        s.setInt("D", 4);
        EXPECT_FALSE(s.hasKey("B"));
        ASSERT_TRUE(s.save());
    }
    SettingsStore s(file());
    auto all = s.all();
    ASSERT_EQ(all.size(), 1u);
    // std::get throws if the value came back as text, so this checks the type too.
    EXPECT_EQ(std::get<std::int64_t>(all.at("D")), 4);
}

TEST_F(SettingsStoreTest, FolderAndFileAreOwnerOnly) {
    ::umask(022);
    // Under the umask set above, default modes would be 0755 for folders and 0644 for files, so
    // the owner-only modes can only come from the store.
    SettingsStore s(root() / "a" / "b" / "settings.sqlite3");
    s.setInt("X", 1);
    ASSERT_TRUE(s.save());
    EXPECT_EQ(modeOf(root() / "a"), 0700u);
    EXPECT_EQ(modeOf(root() / "a" / "b"), 0700u);
    EXPECT_EQ(modeOf(root() / "a" / "b" / "settings.sqlite3"), 0600u);
    // The store is still open, so its log files are there too.
    EXPECT_EQ(modeOf(root() / "a" / "b" / "settings.sqlite3-wal"), 0600u);
    EXPECT_EQ(modeOf(root() / "a" / "b" / "settings.sqlite3-shm"), 0600u);
}

TEST_F(SettingsStoreTest, UsesWriteAheadLogging) {
    SettingsStore s(file());
    s.setInt("X", 1);
    ASSERT_TRUE(s.save());
    // WAL mode is recorded in the database file, so a separate connection reports what the store
    // chose.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

}  // namespace
