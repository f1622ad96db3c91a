#pragma once
namespace engine {
class Registry;
// Registers the UI's component classes (canvas, rectangles, images, texts, buttons, ...).
void registerUiTypes(Registry& r);
}  // namespace engine
