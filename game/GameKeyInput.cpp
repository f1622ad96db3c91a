#include "game/GameKeyInput.h"

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "game/GameManager.h"
#include "game/armManager.h"
#include "game/game_buttons.h"

namespace game {

namespace {
bool shown(const engine::Ref<engine::SceneObject>& o) {
    return o && o->activeInHierarchy();
}
}  // namespace

void GameKeyInput::onCreate() {
    if (!gameMng) gameMng = object().getComponent<GameManager>();
}

void GameKeyInput::onUpdate() {
    const engine::Input* input = engine::Input::of(engine());
    if (!input || !gameMng) return;
    using game::GameButton;
    if (armManager* arm = gameMng->armMng.get()) {
        // Releases always reach the claw, so a key let go while its button hides still ends
        // the move.
        if (input->buttonDown(GameButton::Sideways) && shown(gameMng->leftBtn))
            arm->OnLeftButtonDown();
        if (input->buttonUp(GameButton::Sideways)) arm->OnLeftButtonUp();
        if (input->buttonDown(GameButton::Away) && shown(gameMng->backBtn)) arm->OnBackButtonDown();
        if (input->buttonUp(GameButton::Away)) arm->OnBackButtonUp();
    }
    if (input->buttonDown(GameButton::View)) gameMng->OnChangeViewButton();
    if (input->buttonDown(GameButton::Sound)) gameMng->OnSoundButton();
    // One press leaves for the menu; a second during the fade is ignored.
    if (input->buttonDown(GameButton::Back) && shown(gameMng->homeBtn) && !homePressed_) {
        homePressed_ = true;
        gameMng->OnClickHomeButton();
    }
}

void GameKeyInput::registerType(engine::Registry& r) {
    r.add<GameKeyInput>("GameKeyInput").setting<&GameKeyInput::gameMng>();
}

}  // namespace game
