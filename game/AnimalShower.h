#pragma once
// Toy animals raining behind the title and the menu: a pool made once, hidden, and released
// one at a time from random places along a line through the release marker.
#include <vector>

#include "engine/core/component.h"

namespace engine {
class Registry;
class SceneObject;
struct TemplateAsset;
}  // namespace engine

namespace game {

class AnimalShower : public engine::Component {
  public:
    std::vector<const engine::TemplateAsset*> animalObj =
        std::vector<const engine::TemplateAsset*>(3);
    engine::Ref<engine::SceneObject> startPosition;
    std::vector<engine::Ref<engine::SceneObject>> animals;
    static inline int MAX_ANIMALS = 30;
    static inline float INTERVAL_ANIMAL_MAKE = 0.2f;
    float beforeTime = 0.0f;
    int startIndex = 0;

    void onStart() override { InitAnimal(); }
    void onUpdate() override { PushAnimal(); }

    void InitAnimal();
    void PushAnimal();

    static void registerType(engine::Registry& r);
};

}  // namespace game
