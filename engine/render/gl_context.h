#pragma once
// Which OpenGL context is alive. GL objects remember the id of the context they were made in
// and only delete themselves while it still exists: modules and scenes may be torn down after
// the window has gone.
#include <cstdint>

namespace engine {

// The id of the live context made by the platform module, 0 when there is none.
std::uint64_t liveGlContext();
// Called by the platform module: a new context (returns its id) / the context is going.
std::uint64_t glContextCreated();
void glContextDestroyed();

}  // namespace engine
