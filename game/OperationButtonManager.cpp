/*
 * Sets a button's caption and picture once at start and then switches it between its on and off
 * looks on request. SetEnable and SetDisable go through the same small helpers, which skip a
 * component the button lacks, so plain and animated buttons can share the code.
 */
#include "game/OperationButtonManager.h"

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "game/GameManager.h"

namespace game {

engine::Text* OperationButtonManager::caption() const {
    return object().getComponentInChildren<engine::Text>();
}

void OperationButtonManager::onStart() {
    const bool japanese = GameManager::GetLang() == SystemLanguage::Japanese;
    // Entry 0 is the Japanese caption and entry 1 the other one. An empty entry 0 leaves the label
    // as the scene has it, in both languages.
    if (btnTitle.size() >= 2 && !btnTitle[0].empty()) {
        if (engine::Text* label = caption()) {
            if (japanese) {
                label->text = btnTitle[0];
                // The size applies to the Japanese caption only; the other keeps the label's own
                // size.
                label->fontSize = fontSize;
            } else {
                label->text = btnTitle[1];
            }
        }
    }
    // Both pictures must be set, or the existing one stays.
    if (JpnImage && EngImage && enableImg) enableImg->sprite = japanese ? JpnImage : EngImage;
}

void OperationButtonManager::setPressable(bool on) {
    if (engine::Button* b = object().getComponent<engine::Button>()) b->interactable = on;
}

void OperationButtonManager::setAnime(bool on) {
    if (auto* anim = object().getComponent<engine::Animator>()) anim->setBool("run_anime", on);
}

void OperationButtonManager::setOpacity(float alpha) {
    if (engine::Text* label = caption()) label->color.a = alpha;
    if (labelImg) labelImg->color.a = alpha;
}

// The flag only says whether to start the animation; when false, the animation is left as it is,
// not stopped.
void OperationButtonManager::SetEnable(bool animeFLg) {
    status = OP_BUTTON_STATUS::ON;
    if (enableImg) enableImg->object().setActive(true);
    setPressable(true);
    if (animeFLg) setAnime(true);
    setOpacity(1.0f);
}

// Looking off and being pressable are separate: a toggle passes true for interactable so that it
// can be switched back on. Caption and label picture drop to half opacity.
void OperationButtonManager::SetDisable(bool animeFLg, bool interactable) {
    status = OP_BUTTON_STATUS::OFF;
    if (enableImg) enableImg->object().setActive(false);
    setPressable(interactable);
    if (animeFLg) setAnime(false);
    setOpacity(0.5f);
}

void OperationButtonManager::registerType(engine::Registry& r) {
    r.add<OperationButtonManager>("OperationButtonManager")
        .setting<&OperationButtonManager::enableImg>()
        .setting<&OperationButtonManager::labelImg>()
        .state<&OperationButtonManager::status>()
        .setting<&OperationButtonManager::fontSize>()
        .setting<&OperationButtonManager::btnTitle>()
        .setting<&OperationButtonManager::JpnImage>()
        .setting<&OperationButtonManager::EngImage>()
        .method<&OperationButtonManager::SetEnable>()
        .method<&OperationButtonManager::SetDisable>();
}

}  // namespace game
