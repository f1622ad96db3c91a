#include "game/claw_scenario_steps.h"

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/harness/scenario.h"
#include "game/OperationButtonManager.h"
#include "game/armManager.h"

namespace game {

namespace {

constexpr double kPlayTimeout = 60.0;

// Releases a held button at the frame that brings the claw body closest to the target: the
// body moves at a constant speed, so it is released once less than half a frame's travel is
// left.
void holdUntil(engine::ScenarioRunner& run, armManager& arm, armManager::ARM_STATUS moving,
               int axis, float target) {
    const float halfFrame =
        float(armManager::ARM_MOVE_SPEED * engine::ScenarioRunner::kFrameTime * 0.5);
    const int maxFrames = int(kPlayTimeout / engine::ScenarioRunner::kFrameTime);
    for (int i = 0; i < maxFrames && arm.status == moving; ++i) {
        if (arm.armBody->position()[axis] >= target - halfFrame) return;
        run.frame();
    }
}

void requireButton(const engine::Ref<OperationButtonManager>& btn, const char* what) {
    if (btn && !btn->object().activeInHierarchy())
        throw engine::ScenarioFailure(std::string("play_at: the ") + what + " button is hidden");
}

void playAt(engine::ScenarioRunner& run, const nlohmann::json& step) {
    const nlohmann::json& at = step.at("play_at");
    if (!at.is_array() || at.size() != 2 || !at[0].is_number() || !at[1].is_number())
        throw engine::ScenarioFailure("play_at: expected [x, z], found " + at.dump());
    const float x = at[0].get<float>();
    const float z = at[1].get<float>();

    armManager* arm = run.engine().findFirst<armManager>();
    if (!arm || !arm->armBody) throw engine::ScenarioFailure("play_at: no claw in the scene");
    if (arm->status != armManager::ARM_STATUS::HOME_POSION)
        throw engine::ScenarioFailure("play_at: the claw is not at home");

    requireButton(arm->rightBtn, "sideways");
    arm->OnLeftButtonDown();
    holdUntil(run, *arm, armManager::ARM_STATUS::MOVE_LEFT, 0, x);
    arm->OnLeftButtonUp();
    run.frame();

    requireButton(arm->backBtn, "away");
    arm->OnBackButtonDown();
    holdUntil(run, *arm, armManager::ARM_STATUS::MOVE_BACK, 2, z);
    arm->OnBackButtonUp();

    // Looked up anew every frame: a cleared stage may leave the scene before the claw is home.
    const int maxFrames = int(kPlayTimeout / engine::ScenarioRunner::kFrameTime);
    for (int i = 0; i < maxFrames; ++i) {
        run.frame();
        arm = run.engine().findFirst<armManager>();
        if (!arm || arm->status == armManager::ARM_STATUS::HOME_POSION) return;
    }
    throw engine::ScenarioFailure("play_at: the claw was not back home after 60 s");
}

}  // namespace

void addClawScenarioSteps(engine::ScenarioRunner& runner) {
    runner.addStep("play_at", playAt);
}

}  // namespace game
