#include <gtest/gtest.h>

#include "claw_rig.h"

namespace clawtest {
namespace {

// A prize-like box on the floor, 4 units right of the claw's home.
engine::SceneObject* prize(ClawRig& rig, float mass, glm::vec3 size) {
    auto* o = rig.e.scene().createObject("Prize");
    o->setTag("Item");
    o->setLocalPosition({26, size.y * 0.5f, -4});
    auto* rb = o->addComponent<engine::RigidBody>();
    rb->mass = mass;
    auto* box = o->addComponent<engine::BoxCollider>();
    box->size = size;
    box->friction = 0.8f;
    return o;
}

struct GripCase {
    float mass;
    bool lifted;
};

class ClawGrip : public ::testing::TestWithParam<GripCase> {};

TEST_P(ClawGrip, LiftsALightPrizeAndNotAHeavyOne) {
    ClawRig rig;
    // About a bear's size (3 across).
    const float size = 3.0f;
    auto* p = prize(rig, GetParam().mass, {size, size, size});
    rig.seconds(0.5);
    rig.aim(0.5, 0);
    ASSERT_TRUE(rig.runUntil([&] { return rig.arm->status == Status::RETURN_HOME; }, 20));
    // The claw is back at its starting height, 13 above the floor.
    const float height = p->position().y;
    if (GetParam().lifted)
        EXPECT_GT(height, 8.0f);
    else  // still on the floor, at most tipped onto an edge
        EXPECT_LT(height, size * 0.71f);
}

INSTANTIATE_TEST_SUITE_P(Masses, ClawGrip,
                         ::testing::Values(GripCase{0.5f, true}, GripCase{1.0f, true},
                                           GripCase{40.0f, false}));

}  // namespace
}  // namespace clawtest
