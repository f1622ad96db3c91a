#include "engine/physics/physics_types.h"

#include <functional>

#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/shape_colliders.h"
#include "engine/reflect/registry.h"

namespace engine {

namespace {

// Adds a check to a registered field: after a clean read, problem(component) names what is
// wrong with the value (empty when it is fine) and becomes an asset error at that field.
template <class T>
void checkField(Registry& r, const std::string& cls, const std::string& field,
                std::function<std::string(const T&)> problem) {
    ClassInfo& info = *r.classes().at(cls);
    for (FieldInfo& f : info.fields) {
        if (f.name != field) continue;
        auto inner = f.read;
        f.read = [inner, problem](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            std::size_t before = ctx.problems().size();
            inner(c, j, ctx);
            if (ctx.problems().size() != before) return;
            std::string p = problem(static_cast<const T&>(c));
            if (!p.empty()) ctx.error(p + ", found " + describeJson(j));
        };
    }
}

std::string positive(float v, const char* what) {
    return v > 0 ? std::string() : std::string("expected ") + what + " above 0";
}

template <class T>
void readKey(const nlohmann::json& j, const char* key, T& out, LoadContext& ctx) {
    if (auto it = j.find(key); it != j.end()) {
        PathScope s(ctx, std::string(key));
        FieldCodec<T>::read(*it, out, ctx);
    }
}

void rejectUnknown(const nlohmann::json& j, std::initializer_list<const char*> known,
                   LoadContext& ctx) {
    for (auto& [k, v] : j.items()) {
        bool ok = false;
        for (const char* name : known) ok = ok || k == name;
        if (!ok) ctx.errorAt(k, "unknown key \"" + k + "\"");
    }
}

template <class T, class V>
void checkNonNegative(Registry& r, const std::string& cls, const std::string& field, V T::*m) {
    checkField<T>(r, cls, field, [m](const T& c) {
        return c.*m >= 0 ? std::string() : std::string("expected a value of 0 or more");
    });
}

template <class T>
void checkDirection(Registry& r, const std::string& cls) {
    checkField<T>(r, cls, "direction", [](const T& c) {
        return c.direction >= 0 && c.direction <= 2
                   ? std::string()
                   : std::string("expected a direction of 0 (x), 1 (y) or 2 (z)");
    });
}

}  // namespace

void FieldCodec<JointMotor>::read(const nlohmann::json& j, JointMotor& v, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.error("expected a motor object, found " + describeJson(j));
        return;
    }
    rejectUnknown(j, {"targetVelocity", "force", "freeSpin"}, ctx);
    readKey(j, "targetVelocity", v.targetVelocity, ctx);
    readKey(j, "force", v.force, ctx);
    readKey(j, "freeSpin", v.freeSpin, ctx);
    if (v.force < 0) ctx.errorAt("force", "expected a motor force of 0 or more");
}

nlohmann::json FieldCodec<JointMotor>::write(const JointMotor& v) {
    return {{"targetVelocity", v.targetVelocity}, {"force", v.force}, {"freeSpin", v.freeSpin}};
}

void FieldCodec<JointLimits>::read(const nlohmann::json& j, JointLimits& v, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.error("expected a limits object, found " + describeJson(j));
        return;
    }
    rejectUnknown(j, {"min", "max"}, ctx);
    readKey(j, "min", v.min, ctx);
    readKey(j, "max", v.max, ctx);
    if (v.min > v.max) ctx.error("expected min at or below max");
}

nlohmann::json FieldCodec<JointLimits>::write(const JointLimits& v) {
    return {{"min", v.min}, {"max", v.max}};
}

