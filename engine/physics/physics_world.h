#pragma once
// The physics of one scene (scene.extension<PhysicsWorld>()): a Bullet world with the scene's
// bodies, colliders and hinges, stepped once per fixed tick by the physics module.
//
// A tick: transforms written by game code move their bodies, field changes are applied, the
// world steps by exactly one tick, moved bodies write their transforms back, and contact and
// trigger events (compared with the last tick) go to the components of both sides.
#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

namespace engine {

class Scene;
class RigidBody;
class Collider;
class HingeJoint;

namespace physics {
struct BodyRec;
struct SoloRec;
struct HingeRec;
struct BulletWorld;
}  // namespace physics

struct PhysicsSettings {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    int solverIterations = 10;
    bool splitImpulse = true;
    static PhysicsSettings fromJson(const nlohmann::json& physics);
};

class PhysicsWorld {
  public:
    explicit PhysicsWorld(Scene& scene);
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    ~PhysicsWorld();

    Scene& scene() const { return *scene_; }
    const PhysicsSettings& settings() const { return settings_; }
    // One tick of dt seconds.
    void step(double dt);
    std::uint64_t tickCount() const { return ticks_; }

    // Registration from the components' enable / disable hooks.
    void add(RigidBody& b);
    void remove(RigidBody& b);
    void add(Collider& c);
    void remove(Collider& c);
    void add(HingeJoint& h);
    void remove(HingeJoint& h);

    // Brings Bullet up to date with the scene (done at every tick; tests may call it).
    void sync();

  private:
    struct PairKey {
        std::uint64_t a, b;
        auto operator<=>(const PairKey&) const = default;
    };
    struct PairInfo {
        Collider* a;
        Collider* b;
        glm::vec3 point, normal;  // normal from b towards a
        bool trigger;
    };
    enum class EventKind { ContactStart, ContactStay, ContactEnd, TriggerEnter, TriggerExit };
    struct PendingEvent {
        EventKind kind;
        PairInfo pair;
    };

    void applySettings();
    void resolveTopology();
    void rebuildBody(physics::BodyRec& rec);
    void destroyBullet(physics::BodyRec& rec);
    void makeSolo(Collider& c, RigidBody* owner);
    void dropSolo(Collider& c);
    void syncBodies();
    void syncSolos();
    void syncHinges(double dt);
    void writeBack();
    void collectPairs(std::map<PairKey, PairInfo>& out);
    void deliver(const std::vector<PendingEvent>& events);
    void forgetPairsOf(const Collider& c);

    Scene* scene_;
    PhysicsSettings settings_;
    nlohmann::json appliedSettings_;
    std::unique_ptr<physics::BulletWorld> bt_;
    std::vector<std::unique_ptr<physics::BodyRec>> bodies_;  // registration order
    std::vector<Collider*> colliders_;
    std::vector<std::unique_ptr<physics::SoloRec>> solos_;
    std::vector<std::unique_ptr<physics::HingeRec>> hinges_;
    std::map<PairKey, PairInfo> pairs_;  // last tick's touching pairs
    std::uint64_t nextSerial_ = 1;
    std::uint64_t ticks_ = 0;
    bool topologyDirty_ = true;
};

}  // namespace engine
