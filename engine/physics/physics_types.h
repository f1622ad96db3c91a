#pragma once
// Registers the physics components and their fields so assets can use them.
#include "engine/physics/hinge_joint.h"
#include "engine/reflect/codec.h"

namespace engine {

class Registry;
void registerPhysicsTypes(Registry& registry);

// {"targetVelocity": 20, "force": 50, "freeSpin": false}; missing keys keep their values.
template <>
struct FieldCodec<JointMotor> {
    static void read(const nlohmann::json& j, JointMotor& v, LoadContext& ctx);
    static nlohmann::json write(const JointMotor& v);
};
// {"min": -30, "max": 95}
template <>
struct FieldCodec<JointLimits> {
    static void read(const nlohmann::json& j, JointLimits& v, LoadContext& ctx);
    static nlohmann::json write(const JointLimits& v);
};

}  // namespace engine
