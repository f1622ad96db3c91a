#pragma once
// Build switches. Nothing sets them while the game runs; in the shipped game every one is off.
// Each is defined in debug_switches.cpp, the one file a variant of the game (the stage picture
// exporter, a test program) compiles with some of them on: claw_game_variant in
// game/CMakeLists.txt.
#include <array>

namespace engine {
class Registry;
}

namespace game {

class DebugManager {
  public:
    static const bool DEBUG_COIN_ADD;
    static const bool DEBUG_COIN_ONE;
    static const bool DEBUG_COIN_ZERO;
    static const bool DEBUG_BANNAR_HIDE;
    static const bool DEBUG_TEST_AD;
    static const bool DEBUG_FORCE_ENGLISH;
    static const bool DEBUG_FORCE_COUNT;
    static const bool DEBUG_GIANT_COUNT_ZERO;
    static const bool DEBUG_GIANT_COUNT_FIVE;
    static const bool ALT_STORE_MODE;
    static const bool DEBUG_AD_DEBUG_OUT;
    static const bool DEBUG_GDPR_DEBUG;
    static const bool DEBUG_STAGE_IMAGE_OUT;

    struct Switch {
        const char* name;
        const bool* value;
    };
    // Every switch, in declaration order: scripts and dumps read them by these names.
    static const std::array<Switch, 13> switches;

    static void registerType(engine::Registry& r);
};

}  // namespace game
