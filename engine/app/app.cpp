/*
 * Turns the command line into options and runs the game once with them, as an asset check, a
 * scripted scenario, a fixed number of headless frames or the normal loop. Options are checked
 * before anything is created; then come the data directory, the log file, type registration, the
 * engine, its modules and the game's own setup, each relying on the ones before. The result is the
 * process exit status: 2 for bad options, an unusable data directory or asset problems, 1 for a
 * missing window or an unwritten dump or screenshot, otherwise what the script or loop returned.
 */
#include "engine/app/app.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iostream>

#include "engine/app/engine_types.h"
#include "engine/assets/asset_library.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/harness/scenario.h"
#include "engine/platform/platform_module.h"
#include "engine/reflect/registry.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
// Flags that modules read from AppOptions::flags: name -> takes a value.
const std::map<std::string, bool> kModuleFlags = {
    {"safe-area", true}, {"ads-fill", true}, {"ads-latency", true},
    {"offline", false},  {"consent", true},  {"analytics", true},
};

// Joins the languages as "en|de", for both the usage text and the --lang error.
std::string languageList(const GameSetup& game) {
    std::string out;
    for (auto& l : game.languages) out += (out.empty() ? "" : "|") + l;
    return out;
}

// The game's own flags, as the usage lists them.
std::string gameUsage(const GameSetup& game) {
    std::string out;
    for (auto& [name, takesValue] : game.gameFlags) {
        out += " [--" + name;
        if (takesValue) {
            // Shows the game's own hint for the value where there is one, otherwise the word
            // VALUE.
            auto it = game.gameFlagValues.find(name);
            out += " " + (it != game.gameFlagValues.end() ? it->second : std::string("VALUE"));
        }
        out += "]";
    }
    return out;
}

std::string usage(const GameSetup& game) {
    // Padding as wide as the game's name, with the seven spaces that match "usage: ", lines up the
    // continuation lines under the first option.
    std::string pad(game.name.size(), ' ');
    return "usage: " + game.name + " [--headless] [--data-dir DIR] [--lang " + languageList(game) +
           "] [--seed N]\n       " + pad +
           " [--clock YYYY-MM-DDTHH:MM:SS] [--screen WxH] [--scene NAME]\n       " + pad +
           " [--assets DIR] [--script FILE.json] [--dump OUT.json]\n       " + pad +
           " [--screenshot FILE.png --frames N] [--safe-area TOP,BOTTOM]\n       " + pad +
           " [--check-assets] [--ads-fill P] [--ads-latency S] [--offline]\n       " + pad +
           " [--consent ask|granted|denied|error] [--analytics available|unavailable]\n       " +
           pad + " [--help]" + gameUsage(game) + "\n";
}

// The whole text is one number of T ("12abc" and "" are not).
template <class T>
bool wholeNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    // from_chars takes no leading spaces or plus sign and reports overflow through ec. out may
    // already be changed when trailing text makes the result false, so callers must not use it
    // after a failure.
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// Tries XDG_DATA_HOME, then .local/share under HOME, then a "-data" folder in the current
// directory. A variable that is set but empty counts as unset.
fs::path defaultDataDir(const std::string& name) {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / name;
    if (const char* h = std::getenv("HOME"); h && *h)
        return fs::path(h) / ".local" / "share" / name;
    return fs::current_path() / (name + "-data");
}

bool prepareDataDir(const fs::path& dir, std::string& error) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return true;  // a folder the game did not make keeps its mode
    fs::create_directories(dir, ec);
    // The second test catches a path that still is not a directory although no error code was
    // given; the message then has no system reason to add.
    if (ec || !fs::is_directory(dir)) {
        error = "cannot create the data directory " + dir.string() +
                (ec ? ": " + ec.message() : std::string());
        return false;
    }
    // What the game stores is the player's own.
    ::chmod(dir.c_str(), 0700);
    return true;
}
}  // namespace

