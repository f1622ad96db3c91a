#pragma once
#include <optional>
#include <string_view>

#include "engine/app/app.h"
#include "game/MenuManager.h"

namespace game {

struct StageChoice {
    MenuManager::GAME_MODE mode = MenuManager::GAME_MODE::FREE_STAGE;
    int stageNo = 0;
};
// "free:N" or "challenge:N" with N inside that mode's stage list.
std::optional<StageChoice> parseStageFlag(std::string_view text);

// The game's part of the program: first scene, its types, its command-line flags.
engine::GameSetup makeGameSetup();
}  // namespace game
