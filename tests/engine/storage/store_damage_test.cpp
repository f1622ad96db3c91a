// A damaged file is moved aside and a failing save keeps the values for the next try.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/storage/settings_store.h"
#include "tests/engine/storage/store_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;
using storage_test::countLines;
using storage_test::runInChild;
using storage_test::TempDirTest;

// A file that cannot be opened reads as an empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Finds the databases the store has moved aside. A search from the end limited to position 0 is a
// test for the prefix, and names with "-wal" are passed over so that a log moved with its database
// does not count as a second one.
std::vector<fs::path> asideFiles(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir)) {
        auto name = e.path().filename().string();
        if (name.rfind("settings.sqlite3.corrupt-", 0) == 0 &&
            name.find("-wal") == std::string::npos)
            found.push_back(e.path());
    }
    return found;
}

// Makes a real store file with enough rows to span many pages.
void makeBigStore(const fs::path& file) {
    SettingsStore s(file);
    // 400 values of 200 bytes are 80,000 bytes, well over the 6 * 4096 = 24,576 that the garbled
    // case needs.
    for (int i = 0; i < 400; ++i) s.setString("key" + std::to_string(i), std::string(200, 'v'));
    ASSERT_TRUE(s.save());
}

// One way to spoil a store: apply() creates the file and leaves it damaged. The plain function
// pointer works because the lambdas below capture nothing.
struct Damage {
    const char* name;
    void (*apply)(const fs::path& file);
};

const Damage kDamages[] = {
    {"text file", [](const fs::path& f) { writeFile(f, "this is not a database\n"); }},
    {"zeroed header",
     [](const fs::path& f) {
         makeBigStore(f);
         std::string bytes = readFile(f);
         // An SQLite file begins with a header of 100 bytes; the rest of the file stays intact.
         std::fill(bytes.begin(), bytes.begin() + 100, '\0');
         writeFile(f, bytes);
     }},
    {"garbled pages",
     [](const fs::path& f) {
         makeBigStore(f);
         { SettingsStore checkpointed(f); }  // closing folds the log into the file
         // A log left behind could let SQLite put sound pages back over the garbled ones.
         fs::remove(fs::path(f.string() + "-wal"));
         std::string bytes = readFile(f);
         // The loop below writes up to byte 24,575, so the file must be longer than that.
         ASSERT_GT(bytes.size(), 6u * 4096);
         // Starts after the first 4096 bytes, so the header stays valid and the damage lies deeper
         // in. The cast keeps the low byte: 4096 gives 0, 4097 gives 37.
         for (std::size_t i = 4096; i < 6 * 4096; ++i) bytes[i] = static_cast<char>(i * 37);
         writeFile(f, bytes);
     }},
};

class DamagedStoreTest : public TempDirTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedStoreTest, IsMovedAsideAndTheStoreStartsEmpty) {
    fs::path file = root() / "settings.sqlite3";
    GetParam().apply(file);
    // A failed ASSERT inside apply() only returns from that function, so the test has to stop
    // itself here.
    if (HasFatalFailure()) return;
    // Read before a store opens the file, to compare later with the copy moved aside.
    std::string damaged = readFile(file);

    testing::internal::CaptureStderr();
    {
        SettingsStore s(file);
        EXPECT_TRUE(s.all().empty());
        EXPECT_EQ(s.getInt("LIFE_COUNT", 10), 10);
        s.setInt("LIFE_COUNT", 4);
        EXPECT_TRUE(s.save());
    }
    std::string log = testing::internal::GetCapturedStderr();

    auto aside = asideFiles(root());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside[0]), damaged);  // kept as it was, for a look later
    EXPECT_EQ(countLines(log, aside[0].string()), 1) << log;
    // The space after the path matters: the name of the file moved aside begins with the same
    // characters, and without it that name would match too.
    EXPECT_EQ(countLines(log, file.string() + " "), 1) << log;
    EXPECT_EQ(countLines(log, "settings:"), 1) << log;

    // The replacement must be a sound file: opening it again moves nothing more aside.
    SettingsStore reopened(file);
    EXPECT_EQ(reopened.getInt("LIFE_COUNT"), 4);
    EXPECT_EQ(asideFiles(root()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedStoreTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so "text
                             // file" becomes "text_file".
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (c == ' ') c = '_';
                             return n;
                         });

class FailedSaveTest : public TempDirTest {};

