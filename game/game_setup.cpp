/*
 * Builds the description of the game that the engine runs: names, languages, buttons, first scene
 * and hooks. The hooks are stored as functions, so type registration, scenario steps and
 * configuration happen when they are called, not while the setup is built. The configure hook
 * loads the stored data first, then turns a --stage value into the mode and stage number kept as
 * statics in GameManager. The demo starts from the same setup and replaces a few fields.
 */
#include "game/game_setup.h"

#include <charconv>
#include <cstdlib>
#include <iostream>

#include "game/DataManager.h"
#include "game/GameManager.h"
#include "game/ItemDataManger.h"
#include "game/app_scenario_steps.h"
#include "game/claw_scenario_steps.h"
#include "game/game_buttons.h"
#include "game/register_types.h"

namespace game {

std::optional<StageChoice> parseStageFlag(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view mode = text.substr(0, colon);
    const std::string_view number = text.substr(colon + 1);
    StageChoice choice;
    int count = 0;
    if (mode == "free") {
        choice.mode = MenuManager::GAME_MODE::FREE_STAGE;
        count = MenuManager::MAX_FREE_STAGE;
    } else if (mode == "challenge") {
        choice.mode = MenuManager::GAME_MODE::CHALLENGE_STAGE;
        count = MenuManager::MAX_STAGE;
    } else {
        return std::nullopt;
    }
    // from_chars stops at the first character that is no digit, so ptr must reach the end:
    // "free:3x" and "free:1:2" are both refused. A minus sign is parsed and then falls to the
    // range check below.
    const char* end = number.data() + number.size();
    auto [ptr, ec] = std::from_chars(number.data(), end, choice.stageNo);
    if (number.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    // Stage numbers start at zero, so the count itself is already out of range.
    if (choice.stageNo < 0 || choice.stageNo >= count) return std::nullopt;
    return choice;
}

engine::GameSetup makeGameSetup() {
    engine::GameSetup setup;
    setup.name = "clawcabinet";
    setup.title = "Claw Cabinet";
    setup.version = CLAW_GAME_VERSION;
    setup.languages = {"ja", "en"};
    setup.buttons = gameButtonBindings();
    setup.firstScene = "MenuScene";
    setup.registerTypes = registerGameTypes;
    setup.addScenarioSteps = [](engine::ScenarioRunner& runner) {
        addClawScenarioSteps(runner);
        addAppScenarioSteps(runner);
    };
    setup.gameFlags["stage"] = true;
    setup.gameFlagValues["stage"] = "free:N|challenge:N";
    setup.configure = [](engine::Engine&, const engine::AppOptions& options) {
        // The stored data is read in every run: a wallet left unread (empty) would be refilled by
        // the game scene and saved over the stored one. The menu reading it again is harmless.
        DataManager::LoadData();
        if (!options.scene.empty() && options.scene != "MenuScene") ItemDataManger::Init();
        auto it = options.flags.find("stage");
        if (it == options.flags.end()) return;
        const auto choice = parseStageFlag(it->second);
        if (!choice) {
            std::cerr << "--stage: expected free:N (0-" << MenuManager::MAX_FREE_STAGE - 1
                      << ") or challenge:N (0-" << MenuManager::MAX_STAGE - 1 << "), got \""
                      << it->second << "\"\n";
            std::exit(2);
        }
        // Reached with a fully checked choice, so mode and number change together.
        GameManager::gameMode = choice->mode;
        GameManager::stageNo = choice->stageNo;
    };
    return setup;
}

}  // namespace game
