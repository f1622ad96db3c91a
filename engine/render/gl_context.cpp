/*
 * Numbers contexts from 1 upward, so a later context never matches an earlier one's id.
 */
#include "engine/render/gl_context.h"

namespace engine {

namespace {
std::uint64_t live = 0;
std::uint64_t made = 0;
}  // namespace

std::uint64_t liveGlContext() {
    return live;
}
std::uint64_t glContextCreated() {
    return live = ++made;
}
void glContextDestroyed() {
    live = 0;
}

}  // namespace engine