// Returns no options and fills error at the first bad argument. When an option is repeated the
// last value wins, and checks that combine options wait until the loop is over.
std::optional<AppOptions> parseCommandLine(int argc, char** argv, const GameSetup& game,
                                           std::string& error) {
    AppOptions o;
    // Takes the next argument whatever it looks like, so "--scene --headless" names a scene
    // "--headless". The index is passed by reference so that the main loop skips the value.
    auto need = [&](int& i, const std::string& flag) -> std::optional<std::string> {
        if (i + 1 >= argc) {
            error = flag + " needs a value";
            return std::nullopt;
        }
        return std::string(argv[++i]);
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--check-assets") {
            o.checkAssets = true;
        } else if (a == "--data-dir" || a == "--lang" || a == "--seed" || a == "--clock" ||
                   a == "--screen" || a == "--scene" || a == "--assets" || a == "--script" ||
                   a == "--dump" || a == "--screenshot" || a == "--frames") {
            auto v = need(i, a);
            if (!v) return std::nullopt;
            // A name or a path is never empty.
            if (v->empty() && (a == "--data-dir" || a == "--scene" || a == "--assets" ||
                               a == "--script" || a == "--dump" || a == "--screenshot")) {
                error =
                    a + (a == "--scene" ? " takes a scene name" : " takes a path") + ", got \"\"";
                return std::nullopt;
            }
            if (a == "--data-dir")
                o.config.dataDir = *v;
            else if (a == "--lang") {
                if (std::find(game.languages.begin(), game.languages.end(), *v) ==
                    game.languages.end()) {
                    error = "--lang takes " + languageList(game);
                    return std::nullopt;
                }
                o.config.lang = *v;
            } else if (a == "--seed") {
                if (!wholeNumber(*v, o.config.seed)) {
                    error = "--seed takes a whole number, got \"" + *v + "\"";
                    return std::nullopt;
                }
            } else if (a == "--clock") {
                auto t = DateTime::parseIso(*v);
                if (!t) {
                    error = "--clock takes YYYY-MM-DDTHH:MM:SS";
                    return std::nullopt;
                }
                o.config.clockStart = *t;
            } else if (a == "--screen") {
                int w = 0, h = 0;
                // "540x1170" splits at the first x into 540 and 1170. "540x" fails on the empty
                // second part and "540x1170x2" on the trailing text.
                const auto x = v->find('x');
                if (x == std::string::npos || !wholeNumber(v->substr(0, x), w) ||
                    !wholeNumber(v->substr(x + 1), h) || w <= 0 || h <= 0) {
                    error = "--screen takes WxH, e.g. 540x1170";
                    return std::nullopt;
                }
                o.screen = {w, h};
            } else if (a == "--scene")
                o.scene = *v;
            else if (a == "--assets")
                o.config.assetsDir = *v;
            else if (a == "--script")
                o.script = *v;
            else if (a == "--dump")
                o.dump = *v;
            else if (a == "--screenshot")
                o.screenshot = *v;
            else if (a == "--frames") {
                // Zero is a valid count, while negative numbers parse but are refused; runApp
                // treats a count of zero or more as a request for a fixed run.
                if (!wholeNumber(*v, o.frames) || o.frames < 0) {
                    error = "--frames takes a count of frames, got \"" + *v + "\"";
                    return std::nullopt;
                }
            }
        } else if (a.rfind("--", 0) == 0) {
            std::string name = a.substr(2);
            bool takesValue;
            // Engine flags are looked up before the game's, so a game flag of the same name cannot
            // change whether a value is expected.
            if (auto it = kModuleFlags.find(name); it != kModuleFlags.end())
                takesValue = it->second;
            else if (auto g = game.gameFlags.find(name); g != game.gameFlags.end())
                takesValue = g->second;
            else {
                error = "unknown option " + a;
                return std::nullopt;
            }
            if (takesValue) {
                auto v = need(i, a);
                if (!v) return std::nullopt;
                o.flags[name] = *v;
            } else {
                // A flag without a value is stored as "1", so its presence in the map is what
                // marks it as given.
                o.flags[name] = "1";
            }
        } else {
            // Bare words and single-dash options other than -h end up here.
            error = "unexpected argument " + a;
            return std::nullopt;
        }
    }
    if (auto it = o.flags.find("safe-area");
        it != o.flags.end() && !Screen::parseInsets(it->second)) {
        error = "--safe-area takes TOP,BOTTOM in pixels, got \"" + it->second + "\"";
        return std::nullopt;
    }
    // Checking assets draws nothing: no window, whatever else was asked.
    if (o.checkAssets) o.headless = true;
    o.config.headless = o.headless;
    // An explicit size also applies to headless runs. Without one, a windowed run gets 540x1170
    // and a headless run keeps the size already in the config.
    if (o.screen) {
        o.config.screenWidth = o.screen->first;
        o.config.screenHeight = o.screen->second;
    } else if (!o.headless) {
        o.config.screenWidth = 540;
        o.config.screenHeight = 1170;
    }
    // Scripts move the wall clock, so a scripted run always has a manual one.
    if (!o.script.empty() && !o.config.clockStart) o.config.clockStart = SystemClock().now();
    return o;
}

namespace {
void printProblems(const std::vector<AssetProblem>& problems) {
    for (auto& p : problems) std::cerr << p.text() << "\n";
}

// A runner with every step: the engine's own, its modules', then the game's.
void addAllScenarioSteps(ScenarioRunner& runner, const GameSetup& game) {
    // Both the script run and the dump after a fixed frame count set up their runner here, so they
    // know the same steps.
    addModuleScenarioSteps(runner);
    if (game.addScenarioSteps) game.addScenarioSteps(runner);
}

// Writes the dump; a dump that cannot be written fails the run.
int writeDumpFile(ScenarioRunner& runner, const fs::path& file, int status, const GameSetup& game) {
    try {
        runner.writeDump(file);
    } catch (const ScenarioFailure& e) {
        std::cerr << game.name << ": " << e.what() << "\n";
        // An earlier failure keeps its own status: 2 stays 2, and 0 becomes 1.
        return status == 0 ? 1 : status;
    }
    return status;
}
}  // namespace

