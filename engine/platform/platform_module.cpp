#include "engine/platform/platform_module.h"

#include <epoxy/gl.h>
#include <sched.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/sub_buffer_present.h"
#include "engine/render/gl_context.h"
#include "engine/render/render_module.h"
#include "engine/render/rgb_image.h"
#include "engine/services/browser.h"

namespace engine {

namespace {
// Which keys (low bits) and pad buttons (high bits) hold a game button; it stays held while
// any of them does.
constexpr unsigned kKeyBits = 0xffffu;
}  // namespace

PlatformModule::PlatformModule(PlatformConfig config) : config_(std::move(config)) {
    screen_.setSize(config_.width, config_.height);
    screen_.setInsets(config_.insetTop, config_.insetBottom);
}

PlatformModule::~PlatformModule() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    if (context_) {
        glContextDestroyed();
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

void PlatformModule::attach(Engine& engine) {
    engine_ = &engine;
    engine.shareService(input_);
    engine.shareService(screen_);
    if (config_.window) openWindow();
    if (!config_.screenshot.empty() && !hasGl())
        logLine("--screenshot needs a window; no picture will be written");
}

namespace {

// Software OpenGL (llvmpipe) starts a rasteriser thread per CPU of the machine, even those this
// process may not run on, and the game's own thread then waits behind them for a core. Unless
// the player chose, it gets one per CPU the process has, less one for the game from three up.
void fitSoftwareRasteriserThreads() {
    if (std::getenv("LP_NUM_THREADS")) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return;
    const int cpus = CPU_COUNT(&set);
    if (cpus <= 0) return;
    const int threads = cpus <= 2 ? cpus : cpus - 1;
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);
}

}  // namespace

void PlatformModule::openWindow() {
    auto fail = [&](const std::string& why) {
        windowProblem_ = why;
        logLine("no window: " + why);
    };
    fitSoftwareRasteriserThreads();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        fail(SDL_GetError());
        return;
    }
    // A window the display cannot hold is refused up front (X servers without a window manager
    // stall on one); the default size shrinks to fit, keeping its shape.
    SDL_Rect bounds;
    if (SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0 &&
        (config_.width > bounds.w || config_.height > bounds.h)) {
        if (config_.sizeGiven) {
            fail("the window " + std::to_string(config_.width) + "x" +
                 std::to_string(config_.height) + " is larger than the display (" +
                 std::to_string(bounds.w) + "x" + std::to_string(bounds.h) + ")");
            return;
        }
        double k = std::min(double(bounds.w) / config_.width, double(bounds.h) / config_.height);
        config_.width = std::max(1, int(config_.width * k));
        config_.height = std::max(1, int(config_.height * k));
    }
    videoInit_ = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The 3D view has a depth buffer of its own; the window holds only colour (a 1080 x 2340
    // depth buffer would be 10 MB for nothing).
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                   (config_.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    window_ = SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, config_.width, config_.height, flags);
    if (!window_) {
        fail(SDL_GetError());
        return;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        fail(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return;
    }
    SDL_GL_MakeCurrent(window_, context_);
    glContextCreated();
    // Scripted runs and screenshots (a manual clock, a picture) record addresses only.
    if (engine_ && config_.screenshot.empty() && !engine_->manualClock())
        Browser::of(*engine_).setOpener(
            [](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; });
    // Screenshots do not wait for the display; play does.
    SDL_GL_SetSwapInterval(config_.vsync && config_.screenshot.empty() ? 1 : 0);
    // A software rasteriser pays for every pixel it fills and a swap copies the whole window;
    // where a GPU draws, swapping is cheap and showing part of a frame could tear.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string name = renderer ? renderer : "";
    const bool software = name.find("llvmpipe") != std::string::npos ||
                          name.find("softpipe") != std::string::npos ||
                          name.find("Software") != std::string::npos;
    if (config_.partialFrames && software) subBuffer_ = SubBufferPresent::forWindow(window_);
    screen_.setKeepsFrames(subBuffer_ != nullptr);
    updateDrawableSize();
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i))
            if (auto* pad = SDL_GameControllerOpen(i))
                pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
}

void PlatformModule::updateDrawableSize() {
    if (!window_) return;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (w > 0 && h > 0) screen_.setSize(w, h);
}

void PlatformModule::resize(int width, int height) {
    if (!window_) {
        screen_.setSize(width, height);
        return;
    }
    SDL_SetWindowSize(window_, width, height);
    updateDrawableSize();
}

glm::vec2 PlatformModule::windowToPixels(float x, float y) const {
    int ww = 1, wh = 1;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    float sx = float(screen_.width()) / float(std::max(ww, 1));
    float sy = float(screen_.height()) / float(std::max(wh, 1));
    return {x * sx, float(screen_.height()) - y * sy};
}

int PlatformModule::fingerId(SDL_FingerID id, bool create) {
    auto it = fingers_.find(id);
    if (it != fingers_.end()) return it->second;
    if (!create) return -1;
    return fingers_[id] = nextFinger_++;
}

void PlatformModule::setKeySource(int b, unsigned sources, bool down) {
    unsigned& held = keySources_[std::size_t(b)];
    unsigned before = held;
    if (down)
        held |= sources;
    else
        held &= ~sources;
    if ((before == 0) != (held == 0)) input_.gameButton(b, held != 0);
}

