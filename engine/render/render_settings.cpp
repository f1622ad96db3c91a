/*
 * Reads colours and the render section of a scene's settings from JSON. fromSceneSettings starts
 * from the defaults and overwrites a field only when its key is present and has the right type, so
 * it returns usable settings whatever the input. Its colours go through parseColor.
 */
#include "engine/render/render_settings.h"

#include <algorithm>
#include <cctype>

namespace engine {

// out is written only on success, so a caller's value survives bad input.
bool parseColor(const nlohmann::json& j, glm::vec4& out) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        // Checked up front because stoi throws on text without digits and would take "1G" as 1.
        for (std::size_t i = 1; i < s.size(); ++i)
            if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
        glm::vec4 c(1.0f);
        // Pairs start at characters 1, 3, 5 and, with alpha, 7. "#FF8000" gives 1, 128 / 255 =
        // 0.502 and 0, with alpha left at 1.
        for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i)
            c[int(i)] = float(std::stoi(s.substr(1 + i * 2, 2), nullptr, 16)) / 255.0f;
        out = c;
        return true;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        glm::vec4 c(1.0f);
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) return false;
            // Array values are taken as they are, without clamping to 0..1.
            c[int(i)] = j[i].get<float>();
        }
        out = c;
        return true;
    }
    return false;
}

RenderSettings RenderSettings::fromSceneSettings(const nlohmann::json& settings,
                                                 std::vector<std::string>* problems) {
    RenderSettings r;
    if (!settings.is_object() || !settings.contains("render")) return r;
    const auto& j = settings["render"];
    // Builds lines such as "/render/exposure: expected a number"; with no list given, problems are
    // dropped silently.
    auto problem = [&](const std::string& key, const std::string& what) {
        if (problems) problems->push_back("/render/" + key + ": " + what);
    };
    if (!j.is_object()) {
        problem("", "expected an object");
        return r;
    }
    // An alpha is accepted but dropped.
    auto color = [&](const char* key, glm::vec3& v) {
        if (!j.contains(key)) return;
        glm::vec4 c;
        if (parseColor(j[key], c))
            v = glm::vec3(c);
        else
            problem(key, "expected a colour \"#RRGGBB\" or [r, g, b]");
    };
    // A number out of range is clamped without a problem: exposure 0 becomes 0.01.
    auto number = [&](const char* key, float& v, float lo, float hi) {
        if (!j.contains(key)) return;
        if (j[key].is_number())
            v = std::clamp(j[key].get<float>(), lo, hi);
        else
            problem(key, "expected a number");
    };
    color("backgroundTop", r.backgroundTop);
    color("backgroundBottom", r.backgroundBottom);
    color("ambientSky", r.ambientSky);
    color("ambientGround", r.ambientGround);
    color("rimColor", r.rimColor);
    number("ambientIntensity", r.ambientIntensity, 0, 10);
    number("rimIntensity", r.rimIntensity, 0, 10);
    number("exposure", r.exposure, 0.01f, 100);
    if (j.contains("shadowMapSize")) {
        // A number with a decimal point, even 1024.0, counts as no integer and keeps the default;
        // 100 is raised to 256.
        if (j["shadowMapSize"].is_number_integer())
            r.shadowMapSize = std::clamp(j["shadowMapSize"].get<int>(), 256, 8192);
        else
            problem("shadowMapSize", "expected an integer");
    }
    return r;
}

}  // namespace engine
