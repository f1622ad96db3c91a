#pragma once
// What is drawn: a model asset (ModelRenderer) or one primitive (PrimitiveRenderer) on the
// object's transform. Only enabled renderers on active objects draw.
#include <glm/glm.hpp>
#include <memory>

#include "engine/core/component.h"
#include "engine/geometry/primitives.h"
#include "engine/render/material.h"
#include "engine/render/model.h"

namespace engine {

class Registry;

class ModelRenderer : public Component {
  public:
    std::shared_ptr<const Model> model;  // written as the model's name
    glm::vec4 color{1.0f};               // multiplies every part's colour
    bool castShadows = true;
    // Draws every part in `material` instead of its own (the metal kinds of a toy).
    bool overrideMaterial = false;
    Material material = Material::metal;

    static void registerType(Registry& r);
};

class PrimitiveRenderer : public Component {
  public:
    geometry::Shape shape = geometry::Shape::box;
    glm::vec3 size{1.0f};
    float radius = 0.1f;
    glm::vec4 color{1.0f};
    Material material = Material::plastic;
    bool castShadows = true;

    geometry::PrimitiveDesc desc() const { return {shape, size, radius, 32}; }
    static void registerType(Registry& r);
};

// The sun: shines along its object's forward (+z). The first active one lights the scene.
class DirectionalLight : public Component {
  public:
    glm::vec4 color{1.0f, 0.96f, 0.9f, 1.0f};
    float intensity = 1.0f;
    bool shadows = true;
    float shadowStrength = 0.85f;  // 0: no darkening, 1: black shadows
    float shadowSoftness = 1.5f;   // blur radius in shadow-map texels

    static void registerType(Registry& r);
};

// Registers the render components and enums (called from registerEngineTypes).
void registerRenderTypes(Registry& r);

}  // namespace engine
