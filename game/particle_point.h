#pragma once
// Where a prize shows its effects: the first part named "Particle_point" in hierarchy order.
namespace engine {
class SceneObject;
}

namespace game {

engine::SceneObject* findParticlePoint(engine::SceneObject& prize);

}  // namespace game
