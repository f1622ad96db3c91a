/*
 * Forwards the start of a contact to onButtonAction, and does nothing when the event has no
 * listeners.
 */
#include "game/ButtonManager.h"

#include "engine/reflect/registry.h"

namespace game {

void ButtonManager::onContactStart(const engine::Contact&) {
    if (!onButtonAction.empty()) onButtonAction();
}

void ButtonManager::registerType(engine::Registry& r) {
    r.add<ButtonManager>("ButtonManager").setting<&ButtonManager::onButtonAction>();
}

}  // namespace game
