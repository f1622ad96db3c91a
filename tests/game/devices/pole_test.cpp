#include <gtest/gtest.h>

#include "device_scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "game/PoleManager.h"

namespace devtest {
namespace {

// The shipped pole (6 long, centre at y = 0) and a carrier body moving at a set velocity with
// a part hanging from it that carries its own body and the given tag, resting on the pole's top.
std::string poleScene(const std::string& tag) {
    return R"(
    { "template": "devices/Pole", "name": "Pole", "position": [0, 0, 0] },
    { "name": "Carrier", "position": [0, 5, 0],
      "components": [ { "class": "RigidBody", "mass": 20, "useGravity": false,
                        "sleepLinearThreshold": 0, "sleepAngularThreshold": 0,
                        "freezeRotationX": true, "freezeRotationY": true, "freezeRotationZ": true } ],
      "children": [
        { "name": "Finger", "tag": ")" +
           tag + R"(", "position": [0, -1.6, 0],
          "components": [ { "class": "RigidBody", "mass": 1, "useGravity": false,
              "freezePositionX": true, "freezePositionY": true, "freezePositionZ": true,
              "freezeRotationX": true, "freezeRotationY": true, "freezeRotationZ": true },
            { "class": "BoxCollider", "size": [1.2, 0.4, 1.2] } ] } ] })";
}

// Drives the carrier at a fixed velocity before every physics step.
struct Drive : engine::Component {
    engine::RigidBody* body = nullptr;
    glm::vec3 v{0.0f};
    void onFixedUpdate() override { body->setVelocity(v); }
};

struct PoleRig {
    DeviceScene s;
    engine::SceneObject* pole;
    engine::RigidBody* poleBody;
    Drive* drive;
    explicit PoleRig(const std::string& tag) : s(poleScene(tag)) {
        pole = s.object("/Pole");
        poleBody = s.get<engine::RigidBody>("/Pole");
        drive = s.object("/Carrier")->addComponent<Drive>();
        drive->body = s.get<engine::RigidBody>("/Carrier");
    }
    void tick() { s.frame(engine::Time::kFixedStep); }
};

TEST(Pole, SinksWithAClawPushingDown) {
    PoleRig r("arm");
    r.drive->v = {0, -3, 0};
    for (int i = 0; i < 50; ++i) r.tick();
    EXPECT_LT(r.pole->position().y, -0.8f) << "pushed down about as far as the claw went";
    EXPECT_NEAR(r.poleBody->velocity().y, -3.0f, 0.3f);
    EXPECT_NEAR(r.pole->position().x, 0.0f, 1e-3f);
}

TEST(Pole, ARisingClawStopsThePoleDeadInEveryStepOfContact) {
    PoleRig r("arm");
    r.drive->v = {0, -3, 0};
    for (int i = 0; i < 30; ++i) r.tick();
    // The claw turns round and goes up while still touching: the pole stays where it is.
    r.drive->v = {0, 0.05f, 0};
    r.tick();
    const float at = r.pole->position().y;
    for (int i = 0; i < 20; ++i) {
        r.tick();
        EXPECT_NEAR(r.poleBody->velocity().y, 0.0f, 1e-4f) << "step " << i;
        // Only the overlap the claw pressed in is worked out; left moving it would go on ~0.6.
        EXPECT_NEAR(r.pole->position().y, at, 0.06f) << "step " << i;
    }
}

TEST(Pole, APrizeRestingOnItDoesNotPushItDown) {
    DeviceScene s(R"({ "template": "devices/Pole", "name": "Pole", "position": [0, 0, 0] },
      { "name": "Prize", "position": [0, 3.6, 0],
        "components": [ { "class": "RigidBody", "mass": 1.0 },
                        { "class": "BoxCollider", "size": [1, 1, 1] } ] })");
    s.seconds(3.0);
    EXPECT_NEAR(s.object("/Pole")->position().y, 0.0f, 0.05f);
    EXPECT_NEAR(s.object("/Prize")->position().y, 3.5f, 0.1f) << "it rests on the top";
}

}  // namespace
}  // namespace devtest
