#pragma once
// A trigger volume below the play area: whatever falls out of the cabinet is put back where
// the stage placed it, with a little effect.
#include "engine/core/component.h"

namespace engine {
class Registry;
struct TemplateAsset;
}  // namespace engine

namespace game {

class ItemManager;

class resetSenserManager : public engine::Component {
  public:
    const engine::TemplateAsset* resetParticle = nullptr;

    void onTriggerEnter(const engine::Contact& contact) override;
    // The effect goes on the parent of the object's "Particle_point".
    void SetGetParticle(ItemManager* itemMng, const engine::TemplateAsset* setParticle);

    static void registerType(engine::Registry& r);
};

}  // namespace game
