#pragma once
#include "engine/app/app.h"

namespace game {
// The game's part of the program: first scene, its types, its command-line flags.
engine::GameSetup makeGameSetup();
}  // namespace game
