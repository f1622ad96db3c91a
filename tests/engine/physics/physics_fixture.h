/*
 * Runs a real engine without a window so that physics tests can build bodies in code and step them
 * tick by tick. SetUp gives each test a fresh scene and the physics module; object(), box() and
 * ball() then fill that scene, and ticks() or seconds() move time forward. A Recorder added to an
 * object turns its contact and trigger callbacks into log entries, which tests read back with
 * count() and ticks(). The scene pointer is shared by the building helpers, so a test that resets
 * the scene again must store the new one there first.
 */
#pragma once
// A headless engine with physics and helpers that build bodies in code.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_module.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/shape_colliders.h"

namespace phystest {

using engine::BoxCollider;
using engine::HingeJoint;
using engine::RigidBody;
using engine::SceneObject;
using engine::SphereCollider;

// Writes down every contact and trigger event it receives, with the tick it came in.
class Recorder : public engine::Component {
  public:
    struct Entry {
        std::string kind;
        std::string other;
        std::uint64_t tick;
        engine::Contact contact;
    };
    std::vector<Entry> log;

    // The comparison adds 1 or 0 per entry, so an unknown kind gives 0.
    int count(const std::string& kind) const {
        int n = 0;
        for (auto& e : log) n += e.kind == kind;
        return n;
    }
    std::vector<std::uint64_t> ticks(const std::string& kind) const {
        std::vector<std::uint64_t> out;
        for (auto& e : log)
            if (e.kind == kind) out.push_back(e.tick);
        return out;
    }
    void onContactStart(const engine::Contact& c) override { add("start", c); }
    void onContactStay(const engine::Contact& c) override { add("stay", c); }
    void onContactEnd(const engine::Contact& c) override { add("end", c); }
    void onTriggerEnter(const engine::Contact& c) override { add("enter", c); }
    void onTriggerExit(const engine::Contact& c) override { add("exit", c); }

  private:
    void add(const char* kind, const engine::Contact& c) {
        // A contact without an object is logged with an empty name. The tick is the engine's count
        // at the moment of the callback.
        log.push_back({kind, c.object ? c.object->name() : "", engine().time().tickCount(), c});
    }
};

class PhysicsTest : public ::testing::Test {
  protected:
    engine::Engine engine;
    engine::Scene* scene = nullptr;

    void SetUp() override {
        scene = &engine.resetScene("Physics");
        engine.addModule(std::make_unique<engine::PhysicsModule>());
    }

    // One frame of one fixed tick each.
    void ticks(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(engine::Time::kFixedStep);
    }
    // Adding 0.5 before the cut to int rounds to the nearest tick, so a quotient such as 24.999
    // still gives 25 ticks.
    void seconds(double s) { ticks(int(s / engine::Time::kFixedStep + 0.5)); }

    SceneObject* object(const std::string& name, glm::vec3 pos, SceneObject* parent = nullptr) {
        SceneObject* o = scene->createObject(name, parent);
        o->setPosition(pos);
        return o;
    }
    // mass 0: a static box.
    SceneObject* box(const std::string& name, glm::vec3 pos, glm::vec3 size, float mass,
                     SceneObject* parent = nullptr) {
        SceneObject* o = object(name, pos, parent);
        if (mass > 0) o->addComponent<RigidBody>()->mass = mass;
        o->addComponent<BoxCollider>()->size = size;
        return o;
    }
    // As with box(), a mass of 0 gets no RigidBody, so getComponent<RigidBody>() has none to find
    // on it.
    SceneObject* ball(const std::string& name, glm::vec3 pos, float radius, float mass) {
        SceneObject* o = object(name, pos);
        if (mass > 0) o->addComponent<RigidBody>()->mass = mass;
        o->addComponent<SphereCollider>()->radius = radius;
        return o;
    }
    // One unit thick and centred at -0.5, so its top face lies at y = 0 and it reaches 20 units
    // out each way.
    SceneObject* floor() { return box("Floor", {0, -0.5f, 0}, {40, 1, 40}, 0); }
};

}  // namespace phystest
