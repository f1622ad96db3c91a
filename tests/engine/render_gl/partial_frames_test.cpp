// Under software OpenGL the window keeps its picture between frames and each frame draws and
// shows only the pixels that changed. What the window shows (read back from the X server) must
// still be the whole frame, every frame.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/platform/platform_module.h"
#include "engine/render/camera.h"
#include "engine/render/render_module.h"
#include "engine/render/renderers.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_module.h"

// Last: X11's macros (None, Bool, Status) would clash with what the others declare.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int kW = 240, kH = 320;

struct Rgb {
    int r, g, b;
};

// Rows from the top.
std::vector<Rgb> backBuffer() {
    std::vector<unsigned char> px(std::size_t(kW) * kH * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    std::vector<Rgb> out(std::size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const unsigned char* p = &px[(std::size_t(kH - 1 - y) * kW + x) * 3];
            out[std::size_t(y) * kW + x] = {p[0], p[1], p[2]};
        }
    return out;
}

// What the X server shows in the window, rows from the top.
std::vector<Rgb> windowShows(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    std::vector<Rgb> out;
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return out;
    Display* d = info.info.x11.display;
    XSync(d, False);
    XImage* img = XGetImage(d, info.info.x11.window, 0, 0, kW, kH, AllPlanes, ZPixmap);
    if (!img) return out;
    out.resize(std::size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            unsigned long p = XGetPixel(img, x, y);
            out[std::size_t(y) * kW + x] = {int((p >> 16) & 255), int((p >> 8) & 255),
                                            int(p & 255)};
        }
    XDestroyImage(img);
    return out;
}

int differing(const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        n += std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) + std::abs(a[i].b - b[i].b) > 6;
    return n;
}

TEST(PartialFrames, TheWindowShowsEveryFrameWholeWhileOnlyWhatChangedIsDrawn) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "run under xvfb-run or scripts/test";
    engine::Engine engine;
    engine::PlatformConfig pc;
    pc.window = true;
    pc.width = kW;
    pc.height = kH;
    auto* platform = engine.addModule(std::make_unique<engine::PlatformModule>(pc));
    ASSERT_TRUE(platform->hasGl());
    ASSERT_TRUE(platform->screen().keepsFrames())
        << "software OpenGL on X shows part of a frame (GLX_MESA_copy_sub_buffer)";
    auto* render = engine.addModule(std::make_unique<engine::RenderModule>());
    auto* ui = engine.addModule(std::make_unique<engine::UiModule>());
    (void)ui;
    engine::Scene& scene = engine.resetScene("Partial");
    auto* cam = scene.createObject("Cam");
    cam->setPosition({0, 3, -7});
    cam->setEulerAngles({20, 0, 0});
    cam->addComponent<engine::Camera>()->fieldOfView = 40;
    auto* sun = scene.createObject("Sun");
    sun->setEulerAngles({60, 20, 0});
    sun->addComponent<engine::DirectionalLight>();
    auto box = [&](const char* name, glm::vec3 at, glm::vec3 size, glm::vec4 color) {
        auto* o = scene.createObject(name);
        o->setPosition(at);
        auto* r = o->addComponent<engine::PrimitiveRenderer>();
        r->shape = engine::geometry::Shape::box;
        r->size = size;
        r->color = color;
        return o;
    };
    box("Floor", {0, -0.05f, 0}, {20, 0.1f, 20}, {0.9f, 0.9f, 0.9f, 1});
    auto* mover = box("Mover", {-1, 1, 0}, {0.5f, 0.5f, 0.5f}, {1, 0.3f, 0.2f, 1});
    box("Stayer", {1, 1, 0}, {0.5f, 0.5f, 0.5f}, {0.2f, 0.4f, 1, 1});
    auto* canvas = scene.createObject("Canvas");
    canvas->addComponent<engine::Canvas>()->referenceResolution = {float(kW), float(kH)};
    auto* badge = scene.createObject("Badge", canvas);
    auto* rt = badge->addComponent<engine::RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->anchoredPosition = {40, 40};
    rt->sizeDelta = {40, 40};
    auto* image = badge->addComponent<engine::Image>();
    image->color = {0.1f, 0.8f, 0.2f, 1};

    // The window system maps the window in its own time, then asks for a whole frame (an
    // expose): until then the window may show nothing yet.
    for (int i = 0; i < 120; ++i) {
        ASSERT_TRUE(engine.runFrame(1.0 / 60));
        if (differing(windowShows(platform->window()), backBuffer()) == 0) break;
        SDL_Delay(5);
    }
    int partial = 0, empty = 0;
    for (int frame = 0; frame < 24; ++frame) {
        if (frame >= 6 && frame < 16)
            mover->setPosition({-1.0f, 1.0f, 0.1f * float(frame - 5)});  // one step a frame
        if (frame == 18) image->color = {0.9f, 0.1f, 0.8f, 1};           // the UI alone changes
        ASSERT_TRUE(engine.runFrame(1.0 / 60));
        const engine::PixelRect d = render->frameView().damage;
        if (d.empty()) ++empty;
        if (!d.empty() && (d.x1 - d.x0) * (d.y1 - d.y0) < kW * kH / 2) ++partial;
        // The back buffer holds the whole frame (screenshots read it); the window must too.
        EXPECT_EQ(differing(windowShows(platform->window()), backBuffer()), 0)
            << "frame " << frame << " shows something else than it drew";
    }
    EXPECT_GE(partial, 8) << "the moving box and the badge's new colour were drawn alone";
    EXPECT_GE(empty, 3) << "still frames draw nothing";
    // The badge (at 20..60 from the bottom left) shows its new colour.
    const std::vector<Rgb> shown = windowShows(platform->window());
    ASSERT_FALSE(shown.empty());
    const Rgb c = shown[std::size_t(kH - 40) * kW + 40];
    EXPECT_GT(c.r, 150);
    EXPECT_LT(c.g, 80);
}

}  // namespace
