/*
 * Copies a rectangle of an X11 window's back buffer to the screen with GLX_MESA_copy_sub_buffer.
 * forWindow() checks for X11 and the extension before it makes an object, so show() need not check
 * again. The display and window are borrowed from SDL and must outlive the object.
 */
#include "engine/platform/sub_buffer_present.h"

#include <SDL_syswm.h>
#include <epoxy/glx.h>

namespace engine {

struct SubBufferPresent::Impl {
    Display* display = nullptr;
    ::Window window = 0;
};

SubBufferPresent::SubBufferPresent(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined where Impl is complete, as unique_ptr needs for deleting it.
SubBufferPresent::~SubBufferPresent() = default;

std::unique_ptr<SubBufferPresent> SubBufferPresent::forWindow(SDL_Window* window) {
    if (!window) return nullptr;
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs the version filled in beforehand.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    Display* display = info.info.x11.display;
    if (!display ||
        !epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_copy_sub_buffer"))
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->display = display;
    impl->window = info.info.x11.window;
    return std::unique_ptr<SubBufferPresent>(new SubBufferPresent(std::move(impl)));
}

void SubBufferPresent::show(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    glXCopySubBufferMESA(impl_->display, impl_->window, x, y, width, height);
}

}  // namespace engine
