// Cold start to the title: from an engine with nothing loaded to the first frame that shows the
// title, headless, with the consent already answered. Wall time of the process's first start
// (assets read, sprites drawn, fonts opened) and the median of the starts after it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/engine_types.h"
#include "engine/core/engine.h"
#include "engine/reflect/registry.h"
#include "figures.h"
#include "game/AdManager.h"
#include "game/MenuManager.h"
#include "game/game_setup.h"
#include "game/register_types.h"

namespace {

constexpr int kStarts = 7;

double startToTitleMs(const std::filesystem::path& dataDir) {
    using clock = std::chrono::steady_clock;
    const auto t0 = clock::now();
    game::MenuManager::openingView = false;
    game::AdManager::mobileAdInitCallStatus = game::AdManager::AD_INIT_CALL::NOT_CALL;
    engine::AppOptions options;
    options.headless = true;
    options.config.headless = true;
    options.config.lang = "en";
    options.config.dataDir = dataDir;
    options.services.consent = engine::ConsentMode::Granted;
    engine::Engine e(options.config);
    engine::installModules(e, options, game::makeGameSetup());
    e.loadSceneNow("MenuScene");
    for (int frame = 0; frame < 60 * 30; ++frame) {
        e.runFrame(1.0 / 60.0);
        auto* menu = e.findFirst<game::MenuManager>();
        if (menu && menu->menuMode == game::MenuManager::MENU_MODE::LOGO_MODE)
            return std::chrono::duration<double, std::milli>(clock::now() - t0).count();
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    bench::parseFiguresArg(argc, argv);
    engine::registerEngineTypes(engine::Registry::get());
    game::registerGameTypes();
    const auto dir = std::filesystem::temp_directory_path() / "clawcabinet-bench-menu";
    std::vector<double> ms;
    for (int i = 0; i < kStarts; ++i) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const double t = startToTitleMs(dir);
        if (t < 0) {
            std::fprintf(stderr, "bench_menu: the title never showed\n");
            return 1;
        }
        std::printf("start %d: %.1f ms\n", i, t);
        ms.push_back(t);
    }
    std::filesystem::remove_all(dir);
    bench::report("start_to_title_ms", ms.front(), "ms");
    std::vector<double> warm(ms.begin() + 1, ms.end());
    std::sort(warm.begin(), warm.end());
    bench::report("start_to_title_warm_ms", warm[warm.size() / 2], "ms");
    bench::writeFigures();
    return 0;
}
