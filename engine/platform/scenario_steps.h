#pragma once
// The scenario steps that drive the platform's input directly.
namespace engine {
class ScenarioRunner;
// Adds {"tap": [x, y]} and {"key": NAME, "hold": seconds}.
void addPlatformScenarioSteps(ScenarioRunner& runner);
}  // namespace engine
