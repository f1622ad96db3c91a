/*
 * Chooses between two sprites by display language at start and writes the choice to the image
 * component beside it.
 */
#include "game/LocalaizeImageManager.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/image.h"
#include "game/GameManager.h"

namespace game {

void LocalaizeImageManager::onStart() {
    auto* image = object().getComponent<engine::Image>();
    if (!image) return;
    const auto& chosen = GameManager::IsJapanese() ? japanese_Image : other_Image;
    // A missing picture turns off the whole object, not just the image, so its other components
    // and children go with it.
    if (!chosen) {
        object().setActive(false);
        return;
    }
    object().setActive(true);
    image->sprite = chosen;
}

void LocalaizeImageManager::registerType(engine::Registry& r) {
    r.add<LocalaizeImageManager>("LocalaizeImageManager")
        .setting<&LocalaizeImageManager::japanese_Image>()
        .setting<&LocalaizeImageManager::other_Image>();
}

}  // namespace game
