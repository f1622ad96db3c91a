#pragma once
// The program's entry: command line, data directory, modules, then the scenario runner, the
// asset check or the frame loop.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/services/services.h"

namespace engine {

class ScenarioRunner;

struct AppOptions {
    bool headless = false;
    bool checkAssets = false;
    bool help = false;       // --help: the usage on standard output, nothing else
    std::string scene;       // --scene NAME (empty: the game's first scene)
    std::string script;      // --script FILE.json
    std::string dump;        // --dump OUT.json
    std::string screenshot;  // --screenshot FILE.png (with --frames N)
    int frames = -1;
    std::optional<std::pair<int, int>> screen;  // --screen WxH
    // Every --flag value given, by name without the dashes (module flags like "safe-area").
    std::map<std::string, std::string> flags;
    EngineConfig config;
    // The phone-service simulators (--ads-fill, --ads-latency, --offline, --consent,
    // --analytics), checked by runApp.
    ServiceSettings services;
};

struct GameSetup {
    std::string name = "game";           // the program's and its data folder's name
    std::string title = "Game";          // the window's title
    std::string version;                 // shown by the game; from its build
    std::vector<std::string> languages;  // what --lang accepts ("ja", "en")
    std::vector<ButtonBinding> buttons;  // the game's named buttons and their keys
    std::string firstScene;
    // Registers the game's component classes, enums and statics.
    std::function<void()> registerTypes;
    // Runs after the engine and its modules exist, before the first scene is loaded.
    std::function<void(Engine&, const AppOptions&)> configure;
    // Adds the game's own scenario steps, references and dump sections to a runner.
    std::function<void(ScenarioRunner&)> addScenarioSteps;
    // Extra command-line flags the game accepts ("stage" for --stage free:N): name -> takes value.
    std::map<std::string, bool> gameFlags;
    // How --help writes a game flag's value ("free:N|challenge:N"; else VALUE).
    std::map<std::string, std::string> gameFlagValues;
};

// Parses the command line; on a bad option prints usage and returns nullopt.
std::optional<AppOptions> parseCommandLine(int argc, char** argv, const GameSetup& game,
                                           std::string& error);
struct PlatformConfig;
// The window and screen settings the command line asks for.
PlatformConfig platformConfigFrom(const AppOptions& options, const GameSetup& game);
// Installs the engine's modules (physics, window, rendering, audio, UI, ...) for these options
// and the game's button bindings.
void installModules(Engine& engine, const AppOptions& options, const GameSetup& game);
// Adds the engine modules' scenario steps (input, touches on the UI) to a runner.
void addModuleScenarioSteps(ScenarioRunner& runner);
int runApp(int argc, char** argv, const GameSetup& game);

}  // namespace engine
