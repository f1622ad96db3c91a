/*
 * Gives a component an off-screen target that is made when first asked for and follows the width
 * and height settings. Reading and saving both go through target(), so they see the size as it is
 * now.
 */
#include "engine/render/render_texture.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/reflect/registry.h"
#include "engine/render/render_module.h"
#include "engine/render/render_target.h"

namespace engine {

RenderTexture::RenderTexture() = default;
RenderTexture::~RenderTexture() = default;

RenderTarget* RenderTexture::target() {
    auto* module = engine().module<RenderModule>();
    if (!module || !module->hasGl()) return nullptr;
    int w = std::max(1, width), h = std::max(1, height);
    // A changed size replaces the target and its picture, so a pointer from an earlier call must
    // not be kept.
    if (!target_ || target_->width() != w || target_->height() != h)
        target_ = std::make_unique<RenderTarget>(w, h);
    return target_.get();
}

RgbImage RenderTexture::readPixels() {
    int w = std::max(1, width), h = std::max(1, height);
    RenderTarget* t = target();
    // Without GL the caller still gets an image of the expected size.
    if (!t) return RgbImage(w, h);
    return t->readRgb();
}

bool RenderTexture::savePng(const std::string& path) {
    std::string error;
    if (writePng(readPixels(), path, &error)) return true;
    logLine("RenderTexture: " + error);
    return false;
}

// Registers the size as settings under the type's name.
void RenderTexture::registerType(Registry& r) {
    r.add<RenderTexture>("RenderTexture")
        .setting<&RenderTexture::width>()
        .setting<&RenderTexture::height>();
}

}  // namespace engine
