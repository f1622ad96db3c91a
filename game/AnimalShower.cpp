/*
 * Builds a pool of hidden animals under the start marker, then shows them one at a time as game
 * time passes. InitAnimal fills the slots once and PushAnimal, run on every update, activates a
 * hidden one when the interval has gone by. Both share the animals list, in which a slot may be
 * null.
 */
#include "game/AnimalShower.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/asset_library.h"
#include "engine/assets/template_ref.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"

namespace game {

void AnimalShower::InitAnimal() {
    // Sized before the marker is checked, so PushAnimal finds a full list of null slots even when
    // nothing can be made.
    animals.assign(std::size_t(MAX_ANIMALS), nullptr);
    if (!startPosition) return;
    auto& random = engine().random();
    auto& assets = engine::AssetLibrary::of(engine());
    for (int i = 0; i < MAX_ANIMALS; ++i) {
        const glm::vec3 l = startPosition->localPosition();
        const int a = random.rangeClosed(-60, 59);
        const int rx = random.rangeClosed(0, 358);
        const int ry = random.rangeClosed(0, 358);
        const int rz = random.rangeClosed(0, 358);
        const int kind = random.rangeClosed(0, int(animalObj.size()) - 1);
        const engine::TemplateAsset* tmpl = animalObj[std::size_t(kind)];
        // A kind without a template leaves its slot null, and PushAnimal passes over it.
        if (!tmpl) continue;
        engine::SceneObject* animal =
            assets.instantiate(*tmpl, startPosition->scene(), startPosition.get());
        if (!animal) continue;
        animal->setPosition({l.x + float(a), l.y, l.z});
        animal->setRotation(engine::eulerDegrees({float(rx), float(ry), float(rz)}));
        animal->setActive(false);
        animals[std::size_t(i)] = animal;
    }
}

void AnimalShower::PushAnimal() {
    const float now = float(engine().time().gameTime());
    if (now - beforeTime <= INTERVAL_ANIMAL_MAKE) return;
    beforeTime = now;
    // The search runs from startIndex to the end without wrapping. With startIndex 28 and slots 28
    // and 29 already active, this turn shows nothing.
    for (int i = startIndex; i < int(animals.size()); ++i) {
        engine::SceneObject* animal = animals[std::size_t(i)].get();
        if (animal && !animal->activeSelf()) {
            animal->setActive(true);
            break;
        }
    }
    // Moves on by one per turn, whether or not an animal was shown.
    if (++startIndex >= MAX_ANIMALS) startIndex = 0;
}

void AnimalShower::registerType(engine::Registry& r) {
    r.add<AnimalShower>("AnimalShower")
        .setting<&AnimalShower::animalObj>()
        .setting<&AnimalShower::startPosition>()
        .state<&AnimalShower::animals>()
        .state<&AnimalShower::beforeTime>()
        .state<&AnimalShower::startIndex>()
        .staticField("MAX_ANIMALS", &MAX_ANIMALS)
        .staticField("INTERVAL_ANIMAL_MAKE", &INTERVAL_ANIMAL_MAKE);
}

}  // namespace game
