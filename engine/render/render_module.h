#pragma once
// The rendering module: in render() it draws the active camera's view of the loaded scenes into
// the window (nothing when headless). Install it after the module that makes the GL context
// and the Screen, and before the UI.
//
// The 3D view is drawn into a picture of its own, smaller than the window on big screens
// (sceneScale()), then scaled up into the window with filtering; what is drawn after it (the
// UI) stays sharp at the window's full size. A frame that would show the same 3D picture as the
// one before reuses it. What belongs in the 3D view (particles in the world) is drawn into it
// through a scene layer, with the scene's depth, before it is scaled up.
//
// When the Screen keeps frames (software OpenGL that can show part of one), the window keeps
// the last frame's picture: only the 3D view's changed pixels are scaled into it, and
// frameView().damage tells which. What draws over the 3D view widens the damage with compose()
// where it changes itself, and draws only inside it; the platform shows just those pixels.
//
// For modules that draw after it in the same frame (the UI overlay): frameView() tells the
// window's size in pixels and the camera's matrices. The GL context is current, framebuffer 0
// (the window, which has no depth buffer) is bound, and depth test, blending and face culling
// are off when render() ends.
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/module.h"
#include "engine/render/renderer.h"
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
    int sceneWidth = 0;  // the 3D picture's size in pixels, before it is scaled up
    int sceneHeight = 0;
    // The window's pixels this frame changes (all of them unless the Screen keeps frames);
    // what draws over the 3D view widens it with compose() before it draws there.
    PixelRect damage;
};

// Draws into the 3D picture (bound, with its depth, the viewport set to its size); view.width
// and view.height are the picture's. Returns whether it drew anything.
using SceneLayer = std::function<bool(const FrameView& view)>;

class RenderModule : public EngineModule {
  public:
    RenderModule();
    ~RenderModule() override;

    void attach(Engine& engine) override;
    void render() override;

    const FrameView& frameView() const { return frame_; }
    // Shows the 3D picture again in the window's pixels rect (rows from the bottom) and adds
    // them to this frame's damage, for a layer drawn over it there (the UI) to start afresh.
    void compose(const PixelRect& rect);
    // The share of a window's width and height its 3D view is drawn at: all of it up to about
    // 540 x 1170 pixels, less on bigger windows, never under a half.
    static float sceneScale(int width, int height);
    // Layers are drawn in the order added, each frame, while their owner keeps them alive.
    void addSceneLayer(std::weak_ptr<const SceneLayer> layer);
    bool hasGl() const;
    // Draws camera's view into target now (whatever the camera's own target). False without GL.
    bool renderCamera(const Camera& camera, RenderTarget& target);
    // Renders camera into a new off-screen picture of width x height and reads it back (an
    // empty image without GL).
    RgbImage capture(const Camera& camera, int width, int height);
    Renderer* renderer();

  private:
    void blit(const PixelRect& rect);  // the 3D picture into the window's rect

    Engine* engine_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<RenderTarget> scene_;  // the 3D picture of the window's view
    std::vector<std::weak_ptr<const SceneLayer>> layers_;
    bool layersDrew_ = false;  // the kept picture has a layer's drawing over it
    bool warned_ = false;
    FrameView frame_;
};

}  // namespace engine
