#pragma once
// The "render" section of a scene's settings:
//   {"backgroundTop": "#1E2340", "backgroundBottom": "#3A2E6E", "ambientSky": "#C8D4FF",
//    "ambientGround": "#6E5A7A", "ambientIntensity": 0.5, "rimColor": "#FFE6F2",
//    "rimIntensity": 0.2, "exposure": 1.0, "shadowMapSize": 1024}
// Colours are "#RRGGBB" or [r, g, b] in 0..1 (sRGB). Missing keys keep the defaults.
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

struct RenderSettings {
    glm::vec3 backgroundTop{0.118f, 0.137f, 0.251f};
    glm::vec3 backgroundBottom{0.227f, 0.180f, 0.431f};
    glm::vec3 ambientSky{0.78f, 0.83f, 1.0f};
    glm::vec3 ambientGround{0.43f, 0.35f, 0.48f};
    float ambientIntensity = 0.5f;
    glm::vec3 rimColor{1.0f, 0.9f, 0.95f};
    float rimIntensity = 0.2f;
    float exposure = 1.0f;
    int shadowMapSize = 1024;

    // Reads the "render" object of a scene's settings; bad values are listed in problems and
    // keep their defaults.
    static RenderSettings fromSceneSettings(const nlohmann::json& settings,
                                            std::vector<std::string>* problems = nullptr);
};

// "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1; false for anything else.
bool parseColor(const nlohmann::json& j, glm::vec4& out);

}  // namespace engine
