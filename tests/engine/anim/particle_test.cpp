/*
 * Checks how a particle effect bursts, streams, ages and restarts as its object is switched on and
 * off. The fixture builds an inactive object with fixed settings, so a test can still adjust them
 * before activation starts the effect. Frames are then run through the inherited fixture and the
 * live particles compared with values worked out by hand.
 */
#include "anim_fixture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/particle_effect.h"

namespace {

using engine::ParticleEffect;

class Particles : public AnimFixture {
  protected:
    ParticleEffect* effect(engine::SceneObject* parent = nullptr) {
        auto* o = scene_->createObject("Fx", parent);
        o->setActive(false);
        auto* fx = o->addComponent<ParticleEffect>();
        fx->burst = 50;
        fx->lifetime = 1.0f;
        // With no random part and equal speed limits, particles share one lifetime and one speed,
        // so exact values can be expected.
        fx->lifetimeRandom = 0;
        fx->speedMin = fx->speedMax = 100;
        fx->gravity = {0, -100, 0};
        fx->spread = 30;
        return fx;
    }
};

TEST_F(Particles, ABurstStartsWhenTheObjectIsActivated) {
    auto* fx = effect();
    EXPECT_TRUE(fx->particles().empty());
    fx->object().setActive(true);
    EXPECT_EQ(fx->particles().size(), 50u);
    for (const auto& p : fx->particles()) {
        float angle =
            glm::degrees(std::acos(glm::dot(glm::normalize(p.velocity), glm::vec3(0, 1, 0))));
        EXPECT_LE(angle, 30.01f);
        EXPECT_NEAR(glm::length(p.velocity), 100, 1e-3);
    }
}

TEST_F(Particles, ParticlesFallAndDieAtTheEndOfTheirLife) {
    auto* fx = effect();
    // No cone: the particles go straight up, so the one at index 0 can be held against the
    // formula.
    fx->spread = 0;
    fx->object().setActive(true);
    run(0.5);
    ASSERT_EQ(fx->particles().size(), 50u);
    // v = 100 - 100 t, y = 100 t - 50 t^2 (within a frame's step).
    EXPECT_NEAR(fx->particles()[0].velocity.y, 50, 2);
    EXPECT_NEAR(fx->particles()[0].position.y, 37.5, 2);
    EXPECT_NEAR(fx->sizeOf(fx->particles()[0]), (fx->startSize + fx->endSize) / 2, 0.5);
    EXPECT_NEAR(fx->colorOf(fx->particles()[0]).a, 0.5, 0.02);
    run(0.6);
    EXPECT_TRUE(fx->particles().empty());
    EXPECT_FALSE(fx->alive());
}

TEST_F(Particles, AnInactiveEffectDoesNotAdvanceAndRestartsOnActivation) {
    auto* fx = effect();
    fx->object().setActive(true);
    run(0.3);
    auto before = fx->particles()[0].age;
    fx->object().setActive(false);
    run(1.0);
    EXPECT_EQ(fx->particles()[0].age, before);
    fx->object().setActive(true);
    EXPECT_EQ(fx->particles().size(), 50u);
    EXPECT_EQ(fx->particles()[0].age, 0.0f);
}

TEST_F(Particles, AStreamEmitsAtItsRateForItsDuration) {
    auto* fx = effect();
    fx->burst = 0;
    fx->rate = 60;
    fx->duration = 0.5f;
    // 60 per second for 0.5 s gives 30 particles. The 10 s lifetime outlasts the 1 s run, so the
    // live count equals the number emitted.
    fx->lifetime = 10;
    fx->object().setActive(true);
    run(1.0);
    EXPECT_NEAR(double(fx->particles().size()), 30, 2);
    EXPECT_FALSE(fx->emitting());
}

TEST_F(Particles, OnACanvasTheConeOpensInTheScreensPlane) {
    auto* canvas = scene_->createObject("Canvas");
    canvas->addComponent<engine::Canvas>();
    auto* fx = effect(canvas);
    // At the widest spread, a cone opening in three dimensions would show up as depth in the
    // velocities.
    fx->spread = 180;
    fx->object().setActive(true);
    for (const auto& p : fx->particles()) EXPECT_EQ(p.velocity.z, 0.0f);
}

}  // namespace
