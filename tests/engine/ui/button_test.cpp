/*
 * Feeds simulated touches to buttons and checks which events come out, in which order and in which
 * frame. Elements are built through UiFixture, and where events matter a Recorder is subscribed
 * before the first touch. Touches come from tap(), or from separate pointerDown, pointerMove and
 * pointerUp calls with frame() run between the steps. A full tap is expected to give press,
 * release and click in that order. The other tests change one condition, such as covering,
 * grouping or hiding, and check what drops out.
 */
#include "engine/ui/button.h"

#include "engine/ui/canvas.h"
#include "ui_fixture.h"

namespace {

using engine::CanvasGroup;

// Counts a button's events and the frames they came in.
struct Recorder {
    // Parallel to frames: entry i of both describes the same event, since add() pushes to the two
    // together.
    std::vector<std::string> events;
    std::vector<std::uint64_t> frames;
    // The handlers keep the recorder's address and a reference to the engine, so neither may move
    // or die while the button can still raise events. The name is copied, as callers pass a
    // literal that becomes a temporary string.
    void watch(engine::Button* b, engine::Engine& e, const std::string& name) {
        b->onPress.subscribe([this, &e, name] { add(name + ".press", e); });
        b->onRelease.subscribe([this, &e, name] { add(name + ".release", e); });
        b->onClick.subscribe([this, &e, name] { add(name + ".click", e); });
    }
    void add(std::string what, engine::Engine& e) {
        events.push_back(std::move(what));
        frames.push_back(e.time().frameCount());
    }
};

using Buttons = UiFixture;

TEST_F(Buttons, ATapPressesReleasesAndClicks) {
    auto* b = button("B", {540, 960}, {300, 120});
    Recorder r;
    r.watch(b, engine_, "B");
    tap({540, 960});
    EXPECT_EQ(r.events, (std::vector<std::string>{"B.press", "B.release", "B.click"}));
}

TEST_F(Buttons, PressAndReleaseArriveInTheFramesTheTouchBeginsAndEnds) {
    auto* b = button("B", {540, 960}, {300, 120});
    Recorder r;
    r.watch(b, engine_, "B");
    // The frame a touch is seen in is the next one run; frameCount() is its number while it runs.
    ui_->pointerDown(1, {540, 960});
    std::uint64_t began = engine_.time().frameCount();
    frame();
    EXPECT_TRUE(b->pressed());
    for (int i = 0; i < 5; ++i) frame();  // held
    ui_->pointerUp(1, {540, 960});
    std::uint64_t ended = engine_.time().frameCount();
    frame();
    // Stops the test here if an event is missing, because the lines below index frames[0] to
    // frames[2].
    ASSERT_EQ(r.events.size(), 3u);
    EXPECT_EQ(r.frames[0], began);
    EXPECT_EQ(r.frames[1], ended);
    // The click comes in the same frame as the release, not one later.
    EXPECT_EQ(r.frames[2], ended);
    // The press frame and five held frames lie between the two readings, so the bound of 4 leaves
    // some slack.
    EXPECT_GT(ended, began + 4);
    EXPECT_FALSE(b->pressed());
}

TEST_F(Buttons, ANonPressableButtonIgnoresAClickButStillHidesWhatIsBelow) {
    auto* below = button("Below", {540, 960}, {600, 600});
    auto* b = button("B", {540, 960}, {300, 120});
    b->interactable = false;
    Recorder r;
    r.watch(b, engine_, "B");
    r.watch(below, engine_, "Below");
    tap({540, 960});
    // One recorder watches both buttons, so an empty list shows that the touch did not fall
    // through to Below either.
    EXPECT_TRUE(r.events.empty());
    EXPECT_TRUE(ui_->overUi({540, 960}));
    b->interactable = true;
    tap({540, 960});
    EXPECT_EQ(r.events, (std::vector<std::string>{"B.press", "B.release", "B.click"}));
}

TEST_F(Buttons, TheTopmostElementTakesTheTouch) {
    auto* first = button("First", {540, 960}, {400, 400});
    // First spans x 340 to 740 and Second 400 to 800, so x = 600 hits both and x = 360 hits First
    // alone.
    auto* second = button("Second", {600, 960}, {400, 400});  // drawn later: on top
    Recorder r;
    r.watch(first, engine_, "First");
    r.watch(second, engine_, "Second");
    tap({600, 960});  // where both overlap
    tap({360, 960});  // only the first
    EXPECT_EQ(r.events, (std::vector<std::string>{"Second.press", "Second.release", "Second.click",
                                                  "First.press", "First.release", "First.click"}));
}

TEST_F(Buttons, AnImageOnTopCoversAButtonUnlessItLetsTouchesThrough) {
    auto* b = button("B", {540, 960}, {300, 120});
    auto* cover = element("Cover", {540, 960}, {1080, 1920});
    // The cover has no button of its own; its image alone is enough to keep the touch from B.
    auto* img = cover->addComponent<engine::Image>();
    Recorder r;
    r.watch(b, engine_, "B");
    tap({540, 960});
    EXPECT_TRUE(r.events.empty());
    img->raycastTarget = false;
    tap({540, 960});
    EXPECT_EQ(r.events.size(), 3u);
}

TEST_F(Buttons, ATouchOnTheLabelGoesToItsButton) {
    auto* b = button("B", {540, 960}, {300, 120});
    // In the button's 300 x 120 rectangle, (150, 60) is the centre, so the icon lies right under
    // the tap at (540, 960).
    auto* label = element("Icon", {150, 60}, {100, 100}, &b->object());
    label->addComponent<engine::Image>();
    Recorder r;
    r.watch(b, engine_, "B");
    tap({540, 960});
    EXPECT_EQ(r.events.size(), 3u);
}

TEST_F(Buttons, ReleasingOutsideReleasesWithoutAClick) {
    auto* b = button("B", {540, 960}, {300, 120});
    Recorder r;
    r.watch(b, engine_, "B");
    ui_->pointerDown(3, {540, 960});
    frame();
    // B reaches from y = 900 to 1020, so 1500 is well outside. The same pointer id ties the three
    // calls into one touch.
    ui_->pointerMove(3, {540, 1500});
    frame();
    ui_->pointerUp(3, {540, 1500});
    frame();
    EXPECT_EQ(r.events, (std::vector<std::string>{"B.press", "B.release"}));
}

TEST_F(Buttons, AButtonMadeNonPressableWhileHeldStillGetsItsRelease) {
    auto* b = button("B", {540, 960}, {300, 120});
    Recorder r;
    r.watch(b, engine_, "B");
    // Runs during the press itself. The release must still arrive so that listeners can undo what
    // the press began, but the click is dropped.
    b->onPress.subscribe([b] { b->interactable = false; });
    tap({540, 960});
    EXPECT_EQ(r.events, (std::vector<std::string>{"B.press", "B.release"}));
}

TEST_F(Buttons, AGroupThatIsNotInteractableStopsPresses) {
    auto* layer = element("Layer", {540, 960}, {1080, 1920});
    auto* group = layer->addComponent<CanvasGroup>();
    auto* b = button("B", {540, 960}, {300, 120}, layer);
    Recorder r;
    r.watch(b, engine_, "B");
    group->interactable = false;
    tap({540, 960});
    EXPECT_TRUE(r.events.empty());
    group->interactable = true;
    // The two flags differ: without interactable the button only stays silent, while without
    // blocksRaycasts the layer's content is not hit at all, so overUi() is false too.
    group->blocksRaycasts = false;
    tap({540, 960});
    EXPECT_TRUE(r.events.empty());
    EXPECT_FALSE(ui_->overUi({540, 960}));
}

TEST_F(Buttons, TouchesOffTheUiReachTheGame) {
    button("B", {540, 960}, {300, 120});
    ui_->pointerDown(5, {100, 100});
    ui_->pointerDown(6, {540, 960});
    frame();
    // pointerOverUi() asks about a touch by its id, while it is held; overUi() asks about a
    // position and needs no touch.
    EXPECT_FALSE(ui_->pointerOverUi(5));
    EXPECT_TRUE(ui_->pointerOverUi(6));
    EXPECT_FALSE(ui_->overUi({100, 100}));
}

TEST_F(Buttons, APressedButtonSquashesAroundItsCentre) {
    auto* b = button("B", {540, 960}, {300, 100});
    ui_->pointerDown(1, {540, 960});
    frame();
    glm::vec2 mn, mx;
    ui_->layout().node(&b->object())->bounds(mn, mx);
    EXPECT_NEAR(mx.x - mn.x, 300 * b->pressedScale, 1e-3);
    EXPECT_NEAR((mn.x + mx.x) / 2, 540, 1e-3);
    ui_->pointerUp(1, {540, 960});
    frame();
    // The node is looked up again after the release frame, and the width must be back at the full
    // 300.
    ui_->layout().node(&b->object())->bounds(mn, mx);
    EXPECT_NEAR(mx.x - mn.x, 300, 1e-3);
}

TEST_F(Buttons, AButtonHiddenWhileHeldGetsNothingMore) {
    auto* b = button("B", {540, 960}, {300, 120});
    Recorder r;
    r.watch(b, engine_, "B");
    ui_->pointerDown(1, {540, 960});
    frame();
    // Hidden between press and release: neither a release nor a click may follow.
    b->object().setActive(false);
    ui_->pointerUp(1, {540, 960});
    frame();
    EXPECT_EQ(r.events, (std::vector<std::string>{"B.press"}));
}

}  // namespace
