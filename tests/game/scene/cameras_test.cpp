// Camera switching, drag panning and its limits, the field-of-view fit and the safe-area fit.
#include <gtest/gtest.h>

#include "../json_scene.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/platform/platform_module.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "game/CameraManager.h"
#include "game/GameCameraManager.h"
#include "game/SafeAreaPadding.h"
#include "tests/frame.h"

namespace {

using game::CameraManager;
using game::GameCameraManager;

// The main and side cameras at their homes and the controller that pans and switches them.
const char* const kCamerasScene = R"({
  "objects": [
    { "name": "Main", "position": [29.5, 17, -44], "components": [ { "class": "Camera" } ] },
    { "name": "Side", "position": [76, 17, 2.75], "components": [ { "class": "Camera" } ] },
    { "name": "Controller", "components": [
      { "class": "CameraManager", "mainCamera": "/Main", "sideCamera": "/Side" } ] }
  ]
})";

// Each test builds its own scene and engine, so a camera moved in one test cannot affect the next.
// The tests drive the controller with touches, as a player would, and read the results from the
// camera objects' positions.
class Cameras : public ::testing::Test {
  protected:
    void SetUp() override {
        platform = e.addModule(std::make_unique<engine::PlatformModule>());
        scene.load();
        main = scene.get<engine::Camera>("/Main");
        side = scene.get<engine::Camera>("/Side");
        mgr = scene.get<CameraManager>("/Controller");
        // The homes have to be recorded before a test moves a camera, because the limits and
        // resets are measured from them.
        e.runFrame(kFrame);  // first frame: homes taken
    }
    engine::Input& input() { return platform->input(); }
    // A drag of the mouse-button touch, one step per frame.
    void drag(glm::vec2 from, glm::vec2 step, int steps) {
        input().touchDown(engine::Input::kMouseFingerId, from);
        // The press gets a frame of its own, so the first move is a step away from a point the
        // controller has already seen.
        e.runFrame(kFrame);
        glm::vec2 p = from;
        for (int i = 0; i < steps; ++i) {
            p += step;
            input().touchMove(engine::Input::kMouseFingerId, p);
            e.runFrame(kFrame);
        }
        input().touchUp(engine::Input::kMouseFingerId, p);
        // Two frames pass after the release, so a drag that follows in the same test does not run
        // into this one.
        e.runFrame(kFrame);
        e.runFrame(kFrame);
    }

    static constexpr glm::vec3 kMainHome{29.5f, 17.0f, -44.0f};
    static constexpr glm::vec3 kSideHome{76.0f, 17.0f, 2.75f};
    // Must stay declared above e: members are initialised in declaration order and e refers to the
    // engine inside scene.
    gametest::JsonScene scene{kCamerasScene};
    engine::Engine& e = scene.e;
    engine::PlatformModule* platform = nullptr;
    engine::Camera* main = nullptr;
    engine::Camera* side = nullptr;
    CameraManager* mgr = nullptr;
};

TEST_F(Cameras, HomesAreTakenOnTheFirstFrame) {
    EXPECT_EQ(mgr->mainCameraHomePos, kMainHome);
    EXPECT_EQ(mgr->sideCameraHomePos, kSideHome);
}

// Four steps of 25 pixels make 100 pixels, which is one unit, or 0.01 unit per pixel. The main
// camera pans along x, from 29.5 to 28.5, and the side camera along z, from 2.75 to 1.75.
TEST_F(Cameras, AHundredPixelsRightMoveTheActiveCameraOneUnitAgainstTheFinger) {
    drag({500, 800}, {25, 0}, 4);
    EXPECT_NEAR(main->object().position().x, kMainHome.x - 1.0f, 1e-4f);
    EXPECT_NEAR(main->object().position().y, kMainHome.y, 1e-4f);
    EXPECT_EQ(side->object().position(), kSideHome);

    // The switch also puts the main camera back from 28.5 to 29.5, which is why its position can
    // be compared exactly with its home at the end.
    mgr->SwitchCamera(1);
    drag({500, 800}, {25, 0}, 4);
    EXPECT_NEAR(side->object().position().z, kSideHome.z - 1.0f, 1e-4f);
    EXPECT_NEAR(side->object().position().x, kSideHome.x, 1e-4f);
    EXPECT_EQ(main->object().position(), kMainHome);
}