void PlatformModule::bindingSource(const std::string& name, bool pad, bool down) {
    auto same = [&](const std::string& other) {
        return name.size() == other.size() &&
               std::equal(name.begin(), name.end(), other.begin(), [](char a, char c) {
                   return std::tolower((unsigned char)a) == std::tolower((unsigned char)c);
               });
    };
    const auto& bindings = input_.bindings();
    for (std::size_t b = 0; b < bindings.size(); ++b) {
        const auto& names = pad ? bindings[b].padButtons : bindings[b].keys;
        for (std::size_t j = 0; j < names.size() && j < 16; ++j)
            if (same(names[j])) setKeySource(int(b), 1u << (pad ? 16 + j : j), down);
    }
}

void PlatformModule::updatePause() {
    bool want = !focused_ || minimised_;
    if (want == paused_) return;
    paused_ = want;
    engine_->setPaused(want);
}

void PlatformModule::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            engine_->requestQuit();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    engine_->requestQuit();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focused_ = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focused_ = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimised_ = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    minimised_ = false;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    updateDrawableSize();
                    screen_.requireWholeFrame();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:  // the window system lost what it showed
                    screen_.requireWholeFrame();
                    break;
                default:
                    break;
            }
            updatePause();
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            bool down = e.type == SDL_KEYDOWN;
            bindingSource(SDL_GetKeyName(e.key.keysym.sym), false, down);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (auto* pad = SDL_GameControllerOpen(e.cdevice.which))
                pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
                for (int b = 0; b < kMaxButtons; ++b) setKeySource(b, ~kKeyBits, false);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            const char* name =
                SDL_GameControllerGetStringForButton(SDL_GameControllerButton(e.cbutton.button));
            if (name) bindingSource(name, true, down);
            break;
        }
        // Mouse events that SDL makes up from touches are skipped: the touches come themselves.
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                input_.mouseMove(windowToPixels(float(e.motion.x), float(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                    : e.button.button == SDL_BUTTON_RIGHT  ? 1
                    : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                           : -1;
            if (b >= 0)
                input_.mouseButton(b, e.type == SDL_MOUSEBUTTONDOWN,
                                   windowToPixels(float(e.button.x), float(e.button.y)));
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            glm::vec2 p{e.tfinger.x * float(screen_.width()),
                        (1.0f - e.tfinger.y) * float(screen_.height())};
            if (e.type == SDL_FINGERDOWN) {
                input_.touchDown(fingerId(e.tfinger.fingerId, true), p);
            } else if (int id = fingerId(e.tfinger.fingerId, false); id >= 0) {
                if (e.type == SDL_FINGERMOTION) {
                    input_.touchMove(id, p);
                } else {
                    input_.touchUp(id, p);
                    fingers_.erase(e.tfinger.fingerId);
                }
            }
            break;
        }
        default:
            break;
    }
}

bool PlatformModule::beginFrame() {
    if (videoInit_) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
    }
    input_.beginFrame();
    return !engine_->quitRequested();
}

void PlatformModule::takeScreenshot() {
    RgbImage image(screen_.width(), screen_.height());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGB, GL_UNSIGNED_BYTE, image.rgb.data());
    image.flipRows();
    std::string error;
    screenshotTaken_ = true;
    if (!writePng(image, config_.screenshot, &error)) {
        screenshotError_ = error.empty() ? "cannot write it" : error;
        logLine("screenshot: " + screenshotError_);
    }
}

std::string PlatformModule::screenshotProblem() const {
    if (config_.screenshot.empty()) return "";
    if (!hasGl()) return "it needs a window with OpenGL";
    if (!screenshotTaken_)
        return "the run ended before frame " + std::to_string(config_.frames) + " was drawn";
    return screenshotError_;
}

void PlatformModule::present() {
    if (!hasGl()) return;
    ++presented_;
    if (!config_.screenshot.empty() && presented_ == config_.frames) {
        takeScreenshot();
        engine_->requestQuit();
    }
    if (config_.quitAfter >= 0 && presented_ >= config_.quitAfter) engine_->requestQuit();
    if (!subBuffer_) {
        SDL_GL_SwapWindow(window_);
        // A display that cannot wait for its refresh (software GL on X) leaves it to us.
        if (SDL_GL_GetSwapInterval() == 0) keepPace();
        return;
    }
    const PixelRect whole{0, 0, screen_.width(), screen_.height()};
    if (screen_.width() != shownWidth_ || screen_.height() != shownHeight_) {
        // GL takes up a new window size at a swap; the frame after it is drawn whole again,
        // as what a swap leaves in the back buffer is not promised.
        SDL_GL_SwapWindow(window_);
        shownWidth_ = screen_.width();
        shownHeight_ = screen_.height();
        screen_.requireWholeFrame();
        return;
    }
    // The back buffer holds the whole picture; the window gets the pixels that changed.
    auto* render = engine_->module<RenderModule>();
    const PixelRect shown = render && render->frameView().drawn && !screen_.wholeFrameDue()
                                ? render->frameView().damage
                                : whole;
    if (!shown.empty())
        subBuffer_->show(shown.x0, shown.y0, shown.x1 - shown.x0, shown.y1 - shown.y0);
    else
        glFlush();
    if (shown == whole) screen_.wholeFrameShown();
    // No swap waits for the display here.
    keepPace();
}

void PlatformModule::keepPace() {
    // Play runs at the display's 60 Hz; where nothing waits for it, it waits on its own
    // rather than spin a core on frames no one sees.
    const bool wanted =
        paced_ && config_.vsync && config_.screenshot.empty() && engine_ && !engine_->manualClock();
    if (wanted) {
        const auto next = lastShown_ + std::chrono::microseconds(16667);
        const auto now = std::chrono::steady_clock::now();
        if (next > now && next - now < std::chrono::milliseconds(100))
            std::this_thread::sleep_until(next);
    }
    lastShown_ = std::chrono::steady_clock::now();
}

}  // namespace engine
