#pragma once
// Build switches. Nothing sets them while the game runs; in the shipped game every one is off.
// The stage picture exporter is a build of its own with DEBUG_STAGE_IMAGE_OUT on (see
// game/CMakeLists.txt).
namespace engine {
class Registry;
}

namespace game {

class DebugManager {
  public:
    static inline bool DEBUG_COIN_ADD = false;
    static inline bool DEBUG_COIN_ONE = false;
    static inline bool DEBUG_COIN_ZERO = false;
    static inline bool DEBUG_BANNAR_HIDE = false;
    static inline bool DEBUG_TEST_AD = false;
    static inline bool DEBUG_FORCE_ENGLISH = false;
    static inline bool DEBUG_FORCE_COUNT = false;
    static inline bool DEBUG_GIANT_COUNT_ZERO = false;
    static inline bool DEBUG_GIANT_COUNT_FIVE = false;
    static inline bool ALT_STORE_MODE = false;
    static inline bool DEBUG_AD_DEBUG_OUT = false;
    static inline bool DEBUG_GDPR_DEBUG = false;
    // Defined in debug_switch_stage_image.cpp, the one file the exporter build compiles apart.
    static const bool DEBUG_STAGE_IMAGE_OUT;

    static void registerType(engine::Registry& r);
};

}  // namespace game
