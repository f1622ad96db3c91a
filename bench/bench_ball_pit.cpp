// Physics speed on the ball-pit stage: its 120 balls, the prizes and the claw digging into the
// pile, in the real game scene (headless). Ticks per second of wall time over whole plays.
#include <chrono>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/app/app.h"
#include "engine/app/engine_types.h"
#include "engine/core/engine.h"
#include "engine/harness/scenario.h"
#include "engine/physics/physics_module.h"
#include "engine/reflect/registry.h"
#include "figures.h"
#include "game/GameManager.h"
#include "game/MenuManager.h"
#include "game/claw_scenario_steps.h"
#include "game/game_setup.h"
#include "game/register_types.h"

namespace {

constexpr int kBallPitStage = 6;

double ticksPerSecond() {
    engine::AppOptions options;
    options.headless = true;
    options.config.headless = true;
    options.config.lang = "en";
    engine::Engine e(options.config);
    engine::installModules(e, options, game::makeGameSetup());
    if (!e.module<engine::PhysicsModule>()) e.addModule(std::make_unique<engine::PhysicsModule>());
    game::GameManager::gameMode = game::MenuManager::GAME_MODE::FREE_STAGE;
    game::GameManager::stageNo = kBallPitStage;
    game::GameManager::lifeCount = 1000;
    e.loadSceneNow("GameScene");
    engine::ScenarioRunner run(e);
    game::addClawScenarioSteps(run);
    std::string message;
    run.run(nlohmann::json{{"steps", {{{"seconds", 1.5}}}}}, message);  // the balls settle

    // Three plays into the middle of the pile and the corners.
    const nlohmann::json script = {
        {"steps",
         {{{"play_at", {31.0, 4.0}}}, {{"play_at", {35.5, 8.0}}}, {{"play_at", {27.0, 1.0}}}}}};
    const auto ticks0 = e.time().tickCount();
    const auto t0 = std::chrono::steady_clock::now();
    if (run.run(script, message) != 0) std::fprintf(stderr, "play: %s\n", message.c_str());
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const auto ticks = e.time().tickCount() - ticks0;
    std::printf("%llu ticks in %.3f s\n", static_cast<unsigned long long>(ticks), secs);
    return secs > 0 ? double(ticks) / secs : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    bench::parseFiguresArg(argc, argv);
    engine::registerEngineTypes(engine::Registry::get());
    game::registerGameTypes();
    bench::report("physics_ticks_per_second_ball_pit", ticksPerSecond(), "ticks/s");
    bench::writeFigures();
    return 0;
}
