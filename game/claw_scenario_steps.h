#pragma once
// The scenario runner's aimed play: {"play_at": [x, z]}.
namespace game {
void registerClawScenarioSteps();
}  // namespace game
