/*
 * Gathers the registration calls of the audio, physics, render, UI and animation modules, so that
 * a single call fills the registry through which asset entries find component classes by name.
 */
#include "engine/app/engine_types.h"

#include "engine/anim/anim_module.h"
#include "engine/audio/audio_module.h"
#include "engine/physics/physics_types.h"
#include "engine/reflect/registry.h"
#include "engine/render/renderers.h"
#include "engine/ui/ui_types.h"

namespace engine {

void registerEngineTypes(Registry& registry) {
    (void)registry;
    // Each module's registration goes here, e.g. registerPhysicsTypes(registry);
    registerAudioTypes(registry);
    registerPhysicsTypes(registry);
    registerRenderTypes(registry);
    registerUiTypes(registry);
    registerAnimTypes(registry);
}

}  // namespace engine
