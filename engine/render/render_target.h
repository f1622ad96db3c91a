#pragma once
// An OpenGL framebuffer of a given size (colour + depth) that pictures are drawn into off screen.
// Needs a current GL context for its whole life.
#include <epoxy/gl.h>

#include <cstdint>

#include "engine/render/rgb_image.h"

namespace engine {

class RenderTarget {
  public:
    RenderTarget(int width, int height);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    GLuint framebuffer() const { return fbo_; }
    bool complete() const { return complete_; }
    // The colour buffer, top row first.
    RgbImage readRgb() const;

  private:
    int width_, height_;
    GLuint fbo_ = 0, color_ = 0, depth_ = 0;
    bool complete_ = false;
    std::uint64_t context_ = 0;
};

}  // namespace engine
