// Hinge joints: motors at their target speed, limits, motor strength against a load.
#include "physics_fixture.h"

namespace phystest {
namespace {

// A bar from the hinge at its object's origin out along +x, turning about +z.
struct Bar {
    SceneObject* object;
    RigidBody* body;
    HingeJoint* hinge;
};

class HingeTest : public PhysicsTest {
  protected:
    Bar bar(float mass, bool gravity, RigidBody* connected = nullptr) {
        SceneObject* o = object("Bar", {0, 5, 0});
        auto* rb = o->addComponent<RigidBody>();
        rb->mass = mass;
        rb->useGravity = gravity;
        auto* c = o->addComponent<BoxCollider>();
        c->size = {2, 0.2f, 0.2f};
        c->center = {1, 0, 0};
        auto* h = o->addComponent<HingeJoint>();
        h->axis = {0, 0, 1};
        h->connectedBody = connected;
        return {o, rb, h};
    }
};

TEST_F(HingeTest, MotorTurnsAtTargetVelocityAndStopsAtTheLimit) {
    Bar b = bar(1, false);
    b.hinge->useMotor = true;
    b.hinge->motor = {30, 100, false};
    b.hinge->useLimits = true;
    b.hinge->limits = {-10, 45};
    seconds(1);
    EXPECT_NEAR(b.hinge->velocity(), 30.0f, 1.0f);
    EXPECT_NEAR(b.hinge->angle(), 30.0f, 2.0f);
    // The far end rose: positive angles turn +x towards +y about +z.
    glm::vec3 tip = b.object->transformPoint({2, 0, 0});
    EXPECT_NEAR(tip.y - 5.0f, 2.0f * std::sin(glm::radians(b.hinge->angle())), 0.05f);
    EXPECT_NEAR(glm::length(b.object->position() - glm::vec3(0, 5, 0)), 0.0f, 0.02f)
        << "it turns about the anchor";
    seconds(1.5);
    EXPECT_NEAR(b.hinge->angle(), 45.0f, 1.5f) << "held at the upper limit";
    EXPECT_NEAR(b.hinge->velocity(), 0.0f, 1.0f);

    // Reversed, it runs down to the lower limit.
    b.hinge->motor.targetVelocity = -60;
    seconds(1.5);
    EXPECT_NEAR(b.hinge->angle(), -10.0f, 1.5f);
}

TEST_F(HingeTest, MotorLiftsAHeavyBarOnlyWhenStrongEnough) {
    // 5 kg with its centre 1 unit out: 49 N m of weight at the horizontal.
    struct Case {
        float force;
        bool lifts;
    };
    for (Case c : {Case{20, false}, Case{45, false}, Case{120, true}, Case{300, true}}) {
        SCOPED_TRACE(c.force);
        scene = &engine.resetScene("Hinge");
        Bar b = bar(5, true);
        b.hinge->useMotor = true;
        b.hinge->motor = {30, c.force, false};
        b.hinge->useLimits = true;
        b.hinge->limits = {-80, 60};
        seconds(2);
        if (c.lifts)
            EXPECT_GT(b.hinge->angle(), 40.0f);
        else
            EXPECT_LT(b.hinge->angle(), -5.0f);
    }
}

TEST_F(HingeTest, ConnectedBodyCarriesTheHinge) {
    SceneObject* base = box("Base", {0, 5, 0}, {0.5f, 0.5f, 0.5f}, 3);
    auto* brb = base->getComponent<RigidBody>();
    brb->useGravity = false;
    brb->freezeRotation(true, true, true);
    Bar b = bar(1, false, brb);
    b.hinge->useMotor = true;
    b.hinge->motor = {20, 50, false};
    for (int i = 0; i < 50; ++i) {
        brb->setVelocity({0, -2, 0});
        ticks(1);
    }
    EXPECT_NEAR(base->position().y, 3.0f, 0.1f);
    EXPECT_NEAR(b.object->position().y, base->position().y, 0.05f) << "the bar went with it";
    EXPECT_NEAR(b.hinge->angle(), 20.0f, 2.0f);
}

TEST_F(HingeTest, DestroyedConnectedBodyTakesTheHingeDown) {
    SceneObject* base = box("Base", {0, 5, 0}, {0.5f, 0.5f, 0.5f}, 3);
    auto* brb = base->getComponent<RigidBody>();
    brb->useGravity = false;
    brb->isKinematic = true;
    Bar b = bar(1, true, brb);
    b.hinge->useLimits = true;  // held out level while the base holds it
    b.hinge->limits = {-1, 1};
    seconds(0.5);
    ASSERT_NEAR(b.object->position().y, 5.0f, 0.05f) << "held up by the base";
    ASSERT_NEAR(b.body->velocity().y, 0.0f, 0.1f);
    base->destroy();
    EXPECT_EQ(b.hinge->connectedBody.get(), nullptr);
    const float y0 = b.object->position().y;
    seconds(0.5);
    // Neither held by the freed body nor pinned to the world in its place: it falls freely.
    EXPECT_NEAR(b.body->velocity().y, -9.81f * 0.5f, 0.3f);
    EXPECT_NEAR(b.object->position().y, y0 - 0.5f * 9.81f * 0.25f, 0.2f);
}

TEST_F(HingeTest, FreeSpinMotorDoesNotBrake) {
    Bar b = bar(1, false);
    b.hinge->useMotor = true;
    b.hinge->motor = {10, 100, true};
    // Spinning about the hinge: the centre, 1 unit out, moves with it.
    b.body->setAngularVelocity({0, 0, glm::radians(90.0f)});
    b.body->setVelocity({0, glm::radians(90.0f), 0});
    seconds(0.5);
    EXPECT_GT(b.hinge->velocity(), 80.0f) << "faster than the target: left to spin";
    b.hinge->motor.freeSpin = false;
    seconds(0.5);
    EXPECT_NEAR(b.hinge->velocity(), 10.0f, 1.0f) << "a braking motor holds the target";
}

TEST_F(HingeTest, AngleSurvivesDeactivation) {
    Bar b = bar(1, false);
    b.hinge->useMotor = true;
    b.hinge->motor = {30, 100, false};
    seconds(1);
    float before = b.hinge->angle();
    b.object->setActive(false);
    seconds(0.5);
    b.object->setActive(true);
    ticks(1);
    EXPECT_NEAR(b.hinge->angle(), before + 0.6f, 1.0f) << "measured from the original pose";
}

}  // namespace
}  // namespace phystest
