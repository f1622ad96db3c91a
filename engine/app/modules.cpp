#include "engine/anim/anim_module.h"
#include "engine/app/app.h"
#include "engine/assets/asset_library.h"
#include "engine/audio/audio_module.h"
#include "engine/core/log.h"
#include "engine/overlay/overlay_module.h"
#include "engine/physics/physics_module.h"
#include "engine/platform/platform_module.h"
#include "engine/platform/scenario_steps.h"
#include "engine/platform/services_scenario.h"
#include "engine/platform/ui_scenario.h"
#include "engine/render/render_module.h"
#include "engine/services/services.h"
#include "engine/ui/ui_module.h"

namespace engine {

// From the command line: --headless, --screen WxH, --screenshot FILE, --frames N,
// --safe-area top,bottom.
PlatformConfig platformConfigFrom(const AppOptions& options, const GameSetup& game) {
    PlatformConfig c;
    c.title = game.title;
    c.window = !options.headless;
    if (options.screen) {
        c.width = options.screen->first;
        c.height = options.screen->second;
        c.sizeGiven = true;
    } else if (options.headless) {
        c.width = options.config.screenWidth;
        c.height = options.config.screenHeight;
    }
    c.screenshot = options.screenshot;
    c.frames = options.frames > 0 ? options.frames : 1;
    // --frames without a picture: that many frames in the window, then the program ends.
    if (options.screenshot.empty() && options.frames >= 0) c.quitAfter = options.frames;
    if (auto it = options.flags.find("safe-area"); it != options.flags.end()) {
        if (auto insets = Screen::parseInsets(it->second)) {
            c.insetTop = insets->first;
            c.insetBottom = insets->second;
        } else {
            logLine("--safe-area expects top,bottom in pixels, got \"" + it->second +
                    "\"; ignored");
        }
    }
    return c;
}

// Each engine module installs itself here, in frame order (platform/input first, then physics,
// rendering, UI, audio).
void installModules(Engine& engine, const AppOptions& options, const GameSetup& game) {
    // Scenes and templates come from the asset folder.
    AssetLibrary::of(engine);
    auto* platform =
        engine.addModule(std::make_unique<PlatformModule>(platformConfigFrom(options, game)));
    platform->input().setBindings(game.buttons);
    engine.addModule(std::make_unique<PhysicsModule>());
    engine.addModule(std::make_unique<RenderModule>());
    engine.addModule(std::make_unique<AnimModule>());
    engine.addModule(std::make_unique<UiModule>());
    engine.addModule(std::make_unique<AudioModule>());
    // Phone services: headless and scripted runs deliver SDK answers in step with the frames;
    // a window gets them in wall time, as a phone does.
    ServiceSettings services = options.services;
    services.seed = options.config.seed;
    // A script runs at a fixed frame time with a window too, so its answers keep to the frames.
    services.timing =
        options.headless || !options.script.empty() ? SdkTiming::Frames : SdkTiming::RealTime;
    installServices(engine, services);
    // What the services put on screen, drawn by the UI over everything once they have moved on.
    engine.addModule(std::make_unique<ServiceOverlayModule>());
}

void addModuleScenarioSteps(ScenarioRunner& runner) {
    addPlatformScenarioSteps(runner);
    addUiScenarioSteps(runner);
    addServiceScenarioSteps(runner);
}

}  // namespace engine
