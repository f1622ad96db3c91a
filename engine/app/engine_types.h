#pragma once
namespace engine {
class Registry;
// Registers the engine's own component classes (physics bodies, cameras, renderers, audio
// sources, UI elements, animation, ...) so assets can name them. Each module adds its line.
void registerEngineTypes(Registry& registry);
}  // namespace engine
