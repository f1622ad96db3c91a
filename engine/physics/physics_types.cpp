/*
 * Describes the body, collider and hinge components to the reflection registry and converts motor
 * and limit values to and from JSON. Settings can carry a check, which returns an empty string for
 * a good value or else the message to report. Checks on a single number look at the value alone,
 * while those on a mesh take the whole collider because its fields depend on one another. The
 * scene's own physics settings are checked here as JSON and turned into values later by
 * PhysicsSettings::fromJson.
 */
#include "engine/physics/physics_types.h"

#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/shape_colliders.h"
#include "engine/reflect/registry.h"

namespace engine {

namespace {

// Checks of a setting's value: the problem, or "" when it is fine.
auto above0(const char* what) {
    // The lambda keeps the pointer, not a copy of the text, so what must outlive the registry's
    // use of the check; the callers pass string literals. NaN fails the comparison and is reported
    // as well.
    return [what](float v) {
        return v > 0 ? std::string() : std::string("expected ") + what + " above 0";
    };
}
std::string atLeast0(float v) {
    return v >= 0 ? std::string() : std::string("expected a value of 0 or more");
}
std::string axisIndex(int direction) {
    return direction >= 0 && direction <= 2
               ? std::string()
               : std::string("expected a direction of 0 (x), 1 (y) or 2 (z)");
}

template <class T>
void readKey(const nlohmann::json& j, const char* key, T& out, LoadContext& ctx) {
    // An absent key leaves out untouched, so {"force": 50} changes the force and keeps the other
    // motor values.
    if (auto it = j.find(key); it != j.end()) {
        PathScope s(ctx, std::string(key));
        FieldCodec<T>::read(*it, out, ctx);
    }
}

void rejectUnknown(const nlohmann::json& j, std::initializer_list<const char*> known,
                   LoadContext& ctx) {
    for (auto& [k, v] : j.items()) {
        bool ok = false;
        // Compares the text of the std::string with each literal, not pointers. The lists hold two
        // or three names, so a linear scan is enough.
        for (const char* name : known) ok = ok || k == name;
        if (!ok) ctx.errorAt(k, "unknown key \"" + k + "\"");
    }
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
    // Tests the value after reading, so when force is absent the one v already held is judged.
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
    // Both ends are compared after reading, whichever keys were present: with 0 and 0 held before,
    // {"min": 10} on its own is refused because 10 > 0. Equal ends are accepted.
    if (v.min > v.max) ctx.error("expected min at or below max");
}

nlohmann::json FieldCodec<JointLimits>::write(const JointLimits& v) {
    return {{"min", v.min}, {"max", v.max}};
}

// A scene's "physics" settings, checked where the file is read: a value out of range would
// otherwise stall every physics step (2e9 solver iterations) or be ignored silently.
void checkPhysicsSettings(const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.error("expected an object of gravity, solverIterations, splitImpulse, found " +
                  describeJson(j));
        return;
    }
    for (auto& [key, v] : j.items()) {
        PathScope s(ctx, key);
        if (key == "gravity") {
            // g is thrown away; decoding runs just for the errors it reports.
            // PhysicsSettings::fromJson reads the value again and quietly keeps its default when
            // the form is wrong.
            glm::vec3 g;
            FieldCodec<glm::vec3>::read(v, g, ctx);
        } else if (key == "solverIterations") {
            // The type test comes first because get<double> throws on a string or an object.
            // Comparing as double lets a huge integer be refused without wrapping into the range.
            if (!v.is_number_integer() || v.get<double>() < 1 || v.get<double>() > 1000)
                ctx.error("expected an integer from 1 to 1000, found " + describeJson(v));
        } else if (key == "splitImpulse") {
            if (!v.is_boolean()) ctx.error("expected true or false, found " + describeJson(v));
        } else {
            ctx.error("unknown physics setting \"" + key +
                      "\" (gravity, solverIterations, splitImpulse)");
        }
    }
}

void registerPhysicsTypes(Registry& r) {
    r.addSceneSettings("physics", checkPhysicsSettings);
    r.add<RigidBody>("RigidBody")
        .setting<&RigidBody::mass>(above0("a mass"))
        .setting<&RigidBody::linearDamping>(atLeast0)
        .setting<&RigidBody::angularDamping>(atLeast0)
        .setting<&RigidBody::useGravity>()
        .setting<&RigidBody::isKinematic>()
        .setting<&RigidBody::freezePositionX>()
        .setting<&RigidBody::freezePositionY>()
        .setting<&RigidBody::freezePositionZ>()
        .setting<&RigidBody::freezeRotationX>()
        .setting<&RigidBody::freezeRotationY>()
        .setting<&RigidBody::freezeRotationZ>()
        .setting<&RigidBody::sleepLinearThreshold>(atLeast0)
        .setting<&RigidBody::sleepAngularThreshold>(atLeast0)
        .setting<&RigidBody::ccdMotionThreshold>(atLeast0)
        .setting<&RigidBody::ccdSweptSphereRadius>(atLeast0)
        .setting<&RigidBody::autoCenterOfMass>()
        .setting<&RigidBody::centerOfMass>()
        .method<&RigidBody::setVelocity>()
        .method<&RigidBody::setAngularVelocity>()
        .method<&RigidBody::addForce>()
        .method<&RigidBody::addTorque>()
        .method<&RigidBody::addImpulse>()
        .method<&RigidBody::movePosition>()
        .method<&RigidBody::moveRotation>()
        .method<&RigidBody::wakeUp>()
        .method<&RigidBody::sleep>();

    // Collider has pure virtual methods and cannot be created itself. This entry carries the
    // settings that the concrete colliders share through base<Collider>().
    r.add<Collider>("Collider")
        .setting<&Collider::isTrigger>()
        .setting<&Collider::friction>(atLeast0)
        .setting<&Collider::rollingFriction>(atLeast0)
        .setting<&Collider::restitution>(atLeast0)
        .setting<&Collider::center>();
    r.add<BoxCollider>("BoxCollider").base<Collider>().setting<&BoxCollider::size>([](glm::vec3 s) {
        return s.x > 0 && s.y > 0 && s.z > 0 ? std::string()
                                             : std::string("expected a size above 0 on every axis");
    });
    r.add<SphereCollider>("SphereCollider")
        .base<Collider>()
        .setting<&SphereCollider::radius>(above0("a radius"));
    r.add<CapsuleCollider>("CapsuleCollider")
        .base<Collider>()
        .setting<&CapsuleCollider::radius>(above0("a radius"))
        .setting<&CapsuleCollider::height>(above0("a height"))
        .setting<&CapsuleCollider::direction>(axisIndex);
    r.add<CylinderCollider>("CylinderCollider")
        .base<Collider>()
        .setting<&CylinderCollider::radius>(above0("a radius"))
        .setting<&CylinderCollider::height>(above0("a height"))
        .setting<&CylinderCollider::direction>(axisIndex);
    // The mesh's parts are checked together once the part just read completes them.
    auto primitiveProblem = [](const MeshCollider& c) {
        // With no primitive named, the primitive's size has no effect, so nothing is reported.
        // Otherwise problem() checks the name and the size together and returns before it looks at
        // points.
        return c.primitive.empty() ? std::string() : c.problem();
    };
    r.add<MeshCollider>("MeshCollider")
        .base<Collider>()
        .setting<&MeshCollider::points>([](const MeshCollider& c) { return c.problem(); })
        .setting<&MeshCollider::triangles>([](const MeshCollider& c) {
            // The count can be judged without the points. The index range cannot: while points is
            // still empty, every index would look out of range, so that check waits until there
            // are some.
            if (c.triangles.size() % 3 != 0)
                return std::string("expected three point indices per triangle");
            return c.points.empty() ? std::string() : c.problem();
        })
        .setting<&MeshCollider::convex>()
        .setting<&MeshCollider::primitive>(primitiveProblem)
        .setting<&MeshCollider::primitiveSize>(primitiveProblem)
        .setting<&MeshCollider::primitiveRadius>()
        .setting<&MeshCollider::primitiveDetail>();

    r.add<HingeJoint>("HingeJoint")
        .setting<&HingeJoint::connectedBody>()
        .setting<&HingeJoint::anchor>()
        .setting<&HingeJoint::axis>([](glm::vec3 a) {
            // syncHinges normalizes the axis, and a zero vector has no direction to keep. The
            // length test also turns down NaN.
            return glm::length(a) > 0 ? std::string() : std::string("expected a non-zero axis");
        })
        .setting<&HingeJoint::useMotor>()
        .setting<&HingeJoint::motor>()
        .setting<&HingeJoint::useLimits>()
        .setting<&HingeJoint::limits>();
}

}  // namespace engine
