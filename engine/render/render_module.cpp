#include "engine/render/render_module.h"

#include "engine/core/engine.h"
#include "engine/core/screen.h"
#include "engine/render/camera.h"
#include "engine/render/gl_context.h"
#include "engine/render/render_target.h"
#include "engine/render/renderer.h"

namespace engine {

RenderModule::RenderModule() = default;
RenderModule::~RenderModule() = default;

void RenderModule::attach(Engine& engine) {
    engine_ = &engine;
}

bool RenderModule::hasGl() const {
    return liveGlContext() != 0;
}

Renderer* RenderModule::renderer() {
    if (!hasGl()) return nullptr;
    if (!renderer_) renderer_ = std::make_unique<Renderer>();
    return renderer_.get();
}

void RenderModule::render() {
    frame_ = FrameView{};
    Renderer* r = renderer();
    if (!r) return;
    Screen* screen = Screen::of(*engine_);
    if (!screen) return;
    frame_.width = screen->width();
    frame_.height = screen->height();
    Camera* camera = Camera::active(*engine_);
    if (!camera) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, frame_.width, frame_.height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    r->render(*engine_, *camera, 0, frame_.width, frame_.height);
    frame_.drawn = true;
    frame_.camera = camera;
    frame_.view = camera->viewMatrix();
    frame_.projection = camera->projectionMatrix(float(frame_.width) / float(frame_.height));
}

bool RenderModule::renderCamera(const Camera& camera, RenderTarget& target) {
    Renderer* r = renderer();
    if (!r || !target.complete()) return false;
    r->render(*engine_, camera, target.framebuffer(), target.width(), target.height());
    return true;
}

RgbImage RenderModule::capture(const Camera& camera, int width, int height) {
    if (!renderer()) return {};
    RenderTarget target(width, height);
    if (!renderCamera(camera, target)) return {};
    return target.readRgb();
}

}  // namespace engine
