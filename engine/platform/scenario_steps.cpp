// Scenario steps that drive input: {"tap": [x, y]} and {"key": "RIGHT", "hold": seconds}.
#include "engine/platform/scenario_steps.h"

#include "engine/core/input.h"
#include "engine/harness/scenario.h"

namespace engine {

namespace {

Input& inputOf(ScenarioRunner& runner) {
    Input* in = Input::of(runner.engine());
    if (!in) throw ScenarioFailure("no input: the platform module is not installed");
    return *in;
}

void tapStep(ScenarioRunner& runner, const nlohmann::json& step) {
    const auto& at = step["tap"];
    if (!at.is_array() || at.size() != 2 || !at[0].is_number() || !at[1].is_number())
        throw ScenarioFailure("tap expects [x, y] in pixels, found " + at.dump());
    glm::vec2 p{at[0].get<float>(), at[1].get<float>()};
    Input& in = inputOf(runner);
    in.touchDown(Input::kMouseFingerId, p);
    runner.frame();
    in.touchUp(Input::kMouseFingerId, p);
    runner.frame();
}

void keyStep(ScenarioRunner& runner, const nlohmann::json& step) {
    const auto& key = step["key"];
    Input& in = inputOf(runner);
    auto button = key.is_string() ? in.buttonForKey(key.get<std::string>()) : std::nullopt;
    if (!button) {
        std::string names;
        for (auto& b : in.bindings()) {
            names += (names.empty() ? "" : ", ") + b.name;
            for (auto& k : b.keys) names += ", " + k;
        }
        throw ScenarioFailure("key expects one of " + names + ", found " + key.dump());
    }
    double hold = 0;
    if (step.contains("hold")) hold = ScenarioRunner::secondsValue(step["hold"], "hold", "expects");
    in.gameButton(*button, true);
    if (hold > 0)
        runner.seconds(hold);
    else
        runner.frame();
    in.gameButton(*button, false);
    runner.frame();
}

}  // namespace

void addPlatformScenarioSteps(ScenarioRunner& runner) {
    runner.addStep("tap", tapStep);
    runner.addStep("key", keyStep, {"hold"});
}

}  // namespace engine
