#pragma once
// An off-screen picture a camera can draw into (Camera::targetTexture), read back as RGB.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/render/rgb_image.h"

namespace engine {

class Registry;
class RenderTarget;

class RenderTexture : public Component {
  public:
    int width = 256;
    int height = 256;

    RenderTexture();
    ~RenderTexture() override;

    // The GL target, made (or remade at a new size) on first use; null without a GL context.
    RenderTarget* target();
    // The last picture drawn into it, top row first; black before anything was drawn or when
    // there is no GL context. Always width x height.
    RgbImage readPixels();
    // readPixels() encoded as PNG and written to path; false (with a log line) on failure.
    bool savePng(const std::string& path);

    static void registerType(Registry& r);

  private:
    std::unique_ptr<RenderTarget> target_;
};

}  // namespace engine
