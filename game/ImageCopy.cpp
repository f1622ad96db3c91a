/*
 * Takes a picture on demand: the camera is rendered, the render texture is read back into
 * targetTexture, and that image is written as a PNG named after the caller's filename.
 */
#include "game/ImageCopy.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/reflect/registry.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"

namespace game {

void ImageCopy::onCreate() {
    if (renderTexture)
        targetTexture = engine::RgbImage(renderTexture->width, renderTexture->height);
}

// Does nothing unless both references are set; a failed render is logged but the read-back and the
// write still follow.
void ImageCopy::getImage(const std::string& filename) {
    if (!renderTexture || !eyeCam) return;
    // The camera draws into its own target and puts the previous one back.
    if (!eyeCam->render()) engine::logLine("out: no picture drawn for " + filename);
    targetTexture = renderTexture->readPixels();
    // With an empty data directory the path falls back to the working directory, so "a" becomes
    // "./a.png".
    const std::filesystem::path dir = engine().dataDir();
    const std::filesystem::path path =
        (dir.empty() ? std::filesystem::path(".") : dir) / (filename + ".png");
    std::string error;
    if (!engine::writePng(targetTexture, path, &error)) {
        engine::logLine("out: cannot write " + path.string() + ": " + error);
        return;
    }
    engine::logLine("out = [" + path.string() + "]");
}

void ImageCopy::registerType(engine::Registry& r) {
    r.add<ImageCopy>("ImageCopy")
        .setting<&ImageCopy::renderTexture>()
        .setting<&ImageCopy::eyeCam>()
        .method<&ImageCopy::getFreeStageImage>()
        .method<&ImageCopy::getCharengeStageImage>();
}

}  // namespace game