// Twelve steps of 400 pixels ask for 48 units, well past both limits: 21.21 along x for the main
// camera and 9.4 along z for the side one. A positive step lowers the coordinate, a negative one
// raises it.
TEST_F(Cameras, DraggingFarStopsAtTheSidewaysLimits) {
    struct Case {
        int mode;
        float stepX;
        float expected;
    };
    for (const Case& c : {Case{0, 400, kMainHome.x - 21.21f}, Case{0, -400, kMainHome.x + 21.21f},
                          Case{1, 400, kSideHome.z - 9.4f}, Case{1, -400, kSideHome.z + 9.4f}}) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " step " << c.stepX);
        // Switching sends both cameras home, so a case does not start from the limit where the
        // case before it stopped.
        mgr->SwitchCamera(c.mode);
        drag({540, 900}, {c.stepX, 0}, 12);
        const glm::vec3 p = (c.mode == 0 ? main : side)->object().position();
        EXPECT_NEAR(c.mode == 0 ? p.x : p.z, c.expected, 1e-3f);
    }
}

// The limit is applied to the old position before the new step is added. From 17 the height goes
// to 14, then 11; the third step first pulls 11 back to 12 and then goes down to 9, and the fourth
// does the same again.
TEST_F(Cameras, AFastVerticalDragOvershootsByOneStepAndIsPulledBackFirst) {
    input().touchDown(engine::Input::kMouseFingerId, {500, 500});
    e.runFrame(kFrame);
    glm::vec2 p{500, 500};
    // Each step moves the camera 3 units down; the limit is 5 below home.
    float lowest = kMainHome.y;
    for (int i = 0; i < 4; ++i) {
        p.y += 300;
        input().touchMove(engine::Input::kMouseFingerId, p);
        e.runFrame(kFrame);
        // Sampled after each frame, because the overshoot is gone again once the finger rests.
        lowest = std::min(lowest, main->object().position().y);
    }
    EXPECT_NEAR(lowest, kMainHome.y - 5.0f - 3.0f, 1e-3f);
    // Standing still: the next step clamps to the limit before adding nothing.
    e.runFrame(kFrame);
    EXPECT_NEAR(main->object().position().y, kMainHome.y - 5.0f, 1e-3f);
    input().touchUp(engine::Input::kMouseFingerId, p);
    e.runFrame(kFrame);
}

// Both cameras are pushed off their homes before each switch, so the one going out of view is
// checked as well as the one coming in.
TEST_F(Cameras, SwitchingEitherWayPutsBothCamerasHome) {
    for (int mode : {1, 0, 1}) {
        main->object().setPosition(kMainHome + glm::vec3(3, -2, 0));
        side->object().setPosition(kSideHome + glm::vec3(0, 2, 4));
        mgr->SwitchCamera(mode);
        EXPECT_EQ(mgr->viewMode, mode);
        EXPECT_EQ(main->object().position(), kMainHome);
        EXPECT_EQ(side->object().position(), kSideHome);
    }
}

// The new touch lands 800 pixels right and 1400 pixels down from the cancelled one and then stays
// still. If the old point were kept as the start of the step, the camera would jump by several
// units.
TEST_F(Cameras, ANewTouchAfterACancelledOneStartsAfresh) {
    input().touchDown(engine::Input::kMouseFingerId, {100, 100});
    e.runFrame(kFrame);
    input().touchCancel(engine::Input::kMouseFingerId);
    e.runFrame(kFrame);
    e.runFrame(kFrame);
    // Far from where the cancelled touch was: no jump.
    drag({900, 1500}, {0, 0}, 3);
    EXPECT_NEAR(main->object().position().x, kMainHome.x, 1e-4f);
    EXPECT_NEAR(main->object().position().y, kMainHome.y, 1e-4f);
}

// The fit: the camera in front of a 24 x 34 area at distance 40.
TEST(FieldOfViewFit, TallScreensFitTheWidthWideScreensTheHeight) {
    const glm::vec3 cam{0, 0, -40};
    const glm::vec3 tl{-12, 17, 0}, tr{12, 17, 0}, bl{-12, -17, 0};
    // Seen from the camera the top edge spans about 30.9 degrees and the left edge about 44.3.
    const float horizontal = GameCameraManager::angleBetween(cam - tl, cam - tr);
    const float vertical = GameCameraManager::angleBetween(cam - tl, cam - bl);
    // Tall: the horizontal span converted through the aspect ratio is the larger.
    for (float aspect : {0.4615f, 0.5625f}) {
        // The field of view is vertical, so the horizontal span is halved, its tangent divided by
        // the aspect ratio, and the angle doubled again. At 0.5625 that turns 30.9 degrees into
        // about 52.3, more than the 44.3 of the height. At 1.7778 it gives only about 17.7, so
        // there the height wins.
        const float fov = GameCameraManager::fittedFieldOfView(cam, tl, tr, bl, aspect);
        const float expected =
            float(2.0 * std::atan(std::tan(horizontal / 2.0 * 0.017453292) / aspect) * 57.29578);
        EXPECT_NEAR(fov, expected, 1e-3f) << aspect;
        EXPECT_GT(fov, vertical);
    }
    // Wide: the vertical span decides.
    for (float aspect : {1.7778f, 2.4f})
        EXPECT_NEAR(GameCameraManager::fittedFieldOfView(cam, tl, tr, bl, aspect), vertical, 1e-4f)
            << aspect;
}

