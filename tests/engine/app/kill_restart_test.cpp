// The game killed with SIGKILL while it saves, again and again: every restart opens the store,
// and each key holds the value it had before that run or one the run saved.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/storage/settings_store.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A value of the file as another program reads it (null: absent or unreadable now).
std::optional<long long> peek(const fs::path& file, const char* key) {
    sqlite3* db = nullptr;
    std::optional<long long> v;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 100);
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &s, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(s) == SQLITE_ROW) v = sqlite3_column_int64(s, 0);
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return v;
}

// Saves the coin count, then the review count, `steps` times, each one higher.
void writeScript(const fs::path& file, long long from, int steps) {
    std::ofstream out(file);
    out << "{\"steps\": [\n";
    for (int i = 1; i <= steps; ++i) {
        long long v = from + i;
        out << "{\"set\": {\"GameManager::lifeCount\": " << v
            << ", \"GameManager::reviewLateCount\": " << v << "}},\n"
            << "{\"call\": \"DataManager::SaveCoinInfo\"},\n"
            << "{\"call\": \"DataManager::SaveReviewRequest\"}" << (i < steps ? ",\n" : "\n");
    }
    out << "]}\n";
}

pid_t startGame(const fs::path& data, const fs::path& script) {
    std::string bin = std::string(CLAW_BINARY_DIR) + "/clawcabinet";
    std::vector<std::string> args = {
        bin,    "--headless", "--scene", "MenuScene", "--script",
        script, "--data-dir", data,      "--clock",   "2026-01-01T12:00:00"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, bin.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}

TEST(KillRestart, EveryKeyHoldsItsOldOrANewValueAfterSigkill) {
    int rounds = 50;
    if (const char* r = std::getenv("CLAW_KILL_ROUNDS")) rounds = std::max(1, std::atoi(r));
    const int steps = 4000;
    fs::path dir = fs::temp_directory_path() / ("claw-kill-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const fs::path store = dir / "data" / "settings.sqlite3";
    std::mt19937 rng(std::random_device{}());
    std::uniform_int_distribution<int> delayMs(0, 150);

    // What the store held before the round; -1: the key is not there yet (a kill between the
    // first coin save and the first review save leaves the review count unwritten).
    long long life = 0, review = -1;
    for (int round = 0; round < rounds; ++round) {
        long long base = std::max(life, review);
        writeScript(dir / "script.json", base, steps);
        pid_t pid = startGame(dir / "data", dir / "script.json");
        ASSERT_GT(pid, 0);
        // Killed only once it is saving: the first new value is in the file.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (peek(store, "LIFE_COUNT").value_or(0) <= base &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the run ended before the kill";

        engine::SettingsStore s(store);
        long long gotLife = s.getInt("LIFE_COUNT", -1), gotReview = s.getInt("REVIEW_COUNT", -1);
        EXPECT_TRUE(gotLife == life || (gotLife > base && gotLife <= base + steps))
            << "round " << round << ": LIFE_COUNT " << gotLife << ", before " << life;
        EXPECT_TRUE(gotReview == review || (gotReview > base && gotReview <= base + steps))
            << "round " << round << ": REVIEW_COUNT " << gotReview << ", before " << review;
        // One save after the other: the review count trails the coin count by at most one.
        EXPECT_TRUE(gotReview == gotLife || gotReview == gotLife - 1 || gotReview == review)
            << "round " << round;
        life = gotLife;
        review = gotReview;
    }
    EXPECT_GT(life, 0);
    for (const auto& e : fs::directory_iterator(dir / "data"))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
    fs::remove_all(dir);
}

}  // namespace
