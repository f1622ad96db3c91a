// The bot player: plays a stage of the game headless through its buttons and reports how it went
// (see tools/bot/bot_player.h). scripts/bench runs it on every stage.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

#include "bot/bot_player.h"

namespace {

// Reads the command line into the options of one run, then either prints the stage lists or plays
// a stage and writes its report. Arguments are checked in order before any engine work starts, and
// the first bad one ends the program with the usage text. Exit codes tell the outcomes apart: 0
// for a finished run, even when the stage was not cleared, 1 when playing or writing failed, 2 for
// a bad command line. Errors go to standard error, so standard output can be piped.
const char* const kUsage =
    "usage: bot --stage free:N|challenge:N [--seed N] [--plays N] [--give-up N]\n"
    "           [--coins wait|video] [--out FILE.json] [--assets DIR] [--verbose]\n"
    "       bot --list [--assets DIR]\n"
    "       bot --help\n"
    "Plays one stage headless as a player would and writes its figures as JSON (to FILE or\n"
    "standard output): cleared, plays, prizes got, capture rate, coins spent, won and\n"
    "refilled. --seed (default 1) gives the same run for the same value; --plays is the play\n"
    "budget (default 60); --give-up N stops after N plays in a row that got nothing and moved\n"
    "no prize towards the chute (default 0: never); --coins is how an empty wallet is refilled\n"
    "(default wait). --list prints the stages in the game's lists, one a line.\n";

// Accepts text only if the number uses all of it and lies in lo to hi, both included: "12x" stops
// before the end, and a value too large for T sets ec. A number that parses but is out of range
// has already been stored in out, so callers must give up on false.
template <class T>
bool parseWhole(const std::string& text, T& out, T lo, T hi) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end && out >= lo && out <= hi;
}

int bad(const std::string& message) {
    std::cerr << "bot: " << message << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bot::BotOptions options;
    bool list = false, stageGiven = false;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop doesn't
        // read it as an option. At the end of the line it returns false and leaves v as it was.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--list") {
            list = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--stage") {
            // Only an empty value is refused here; playStage checks the form and throws, which
            // ends in exit code 1.
            if (!value(v) || v.empty()) return bad("--stage: expected free:N or challenge:N");
            options.stage = v;
            stageGiven = true;
        } else if (arg == "--seed") {
            // T is named because the bounds 0 and UINT64_MAX have different types and it could not
            // be deduced.
            if (!value(v) || !parseWhole<std::uint64_t>(v, options.seed, 0, UINT64_MAX))
                return bad("--seed: expected a whole number from 0, got \"" + v + "\"");
        } else if (arg == "--plays") {
            if (!value(v) || !parseWhole(v, options.playBudget, 1, 100000))
                return bad("--plays: expected a whole number from 1 to 100000, got \"" + v + "\"");
        } else if (arg == "--give-up") {
            if (!value(v) || !parseWhole(v, options.giveUpAfter, 0, 100000))
                return bad("--give-up: expected a whole number from 0 to 100000, got \"" + v +
                           "\"");
        } else if (arg == "--coins") {
            if (!value(v) || (v != "wait" && v != "video"))
                return bad("--coins: expected wait or video, got \"" + v + "\"");
            options.refill = v == "video" ? bot::CoinRefill::Video : bot::CoinRefill::Wait;
        } else if (arg == "--out") {
            if (!value(out) || out.empty()) return bad("--out: expected a file name");
        } else if (arg == "--assets") {
            if (!value(v) || v.empty()) return bad("--assets: expected a folder");
            options.assets = v;
        } else {
            return bad("unknown argument \"" + arg + "\"");
        }
    }
    // Equal flags mean both were given or neither.
    if (list == stageGiven) return bad("expected one of --stage or --list");

    try {
        if (list) {
            for (const std::string& s : bot::listStages(options.assets)) std::cout << s << "\n";
            // Output is buffered, so a failed write may show in the stream's state only after the
            // flush.
            std::cout.flush();
            if (!std::cout) {
                std::fprintf(stderr, "bot: cannot write the list\n");
                return 1;
            }
            return 0;
        }
        const bot::StageReport report = bot::playStage(options);
        const std::string text = report.toJson().dump(2) + "\n";
        if (out.empty()) {
            std::cout << text;
            std::cout.flush();
            if (!std::cout) {
                std::fprintf(stderr, "bot: cannot write the report\n");
                return 1;
            }
            return 0;
        }
        // Opened only once the play is over, so a run that throws leaves an earlier report
        // untouched.
        std::ofstream file(out);
        file << text;
        // Closing writes out what is still buffered; the test below then covers a failed open,
        // write or close.
        file.close();
        if (!file) {
            std::fprintf(stderr, "bot: cannot write %s: %s\n", out.c_str(), std::strerror(errno));
            return 1;
        }
        // This summary is printed only with --out; otherwise standard output holds nothing but the
        // JSON.
        std::printf("%s %s: %s after %d plays, %d of %d prizes, %d coins spent, %d won\n",
                    report.stage.c_str(), report.name.c_str(),
                    report.cleared ? "cleared" : "not cleared", report.plays, report.prizesGot,
                    report.prizes, report.coinsSpent, report.coinsWon);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bot: %s%s\n", list ? "" : (options.stage + ": ").c_str(), e.what());
        return 1;
    }
}
