#pragma once
// A picture for UI images: premultiplied RGBA pixels, loaded from assets/sprites/NAME.png or
// drawn at load from a vector description in assets/sprites/NAME.json.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AssetLibrary;

struct Sprite {
    std::string name;
    int width = 0;
    int height = 0;
    // Pixels per canvas unit: vector sprites are drawn at a higher density than their size.
    float pixelsPerUnit = 1.0f;
    // Nine-slice border in canvas units (left, bottom, right, top); zero: stretched whole.
    glm::vec4 border{0.0f};
    std::vector<std::uint8_t> rgba;  // premultiplied, top row first
    // Unique for the process; the renderer keys its textures on it.
    std::uint64_t id = 0;

    glm::vec2 size() const { return glm::vec2(float(width), float(height)) / pixelsPerUnit; }
    bool sliced() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
};

// Makes an empty sprite with a fresh id.
std::shared_ptr<Sprite> makeSprite(std::string name, int width, int height);

// Loads (once per assets folder) the sprite NAME from sprites/NAME.png or sprites/NAME.json.
// Returns null and describes the problem in error when it cannot be loaded.
std::shared_ptr<const Sprite> loadSprite(AssetLibrary& assets, const std::string& name,
                                         std::string& error);

}  // namespace engine

#include "engine/reflect/codec.h"

namespace engine {

// Sprites in assets are written as their name ("ui/button_coral"), or null for none.
template <>
struct FieldCodec<std::shared_ptr<const Sprite>> {
    static void read(const nlohmann::json& j, std::shared_ptr<const Sprite>& v, LoadContext& ctx);
    static nlohmann::json write(const std::shared_ptr<const Sprite>& v) {
        return v ? nlohmann::json(v->name) : nlohmann::json(nullptr);
    }
};

}  // namespace engine