void registerPhysicsTypes(Registry& r) {
    r.add<RigidBody>("RigidBody")
        .field("mass", &RigidBody::mass)
        .field("linearDamping", &RigidBody::linearDamping)
        .field("angularDamping", &RigidBody::angularDamping)
        .field("useGravity", &RigidBody::useGravity)
        .field("isKinematic", &RigidBody::isKinematic)
        .field("freezePositionX", &RigidBody::freezePositionX)
        .field("freezePositionY", &RigidBody::freezePositionY)
        .field("freezePositionZ", &RigidBody::freezePositionZ)
        .field("freezeRotationX", &RigidBody::freezeRotationX)
        .field("freezeRotationY", &RigidBody::freezeRotationY)
        .field("freezeRotationZ", &RigidBody::freezeRotationZ)
        .field("sleepLinearThreshold", &RigidBody::sleepLinearThreshold)
        .field("sleepAngularThreshold", &RigidBody::sleepAngularThreshold)
        .field("ccdMotionThreshold", &RigidBody::ccdMotionThreshold)
        .field("ccdSweptSphereRadius", &RigidBody::ccdSweptSphereRadius)
        .field("autoCenterOfMass", &RigidBody::autoCenterOfMass)
        .field("centerOfMass", &RigidBody::centerOfMass)
        .method("setVelocity", &RigidBody::setVelocity)
        .method("setAngularVelocity", &RigidBody::setAngularVelocity)
        .method("addForce", &RigidBody::addForce)
        .method("addTorque", &RigidBody::addTorque)
        .method("addImpulse", &RigidBody::addImpulse)
        .method("movePosition", &RigidBody::movePosition)
        .method("moveRotation", &RigidBody::moveRotation)
        .method("wakeUp", &RigidBody::wakeUp)
        .method("sleep", &RigidBody::sleep);
    checkField<RigidBody>(r, "RigidBody", "mass",
                          [](const RigidBody& b) { return positive(b.mass, "a mass"); });
    checkNonNegative(r, "RigidBody", "linearDamping", &RigidBody::linearDamping);
    checkNonNegative(r, "RigidBody", "angularDamping", &RigidBody::angularDamping);
    checkNonNegative(r, "RigidBody", "sleepLinearThreshold", &RigidBody::sleepLinearThreshold);
    checkNonNegative(r, "RigidBody", "sleepAngularThreshold", &RigidBody::sleepAngularThreshold);
    checkNonNegative(r, "RigidBody", "ccdMotionThreshold", &RigidBody::ccdMotionThreshold);
    checkNonNegative(r, "RigidBody", "ccdSweptSphereRadius", &RigidBody::ccdSweptSphereRadius);

    r.add<Collider>("Collider")
        .field("isTrigger", &Collider::isTrigger)
        .field("friction", &Collider::friction)
        .field("rollingFriction", &Collider::rollingFriction)
        .field("restitution", &Collider::restitution)
        .field("center", &Collider::center);
    checkNonNegative(r, "Collider", "friction", &Collider::friction);
    checkNonNegative(r, "Collider", "rollingFriction", &Collider::rollingFriction);
    checkNonNegative(r, "Collider", "restitution", &Collider::restitution);

    r.add<BoxCollider>("BoxCollider").base<Collider>().field("size", &BoxCollider::size);
    checkField<BoxCollider>(r, "BoxCollider", "size", [](const BoxCollider& c) {
        return c.size.x > 0 && c.size.y > 0 && c.size.z > 0
                   ? std::string()
                   : std::string("expected a size above 0 on every axis");
    });
    r.add<SphereCollider>("SphereCollider")
        .base<Collider>()
        .field("radius", &SphereCollider::radius);
    checkField<SphereCollider>(r, "SphereCollider", "radius", [](const SphereCollider& c) {
        return positive(c.radius, "a radius");
    });
    r.add<CapsuleCollider>("CapsuleCollider")
        .base<Collider>()
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
    checkField<CapsuleCollider>(r, "CapsuleCollider", "radius", [](const CapsuleCollider& c) {
        return positive(c.radius, "a radius");
    });
    checkField<CapsuleCollider>(r, "CapsuleCollider", "height", [](const CapsuleCollider& c) {
        return positive(c.height, "a height");
    });
    r.add<CylinderCollider>("CylinderCollider")
        .base<Collider>()
        .field("radius", &CylinderCollider::radius)
        .field("height", &CylinderCollider::height)
        .field("direction", &CylinderCollider::direction);
    checkField<CylinderCollider>(r, "CylinderCollider", "radius", [](const CylinderCollider& c) {
        return positive(c.radius, "a radius");
    });
    checkField<CylinderCollider>(r, "CylinderCollider", "height", [](const CylinderCollider& c) {
        return positive(c.height, "a height");
    });
    checkDirection<CapsuleCollider>(r, "CapsuleCollider");
    checkDirection<CylinderCollider>(r, "CylinderCollider");
    r.add<MeshCollider>("MeshCollider")
        .base<Collider>()
        .field("points", &MeshCollider::points)
        .field("triangles", &MeshCollider::triangles)
        .field("convex", &MeshCollider::convex)
        .field("primitive", &MeshCollider::primitive)
        .field("primitiveSize", &MeshCollider::primitiveSize)
        .field("primitiveRadius", &MeshCollider::primitiveRadius)
        .field("primitiveDetail", &MeshCollider::primitiveDetail);
    for (const char* f : {"primitive", "primitiveSize"})
        checkField<MeshCollider>(r, "MeshCollider", f, [](const MeshCollider& c) {
            return c.primitive.empty() ? std::string() : c.problem();
        });
    checkField<MeshCollider>(r, "MeshCollider", "points",
                             [](const MeshCollider& c) { return c.problem(); });
    checkField<MeshCollider>(r, "MeshCollider", "triangles", [](const MeshCollider& c) {
        if (c.triangles.size() % 3 != 0)
            return std::string("expected three point indices per triangle");
        return c.points.empty() ? std::string() : c.problem();
    });

    r.add<HingeJoint>("HingeJoint")
        .field("connectedBody", &HingeJoint::connectedBody)
        .field("anchor", &HingeJoint::anchor)
        .field("axis", &HingeJoint::axis)
        .field("useMotor", &HingeJoint::useMotor)
        .field("motor", &HingeJoint::motor)
        .field("useLimits", &HingeJoint::useLimits)
        .field("limits", &HingeJoint::limits);
    checkField<HingeJoint>(r, "HingeJoint", "axis", [](const HingeJoint& h) {
        return glm::length(h.axis) > 0 ? std::string() : std::string("expected a non-zero axis");
    });
}

}  // namespace engine
