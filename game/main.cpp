/*
 * Runs the engine with the game's setup and returns its result as the exit code.
 */
#include "engine/app/app.h"
#include "game/game_setup.h"

int main(int argc, char** argv) {
    return engine::runApp(argc, argv, game::makeGameSetup());
}