// The folder is not writable by the store's user at first.
TEST_F(FailedSaveTest, ReadOnlyFolderKeepsValuesAndTheNextSaveRetries) {
    fs::path dir = root() / "data";
    // Mode 0500 lets the owner list and enter the folder but create nothing in it, so the database
    // file cannot be made.
    ASSERT_EQ(::mkdir(dir.c_str(), 0500), 0);
    fs::path file = dir / "settings.sqlite3";
    // Root ignores permissions, so the child gives up root for another user.
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (uid == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
        // The child must own the folder, as only the owner or root may change its mode later on.
        ASSERT_EQ(::chown(root().c_str(), uid, gid), 0);
        ASSERT_EQ(::chown(dir.c_str(), uid, gid), 0);
    }
    // A child process, because giving up root cannot be undone in the process running the tests.
    // Each step returns its own code, so the exit code names the one that went wrong.
    auto child = runInChild([&]() -> int {
        // The group goes first: once the user is changed, the process no longer has the right to
        // change its group.
        if (::geteuid() == 0 && (::setgid(gid) != 0 || ::setuid(uid) != 0)) return 10;
        SettingsStore s(file);
        s.setInt("LIFE_COUNT", 7);
        s.setString("LIFE_LIMIT", "2024/03/03 09:05:07");
        if (s.save()) return 11;
        // A failed save must not cost the values; they are still readable and still waiting to be
        // written.
        if (s.getInt("LIFE_COUNT") != 7 || s.getString("LIFE_LIMIT") != "2024/03/03 09:05:07")
            return 12;
        if (s.save()) return 13;
        if (::chmod(dir.c_str(), 0700) != 0) return 14;  // the folder becomes writable
        s.setInt("REVIEW_COUNT", 2);
        // This save must write the two values from the failed tries along with the new one, as the
        // reads at the end confirm.
        if (!s.save()) return 15;
        return 0;
    });
    ASSERT_EQ(child.exitCode, 0) << child.stderrText;
    // One line for the open, one per failed save.
    EXPECT_EQ(countLines(child.stderrText, "cannot open"), 1) << child.stderrText;
    EXPECT_EQ(countLines(child.stderrText, "failed"), 2) << child.stderrText;
    SettingsStore s(file);
    EXPECT_EQ(s.getInt("LIFE_COUNT"), 7);
    EXPECT_EQ(s.getString("LIFE_LIMIT"), "2024/03/03 09:05:07");
    EXPECT_EQ(s.getInt("REVIEW_COUNT"), 2);
}

// A full disk on an open store: files may not grow past one byte.
TEST_F(FailedSaveTest, FullDiskKeepsValuesAndTheNextSaveRetries) {
    fs::path file = root() / "settings.sqlite3";
    // The file size limit and the ignored signal would affect later tests, so they stay in a
    // child. By default SIGXFSZ kills a process that writes past the limit; ignored, the write
    // fails with an error the store can report.
    auto child = runInChild([&]() -> int {
        ::signal(SIGXFSZ, SIG_IGN);
        SettingsStore s(file);
        s.setInt("LIFE_COUNT", 1);
        // Saving once first means the limit strikes a store that is already open with a file in
        // place.
        if (!s.save()) return 10;
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit tiny = old;
        // Only the soft limit goes down. The hard limit stays, so the process may raise the soft
        // one again below.
        tiny.rlim_cur = 1;
        if (::setrlimit(RLIMIT_FSIZE, &tiny) != 0) return 11;
        s.setInt("LIFE_COUNT", 2);
        s.setString("BIG", std::string(100000, 'x'));
        if (s.save()) return 12;
        if (s.getInt("LIFE_COUNT") != 2) return 13;
        if (::setrlimit(RLIMIT_FSIZE, &old) != 0) return 14;
        if (!s.save()) return 15;
        return 0;
    });
    ASSERT_EQ(child.exitCode, 0) << child.stderrText;
    EXPECT_EQ(countLines(child.stderrText, "failed"), 1) << child.stderrText;
    SettingsStore s(file);
    EXPECT_EQ(s.getInt("LIFE_COUNT"), 2);
    EXPECT_EQ(s.getString("BIG").size(), 100000u);
    // A write that found no room is not damage, so the file must stay where it is.
    EXPECT_TRUE(asideFiles(root()).empty());
}

}  // namespace