// Failures are printed to the error stream with the game's name in front.
int runApp(int argc, char** argv, const GameSetup& game) {
    std::string error;
    auto parsed = parseCommandLine(argc, argv, game, error);
    if (!parsed) {
        std::cerr << game.name << ": " << error << "\n" << usage(game);
        return 2;
    }
    AppOptions& options = *parsed;
    // Help is answered before the data directory or log file is touched, and goes to standard
    // output with status 0.
    if (options.help) {
        std::cout << usage(game);
        return 0;
    }
    // A bad simulator value is one line, like any other failure to do what was asked.
    if (!parseServiceFlags(options.flags, options.services, error)) {
        std::cerr << game.name << ": " << error << "\n";
        return 2;
    }
    if (options.config.dataDir.empty()) options.config.dataDir = defaultDataDir(game.name);
    if (!prepareDataDir(options.config.dataDir, error)) {
        std::cerr << game.name << ": " << error << "\n";
        return 2;
    }
    // The log is placed inside the data directory, so that directory has to exist by now.
    setLogFile(options.config.dataDir / (game.name + ".log"));

    // Classes have to be registered before scenes load, since components are looked up by name in
    // this registry.
    registerEngineTypes(Registry::get());
    if (game.registerTypes) game.registerTypes();

    int status = 0;
    try {
        // The engine lives inside the try block, so on the paths that reach the end of the
        // function it is destroyed before the log is closed.
        Engine engine(options.config);
        installModules(engine, options, game);
        if (game.configure) game.configure(engine, options);
        // A window that was asked for and could not be opened ends the run at once.
        if (!options.headless) {
            // The window problem is known once the modules are installed; the check comes before
            // assets or scenes are loaded.
            auto* platform = engine.module<PlatformModule>();
            if (platform && !platform->windowProblem().empty()) {
                std::cerr << game.name << ": no window: " << platform->windowProblem() << "\n";
                closeLogFile();
                return 1;
            }
        }

        if (options.checkAssets) {
            // Runs without loading the first scene. Each problem gets its own line, followed by
            // the count, and the exit status is 2.
            auto problems = AssetLibrary::of(engine).checkAll(engine);
            printProblems(problems);
            if (!problems.empty()) {
                std::cerr << problems.size() << " asset problem(s)\n";
                closeLogFile();
                return 2;
            }
            std::cout << "assets OK\n";
            closeLogFile();
            return 0;
        }

        std::string first = options.scene.empty() ? game.firstScene : options.scene;
        engine.loadSceneNow(first);

        if (!options.script.empty()) {
            ScenarioRunner runner(engine);
            addAllScenarioSteps(runner, game);
            std::string message;
            status = runner.runFile(options.script, message);
            // The game quit during the script (its exit button): the quit hooks run as in play.
            if (engine.quitRequested()) engine.run();
            (status == 0 ? std::cout : std::cerr) << message << "\n";
            // The dump is written even when the script failed, so the state at the failure can be
            // examined.
            if (!options.dump.empty()) status = writeDumpFile(runner, options.dump, status, game);
        } else if (options.headless && options.frames >= 0) {
            // Each frame advances exactly a sixtieth of a second, so 120 frames are two seconds of
            // game time however fast they run. The loop stops early when runFrame returns false.
            for (int i = 0; i < options.frames && engine.runFrame(1.0 / 60.0); ++i) {
            }
            if (!options.dump.empty()) {
                ScenarioRunner runner(engine);
                addAllScenarioSteps(runner, game);
                status = writeDumpFile(runner, options.dump, status, game);
            }
        } else {
            status = engine.run();
        }
        // A picture that was asked for and not written is a failure, in one line.
        if (!options.screenshot.empty() && status == 0) {
            auto* platform = engine.module<PlatformModule>();
            // An empty reason means the picture was written. Without a platform module there was
            // no window to capture, which counts as a failure too.
            std::string why = platform ? platform->screenshotProblem() : "no window";
            if (!why.empty()) {
                std::cerr << game.name << ": --screenshot " << options.screenshot << ": " << why
                          << "\n";
                status = 1;
            }
        }
    } catch (const AssetError& e) {
        // Asset errors thrown during setup, loading or play end here with the same status as a
        // failed asset check.
        printProblems(e.problems());
        status = 2;
    }
    closeLogFile();
    return status;
}

}  // namespace engine
