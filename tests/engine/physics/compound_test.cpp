// Compound bodies: kept while they tumble, made again when a part really changes.
#include <btBulletDynamicsCommon.h>

#include "physics_fixture.h"

namespace phystest {
namespace {

// A mark on the Bullet objects: a body or hinge made again comes without it.
constexpr int kMark = 4242;

void mark(RigidBody& rb) {
    rb.bulletBody()->setUserIndex3(kMark);
}
bool marked(const RigidBody& rb) {
    return rb.bulletBody() && rb.bulletBody()->getUserIndex3() == kMark;
}

TEST_F(PhysicsTest, TumblingCompoundPrizeKeepsItsBodyAndHinge) {
    floor();
    // A prize of three parts, one two levels down, with a flap hinged to it.
    SceneObject* prize = object("Prize", {0, 3, 0});
    prize->setEulerAngles({30, 20, 10});
    auto* rb = prize->addComponent<RigidBody>();
    box("Torso", {0, 3, 0}, {1, 0.6f, 0.6f}, 0, prize);
    SceneObject* neck = object("Neck", {0, 3.3f, 0}, prize);
    object("Head", {0, 3.55f, 0}, neck)->addComponent<SphereCollider>()->radius = 0.3f;
    SceneObject* flap = box("Flap", {0.7f, 3, 0}, {0.4f, 0.1f, 0.5f}, 0.1f, prize);
    flap->getComponent<BoxCollider>()->center = {0.2f, 0, 0};
    auto* hinge = flap->addComponent<HingeJoint>();
    hinge->connectedBody = rb;
    hinge->axis = {0, 0, 1};
    const glm::vec3 hingeOnPrize = prize->inverseTransformPoint(flap->position());
    rb->setVelocity({3, 2, 1});
    rb->setAngularVelocity({4, 7, 3});
    ticks(1);
    ASSERT_TRUE(rb->bulletBody());
    btRigidBody* flapBody = flap->getComponent<RigidBody>()->bulletBody();
    ASSERT_EQ(flapBody->getNumConstraintRefs(), 1);
    mark(*rb);
    flapBody->getConstraintRef(0)->setUserConstraintId(kMark);

    const glm::quat start = prize->rotation();
    float turned = 0, drift = 0;
    for (int i = 0; i < 100; ++i) {
        ticks(1);
        turned =
            std::max(turned, glm::degrees(glm::angle(glm::inverse(start) * prize->rotation())));
        drift = std::max(
            drift, glm::length(prize->inverseTransformPoint(flap->position()) - hingeOnPrize));
    }
    EXPECT_GT(turned, 90.0f) << "it really tumbled";
    EXPECT_TRUE(marked(*rb)) << "the same Bullet body after 100 ticks";
    ASSERT_EQ(flapBody, flap->getComponent<RigidBody>()->bulletBody());
    ASSERT_EQ(flapBody->getNumConstraintRefs(), 1);
    EXPECT_EQ(flapBody->getConstraintRef(0)->getUserConstraintId(), kMark) << "the same hinge";
    EXPECT_LT(drift, 0.05f) << "the flap stayed on its hinge";
}

TEST_F(PhysicsTest, CompoundIsMadeAgainOnlyWhenAPartChanges) {
    // A stool: a seat on the body's object and a leg on a frame below it; rotation frozen so it
    // stands on the leg. Its resting height shows where the leg's shape is.
    struct Case {
        const char* edit;
        bool kept;
        float restHeight;
    };
    const Case cases[] = {
        {"nothing", true, 1.1f},           {"leg rewritten unchanged", true, 1.1f},
        {"stool teleported", true, 1.1f},  {"leg moved down", false, 1.6f},
        {"frame moved down", false, 1.6f}, {"leg scaled", false, 1.6f},
        {"leg resized", false, 1.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        scene = &engine.resetScene("Stool");
        floor();
        SceneObject* stool = box("Stool", {0, 3, 0}, {2, 0.2f, 2}, 1);
        auto* rb = stool->getComponent<RigidBody>();
        rb->freezeRotation(true, true, true);
        SceneObject* frame = object("Frame", {0, 3, 0}, stool);
        SceneObject* leg = box("Leg", {0, 2.4f, 0}, {0.4f, 1, 0.4f}, 0, frame);
        ticks(1);
        mark(*rb);

        const std::string edit = c.edit;
        if (edit == "leg rewritten unchanged") leg->setLocalPosition(leg->localPosition());
        if (edit == "stool teleported") stool->setPosition({3, 3, 0});
        if (edit == "leg moved down") leg->setLocalPosition({0, -1.1f, 0});
        if (edit == "frame moved down") frame->setLocalPosition({0, -0.5f, 0});
        if (edit == "leg scaled") leg->setLocalScale({1, 2, 1});
        if (edit == "leg resized") leg->getComponent<BoxCollider>()->size.y = 2;
        seconds(2);
        EXPECT_EQ(marked(*rb), c.kept);
        EXPECT_NEAR(stool->position().y, c.restHeight, 0.03f);
        EXPECT_NEAR(stool->position().x, edit == "stool teleported" ? 3.0f : 0.0f, 0.03f);
    }
}

}  // namespace
}  // namespace phystest
