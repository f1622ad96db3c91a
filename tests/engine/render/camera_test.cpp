/*
 * Checks a camera's aspect, its projection between world and pixels, the choice of the active
 * camera, and rendering without GL. The fixture builds an engine with a 1000 x 2000 platform
 * screen and a scene, and the tests put cameras into it through one helper, so the expected pixels
 * follow from that screen: its centre is (500, 1000) and y grows upwards. A camera with a target
 * texture takes its size from the texture instead.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/platform/platform_module.h"
#include "engine/render/render_texture.h"

namespace {

class Cameras : public ::testing::Test {
  protected:
    // Width and height differ, so mixing them up would show: the aspect is 0.5, not 2.
    void SetUp() override {
        engine::PlatformConfig pc;
        pc.width = 1000;
        pc.height = 2000;
        engine.addModule(std::make_unique<engine::PlatformModule>(pc));
        scene = &engine.resetScene("T");
    }
    engine::Camera* camera(const char* name, glm::vec3 at, float depth) {
        auto* o = scene->createObject(name);
        o->setPosition(at);
        auto* c = o->addComponent<engine::Camera>();
        c->depth = depth;
        return c;
    }
    engine::Engine engine;
    engine::Scene* scene = nullptr;
};

TEST_F(Cameras, AspectComesFromTheScreenOrTheTarget) {
    auto* c = camera("Cam", {0, 0, 0}, 0);
    EXPECT_FLOAT_EQ(c->aspect(), 0.5f);
    auto* tex = scene->createObject("Tex")->addComponent<engine::RenderTexture>();
    tex->width = 300;
    tex->height = 100;
    c->targetTexture = tex;
    EXPECT_FLOAT_EQ(c->aspect(), 3.0f);
    EXPECT_EQ(c->pixelSize(), glm::ivec2(300, 100));
}

TEST_F(Cameras, PointsProjectWithXRightYUpAndDistanceAhead) {
    auto* c = camera("Cam", {1, 2, -10}, 0);
    struct Case {
        glm::vec3 world;
        bool right, up;
    } cases[] = {{{3, 2, 0}, true, false}, {{-1, 2, 0}, false, false}, {{1, 5, 0}, false, true}};
    glm::vec3 centre = c->worldToScreenPoint({1, 2, 0});
    EXPECT_NEAR(centre.x, 500.0f, 1e-2f);
    EXPECT_NEAR(centre.y, 1000.0f, 1e-2f);
    EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
    for (auto& k : cases) {
        glm::vec3 p = c->worldToScreenPoint(k.world);
        // A row with the camera's own x of 1 lands on the centre column, where rounding could put
        // it on either side of 500, so its side is not checked.
        if (k.world.x != 1) {
            EXPECT_EQ(p.x > 500.0f, k.right) << k.world.x;
        }
        if (k.world.y != 2) {
            EXPECT_EQ(p.y > 1000.0f, k.up) << k.world.y;
        }
        // And back again through the pixel and the distance.
        glm::vec3 back = c->screenToWorldPoint(p);
        EXPECT_NEAR(glm::distance(back, k.world), 0.0f, 1e-3f);
    }
}

TEST_F(Cameras, VerticalFieldOfViewSpansTheScreenHeight) {
    auto* c = camera("Cam", {0, 0, 0}, 0);
    c->fieldOfView = 90;  // the top edge is at 45 degrees: y = distance
    EXPECT_NEAR(c->worldToScreenPoint({0, 4, 4}).y, 2000.0f, 0.5f);
    c->orthographic = true;
    c->orthographicSize = 3;  // half the visible height
    // Without perspective the distance of 7 plays no part: y = 3 is the whole half height, so it
    // lands at 1000 + 1000 * 3 / 3 = 2000.
    EXPECT_NEAR(c->worldToScreenPoint({0, 3, 7}).y, 2000.0f, 0.5f);
    EXPECT_NEAR(c->worldToScreenPoint({1.5f, 0, 7}).x, 1000.0f, 0.5f)
        << "half width 1.5 at aspect 0.5";
}

TEST_F(Cameras, TheActiveCameraIsTheDeepestEnabledOneOnAnActiveObject) {
    auto* low = camera("Low", {0, 0, 0}, 0);
    auto* high = camera("High", {0, 0, 0}, 5);
    auto* tied = camera("Tied", {0, 0, 0}, 5);
    EXPECT_EQ(engine::Camera::active(engine), high) << "the first of a tie";
    // From here each step rules out the current winner and leaves it out, so the order matters:
    // High, Tied, Low, then none.
    high->object().setActive(false);
    EXPECT_EQ(engine::Camera::active(engine), tied);
    tied->setEnabled(false);
    EXPECT_EQ(engine::Camera::active(engine), low);
    auto* tex = scene->createObject("Tex")->addComponent<engine::RenderTexture>();
    // Low is still enabled and on an active object, so the target alone rules it out.
    low->targetTexture = tex;
    EXPECT_EQ(engine::Camera::active(engine), nullptr) << "a camera with a target is off screen";
}

TEST_F(Cameras, WithoutGlNothingRendersAndPixelsAreBlackOfTheTargetSize) {
    auto* c = camera("Cam", {0, 0, 0}, 0);
    EXPECT_FALSE(c->render()) << "no target";
    auto* tex = scene->createObject("Tex")->addComponent<engine::RenderTexture>();
    tex->width = 8;
    tex->height = 4;
    c->targetTexture = tex;
    EXPECT_FALSE(c->render()) << "headless";
    engine::RgbImage img = tex->readPixels();
    EXPECT_EQ(img.width, 8);
    EXPECT_EQ(img.height, 4);
    EXPECT_EQ(img.rgb, std::vector<std::uint8_t>(8 * 4 * 3, 0));
}

}  // namespace
