#pragma once
// Models: assets/models/NAME.json, a tree of primitive parts, each with a transform, a colour and
// a material. The tree is flattened at load into parts with their transform in the model.
//
//   {"parts": [{"name": "head", "shape": "sphere", "size": 1.2, "position": [0, 1, 0],
//               "rotation": [0, 0, 0], "scale": [1, 1, 1], "color": "#FFC94A",
//               "material": "plastic", "shadows": true, "children": [ ...parts... ]}]}
//
// "shape" is box, roundedBox, sphere, capsule, cylinder, cone or torus; "size" a number or
// [x, y, z] (see geometry::PrimitiveDesc), "radius" the rounding or the torus tube. "material"
// is matte, plastic (the default), metal or glass. A part without "shape" only groups children.
#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/geometry/primitives.h"
#include "engine/reflect/codec.h"
#include "engine/render/material.h"

namespace engine {

class AssetLibrary;

struct ModelPart {
    std::string name;
    geometry::PrimitiveDesc shape;
    glm::mat4 transform{1.0f};  // part -> model
    glm::vec4 color{1.0f};      // sRGB, alpha for glass
    Material material = Material::plastic;
    bool castShadows = true;
};

struct Model {
    std::string name;
    std::vector<ModelPart> parts;
};

// Reads a model document; problems go to ctx (whose file should be the model's).
Model parseModel(const std::string& name, const nlohmann::json& doc, LoadContext& ctx);
// Loads models/NAME.json once per assets folder. Problems are reported to ctx at the current
// location, each naming the model file; returns null then.
std::shared_ptr<const Model> loadModel(const std::string& name, LoadContext& ctx);

// A model field is written as the model's name.
template <>
struct FieldCodec<std::shared_ptr<const Model>> {
    static void read(const nlohmann::json& j, std::shared_ptr<const Model>& v, LoadContext& ctx);
    static nlohmann::json write(const std::shared_ptr<const Model>& v);
};

}  // namespace engine
