// Scenario steps that drive input: {"tap": [x, y]} and {"key": "RIGHT", "hold": seconds}; and
// the window: {"screen": [width, height]}.
#include "engine/platform/scenario_steps.h"

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/harness/scenario.h"
#include "engine/platform/platform_module.h"

namespace engine {

namespace {

// Throws rather than returning null, so the steps can use the reference unchecked.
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
    // The touch stays down for one whole frame and the release gets a frame of its own, so the
    // game meets the two in separate frames.
    in.touchDown(Input::kMouseFingerId, p);
    runner.frame();
    in.touchUp(Input::kMouseFingerId, p);
    runner.frame();
}

void keyStep(ScenarioRunner& runner, const nlohmann::json& step) {
    const auto& key = step["key"];
    Input& in = inputOf(runner);
    // A key that is not a string ends in the same failure as an unknown name.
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
    // Read before the press, so a bad value that throws here does not leave the button held.
    if (step.contains("hold")) hold = ScenarioRunner::secondsValue(step["hold"], "hold", "expects");
    in.gameButton(*button, true);
    // With hold absent or 0 the button is still down for one frame.
    if (hold > 0)
        runner.seconds(hold);
    else
        runner.frame();
    in.gameButton(*button, false);
    runner.frame();
}

// The player resizes the window (headless: the screen) to width x height, then one frame runs.
void screenStep(ScenarioRunner& runner, const nlohmann::json& step) {
    const auto& size = step["screen"];
    constexpr int kLargest = 16384;
    auto side = [&](const nlohmann::json& v) {
        // The type test comes first, so 540.0 is refused as not an integer. The range is checked
        // as long long, before the value is narrowed to int.
        return v.is_number_integer() && v.get<long long>() >= 1 && v.get<long long>() <= kLargest;
    };
    if (!size.is_array() || size.size() != 2 || !side(size[0]) || !side(size[1]))
        throw ScenarioFailure("screen expects [width, height] in whole pixels from 1 to " +
                              std::to_string(kLargest) + ", found " + size.dump());
    // Looked up only after the size has passed, so a malformed step is reported as such even
    // without a platform module.
    auto* platform = runner.engine().module<PlatformModule>();
    if (!platform) throw ScenarioFailure("no screen: the platform module is not installed");
    platform->resize(size[0].get<int>(), size[1].get<int>());
    runner.frame();
}

}  // namespace

// Registers each step under the JSON field that its function reads. The list given for key names
// the one further field that keyStep looks at; the other two steps read nothing beyond their own.
void addPlatformScenarioSteps(ScenarioRunner& runner) {
    runner.addStep("tap", tapStep);
    runner.addStep("key", keyStep, {"hold"});
    runner.addStep("screen", screenStep);
}

}  // namespace engine
