#pragma once
// A bot player: plays one stage of the real game headless, seeing only what a player sees (the
// prizes and the claw on screen through the main and side views, the coin counter, the get card
// and the clear logo) and acting only through the operation buttons and the coin dialog. It
// chooses where to aim, learns from which aims moved a prize towards the chute, and reports how
// the stage went.
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace bot {

// How the bot gets coins once the wallet is empty: it waits out the refill (moving the clock as
// a player who comes back later) or watches the rewarded video.
enum class CoinRefill { Wait, Video };

struct BotOptions {
    std::string stage = "free:0";  // "free:N" or "challenge:N"
    std::uint64_t seed = 1;
    int playBudget = 60;
    // Stops early after this many plays in a row that got nothing and moved no prize towards
    // the chute (0: never).
    int giveUpAfter = 0;
    CoinRefill refill = CoinRefill::Wait;
    std::filesystem::path assets;  // empty: the built-in assets
    bool verbose = false;          // a line per play on stderr
};

struct StageReport {
    std::string stage;  // "free:0"
    std::string name;   // the stage's stageName
    std::string claw;   // armType
    std::string floor;  // the floor variant
    std::string depth;  // "default" or "own (-6.5)"
    std::vector<std::string> devices;
    int prizes = 0;  // prizes to get at the start
    bool cleared = false;
    std::string stop;  // why the run ended: "cleared", "play budget", "no progress", ...
    int plays = 0;
    int prizesGot = 0;
    int coinsSpent = 0;
    int coinsWon = 0;  // from got prizes and the clear
    int coinsRefilled = 0;
    int waitRefills = 0;
    int videoRefills = 0;
    int resets = 0;  // presses of the reset button
    std::uint64_t seed = 1;
    int budget = 0;

    double captureRate() const { return plays > 0 ? double(prizesGot) / plays : 0.0; }
    nlohmann::json toJson() const;
};

// Registers the engine's and the game's types once per process.
void registerTypes();
// The stages in the game's lists, read from the game scene's stage slots: "free:0", ...
std::vector<std::string> listStages(const std::filesystem::path& assets);
// Plays one stage. Throws std::runtime_error when it cannot be played at all (no such stage,
// the claw never ready).
StageReport playStage(const BotOptions& options);

}  // namespace bot
