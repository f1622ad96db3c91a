/*
 * Picks one of two stored strings when the component is created and writes it to the text beside
 * it.
 */
#include "game/LocalaizeTextManager.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/text.h"
#include "game/GameManager.h"

namespace game {

void LocalaizeTextManager::onCreate() {
    // Without a text component on the same object, nothing happens.
    if (auto* label = object().getComponent<engine::Text>())
        label->text = GameManager::IsJapanese() ? text_jpn : text_other;
}

void LocalaizeTextManager::registerType(engine::Registry& r) {
    r.add<LocalaizeTextManager>("LocalaizeTextManager")
        .setting<&LocalaizeTextManager::text_jpn>()
        .setting<&LocalaizeTextManager::text_other>();
}

}  // namespace game
