// Rigid bodies: falling and resting, freeze axes, kinematic carriers, teleports, compounds.
#include <glm/gtc/quaternion.hpp>

#include "physics_fixture.h"

namespace phystest {
namespace {

// Steps small physics scenes tick by tick and checks where the bodies end up. The fixture tests
// build their objects, advance the world with ticks or seconds, and compare positions, rotations
// or velocities with values worked out from sizes, speeds and the 0.02 s tick. Velocities, forces
// and kinematic targets are written between ticks, so what is set before a tick decides what that
// tick shows. The determinism test needs no fixture: it runs one pile in two separate engines and
// wants exactly equal positions.
TEST_F(PhysicsTest, DroppedBoxComesToRestOnTheFloor) {
    floor();
    SceneObject* b = box("Box", {0, 3, 0}, {1, 1, 1}, 1);
    b->setEulerAngles({0, 30, 0});
    auto* rb = b->getComponent<RigidBody>();
    seconds(0.3);
    EXPECT_LT(b->position().y, 3.0f) << "it falls";
    seconds(3);
    EXPECT_NEAR(b->position().y, 0.5f, 0.03f);
    EXPECT_LT(glm::length(rb->velocity()), 0.05f);
    EXPECT_NEAR(b->position().x, 0.0f, 1e-3f);
    EXPECT_NEAR(b->eulerAngles().y, 30.0f, 0.5f) << "a flat drop does not spin it";
}

TEST_F(PhysicsTest, FrozenHeightStaysExactWhilePushed) {
    floor();
    SceneObject* b = box("Slider", {0, 2, 0}, {1, 1, 1}, 1);
    auto* rb = b->getComponent<RigidBody>();
    rb->freezePositionY = true;
    SceneObject* hammer = ball("Hammer", {-4, 3.2f, 0}, 0.5f, 5);
    hammer->getComponent<RigidBody>()->useGravity = false;
    // The hammer has 3 units to cover before it touches the box (from -4 to -0.5, less its radius
    // of 0.5). It arrives after about 0.375 s at y = 2.26, still moving down, so it pushes on the
    // frozen axis as well as sideways.
    hammer->getComponent<RigidBody>()->setVelocity({8, -2.5f, 0});
    for (int i = 0; i < 100; ++i) {
        // Added anew before each tick because a force lasts for one tick only. The -200 must be
        // cancelled completely, while the 5 along z stays free to move the box.
        rb->addForce({0, -200, 5});
        ticks(1);
        ASSERT_EQ(b->position().y, 2.0f) << "tick " << i;
    }
    EXPECT_GT(b->position().x, 0.3f) << "pushed sideways by the hammer";
    EXPECT_GT(b->position().z, 0.3f) << "pushed by its own force";
}

TEST_F(PhysicsTest, FrozenRotationStaysUnrotated) {
    floor();
    SceneObject* b = box("Stiff", {0, 0.5f, 0}, {1, 1, 1}, 1);
    auto* rb = b->getComponent<RigidBody>();
    rb->freezeRotation(true, true, true);
    // Hit off-centre: a free box would spin.
    SceneObject* hammer = ball("Hammer", {-4, 0.9f, 0.4f}, 0.3f, 5);
    hammer->getComponent<RigidBody>()->useGravity = false;
    hammer->getComponent<RigidBody>()->setVelocity({10, 0, 0});
    for (int i = 0; i < 80; ++i) {
        ticks(1);
        glm::quat q = b->rotation();
        // glm::quat takes w first, so this is the identity; the exact comparison leaves no room
        // for drift.
        ASSERT_EQ(q, glm::quat(1, 0, 0, 0)) << "tick " << i;
    }
    EXPECT_GT(b->position().x, 0.2f);
}

TEST_F(PhysicsTest, FrozenAxesRideWithTheCarrierAbove) {
    SceneObject* carrier = box("Carrier", {0, 5, 0}, {1, 0.2f, 1}, 1);
    auto* crb = carrier->getComponent<RigidBody>();
    crb->useGravity = false;
    crb->freezeRotation(true, true, true);
    SceneObject* part = box("Part", {2, 3, 0}, {0.5f, 0.5f, 0.5f}, 1, carrier);
    // The part has a body of its own and gravity still pulls at it. Only the frozen y holds it up,
    // and that height has to count from the carrier, not from the world.
    part->getComponent<RigidBody>()->freezePosition(false, true, false);
    seconds(0.1);
    float gap = carrier->position().y - part->position().y;
    for (int i = 0; i < 50; ++i) {
        // Written again each tick to keep the speed steady: 50 ticks of 0.02 s at 2 units/s lower
        // the carrier from 5 to 3.
        crb->setVelocity({0, -2, 0});
        ticks(1);
    }
    EXPECT_NEAR(carrier->position().y, 3.0f, 0.05f);
    EXPECT_NEAR(carrier->position().y - part->position().y, gap, 1e-3f)
        << "the frozen height follows the body above";
}

TEST_F(PhysicsTest, KinematicTurntableCarriesABox) {
    SceneObject* table = box("Table", {0, 0, 0}, {8, 0.5f, 8}, 1);
    table->getComponent<RigidBody>()->isKinematic = true;
    table->getComponent<BoxCollider>()->friction = 1.0f;
    // The box rests at 0.25 + 0.5 = 0.75. It starts 0.01 higher so that the shapes do not overlap,
    // and settles before the table turns.
    SceneObject* b = box("Box", {2.5f, 0.76f, 0}, {1, 1, 1}, 1);
    seconds(0.5);
    auto* trb = table->getComponent<RigidBody>();
    // 45 degrees per second about +y for 2 s.
    for (int i = 0; i < 100; ++i) {
        glm::quat step = glm::angleAxis(glm::radians(45.0f * 0.02f), glm::vec3(0, 1, 0));
        // The target builds on the current rotation, so the tick must run before the next target
        // is computed. 0.9 degrees a tick make 90 after 100 ticks.
        trb->moveRotation(step * table->rotation());
        ticks(1);
    }
    EXPECT_NEAR(table->eulerAngles().y, 90.0f, 0.1f);
    glm::vec3 p = b->position();
    // A positive turn about +y takes +x towards -z, hence the minus: the box goes from (2.5, 0) to
    // about (0, -2.5) in x and z, which reads as 90 degrees.
    float angle = glm::degrees(std::atan2(-p.z, p.x));
    EXPECT_NEAR(angle, 90.0f, 8.0f) << "the box went round with the table";
    EXPECT_NEAR(glm::length(glm::vec2(p.x, p.z)), 2.5f, 0.3f);
    EXPECT_NEAR(p.y, 0.75f, 0.05f);
}

TEST_F(PhysicsTest, KinematicElevatorCarriesABox) {
    SceneObject* lift = box("Lift", {0, 0, 0}, {4, 0.5f, 4}, 1);
    auto* lrb = lift->getComponent<RigidBody>();
    lrb->isKinematic = true;
    SceneObject* b = box("Box", {0.5f, 0.76f, 0}, {1, 1, 1}, 1);
    seconds(0.5);
    for (int i = 0; i < 100; ++i) {
        lrb->movePosition(lift->position() + glm::vec3(0, 1.5f * 0.02f, 0));
        ticks(1);
    }
    EXPECT_NEAR(lift->position().y, 3.0f, 1e-3f);
    EXPECT_NEAR(b->position().y, 3.75f, 0.06f) << "the box rode up";
    for (int i = 0; i < 50; ++i) {
        // On the way down nothing pushes the box: it has to fall after the lift, which sinks by
        // 0.02 a tick, 1 unit in all.
        lrb->movePosition(lift->position() - glm::vec3(0, 1.0f * 0.02f, 0));
        ticks(1);
    }
    EXPECT_NEAR(b->position().y, 2.75f, 0.08f) << "and down again";
    EXPECT_NEAR(b->position().x, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, WrittenTransformTeleportsTheBody) {
    floor();
    SceneObject* b = box("Box", {0, 0.5f, 0}, {1, 1, 1}, 1);
    seconds(0.5);
    // The body already exists and lies at rest by now, so the written position must reach it and
    // set it falling again.
    b->setPosition({5, 4, 0});
    ticks(1);
    EXPECT_NEAR(b->position().x, 5.0f, 1e-4f);
    EXPECT_LT(b->position().y, 4.0f);
    seconds(2);
    EXPECT_NEAR(b->position().y, 0.5f, 0.03f) << "it fell again from its new place";
}

TEST_F(PhysicsTest, VelocityAndImpulseMoveTheBody) {
    SceneObject* b = ball("Ball", {0, 0, 0}, 0.5f, 2);
    auto* rb = b->getComponent<RigidBody>();
    rb->useGravity = false;
    rb->setVelocity({1, 0, 0});  // before the body exists: kept until the first tick
    seconds(1);
    EXPECT_NEAR(b->position().x, 1.0f, 0.01f);
    rb->addImpulse({0, 4, 0});  // 2 units/s up for a mass of 2
    EXPECT_NEAR(rb->velocity().y, 2.0f, 1e-4f);
    rb->setAngularVelocity({0, 0, 1});
    EXPECT_NEAR(rb->angularVelocity().z, 1.0f, 1e-4f);
    seconds(1);
    EXPECT_NEAR(b->position().y, 2.0f, 0.02f);
}

TEST_F(PhysicsTest, ForceLastsOneTick) {
    SceneObject* b = ball("Ball", {0, 0, 0}, 0.5f, 1);
    auto* rb = b->getComponent<RigidBody>();
    rb->useGravity = false;
    ticks(1);
    rb->addForce({50, 0, 0});
    ticks(1);
    EXPECT_NEAR(rb->velocity().x, 50 * 0.02f, 1e-4f);
    // A force that stayed would add 1 unit/s in each of these ticks and bring the ball to 6.
    ticks(5);
    EXPECT_NEAR(rb->velocity().x, 50 * 0.02f, 1e-4f) << "no force after that tick";
}

TEST_F(PhysicsTest, ScaleChangesColliderSize) {
    floor();
    SceneObject* b = box("Big", {0, 3, 0}, {1, 1, 1}, 1);
    b->setLocalScale({2, 3, 2});
    SceneObject* s = ball("Ball", {6, 3, 0}, 0.5f, 1);
    s->setLocalScale({4, 4, 4});
    seconds(3);
    EXPECT_NEAR(b->position().y, 1.5f, 0.03f);
    EXPECT_NEAR(s->position().y, 2.0f, 0.03f);
}

TEST_F(PhysicsTest, ChildCollidersFormOneCompoundBody) {
    floor();
    // A dumbbell: one body, two boxes on child objects, a gap between them.
    SceneObject* root = object("Dumbbell", {0, 3, 0});
    root->addComponent<RigidBody>()->mass = 2;
    // A mass of 0 gives the part a collider but no body of its own, so it joins the body of its
    // parent.
    box("Left", {-1.5f, 3, 0}, {1, 1, 1}, 0, root);
    box("Right", {1.5f, 3, 0}, {1, 1, 1}, 0, root);
    seconds(3);
    EXPECT_NEAR(root->position().y, 0.5f, 0.03f);
    EXPECT_NEAR(root->findChild("Left")->position().y, 0.5f, 0.03f);
    EXPECT_NEAR(root->findChild("Right")->position().x, 1.5f, 0.02f) << "the parts keep apart";
    EXPECT_LT(glm::degrees(glm::angle(root->rotation())), 0.5f) << "balanced on its centre of mass";
}

TEST_F(PhysicsTest, DestroyedBodyLeavesTheWorld) {
    floor();
    SceneObject* lower = box("Lower", {0, 0.5f, 0}, {1, 1, 1}, 1);
    SceneObject* upper = box("Upper", {0, 1.5f, 0}, {1, 1, 1}, 1);
    seconds(1);
    EXPECT_NEAR(upper->position().y, 1.5f, 0.03f);
    lower->destroy();
    seconds(1.5);
    EXPECT_NEAR(upper->position().y, 0.5f, 0.03f) << "nothing holds it up any more";
}

TEST_F(PhysicsTest, ConvexHullFallsOntoTriangleMesh) {
    // A static ramp-free floor made of two triangles, and a falling tetrahedron-ish hull.
    SceneObject* ground = object("Ground", {0, 0, 0});
    auto* mesh = ground->addComponent<engine::MeshCollider>();
    mesh->points = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    // Both triangles are wound so that (b - a) x (c - a) points up, towards the falling hull.
    mesh->triangles = {0, 2, 1, 0, 3, 2};
    SceneObject* rock = object("Rock", {0, 3, 0});
    rock->addComponent<RigidBody>();
    auto* hull = rock->addComponent<engine::MeshCollider>();
    hull->points = {{-0.5f, -0.5f, -0.5f},
                    {0.5f, -0.5f, -0.5f},
                    {0.5f, -0.5f, 0.5f},
                    {-0.5f, -0.5f, 0.5f},
                    {0, 0.5f, 0}};
    seconds(3);
    EXPECT_NEAR(rock->position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, MeshCollidersFromPrimitiveShapes) {
    SceneObject* ground = object("Ground", {0, -0.5f, 0});
    auto* slab = ground->addComponent<engine::MeshCollider>();
    slab->primitive = "box";  // static: a triangle mesh
    slab->primitiveSize = {20, 1, 20};
    SceneObject* ball = object("Ball", {0, 3, 0});
    ball->addComponent<RigidBody>();
    auto* hull = ball->addComponent<engine::MeshCollider>();
    hull->primitive = "sphere";  // moving: its convex hull
    hull->primitiveSize = glm::vec3(1.0f);
    SceneObject* can = object("Can", {3, 3, 0});
    can->addComponent<RigidBody>();
    auto* cyl = can->addComponent<engine::MeshCollider>();
    cyl->primitive = "cylinder";
    // Sizes are full extents: the cylinder, 2 high, rests at 1, as the sphere of size 1 rests at
    // 0.5.
    cyl->primitiveSize = {1, 2, 1};
    seconds(3);
    EXPECT_NEAR(ball->position().y, 0.5f, 0.05f);
    EXPECT_NEAR(can->position().y, 1.0f, 0.05f);
    EXPECT_TRUE(slab->problem().empty());
    slab->primitive = "blob";
    EXPECT_NE(slab->problem().find("unknown primitive"), std::string::npos);
}

TEST_F(PhysicsTest, KinematicSwitchHoldsAndReleasesABody) {
    floor();
    SceneObject* b = box("Prize", {0, 4, 0}, {1, 1, 1}, 1);
    auto* rb = b->getComponent<RigidBody>();
    seconds(0.3);
    rb->isKinematic = true;
    ticks(1);
    float held = b->position().y;
    seconds(1);
    EXPECT_EQ(b->position().y, held) << "kinematic: it stays where it was";
    // The box was falling when it was switched, so that speed must be gone and not merely ignored.
    EXPECT_EQ(rb->velocity(), glm::vec3(0));
    rb->isKinematic = false;
    seconds(2);
    EXPECT_NEAR(b->position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, ACompoundBodyHeldKinematicStaysWhereItIs) {
    // Two parts of unequal size: the centre of mass lies off the object's origin. Made
    // kinematic from the start, or switched once it rests, the object must not move.
    for (bool fromStart : {true, false}) {
        SCOPED_TRACE(fromStart);
        scene = &engine.resetScene("Held");
        floor();
        SceneObject* prize = object("Prize", {1, 0.5f, 2});
        // With a yaw, offsets in the object's axes and in the world's differ, so mixing them up
        // around the centre of mass would move the object.
        prize->setEulerAngles({0, 30, 0});
        auto* rb = prize->addComponent<RigidBody>();
        rb->isKinematic = fromStart;
        box("Body", {1, 0.5f, 2}, {1, 1, 1}, 0, prize);
        object("Head", {1.2f, 1.4f, 2}, prize)->addComponent<SphereCollider>()->radius = 0.45f;
        if (!fromStart) {
            seconds(1);
            rb->isKinematic = true;
        }
        ticks(1);
        const glm::vec3 held = prize->position();
        seconds(1);
        EXPECT_TRUE(std::isfinite(prize->position().x));
        EXPECT_LT(glm::distance(prize->position(), held), 1e-5f);
        // Switched later, the prize has had a second to settle, so only the case that is kinematic
        // from the start can be held to its first position.
        if (fromStart) {
            EXPECT_LT(glm::distance(held, glm::vec3(1, 0.5f, 2)), 1e-5f);
        }
    }
}

TEST_F(PhysicsTest, ContinuousCollisionStopsASmallFastBall) {
    struct Case {
        float ccd;
        bool stopped;
    };
    for (Case c : {Case{0.0f, false}, Case{0.05f, true}}) {
        SCOPED_TRACE(c.ccd);
        scene = &engine.resetScene("Ccd");
        box("Wall", {0, 0, 0}, {0.1f, 4, 4}, 0);
        // At 3 units a tick the ball goes from -3.4 to -0.4 and then to 2.6. It touches the wall
        // only between x = -0.1 and 0.1, so no tick ends in contact and only a sweep between the
        // positions can find the wall.
        SceneObject* bullet = ball("Bullet", {-3.4f, 0, 0}, 0.05f, 0.1f);
        auto* rb = bullet->getComponent<RigidBody>();
        rb->useGravity = false;
        // A threshold of 0 leaves the sweep off; 0.05 turns it on for bodies that move further
        // than that in a tick.
        rb->ccdMotionThreshold = c.ccd;
        rb->setVelocity({150, 0, 0});  // 3 units a tick
        seconds(0.2);
        if (c.stopped)
            EXPECT_LT(bullet->position().x, 0.0f);
        else
            EXPECT_GT(bullet->position().x, 1.0f) << "tunnels through without it";
    }
}

TEST_F(PhysicsTest, ReparentedColliderJoinsItsNewBody) {
    floor();
    SceneObject* cart = box("Cart", {0, 0.5f, 0}, {1, 1, 1}, 1);
    SceneObject* roof = box("Roof", {0, 3, 0}, {2, 0.2f, 2}, 0);  // static for now
    SceneObject* pebble = ball("Pebble", {0, 4, 0}, 0.2f, 0.1f);
    // Gravity stays off until the roof has joined the cart, so the first contact on record is with
    // the roof as part of a body.
    pebble->getComponent<RigidBody>()->useGravity = false;
    auto* log = pebble->addComponent<Recorder>();
    seconds(0.5);
    roof->setParent(cart);
    pebble->getComponent<RigidBody>()->useGravity = true;
    seconds(1.5);
    ASSERT_GT(log->count("start"), 0);
    EXPECT_EQ(log->log[0].other, "Roof");
    EXPECT_EQ(log->log[0].contact.body, cart->getComponent<RigidBody>()) << "part of the cart";
    // A roof that had stayed static would be at 3 as well; the body in the contact above is what
    // shows that it joined the cart.
    EXPECT_NEAR(roof->position().y, 3.0f, 0.01f);
    EXPECT_NEAR(pebble->position().y, 3.3f, 0.02f) << "resting on the roof";
}

// Builds the pile in an engine of its own, so that two calls share no scene, and returns the
// positions as copies, because the engine is gone once the function returns.
std::vector<glm::vec3> runPile() {
    engine::Engine e;
    engine::Scene& s = e.resetScene("Pile");
    e.addModule(std::make_unique<engine::PhysicsModule>());
    SceneObject* f = s.createObject("Floor");
    f->addComponent<BoxCollider>()->size = {10, 1, 10};
    f->setPosition({0, -0.5f, 0});
    std::vector<SceneObject*> balls;
    for (int i = 0; i < 30; ++i) {
        SceneObject* b = s.createObject("B" + std::to_string(i));
        // Heights are 0.7 apart against a diameter of 0.6, so no balls overlap at the start. The
        // sideways steps keep them from forming one straight column.
        b->setPosition({float(i % 3) * 0.3f, 1.0f + float(i) * 0.7f, float(i % 5) * 0.2f});
        b->addComponent<RigidBody>();
        b->addComponent<SphereCollider>()->radius = 0.3f;
        balls.push_back(b);
    }
    for (int i = 0; i < 200; ++i) e.runFrame(0.02);
    std::vector<glm::vec3> out;
    for (SceneObject* b : balls) out.push_back(b->position());
    return out;
}

TEST(PhysicsDeterminism, SameSceneGivesSameResults) {
    std::vector<glm::vec3> a = runPile(), b = runPile();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "ball " << i;
    float spread = 0;
    for (auto& p : a) spread = std::max(spread, glm::length(glm::vec2(p.x, p.z)));
    EXPECT_GT(spread, 0.5f) << "the pile really tumbled";
}

}  // namespace
}  // namespace phystest
