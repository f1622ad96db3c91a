#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "device_scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/rigid_body.h"
#include "game/ButtonManager.h"
#include "game/ItemBoxCatchManager.h"
#include "game/caseManger.h"

namespace devtest {
namespace {

// The shipped case and push button, wired as a stage wires them.
const std::string kCase = R"(
    { "name": "Floor", "position": [0, -0.5, 0],
      "components": [ { "class": "BoxCollider", "size": [30, 1, 30] } ] },
    { "template": "devices/Case", "name": "Case", "position": [0, 0, 0],
      "components": [ { "class": "caseManger", "buttonObj": "/Button" } ] },
    { "template": "devices/PushButton", "name": "Button", "position": [8, 0, 0] })";

TEST(Case, StaysShutUntilItsButtonIsHitThenSwingsOpenToNinetyFive) {
    DeviceScene s(kCase);
    auto* hinge = s.get<engine::HingeJoint>("/Case/Lid");
    const float lower = hinge->limits.min;
    s.seconds(2.0);
    EXPECT_NEAR(hinge->angle(), 0.0f, 2.0f) << "held shut";
    s.get<game::ButtonManager>("/Button")->onButtonAction();
    EXPECT_TRUE(hinge->useMotor);
    EXPECT_FLOAT_EQ(hinge->limits.max, 95.0f);
    EXPECT_FLOAT_EQ(hinge->limits.min, lower);
    float widest = 0;
    for (int i = 0; i < 240; ++i) {
        s.frame();
        widest = std::max(widest, hinge->angle());
    }
    EXPECT_NEAR(hinge->angle(), 95.0f, 4.0f) << "open as far as the limit";
    EXPECT_LT(widest, 100.0f);
    // The lid is up out of the way: its front edge is above the case.
    EXPECT_GT(s.object("/Case/Lid")->transformPoint({0, 0, -4.4f}).y, 8.0f);
    s.get<game::ButtonManager>("/Button")->onButtonAction();
    s.seconds(1.0);
    EXPECT_NEAR(hinge->angle(), 95.0f, 4.0f) << "a second hit keeps it open";
}

// A catch zone over a floor; the boxed dinosaur (a scaled child of the box) and the free one
// (no body, so its pose stays as set). Boxes named as given drop into the zone.
std::string catchScene(const std::string& firstName) {
    return R"(
    { "name": "Pallet", "position": [0, -0.5, 0],
      "components": [ { "class": "BoxCollider", "size": [30, 1, 30] } ] },
    { "name": "Zone", "position": [0, 1, 0],
      "components": [ { "class": "BoxCollider", "isTrigger": true, "size": [4, 2, 4] },
        { "class": "ItemBoxCatchManager", "boxObject": "/Box", "tyrano": "/Box/Dino",
          "tyrano_sub": "/Free", "floor": "/Pallet" } ] },
    { "name": "Box", "position": [0, 6, 0], "rotation": [0, 30, 0], "scale": [1.5, 1.5, 1.5],
      "components": [ { "class": "RigidBody", "mass": 0.5 } ],
      "children": [
        { "name": ")" +
           firstName + R"(", "components": [ { "class": "BoxCollider", "size": [1, 1, 1] } ] },
        { "name": "Dino", "position": [0.2, -0.1, 0], "rotation": [0, 10, 0],
          "scale": [0.8, 0.8, 0.8] } ] },
    { "name": "Free", "active": false, "position": [20, 0, 20] },
    { "name": "Cube_box", "position": [1, 12, 1],
      "components": [ { "class": "RigidBody", "mass": 0.5 },
                      { "class": "BoxCollider", "size": [1, 1, 1] } ] })";
}

TEST(BoxCatch, TheFirstCubeBoxFreesTheDinosaurInItsPoseAndWorldScale) {
    DeviceScene s(catchScene("Cube_box"));
    auto* zone = s.get<game::ItemBoxCatchManager>("/Zone");
    engine::SceneObject* dino = s.object("/Box/Dino");
    engine::SceneObject* free = s.object("/Free");
    // Where the boxed dinosaur is at the moment its box enters.
    glm::vec3 pos{0.0f}, scale{0.0f};
    glm::quat rot{1, 0, 0, 0};
    ASSERT_GT(s.framesUntil(
                  [&] {
                      if (!zone->onTrigger) {
                          pos = dino->position();
                          rot = dino->rotation();
                          scale = dino->lossyScale();
                      }
                      return zone->onTrigger;
                  },
                  120),
              0);
    EXPECT_TRUE(free->activeSelf());
    EXPECT_FALSE(s.object("/Box")->activeSelf());
    EXPECT_FALSE(s.object("/Pallet")->activeSelf());
    EXPECT_NEAR(glm::length(free->position() - pos), 0.0f, 0.3f);
    EXPECT_NEAR(std::abs(glm::dot(free->rotation(), rot)), 1.0f, 1e-3f);
    EXPECT_NEAR(free->localScale().x, 1.2f, 1e-4f);
    EXPECT_NEAR(free->localScale().y, 1.2f, 1e-4f);
    EXPECT_NEAR(free->localScale().z, 1.2f, 1e-4f);
    EXPECT_NE(free->position(), glm::vec3(20, 0, 20));

    // A second box of that name comes through the zone later: nothing changes.
    const glm::vec3 freedAt = free->position();
    s.seconds(1.5);
    EXPECT_EQ(free->position(), freedAt);
    EXPECT_TRUE(free->activeSelf());
}

TEST(BoxCatch, AnObjectOfAnyOtherNameNeverTriggersIt) {
    DeviceScene s(catchScene("Crate"));
    s.object("/Cube_box")->setActive(false);
    s.seconds(2.0);  // the box falls through the zone onto the floor
    EXPECT_FALSE(s.get<game::ItemBoxCatchManager>("/Zone")->onTrigger);
    EXPECT_FALSE(s.object("/Free")->activeSelf());
    EXPECT_TRUE(s.object("/Box")->activeSelf());
    EXPECT_TRUE(s.object("/Pallet")->activeSelf());
    EXPECT_LT(s.object("/Box")->position().y, 2.0f) << "it did go through the zone";
}

}  // namespace
}  // namespace devtest
