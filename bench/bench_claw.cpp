// Claw feel: the share of aimed plays on free stage 0 in which the game presents a got prize,
// with the normal hands and with the giant hands fitted before each play. Each play starts from
// a fresh "GameScene"; the seed scatters the aim like a player's hand.
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "engine/app/app.h"
#include "engine/app/engine_types.h"
#include "engine/core/engine.h"
#include "engine/harness/scenario.h"
#include "engine/physics/physics_module.h"
#include "engine/physics/shape_colliders.h"
#include "engine/reflect/registry.h"
#include "figures.h"
#include "game/GameManager.h"
#include "game/MenuManager.h"
#include "game/armManager.h"
#include "game/claw_scenario_steps.h"
#include "game/game_setup.h"
#include "game/register_types.h"

namespace {

constexpr int kSeeds = 5;
constexpr float kAimScatter = 0.35f;

struct PlayResult {
    bool ran = false;
    bool captured = false;
    double seconds = 0;
};

PlayResult playOnce(int seed, int prizeIndex, bool giantHands) {
    engine::AppOptions options;
    options.headless = true;
    options.config.headless = true;
    options.config.seed = std::uint64_t(seed);
    options.config.lang = "en";
    engine::Engine e(options.config);
    engine::installModules(e, options, game::makeGameSetup());
    if (!e.module<engine::PhysicsModule>()) e.addModule(std::make_unique<engine::PhysicsModule>());

    game::GameManager::gameMode = game::MenuManager::GAME_MODE::FREE_STAGE;
    game::GameManager::stageNo = 0;
    game::GameManager::lifeCount = 1000;
    e.loadSceneNow("GameScene");
    engine::ScenarioRunner run(e);
    game::addClawScenarioSteps(run);
    run.seconds(1.5);  // the fade-in and the prizes settling

    PlayResult r;
    engine::SceneObject* stage = e.scene().find("/ItemRoot");
    auto* game = e.findFirst<game::GameManager>();
    if (!stage || stage->childCount() == 0 || !game) return r;
    engine::SceneObject* items = stage->child(0);
    if (prizeIndex >= items->childCount()) return r;
    engine::SceneObject* prize = items->child(prizeIndex);
    if (giantHands) {
        auto* arm = e.findFirst<game::armManager>();
        if (!arm || !arm->ChangeGiantClaw()) return r;
    }

    std::mt19937 aimRng(std::uint32_t(seed * 977 + prizeIndex));
    std::uniform_real_distribution<float> scatter(-kAimScatter, kAimScatter);
    const glm::vec3 at = prize->position();
    nlohmann::json script = {
        {"steps",
         {{{"play_at", {at.x + scatter(aimRng), at.z + scatter(aimRng)}}}, {{"seconds", 3}}}}};
    const double start = e.time().gameTime();
    std::string message;
    r.ran = run.run(script, message) == 0;
    if (!r.ran) std::fprintf(stderr, "seed %d prize %d: %s\n", seed, prizeIndex, message.c_str());
    r.seconds = e.time().gameTime() - start;
    // A capture is a prize the game presented (any prize: a play may win another than it aimed
    // at); a presentation still running when the play ends is let finish.
    nlohmann::json finish = {
        {"steps",
         {{{"until", {{"get", "GameManager.getViewOn"}, {"equals", false}}}, {"timeout", 10}}}}};
    run.run(finish, message);
    r.captured = game->itemGetFlag;
    return r;
}

struct CaptureFigures {
    int plays = 0;
    int captured = 0;
    double seconds = 0;
    double rate() const { return plays > 0 ? double(captured) / plays : 0.0; }
};

// The same seeds and prizes for either hands, so the two rates compare like with like.
CaptureFigures playAll(bool giantHands) {
    CaptureFigures f;
    for (int seed = 1; seed <= kSeeds; ++seed) {
        for (int prize = 0; prize < 6; ++prize) {
            PlayResult r = playOnce(seed, prize, giantHands);
            if (!r.ran) continue;
            ++f.plays;
            f.captured += r.captured ? 1 : 0;
            f.seconds += r.seconds;
            std::printf("%s seed %d prize %d: %s\n", giantHands ? "giant" : "normal", seed, prize,
                        r.captured ? "got" : "missed");
        }
    }
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    bench::parseFiguresArg(argc, argv);
    engine::registerEngineTypes(engine::Registry::get());
    game::registerGameTypes();

    const CaptureFigures normal = playAll(false);
    const CaptureFigures giant = playAll(true);
    if (normal.plays > 0) {
        bench::report("claw_capture_rate_free0", normal.rate(), "share");
        bench::report("claw_play_seconds_free0", normal.seconds / normal.plays, "s");
    }
    if (giant.plays > 0) bench::report("giant_claw_capture_rate_free0", giant.rate(), "share");
    bench::writeFigures();
    return normal.plays > 0 && giant.plays > 0 ? 0 : 1;
}
