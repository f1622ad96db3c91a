#pragma once
// The menu scene's controller. Only what the game scene needs exists so far: the game mode and
// the cross-scene counters.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/enum_names.h"

namespace engine {
class Registry;
class AudioClip;
}  // namespace engine

namespace game {

class MenuManager : public engine::Component {
  public:
    CLAW_NESTED_ENUM(GAME_MODE, FREE_STAGE = 0, CHALLENGE_STAGE = 1);

    static inline int allUseCoinCount = 0;
    static inline int MAX_STAGE = 13;
    static inline int MAX_FREE_STAGE = 19;

    // What the coin wallet asks of the menu. The menu has no stage buttons, coin dialog layer,
    // music or effect source yet: these do nothing until it does.
    void SetStageButtonEnabled(bool /*set*/) {}
    void viewCoinDialog(bool /*viewMode*/) {}
    void Stop_SE_BGM() {}
    void RePlayBGM() {}
    static void Play_SE(std::shared_ptr<engine::AudioClip> /*target*/) {}

    static void registerType(engine::Registry& r);
};

}  // namespace game
