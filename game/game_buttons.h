#pragma once
// The game's buttons and the keys and gamepad buttons that hold them.
#include <vector>

#include "engine/core/input.h"

namespace game {

// Numbered as in gameButtonBindings().
enum class GameButton { Sideways, Away, Back, Sound, View };

// Sideways: → or D or gamepad A; Away: ↑ or W or gamepad B; Back: Esc (or a phone's back key);
// Sound: M; View: V.
inline std::vector<engine::ButtonBinding> gameButtonBindings() {
    return {{"SIDEWAYS", {"Right", "D"}, {"a"}},
            {"AWAY", {"Up", "W"}, {"b"}},
            {"BACK", {"Escape", "AC Back"}, {}},
            {"SOUND", {"M"}, {}},
            {"VIEW", {"V"}, {}}};
}

}  // namespace game
