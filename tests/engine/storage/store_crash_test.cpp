// A store killed in the middle of its work holds the last saved value or the one being saved.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <random>
#include <string>

#include "engine/storage/settings_store.h"
#include "tests/engine/storage/store_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;

// Written by the child, read by the parent after the kill.
struct Progress {
    std::atomic<std::int64_t> saved;   // last value whose save returned
    std::atomic<std::int64_t> saving;  // value whose save is under way
    // Set when the child has opened the store and filled both counters; the parent waits for it
    // before it starts the delay.
    std::atomic<int> started;
};

// Gives "ok" for a sound file, the first line of SQLite's report for a damaged one, and "cannot
// open" if no report could be had.
std::string integrity(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    // Opened for writing because SQLite may first have to recover the log that a killed writer
    // left.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return verdict;
}

class StoreCrashTest : public storage_test::TempDirTest {};

// Every round forks a writer that counts on from the stored value, kills it within about 60 ms and
// checks the file from the parent. The file is kept between rounds, so the value may never go
// back.
TEST_F(StoreCrashTest, KilledWriterNeverLosesOrDamagesSavedValues) {
    fs::path file = root() / "settings.sqlite3";
    // A shared mapping is seen by both processes and outlives the child; ordinary memory would be
    // copied at the fork and the parent would see none of the child's progress.
    void* mem = ::mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE,
                       MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mem, MAP_FAILED);
    auto* progress = new (mem) Progress{};
    std::mt19937 rng(std::random_device{}());
    std::uniform_int_distribution<int> delayUs(0, 60000);

    std::int64_t lastSeen = 0;
    for (int round = 0; round < 50; ++round) {
        // Cleared before the fork, or the flag from the round before would let the parent go on
        // too early.
        progress->started = 0;
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            SettingsStore s(file);
            std::int64_t v = s.getInt("COUNTER");
            progress->saved = v;
            progress->saving = v;
            progress->started = 1;
            // Only the kill ends this loop, so the child never falls through into the parent's
            // checks.
            for (;;) {
                ++v;
                s.setInt("COUNTER", v);
                s.setString("TEXT", "value " + std::to_string(v));
                // Set before the save, while saved is set after it. A kill in between leaves, say,
                // saved 7 and saving 8, and the file may then hold either.
                progress->saving = v;
                if (s.save()) progress->saved = v;
            }
        }
        while (progress->started == 0) ::usleep(100);
        ::usleep(delayUs(rng));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // False if the child exited by itself, in which case the round would have tested nothing.
        ASSERT_TRUE(WIFSIGNALED(status));

        ASSERT_EQ(integrity(file), "ok") << "round " << round;
        SettingsStore s(file);
        std::int64_t got = s.getInt("COUNTER", -1);
        std::int64_t saved = progress->saved, saving = progress->saving;
        EXPECT_TRUE(got == saved || got == saving)
            << "round " << round << ": got " << got << ", saved " << saved << ", saving " << saving;
        EXPECT_GE(got, lastSeen);
        // Both keys went in one save: they always agree.
        if (got > 0) {
            EXPECT_EQ(s.getString("TEXT"), "value " + std::to_string(got));
        }
        lastSeen = got;
    }
    // At least one save must have got through, or the rounds would have compared nothing but an
    // empty store.
    EXPECT_GT(lastSeen, 0);
    for (const auto& e : fs::directory_iterator(root()))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
    ::munmap(mem, sizeof(Progress));
}

}  // namespace
