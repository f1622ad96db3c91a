#include <gtest/gtest.h>

#include <vector>

#include "device_scene.h"
#include "engine/anim/anim_module.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/particle_effect.h"
#include "game/ButtonManager.h"
#include "game/ShotManager.h"

namespace devtest {
namespace {

using game::ButtonManager;
using game::ShotManager;

const gametest::AssetFiles kShot = {{"templates/test/Shot.json", R"({ "name": "Shot",
    "components": [ { "class": "RigidBody", "mass": 0.5, "useGravity": false },
                    { "class": "SphereCollider", "radius": 0.3 } ] })"}};

// A cannon turned by rotation, with two muzzles named "ShotPoint" and its button on a child.
std::string cannonScene(const std::string& rotation) {
    return R"({ "name": "Cannon", "position": [0, 5, 0], "rotation": )" + rotation + R"(,
      "components": [ { "class": "ShotManager", "ballet": "test/Shot",
                        "smokeParticke": "/Cannon/ShotPoint/Smoke" } ],
      "children": [
        { "name": "ShotPoint", "position": [-2, 0, 0],
          "children": [ { "name": "Smoke", "active": false,
                          "components": [ { "class": "ParticleEffect" } ] } ] },
        { "name": "Base", "children": [ { "name": "Plate",
            "components": [ { "class": "ButtonManager" } ] } ] },
        { "name": "ShotPoint", "position": [-4, 0, 0] } ] })";
}

struct Cannon {
    DeviceScene s;
    ShotManager* cannon;
    ButtonManager* button;
    explicit Cannon(const std::string& rotation = "[0, 0, 0]") : s(cannonScene(rotation), kShot) {
        cannon = s.get<ShotManager>("/Cannon");
        button = s.get<ButtonManager>("/Cannon/Base/Plate");
        s.frame();
    }
    // The shots made so far, under every muzzle.
    int shots() {
        int n = 0;
        auto* c = s.object("/Cannon");
        for (int i = 0; i < c->childCount(); ++i)
            if (c->child(i)->name() == "ShotPoint")
                for (int k = 0; k < c->child(i)->childCount(); ++k)
                    n += c->child(i)->child(k)->name() == "Shot";
        return n;
    }
    engine::SceneObject* lastMuzzle() { return s.object("/Cannon")->child(2); }
};

TEST(Cannon, HitsOneSecondApartOrLessGiveOneShotAndTheFirstAlwaysFires) {
    // Seconds from the previous hit, and whether the hit fires.
    struct Case {
        double after;
        bool fires;
    };
    const std::vector<Case> hits = {{0.0, true}, {0.5, false}, {0.5, false},
                                    {0.6, true}, {1.0, false}, {0.05, true}};
    Cannon c;
    int expected = 0;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        c.s.e.manualClock()->advance(hits[i].after);
        c.button->onButtonAction();
        expected += hits[i].fires ? 1 : 0;
        EXPECT_EQ(c.shots(), expected) << "hit " << i;
    }
}

TEST(Cannon, FiresFromTheLastShotPointWithSmoke) {
    Cannon c;
    EXPECT_FALSE(c.s.object("/Cannon/ShotPoint/Smoke")->activeSelf());
    c.button->onButtonAction();
    ASSERT_EQ(c.lastMuzzle()->childCount(), 1);
    EXPECT_EQ(c.lastMuzzle()->child(0)->localPosition(), glm::vec3(0.0f));
    EXPECT_EQ(c.s.object("/Cannon")->child(0)->childCount(), 1) << "the first keeps its smoke only";
    EXPECT_TRUE(c.s.object("/Cannon/ShotPoint/Smoke")->activeSelf());
}

TEST(Cannon, TheShotIsPushedByTheCannonsTurnTimesMinusEight) {
    // Turned 10 degrees about x and 5 about z: a push of (-80, 0, -40) for one step.
    Cannon c("[10, 0, 5]");
    c.button->onButtonAction();
    engine::SceneObject* shot = c.lastMuzzle()->child(0);
    c.s.frame(engine::Time::kFixedStep);
    c.s.frame(engine::Time::kFixedStep);
    const glm::vec3 v = shot->getComponent<engine::RigidBody>()->velocity();
    const float step = float(engine::Time::kFixedStep);
    EXPECT_NEAR(v.x, -80.0f * step / 0.5f, 0.05f);
    EXPECT_NEAR(v.y, 0.0f, 0.05f);
    EXPECT_NEAR(v.z, -40.0f * step / 0.5f, 0.05f);
    // Once only: a step later it keeps that velocity.
    c.s.frame(engine::Time::kFixedStep);
    EXPECT_NEAR(shot->getComponent<engine::RigidBody>()->velocity().x, v.x, 1e-3f);
}

// The shipped cannon: every shot puffs smoke at the muzzle, not only the first.
TEST(Cannon, EveryShotPuffsSmoke) {
    DeviceScene s(R"({ "template": "devices/Cannon", "name": "Cannon", "position": [0, 0, 0] })");
    s.e.addModule(std::make_unique<engine::AnimModule>());
    s.frame();
    auto* button = s.get<ButtonManager>("/Cannon/Button");
    auto* smoke = s.get<engine::ParticleEffect>("/Cannon/ShotPoint/Smoke");
    ASSERT_TRUE(button && smoke);
    for (int shot = 0; shot < 3; ++shot) {
        // Long enough for the last puff to have cleared and for the cannon to fire again.
        s.e.manualClock()->advance(2.0);
        s.seconds(2.0);
        EXPECT_TRUE(smoke->particles().empty()) << "before shot " << shot;
        button->onButtonAction();
        s.frame();
        EXPECT_EQ(int(smoke->particles().size()), smoke->burst) << "shot " << shot;
        s.seconds(0.3);
        EXPECT_FALSE(smoke->particles().empty()) << "shot " << shot << ", a moment later";
    }
}

// The order in which a button's subscribers were called.
TEST(PushButton, EveryTouchCallsAllSubscribersInOrder) {
    DeviceScene s(R"({ "template": "devices/PushButton", "name": "Button", "position": [0, 0, 0] },
      { "name": "Ball", "position": [0, 1.5, 0],
        "components": [ { "class": "RigidBody", "mass": 0.3 },
                        { "class": "SphereCollider", "radius": 0.4 } ] })");
    auto* button = s.get<ButtonManager>("/Button");
    std::vector<int> calls;
    for (int k = 1; k <= 3; ++k)
        button->onButtonAction.subscribe([&calls, k] { calls.push_back(k); });
    s.seconds(1.5);  // the ball falls onto the cap and stays
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace devtest
