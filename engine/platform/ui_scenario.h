#pragma once
// The scenario steps that touch the screen like a finger, and the UI's value reference.
namespace engine {
class ScenarioRunner;
// Adds {"press": PATH}, {"release": PATH}, {"click": PATH},
// {"drag": {"from": P, "to": P, "duration": S}} and the reference "text:PATH".
void addUiScenarioSteps(ScenarioRunner& runner);
}  // namespace engine
