#pragma once
// How a surface takes the light.
#include <optional>
#include <string_view>

#include "engine/core/enum_names.h"

namespace engine {

// matte: soft diffuse. plastic: diffuse with a tight white highlight. metal: tinted reflections
// and a strong highlight. glass: see-through, brighter at grazing angles, drawn after the rest.
// Spelled as asset files name them.
CLAW_ENUM(Material, matte, plastic, metal, glass);

constexpr std::string_view materialName(Material m) {
    return enumName(m);
}
constexpr std::optional<Material> materialFromName(std::string_view name) {
    return enumFromName<Material>(name);
}

}  // namespace engine
