// The claw in miniature: two fingers on motorised hinges hang from a carriage that is driven
// down and up by setting its velocity. They close on a box by friction alone and lift it, or
// lose it when the box is heavier than the motors can squeeze.
#include "physics_fixture.h"

namespace phystest {
namespace {

struct Grip {
    float prizeMass;
    float motorForce;
    bool clawFreezes;  // hold the fingers with freeze axes the way the game's hands do
};

struct GripResult {
    float lifted;        // the box's height above its start at the top of the lift
    float carriageRise;  // how far the carriage rose
    float fingerAngle;   // the left finger's hinge angle while holding
};

class GripperTest : public PhysicsTest {
  protected:
    SceneObject* carriage = nullptr;
    SceneObject* fingers[2] = {};
    SceneObject* prize = nullptr;

    void build(const Grip& g) {
        floor()->getComponent<BoxCollider>()->friction = 0.5f;
        carriage = box("Carriage", {0, 4.2f, 0}, {1.0f, 0.4f, 1.0f}, 50);
        auto* crb = carriage->getComponent<RigidBody>();
        crb->useGravity = false;
        crb->freezePosition(true, false, true);
        crb->freezeRotation(true, true, true);
        for (int side = 0; side < 2; ++side) {
            float x = side == 0 ? -1.1f : 1.1f;
            SceneObject* f = object(side == 0 ? "FingerL" : "FingerR", {x, 4.0f, 0}, carriage);
            auto* rb = f->addComponent<RigidBody>();
            rb->mass = 0.3f;
            auto* plate = f->addComponent<BoxCollider>();
            plate->size = {0.2f, 2.2f, 1.0f};
            plate->center = {0, -1.1f, 0};
            plate->friction = 1.0f;
            auto* h = f->addComponent<HingeJoint>();
            h->connectedBody = crb;
            h->axis = {0, 0, side == 0 ? 1.0f : -1.0f};  // positive angles close
            h->useLimits = true;
            h->limits = {-5, 40};
            h->motor = {20, g.motorForce, false};
            if (g.clawFreezes) {
                // Turning about the pivot while the position is held needs the centre there.
                rb->autoCenterOfMass = false;
                rb->freezePosition(false, true, false);
                rb->freezeRotation(true, true, true);
            }
            fingers[side] = f;
        }
        prize = box("Prize", {0, 0.5f, 0}, {1.4f, 1.0f, 1.0f}, g.prizeMass);
        prize->getComponent<BoxCollider>()->friction = 1.0f;
    }

    void drive(glm::vec3 v, double s) {
        auto* crb = carriage->getComponent<RigidBody>();
        for (int i = 0; i < int(s / 0.02 + 0.5); ++i) {
            crb->setVelocity(v);
            ticks(1);
        }
    }

    void eachFinger(const std::function<void(RigidBody&, HingeJoint&)>& fn) {
        for (SceneObject* f : fingers)
            fn(*f->getComponent<RigidBody>(), *f->getComponent<HingeJoint>());
    }

    GripResult run(const Grip& g) {
        build(g);
        seconds(0.5);  // settle
        float startY = prize->position().y;
        drive({0, -2, 0}, 0.7);  // pivots from 4.0 down to 2.6: tips 0.4 above the floor
        drive({0, 0, 0}, 0.1);
        eachFinger([&](RigidBody& rb, HingeJoint& h) {
            if (g.clawFreezes) {
                rb.freezePosition(true, true, true);
                rb.freezeRotation(false, false, false);
            }
            h.useMotor = true;
        });
        drive({0, 0, 0}, 1.5);  // close and squeeze
        eachFinger([&](RigidBody& rb, HingeJoint&) {
            if (g.clawFreezes) {
                rb.freezePosition(false, true, false);
                rb.freezeRotation(false, false, false);
            }
        });
        float liftStart = carriage->position().y;
        drive({0, 2, 0}, 1.5);  // lift by 3
        GripResult r;
        r.lifted = prize->position().y - startY;
        r.carriageRise = carriage->position().y - liftStart;
        r.fingerAngle = fingers[0]->getComponent<HingeJoint>()->angle();
        return r;
    }
};

TEST_F(GripperTest, GripsAndLiftsALightBox) {
    GripResult r = run({0.5f, 50, false});
    EXPECT_NEAR(r.carriageRise, 3.0f, 0.1f);
    EXPECT_GT(r.lifted, 2.7f) << "carried up with the carriage";
    EXPECT_GT(r.fingerAngle, 3.0f) << "closed on it";
    EXPECT_LT(r.fingerAngle, 20.0f) << "stopped by the box, not by the limit";
    EXPECT_NEAR(prize->position().x, 0.0f, 0.2f) << "held between the fingers";
    // And holds it while hanging.
    drive({0, 0, 0}, 2.0);
    EXPECT_GT(prize->position().y - 0.5f, 2.7f);
}

TEST_F(GripperTest, LetsAHeavyBoxSlipThatItsMotorsCannotHold) {
    GripResult r = run({5.0f, 50, false});
    EXPECT_NEAR(r.carriageRise, 3.0f, 0.15f) << "the carriage still rises";
    EXPECT_LT(r.lifted, 0.3f) << "the box stays on the floor";
    EXPECT_GT(r.fingerAngle, 20.0f) << "the fingers slid off it and closed";
}

TEST_F(GripperTest, MotorForceDecidesWhatTheClawsFreezePatternHolds) {
    // The game's hands: frozen in height and turning only while closing, so they ride with the
    // carriage; the giant claw's force (300) holds what the normal one (50) drops.
    struct Case {
        float mass, force;
        bool lifts;
    };
    const Case cases[] = {
        {0.2f, 50, true}, {1.0f, 50, false}, {1.0f, 300, true}, {5.0f, 300, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mass " << c.mass << " force " << c.force);
        scene = &engine.resetScene("Gripper");
        GripResult r = run({c.mass, c.force, true});
        EXPECT_NEAR(r.carriageRise, 3.0f, 0.15f);
        if (c.lifts) {
            EXPECT_GT(r.lifted, 2.8f);
            drive({0, 0, 0}, 2.0);
            EXPECT_GT(prize->position().y - 0.5f, 2.8f) << "and keeps holding it";
        } else {
            EXPECT_LT(r.lifted, 0.3f);
        }
    }
}

}  // namespace
}  // namespace phystest
