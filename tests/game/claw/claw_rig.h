#pragma once
// A cabinet with the real claw template, a floor and the physics, for the claw's tests.
#include <functional>
#include <string>
#include <vector>

#include "../json_scene.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_module.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/shape_colliders.h"
#include "game/armHandManager.h"
#include "game/armManager.h"

namespace clawtest {

using game::armHandManager;
using game::armManager;
using Status = armManager::ARM_STATUS;
using HandStatus = armHandManager::HAND_STATUS;

// 1/64 s frames add up exactly in binary, so "more than 4 s" falls on a known frame.
inline constexpr double kFrame = 1.0 / 64.0;

// The cabinet's physics, its floor (named as the stage floor the claw tests stand on) and the
// claw under the cabinet's root; armFields are more fields of the claw's armManager, and
// moreObjects more entries of the scene, both as JSON text.
inline std::string cabinetScene(const std::string& armFields = "",
                                const std::string& moreObjects = "") {
    std::string claw = R"({ "template": "claw/Claw")";
    if (!armFields.empty())
        claw += R"(, "components": [ { "class": "armManager", )" + armFields + " } ]";
    claw += " }";
    return R"({
  "settings": { "physics": { "gravity": [0, -20, 0], "solverIterations": 20 } },
  "objects": [
    { "name": "normal", "position": [30, -0.5, 3],
      "components": [ { "class": "BoxCollider", "size": [40, 1, 40] } ] },
    { "name": "Cabinet", "position": [0, 16, 0], "children": [ )" +
           claw + " ] }" + (moreObjects.empty() ? "" : ",\n    " + moreObjects) + "\n  ]\n}";
}

struct ClawRig {
    gametest::JsonScene scene;
    engine::Engine& e = scene.e;
    engine::SceneObject* cabinet = nullptr;
    engine::SceneObject* claw = nullptr;
    armManager* arm = nullptr;

    explicit ClawRig(armManager::ARM_TYPE type = armManager::ARM_TYPE::NORMAL,
                     game::StageArmDownLimitType depthType = game::StageArmDownLimitType::DEF_VAL,
                     float depth = -1.0f, const std::string& sceneJson = cabinetScene())
        : scene(sceneJson) {
        e.addModule(std::make_unique<engine::PhysicsModule>());
        scene.load();
        cabinet = scene.object("/Cabinet");
        claw = scene.object("/Cabinet/Claw");
        arm = scene.get<armManager>("/Cabinet/Claw");
        arm->SetArmDownLimit(depthType, depth);
        arm->SetArmType(type);
    }

    engine::SceneObject* body() const { return arm->armBody.get(); }
    double now() const { return e.time().gameTime(); }
    void frame() { e.runFrame(kFrame); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void seconds(double s) { frames(int(s / kFrame + 0.5)); }
    // Runs frames until pred holds (checked after each frame); false after maxSeconds.
    bool runUntil(const std::function<bool()>& pred, double maxSeconds = 60) {
        for (int i = 0; i < int(maxSeconds / kFrame); ++i) {
            frame();
            if (pred()) return true;
        }
        return false;
    }
    std::vector<armHandManager*> hands() const {
        std::vector<armHandManager*> out;
        for (auto& o : arm->armObj) out.push_back(o->getComponent<armHandManager>());
        return out;
    }
    // A static box (tagged as given) in world space.
    engine::SceneObject* box(const std::string& name, glm::vec3 center, glm::vec3 size,
                             const std::string& tag = "Untagged") {
        auto* o = e.scene().createObject(name);
        o->setTag(tag);
        o->setLocalPosition(center);
        o->addComponent<engine::BoxCollider>()->size = size;
        return o;
    }
    // Moves the claw sideways and away for the given times, then drops it.
    void aim(double sideSeconds, double awaySeconds) {
        arm->OnLeftButtonDown();
        seconds(sideSeconds);
        arm->OnLeftButtonUp();
        frame();
        arm->OnBackButtonDown();
        seconds(awaySeconds);
        arm->OnBackButtonUp();
    }
};

}  // namespace clawtest
