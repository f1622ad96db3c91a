// The real game's figures, on free stage 0:
// - start_to_first_frame_ms(_window): from starting the program to its first frame of the game
//   scene, headless and in a window (each start a fresh process, so fonts, sprites and sounds
//   are cold);
// - headless_play_speedup: game seconds per wall second over three aimed plays, start excluded;
// - render_frame_ms_game_WxH(_2cores): whole frames in a WxH window while the claw moves
//   (physics, the 3D view with its shadow map, the UI on top, the buffer swap);
// - peak_rss_mb_window_1080x2340: the game's peak memory over 300 frames in a window.
// CLAW_BENCH_TWO_CORES=a,b runs the 2-core figure on CPUs a and b instead of 0 and 1.
// A window needs a display: without one the program restarts itself inside xvfb-run.
#include <SDL.h>
#include <epoxy/gl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/engine_types.h"
#include "engine/core/engine.h"
#include "engine/harness/scenario.h"
#include "engine/platform/platform_module.h"
#include "engine/reflect/registry.h"
#include "figures.h"
#include "game/GameManager.h"
#include "game/MenuManager.h"
#include "game/armManager.h"
#include "game/claw_scenario_steps.h"
#include "game/game_setup.h"
#include "game/register_types.h"

// The plays run in this process, while starts, rendered frames and peak memory are measured in
// children. spawn starts this same binary with a mode flag, or the game's own binary, with stdout
// on a pipe; the parent reads that pipe to its end and then calls finish, which reaps the child
// and yields its peak memory. A failed child ends the whole benchmark through fail, so
// writeFigures is reached only with a full set of figures. Children inherit this environment, and
// with it the display.
extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kStarts = 7;
constexpr int kPlayRounds = 5;
constexpr int kRenderRuns = 2;
constexpr int kRenderFrames = 90;
constexpr int kRssRuns = 3;

double msSince(clock_type::time_point t0) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

fs::path selfPath() {
    return fs::read_symlink("/proc/self/exe");
}

// A pid of -1 means that nothing was started; finish turns that into its failure value, so callers
// need no check right after spawn. The descriptor stays open until finish closes it.
struct Child {
    pid_t pid = -1;
    int out = -1;  // the child's stdout
};

