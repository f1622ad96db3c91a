#pragma once
// The controller of "GameScene": builds the stage, runs the views, the sound switch, the music,
// the main controls and the way back to the menu. It also owns the game's cross-scene state.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/datetime.h"
#include "engine/core/event.h"
#include "game/MenuManager.h"

namespace engine {
class Registry;
class SceneObject;
struct TemplateAsset;
}  // namespace engine

namespace game {

// The display language as the platform reports it; the game only asks "Japanese or not".
enum class SystemLanguage {
    Unknown = 0,
    English,
    Japanese,
    French,
    German,
    Chinese,
    Korean,
    Other
};

class GameManager : public engine::Component {
  public:
    enum class BGM_MODE { BGM_NORMAL = 0, BGM_MOVE = 1, BGM_DOWN = 2 };
    enum class LAYER_NO { Main = 0, ReDialog = 1, Claer = 2, GiantClawWatchAd = 3, BlackFeed = 4 };

    // Cross-scene state.
    static inline MenuManager::GAME_MODE gameMode = MenuManager::GAME_MODE::FREE_STAGE;
    static inline int stageNo = 0;
    static inline int lifeCount = 0;
    static inline engine::DateTime lifeRecoveryTime =
        engine::DateTime::fromMicros(-62135596800LL * 1000000LL);
    static inline bool soundFlg = true;
    static inline int reviewLateCount = 0;

    static SystemLanguage GetLang();

    static void registerType(engine::Registry& r);
};

}  // namespace game
