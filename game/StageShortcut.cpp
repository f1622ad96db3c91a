#include "game/StageShortcut.h"

#include "engine/core/engine.h"
#include "game/GameManager.h"
#include "game/MenuManager.h"

namespace game {

void StageShortcut::Play(int freeStageNo) {
    GameManager::gameMode = MenuManager::GAME_MODE::FREE_STAGE;
    GameManager::stageNo = freeStageNo;
    engine().loadScene("GameScene");
}

void StageShortcut::registerType(engine::Registry& r) {
    r.add<StageShortcut>("StageShortcut").method<&StageShortcut::Play>();
}

}  // namespace game
