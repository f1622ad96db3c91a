// Physics speed: ticks per second of a cabinet with 150 small balls and a two-finger gripper
// ploughing through the settled pile.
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
    RigidBody* carriage = nullptr;
    HingeJoint* hinges[2] = {};
    void onFixedUpdate() override {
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
        if (tick == 239) side_ = -side_;
        carriage->setVelocity(v);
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

void buildCabinet(engine::Scene& s) {
    wall(s, {0, -0.5f, 0}, {12, 1, 12});
    wall(s, {-6.5f, 5, 0}, {1, 10, 12});
    wall(s, {6.5f, 5, 0}, {1, 10, 12});
    wall(s, {0, 5, -6.5f}, {12, 10, 1});
    wall(s, {0, 5, 6.5f}, {12, 10, 1});
    for (int i = 0; i < 150; ++i) {
        SceneObject* b = s.createObject("Ball");
        b->setPosition({-4.5f + float(i % 10), 0.5f + float(i / 50) * 1.1f,
                        -4.5f + float((i / 10) % 5) * 2.0f + float(i % 3) * 0.1f});
        auto* rb = b->addComponent<RigidBody>();
        rb->mass = 0.2f;
        b->addComponent<engine::SphereCollider>()->radius = 0.45f;
    }
    SceneObject* carriage = s.createObject("Carriage");
    carriage->setPosition({0, 7, 0});
    auto* crb = carriage->addComponent<RigidBody>();
    crb->mass = 50;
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
        h->axis = {0, 0, side == 0 ? 1.0f : -1.0f};
        h->useLimits = true;
        h->limits = {-5, 40};
        driver->hinges[side] = h;
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::parseFiguresArg(argc, argv);
    engine::Engine e;
    engine::Scene& s = e.resetScene("Bench");
    e.addModule(std::make_unique<engine::PhysicsModule>());
    buildCabinet(s);
    for (int i = 0; i < 400; ++i) e.runFrame(engine::Time::kFixedStep);  // let the pile settle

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
    std::printf("carriage travelled between heights %.2f and %.2f\n", low, high);
    bench::report("physics_ticks_per_second_150_balls", ticks / secs, "ticks/s");
    bench::writeFigures();
    return 0;
}
