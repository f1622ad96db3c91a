// How loud a play sounds: one aimed play on free stage 0, from the scene's start through the
// presentation of a got prize, with the mix captured in step with the frames (what a device
// would be handed). The capture goes to build/bench/play_free0.wav and is measured with
// ffmpeg's EBU R128 meter: integrated loudness and true peak.
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>

#include "engine/app/app.h"
#include "engine/app/engine_types.h"
#include "engine/audio/audio_module.h"
#include "engine/audio/mixer.h"
#include "engine/audio/wav_file.h"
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

struct Loudness {
    double integrated = 0;  // LUFS
    double truePeak = 0;    // dBFS
};

std::optional<double> figureAfter(const std::string& text, const std::string& label) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(label + R"(\s+(-?[0-9.]+|-inf))"))) return {};
    if (m[1] == "-inf") return -200.0;
    return std::stod(m[1]);
}

std::optional<Loudness> measure(const std::filesystem::path& wav) {
    const std::string cmd = "ffmpeg -hide_banner -nostats -i '" + wav.string() +
                            "' -af ebur128=peak=true -f null - 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    std::string out;
    std::array<char, 4096> buf;
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    if (pclose(p) != 0) return {};
    // The summary comes last; its figures follow "I:" and "Peak:".
    const auto summary = out.rfind("Summary:");
    if (summary == std::string::npos) return {};
    const std::string tail = out.substr(summary);
    auto i = figureAfter(tail, "I:");
    auto tp = figureAfter(tail, "Peak:");
    if (!i || !tp) return {};
    return Loudness{*i, *tp};
}

}  // namespace

int main(int argc, char** argv) {
    bench::parseFiguresArg(argc, argv);
    engine::registerEngineTypes(engine::Registry::get());
    game::registerGameTypes();

    engine::AppOptions options;
    options.headless = true;
    options.config.headless = true;
    options.config.seed = 1;
    options.config.lang = "en";
    engine::Engine e(options.config);
    engine::installModules(e, options, game::makeGameSetup());
    if (!e.module<engine::PhysicsModule>()) e.addModule(std::make_unique<engine::PhysicsModule>());
    auto* audio = e.module<engine::AudioModule>();
    if (!audio || !audio->startCapture()) {
        std::fprintf(stderr, "bench_play_sound: no audio module to capture\n");
        return 1;
    }

    game::GameManager::gameMode = game::MenuManager::GAME_MODE::FREE_STAGE;
    game::GameManager::stageNo = 0;
    game::GameManager::lifeCount = 10;
    e.loadSceneNow("GameScene");
    engine::ScenarioRunner run(e);
    game::addClawScenarioSteps(run);
    // The aimed play the end-to-end tests use (tests/e2e/scripts/aimed_play_free0.json), then
    // the presentation let finish. A play that wins nothing would measure a quieter mix without
    // its fanfare, so the run fails unless the prize is presented.
    const nlohmann::json script = {
        {"steps",
         {{{"seconds", 1.5}},
          {{"play_at", {24.5, 5.5}}},
          {{"until", {{"get", "GameManager.getViewOn"}, {"equals", true}}}, {"timeout", 15}},
          {{"until", {{"get", "GameManager.getViewOn"}, {"equals", false}}}, {"timeout", 15}},
          {{"seconds", 2}}}}};
    std::string message;
    if (run.run(script, message) != 0) {
        std::fprintf(stderr, "bench_play_sound: the play failed: %s\n", message.c_str());
        return 1;
    }
    const auto& frames = audio->output()->captured();
    const auto wav = std::filesystem::path(argv[0]).parent_path() / "play_free0.wav";
    try {
        engine::writeWav(wav, frames, engine::AudioClip::kSampleRate, engine::Mixer::kChannels);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "bench_play_sound: %s\n", ex.what());
        return 1;
    }
    std::printf("captured %.1f s of a play: %s\n",
                double(frames.size() / engine::Mixer::kChannels) / engine::AudioClip::kSampleRate,
                wav.c_str());
    const auto l = measure(wav);
    if (!l) {
        std::fprintf(stderr, "bench_play_sound: ffmpeg could not measure %s\n", wav.c_str());
        return 1;
    }
    bench::report("play_loudness_lufs", l->integrated, "LUFS");
    bench::report("play_true_peak_dbfs", l->truePeak, "dBFS");
    bench::writeFigures();
    return 0;
}
