/*
 * Drives the shipped turntable one physics tick per frame in a small scene and checks its phase
 * timing, its speed range and its grip on a crate. The two speed tests read the table component's
 * mode, mode_time and speed_val after each tick. The last test looks only at world positions and
 * directions, so it also covers the friction and contact between table and crate.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "device_scene.h"
#include "engine/core/scene_object.h"
#include "game/roteTableManager.h"

namespace devtest {
namespace {

using game::roteTableManager;
using Mode = roteTableManager::ROTE_MODE;

// The shipped turntable at (0, 0.25, 0) on a floor, and a box resting on it 3 from its centre.
const std::string kTable = R"(
    { "name": "Floor", "position": [0, -0.5, 0],
      "components": [ { "class": "BoxCollider", "size": [30, 1, 30] } ] },
    { "template": "devices/Turntable", "name": "Table", "position": [0, 0.25, 0] },
    { "name": "Crate", "position": [3, 1.0, 0],
      "components": [ { "class": "RigidBody", "mass": 0.5 },
                      { "class": "BoxCollider", "size": [1, 1, 1], "friction": 1.0 } ] })";

// Runs one physics tick per frame.
void tick(DeviceScene& s) {
    s.frame(engine::Time::kFixedStep);
}

TEST(Turntable, PhaseSwitchesOnTheFirstStepPastElevenSeconds) {
    DeviceScene s(kTable);
    auto* table = s.get<roteTableManager>("/Table");
    // The step at which the phase time, added up step by step, first exceeds 11 s.
    float t = 0;
    // The time is summed in float and compared with <=, so rounding decides the step here just as
    // it would in a step-by-step phase timer; dividing 11 by the step length could be one off.
    int switchStep = 0;
    while (t <= roteTableManager::MODE_TIME) {
        t += float(engine::Time::kFixedStep);
        ++switchStep;
    }
    for (int step = 1; step < switchStep; ++step) {
        tick(s);
        ASSERT_EQ(table->mode, Mode::SPEED_UP) << "step " << step;
    }
    tick(s);
    EXPECT_EQ(table->mode, Mode::SPEED_DOWN);
    EXPECT_FLOAT_EQ(table->mode_time, 0.0f);
    for (int step = 1; step < switchStep; ++step) {
        tick(s);
        ASSERT_EQ(table->mode, Mode::SPEED_DOWN) << "step " << step;
    }
    tick(s);
    EXPECT_EQ(table->mode, Mode::SPEED_UP);
}

TEST(Turntable, SpeedStaysWithinZeroAndTheLimit) {
    DeviceScene s(kTable);
    auto* table = s.get<roteTableManager>("/Table");
    float top = 0, downLow = 1e9f;
    for (int i = 0; i < 3 * 560; ++i) {
        tick(s);
        ASSERT_GE(table->speed_val, 0.0f);
        ASSERT_LE(table->speed_val, roteTableManager::ROTE_SPEED_LIMIT);
        top = std::max(top, table->speed_val);
        // Starting downLow at 1e9 means the standstill check also fails if the slowing phase is
        // never reached in the 1680 ticks.
        if (table->mode == Mode::SPEED_DOWN) downLow = std::min(downLow, table->speed_val);
    }
    EXPECT_FLOAT_EQ(top, roteTableManager::ROTE_SPEED_LIMIT);
    EXPECT_FLOAT_EQ(downLow, 0.0f) << "it slows to a standstill";
}

// The angle about the vertical axis of a point around the origin, in degrees.
float heading(glm::vec3 p) {
    // Negating z makes the angle grow with a positive turn about y: (3, 1, 0) gives 0 and (0, 1,
    // -3) gives 90.
    return glm::degrees(std::atan2(-p.z, p.x));
}

TEST(Turntable, CarriesWhatRestsOnItRound) {
    DeviceScene s(kTable);
    auto* crate = s.object("/Crate");
    s.seconds(0.5);  // settled on the table
    const float start = heading(crate->position());
    const glm::vec3 up0 = s.object("/Table")->transformDirection({1, 0, 0});
    s.seconds(8.0);
    const glm::vec3 up1 = s.object("/Table")->transformDirection({1, 0, 0});
    const float tableTurn =
        glm::degrees(std::atan2(-up1.z, up1.x)) - glm::degrees(std::atan2(-up0.z, up0.x));
    float crateTurn = heading(crate->position()) - start;
    // atan2 jumps from 180 to -180, so a turn from 0 to a heading of -150 reads as -150 and
    // becomes 210 here. This holds for turns below one full circle.
    if (crateTurn < 0) crateTurn += 360;
    float tableDeg = tableTurn < 0 ? tableTurn + 360 : tableTurn;
    EXPECT_GT(tableDeg, 90.0f) << "the table turned a good way round";
    EXPECT_NEAR(crateTurn, tableDeg, 10.0f) << "the crate went round with it";
    EXPECT_NEAR(glm::length(glm::vec2(crate->position().x, crate->position().z)), 3.0f, 0.5f);
    EXPECT_GT(crate->position().y, 0.9f) << "still on the table";
}

}  // namespace
}  // namespace devtest
