#pragma once
// The rendering module: in render() it draws the active camera's view of the loaded scenes into
// the window (nothing when headless). Install it after the module that makes the GL context
// and the Screen, and before the UI.
//
// For modules that draw after it in the same frame (the UI overlay, 3D particles): frameView()
// tells the framebuffer size in pixels and the camera's matrices. The GL context is current,
// framebuffer 0 is bound, and depth test, blending and face culling are off when render() ends;
// the depth buffer still holds the scene's depth.
#include <glm/glm.hpp>
#include <memory>

#include "engine/core/module.h"
#include "engine/render/rgb_image.h"

namespace engine {

class Camera;
class Renderer;
class RenderTarget;

struct FrameView {
    bool drawn = false;  // a picture was drawn this frame (a GL context and a camera exist)
    int width = 0;       // framebuffer size in pixels
    int height = 0;
    const Camera* camera = nullptr;
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
};

class RenderModule : public EngineModule {
  public:
    RenderModule();
    ~RenderModule() override;

    void attach(Engine& engine) override;
    void render() override;

    const FrameView& frameView() const { return frame_; }
    bool hasGl() const;
    // Draws camera's view into target now (whatever the camera's own target). False without GL.
    bool renderCamera(const Camera& camera, RenderTarget& target);
    // Renders camera into a new off-screen picture of width x height and reads it back (an
    // empty image without GL).
    RgbImage capture(const Camera& camera, int width, int height);
    Renderer* renderer();

  private:
    Engine* engine_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    FrameView frame_;
};

}  // namespace engine
