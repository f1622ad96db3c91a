/*
 * Keeps one Bullet simulation in step with a scene's bodies, colliders and hinges. add and remove
 * mostly update records; the next step settles which collider belongs to which body, builds or
 * adjusts the Bullet objects, simulates, writes poses back to the scene objects and sends events.
 * Hinges are synced after bodies because they need the finished Bullet bodies, and events come
 * last because their handlers may change the world. Records own the Bullet objects, while
 * components and Bullet user pointers refer to the records, which sit in unique_ptrs so that
 * growing or sorting the vectors does not move them.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_records.h"
#include "engine/physics/rigid_body.h"

namespace engine {

using namespace physics;

namespace physics {
// Declaration order matters: world is built from the members above it and, being last, is
// destroyed before them.
struct BulletWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};
}  // namespace physics

namespace {

// Broadphase groups: who may touch whom (the masks are symmetric).
constexpr int kDynamic = 1 << 6;
// Bits 6 to 10 lie above the filter groups Bullet defines for itself, which use bits 0 to 5.
constexpr int kStatic = 1 << 7;
constexpr int kKinematic = 1 << 8;
constexpr int kStaticTrigger = 1 << 9;
constexpr int kBodyTrigger = 1 << 10;
constexpr int kAll = kDynamic | kStatic | kKinematic | kStaticTrigger | kBodyTrigger;
constexpr int kDynamicMask = kAll;
// A pair is tested when each side's group is in the other's mask. Static and kinematic colliders
// ignore one another, and so do two static ones.
constexpr int kStaticMask = kDynamic | kBodyTrigger;
constexpr int kKinematicMask = kDynamic | kStaticTrigger | kBodyTrigger;
// Neither trigger mask contains a trigger group, so two triggers do not report each other.
constexpr int kStaticTriggerMask = kDynamic | kKinematic;
constexpr int kBodyTriggerMask = kDynamic | kStatic | kKinematic;

// Finds the collider behind a Bullet object. In a compound, index is the child number, which
// matches the order of rec->parts; a single shape ignores it. The result can be null for a part
// whose collider was removed after the body was built, so callers must check.
Collider* colliderFor(const btCollisionObject* o, int index) {
    if (!o) return nullptr;
    if (o->getUserIndex() == kBodyTag) {
        auto* rec = static_cast<const BodyRec*>(o->getUserPointer());
        if (rec->parts.empty()) return nullptr;
        if (rec->compound && index >= 0 && std::size_t(index) < rec->parts.size())
            return rec->parts[std::size_t(index)].collider;
        return rec->parts[0].collider;
    }
    if (o->getUserIndex() == kSoloTag)
        return static_cast<const SoloRec*>(o->getUserPointer())->collider;
    return nullptr;
}

// Per-part materials: the parts of one compound may differ, so every new contact point takes
// the values of the two colliders actually touching.
bool combineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                      const btCollisionObjectWrapper* w1, int, int index1) {
    const Collider* a = colliderFor(w0->getCollisionObject(), index0);
    const Collider* b = colliderFor(w1->getCollisionObject(), index1);
    if (a && b) {
        // Geometric mean: 0.9 against 0.4 gives sqrt(0.36) = 0.6. The clamp keeps a negative
        // product from becoming NaN. Restitution below takes the livelier side instead. If either
        // collider is unknown, Bullet's own combined values stay.
        cp.m_combinedFriction = std::sqrt(std::max(0.0f, a->friction * b->friction));
        cp.m_combinedRollingFriction =
            std::sqrt(std::max(0.0f, a->rollingFriction * b->rollingFriction));
        cp.m_combinedSpinningFriction = cp.m_combinedRollingFriction;
        cp.m_combinedRestitution = std::max(a->restitution, b->restitution);
    }
    return true;
}

int depthOf(const SceneObject& o) {
    int d = 0;
    for (const SceneObject* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}

// The objects from a collider's object up to below its body's object, as they are now.
std::vector<LinkRec> linksOf(const SceneObject& co, const SceneObject& bo) {
    std::vector<LinkRec> out;
    // The body's object is left out, so a collider on that very object gives an empty list; one on
    // a grandchild gives the grandchild, then the child.
    for (const SceneObject* o = &co; o && o != &bo; o = o->parent())
        out.push_back(
            {o, o->transformVersion(), o->localPosition(), o->localRotation(), o->localScale()});
    return out;
}

// Whether a part still sits inside its body as it was built. Only the local transforms below the
// body's object place it: the body's own pose, written back by every tick, leaves it alone, so a
// tumbling compound keeps its Bullet body (and the hinges on it).
bool partInPlace(std::vector<LinkRec>& links, const SceneObject& co, const SceneObject& bo) {
    std::size_t i = 0;
    for (const SceneObject* o = &co; o != &bo; o = o->parent(), ++i) {
        // Fails when the walk passes the root without meeting the body's object, when the chain
        // has grown, or when another object sits at this level.
        if (!o || i == links.size() || links[i].object != o) return false;
        LinkRec& l = links[i];
        if (o->transformVersion() == l.version) continue;
        if (o->localPosition() != l.pos || o->localRotation() != l.rot ||
            o->localScale() != l.scale)
            return false;
        l.version = o->transformVersion();  // written again with the same values
    }
    // Links left over mean the chain has become shorter, which also counts as moved.
    return i == links.size();
}

// World pose without scale, since Bullet transforms are rigid; scale goes into the shapes and
// offsets instead.
btTransform rigidPose(const SceneObject& o) {
    return toBt(o.position(), o.rotation());
}

// The transform of a collider's shape inside its object's rigid frame.
btTransform centerOffset(const Collider& c, const glm::vec3& scale) {
    return btTransform(btQuaternion::getIdentity(), toBt(c.center * scale));
}

// How fast body A turns about the hinge relative to body B, degrees per second.
float relativeSpeed(const btHingeConstraint& c) {
    const btRigidBody& a = c.getRigidBodyA();
    const btRigidBody& b = c.getRigidBodyB();
    // btHingeConstraint turns about the z axis of its frame, hence column 2, taken from A's body
    // frame to world space.
    btVector3 axis = a.getWorldTransform().getBasis() * c.getAFrame().getBasis().getColumn(2);
    return glm::degrees(float((a.getAngularVelocity() - b.getAngularVelocity()).dot(axis)));
}

}  // namespace

// Takes a field when its JSON type fits and otherwise keeps the default, without reporting. The
// iteration count is clamped as a 64-bit value before narrowing to int: 0 becomes 1 and 2000000000
// becomes 1000.
PhysicsSettings PhysicsSettings::fromJson(const nlohmann::json& j) {
    PhysicsSettings s;
    if (!j.is_object()) return s;
    if (auto it = j.find("gravity"); it != j.end() && it->is_array() && it->size() == 3 &&
                                     (*it)[0].is_number() && (*it)[1].is_number() &&
                                     (*it)[2].is_number())
        s.gravity = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
    if (auto it = j.find("solverIterations"); it != j.end() && it->is_number_integer())
        s.solverIterations = int(std::clamp<std::int64_t>(it->get<std::int64_t>(), 1, 1000));
    if (auto it = j.find("splitImpulse"); it != j.end() && it->is_boolean())
        s.splitImpulse = it->get<bool>();
    return s;
}

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(&scene), bt_(std::make_unique<BulletWorld>()) {
    // A Bullet global shared by every world in the process. Bullet calls it for contacts where at
    // least one object carries CF_CUSTOM_MATERIAL_CALLBACK, which rebuildBody and makeSolo set.
    gContactAddedCallback = combineMaterials;
    applySettings();
}

// Constraints go first because they refer to bodies. Clearing each component's pointers matters as
// much: a component that outlives the world would otherwise call remove on it from its destructor.
PhysicsWorld::~PhysicsWorld() {
    auto& w = bt_->world;
    for (auto& h : hinges_) {
        if (h->constraint) w.removeConstraint(h->constraint.get());
        h->joint->world_ = nullptr;
        h->joint->rec_ = nullptr;
    }
    for (auto& b : bodies_) {
        if (b->body) w.removeRigidBody(b->body.get());
        b->rb->world_ = nullptr;
        b->rb->rec_ = nullptr;
    }
    for (auto& s : solos_) w.removeCollisionObject(s->object.get());
    for (Collider* c : colliders_) {
        c->world_ = nullptr;
        c->owner_ = nullptr;
        c->builtIn_ = nullptr;
        c->solo_ = nullptr;
    }
    hinges_.clear();
    bodies_.clear();
    solos_.clear();
}

// Runs at the start of each sync, so edited scene settings take effect on the next tick; comparing
// the JSON skips the work when nothing changed.
void PhysicsWorld::applySettings() {
    const nlohmann::json& all = scene_->settings();
    nlohmann::json physics =
        all.is_object() && all.contains("physics") ? all["physics"] : nlohmann::json::object();
    // A null appliedSettings_ does not count as applied, so a scene whose "physics" value is null
    // still gets the defaults.
    if (physics == appliedSettings_ && !appliedSettings_.is_null()) return;
    appliedSettings_ = physics;
    settings_ = PhysicsSettings::fromJson(physics);
    bt_->world.setGravity(toBt(settings_.gravity));
    bt_->world.getSolverInfo().m_numIterations = settings_.solverIterations;
    bt_->world.getSolverInfo().m_splitImpulse = settings_.splitImpulse ? 1 : 0;
    // Friction along two directions holds a squeezed prize without creeping down.
    bt_->world.getSolverInfo().m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
}

// ---- registration ----

void PhysicsWorld::add(RigidBody& b) {
    // No Bullet body is made yet: the record starts with needsRebuild set, and the next sync
    // builds it once its colliders are known.
    auto rec = std::make_unique<BodyRec>();
    rec->rb = &b;
    b.world_ = this;
    b.rec_ = rec.get();
    b.serial_ = nextSerial_++;
    bodies_.push_back(std::move(rec));
    topologyDirty_ = true;
}

void PhysicsWorld::remove(RigidBody& b) {
    auto it =
        std::find_if(bodies_.begin(), bodies_.end(), [&](const auto& r) { return r->rb == &b; });
    if (it != bodies_.end()) {
        BodyRec& rec = **it;
        // Takes down the hinges on this body too, before the record they depend on is freed.
        destroyBullet(rec);
        // These colliders stay registered; with the owner cleared, the next topology pass gives
        // them to a body further up or makes them static.
        for (PartRec& p : rec.parts)
            if (p.collider) {
                p.collider->builtIn_ = nullptr;
                p.collider->owner_ = nullptr;
            }
        // Child records hold a plain pointer to this one, which must not survive the erase below.
        for (auto& other : bodies_)
            if (other->parent == &rec) other->parent = nullptr;
        // Triggers riding this body are made again for their new owner.
        std::vector<Collider*> riders;
        // Collected first because dropSolo erases from solos_, which would upset this loop.
        for (auto& s : solos_)
            if (s->owner == &b) riders.push_back(s->collider);
        for (Collider* c : riders) {
            dropSolo(*c);
            c->owner_ = nullptr;
        }
        bodies_.erase(it);
    }
    b.world_ = nullptr;
    b.rec_ = nullptr;
    // Queued moves and forces are dropped so that a body enabled again does not start with old
    // requests.
    b.movePos_.reset();
    b.moveRot_.reset();
    b.pendingVelocity_ = b.pendingAngular_ = b.pendingForce_ = b.pendingTorque_ = glm::vec3(0);
    topologyDirty_ = true;
}

void PhysicsWorld::add(Collider& c) {
    c.world_ = this;
    // A collider gets a new serial on every entry. Serials identify contact pairs, so one that
    // leaves and returns starts its contacts afresh.
    c.serial_ = nextSerial_++;
    colliders_.push_back(&c);
    topologyDirty_ = true;
}

void PhysicsWorld::remove(Collider& c) {
    std::erase(colliders_, &c);
    dropSolo(c);
    // The Bullet body keeps the old shape until the next tick rebuilds it. Setting the part's
    // pointer to null makes colliderFor return null meanwhile, so contacts on that shape are
    // ignored.
    if (c.builtIn_ && c.builtIn_->rec_) {
        for (PartRec& p : c.builtIn_->rec_->parts)
            if (p.collider == &c) p.collider = nullptr;
        c.builtIn_->rec_->needsRebuild = true;
    }
    // pairs_ holds plain pointers to colliders. Dropping the entries also means that leaving the
    // world sends no end or exit event.
    forgetPairsOf(c);
    c.world_ = nullptr;
    c.owner_ = nullptr;
    c.builtIn_ = nullptr;
    topologyDirty_ = true;
}

void PhysicsWorld::add(HingeJoint& h) {
    // The constraint itself is made in syncHinges, once both bodies exist in Bullet.
    auto rec = std::make_unique<HingeRec>();
    rec->joint = &h;
    h.world_ = this;
    h.rec_ = rec.get();
    hinges_.push_back(std::move(rec));
}

void PhysicsWorld::remove(HingeJoint& h) {
    auto it =
        std::find_if(hinges_.begin(), hinges_.end(), [&](const auto& r) { return r->joint == &h; });
    if (it != hinges_.end()) {
        // Bullet keeps a plain pointer to the constraint, so it has to leave the world before the
        // erase frees it.
        if ((*it)->constraint) bt_->world.removeConstraint((*it)->constraint.get());
        hinges_.erase(it);
    }
    h.world_ = nullptr;
    h.rec_ = nullptr;
}

void PhysicsWorld::forgetPairsOf(const Collider& c) {
    std::erase_if(pairs_, [&](const auto& kv) { return kv.second.a == &c || kv.second.b == &c; });
}

// ---- topology: which collider belongs to which body ----

void PhysicsWorld::resolveTopology() {
    topologyDirty_ = false;
    // Finds the nearest registered body at or above o. A body without a record, such as a disabled
    // one, is passed over, so its colliders go to the next body up.
    auto bodyOn = [](const SceneObject* o, const RigidBody* except) -> BodyRec* {
        for (; o; o = o->parent())
            for (RigidBody* rb : o->getComponents<RigidBody>())
                if (rb != except && rb->rec_ && rb->world_) return rb->rec_;
        return nullptr;
    };
    for (auto& rec : bodies_) {
        SceneObject& o = rec->rb->object();
        rec->parent = bodyOn(o.parent(), rec->rb);
        rec->parentSeen = o.parent();
        rec->depth = depthOf(o);
        rec->wanted.clear();
    }
    for (Collider* c : colliders_) {
        c->parentSeen_ = c->object().parent();
        if (!c->problem().empty()) {  // unusable values: left out
            dropSolo(*c);
            c->owner_ = nullptr;
            // Recorded even though nothing was built; otherwise sync would see a mismatch and mark
            // the topology dirty on every tick.
            c->builtTrigger_ = c->isTrigger;
            continue;
        }
        BodyRec* owner = bodyOn(&c->object(), nullptr);
        RigidBody* ownerRb = owner ? owner->rb : nullptr;
        // Triggers stay out of the compound because Bullet sets contact response per object, not
        // per child shape. A trigger under a body becomes its own object that remembers its owner.
        if (c->isTrigger || !owner) {
            // An existing object is kept while its owner and trigger state still fit.
            if (!c->solo_ || c->solo_->owner != ownerRb || c->builtTrigger_ != c->isTrigger) {
                dropSolo(*c);
                makeSolo(*c, ownerRb);
            }
        } else {
            dropSolo(*c);
            owner->wanted.push_back(c);
        }
        c->owner_ = ownerRb;
        c->builtTrigger_ = c->isTrigger;
    }
    for (auto& rec : bodies_) {
        // Order counts as well as membership, since child indices are looked up in parts. A part
        // whose collider was set to null never matches, so it forces a rebuild.
        bool same = rec->wanted.size() == rec->parts.size();
        for (std::size_t i = 0; same && i < rec->wanted.size(); ++i)
            same = rec->parts[i].collider == rec->wanted[i];
        if (!same) rec->needsRebuild = true;
    }
    // Parents before children: a parent's new pose moves its children's objects.
    std::stable_sort(bodies_.begin(), bodies_.end(),
                     [](const auto& a, const auto& b) { return a->depth < b->depth; });
}

// ---- bodies ----

void PhysicsWorld::destroyBullet(BodyRec& rec) {
    if (!rec.body) return;
    // Constraints hold references to the body and must go first. syncHinges makes them again from
    // the frames saved in the joint, so a rebuild does not shift a hinge's zero angle.
    for (auto& h : hinges_)
        if (h->constraint && (h->builtA == rec.body.get() || h->builtB == rec.body.get())) {
            bt_->world.removeConstraint(h->constraint.get());
            h->constraint.reset();
            h->builtA = h->builtB = nullptr;
        }
    bt_->world.removeRigidBody(rec.body.get());
    rec.body.reset();
}

// Replaces the Bullet body with one made from rec.wanted. It carries the motion over, builds the
// shapes in the object's frame, picks the centre of mass and inertia, then places the body at the
// object's pose times principal. Hinges on the old body are dropped and come back in syncHinges.
void PhysicsWorld::rebuildBody(BodyRec& rec) {
    RigidBody& rb = *rec.rb;
    btVector3 lin = toBt(rb.pendingVelocity_), ang = toBt(rb.pendingAngular_);
    btVector3 force = toBt(rb.pendingForce_), torque = toBt(rb.pendingTorque_);
    // An existing body's motion wins; the pending values serve for requests stored before there
    // was a body.
    if (rec.body) {
        lin = rec.body->getLinearVelocity();
        ang = rec.body->getAngularVelocity();
        force = rec.body->getTotalForce();
        torque = rec.body->getTotalTorque();
    }
    rb.pendingVelocity_ = rb.pendingAngular_ = rb.pendingForce_ = rb.pendingTorque_ = glm::vec3(0);
    destroyBullet(rec);
    // A collider that changed bodies may already have been claimed by its new one earlier in this
    // pass, so its link is cleared just when it still names this body.
    for (PartRec& p : rec.parts)
        if (p.collider && p.collider->builtIn_ == &rb) p.collider->builtIn_ = nullptr;
    rec.parts.clear();
    rec.built.clear();

    SceneObject& bo = rb.object();
    glm::vec3 bpos = bo.position();
    glm::quat brot = bo.rotation();
    // The conjugate equals the inverse for a unit quaternion.
    glm::quat inv = glm::conjugate(brot);
    std::vector<btTransform> local;
    float totalVolume = 0;
    for (Collider* c : rec.wanted) {
        SceneObject& co = c->object();
        glm::vec3 scale = co.lossyScale();
        // World offsets turned into the body object's rigid frame: with the body at (5, 0, 0)
        // turned 90 degrees about y, a collider at (5, 0, -1) gets relPos (1, 0, 0).
        PartRec part{c, c->shapeKey(), inv * (co.position() - bpos), inv * co.rotation(),
                     linksOf(co, bo)};
        // Built as a moving shape even for kinematic bodies, so meshes become hulls here.
        rec.built.push_back(c->buildShape(scale, true));
        totalVolume += rec.built.back().volume;
        local.push_back(toBt(part.relPos, part.relRot) * centerOffset(*c, scale));
        rec.parts.push_back(part);
        c->builtIn_ = &rb;
    }

    bool kinematic = rb.isKinematic;
    // Bullet treats mass 0 as immovable, which suits kinematic bodies; the small floor keeps a
    // dynamic body from turning static.
    float mass = kinematic ? 0.0f : std::max(rb.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    std::size_t n = rec.parts.size();
    auto makeCompound = [&](const btTransform& principal) {
        auto compound = std::make_shared<btCompoundShape>(true, int(n));
        // local places a part relative to the object, while the compound is centred on the body
        // frame, so principal is undone first. The children are plain pointers kept alive by
        // rec.built, in the same order as rec.parts.
        for (std::size_t i = 0; i < n; ++i)
            compound->addChildShape(principal.inverse() * local[i], rec.built[i].shape.get());
        return compound;
    };
    if (n == 0) {
        rec.principal = btTransform::getIdentity();
        rec.shape = std::make_shared<btEmptyShape>();
        rec.compound = false;
        // With no shape to measure, use the inertia of a solid unit cube, m / 6: a mass of 3 gives
        // 0.5 per axis. Zero inertia would keep the body from turning under torque.
        inertia = btVector3(1, 1, 1) * (mass / 6.0f);
    } else if (rb.autoCenterOfMass && n == 1) {
        // One part needs no compound: the body frame is moved onto the part's frame, and the
        // shape's origin becomes the centre of mass.
        rec.principal = local[0];
        rec.shape = rec.built[0].shape;
        rec.compound = false;
        if (mass > 0) rec.shape->calculateLocalInertia(mass, inertia);
    } else if (rb.autoCenterOfMass) {
        // A throwaway compound in the object's frame, used to find the mass centre and principal
        // axes; the real one is built around them afterwards.
        auto raw = makeCompound(btTransform::getIdentity());
        std::vector<btScalar> masses(n);
        // Spread the body's own mass even when kinematic: with none the principal axes come out
        // NaN, and the centre must not move when the body switches between the two.
        const float spread = std::max(rb.mass, 1e-4f);
        // Shares the mass by volume: mass 10 over volumes 1 and 3 gives 2.5 and 7.5. If the
        // volumes sum to 0, the parts share equally.
        for (std::size_t i = 0; i < n; ++i)
            masses[i] =
                totalVolume > 0 ? spread * rec.built[i].volume / totalVolume : spread / float(n);
        btTransform principal;
        btVector3 principalInertia;
        raw->calculatePrincipalAxisTransform(masses.data(), principal, principalInertia);
        rec.principal = principal;
        rec.shape = makeCompound(principal);
        rec.compound = true;
        if (mass > 0) inertia = principalInertia;
    } else {
        // A centre set by hand needs a compound even for one part, since the child must sit offset
        // from the body's origin.
        rec.principal =
            btTransform(btQuaternion::getIdentity(), toBt(rb.centerOfMass * bo.lossyScale()));
        rec.shape = makeCompound(rec.principal);
        rec.compound = true;
        if (mass > 0) rec.shape->calculateLocalInertia(mass, inertia);
    }

    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, rec.shape.get(), inertia);
    if (n > 0) {
        // Stands in when a collider cannot be found for a contact; otherwise combineMaterials uses
        // the touching parts' own values.
        info.m_friction = rec.parts[0].collider->friction;
        info.m_restitution = rec.parts[0].collider->restitution;
    }
    rec.body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *rec.body;
    // writeBack applies the inverse. With the object at height 2 and principal 0.5 below it, the
    // body sits at 1.5 and maps back to 2.
    btTransform pose = toBt(bpos, brot) * rec.principal;
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    body.setUserPointer(&rec);
    body.setUserIndex(kBodyTag);
    int flags = body.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    if (kinematic) body.setActivationState(DISABLE_DEACTIVATION);
    // Set before addRigidBody, which gives world gravity to a body lacking this flag.
    if (!rb.useGravity) body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (kinematic)
        bt_->world.addRigidBody(&body, kKinematic, kKinematicMask);
    else
        bt_->world.addRigidBody(&body, kDynamic, kDynamicMask);
    if (!rb.useGravity) body.setGravity(btVector3(0, 0, 0));
    // Makes syncBodies apply damping, sleep and continuous collision settings to the new body.
    rec.dynApplied = false;
    // Frozen axes first, so carried-over forces respect them.
    body.setLinearFactor(btVector3(rb.freezePositionX ? 0 : 1, rb.freezePositionY ? 0 : 1,
                                   rb.freezePositionZ ? 0 : 1));
    body.setAngularFactor(btVector3(rb.freezeRotationX ? 0 : 1, rb.freezeRotationY ? 0 : 1,
                                    rb.freezeRotationZ ? 0 : 1));
    if (!kinematic) {
        body.setLinearVelocity(lin);
        body.setAngularVelocity(ang);
        body.applyCentralForce(force);
        body.applyTorque(torque);
    }
    // Remember what the body was built from. With lastPos and lastRot equal to the object's pose,
    // the check that follows in syncBodies does not mistake the new body for a teleported one.
    rec.params = {rb.mass, rb.isKinematic, rb.autoCenterOfMass, rb.centerOfMass};
    rec.scale = bo.lossyScale();
    rec.lastPos = bpos;
    rec.lastRot = brot;
    rec.needsRebuild = false;
}

namespace {

// The settings a body takes without being made again.
std::array<float, 16> dynamicsKey(const RigidBody& rb) {
    // Fills 13 of the 16 slots; the others are zero-initialized, so whole arrays compare
    // correctly.
    return {rb.linearDamping,
            rb.angularDamping,
            rb.useGravity ? 1.0f : 0.0f,
            rb.freezePositionX ? 1.0f : 0.0f,
            rb.freezePositionY ? 1.0f : 0.0f,
            rb.freezePositionZ ? 1.0f : 0.0f,
            rb.freezeRotationX ? 1.0f : 0.0f,
            rb.freezeRotationY ? 1.0f : 0.0f,
            rb.freezeRotationZ ? 1.0f : 0.0f,
            rb.sleepLinearThreshold,
            rb.sleepAngularThreshold,
            rb.ccdMotionThreshold,
            rb.ccdSweptSphereRadius};
}

}  // namespace

// Brings every body up to date before the simulation step: rebuild if needed, then in-place
// settings, then poses written by game code, then queued moves, then frozen axes. Later steps rely
// on earlier ones, and parents come before children, so a carrier has its Bullet body and current
// velocity when its child reads them.
void PhysicsWorld::syncBodies() {
    for (auto& recPtr : bodies_) {
        BodyRec& rec = *recPtr;
        RigidBody& rb = *rec.rb;
        SceneObject& bo = rb.object();
        BodyShapeParams params{rb.mass, rb.isKinematic, rb.autoCenterOfMass, rb.centerOfMass};
        if (params != rec.params) rec.needsRebuild = true;
        if (!rec.needsRebuild && bo.lossyScale() != rec.scale) rec.needsRebuild = true;
        if (!rec.needsRebuild)
            for (PartRec& p : rec.parts)
                if (!p.collider || p.key != p.collider->shapeKey() ||
                    !partInPlace(p.links, p.collider->object(), bo)) {
                    rec.needsRebuild = true;
                    break;
                }
        // Past this point rec.body exists, since a new record starts with needsRebuild set.
        if (rec.needsRebuild) rebuildBody(rec);
        btRigidBody& body = *rec.body;

        auto key = dynamicsKey(rb);
        if (!rec.dynApplied || key != rec.dynKey) {
            rec.dynKey = key;
            rec.dynApplied = true;
            body.setDamping(std::max(0.0f, rb.linearDamping), std::max(0.0f, rb.angularDamping));
            body.setLinearFactor(btVector3(rb.freezePositionX ? 0 : 1, rb.freezePositionY ? 0 : 1,
                                           rb.freezePositionZ ? 0 : 1));
            body.setAngularFactor(btVector3(rb.freezeRotationX ? 0 : 1, rb.freezeRotationY ? 0 : 1,
                                            rb.freezeRotationZ ? 0 : 1));
            body.setSleepingThresholds(rb.sleepLinearThreshold, rb.sleepAngularThreshold);
            if (!rb.isKinematic) {
                int f = body.getFlags();
                body.setFlags(rb.useGravity ? (f & ~BT_DISABLE_WORLD_GRAVITY)
                                            : (f | BT_DISABLE_WORLD_GRAVITY));
                body.setGravity(rb.useGravity ? toBt(settings_.gravity) : btVector3(0, 0, 0));
            }
            float radius = rb.ccdSweptSphereRadius;
            // Without a given radius, take 80 percent of the smallest half extent: bounds of 1 x
            // 0.2 x 1 give 0.8 * 0.1 = 0.08, a sphere that fits inside them.
            if (rb.ccdMotionThreshold > 0 && radius <= 0) {
                btVector3 lo, hi;
                rec.shape->getAabb(btTransform::getIdentity(), lo, hi);
                btVector3 e = (hi - lo) * 0.5f;
                radius = 0.8f * std::min({e.x(), e.y(), e.z()});
            }
            body.setCcdMotionThreshold(std::max(0.0f, rb.ccdMotionThreshold));
            body.setCcdSweptSphereRadius(std::max(0.0f, radius));
            // A sleeping body would not react to the new settings until something touched it.
            body.activate(true);
        }

        // A transform written by game code teleports the body.
        glm::vec3 pos = bo.position();
        glm::quat rot = bo.rotation();
        if (pos != rec.lastPos || rot != rec.lastRot) {
            btTransform t = toBt(pos, rot) * rec.principal;
            body.setWorldTransform(t);
            body.setInterpolationWorldTransform(t);
            body.activate(true);
            rec.lastPos = pos;
            rec.lastRot = rot;
        }
        // A move overrides the pose just read, and a missing half keeps the current one. The scene
        // object follows in writeBack, because lastPos and lastRot are left as they were.
        if (rb.movePos_ || rb.moveRot_) {
            btTransform t =
                toBt(rb.movePos_.value_or(pos), rb.moveRot_.value_or(rot)) * rec.principal;
            body.setWorldTransform(t);
            // Kinematic: Bullet derives the velocity from the last pose, carrying what rests on it.
            if (!rb.isKinematic) body.setInterpolationWorldTransform(t);
            body.activate(true);
            rb.movePos_.reset();
            rb.moveRot_.reset();
        }

        // Frozen axes move with the carrier (or stay still).
        if (!rb.isKinematic) {
            bool anyLin = rb.freezePositionX || rb.freezePositionY || rb.freezePositionZ;
            bool anyAng = rb.freezeRotationX || rb.freezeRotationY || rb.freezeRotationZ;
            btRigidBody* carrier = rec.parent ? rec.parent->body.get() : nullptr;
            if (anyLin) {
                btVector3 cv(0, 0, 0);
                // The carrier's velocity at this body's centre, including its spin: turning at 2
                // rad/s about y, it moves a point 1 unit along x at (0, 0, -2).
                if (carrier)
                    cv = carrier->getVelocityInLocalPoint(body.getCenterOfMassPosition() -
                                                          carrier->getCenterOfMassPosition());
                btVector3 v = body.getLinearVelocity();
                if (rb.freezePositionX) v.setX(cv.x());
                if (rb.freezePositionY) v.setY(cv.y());
                if (rb.freezePositionZ) v.setZ(cv.z());
                body.setLinearVelocity(v);
                // Otherwise a sleeping body would be left behind when its carrier starts to move.
                if (carrier && !cv.fuzzyZero()) body.activate(true);
            }
            if (anyAng) {
                btVector3 cw = carrier ? carrier->getAngularVelocity() : btVector3(0, 0, 0);
                btVector3 w = body.getAngularVelocity();
                if (rb.freezeRotationX) w.setX(cw.x());
                if (rb.freezeRotationY) w.setY(cw.y());
                if (rb.freezeRotationZ) w.setZ(cw.z());
                body.setAngularVelocity(w);
            }
        }
    }
}

void PhysicsWorld::writeBack() {
    for (auto& recPtr : bodies_) {
        BodyRec& rec = *recPtr;
        btRigidBody* body = rec.body.get();
        if (!body) continue;
        // Sleeping bodies have no new pose. If a parent's write moves the object of one, the next
        // syncBodies sees the change and moves the body along.
        if (!body->isKinematicObject() && body->getActivationState() == ISLAND_SLEEPING) continue;
        // Undoes principal to get from the body's mass frame back to the object's frame.
        btTransform t = body->getWorldTransform() * rec.principal.inverse();
        glm::vec3 pos = toGlm(t.getOrigin());
        glm::quat rot = glm::normalize(toGlm(t.getRotation()));
        SceneObject& o = rec.rb->object();
        if (pos == rec.lastPos && rot == rec.lastRot) continue;
        o.setPosition(pos);
        o.setRotation(rot);
        // Read back rather than copied from pos: the object stores a local transform, and the
        // rounding on the way would look like a teleport on the next tick.
        rec.lastPos = o.position();
        rec.lastRot = o.rotation();
    }
}

// ---- standalone colliders: static ones and triggers ----

void PhysicsWorld::makeSolo(Collider& c, RigidBody* owner) {
    auto rec = std::make_unique<SoloRec>();
    SceneObject& o = c.object();
    rec->collider = &c;
    rec->owner = owner;
    rec->scale = o.lossyScale();
    rec->key = c.shapeKey();
    // A trigger riding a body moves, so its mesh becomes a hull; without an owner, a mesh can keep
    // its triangles.
    rec->built = c.buildShape(rec->scale, owner != nullptr);
    rec->lastPos = o.position();
    rec->lastRot = o.rotation();
    rec->object = std::make_unique<btCollisionObject>();
    btCollisionObject& obj = *rec->object;
    obj.setCollisionShape(rec->built.shape.get());
    btTransform t = rigidPose(o) * centerOffset(c, rec->scale);
    obj.setWorldTransform(t);
    obj.setInterpolationWorldTransform(t);
    obj.setUserPointer(rec.get());
    obj.setUserIndex(kSoloTag);
    obj.setFriction(c.friction);
    obj.setRestitution(c.restitution);
    obj.setRollingFriction(c.rollingFriction);
    int flags =
        btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    int group = kStatic, mask = kStaticMask;
    if (c.isTrigger) {
        // Contacts are still found, so events work, but the solver does not push anything apart.
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        group = owner ? kBodyTrigger : kStaticTrigger;
        mask = owner ? kBodyTriggerMask : kStaticTriggerMask;
        // Bullet skips pairs in which both objects are inactive. An active trigger goes on
        // reporting a body that fell asleep inside it, while static colliders marked sleeping cost
        // nothing against sleeping bodies.
        obj.setActivationState(DISABLE_DEACTIVATION);
    } else {
        obj.setActivationState(ISLAND_SLEEPING);
    }
    obj.setCollisionFlags(flags);
    bt_->world.addCollisionObject(&obj, group, mask);
    c.solo_ = rec.get();
    c.builtTrigger_ = c.isTrigger;
    solos_.push_back(std::move(rec));
}

void PhysicsWorld::dropSolo(Collider& c) {
    if (!c.solo_) return;
    auto it = std::find_if(solos_.begin(), solos_.end(),
                           [&](const auto& s) { return s.get() == c.solo_; });
    if (it != solos_.end()) {
        // The Bullet world holds a plain pointer, so the object leaves it before the erase frees
        // the record.
        bt_->world.removeCollisionObject((*it)->object.get());
        solos_.erase(it);
    }
    c.solo_ = nullptr;
}

void PhysicsWorld::syncSolos() {
    // Remaking erases from and appends to solos_, so it waits until the loop over that vector has
    // ended.
    std::vector<Collider*> remake;
    for (auto& s : solos_) {
        Collider& c = *s->collider;
        SceneObject& o = c.object();
        glm::vec3 scale = o.lossyScale();
        if (scale != s->scale || s->key != c.shapeKey()) {
            remake.push_back(&c);
            continue;
        }
        btCollisionObject& obj = *s->object;
        // Materials are copied on each pass, before the early exit for an unmoved object.
        obj.setFriction(c.friction);
        obj.setRestitution(c.restitution);
        obj.setRollingFriction(c.rollingFriction);
        glm::vec3 pos = o.position();
        glm::quat rot = o.rotation();
        if (pos == s->lastPos && rot == s->lastRot) continue;
        s->lastPos = pos;
        s->lastRot = rot;
        btTransform t = toBt(pos, rot) * centerOffset(c, scale);
        obj.setWorldTransform(t);
        obj.setInterpolationWorldTransform(t);
        if (!c.isTrigger) {
            // Bodies resting on a moved static collider wake up and notice.
            btVector3 lo, hi, blo, bhi;
            bt_->world.updateSingleAabb(&obj);
            obj.getCollisionShape()->getAabb(t, lo, hi);
            for (auto& b : bodies_)
                if (b->body) {
                    b->body->getAabb(blo, bhi);
                    if (TestAabbAgainstAabb2(lo, hi, blo, bhi)) b->body->activate(true);
                }
        }
    }
    for (Collider* c : remake) {
        // Read the owner first, because dropSolo frees the record that holds it.
        RigidBody* owner = c->solo_->owner;
        dropSolo(*c);
        makeSolo(*c, owner);
    }
}

// ---- hinges ----

void PhysicsWorld::syncHinges(double dt) {
    for (auto& hp : hinges_) {
        HingeRec& h = *hp;
        HingeJoint& j = *h.joint;
        RigidBody* ra = j.object().getComponent<RigidBody>();
        // A body without a record, such as a disabled one, counts as missing and leaves the hinge
        // unbuilt for now.
        btRigidBody* bodyA = ra && ra->rec_ ? ra->rec_->body.get() : nullptr;
        RigidBody* rbB = j.connectedBody.get();
        btRigidBody* bodyB = rbB && rbB->rec_ ? rbB->rec_->body.get() : nullptr;
        // A destroyed connected body takes the hinge down; it is not rebuilt against the world.
        bool ready = bodyA && !j.connectedBody.expired() && (!rbB || bodyB) && bodyA != bodyB;
        // destroyBullet already handles rebuilt bodies; this catches a connectedBody that was
        // reassigned or has gone away.
        if (h.constraint && (!ready || h.builtA != bodyA || h.builtB != bodyB)) {
            bt_->world.removeConstraint(h.constraint.get());
            h.constraint.reset();
        }
        if (!ready) continue;
        if (!h.constraint) {
            if (!j.framesKnown_) {
                SceneObject& oa = j.object();
                btVector3 axis = toBt(j.axis);
                // An axis too short to normalize falls back to x.
                axis = axis.fuzzyZero() ? btVector3(1, 0, 0) : axis.normalized();
                btVector3 x, y;
                btPlaneSpace1(axis, x, y);
                // The constructor takes rows, so x, y and axis end up as columns, and the frame's
                // z becomes the hinge axis that Bullet turns about.
                btMatrix3x3 basis(x.x(), y.x(), axis.x(), x.y(), y.y(), axis.y(), x.z(), y.z(),
                                  axis.z());
                // Object poses carry no scale here, so the anchor is scaled by hand.
                btTransform frameA(basis, toBt(j.anchor * oa.lossyScale()));
                btTransform world = rigidPose(oa) * frameA;
                // The same world frame seen from B, or kept as it is for the world. Both frames
                // coincide at this moment, so the angle starts at 0.
                btTransform frameB = rbB ? rigidPose(rbB->object()).inverse() * world : world;
                j.frameAPos_ = toGlm(frameA.getOrigin());
                j.frameARot_ = toGlm(frameA.getRotation());
                j.frameBPos_ = toGlm(frameB.getOrigin());
                j.frameBRot_ = toGlm(frameB.getRotation());
                j.framesKnown_ = true;
            }
            btTransform frameA = toBt(j.frameAPos_, j.frameARot_);
            btTransform frameB = toBt(j.frameBPos_, j.frameBRot_);
            // Saved frames are relative to the objects, but Bullet expects them relative to the
            // mass frames. Converting at each build matters because a rebuild may have moved
            // principal.
            btTransform inA = ra->rec_->principal.inverse() * frameA;
            if (rbB) {
                btTransform inB = rbB->rec_->principal.inverse() * frameB;
                h.constraint = std::make_unique<btHingeConstraint>(*bodyA, *bodyB, inA, inB);
            } else {
                h.constraint = std::make_unique<btHingeConstraint>(
                    *bodyA, btTypedConstraint::getFixedBody(), inA, frameB);
            }
            // true turns off collisions between the two linked bodies.
            bt_->world.addConstraint(h.constraint.get(), true);
            h.builtA = bodyA;
            h.builtB = bodyB;
        }
        btHingeConstraint& c = *h.constraint;
        if (j.useLimits)
            c.setLimit(glm::radians(j.limits.min), glm::radians(j.limits.max));
        else
            c.setLimit(1.0f, -1.0f);  // lower above upper: no limit
        bool on = j.useMotor;
        float target = j.motor.targetVelocity;
        // With freeSpin and a target of 20, a hinge turning at 35 gets no motor and coasts, while
        // at 10 it is driven. A negative target mirrors this: at -35 against -20 the motor is off.
        if (on && j.motor.freeSpin) {
            float v = relativeSpeed(c);
            on = target >= 0 ? v < target : v > target;
        }
        // Bullet wants the largest impulse per step, not a torque: 50 over a 0.02 s tick gives 1.
        c.enableAngularMotor(on, glm::radians(target), std::max(0.0f, j.motor.force) * float(dt));
        // A target of 0 acts as a brake and lets the bodies fall asleep.
        if (on && target != 0) {
            bodyA->activate(true);
            if (bodyB) bodyB->activate(true);
        }
    }
}

// ---- contacts ----

void PhysicsWorld::collectPairs(std::map<PairKey, PairInfo>& out) {
    btCollisionDispatcher& d = bt_->dispatcher;
    int n = d.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        bool trigger = o0->hasContactResponse() == false || o1->hasContactResponse() == false;
        for (int p = 0; p < m->getNumContacts(); ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            // Manifolds also keep points that are near but apart; a positive distance is a gap,
            // not a touch.
            if (pt.getDistance() > 0) continue;
            Collider* a = colliderFor(o0, pt.m_index0);
            Collider* b = colliderFor(o1, pt.m_index1);
            if (!a || !b || a == b) continue;
            // Skips a trigger meeting the parts of the body it rides.
            if (a->owner_ && a->owner_ == b->owner_) continue;
            glm::vec3 normal = toGlm(pt.m_normalWorldOnB);
            // Bullet may list the two objects either way round. Ordering by serial gives one key
            // per pair: serials 7 and 3 become (3, 7). Flipping the normal along with the swap
            // keeps it pointing from b towards a.
            if (a->serial_ > b->serial_) {
                std::swap(a, b);
                normal = -normal;
            }
            PairKey key{a->serial_, b->serial_};
            // The first touching point found stands for the whole pair, so two colliders produce
            // one event however many points they share.
            if (out.count(key)) continue;
            glm::vec3 point = trigger ? glm::vec3(0) : toGlm(pt.getPositionWorldOnB());
            out.emplace(key, PairInfo{a, b, point, trigger ? glm::vec3(0) : normal, trigger});
        }
    }
}

void PhysicsWorld::deliver(const std::vector<PendingEvent>& events) {
    auto send = [](EventKind kind, Collider* self, Collider* other, glm::vec3 point,
                   glm::vec3 normal) {
        Contact ct{self, other, &other->object(), other->attachedRigidBody(), point, normal};
        SceneObject* targets[2] = {&self->object(), nullptr};
        // The event goes to the collider's own object and also to its body's object when that is a
        // different one, so a script beside the RigidBody hears about its child parts.
        if (RigidBody* body = self->attachedRigidBody(); body && &body->object() != targets[0])
            targets[1] = &body->object();
        for (SceneObject* target : targets) {
            if (!target) continue;
            // A copied list, so a handler that adds components does not disturb the loop. The
            // enabled check comes right before each call because an earlier handler may have
            // switched a component off.
            std::vector<Component*> comps;
            for (auto& c : target->components()) comps.push_back(c.get());
            for (Component* c : comps) {
                if (!c->isActiveAndEnabled()) continue;
                switch (kind) {
                    case EventKind::ContactStart:
                        guardHook(*c, "onContactStart", [&] { c->onContactStart(ct); });
                        break;
                    case EventKind::ContactStay:
                        guardHook(*c, "onContactStay", [&] { c->onContactStay(ct); });
                        break;
                    case EventKind::ContactEnd:
                        guardHook(*c, "onContactEnd", [&] { c->onContactEnd(ct); });
                        break;
                    case EventKind::TriggerEnter:
                        guardHook(*c, "onTriggerEnter", [&] { c->onTriggerEnter(ct); });
                        break;
                    case EventKind::TriggerExit:
                        guardHook(*c, "onTriggerExit", [&] { c->onTriggerExit(ct); });
                        break;
                }
            }
        }
    };
    for (const PendingEvent& e : events) {
        // An earlier handler may have taken one side out of the world.
        if (!e.pair.a->inWorld() || !e.pair.b->inWorld()) continue;
        send(e.kind, e.pair.a, e.pair.b, e.pair.point, e.pair.normal);
        // Checked again, since the handlers just run may have removed either side. The second call
        // negates the normal, so each side receives one pointing towards itself.
        if (!e.pair.a->inWorld() || !e.pair.b->inWorld()) continue;
        send(e.kind, e.pair.b, e.pair.a, e.pair.point, -e.pair.normal);
    }
}

// ---- the tick ----

void PhysicsWorld::sync() {
    applySettings();
    // Objects moved to another parent may belong to another body now.
    for (Collider* c : colliders_)
        if (c->object().parent() != c->parentSeen_ || c->isTrigger != c->builtTrigger_)
            topologyDirty_ = true;
    for (auto& b : bodies_)
        if (b->rb->object().parent() != b->parentSeen) topologyDirty_ = true;
    // Must come before syncBodies, which builds from the wanted lists and relies on parents being
    // sorted first.
    if (topologyDirty_) resolveTopology();
    syncBodies();
    syncSolos();
}

// One tick: sync the scene into Bullet, simulate, read results back, then tell the components.
// Hinge read-outs and poses are stored before the events go out, so handlers see the state after
// the step.
void PhysicsWorld::step(double dt) {
    sync();
    syncHinges(dt);
    // At most one substep of exactly dt, so each call advances the simulation by one tick.
    bt_->world.stepSimulation(btScalar(dt), 1, btScalar(dt));
    ++ticks_;

    for (auto& hp : hinges_) {
        HingeRec& h = *hp;
        // A hinge without a constraint keeps its last angle and velocity.
        if (!h.constraint) continue;
        btHingeConstraint& c = *h.constraint;
        h.angle = glm::degrees(float(c.getHingeAngle()));
        h.velocity = relativeSpeed(c);
    }
    writeBack();

    std::map<PairKey, PairInfo> now;
    collectPairs(now);
    std::vector<PendingEvent> events;
    for (const auto& [key, info] : now) {
        auto last = pairs_.find(key);
        // A pair that switched between solid and trigger counts as new. A contact whose collider
        // became a trigger gives TriggerEnter here and ContactEnd from the loop below.
        bool had = last != pairs_.end() && last->second.trigger == info.trigger;
        if (info.trigger) {
            // Triggers report entering and leaving but send nothing while the overlap lasts.
            if (!had) events.push_back({EventKind::TriggerEnter, info});
        } else {
            events.push_back({had ? EventKind::ContactStay : EventKind::ContactStart, info});
        }
    }
    for (const auto& [key, info] : pairs_)
        if (auto n = now.find(key); n == now.end() || n->second.trigger != info.trigger)
            events.push_back({info.trigger ? EventKind::TriggerExit : EventKind::ContactEnd, info});
    // Replaced before delivery: a handler may remove a collider, and forgetPairsOf must then find
    // the new entries. Assigning afterwards would bring back pointers to a collider that has gone.
    pairs_ = std::move(now);
    deliver(events);
}

}  // namespace engine
