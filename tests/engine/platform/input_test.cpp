/*
 * Checks how raw pointer, finger and button events become the per-frame state that a game reads.
 * The first tests drive a bare Input: events are queued by calls such as touchDown() or
 * gameButton(), beginFrame() takes them in, and the queries then answer for that frame. The
 * HeadlessInput tests go through an engine with the platform module instead, where runFrame()
 * moves the input on and recorder components note what their update saw. The last of them feed the
 * same path from JSON scenario steps.
 */
#include "engine/core/input.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/harness/scenario.h"
#include "engine/platform/platform_module.h"
#include "engine/platform/scenario_steps.h"
#include "game/game_buttons.h"

using engine::Input;
using engine::TouchPhase;
using game::GameButton;

namespace {

// The left button doubles as a touch with the fixed id kMouseFingerId. Queries answer for the last
// beginFrame(), so each block queues its events first and then begins a frame.
TEST(Touches, MousePressDragReleaseGivePhasesInTheirFrames) {
    Input in;
    in.mouseButton(0, true, {10, 20});
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.getTouch(0).fingerId, Input::kMouseFingerId);
    EXPECT_EQ(in.getTouch(0).position, glm::vec2(10, 20));
    EXPECT_TRUE(in.getMouseButtonDown(0));
    EXPECT_TRUE(in.getMouseButton(0));

    in.mouseMove({40, 25});
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Moved);
    // The delta is taken from the position in the previous frame: 40 - 10 = 30 and 25 - 20 = 5.
    EXPECT_EQ(in.getTouch(0).deltaPosition, glm::vec2(30, 5));
    EXPECT_EQ(in.mousePosition(), glm::vec2(40, 25));
    EXPECT_FALSE(in.getMouseButtonDown(0));
    EXPECT_TRUE(in.getMouseButton(0));

    // A frame without events turns a held touch Stationary and clears its delta.
    in.beginFrame();
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(in.getTouch(0).deltaPosition, glm::vec2(0, 0));

    in.mouseButton(0, false, {41, 26});
    in.beginFrame();
    // A released touch stays in the list for one more frame, at the point of release, so that the
    // game can see it end. Only the next beginFrame() drops it.
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.getTouch(0).position, glm::vec2(41, 26));
    EXPECT_TRUE(in.getMouseButtonUp(0));
    EXPECT_FALSE(in.getMouseButton(0));

    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0);
    EXPECT_FALSE(in.getMouseButtonUp(0));
}

// Both events arrive before the first beginFrame(). The release is held back a frame; were both
// applied at once, the game would miss the Began or the Ended phase.
TEST(Touches, PressAndReleaseBeforeOneFrameAreSpreadOverTwo) {
    Input in;
    in.touchDown(3, {5, 5});
    in.touchUp(3, {5, 5});
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Began);
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Ended);
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0);
}

// Only button 0 makes a touch; other buttons show up in the mouse button queries alone.
TEST(Touches, RightButtonIsNoTouch) {
    Input in;
    in.mouseButton(1, true, {1, 1});
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0);
    EXPECT_TRUE(in.getMouseButtonDown(1));
    EXPECT_FALSE(in.getMouseButtonDown(0));
}

TEST(Touches, SeveralFingersKeepTheirOwnPhasesAndThePointerFollowsTheFirst) {
    Input in;
    in.touchDown(1, {100, 100});
    in.beginFrame();
    // Finger 2 is queued before finger 1 moves, yet finger 1 stays at index 0: the list keeps the
    // order in which touches began.
    in.touchDown(2, {300, 300});
    in.touchMove(1, {110, 100});
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.getTouch(0).fingerId, 1);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.getTouch(1).fingerId, 2);
    EXPECT_EQ(in.getTouch(1).phase, TouchPhase::Began);
    EXPECT_EQ(in.mousePosition(), glm::vec2(110, 100));

    in.touchCancel(1);
    in.beginFrame();
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(in.getTouch(1).phase, TouchPhase::Stationary);
    // Once the cancelled finger is dropped, finger 2 slides from index 1 to index 0. An index
    // holds for one frame only, so a touch is followed by its fingerId.
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).fingerId, 2);
}

