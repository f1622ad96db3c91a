/*
 * Checks how anchors, groups, activity and the kind of canvas turn into rectangles, opacity and
 * screen positions. Tests set component fields and then ask ui_->layout() for nodes by object; a
 * null node means the object is left out. Rectangles are in canvas units with y upwards, on a 1080
 * x 1920 reference, and toScreen() turns them into pixels. The last tests place a world-space
 * canvas in front of a camera and run a frame after each camera move before reading the layout.
 */
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_layout.h"
#include "ui_fixture.h"

namespace {

using engine::CanvasGroup;
using engine::RectTransform;

using Layout = UiFixture;

// The size is the parent's size times (anchorMax - anchorMin), plus sizeDelta. With equal anchors,
// the pivot lies at anchor point plus anchoredPosition. Third case: the pivot is at (1080 - 20,
// 1920 - 20) = (1060, 1900), and as it is the top-right corner, the minimum is (960, 1850).
struct RectCase {
    glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    glm::vec2 expectMin, expectMax;  // canvas units
};

TEST_F(Layout, AnchorsOffsetsAndPivotPlaceTheRectangle) {
    const RectCase cases[] = {
        // Centred 200 x 100.
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {440, 910}, {640, 1010}},
        // Stretched with 10-unit insets.
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {10, 10}, {1070, 1910}},
        // Top-right corner, pivot at its own top right, moved in by 20.
        {{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 50}, {960, 1850}, {1060, 1900}},
        // A bottom strip a quarter of the height.
        {{0, 0}, {1, 0.25f}, {0.5f, 0}, {0, 0}, {0, 0}, {0, 0}, {1080, 480}},
    };
    for (const auto& c : cases) {
        auto* o = scene_->createObject("E", canvas_);
        auto* rt = o->addComponent<RectTransform>();
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.anchoredPosition;
        rt->sizeDelta = c.sizeDelta;
        // Asked for right after the fields are set, with no frame between, so the layout has to
        // reflect them at once.
        const auto* n = ui_->layout().node(o);
        ASSERT_NE(n, nullptr);
        glm::vec2 mn, mx;
        n->bounds(mn, mx);
        EXPECT_NEAR(mn.x, c.expectMin.x, 1e-3);
        EXPECT_NEAR(mn.y, c.expectMin.y, 1e-3);
        EXPECT_NEAR(mx.x, c.expectMax.x, 1e-3);
        EXPECT_NEAR(mx.y, c.expectMax.y, 1e-3);
        // The object's world position is its pivot in canvas units.
        glm::vec2 pivotPoint = mn + (mx - mn) * c.pivot;
        EXPECT_NEAR(o->position().x, pivotPoint.x, 1e-3);
        EXPECT_NEAR(o->position().y, pivotPoint.y, 1e-3);
        o->destroy();
        frame();
    }
}

TEST_F(Layout, ChildrenAreLaidOutInTheirParentsRectangle) {
    auto* panel = element("Panel", {540, 960}, {400, 400});
    auto* child = scene_->createObject("Child", panel);
    auto* rt = child->addComponent<RectTransform>();
    // The panel spans (340, 760) to (740, 1160), and these anchors take its lower-left quarter, up
    // to (540, 960).
    rt->anchorMin = {0, 0};
    rt->anchorMax = {0.5f, 0.5f};
    rt->sizeDelta = {0, 0};
    glm::vec2 mn, mx;
    ui_->layout().node(child)->bounds(mn, mx);
    EXPECT_NEAR(mn.x, 340, 1e-3);
    EXPECT_NEAR(mn.y, 760, 1e-3);
    EXPECT_NEAR(mx.x, 540, 1e-3);
    EXPECT_NEAR(mx.y, 960, 1e-3);
}

