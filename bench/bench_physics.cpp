// Physics speed: ticks per second of a cabinet with a two-finger gripper ploughing through a
// settled pile of 150 small balls, then of 150 compound prizes (colliders on child objects).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/physics_module.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/shape_colliders.h"
#include "figures.h"

namespace {

using engine::BoxCollider;
using engine::HingeJoint;
using engine::RigidBody;
using engine::SceneObject;

// Drives the carriage in a loop: down into the pile, close, up, across, open, back.
class GripperDriver : public engine::Component {
  public:
    // Must be set, like both hinges, before the first fixed update, which uses them without a null
    // check; buildCabinet does so.
    RigidBody* carriage = nullptr;
    HingeJoint* hinges[2] = {};
    void onFixedUpdate() override {
        // One loop lasts 300 ticks: 0-59 down, 60-119 still, 120-179 up, 180-239 across, 240-299
        // still. Down and up use the same speed for the same time, so the commanded height returns
        // to where it began.
        int tick = int(phase_++ % 300);
        glm::vec3 v(0);
        if (tick < 60)
            v = {0, -3, 0};
        else if (tick < 120)
            v = {0, 0, 0};
        else if (tick < 180)
            v = {0, 3, 0};
        else if (tick < 240)
            v = {side_ * 3.0f, 0, 0};
        // Flipped on the last tick of the crossing, after v is chosen, so the next loop crosses
        // the other way and two loops cancel out.
        if (tick == 239) side_ = -side_;
        carriage->setVelocity(v);
        // The fingers are driven shut while the carriage waits, lifts and crosses, and open from
        // tick 240 through the next descent.
        bool closing = tick >= 60 && tick < 240;
        for (HingeJoint* h : hinges) {
            h->useMotor = true;
            h->motor = {closing ? 20.0f : -20.0f, 50, false};
        }
    }