// A zero-length vector has no direction, so its angle is defined as 0 rather than left to a
// division by zero. With the camera on the corners themselves, the whole fit comes out as 0 too.
TEST(FieldOfViewFit, CoincidentPointsGiveAZeroAngle) {
    const glm::vec3 p{1, 2, 3};
    EXPECT_EQ(GameCameraManager::angleBetween(glm::vec3(0), glm::vec3(1, 0, 0)), 0.0f);
    EXPECT_EQ(GameCameraManager::fittedFieldOfView(p, p, p, p, 0.5f), 0.0f);
    EXPECT_NEAR(GameCameraManager::angleBetween({1, 0, 0}, {0, 1, 0}), 90.0f, 1e-4f);
    EXPECT_NEAR(GameCameraManager::angleBetween({1, 0, 0}, {-1, 0, 0}), 180.0f, 1e-3f);
}

// The component takes the aspect ratio from the platform's screen and the viewpoint from its own
// object. The two sizes, about 0.46 and 1.78, cover a fit decided by the width and one decided by
// the height.
TEST(FieldOfViewFit, TheComponentSetsItsOwnCamerasFieldOfView) {
    engine::Engine e;
    auto* platform = e.addModule(std::make_unique<engine::PlatformModule>());
    auto& s = e.resetScene("Fit");
    auto* camObj = s.createObject("Main");
    camObj->setPosition({0, 0, -40});
    auto* cam = camObj->addComponent<engine::Camera>();
    auto* fit = camObj->addComponent<GameCameraManager>();
    const glm::vec3 tl{-12, 17, 0}, tr{12, 17, 0}, bl{-12, -17, 0};
    for (glm::ivec2 screen : {glm::ivec2(540, 1170), glm::ivec2(1920, 1080)}) {
        platform->screen().setSize(screen.x, screen.y);
        fit->changFiledOfView(tl, tr, bl);
        EXPECT_NEAR(cam->fieldOfView,
                    GameCameraManager::fittedFieldOfView(camObj->position(), tl, tr, bl,
                                                         float(screen.x) / float(screen.y)),
                    1e-3f);
    }
}

TEST(SafeArea, PanelFollowsTheSafeAreaLessTheBannerStrip) {
    engine::Engine e;
    auto* platform = e.addModule(std::make_unique<engine::PlatformModule>());
    platform->screen().setSize(1080, 2400);
    auto& s = e.resetScene("Safe");
    auto* o = s.createObject("Panel");
    auto* rect = o->addComponent<engine::RectTransform>();
    auto* pad = o->addComponent<game::SafeAreaPadding>();
    EXPECT_EQ(rect->anchorMin, glm::vec2(0, 0));
    EXPECT_EQ(rect->anchorMax, glm::vec2(1, 1));

    pad->SetAdHeight(150);
    e.runFrame(kFrame);
    // The strip is taken off the bottom as a share of the screen height: 150 / 2400 = 0.0625.
    EXPECT_FLOAT_EQ(rect->anchorMin.y, 0.0625f);
    EXPECT_FLOAT_EQ(rect->anchorMax.y, 1.0f);

    // A notch and a home bar.
    platform->screen().setInsets(120, 60);
    e.runFrame(kFrame);
    // The bottom inset and the banner strip add up, 210 / 2400 = 0.0875, while the top inset alone
    // lowers the upper edge to 2280 / 2400 = 0.95.
    EXPECT_FLOAT_EQ(rect->anchorMin.y, (60.0f + 150.0f) / 2400.0f);
    EXPECT_FLOAT_EQ(rect->anchorMax.y, (2400.0f - 120.0f) / 2400.0f);
    EXPECT_FLOAT_EQ(rect->anchorMin.x, 0.0f);
    EXPECT_FLOAT_EQ(rect->anchorMax.x, 1.0f);

    // Unchanged safe area: no refit, even if someone moved the anchors.
    rect->anchorMin = {0.3f, 0.3f};
    e.runFrame(kFrame);
    EXPECT_EQ(rect->anchorMin, glm::vec2(0.3f, 0.3f));
}

}  // namespace
