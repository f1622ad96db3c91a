/*
 * Checks the elevator's cycle by counting frames: frozen with lamps on, let go, descent, rest,
 * rise, rest, and down again. Each test builds a deck with different surroundings, which decide
 * whether a movement ends by coming to rest or by running out of checks. The Elevator helper
 * records the frame of each end callback, and its run functions step the scene to a known point of
 * the cycle. The last test instead logs velocities per physics step to see when the rising push
 * acts.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <vector>

#include "device_scene.h"
#include "engine/anim/animator.h"
#include "engine/physics/rigid_body.h"
#include "game/ElevatorManager.h"

namespace devtest {
namespace {

using game::ElevatorManager;

// An elevator deck with one lamp at deckY, and what stands around it.
std::string elevatorScene(float deckY, const std::string& around) {
    // The frozen axes leave the deck only vertical movement. It is 0.5 thick, so its underside is
    // 0.25 below deckY.
    return R"({ "name": "Elevator", "position": [0, )" + std::to_string(deckY) + R"(, 0],
      "components": [
        { "class": "RigidBody", "mass": 1.0, "freezePositionX": true, "freezePositionZ": true,
          "freezeRotationX": true, "freezeRotationY": true, "freezeRotationZ": true,
          "sleepLinearThreshold": 0, "sleepAngularThreshold": 0 },
        { "class": "BoxCollider", "size": [4, 0.5, 4] },
        { "class": "ElevatorManager", "pato_ramps": ["/Elevator/Lamp", "/Elevator/Lamp2"] } ],
      "children": [
        { "name": "Lamp", "components": [ { "class": "Animator", "controller": "device_lamp" } ] },
        { "name": "Lamp2", "components": [ { "class": "Animator", "controller": "device_lamp" } ] }
      ] })" +
           (around.empty() ? "" : ", " + around);
}
// The floor's top is at height 0, so a deck at 0.25 starts out resting on it.
const std::string kFloor =
    R"({ "name": "Floor", "position": [0, -0.5, 0],
         "components": [ { "class": "BoxCollider", "size": [20, 1, 20] } ] })";
// A ceiling touching the deck's top when the deck rests on the floor.
const std::string kCeiling =
    R"({ "name": "Ceiling", "position": [0, 1.0, 0],
         "components": [ { "class": "BoxCollider", "size": [20, 1, 20] } ] })";

// The callbacks set in the constructor capture this, so the object must stay where it was built;
// the tests make it as a local and never copy it.
struct Elevator {
    DeviceScene s;
    ElevatorManager* lift = nullptr;
    engine::RigidBody* body = nullptr;
    std::vector<std::uint64_t> downEnds, upEnds;

    explicit Elevator(float deckY, const std::string& around) : s(elevatorScene(deckY, around)) {
        lift = s.get<ElevatorManager>("/Elevator");
        body = s.get<engine::RigidBody>("/Elevator");
        lift->OnDownEnd = [this] { downEnds.push_back(s.e.time().frameCount()); };
        lift->OnUpEnd = [this] { upEnds.push_back(s.e.time().frameCount()); };
    }
    bool lampsOn() {
        return s.get<engine::Animator>("/Elevator/Lamp")->getBool("sw") &&
               s.get<engine::Animator>("/Elevator/Lamp2")->getBool("sw");
    }
    // Not the opposite of lampsOn: with one lamp lit and one dark, both functions return false.
    bool lampsOff() {
        return !s.get<engine::Animator>("/Elevator/Lamp")->getBool("sw") &&
               !s.get<engine::Animator>("/Elevator/Lamp2")->getBool("sw");
    }
    // Frame count at the frame the body was let go.
    std::uint64_t runToRelease() {
        // EXPECT is used because ASSERT can't be used in a function that returns a value. 400
        // frames is well over the 120 that two seconds take.
        EXPECT_GT(s.framesUntil([&] { return !body->isKinematic; }, 400), 0);
        return s.e.time().frameCount();
    }
    std::uint64_t runToRiseStart() {
        // 3000 frames are 50 seconds, enough for the opening wait, a descent of the full thousand
        // checks and the rest at the bottom.
        EXPECT_GT(s.framesUntil([&] { return lift->moveUp; }, 3000), 0);
        return s.e.time().frameCount();
    }
};

TEST(Elevator, StartsFrozenWithLampsOnAndIsLetGoAfterTwoSeconds) {
    Elevator el(0.25f, kFloor);
    EXPECT_TRUE(el.body->isKinematic);
    el.s.frame();
    EXPECT_TRUE(el.lampsOn());
    const int frames = el.s.framesUntil([&] { return !el.body->isKinematic; }, 400);
    EXPECT_NEAR(frames * kFrame, 2.0, 2 * kFrame);
    EXPECT_TRUE(el.lampsOn()) << "the lamps run during the movement";
}

TEST(Elevator, ADescentFromRestEndsNoEarlierThanTheHundredAndSecondCheck) {
    // Resting on the floor when let go: the speed is below the limit at every check.
    Elevator el(0.25f, kFloor);
    const std::uint64_t released = el.runToRelease();
    ASSERT_GT(el.s.framesUntil([&] { return !el.downEnds.empty(); }, 1200), 0);
    // One check per frame: the first check is one frame after the release.
    EXPECT_GE(el.downEnds[0] - released, 102u);
    // The one frame of slack allows for the order in which the release and the first check fall
    // within a frame.
    EXPECT_LE(el.downEnds[0] - released, 103u);
    EXPECT_TRUE(el.body->isKinematic) << "frozen where it stopped";
    EXPECT_TRUE(el.lampsOff()) << "the lamps rest with the deck";
}

TEST(Elevator, ABodyThatKeepsFallingEndsItsDescentAtTheThousandthCheck) {
    // With no floor the deck never comes to rest, so only the limit on the number of checks can
    // end the descent.
    Elevator el(100.0f, "");
    const std::uint64_t released = el.runToRelease();
    ASSERT_GT(el.s.framesUntil([&] { return !el.downEnds.empty(); }, 1200), 0);
    EXPECT_GE(el.downEnds[0] - released, 1000u);
    EXPECT_LE(el.downEnds[0] - released, 1001u);
}

TEST(Elevator, ABlockedRiseEndsOnlyAtTheThousandthCheck) {
    // The ceiling's underside is at 0.5, exactly the deck's top, so the deck can't move. Unlike a
    // descent, a rise that stands still is not ended after about a hundred checks.
    Elevator el(0.25f, kFloor + ", " + kCeiling);
    const std::uint64_t rise = el.runToRiseStart();
    ASSERT_EQ(el.downEnds.size(), 1u);
    EXPECT_TRUE(el.lampsOn());
    ASSERT_GT(el.s.framesUntil([&] { return !el.upEnds.empty(); }, 1200), 0);
    EXPECT_GE(el.upEnds[0] - rise, 1000u);
    EXPECT_LE(el.upEnds[0] - rise, 1001u);
    EXPECT_FALSE(el.lift->moveUp);
    EXPECT_TRUE(el.lampsOff());
}

TEST(Elevator, RisesToItsStopRestsAndGoesRoundAgain) {
    // Stops 3 above the floor; the deck comes to rest against them.
    Elevator el(0.25f, kFloor + R"(, { "name": "Stop", "position": [0, 3.75, 0],
        "components": [ { "class": "BoxCollider", "size": [20, 0.5, 20] } ] })");
    el.runToRiseStart();
    ASSERT_GT(el.s.framesUntil([&] { return !el.upEnds.empty(); }, 1200), 0);
    // The stop's underside is at 3.75 - 0.25 = 3.5, and the deck's half thickness of 0.25 puts its
    // centre at 3.25.
    EXPECT_NEAR(el.s.object("/Elevator")->position().y, 3.25f, 0.05f);
    EXPECT_TRUE(el.body->isKinematic);
    // Five seconds at the top, then two with the lamps on, then down again.
    el.s.seconds(4.9);
    EXPECT_TRUE(el.lampsOff());
    el.s.seconds(0.2);
    EXPECT_TRUE(el.lampsOn());
    EXPECT_TRUE(el.body->isKinematic);
    el.s.seconds(2.0);
    EXPECT_FALSE(el.body->isKinematic) << "the next descent has begun";
}

// Records the deck's velocity at each physics step (before it is simulated).
struct VelocityLog : engine::Component {
    // Both pointers are used unchecked in every physics step, so they must be set before the next
    // frame runs.
    engine::RigidBody* body = nullptr;
    ElevatorManager* lift = nullptr;
    struct Step {
        glm::vec3 v;
        bool rising;
    };
    std::vector<Step> steps;
    void onFixedUpdate() override { steps.push_back({body->velocity(), lift->moveUp}); }
};

TEST(Elevator, NoRisingPushInAStepAtTwoOrFaster) {
    // Nothing above: the rise never ends by a stop, so the speed settles about the limit.
    Elevator el(0.25f, kFloor);
    auto* log = el.s.e.scene().createObject("Log")->addComponent<VelocityLog>();
    log->body = el.body;
    log->lift = el.lift;
    el.runToRiseStart();
    // Six seconds are 360 frames, short of the thousand checks that would end the rise.
    el.s.seconds(6.0);
    int fast = 0, pushed = 0;
    // Velocities are logged before each step, so the effect of step i is seen in entry i + 1.
    // Writing i + 1 < size also avoids the unsigned wrap of size - 1 on an empty log.
    for (std::size_t i = 0; i + 1 < log->steps.size(); ++i) {
        const auto& now = log->steps[i];
        const auto& next = log->steps[i + 1];
        // Both entries must belong to the rise, which drops the pair that straddles its start.
        if (!now.rising || !next.rising) continue;
        if (glm::length(now.v) >= ElevatorManager::RISE_SPEED_LIMIT) {
            ++fast;
            EXPECT_LT(next.v.y, now.v.y) << "step " << i << ": only gravity acts";
        } else {
            ++pushed;
            EXPECT_GT(next.v.y, now.v.y) << "step " << i << ": the push beats gravity";
        }
    }
    // Without these minimum counts the loop could pass having compared nothing on one side of the
    // limit.
    EXPECT_GT(fast, 20) << "the rise reached the limit";
    EXPECT_GT(pushed, 20);
}

}  // namespace
}  // namespace devtest