  private:
    std::uint64_t phase_ = 0;
    float side_ = 1;
};

SceneObject* wall(engine::Scene& s, glm::vec3 pos, glm::vec3 size) {
    SceneObject* o = s.createObject("Wall");
    o->setPosition(pos);
    o->addComponent<BoxCollider>()->size = size;
    return o;
}

// The figure names in main contain this number, so the two must change together.
constexpr int kPileSize = 150;

// Each layer has ten columns and five rows, with a small shift in z from item to item. Item 137
// lands at x = -4.5 + 7 = 2.5, y = 0.5 + 2 * 1.1 = 2.7 and z = -4.5 + 3 * 2 + 0.2 = 1.7. Columns
// are 1.0 apart, so balls of radius 0.45 start without touching.
glm::vec3 pileSpot(int i) {
    return {-4.5f + float(i % 10), 0.5f + float(i / 50) * 1.1f,
            -4.5f + float((i / 10) % 5) * 2.0f + float(i % 3) * 0.1f};
}

void ball(engine::Scene& s, int i) {
    SceneObject* b = s.createObject("Ball");
    b->setPosition(pileSpot(i));
    auto* rb = b->addComponent<RigidBody>();
    rb->mass = 0.2f;
    b->addComponent<engine::SphereCollider>()->radius = 0.45f;
}

// A plush-like prize: a body box with a head and two feet on child objects, one body in all.
void prize(engine::Scene& s, int i) {
    SceneObject* p = s.createObject("Prize");
    p->setPosition(pileSpot(i));
    // The angles follow from the index alone, so every run starts with the same pile. The periods
    // 7, 11 and 5 share no factor, so a combination would repeat only after 385 prizes.
    p->setEulerAngles({float(i % 7) * 25.0f, float(i % 11) * 33.0f, float(i % 5) * 18.0f});
    p->addComponent<RigidBody>()->mass = 0.3f;
    SceneObject* torso = s.createObject("Torso", p);
    torso->setLocalPosition({0, -0.05f, 0});
    torso->addComponent<BoxCollider>()->size = {0.6f, 0.4f, 0.4f};
    SceneObject* head = s.createObject("Head", p);
    head->setLocalPosition({0, 0.25f, 0});
    head->addComponent<engine::SphereCollider>()->radius = 0.2f;
    for (float x : {-0.18f, 0.18f}) {
        // The torso is the parent, so the offsets add up: -0.05 - 0.25 puts the foot's centre 0.30
        // below the prize's origin, flush under the torso.
        SceneObject* foot = s.createObject("Foot", torso);
        foot->setLocalPosition({x, -0.25f, 0.05f});
        foot->addComponent<BoxCollider>()->size = {0.16f, 0.1f, 0.25f};
    }
}

void buildCabinet(engine::Scene& s, void (*item)(engine::Scene&, int)) {
    // The floor's top lies at height 0, and the walls' inner faces stand 6 from the centre.
    wall(s, {0, -0.5f, 0}, {12, 1, 12});
    wall(s, {-6.5f, 5, 0}, {1, 10, 12});
    wall(s, {6.5f, 5, 0}, {1, 10, 12});
    wall(s, {0, 5, -6.5f}, {12, 10, 1});
    wall(s, {0, 5, 6.5f}, {12, 10, 1});
    for (int i = 0; i < kPileSize; ++i) item(s, i);
    SceneObject* carriage = s.createObject("Carriage");
    carriage->setPosition({0, 7, 0});
    auto* crb = carriage->addComponent<RigidBody>();
    crb->mass = 50;
    // The driver commands velocity in x and y alone, so gravity is off and z and rotation are
    // frozen; otherwise contacts with the pile could tilt the carriage or push it off its plane.
    crb->useGravity = false;
    crb->freezePosition(false, false, true);
    crb->freezeRotation(true, true, true);
    carriage->addComponent<BoxCollider>()->size = {1, 0.4f, 1};
    auto* driver = carriage->addComponent<GripperDriver>();
    driver->carriage = crb;
    for (int side = 0; side < 2; ++side) {
        SceneObject* f = s.createObject("Finger", carriage);
        f->setPosition({side == 0 ? -1.1f : 1.1f, 6.8f, 0});
        f->addComponent<RigidBody>()->mass = 0.3f;
        auto* plate = f->addComponent<BoxCollider>();
        plate->size = {0.2f, 2.2f, 1.0f};
        plate->center = {0, -1.1f, 0};
        auto* h = f->addComponent<HingeJoint>();
        h->connectedBody = crb;
        // Opposite axes let the driver give both hinges the same motor value and still swing the
        // fingers as mirror images.
        h->axis = {0, 0, side == 0 ? 1.0f : -1.0f};
        h->useLimits = true;
        h->limits = {-5, 40};
        driver->hinges[side] = h;
    }
}

// Ticks per second while the gripper works the settled pile.
double ticksPerSecond(const char* pile, void (*item)(engine::Scene&, int)) {
    engine::Engine e;
    engine::Scene& s = e.resetScene("Bench");
    e.addModule(std::make_unique<engine::PhysicsModule>());
    buildCabinet(s, item);
    for (int i = 0; i < 400; ++i) e.runFrame(engine::Time::kFixedStep);  // let the pile settle

    // At one tick a frame this is ten full loops of the driver, so each phase has the same share
    // wherever in the loop the timing starts.
    const int ticks = 3000;
    SceneObject* carriage = s.find("/Carriage");
    float low = 1e9f, high = -1e9f;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < ticks; ++i) {
        e.runFrame(engine::Time::kFixedStep);
        low = std::min(low, carriage->position().y);
        high = std::max(high, carriage->position().y);
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: carriage travelled between heights %.2f and %.2f\n", pile, low, high);
    return ticks / secs;
}

}  // namespace

int main(int argc, char** argv) {
    bench::parseFiguresArg(argc, argv);
    bench::report("physics_ticks_per_second_150_balls", ticksPerSecond("balls", ball), "ticks/s");
    bench::report("physics_ticks_per_second_150_prizes", ticksPerSecond("prizes", prize),
                  "ticks/s");
    bench::writeFigures();
    return 0;
}
