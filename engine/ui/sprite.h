#pragma once
// A picture for UI images: premultiplied RGBA pixels, loaded from assets/sprites/NAME.png or
// drawn at load from a vector description in assets/sprites/NAME.json.
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <mutex>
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
    // Unique for the process; the renderer keys its textures on it.
    std::uint64_t id = 0;

    // Premultiplied, top row first, width * height * 4 bytes. A drawn sprite makes them the
    // first time they are asked for: a headless run never draws, so never pays for them.
    const std::vector<std::uint8_t>& pixels() const;
    // For whoever makes the sprite: the pixels to fill (already drawn if it has a painter).
    std::vector<std::uint8_t>& editPixels();
    // Draws the pixels later, on first use, into zeroed pixels of the sprite's size.
    using Painter = std::function<void(const Sprite&, std::vector<std::uint8_t>& rgba)>;
    void paintLater(Painter painter);

    glm::vec2 size() const { return glm::vec2(float(width), float(height)) / pixelsPerUnit; }
    bool sliced() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }

  private:
    void ensurePixels() const;
    mutable std::vector<std::uint8_t> rgba_;
    mutable Painter painter_;
    mutable std::once_flag painted_;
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
