// Median time to draw the demo scene into a 1080x2340 off-screen target (the renderer alone, at
// full size), and of whole frames of the collection room in a 1080x2340 window (software
// OpenGL under Xvfb when there is no display: the program restarts itself inside xvfb-run).
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/engine_types.h"
#include "engine/assets/asset_library.h"
#include "engine/core/engine.h"
#include "engine/core/screen.h"
#include "engine/platform/platform_module.h"
#include "engine/reflect/registry.h"
#include "engine/render/camera.h"
#include "engine/render/render_module.h"
#include "engine/render/render_target.h"
#include "figures.h"
#include "game/ItemDataManger.h"
#include "game/game_setup.h"
#include "game/register_types.h"

int demo();

// The times of `frames` draws after 5 to warm up.
template <class Draw>
std::vector<double> frameMs(int frames, Draw draw) {
    for (int i = 0; i < 5; ++i) draw();
    glFinish();
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        draw();
        glFinish();
        auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return ms;
}

// The collection room with every kind got (every model turning), the camera where the most
// cards are on the screen: whole frames in a 1080x2340 window, as a player has them (the 3D
// view, the cards' names and counts over it, the buffer swap).
int collectionRoom(int frames) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("clawcabinet-bench-room-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::AppOptions options;
    options.config.lang = "en";
    options.config.dataDir = dir;
    options.screen = std::pair{1080, 2340};
    options.services.consent = engine::ConsentMode::Granted;
    std::vector<double> ms;
    {
        engine::Engine e(options.config);
        engine::installModules(e, options, game::makeGameSetup());
        engine::Screen* screen = engine::Screen::of(e);
        auto* render = e.module<engine::RenderModule>();
        if (!render || !render->hasGl() || !screen || screen->width() != 1080 ||
            screen->height() != 2340) {
            std::fprintf(stderr, "bench_render: no 1080x2340 window with OpenGL\n");
            return 1;
        }
        // Unpaced: the frame's own cost.
        if (auto* platform = e.module<engine::PlatformModule>()) platform->setPaced(false);
        game::ItemDataManger::Init();
        for (auto& row : game::ItemDataManger::settings) {
            row.count = 1;
            row.Save();
        }
        e.loadSceneNow("CollectionRoom");
        for (int i = 0; i < 60; ++i) e.runFrame(1.0 / 60);  // the fade-in
        engine::Camera* camera = engine::Camera::active(e);
        if (!camera) {
            std::fprintf(stderr, "bench_render: the collection room has no camera\n");
            return 1;
        }
        glm::vec3 at = camera->object().position();
        at.y = -290.0f;  // six rows of three cards in view
        camera->object().setPosition(at);
        ms = frameMs(frames, [&] { e.runFrame(1.0 / 60); });
    }
    std::filesystem::remove_all(dir);
    bench::reportMedian("render_frame_ms_collection_1080x2340", ms, "ms");
    return 0;
}

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("CLAW_BENCH_UNDER_XVFB"))
        return bench::restartUnderXvfb(argc, argv, "1200x2400x24");
    argc = bench::parseFiguresArg(argc, argv);

    engine::registerEngineTypes(engine::Registry::get());
    game::registerGameTypes();
    // --collection FRAMES: the room alone, for as many frames as a profile needs.
    if (argc == 3 && std::strcmp(argv[1], "--collection") == 0) {
        const char* text = argv[2];
        const char* end = text + std::strlen(text);
        int frames = 0;
        const auto [stop, error] = std::from_chars(text, end, frames);
        if (error != std::errc() || stop != end || frames < 1 || frames > 100000) {
            std::fprintf(stderr, "bench_render: --collection expects a frame count, 1 to 100000\n");
            return 2;
        }
        if (int status = collectionRoom(frames)) return status;
        bench::writeFigures();
        return 0;
    }
    if (int status = demo()) return status;
    if (int status = collectionRoom(60)) return status;
    bench::writeFigures();
    return 0;
}

// The demo scene drawn by the renderer alone into a full-size target.
int demo() {
    engine::Engine e;
    engine::AssetLibrary::of(e);
    engine::PlatformConfig pc;
    pc.window = true;
    pc.hidden = true;
    pc.width = 64;
    pc.height = 64;
    auto* platform = e.addModule(std::make_unique<engine::PlatformModule>(pc));
    if (!platform->hasGl()) {
        std::fprintf(stderr, "bench_render: no OpenGL context\n");
        return 1;
    }
    auto* render = e.addModule(std::make_unique<engine::RenderModule>());
    e.loadSceneNow("Demo");
    engine::Camera* camera = engine::Camera::active(e);
    if (!camera) {
        std::fprintf(stderr, "bench_render: the demo scene has no camera\n");
        return 1;
    }
    engine::RenderTarget target(1080, 2340);
    for (int i = 0; i < 5; ++i) render->renderCamera(*camera, target);
    glFinish();

    std::vector<double> ms;
    for (int i = 0; i < 60; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        render->renderCamera(*camera, target);
        glFinish();
        auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::nth_element(ms.begin(), ms.begin() + long(ms.size() / 2), ms.end());
    double median = ms[ms.size() / 2];
    std::printf("render_frame_ms_demo_1080x2340: %.2f ms (median of %zu)\n", median, ms.size());
    bench::report("render_frame_ms_demo_1080x2340", median, "ms");
    return 0;
}