// An overlay's cover: touches and presses that begin on it are never the game's, for their
// whole life; what began before it came still moves and ends in the game.
TEST(Touches, WhatBeginsOnACoverIsLeftOutOfTheGamesViewForItsWholeLife) {
    Input in;
    in.touchDown(1, {100, 100});  // before the cover
    in.gameButton(0, true);
    in.beginFrame();
    in.setCover({false, {{0, 0, 540, 84}}});  // a banner strip
    in.touchDown(2, {200, 40});               // on the strip
    in.touchDown(3, {200, 400});              // above it
    // The right button goes down at (10, 10), inside the strip, so this press belongs to the cover
    // too.
    in.mouseButton(1, true, {10, 10});
    in.beginFrame();
    // Fingers 1 and 3 remain. Finger 2 began at y = 40, within the strip's 0 to 84.
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.getTouch(0).fingerId, 1);
    EXPECT_EQ(in.getTouch(1).fingerId, 3);
    EXPECT_EQ(in.allTouches().size(), 3u) << "the UI still sees the strip's touch";
    EXPECT_FALSE(in.getMouseButtonDown(1));
    // Modal: every new touch and press is the cover's, even once it has gone again.
    in.setCover({true, {}});
    in.touchDown(4, {300, 900});
    // Finger 2 leaves the strip, but the owner was settled where it began, so it stays hidden from
    // the game.
    in.touchMove(2, {200, 300});
    in.gameButton(1, true);
    in.gameButton(0, false);
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 2);
    EXPECT_FALSE(in.buttonDown(1));
    EXPECT_TRUE(in.buttonUp(0)) << "a button held before the cover is still let go";
    // The cover goes before the releases arrive. Finger 2, finger 4 and button 1 began under it,
    // so their endings must stay hidden as well, or the game would see a release without a press.
    in.setCover({});
    in.touchUp(1, {100, 100});
    in.touchUp(2, {200, 300});
    in.touchUp(4, {300, 900});
    in.gameButton(1, false);
    in.beginFrame();
    // Finger 1 is in its Ended frame and finger 3 is still down.
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.getTouch(0).fingerId, 1);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.getTouch(1).fingerId, 3);
    EXPECT_FALSE(in.buttonUp(1));
    // Uncovered, the game has its touches and presses back.
    in.touchDown(5, {200, 40});
    in.gameButton(1, true);
    in.beginFrame();
    // Finger 1 has been dropped since, which leaves finger 3 at index 0 and the new finger 5 at
    // index 1.
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.getTouch(1).fingerId, 5);
    EXPECT_TRUE(in.buttonDown(1));
}

// buttonDown() and buttonUp() hold for the one frame of the change, while button() holds from the
// press until the release. In the release frame button() is already false.
TEST(GameButtons, DownHeldUpEachForTheirFrame) {
    Input in;
    in.setBindings(game::gameButtonBindings());
    in.gameButton(GameButton::Away, true);
    in.beginFrame();
    EXPECT_TRUE(in.buttonDown(GameButton::Away));
    EXPECT_TRUE(in.button(GameButton::Away));
    EXPECT_FALSE(in.button(GameButton::Sideways));
    in.beginFrame();
    EXPECT_FALSE(in.buttonDown(GameButton::Away));
    EXPECT_TRUE(in.button(GameButton::Away));
    in.gameButton(GameButton::Away, false);
    in.beginFrame();
    EXPECT_TRUE(in.buttonUp(GameButton::Away));
    EXPECT_FALSE(in.button(GameButton::Away));
}

// Several keys may lead to one button, and a letter is found in the case given here, "d" as well
// as "W". A key without a binding, or an empty name, gives no button.
TEST(GameButtons, KeyNamesMapToTheBindings) {
    struct Case {
        const char* key;
        std::optional<GameButton> button;
    } cases[] = {
        {"RIGHT", GameButton::Sideways}, {"d", GameButton::Sideways},  {"UP", GameButton::Away},
        {"W", GameButton::Away},         {"ESCAPE", GameButton::Back}, {"M", GameButton::Sound},
        {"V", GameButton::View},         {"LEFT", std::nullopt},       {"", std::nullopt}};
    Input in;
    in.setBindings(game::gameButtonBindings());
    for (auto& c : cases) {
        auto b = in.buttonForKey(c.key);
        // The result is cast to GameButton only when there is one, so that a missing button
        // compares equal to nullopt.
        EXPECT_EQ(b ? std::optional<GameButton>(GameButton(*b)) : std::nullopt, c.button) << c.key;
    }
}

