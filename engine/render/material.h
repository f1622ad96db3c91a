#pragma once
// How a surface takes the light.
#include <optional>
#include <string>

namespace engine {

// Matte: soft diffuse. Plastic: diffuse with a tight white highlight. Metal: tinted reflections
// and a strong highlight. Glass: see-through, brighter at grazing angles, drawn after the rest.
enum class Material { Matte, Plastic, Metal, Glass };

const char* materialName(Material m);
std::optional<Material> materialFromName(const std::string& name);

}  // namespace engine
