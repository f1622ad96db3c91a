/*
 * Tracks the pointers holding an element in holders_, which has no duplicates. The element counts
 * as pressed until the last of them ends, is cancelled, or the element is disabled or destroyed.
 */
#include "engine/ui/selectable.h"

#include <algorithm>

#include "engine/reflect/registry.h"

namespace engine {

bool Selectable::heldBy(std::int64_t pointer) const {
    return std::find(holders_.begin(), holders_.end(), pointer) != holders_.end();
}

void Selectable::pointerDown(std::int64_t pointer, glm::vec2) {
    // A repeated down must not add a second entry: releaseHolder() erases one, so the element
    // would stay pressed.
    if (!heldBy(pointer)) holders_.push_back(pointer);
}

void Selectable::pointerUp(std::int64_t pointer, glm::vec2, bool) {
    releaseHolder(pointer);
}

void Selectable::pointerCancel(std::int64_t pointer) {
    releaseHolder(pointer);
}

bool Selectable::releaseHolder(std::int64_t pointer) {
    auto it = std::find(holders_.begin(), holders_.end(), pointer);
    if (it == holders_.end()) return false;
    holders_.erase(it);
    return true;
}

// A hidden element forgets its touches; their ends are not delivered.
void Selectable::onDisable() {
    holders_.clear();
}

void Selectable::onDestroy() {
    holders_.clear();
}

void Selectable::registerType(Registry& r) {
    r.add<Selectable>("Selectable")
        .setting<&Selectable::interactable>()
        .setting<&Selectable::pressedScale>();
}

}  // namespace engine
