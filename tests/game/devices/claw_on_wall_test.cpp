// A claw that comes down on a device's wall at the end of its travel: whatever holds it up, the
// play ends at home, and the hands stay under the body instead of sinking through what holds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "../prizes/prize_scene.h"
#include "engine/harness/scenario.h"
#include "game/armManager.h"
#include "game/claw_scenario_steps.h"

namespace devtest {
namespace {

using game::armManager;
using ArmType = armManager::ARM_TYPE;

// Which end of the claw's travel the wall lies under; Corner, both (the bare cabinet).
enum class Limit { Far, Side, Corner };

struct WallCase {
    const char* name;
    const char* device;  // template; empty for the bare cabinet
    const char* wall;    // path of the wall under the device's root; empty for the root
    Limit limit;
    ArmType type;
    float y = 0.0f;     // height the device stands at, as the stages place it
    bool held = false;  // the body itself lands on the wall (else only the hands reach it)
};

// Where the claw comes down across the limit it does not run to.
constexpr float kAcrossX = 33.5f;
constexpr float kAcrossZ = 5.0f;
// How far a hand may move up or down against the body while it drops and closes: its hinge
// flexes a little, a hand left going on by a body that is held sinks by the drop's whole travel.
constexpr float kHandSlack = 1.0f;

// The wall's world position with the device at the origin.
glm::vec3 wallOffset(const WallCase& c) {
    gametest::JsonScene scene(std::string(R"({"objects": [{"name": "Device", "template": ")") +
                              c.device + R"("}]})");
    scene.load();
    engine::SceneObject* wall =
        scene.object(*c.wall ? std::string("/Device/") + c.wall : "/Device");
    return wall ? wall->position() : glm::vec3(0.0f);
}

// Watches the claw over the play: the body's lowest height, and each hand's greatest move up or
// down against the body while it drops and closes. (Rising, a hand may run ahead of a body that
// is weighed down: that is how a heavy prize slips out.)
class ClawWatch : public engine::Component {
  public:
    armManager* arm = nullptr;
    float lowest = 1e9f;
    float handDrift = 0.0f;

    void onUpdate() override {
        const glm::vec3 body = arm->armBody->localPosition();
        lowest = std::min(lowest, body.y);
        if (arm->status != armManager::ARM_STATUS::DOWN &&
            arm->status != armManager::ARM_STATUS::DOWN_CLOSE)
            return;
        for (std::size_t i = 0; i < arm->armObj.size(); ++i) {
            const float drop = arm->armBody->position().y - arm->armObj[i]->position().y;
            if (rest_.size() <= i) rest_.push_back(drop);
            handDrift = std::max(handDrift, std::abs(drop - rest_[i]));
        }
    }

  private:
    std::vector<float> rest_;
};

class ClawOnWall : public prizetest::PrizeScene, public ::testing::WithParamInterface<WallCase> {};

TEST_P(ClawOnWall, ThePlayEndsAtHomeWithTheHandsUnderTheClaw) {
    const WallCase& c = GetParam();
    // Where the claw comes down: at the limit, across it over the device's middle.
    const bool toSide = c.limit != Limit::Far;
    const bool toFar = c.limit != Limit::Side;
    const glm::vec3 down(toSide ? armManager::ARM_RIGHT_LIMIT : kAcrossX, 0.0f,
                         toFar ? armManager::ARM_BACK_LIMIT : kAcrossZ);
    std::string device;
    if (*c.device) {
        // The wall's middle under that point.
        const glm::vec3 wall = wallOffset(c);
        const glm::vec3 at(down.x - wall.x, c.y, down.z - wall.z);
        device = std::string(R"({"template": ")") + c.device + R"(", "position": [)" +
                 std::to_string(at.x) + ", " + std::to_string(at.y) + ", " + std::to_string(at.z) +
                 "]}";
    }
    std::string stageJson = prizetest::stage(device);
    const std::string normal = R"("armType": "NORMAL")";
    stageJson.replace(
        stageJson.find(normal), normal.size(),
        std::string(R"("armType": ")") + std::string(engine::enumName(c.type)) + "\"");
    start(stageJson);

    auto* arm = e().findFirst<armManager>();
    ASSERT_NE(arm, nullptr);
    ASSERT_EQ(arm->armType, c.type);
    const glm::vec3 home = arm->homePos;
    auto* watch = arm->object().addComponent<ClawWatch>();
    watch->arm = arm;

    // Held past the limit: the claw stops there by itself.
    const float x = toSide ? armManager::ARM_RIGHT_LIMIT + 5.0f : down.x;
    const float z = toFar ? armManager::ARM_BACK_LIMIT + 5.0f : down.z;
    engine::ScenarioRunner run(e());
    game::addClawScenarioSteps(run);
    std::string message;
    const nlohmann::json script = {{"steps", {{{"play_at", {x, z}}}}}};
    ASSERT_EQ(run.run(script, message), 0) << message;

    EXPECT_EQ(arm->status, armManager::ARM_STATUS::HOME_POSION);
    const glm::vec3 end = arm->armBody->localPosition();
    EXPECT_NEAR(end.x, home.x, 0.2f);
    EXPECT_NEAR(end.z, home.z, 0.2f);
    if (c.held) {
        EXPECT_GE(watch->lowest, arm->armDownLimit) << "the claw missed the wall";
    }
    EXPECT_LT(watch->handDrift, kHandSlack);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, ClawOnWall,
    ::testing::Values(
        WallCase{"case_back_normal", "devices/Case", "Back", Limit::Far, ArmType::NORMAL, 0, true},
        WallCase{"case_back_one_arm", "devices/Case", "Back", Limit::Far, ArmType::ONE_ARM, 0,
                 true},
        WallCase{"case_back_tate", "devices/Case", "Back", Limit::Far, ArmType::TATE, 0, true},
        WallCase{"case_back_push", "devices/Case", "Back", Limit::Far, ArmType::PUSH, 0, true},
        WallCase{"case_right_normal", "devices/Case", "Right", Limit::Side, ArmType::NORMAL, 0,
                 true},
        WallCase{"case_right_tate", "devices/Case", "Right", Limit::Side, ArmType::TATE, 0, true},
        WallCase{"posts_side_normal", "devices/ElevatorPosts", "PostR/Column", Limit::Side,
                 ArmType::NORMAL, 0, true},
        WallCase{"posts_side_one_arm", "devices/ElevatorPosts", "PostR/Column", Limit::Side,
                 ArmType::ONE_ARM, 0, true},
        WallCase{"posts_far_tate", "devices/ElevatorPosts", "PostL/Column", Limit::Far,
                 ArmType::TATE, 0, true},
        WallCase{"pole_far_normal", "devices/Pole", "", Limit::Far, ArmType::NORMAL, 0.8f, true},
        WallCase{"pole_side_tate", "devices/Pole", "", Limit::Side, ArmType::TATE, 0.8f, true},
        WallCase{"cannon_far_normal", "devices/Cannon", "Body", Limit::Far, ArmType::NORMAL},
        WallCase{"cannon_side_one_arm", "devices/Cannon", "Body", Limit::Side, ArmType::ONE_ARM},
        WallCase{"dino_box_far_normal", "devices/DinoBox", "Pallet", Limit::Far, ArmType::NORMAL},
        WallCase{"cabinet_corner_normal", "", "", Limit::Corner, ArmType::NORMAL},
        WallCase{"cabinet_corner_tate", "", "", Limit::Corner, ArmType::TATE}),
    [](const ::testing::TestParamInfo<WallCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace devtest
