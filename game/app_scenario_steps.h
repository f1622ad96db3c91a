#pragma once
// The scenario runner's parts for the app's life and its phone services: the {"quit": true}
// step and the dump's "ads" section.
#include <nlohmann/json.hpp>

namespace engine {
class Engine;
class ScenarioRunner;
}  // namespace engine

namespace game {
void addAppScenarioSteps(engine::ScenarioRunner& runner);
// Each ad format's state, the request configuration, and what the ad service has shown.
nlohmann::json adsDump(engine::Engine& engine);
}  // namespace game
