#pragma once
// The scenario runner's aimed play: {"play_at": [x, z]}.
namespace engine {
class ScenarioRunner;
}
namespace game {
void addClawScenarioSteps(engine::ScenarioRunner& runner);
}  // namespace game
