// The way home ends on every claw, whatever the aim: plays whose sideways or away move is of no
// length or of a single frame come in along one axis, and a way home that is blocked.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "claw_rig.h"
#include "engine/ui/button.h"
#include "game/OperationButtonManager.h"

namespace clawtest {
namespace {

using game::OperationButtonManager;
using Look = OperationButtonManager::OP_BUTTON_STATUS;
using Type = armManager::ARM_TYPE;

// The game's frame: 60 a second against physics ticks of 0.02 s.
constexpr double kGameFrame = 1.0 / 60.0;
// One physics tick's travel at the return speed.
const float kTickTravel = armManager::ARM_MOVE_SPEED * 0.02f;
// Drop and rise to the depth, 4 s closing and 4 s opening, and a short way home.
constexpr double kPlaySeconds = 25.0;

// The claw with its three controls and the home sensor over the chute, as in the cabinet.
struct HomeRig {
    ClawRig rig;
    OperationButtonManager* right = nullptr;
    OperationButtonManager* back = nullptr;
    OperationButtonManager* reset = nullptr;

    explicit HomeRig(Type type)
        : rig(type, game::StageArmDownLimitType::DEF_VAL, -1.0f,
              cabinetScene(R"("rightBtn": "/Right", "backBtn": "/Back", "resetBtn": "/Reset")",
                           R"({ "name": "Right", "components": [ { "class": "Button" },
                         { "class": "OperationButtonManager" } ] },
                     { "name": "Back", "components": [ { "class": "Button" },
                         { "class": "OperationButtonManager" } ] },
                     { "name": "Reset", "components": [ { "class": "Button" },
                         { "class": "OperationButtonManager" } ] },
                     { "name": "HomeSensor", "tag": "semcer", "position": [22, 16, -4],
                       "components": [ { "class": "BoxCollider", "isTrigger": true,
                                         "size": [5, 3, 5] } ] })")) {
        right = rig.scene.get<OperationButtonManager>("/Right");
        back = rig.scene.get<OperationButtonManager>("/Back");
        reset = rig.scene.get<OperationButtonManager>("/Reset");
        frame();
    }
    void frame() { rig.e.runFrame(kGameFrame); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // A play aimed by holding the sideways button, then the away button, so many frames each;
    // letting go of the away button drops the claw.
    void aim(int sidewaysFrames, int awayFrames) {
        rig.arm->OnLeftButtonDown();
        frames(sidewaysFrames);
        rig.arm->OnLeftButtonUp();
        frame();
        rig.arm->OnBackButtonDown();
        frames(awayFrames);
        rig.arm->OnBackButtonUp();
    }
    // Frames until the play has ended; false after the given game time.
    bool untilHome(double maxSeconds) {
        for (int i = 0; i < int(maxSeconds / kGameFrame); ++i) {
            frame();
            if (rig.arm->status == Status::HOME_POSION) return true;
        }
        return false;
    }
    static bool pressable(OperationButtonManager* b) {
        return b->object().getComponent<engine::Button>()->interactable;
    }
    // The controls as a play that has ended shows them: sideways and reset on, away off.
    void expectReadyForTheNextPlay() const {
        EXPECT_EQ(right->status, Look::ON);
        EXPECT_TRUE(pressable(right));
        EXPECT_EQ(reset->status, Look::ON);
        EXPECT_EQ(back->status, Look::OFF);
        EXPECT_FALSE(pressable(back));
    }
};

// Frames the sideways and the away button are held (0 releases in the frame of the press), and
// how far the claw is set off home on its way back, as the hinges' solver may leave it.
struct Aim {
    int sidewaysFrames;
    int awayFrames;
    glm::vec3 nudge{0.0f};
};

std::string aimName(const Aim& a) {
    return "side" + std::to_string(a.sidewaysFrames) + "_away" + std::to_string(a.awayFrames) +
           (a.nudge == glm::vec3(0.0f) ? "" : "_nudged");
}

struct HomeCase {
    Type type;
    const char* name;
};

class ComingHomeAlongAnAxis : public ::testing::TestWithParam<HomeCase> {};

TEST_P(ComingHomeAlongAnAxis, EndsThePlayAtHomeWithTheButtonsBack) {
    std::vector<Aim> aims;
    // The away move of no length: the claw drops at the home's z.
    for (int n = 1; n <= 8; ++n) aims.push_back({n, 0});
    aims.push_back({30, 0});
    // A one-frame tap of the sideways button: the claw comes home along z.
    for (int n = 1; n <= 8; ++n) aims.push_back({1, n});
    aims.push_back({1, 30});
    // Taps of both buttons, one frame or none.
    aims.push_back({1, 0});
    aims.push_back({0, 0});
    aims.push_back({0, 5});
    // Set off the grid of whole ticks along the way in, and a hair's breadth across it on the
    // home side: the claw comes in beside the corner, not into it.
    const float hair = 2e-5f;
    for (int n : {4, 20}) {
        aims.push_back({n, 0, {0.05f, 0, -hair}});
        aims.push_back({0, n, {-hair, 0, 0.05f}});
    }
    for (const Aim& aim : aims) {
        SCOPED_TRACE(aimName(aim));
        HomeRig h(GetParam().type);
        const glm::vec3 home = h.rig.arm->homePos;
        h.aim(aim.sidewaysFrames, aim.awayFrames);
        ASSERT_EQ(h.rig.arm->status, Status::DOWN);
        if (aim.nudge != glm::vec3(0.0f)) {
            // Close to home, where a frame's travel is about what is left.
            ASSERT_TRUE(h.rig.runUntil(
                [&] {
                    const glm::vec3 d = h.rig.body()->localPosition() - home;
                    return h.rig.arm->status == Status::RETURN_HOME &&
                           glm::length(glm::vec2(d.x, d.z)) < 0.3f;
                },
                kPlaySeconds));
            h.rig.body()->setLocalPosition(h.rig.body()->localPosition() + aim.nudge);
        }

        ASSERT_TRUE(h.untilHome(kPlaySeconds))
            << "still " << int(h.rig.arm->status) << " at x " << h.rig.body()->localPosition().x
            << " z " << h.rig.body()->localPosition().z;
        const glm::vec3 at = h.rig.body()->localPosition();
        EXPECT_NEAR(at.x, home.x, kTickTravel);
        EXPECT_NEAR(at.z, home.z, kTickTravel);
        h.expectReadyForTheNextPlay();
        for (auto* hand : h.rig.hands()) EXPECT_EQ(hand->status, HandStatus::HOME);

        // The claw stays home, and the next play starts from there.
        h.frames(30);
        EXPECT_NEAR(h.rig.body()->localPosition().x, at.x, 1e-3f);
        EXPECT_NEAR(h.rig.body()->localPosition().z, at.z, 1e-3f);
        h.rig.arm->OnLeftButtonDown();
        EXPECT_EQ(h.rig.arm->status, Status::MOVE_LEFT);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, ComingHomeAlongAnAxis,
    ::testing::Values(HomeCase{Type::NORMAL, "NORMAL"}, HomeCase{Type::ONE_ARM, "ONE_ARM"},
                      HomeCase{Type::PUSH, "PUSH"}, HomeCase{Type::BALL, "BALL"},
                      HomeCase{Type::CHAIN, "CHAIN"}, HomeCase{Type::TATE, "TATE"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BlockedWayHome, PutsTheClawHomeSoonAfterTheHandsLetGo) {
    HomeRig h(Type::NORMAL);
    h.aim(60, 60);
    ASSERT_TRUE(h.rig.runUntil([&] { return h.rig.arm->status == Status::RETURN_HOME; }, 20));
    // A wall between the claw and home, at its height.
    h.rig.box("wall", {27.5f, 16, 0}, {1, 6, 30});
    const double start = h.rig.arm->startTime_to_home;
    // Pushing against the wall, it stays there until the hands let go.
    while (h.rig.arm->startTime_to_home > 0 && h.rig.now() - start < 17) {
        h.frame();
        ASSERT_EQ(h.rig.arm->status, Status::RETURN_HOME);
        ASSERT_GT(h.rig.body()->position().x, 27.5f);
    }
    ASSERT_DOUBLE_EQ(h.rig.arm->startTime_to_home, -1);
    // Then the play ends at home: the stall bound, then the hands' 4 s of opening.
    ASSERT_TRUE(h.untilHome(3.0 + armHandManager::ARM_CLOSE_OPEN_TIME + 1.0));
    const glm::vec3 at = h.rig.body()->localPosition();
    EXPECT_NEAR(at.x, h.rig.arm->homePos.x, 1e-3f);
    EXPECT_NEAR(at.z, h.rig.arm->homePos.z, 1e-3f);
    // The hands came along with the body.
    for (auto* hand : h.rig.hands()) {
        EXPECT_NEAR(hand->object().position().x, h.rig.body()->position().x, 2.0f);
        EXPECT_NEAR(hand->object().position().z, h.rig.body()->position().z, 2.0f);
    }
    h.expectReadyForTheNextPlay();
}

TEST(BlockedRise, SetsTheClawOnItsTravelHeightAndThePlayEndsAtHome) {
    HomeRig h(Type::NORMAL);
    h.aim(60, 60);
    ASSERT_TRUE(h.rig.runUntil([&] { return h.rig.arm->status == Status::DOWN_CLOSE; }, 20));
    // Something comes over the claw while it closes, between it and its travel height.
    const glm::vec3 low = h.rig.body()->position();
    h.rig.box("lid", low + glm::vec3(0, 3, 0), {8, 0.5f, 8});
    ASSERT_TRUE(h.rig.runUntil([&] { return h.rig.arm->status == Status::UP; }, 10));
    // It rises against the lid; the play still ends, at home and at the travel height.
    ASSERT_TRUE(h.untilHome(20.0))
        << "still " << int(h.rig.arm->status) << " at y " << h.rig.body()->localPosition().y;
    const glm::vec3 at = h.rig.body()->localPosition();
    EXPECT_NEAR(at.x, h.rig.arm->homePos.x, kTickTravel);
    EXPECT_NEAR(at.z, h.rig.arm->homePos.z, kTickTravel);
    EXPECT_NEAR(at.y, h.rig.arm->yLimit, 0.2f);
    // The hands came along with the body, under it.
    for (auto* hand : h.rig.hands()) {
        const glm::vec3 d = hand->object().position() - h.rig.body()->position();
        EXPECT_LT(glm::length(glm::vec2(d.x, d.z)), 2.0f);
        EXPECT_LT(d.y, 0.0f);
        EXPECT_GT(d.y, -2.0f);
    }
    h.expectReadyForTheNextPlay();
}

}  // namespace
}  // namespace clawtest
