/*
 * Draws the active camera's view into an off-screen picture, lets scene layers add to it, then
 * stretches it into the window. render() starts a fresh FrameView and fills it on the way; drawn
 * turns true only when the picture is ready to show, and compose() does nothing until then. blit()
 * copies from scene_ to the window for both of them. The renderer reuses its last picture, so it
 * must be told to forget it when scene_ is replaced or a layer has drawn over it.
 */
#include "engine/render/render_module.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/render/camera.h"
#include "engine/render/gl_context.h"
#include "engine/render/render_target.h"
#include "engine/render/renderer.h"

namespace engine {

// Defined here, where RenderTarget is a complete type, because the header only declares it and
// unique_ptr needs the full type to delete it.
RenderModule::RenderModule() = default;
RenderModule::~RenderModule() = default;

// Must come before render() and renderCamera(), which dereference engine_. The engine is not
// owned.
void RenderModule::attach(Engine& engine) {
    engine_ = &engine;
}

bool RenderModule::hasGl() const {
    return liveGlContext() != 0;
}

// Made on first use because the Renderer's constructor builds shaders and needs a live GL context.
// Callers must expect null when there is none.
Renderer* RenderModule::renderer() {
    if (!hasGl()) return nullptr;
    if (!renderer_) renderer_ = std::make_unique<Renderer>();
    return renderer_.get();
}

float RenderModule::sceneScale(int width, int height) {
    // A software rasteriser's time goes into shading pixels; on a phone-sized screen a 3D view
    // of a quarter of its pixels, filtered up, looks alike.
    constexpr double kFullSizePixels = 540.0 * 1170.0;
    // The square root turns a ratio of areas into a ratio of sides. A 1080 x 2340 window has four
    // times the full-size pixels, so the scale is sqrt(1/4) = 0.5 and the picture is 540 x 1170;
    // smaller windows are capped at 1.
    const double pixels = double(std::max(width, 1)) * double(std::max(height, 1));
    return float(std::clamp(std::sqrt(kFullSizePixels / pixels), 0.5, 1.0));
}

void RenderModule::addSceneLayer(std::weak_ptr<const SceneLayer> layer) {
    layers_.push_back(std::move(layer));
}

void RenderModule::render() {
    frame_ = FrameView{};
    Renderer* r = renderer();
    if (!r) return;
    Screen* screen = Screen::of(*engine_);
    if (!screen) return;
    frame_.width = screen->width();
    frame_.height = screen->height();
    // The early returns below that clear the window rely on this: all of it changed, although
    // drawn stays false.
    frame_.damage = {0, 0, frame_.width, frame_.height};
    Camera* camera = Camera::active(*engine_);
    if (!camera) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, frame_.width, frame_.height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    const float scale = sceneScale(frame_.width, frame_.height);
    const int sw = std::max(1, int(std::lround(float(frame_.width) * scale)));
    const int sh = std::max(1, int(std::lround(float(frame_.height) * scale)));
    if (!scene_ || scene_->width() != sw || scene_->height() != sh) {
        scene_ = std::make_unique<RenderTarget>(sw, sh);
        // The new target holds nothing yet, so a reused or partly redrawn picture would show
        // undefined pixels.
        r->forgetKeptPicture();
    }
    // Taken from the window, not from sw and sh, whose rounding would distort the view slightly.
    const float aspect = float(frame_.width) / float(std::max(frame_.height, 1));
    frame_.camera = camera;
    frame_.view = camera->viewMatrix();
    frame_.projection = camera->projectionMatrix(aspect);
    frame_.sceneWidth = sw;
    frame_.sceneHeight = sh;
    if (!scene_->complete()) {
        // The window has no depth buffer of its own to draw the 3D view in.
        if (!warned_)
            logLine("render: no picture of " + std::to_string(sw) + "x" + std::to_string(sh) +
                    " for the 3D view; it is not drawn");
        warned_ = true;
        // Dropped so that the next frame tries again; warned_ keeps the log to one line.
        scene_.reset();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, frame_.width, frame_.height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    // Remembered because the window still shows last frame's layers. They have to be wiped even if
    // no layer draws this time.
    const bool layersDrewBefore = layersDrew_;
    if (layersDrew_) r->forgetKeptPicture();
    r->render(*engine_, *camera, scene_->framebuffer(), sw, sh, aspect, true);
    frame_.damage = {};

    layersDrew_ = false;
    std::erase_if(layers_, [](const auto& l) { return l.expired(); });
    if (!layers_.empty()) {
        FrameView inScene = frame_;
        inScene.width = sw;
        inScene.height = sh;
        for (const auto& weak : layers_) {
            // An earlier layer's call may have released this one since the expired ones were
            // erased.
            auto layer = weak.lock();
            if (!layer) continue;
            // Bound again for each layer, as the one before may have left another framebuffer or
            // viewport.
            glBindFramebuffer(GL_FRAMEBUFFER, scene_->framebuffer());
            glViewport(0, 0, sw, sh);
            if ((*layer)(inScene)) layersDrew_ = true;
        }
    }

    const PixelRect whole{0, 0, frame_.width, frame_.height};
    if (screen->wholeFrameDue() || layersDrew_ || layersDrewBefore) {
        frame_.damage = whole;
    } else {
        // A changed pixel of the 3D picture reaches the window pixels its filter spans.
        const PixelRect d = r->lastDamage();
        if (!d.empty()) {
            // With a 540 wide picture in a 1080 wide window kx is 2, so changed columns 10 to 20
            // become 20 - 2 = 18 to 40 + 2 = 42.
            const float kx = float(frame_.width) / float(sw), ky = float(frame_.height) / float(sh);
            frame_.damage = PixelRect{int(std::floor(float(d.x0) * kx)) - 2,
                                      int(std::floor(float(d.y0) * ky)) - 2,
                                      int(std::ceil(float(d.x1) * kx)) + 2,
                                      int(std::ceil(float(d.y1) * ky)) + 2}
                                .clippedTo(frame_.width, frame_.height);
        }
    }
    frame_.drawn = true;
    blit(frame_.damage);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, frame_.width, frame_.height);
}

void RenderModule::blit(const PixelRect& rect) {
    if (!scene_ || rect.empty()) return;
    const int sw = scene_->width(), sh = scene_->height();
    const bool whole = rect == PixelRect{0, 0, frame_.width, frame_.height};
    // The scissor limits what is written while the blit below still maps the full picture. A
    // partial update is thus filtered just as a whole one would be, and leaves no seam at its
    // edge.
    if (!whole) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_->framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Equal sizes copy pixel for pixel; otherwise linear filtering smooths the enlargement.
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, frame_.width, frame_.height, GL_COLOR_BUFFER_BIT,
                      sw == frame_.width && sh == frame_.height ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
}

void RenderModule::compose(const PixelRect& rect) {
    if (!frame_.drawn) return;
    PixelRect wider = frame_.damage;
    wider.unite(rect.clippedTo(frame_.width, frame_.height));
    // A rect already inside the damage needs no work, since its pixels were blitted this frame.
    if (wider == frame_.damage) return;
    frame_.damage = wider;
    // Copies the whole widened rect, old damage included, which wipes anything drawn there since.
    // Widen first, then draw over the 3D view.
    blit(wider);
    glViewport(0, 0, frame_.width, frame_.height);
}

bool RenderModule::renderCamera(const Camera& camera, RenderTarget& target) {
    Renderer* r = renderer();
    if (!r || !target.complete()) return false;
    r->render(*engine_, camera, target.framebuffer(), target.width(), target.height());
    return true;
}

RgbImage RenderModule::capture(const Camera& camera, int width, int height) {
    // Checked before the target is made, because RenderTarget's constructor calls GL at once.
    if (!renderer()) return {};
    RenderTarget target(width, height);
    if (!renderCamera(camera, target)) return {};
    return target.readRgb();
}

}  // namespace engine
