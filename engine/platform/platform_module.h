#pragma once
// The platform layer: the SDL window with its OpenGL 3.3 core context, events into Input,
// the Screen, focus/minimise -> pause, close -> quit, buffer swap and --screenshot.
//
// Without a window (headless, tests) it still owns Input and Screen, so synthetic events work.
// Other modules that draw (rendering, UI) check hasGl(): the context is current on the main
// thread from attach() on, and drawableWidth()/drawableHeight() give the framebuffer in pixels.
#include <SDL.h>

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "engine/core/input.h"
#include "engine/core/module.h"
#include "engine/core/screen.h"

namespace engine {

class SubBufferPresent;

struct EngineConfig;

struct PlatformConfig {
    std::string title;    // the window's title
    bool window = false;  // open a window with a GL context
    bool hidden = false;  // ... but do not show it (benchmarks, GL tests)
    int width = 540;      // window size in points; without a window, the screen's pixels
    int height = 1170;
    bool vsync = true;
    // Under software OpenGL, show only the pixels a frame changed (where the window system
    // can): the window then keeps its picture between frames.
    bool partialFrames = true;
    std::string screenshot;  // write the window's picture here after `frames` frames, then quit
    int frames = 1;
    int quitAfter = -1;      // >= 0: quit after that many frames are shown (--frames in a window)
    bool sizeGiven = false;  // the size was asked for: a display too small for it is an error
    int insetTop = 0;        // simulated safe-area insets in pixels
    int insetBottom = 0;
};

class PlatformModule : public EngineModule {
  public:
    explicit PlatformModule(PlatformConfig config = {});
    ~PlatformModule() override;

    void attach(Engine& engine) override;
    bool beginFrame() override;
    void present() override;

    Input& input() { return input_; }
    Screen& screen() { return screen_; }
    const PlatformConfig& config() const { return config_; }

    // A window with a current GL context exists.
    bool hasGl() const { return context_ != nullptr; }
    // Why the window asked for could not be opened ("" when it is open or none was asked for).
    const std::string& windowProblem() const { return windowProblem_; }
    SDL_Window* window() const { return window_; }
    int drawableWidth() const { return screen_.width(); }
    int drawableHeight() const { return screen_.height(); }
    // Why the asked-for screenshot was not written ("" when it was, or none was asked for).
    std::string screenshotProblem() const;
    // Frames presented so far.
    int presentedFrames() const { return presented_; }
    // The window (or, without one, the screen) takes a new size in points, as when the player
    // resizes it; the Screen follows at once.
    void resize(int width, int height);
    // Whether play waits for the next 60 Hz frame (with vsync; benchmarks turn it off to time
    // a frame's own cost).
    void setPaced(bool paced) {
        paced_ = paced;
        SDL_GL_SetSwapInterval(paced && config_.vsync ? 1 : 0);
    }
    // One window-system event, as the event pump hands it over (tests feed their own).
    void handleEvent(const SDL_Event& e) { handle(e); }

  private:
    void openWindow();
    void handle(const SDL_Event& e);
    void updateDrawableSize();
    void updatePause();
    void setKeySource(int button, unsigned sources, bool down);
    // A key (or pad button) by its SDL name went down or up: the buttons bound to it follow.
    void bindingSource(const std::string& name, bool pad, bool down);
    glm::vec2 windowToPixels(float x, float y) const;
    int fingerId(SDL_FingerID id, bool create);
    void takeScreenshot();
    void keepPace();  // waits out the rest of a 60 Hz frame when play is paced

    PlatformConfig config_;
    Engine* engine_ = nullptr;
    Input input_;
    Screen screen_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<SubBufferPresent> subBuffer_;  // set: frames show only what they changed
    std::chrono::steady_clock::time_point lastShown_{};
    bool paced_ = true;
    int shownWidth_ = 0, shownHeight_ = 0;  // the window size frames were last shown at
    bool videoInit_ = false;
    bool focused_ = true;
    bool minimised_ = false;
    bool paused_ = false;
    int presented_ = 0;
    bool screenshotTaken_ = false;
    std::string screenshotError_;
    std::string windowProblem_;
    std::array<unsigned, kMaxButtons> keySources_{};
    std::map<SDL_FingerID, int> fingers_;
    int nextFinger_ = 1;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
};

}  // namespace engine
