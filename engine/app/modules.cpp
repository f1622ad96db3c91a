#include "engine/anim/anim_module.h"
#include "engine/app/app.h"
#include "engine/audio/audio_module.h"
#include "engine/physics/physics_module.h"
#include "engine/platform/platform_module.h"
#include "engine/render/render_module.h"
#include "engine/ui/ui_module.h"

namespace engine {

// Each engine module installs itself here, in frame order (platform/input first, then physics,
// rendering, UI, audio).
void installModules(Engine& engine, const AppOptions& options) {
    (void)engine;
    (void)options;
    engine.addModule(std::make_unique<PlatformModule>(PlatformConfig::fromOptions(options)));
    engine.addModule(std::make_unique<PhysicsModule>());
    engine.addModule(std::make_unique<RenderModule>());
    engine.addModule(std::make_unique<AnimModule>());
    engine.addModule(std::make_unique<UiModule>());
    engine.addModule(std::make_unique<AudioModule>());
}

}  // namespace engine
