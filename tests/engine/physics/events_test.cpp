// Contact and trigger events: once per start / entry, every tick while touching, both sides,
// and nothing from inactive objects.
#include <stdexcept>

#include "physics_fixture.h"

namespace phystest {
namespace {

// Consecutive ticks from first to last.
bool consecutive(const std::vector<std::uint64_t>& t) {
    // Compares neighbours: {5, 6, 7} passes, {5, 7} fails at i = 1, and so does {5, 5}, so two
    // events in one tick are caught as well as a gap.
    for (std::size_t i = 1; i < t.size(); ++i)
        if (t[i] != t[i - 1] + 1) return false;
    // An empty list fails, so a test cannot pass because no event came at all.
    return !t.empty();
}

TEST_F(PhysicsTest, ContactStartsOnceAndStaysEveryTickUntilSeparation) {
    SceneObject* f = floor();
    auto* floorLog = f->addComponent<Recorder>();
    SceneObject* b = box("Box", {0, 1.5f, 0}, {1, 1, 1}, 1);
    auto* boxLog = b->addComponent<Recorder>();
    seconds(2);
    ASSERT_EQ(boxLog->count("start"), 1);
    EXPECT_EQ(boxLog->count("end"), 0);
    std::uint64_t start = boxLog->ticks("start")[0];
    auto stays = boxLog->ticks("stay");
    ASSERT_TRUE(consecutive(stays));
    // The tick of the start has no stay of its own; the first stay comes one tick later.
    EXPECT_EQ(stays.front(), start + 1);
    EXPECT_EQ(stays.back(), engine.time().tickCount()) << "a stay in every tick so far";
    EXPECT_EQ(boxLog->log[0].other, "Floor");
    EXPECT_EQ(boxLog->log[0].contact.body, nullptr) << "the floor is static";
    EXPECT_GT(boxLog->log[0].contact.normal.y, 0.9f) << "from the floor towards the box";
    EXPECT_NEAR(boxLog->log.back().contact.point.y, 0.0f, 0.02f) << "at rest: on the floor";

    // The floor hears the same, with the box's body.
    EXPECT_EQ(floorLog->count("start"), 1);
    EXPECT_EQ(floorLog->ticks("stay"), stays);
    EXPECT_EQ(floorLog->log[0].contact.body, b->getComponent<RigidBody>());
    EXPECT_LT(floorLog->log[0].contact.normal.y, -0.9f);

    // Fast enough to break the contact, and the half second that follows is too short for the box
    // to land again, which would add a second start.
    b->getComponent<RigidBody>()->setVelocity({0, 6, 0});
    seconds(0.5);
    EXPECT_EQ(boxLog->count("end"), 1);
    EXPECT_EQ(floorLog->count("end"), 1);
    std::uint64_t end = boxLog->ticks("end")[0];
    EXPECT_EQ(boxLog->ticks("stay").back(), end - 1) << "stays run right up to the end";
    EXPECT_EQ(boxLog->count("start"), 1);
}

TEST_F(PhysicsTest, TriggerEntryFiresOncePerEntryOnBothSides) {
    SceneObject* zone = box("Zone", {0, 0, 0}, {2, 2, 2}, 0);
    zone->getComponent<BoxCollider>()->isTrigger = true;
    auto* zoneLog = zone->addComponent<Recorder>();
    // The mover's collider sits on a child: events reach the child and the body's object.
    SceneObject* mover = object("Mover", {-4, 0, 0});
    auto* rb = mover->addComponent<RigidBody>();
    rb->useGravity = false;
    SceneObject* shape = object("Shape", {-4, 0, 0}, mover);
    shape->addComponent<SphereCollider>()->radius = 0.3f;
    auto* moverLog = mover->addComponent<Recorder>();
    auto* shapeLog = shape->addComponent<Recorder>();

    // The sphere touches the zone while its centre is between x = -1.3 and 1.3. After one second
    // it is at x = 1, so it has entered but not left.
    rb->setVelocity({5, 0, 0});
    seconds(1);  // in at about 0.54 s
    EXPECT_EQ(zoneLog->count("enter"), 1);
    EXPECT_EQ(zoneLog->count("exit"), 0);
    seconds(0.8);  // out at about 1.46 s
    EXPECT_EQ(zoneLog->count("enter"), 1) << "once per entry, not per tick";
    EXPECT_EQ(zoneLog->count("exit"), 1);
    rb->setVelocity({-5, 0, 0});
    seconds(2);  // through again
    for (Recorder* r : {zoneLog, moverLog, shapeLog}) {
        EXPECT_EQ(r->count("enter"), 2);
        EXPECT_EQ(r->count("exit"), 2);
        EXPECT_EQ(r->count("start") + r->count("stay"), 0) << "a trigger makes no contacts";
    }
    EXPECT_EQ(zoneLog->log[0].other, "Shape");
    // The contact names the collider's object, Shape, as the other side, but carries the body
    // found on its parent.
    EXPECT_EQ(zoneLog->log[0].contact.body, rb);
    EXPECT_EQ(shapeLog->log[0].other, "Zone");
    EXPECT_EQ(shapeLog->log[0].contact.self, shape->getComponent<SphereCollider>());
    EXPECT_NEAR(mover->position().y, 0.0f, 1e-5f) << "a trigger does not push";
}

TEST_F(PhysicsTest, InactiveObjectTakesPartInNoContacts) {
    SceneObject* f = floor();
    auto* floorLog = f->addComponent<Recorder>();
    SceneObject* b = box("Box", {0, 0.5f, 0}, {1, 1, 1}, 1);
    auto* boxLog = b->addComponent<Recorder>();
    SceneObject* zone = box("Zone", {5, 0.5f, 0}, {2, 2, 2}, 0);
    zone->getComponent<BoxCollider>()->isTrigger = true;
    auto* zoneLog = zone->addComponent<Recorder>();
    seconds(0.5);
    ASSERT_EQ(floorLog->count("start"), 1);

    b->setActive(false);
    // Cleared after the switch and before the next tick, so the logs show only what arrives while
    // the box is inactive; not even an end is expected.
    floorLog->log.clear();
    boxLog->log.clear();
    seconds(1);
    EXPECT_TRUE(floorLog->log.empty());
    EXPECT_TRUE(boxLog->log.empty());
    // Moved into the trigger while inactive: nothing either.
    b->setPosition({5, 0.5f, 0});
    seconds(0.5);
    // The zone also reaches 0.5 below the floor's top, so the 0 shows too that two static
    // colliders set off no trigger event.
    EXPECT_EQ(zoneLog->count("enter"), 0);
    EXPECT_NEAR(b->position().y, 0.5f, 1e-5f) << "an inactive body does not fall";

    // The box already lies inside the zone and on the floor, so becoming active has to count as an
    // entry and as a new contact.
    b->setActive(true);
    seconds(0.5);
    EXPECT_EQ(zoneLog->count("enter"), 1);
    EXPECT_EQ(floorLog->count("start"), 1) << "back on the floor, in contact again";
    EXPECT_GT(boxLog->count("stay"), 0);
}

TEST_F(PhysicsTest, ColliderTurnedIntoATriggerStopsHoldingThings) {
    SceneObject* f = floor();
    SceneObject* b = box("Box", {0, 0.5f, 0}, {1, 1, 1}, 1);
    auto* log = b->addComponent<Recorder>();
    seconds(0.5);
    // Changed while the box rests on it: the contact in progress must end and turn into a trigger
    // entry, without either object being made again.
    f->getComponent<BoxCollider>()->isTrigger = true;
    seconds(0.5);
    EXPECT_LT(b->position().y, 0.0f) << "it falls through";
    EXPECT_EQ(log->count("end"), 1);
    EXPECT_EQ(log->count("enter"), 1);
}

// Puts away whatever enters it, like the game's catch volumes.
class Catcher : public engine::Component {
  public:
    int caught = 0;
    void onTriggerEnter(const engine::Contact& c) override {
        // Switches the object off while events of the same tick may still be waiting for delivery,
        // so delivery has to cope with objects that change under it.
        c.object->setActive(false);
        ++caught;
    }
};

TEST_F(PhysicsTest, HandlersMayDeactivateWhatTheyTouch) {
    SceneObject* zone = box("Chute", {0, 0, 0}, {4, 1, 4}, 0);
    zone->getComponent<BoxCollider>()->isTrigger = true;
    auto* catcher = zone->addComponent<Catcher>();
    std::vector<SceneObject*> prizes;
    // Same height and radius, with x at -1, 0 and 1, so the three reach the zone in the same tick
    // without touching each other.
    for (int i = 0; i < 3; ++i) prizes.push_back(ball("Prize", {float(i) - 1, 2, 0}, 0.3f, 1));
    seconds(1);
    EXPECT_EQ(catcher->caught, 3) << "all entered in one tick, all delivered";
    for (SceneObject* p : prizes) EXPECT_FALSE(p->activeSelf());
    // Moved before it is activated; the other way round it would come back at the spot where it
    // was caught.
    prizes[0]->setPosition({0, 2, 0});
    prizes[0]->setActive(true);
    seconds(1);
    EXPECT_EQ(catcher->caught, 4) << "caught again after coming back";
}

TEST_F(PhysicsTest, DisabledColliderLeavesItsCompound) {
    floor();
    SceneObject* root = object("Table", {0, 2, 0});
    root->addComponent<RigidBody>();
    box("Top", {0, 2, 0}, {3, 0.2f, 3}, 0, root);
    SceneObject* leg = box("Leg", {0, 1, 0}, {0.2f, 2, 0.2f}, 0, root);
    seconds(1);
    EXPECT_NEAR(root->position().y, 2.0f, 0.05f) << "standing on its leg";
    leg->getComponent<BoxCollider>()->setEnabled(false);
    seconds(1.5);
    // Half the top's thickness of 0.2: the disabled leg, though still a child 2 units long, no
    // longer holds anything up.
    EXPECT_NEAR(root->position().y, 0.1f, 0.05f) << "without the leg it drops to its top";
}

// Its contact handler throws.
class Sore : public engine::Component {
  public:
    int starts = 0;
    void onContactStart(const engine::Contact&) override {
        // Counted before the throw, so the call is on record although the handler never finishes.
        ++starts;
        throw std::runtime_error("it hurts");
    }
};

TEST_F(PhysicsTest, AThrowingContactHandlerIsDisabledAndTheOthersStillHear) {
    SceneObject* f = floor();
    auto* floorLog = f->addComponent<Recorder>();
    SceneObject* b = box("Box", {0, 1.5f, 0}, {1, 1, 1}, 1);
    auto* sore = b->addComponent<Sore>();
    // Added after Sore, so it hears the contact only if delivery goes on past the component that
    // threw.
    auto* boxLog = b->addComponent<Recorder>();
    testing::internal::CaptureStderr();
    seconds(2);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("onContactStart of phystest::(anonymous namespace)::Sore on /Box failed: "
                       "it hurts; phystest::(anonymous namespace)::Sore is disabled"),
              std::string::npos)
        << log;
    EXPECT_EQ(sore->starts, 1);
    EXPECT_FALSE(sore->enabled());
    EXPECT_EQ(boxLog->count("start"), 1) << "the component after it on the same object";
    EXPECT_EQ(floorLog->count("start"), 1);
    EXPECT_GT(boxLog->count("stay"), 10) << "ticks went on";
    EXPECT_NEAR(b->position().y, 0.5f, 0.05f) << "the box came to rest on the floor";
}

}  // namespace
}  // namespace phystest