// Records the first touch's phase as the game sees it in each frame's update.
struct TouchRecorder : engine::Component {
    std::vector<int> phases;  // -1: no touch
    // Adds exactly one entry per update, with -1 for a frame without a touch, so an entry's index
    // tells which update it came from.
    void onUpdate() override {
        Input* in = Input::of(engine());
        phases.push_back(in && in->touchCount() ? int(in->getTouch(0).phase) : -1);
    }
};

struct KeyRecorder : engine::Component {
    std::vector<bool> held;
    // Needs an engine that has the platform module, since the Input pointer is used directly.
    void onUpdate() override { held.push_back(Input::of(engine())->button(GameButton::Sideways)); }
};

// Both recorders sit on one object and start with empty lists. The pointers are borrowed: the
// scene's objects hold the components.
class HeadlessInput : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.addModule(std::make_unique<engine::PlatformModule>())
            ->input()
            .setBindings(game::gameButtonBindings());
        auto& scene = engine.resetScene("T");
        touches = scene.createObject("Rec")->addComponent<TouchRecorder>();
        keys = touches->object().addComponent<KeyRecorder>();
    }
    engine::Engine engine;
    TouchRecorder* touches = nullptr;
    KeyRecorder* keys = nullptr;
};

// Events injected between two runFrame() calls must show in the very next update. The idle frames
// before and after give the -1 at each end.
TEST_F(HeadlessInput, ComponentsSeeInjectedTouchesInTheRightFrames) {
    Input* in = Input::of(engine);
    ASSERT_NE(in, nullptr);
    engine.runFrame(1.0 / 60);
    in->touchDown(Input::kMouseFingerId, {50, 60});
    engine.runFrame(1.0 / 60);
    in->touchMove(Input::kMouseFingerId, {70, 60});
    engine.runFrame(1.0 / 60);
    in->touchUp(Input::kMouseFingerId, {70, 60});
    engine.runFrame(1.0 / 60);
    engine.runFrame(1.0 / 60);
    std::vector<int> want = {-1, int(TouchPhase::Began), int(TouchPhase::Moved),
                             int(TouchPhase::Ended), -1};
    EXPECT_EQ(touches->phases, want);
}

TEST_F(HeadlessInput, ScenarioTapBeginsAndEndsOverTwoFrames) {
    engine::ScenarioRunner runner(engine);
    engine::addPlatformScenarioSteps(runner);
    std::string message;
    int status = runner.run(nlohmann::json::parse(R"({"steps": [{"tap": [120, 340]}]})"), message);
    ASSERT_EQ(status, 0) << message;
    std::vector<int> began_then_ended = {int(TouchPhase::Began), int(TouchPhase::Ended)};
    // Stepping back two from end() needs at least two entries. Only the last two are compared, so
    // idle frames before the tap would not matter.
    ASSERT_GE(touches->phases.size(), 2u);
    std::vector<int> last(touches->phases.end() - 2, touches->phases.end());
    EXPECT_EQ(last, began_then_ended);
    // The pointer keeps the tap's position after its touch has ended.
    EXPECT_EQ(Input::of(engine)->mousePosition(), glm::vec2(120, 340));
}

TEST_F(HeadlessInput, ScenarioKeyHoldKeepsTheButtonHeldForThatLong) {
    engine::ScenarioRunner runner(engine);
    engine::addPlatformScenarioSteps(runner);
    std::string message;
    int status =
        runner.run(nlohmann::json::parse(R"({"steps": [{"key": "RIGHT", "hold": 0.5}]})"), message);
    ASSERT_EQ(status, 0) << message;
    int heldFrames = 0;
    for (bool h : keys->held) heldFrames += h ? 1 : 0;
    EXPECT_EQ(heldFrames, 30);  // 0.5 s at 60 frames per second
    ASSERT_FALSE(keys->held.empty());
    // The step also runs the frame in which the key is let go, so the last entry is false and the
    // list is longer than the 30 held frames.
    EXPECT_FALSE(keys->held.back());
}

// The tap lacks its y coordinate, and LEFT is a key without a binding. Each must give a nonzero
// status and a message.
TEST_F(HeadlessInput, ScenarioRejectsBadTapAndUnknownKey) {
    for (const char* script : {R"({"steps": [{"tap": [1]}]})", R"({"steps": [{"key": "LEFT"}]})"}) {
        engine::ScenarioRunner runner(engine);
        engine::addPlatformScenarioSteps(runner);
        std::string message;
        EXPECT_NE(runner.run(nlohmann::json::parse(script), message), 0) << script;
        EXPECT_FALSE(message.empty());
    }
}

}  // namespace
