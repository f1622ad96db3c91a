/*
 * Holds the screen's size and simulated insets, clamped as they are set, and derives the safe area
 * from them.
 */
#include "engine/core/screen.h"

#include <algorithm>
#include <charconv>

#include "engine/core/engine.h"

namespace engine {

Screen* Screen::of(Engine& engine) {
    return engine.service<Screen>();
}

ScreenRect Screen::safeArea() const {
    // Insets larger than the screen leave an empty area at the bottom rather than a negative one.
    float bottom = float(std::min(insetBottom_, height_));
    // The bottom inset is served first and the top gets what is left: height 100 with bottom 80
    // and top 50 gives top 20 and an area of height 0.
    float top = float(std::min(insetTop_, height_ - int(bottom)));
    return {0.0f, bottom, float(width_), float(height_) - bottom - top};
}

void Screen::setSize(int width, int height) {
    // Compares clamped values because those are what is stored; asking for width 0 on a
    // 1-pixel-wide screen is no change.
    if (std::max(1, width) != width_ || std::max(1, height) != height_) wholeFrameDue_ = true;
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

void Screen::setInsets(int top, int bottom) {
    insetTop_ = std::max(0, top);
    insetBottom_ = std::max(0, bottom);
}

std::optional<std::pair<int, int>> Screen::parseInsets(const std::string& text) {
    auto comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    auto number = [](std::string_view s) -> std::optional<int> {
        int v = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // The whole part must be used up, so "10px" and a second comma fail, as does a space after
        // the comma.
        if (ec != std::errc() || end != s.data() + s.size() || v < 0) return std::nullopt;
        return v;
    };
    std::string_view all(text);
    auto top = number(all.substr(0, comma));
    auto bottom = number(all.substr(comma + 1));
    if (!top || !bottom) return std::nullopt;
    return std::pair{*top, *bottom};
}

}  // namespace engine