Child spawn(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Child c;
    // The name is looked up in PATH when it has no slash, which is how taskset is found.
    if (posix_spawnp(&c.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its copy of the write end: a pipe reports its end only when no
    // writer is left, and readAll would otherwise wait forever.
    close(fds[1]);
    c.out = fds[0];
    return c;
}

// Reads a byte at a time so that nothing after the newline is taken from the pipe; the rest stays
// there for readAll. At the end of the pipe or on an error it returns what it has, possibly
// nothing.
std::string readLine(int fd) {
    std::string line;
    char ch;
    while (read(fd, &ch, 1) == 1 && ch != '\n') line += ch;
    return line;
}

// Blocks until the child's stdout is closed, normally by its exit. Calling it before finish also
// keeps the child from stalling on a full pipe that nobody empties.
std::string readAll(int fd) {
    std::string all;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) all.append(buf, std::size_t(n));
    return all;
}

// Waits for the child; its peak memory in MB through rusage, -1 when it failed.
double finish(Child& c) {
    if (c.out >= 0) close(c.out);
    int status = 0;
    rusage usage{};
    if (c.pid < 0 || wait4(c.pid, &status, 0, &usage) < 0) return -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    // Linux gives ru_maxrss in kilobytes, so 512000 becomes 500 MB.
    return double(usage.ru_maxrss) / 1024.0;
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_game: %s\n", what.c_str());
    std::exit(1);
}

void freshDir(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
}

// --- in the child: the program's own start, up to its first frame ---------------------------

int childStart(int argc, char** argv) {
    const auto game = game::makeGameSetup();
    std::string error;
    auto options = engine::parseCommandLine(argc, argv, game, error);
    if (!options || !engine::parseServiceFlags(options->flags, options->services, error)) {
        std::fprintf(stderr, "bench_game: %s\n", error.c_str());
        return 2;
    }
    engine::registerEngineTypes(engine::Registry::get());
    if (game.registerTypes) game.registerTypes();
    auto* e = new engine::Engine(options->config);  // left to the process's end: not timed
    engine::installModules(*e, *options, game);
    if (game.configure) game.configure(*e, *options);
    e->loadSceneNow(options->scene.empty() ? game.firstScene : options->scene);
    e->runFrame(1.0 / 60.0);
    // Waits until the GPU has drawn the frame, so that "ready" is not sent while drawing is still
    // queued.
    if (!options->headless) glFinish();
    std::printf("ready\n");
    // Needed because stdout is a pipe here and so fully buffered, and _Exit does not flush it;
    // without this the parent would read an empty line and fail.
    std::fflush(stdout);
    std::_Exit(0);
}

std::vector<std::string> gameArgs(const fs::path& dataDir, bool headless) {
    std::vector<std::string> a = {"--data-dir", dataDir.string(), "--consent", "granted", "--lang",
                                  "en",         "--scene",        "GameScene", "--stage", "free:0"};
    if (headless) a.insert(a.begin(), "--headless");
    return a;
}

std::vector<double> startTimes(bool headless) {
    const fs::path dir = fs::temp_directory_path() / "clawcabinet-bench-start";
    std::vector<double> ms;
    for (int i = 0; i < kStarts; ++i) {
        freshDir(dir);
        std::vector<std::string> args = {selfPath().string(), "--start"};
        for (auto& a : gameArgs(dir, headless)) args.push_back(a);
        // The clock covers creating the process as well as the program's own start, and stops at
        // the newline after "ready"; draining the pipe and reaping the child come later and do not
        // count.
        const auto t0 = clock_type::now();
        Child c = spawn(args);
        const std::string line = readLine(c.out);
        const double t = msSince(t0);
        readAll(c.out);
        if (line != "ready" || finish(c) < 0) fail("a start did not reach its first frame");
        ms.push_back(t);
    }
    fs::remove_all(dir);
    return ms;
}

// --- headless plays -------------------------------------------------------------------------

struct PlayRound {
    double gameSeconds = 0;
    double wallSeconds = 0;
};

PlayRound threePlays(const fs::path& dataDir) {
    engine::AppOptions options;
    options.headless = true;
    options.config.headless = true;
    options.config.lang = "en";
    options.config.seed = 7;
    options.config.dataDir = dataDir;
    options.services.consent = engine::ConsentMode::Granted;
    engine::Engine e(options.config);
    engine::installModules(e, options, game::makeGameSetup());
    game::GameManager::gameMode = game::MenuManager::GAME_MODE::FREE_STAGE;
    game::GameManager::stageNo = 0;
    game::GameManager::lifeCount = 1000;
    e.loadSceneNow("GameScene");
    e.runFrame(1.0 / 60.0);  // the start ends with the first frame

    engine::ScenarioRunner run(e);
    game::addClawScenarioSteps(run);
    engine::SceneObject* stage = e.scene().find("/ItemRoot");
    if (!stage || stage->childCount() == 0) fail("free stage 0 has no prizes");
    engine::SceneObject* items = stage->child(0);
    // The outer braces make this an array of one step, which the loop extends. With three prizes
    // it holds seven steps: the settling time, then a play and a two-second pause for each prize.
    nlohmann::json steps = {{{"seconds", 1.5}}};
    for (int i = 0; i < 3 && i < items->childCount(); ++i) {
        // Aim points are taken before the script runs, so a prize that one play moves does not
        // change where the next one aims.
        const glm::vec3 at = items->child(i)->position();
        steps.push_back({{"play_at", {at.x, at.z}}});
        steps.push_back({{"seconds", 2}});
    }
    const double g0 = e.time().gameTime();
    const auto t0 = clock_type::now();
    std::string message;
    if (run.run({{"steps", steps}}, message) != 0) fail("a play failed: " + message);
    PlayRound r;
    r.wallSeconds = msSince(t0) / 1000.0;
    r.gameSeconds = e.time().gameTime() - g0;
    return r;
}

std::vector<double> playSpeedups() {
    const fs::path dir = fs::temp_directory_path() / "clawcabinet-bench-play";
    std::vector<double> speedups;
    freshDir(dir);
    threePlays(dir);  // warms the process's caches: only the plays count, not the start
    for (int i = 0; i < kPlayRounds; ++i) {
        freshDir(dir);
        const PlayRound r = threePlays(dir);
        std::printf("plays %d: %.1f game s in %.3f wall s\n", i, r.gameSeconds, r.wallSeconds);
        speedups.push_back(r.gameSeconds / r.wallSeconds);
    }
    fs::remove_all(dir);
    return speedups;
}

// --- frames in a window ---------------------------------------------------------------------

int childRender(int width, int height) {
    const fs::path dir =
        fs::temp_directory_path() / ("clawcabinet-bench-render-" + std::to_string(getpid()));
    freshDir(dir);
    engine::AppOptions options;
    options.config.lang = "en";
    options.config.dataDir = dir;
    options.screen = std::pair{width, height};
    options.services.consent = engine::ConsentMode::Granted;
    engine::registerEngineTypes(engine::Registry::get());
    game::registerGameTypes();
    {
        engine::Engine e(options.config);
        engine::installModules(e, options, game::makeGameSetup());
        // Unpaced: the frame's own cost.
        if (auto* platform = e.module<engine::PlatformModule>()) platform->setPaced(false);
        game::GameManager::gameMode = game::MenuManager::GAME_MODE::FREE_STAGE;
        game::GameManager::stageNo = 0;
        game::GameManager::lifeCount = 1000;
        e.loadSceneNow("GameScene");
        for (int i = 0; i < 40; ++i) e.runFrame(1.0 / 60.0);  // the fade-in
        auto* arm = e.findFirst<game::armManager>();
        if (!arm || !arm->armBody) fail("no claw in the game scene");
        const glm::vec3 from = arm->armBody->position();
        arm->OnLeftButtonDown();
        e.runFrame(1.0 / 60.0);
        glFinish();
        // This word marks the output for frameTimes, which rejects output that does not begin with
        // it. Only numbers may follow it on stdout, so the claw's travel is reported on stderr.
        std::printf("frames");
        for (int i = 0; i < kRenderFrames; ++i) {
            // Frames 0 to 44 run with the button held and 45 to 89 from its release on, so the
            // samples are split evenly.
            if (i == kRenderFrames / 2) arm->OnLeftButtonUp();  // and it drops
            const auto t0 = clock_type::now();
            e.runFrame(1.0 / 60.0);
            // This belongs inside the timed span: without it, the time could cover little more
            // than queuing the GL commands, not the drawing itself.
            glFinish();
            std::printf(" %.3f", msSince(t0));
        }
        const glm::vec3 to = arm->armBody->position();
        std::printf("\n");
        std::fprintf(stderr, "claw moved from (%.1f, %.1f, %.1f) to (%.1f, %.1f, %.1f)\n", from.x,
                     from.y, from.z, to.x, to.y, to.z);
        // A claw that stood still would give figures for a scene without movement, so such a run
        // fails instead of being reported.
        if (glm::length(to - from) < 1.0f) fail("the claw did not move");
    }
    // The block above has destroyed the engine by now, so its data directory is no longer in use.
    fs::remove_all(dir);
    return 0;
}

// The frames of both runs go into one list of 180 samples, so the caller's median is taken over
// all frames and not over one value per run.
std::vector<double> frameTimes(int width, int height, bool twoCores) {
    std::vector<double> ms;
    for (int run = 0; run < kRenderRuns; ++run) {
        std::vector<std::string> args;
        // CLAW_BENCH_TWO_CORES picks the two CPUs (default 0,1) when those are busy.
        const char* cores = std::getenv("CLAW_BENCH_TWO_CORES");
        // An empty variable counts as unset. taskset runs the arguments after the CPU list as a
        // command bound to those CPUs, so the program's own path must come next.
        if (twoCores) args = {"taskset", "-c", cores && *cores ? cores : "0,1"};
        args.push_back(selfPath().string());
        args.push_back("--render");
        args.push_back(std::to_string(width));
        args.push_back(std::to_string(height));
        Child c = spawn(args);
        const std::string all = readAll(c.out);
        if (finish(c) < 0 || all.rfind("frames", 0) != 0) fail("a render run failed");
        // Skips the six letters of the marker. strtod leaves end at p when no number follows,
        // which ends the loop: " 8.125 7.900" and a newline give two values.
        const char* p = all.c_str() + 6;
        char* end = nullptr;
        for (double v = std::strtod(p, &end); end != p; v = std::strtod(p, &end)) {
            ms.push_back(v);
            p = end;
        }
    }
    return ms;
}

std::vector<double> peakRss() {
    const fs::path dir = fs::temp_directory_path() / "clawcabinet-bench-rss";
    // The game is expected one directory above this program's own: build/bench/bench_game leads to
    // build/clawcabinet.
    const fs::path game = selfPath().parent_path().parent_path() / "clawcabinet";
    std::vector<double> mb;
    for (int i = 0; i < kRssRuns; ++i) {
        freshDir(dir);
        std::vector<std::string> args = {game.string()};
        for (auto& a : gameArgs(dir, false)) args.push_back(a);
        // The frames alone: a screenshot's encoding is not what a player's game holds.
        for (const char* a : {"--screen", "1080x2340", "--frames", "300"}) args.push_back(a);
        Child c = spawn(args);
        readAll(c.out);
        const double peak = finish(c);
        if (peak < 0) fail("the windowed run of " + game.string() + " failed");
        mb.push_back(peak);
    }
    fs::remove_all(dir);
    return mb;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--start") == 0) {
        // Drops the mode flag: the program's name moves into its slot and the array is passed on
        // from there, so the parser sees the name first and the options after it.
        argv[1] = argv[0];
        return childStart(argc - 1, argv + 1);
    }
    // The child modes are handled before the display check and the figures argument, because a
    // child writes no figures and runs on its parent's display.
    if (argc == 4 && std::strcmp(argv[1], "--render") == 0)
        return childRender(std::atoi(argv[2]), std::atoi(argv[3]));
    if (argc == 2 && std::strcmp(argv[1], "--plays") == 0) {  // the plays alone, to profile
        engine::registerEngineTypes(engine::Registry::get());
        game::registerGameTypes();
        bench::reportMedian("headless_play_speedup", playSpeedups(), "x");
        return 0;
    }
    // Either variable lets the run go on here, so a process marked as already under xvfb-run is
    // not restarted. The virtual screen is larger than the biggest window, 1080x2340.
    if (!std::getenv("DISPLAY") && !std::getenv("CLAW_BENCH_UNDER_XVFB"))
        return bench::restartUnderXvfb(argc, argv, "1200x2400x24");
    bench::parseFiguresArg(argc, argv);
    engine::registerEngineTypes(engine::Registry::get());
    game::registerGameTypes();

    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) > 0)
        std::printf("load average %.1f %.1f %.1f\n", load[0], load[1], load[2]);
    bench::reportMedian("start_to_first_frame_ms", startTimes(true), "ms");
    bench::reportMedian("start_to_first_frame_ms_window", startTimes(false), "ms");
    bench::reportMedian("headless_play_speedup", playSpeedups(), "x");
    bench::reportMedian("render_frame_ms_game_1080x2340", frameTimes(1080, 2340, false), "ms");
    bench::reportMedian("render_frame_ms_game_540x1170", frameTimes(540, 1170, false), "ms");
    bench::reportMedian("render_frame_ms_game_1080x2340_2cores", frameTimes(1080, 2340, true),
                        "ms");
    bench::reportMedian("peak_rss_mb_window_1080x2340", peakRss(), "MB");
    bench::writeFigures();
    return 0;
}
