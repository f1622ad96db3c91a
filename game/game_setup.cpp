#include "game/game_setup.h"

#include "game/register_types.h"

namespace game {

engine::GameSetup makeGameSetup() {
    engine::GameSetup setup;
    setup.firstScene = "MenuScene";
    setup.registerTypes = registerGameTypes;
    return setup;
}

}  // namespace game
