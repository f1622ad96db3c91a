#pragma once
// Draws the laid-out canvases with OpenGL 3.3 (textured quads, premultiplied alpha) into the
// current context, over the 3D view. Made only when a GL context exists.
#include <memory>

#include "engine/render/renderer.h"

namespace engine {

class Engine;
class UiLayout;
struct FrameView;

class UiRenderer {
  public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // 3D particle effects of the scenes, as billboards facing the camera, into the bound
    // framebuffer of view's size; false when there was none to draw.
    bool drawWorldParticles(Engine& engine, const FrameView& view);
    void drawCanvases(const UiLayout& layout, int framebufferWidth, int framebufferHeight);
    // drawCanvases in two steps: lay out this frame's quads, returning the window pixels
    // (rows from the bottom) where they differ from the ones prepared the frame before (all
    // of them the first time); then draw them, only inside `only` when given.
    PixelRect prepareCanvases(const UiLayout& layout, int framebufferWidth, int framebufferHeight);
    void drawPrepared(const PixelRect* only);
    // The GL context is gone: free only the memory, not the GL objects.
    void forgetGl();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