TEST_F(Layout, MovingTheObjectMovesItsAnchoredPosition) {
    auto* a = element("A", {100, 100}, {50, 50});
    // Lays the element out once, so that setPosition() below moves an object that already has its
    // place. The next layout must take the new position over into anchoredPosition instead of
    // putting the object back.
    ui_->layout();
    a->setPosition({300, 400, 0});
    ui_->layout();
    auto* rt = a->getComponent<RectTransform>();
    EXPECT_NEAR(rt->anchoredPosition.x, 300, 1e-3);
    EXPECT_NEAR(rt->anchoredPosition.y, 400, 1e-3);
    EXPECT_NEAR(ui_->layout().node(a)->center().x, 300, 1e-3);
}

// The scale is the smaller of width / 1080 and height / 1920, and the canvas is the screen divided
// by it. For 2000 x 1000 that is min(1.85, 0.52), so the canvas is 3840 x 1920: the spare room
// goes into width.
struct ScreenCase {
    glm::vec2 screen;
    glm::vec2 canvas;
};

TEST_F(Layout, TheCanvasScalesSoTheReferenceLayoutAlwaysFits) {
    const ScreenCase cases[] = {
        {{1080, 1920}, {1080, 1920}}, {{540, 1170}, {1080, 2340}},  {{1080, 2340}, {1080, 2340}},
        {{1440, 2560}, {1080, 1920}}, {{2000, 1000}, {3840, 1920}},
    };
    // A bottom-centred button keeps its size in canvas units on every screen.
    auto* b = element("B", {0, 100}, {300, 120});
    auto* rt = b->getComponent<RectTransform>();
    // Anchored to the middle of the bottom edge, so (0, 100) means half the width and 100 units
    // up, whatever the canvas size.
    rt->anchorMin = rt->anchorMax = {0.5f, 0};
    for (const auto& c : cases) {
        ui_->setScreenSize(c.screen);
        const auto& l = ui_->layout();
        ASSERT_EQ(l.canvases().size(), 1u);
        EXPECT_NEAR(l.canvases()[0].size.x, c.canvas.x, 0.01) << c.screen.x << "x" << c.screen.y;
        EXPECT_NEAR(l.canvases()[0].size.y, c.canvas.y, 0.01);
        // On the 540 x 1170 screen the scale is 0.5, which puts the centre at pixel (270, 50).
        glm::vec2 px = l.toScreen(0, l.node(b)->center());
        EXPECT_NEAR(px.x, c.screen.x / 2, 0.01);
        EXPECT_NEAR(px.y, 100 * l.canvases()[0].scale, 0.01);
    }
}

TEST_F(Layout, GroupOpacityMultipliesThroughNesting) {
    auto* layer = element("Layer", {540, 960}, {1080, 1920});
    auto* dialog = element("Dialog", {540, 960}, {600, 600}, layer);
    auto* label = element("Label", {100, 100}, {100, 50}, dialog);
    auto* plain = element("Plain", {100, 100}, {100, 50}, layer);
    layer->addComponent<CanvasGroup>()->alpha = 0.5f;
    dialog->addComponent<CanvasGroup>()->alpha = 0.4f;
    auto* own = label->addComponent<CanvasGroup>();
    own->alpha = 0.5f;
    const auto& l = ui_->layout();
    EXPECT_NEAR(l.node(layer)->alpha, 0.5f, 1e-6);
    // Each group multiplies what it inherits: 0.5 * 0.4 = 0.2 here, and 0.2 * 0.5 = 0.1 for the
    // label. The plain element has no group and takes the layer's 0.5.
    EXPECT_NEAR(l.node(dialog)->alpha, 0.2f, 1e-6);
    EXPECT_NEAR(l.node(label)->alpha, 0.1f, 1e-6);
    EXPECT_NEAR(l.node(plain)->alpha, 0.5f, 1e-6);
    // A disabled group no longer counts.
    own->setEnabled(false);
    EXPECT_NEAR(ui_->layout().node(label)->alpha, 0.2f, 1e-6);
}

TEST_F(Layout, InactiveElementsAreLeftOut) {
    auto* layer = element("Layer", {540, 960}, {1080, 1920});
    auto* child = element("Child", {10, 10}, {10, 10}, layer);
    // The child itself stays active; its inactive parent is enough to leave it out.
    layer->setActive(false);
    EXPECT_EQ(ui_->layout().node(child), nullptr);
    layer->setActive(true);
    EXPECT_NE(ui_->layout().node(child), nullptr);
}

