#pragma once
// Shows a rectangle of a window's back buffer without swapping buffers, where the window system
// can (X11 with GLX_MESA_copy_sub_buffer, as software OpenGL offers). The back buffer then keeps
// every frame's picture, and a frame need only draw and show the pixels it changed: on a
// 1080 x 2340 window a swap alone copies 10 MB.
#include <SDL.h>

#include <memory>

namespace engine {

class SubBufferPresent {
  public:
    // Null when the window cannot (another window system, no such extension).
    static std::unique_ptr<SubBufferPresent> forWindow(SDL_Window* window);
    ~SubBufferPresent();

    // x, y from the bottom left, in the drawable's pixels.
    void show(int x, int y, int width, int height);

  private:
    struct Impl;
    explicit SubBufferPresent(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
