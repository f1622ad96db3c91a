#pragma once
// A ball pit: fills a grid with balls of random kinds, each turned at random, once.
#include <vector>

#include "engine/core/component.h"

namespace engine {
class Registry;
class SceneObject;
struct TemplateAsset;
}  // namespace engine

namespace game {

class BallMaker : public engine::Component {
  public:
    std::vector<const engine::TemplateAsset*> balls = std::vector<const engine::TemplateAsset*>(4);
    engine::Ref<engine::SceneObject> ballRoot;
    float addPosition = 3.1f;
    int xCounts = 12;
    int zCounts = 10;

    void onStart() override;

    void MakeBalls();

    static void registerType(engine::Registry& r);
};

}  // namespace game
