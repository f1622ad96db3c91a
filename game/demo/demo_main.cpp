// clawcabinet-demo: the game's program with the demo scenes' classes, reading the demo assets
// (game/demo/assets) unless --assets names another folder.
#include <vector>

#include "engine/app/app.h"
#include "game/demo/demo_types.h"
#include "game/game_setup.h"

int main(int argc, char** argv) {
    engine::GameSetup setup = game::makeGameSetup();
    // Its own name keeps its data folder apart from the player's.
    setup.name = "clawcabinet-demo";
    setup.title = "Claw Cabinet demo";
    setup.firstScene = "CoreDemo";
    setup.registerTypes = game::registerDemoTypes;
    // The default goes first: a later --assets on the command line replaces it.
    char assetsFlag[] = "--assets";
    char assetsDir[] = CLAW_DEMO_ASSETS;
    std::vector<char*> args{argv[0], assetsFlag, assetsDir};
    args.insert(args.end(), argv + 1, argv + argc);
    args.push_back(nullptr);
    return engine::runApp(int(args.size()) - 1, args.data(), setup);
}
