/*
 * Turns a material into its name and back; the reverse search compares against materialName, so
 * both directions share one spelling.
 */
#include "engine/render/material.h"

namespace engine {

const char* materialName(Material m) {
    switch (m) {
        case Material::Matte:
            return "matte";
        case Material::Plastic:
            return "plastic";
        case Material::Metal:
            return "metal";
        case Material::Glass:
            return "glass";
    }
    // Reached only by a value outside the cases above.
    return "plastic";
}

std::optional<Material> materialFromName(const std::string& name) {
    for (Material m : {Material::Matte, Material::Plastic, Material::Metal, Material::Glass})
        if (name == materialName(m)) return m;
    return std::nullopt;
}

}  // namespace engine