// A world-space canvas in front of an orthographic camera of 10 pixels per world unit, on a
// 1080 x 2340 screen: one canvas unit is 0.1 world units, so one pixel.
class WorldCanvas : public UiFixture {
  protected:
    WorldCanvas() {
        ui_->setScreenSize(glm::vec2(1080, 2340));
        camObj_ = scene_->createObject("Camera");
        camObj_->setPosition({0, 0, -10});
        auto* cam = camObj_->addComponent<engine::Camera>();
        cam->orthographic = true;
        // Half the height of the view: 234 world units over 2340 pixels give 10 pixels per unit.
        cam->orthographicSize = 117;
        card_ = scene_->createObject("Card");
        card_->setPosition({5, 3, 0});
        auto* c = card_->addComponent<engine::Canvas>();
        c->worldSpace = true;
        c->worldScale = 0.1f;
        // At 0.1 world units per canvas unit the card is 30 x 40 world units, centred on (5, 3).
        card_->addComponent<RectTransform>()->sizeDelta = {300, 400};
        label_ = element("Label", {0, 0}, {200, 100}, card_);
        auto* rt = label_->getComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0.5f, 1.0f};
        rt->anchoredPosition = {0, -50};
        model_ = scene_->createObject("Model", card_);
        // A plain object without a RectTransform. Its world position is (5, 3 - 5, -1) and must
        // survive the layout.
        model_->setLocalPosition({0, -5, -1});
    }
    glm::vec2 labelCentre() {
        const auto* n = ui_->layout().node(label_);
        EXPECT_NE(n, nullptr);
        // An ASSERT cannot be used in a function that returns a value, so a missing node gives
        // (-1, -1), which also fails the caller's checks, instead of a null dereference.
        if (!n) return glm::vec2(-1);
        return ui_->layout().toScreen(n->canvas, n->center());
    }
    engine::SceneObject* camObj_ = nullptr;
    engine::SceneObject* card_ = nullptr;
    engine::SceneObject* label_ = nullptr;
    engine::SceneObject* model_ = nullptr;
};

TEST_F(WorldCanvas, SitsWhereTheCameraShowsItsObjectAndFollowsTheCamera) {
    frame();
    // The card's pivot at (540 + 50, 1170 + 30) px; the label 150 px above it, less 50.
    glm::vec2 at = labelCentre();
    EXPECT_NEAR(at.x, 590, 0.01);
    // Half the card's 400 units is 200 pixels up to its top edge, and the label's centre hangs 50
    // below that.
    EXPECT_NEAR(at.y, 1200 + 150, 0.01);
    camObj_->setPosition({0, 20, -10});
    frame();
    at = labelCentre();
    // Moving the camera 20 world units up moves the picture 200 pixels down.
    EXPECT_NEAR(at.y, 1350 - 200, 0.01);
    // The layout moves neither the canvas nor a 3D object below it.
    EXPECT_EQ(card_->position(), glm::vec3(5, 3, 0));
    EXPECT_EQ(model_->position(), glm::vec3(5, -2, -1));
}

TEST_F(WorldCanvas, IsLeftOutWhileWhollyOffTheScreen) {
    frame();
    ASSERT_NE(ui_->layout().node(label_), nullptr);
    // The card's 40 world units of height end 3 units below the top of a view centred at -114.
    camObj_->setPosition({0, 3 - 20 - 117 - 1, -10});
    // The card's bottom edge is at y = 3 - 20 = -17. The camera is at -135 and sees up to -135 +
    // 117 = -18, one unit short of the card.
    frame();
    EXPECT_EQ(ui_->layout().node(label_), nullptr);
    EXPECT_EQ(ui_->layout().node(card_), nullptr);
    camObj_->setPosition({0, 3 - 20 - 117 + 1, -10});
    frame();
    // The view now ends at -16, so one unit of the card shows. The label, near the card's top at y
    // = 18, is still off the screen: the canvas is kept or dropped as a whole.
    EXPECT_NE(ui_->layout().node(label_), nullptr);
}

}  // namespace
