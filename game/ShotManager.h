#pragma once
// A toy cannon: a hit on its button fires a ball from its muzzle, at most once a second.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/datetime.h"

namespace engine {
class Registry;
class SceneObject;
class ParticleEffect;
class AudioClip;
struct TemplateAsset;
}  // namespace engine

namespace game {

class ShotManager : public engine::Component {
  public:
    static constexpr double SHOT_INTERVAL = 1.0;
    static constexpr float SHOT_FORCE_SCALE = -8.0f;

    const engine::TemplateAsset* ballet = nullptr;
    engine::Ref<engine::ParticleEffect> smokeParticke;
    std::shared_ptr<engine::AudioClip> shotSE;
    engine::Ref<engine::SceneObject> shotPoint;
    // The earliest date-time there is, so that the first hit always fires.
    engine::DateTime pressTime = engine::DateTime::fromMicros(-62135596800LL * 1000000LL);

    void onStart() override;

    void OnPressButton();

    static void registerType(engine::Registry& r);
};

}  // namespace game
