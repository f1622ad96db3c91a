/*
 * Owns a framebuffer with colour and depth-stencil renderbuffers, and remembers the GL context
 * they were made in. Creating or reading one puts the framebuffer binding it found back, so it can
 * happen between other drawing.
 */
#include "engine/render/render_target.h"

#include <algorithm>

#include "engine/render/gl_context.h"

namespace engine {

// Sizes below 1 become 1, so width() and height() may differ from what was asked.
RenderTarget::RenderTarget(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)), context_(liveGlContext()) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    // Failure does not throw; callers test complete() before drawing.
    complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

RenderTarget::~RenderTarget() {
    // GL names belong to their context. In another one the same numbers could be someone else's
    // objects, and with none live there is nothing to delete.
    if (context_ == 0 || context_ != liveGlContext()) return;
    glDeleteRenderbuffers(1, &depth_);
    glDeleteRenderbuffers(1, &color_);
    glDeleteFramebuffers(1, &fbo_);
}

RgbImage RenderTarget::readRgb() const {
    RgbImage image(width_, height_);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Rows are packed without padding. At width 5 a row is 15 bytes; the default alignment of 4
    // would make it 16 and write past the image.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, image.rgb.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
    // GL returns the bottom row first.
    image.flipRows();
    return image;
}

}  // namespace engine
