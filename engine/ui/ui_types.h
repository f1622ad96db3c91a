#pragma once
namespace engine {
class Registry;
// Registers the UI's component classes (canvas, rectangles, images, texts, buttons, ...).
void registerUiTypes(Registry& r);
// Adds the scenario steps "press", "release", "click" and the reference "text:PATH".
void registerUiScenarioSteps();
}  // namespace engine
