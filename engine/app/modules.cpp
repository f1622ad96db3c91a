#include "engine/app/app.h"

namespace engine {

// Each engine module installs itself here, in frame order (platform/input first, then physics,
// rendering, UI, audio).
void installModules(Engine& engine, const AppOptions& options) {
    (void)engine;
    (void)options;
}

}  // namespace engine
