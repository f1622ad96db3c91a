/*
 * Fires when the button below this object reports a hit: it spawns a ball at the muzzle, pushes
 * it, and plays smoke and sound. onStart connects the button and finds the muzzle, and the time of
 * the last shot holds back hits that come too soon.
 */
#include "game/ShotManager.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/asset_library.h"
#include "engine/assets/template_ref.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/clip_codec.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/registry.h"
#include "engine/ui/particle_effect.h"
#include "game/ButtonManager.h"
#include "game/GameManager.h"

namespace game {

namespace {
// Each angle in [0, 360); a rotation of near-zero length reads as none.
glm::vec3 eulerOf(const glm::quat& q) {
    if (glm::length(q) < 1e-6f) return glm::vec3(0.0f);
    glm::vec3 e = engine::toEulerDegrees(q);
    // Brings a full turn back to zero, so 360 becomes 0.
    for (int i = 0; i < 3; ++i)
        if (e[i] >= 360.0f) e[i] -= 360.0f;
    return e;
}
}  // namespace

void ShotManager::onStart() {
    if (auto* button = object().getComponentInChildren<ButtonManager>())
        button->onButtonAction.subscribe(*this, [this] { OnPressButton(); });
    // Looks at direct children only; if several have the name, the last is used.
    for (int i = 0; i < object().childCount(); ++i)
        if (engine::SceneObject* c = object().child(i); c->name() == "ShotPoint") shotPoint = c;
}

void ShotManager::OnPressButton() {
    const engine::DateTime now = engine().now();
    // Exactly one second is still too soon, and a refused hit does not restart the wait.
    if (now.secondsSince(pressTime) <= SHOT_INTERVAL) return;
    // Without a ball template or muzzle the rest still runs: smoke, sound and the new wait.
    if (ballet && shotPoint) {
        engine::SceneObject* ball =
            engine::AssetLibrary::of(engine()).instantiate(*ballet, scene(), shotPoint.get());
        if (ball) {
            // The ball is a child of the muzzle, so local zero puts it right there.
            ball->setLocalPosition(glm::vec3(0.0f));
            if (auto* body = ball->getComponent<engine::RigidBody>())
                body->addForce(eulerOf(object().rotation()) * SHOT_FORCE_SCALE);
        }
    }
    if (smokeParticke) {
        // Left active by the last shot, the effect would not start again on its own.
        const bool running = smokeParticke->isActiveAndEnabled();
        smokeParticke->object().setActive(true);
        if (running && smokeParticke->playOnEnable) smokeParticke->play();
    }
    pressTime = now;
    GameManager::PlaySE(shotSE);
}

void ShotManager::registerType(engine::Registry& r) {
    r.add<ShotManager>("ShotManager")
        .setting<&ShotManager::ballet>()
        .setting<&ShotManager::smokeParticke>()
        .setting<&ShotManager::shotSE>()
        .state<&ShotManager::shotPoint>()
        .state<&ShotManager::pressTime>()
        .method<&ShotManager::OnPressButton>();
}

}  // namespace game
