/*
 * Searches the active part of a hierarchy depth first, parent before children. An inactive object
 * hides its whole branch from the search, and null means no point was found.
 */
#include "game/particle_point.h"

#include "engine/core/scene_object.h"

namespace game {

engine::SceneObject* findParticlePoint(engine::SceneObject& prize) {
    if (!prize.activeSelf()) return nullptr;
    if (prize.name() == "Particle_point") return &prize;
    for (int i = 0; i < prize.childCount(); ++i)
        if (engine::SceneObject* found = findParticlePoint(*prize.child(i))) return found;
    return nullptr;
}

}  // namespace game
