#pragma once
// The screen the game draws on: its size in pixels and the safe area that UI keeps clear of a
// phone's notch and home bar. Rectangles use pixels with the origin at the bottom left.
#include <optional>
#include <string>

namespace engine {

class Engine;

struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};

class Screen {
  public:
    // The screen of the running engine's platform module (null without one).
    static Screen* of(Engine& engine);

    int width() const { return width_; }
    int height() const { return height_; }
    // The whole screen less the simulated insets at the top and the bottom.
    ScreenRect safeArea() const;

    void setSize(int width, int height);
    void setInsets(int top, int bottom);
    int insetTop() const { return insetTop_; }
    int insetBottom() const { return insetBottom_; }

    // Parses "top,bottom" in pixels (the --safe-area flag); nullopt when it is not two
    // non-negative integers.
    static std::optional<std::pair<int, int>> parseInsets(const std::string& text);

    // Whether the window keeps what was drawn in it from one frame to the next, so a frame
    // need only draw (and the platform show) the pixels that changed. Until the platform says
    // so, and after it lost the window's picture (uncovered, resized), frames are drawn whole.
    bool keepsFrames() const { return keepsFrames_; }
    void setKeepsFrames(bool keeps) { keepsFrames_ = keeps; }
    bool wholeFrameDue() const { return wholeFrameDue_ || !keepsFrames_; }
    void requireWholeFrame() { wholeFrameDue_ = true; }
    void wholeFrameShown() { wholeFrameDue_ = false; }

  private:
    int width_ = 1080;
    int height_ = 2340;
    int insetTop_ = 0;
    int insetBottom_ = 0;
    bool keepsFrames_ = false;
    bool wholeFrameDue_ = true;
};

}  // namespace engine
