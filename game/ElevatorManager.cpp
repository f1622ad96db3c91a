/*
 * Moves the platform by switching its body between kinematic (held) and dynamic (free to fall or
 * be pushed). The moving() sequence sets the phases and polls the speed to find where a movement
 * ends, while onFixedUpdate supplies the lift as long as moveUp is set. The two share only the
 * body and that flag.
 */
#include "game/ElevatorManager.h"

#include <glm/geometric.hpp>

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/registry.h"

namespace game {

void ElevatorManager::onCreate() {
    rbody = object().getComponent<engine::RigidBody>();
    setKinematic(true);
}

void ElevatorManager::onStart() {
    startSequence(moving());
    cycleRunning_ = true;
}

void ElevatorManager::onDestroy() {
    if (cycleRunning_) stopAllSequences();
    cycleRunning_ = false;
}

float ElevatorManager::speed() const {
    // Without a body the speed reads 0, so a descent ends at its first rest test and a rise runs
    // to CHECK_LIMIT.
    return rbody ? glm::length(rbody->velocity()) : 0.0f;
}

void ElevatorManager::setKinematic(bool on) {
    if (rbody) rbody->isKinematic = on;
}

void ElevatorManager::paramp_sw(bool sw) {
    for (const auto& lamp : pato_ramps)
        if (lamp)
            if (auto* anim = lamp->getComponent<engine::Animator>()) anim->setBool("sw", sw);
}

void ElevatorManager::onFixedUpdate() {
    // Pushed only while slower than the limit, so the rise settles at about that speed.
    if (moveUp && rbody && speed() < RISE_SPEED_LIMIT) rbody->addForce({0.0f, upPower, 0.0f});
}

engine::Sequence ElevatorManager::moving() {
    for (;;) {
        paramp_sw(true);
        co_await engine::WaitSeconds{2.0};

        setKinematic(false);
        int i = 0;
        co_await engine::WaitSeconds{CHECK_WAIT};
        // The first checks only count: the released body needs time to start moving.
        for (;;) {
            // The first rest test comes at i = 101, after 102 waits. CHECK_LIMIT ends a descent
            // that never settles: 1000 waits, or about 17 seconds at 60 frames a second.
            if (i > CHECKS_BEFORE_REST_TEST && speed() < REST_SPEED) break;
            if (++i >= CHECK_LIMIT) break;
            co_await engine::WaitSeconds{CHECK_WAIT};
        }
        setKinematic(true);
        paramp_sw(false);
        engine::invoke(OnDownEnd);
        co_await engine::WaitSeconds{3.0};

        paramp_sw(true);
        co_await engine::WaitSeconds{2.0};

        setKinematic(false);
        bool speedUp = false;
        moveUp = true;
        i = 0;
        // The body starts from rest, so a low speed means arrival only after a higher one has been
        // seen; without speedUp the first check could end the rise at the bottom.
        if (speed() > REST_SPEED) speedUp = true;
        co_await engine::WaitSeconds{CHECK_WAIT};
        // Over once the body, having moved, comes to rest at its upper stop.
        for (;;) {
            if (speedUp && speed() < REST_SPEED) break;
            if (++i >= CHECK_LIMIT) break;
            if (speed() > REST_SPEED) speedUp = true;
            co_await engine::WaitSeconds{CHECK_WAIT};
        }
        // The push stops before the body is held, and OnUpEnd fires after both, so its listeners
        // find the platform already locked.
        moveUp = false;
        paramp_sw(false);
        setKinematic(true);
        engine::invoke(OnUpEnd);
        co_await engine::WaitSeconds{5.0};
    }
}

void ElevatorManager::registerType(engine::Registry& r) {
    r.add<ElevatorManager>("ElevatorManager")
        .setting<&ElevatorManager::upPower>()
        .setting<&ElevatorManager::pato_ramps>()
        .setting<&ElevatorManager::OnDownEnd>()
        .setting<&ElevatorManager::OnUpEnd>()
        .state<&ElevatorManager::rbody>()
        .state<&ElevatorManager::moveUp>()
        .method<&ElevatorManager::paramp_sw>();
}

}  // namespace game
