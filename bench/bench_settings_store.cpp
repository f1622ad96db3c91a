// What one durable save costs: the game saves after every coin and every prize.
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/storage/settings_store.h"
#include "figures.h"

namespace {

// The mean wall time of one call in milliseconds: the whole loop is timed once and divided by
// `rounds`, which must not be zero. `fn` gets the round number so that it can store something
// different each time.
double millisPer(int rounds, auto&& fn) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) fn(i);
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return took.count() / rounds;
}

}  // namespace

int main(int argc, char** argv) {
    bench::parseFiguresArg(argc, argv);
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "claw-bench-XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in place, so the pattern has to be a writable string and holds
    // the real path afterwards.
    if (!::mkdtemp(pattern.data())) return 1;
    fs::path dir = pattern;
    {
        // The enclosing block destroys this store before settings_open is timed, so reopening the
        // file does not compete with a live store.
        engine::SettingsStore store(dir / "settings.sqlite3");
        for (int i = 0; i < 32; ++i) store.setInt("Kind " + std::to_string(i) + "_COUNT", i);
        store.save();
        bench::report("settings_save_one_key",
                      millisPer(200,
                                [&](int i) {
                                    store.setInt("LIFE_COUNT", i);
                                    store.save();
                                }),
                      "ms");
        bench::report("settings_save_two_keys",
                      millisPer(200,
                                [&](int i) {
                                    store.setInt("LIFE_COUNT", i);
                                    store.setString("LIFE_LIMIT",
                                                    "2024/03/03 09:05:" + std::to_string(i % 60));
                                    store.save();
                                }),
                      "ms");
    }
    bench::report("settings_open",
                  millisPer(50,
                            [&](int) {
                                engine::SettingsStore reopened(dir / "settings.sqlite3");
                                // The last round of the save loops stored 199, so a negative
                                // result means the value did not come back from the file; stop
                                // rather than report a meaningless time.
                                if (reopened.getInt("LIFE_COUNT", -1) < 0) std::abort();
                            }),
                  "ms");
    std::error_code ec;
    fs::remove_all(dir, ec);
    bench::writeFigures();
    return 0;
}
