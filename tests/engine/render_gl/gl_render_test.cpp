// Drawing with a real OpenGL context: these need a display (scripts/test starts a virtual one)
// and fail without one, so a run without a display cannot pass them by leaving them out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <set>
#include <string>

#include "engine/core/engine.h"
#include "engine/platform/platform_module.h"
#include "engine/render/camera.h"
#include "engine/render/model.h"
#include "engine/render/render_module.h"
#include "engine/render/render_target.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/renderers.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace {

using engine::RgbImage;

glm::ivec3 at(const RgbImage& img, int x, int yFromBottom) {
    const auto* p = img.pixel(x, img.height - 1 - yFromBottom);
    return {p[0], p[1], p[2]};
}

int brightness(glm::ivec3 c) {
    return c.r + c.g + c.b;
}

// Pixels of two same-sized pictures that differ by more than rounding, outside the corner
// square of `skip` pixels at the top left.
int differingPixels(const RgbImage& a, const RgbImage& b, int skip = 0) {
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (x < skip && y >= a.height - skip) continue;
            glm::ivec3 p = at(a, x, y), q = at(b, x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 6) ++n;
        }
    return n;
}

class GlScene : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_FAIL() << "no display: run under xvfb-run or scripts/test";
        engine::PlatformConfig pc;
        pc.window = true;
        pc.hidden = true;
        pc.width = 160;
        pc.height = 120;
        platform = engine.addModule(std::make_unique<engine::PlatformModule>(pc));
        if (!platform->hasGl())
            GTEST_FAIL() << "no OpenGL 3.3 context on " << std::getenv("DISPLAY");
        render = engine.addModule(std::make_unique<engine::RenderModule>());
        scene = &engine.resetScene("GL");
        auto* camObj = scene->createObject("Cam");
        camObj->setPosition({0, 0, -6});
        camera = camObj->addComponent<engine::Camera>();
        camera->fieldOfView = 40;
        auto* sun = scene->createObject("Sun");
        sun->setEulerAngles({50, 20, 0});
        light = sun->addComponent<engine::DirectionalLight>();
    }
    engine::PrimitiveRenderer* box(const char* name, glm::vec3 where, glm::vec3 size,
                                   glm::vec4 color, engine::Material m = engine::Material::matte) {
        auto* o = scene->createObject(name);
        o->setPosition(where);
        auto* r = o->addComponent<engine::PrimitiveRenderer>();
        r->shape = engine::geometry::Shape::box;
        r->size = size;
        r->color = color;
        r->material = m;
        return r;
    }
    engine::Engine engine;
    engine::PlatformModule* platform = nullptr;
    engine::RenderModule* render = nullptr;
    engine::Scene* scene = nullptr;
    engine::Camera* camera = nullptr;
    engine::DirectionalLight* light = nullptr;
};

TEST_F(GlScene, OffscreenCaptureHasTheAskedSizeAndShowsTheScene) {
    box("Red", {0, 0, 0}, {2, 2, 2}, {1, 0, 0, 1});
    struct Size {
        int w, h;
    } sizes[] = {{320, 200}, {64, 256}, {1, 1}};
    for (auto s : sizes) {
        RgbImage img = render->capture(*camera, s.w, s.h);
        ASSERT_EQ(img.width, s.w);
        ASSERT_EQ(img.height, s.h);
        ASSERT_EQ(img.rgb.size(), std::size_t(s.w * s.h * 3));
        glm::ivec3 centre = at(img, s.w / 2, s.h / 2);
        EXPECT_GT(centre.r, centre.g + 60) << s.w << "x" << s.h << ": the red box is in the middle";
        EXPECT_GT(centre.r, centre.b + 60);
    }
    RgbImage wide = render->capture(*camera, 320, 200);
    glm::ivec3 corner = at(wide, 2, 2);
    EXPECT_LT(corner.r, corner.b + 20) << "the corner shows the blue-violet background";
}

TEST_F(GlScene, RenderTextureReadsBackAndSavesAPngOfItsSize) {
    box("Red", {0, 0, 0}, {2, 2, 2}, {1, 0, 0, 1});
    auto* tex = scene->createObject("Tex")->addComponent<engine::RenderTexture>();
    tex->width = 96;
    tex->height = 48;
    camera->targetTexture = tex;
    ASSERT_TRUE(camera->render());
    RgbImage img = tex->readPixels();
    ASSERT_EQ(img.width, 96);
    ASSERT_EQ(img.height, 48);
    glm::ivec3 centre = at(img, 48, 24);
    EXPECT_GT(centre.r, centre.g + 60);

    auto file = std::filesystem::temp_directory_path() / "claw_gl_capture.png";
    ASSERT_TRUE(tex->savePng(file.string()));
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(file.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 96);
    EXPECT_EQ(h, 48);
    EXPECT_TRUE(std::equal(img.rgb.begin(), img.rgb.end(), px)) << "the file holds the picture";
    stbi_image_free(px);
    std::filesystem::remove(file);
}

TEST_F(GlScene, OnlyActiveObjectsAreDrawn) {
    auto* red = box("Red", {0, 0, 0}, {2, 2, 2}, {1, 0, 0, 1});
    auto differs = [&] {
        RgbImage img = render->capture(*camera, 100, 100);
        // The background only changes from bottom to top, so a row's middle equals its edge.
        return at(img, 50, 50) != at(img, 1, 50);
    };
    EXPECT_TRUE(differs());
    red->object().setActive(false);
    EXPECT_FALSE(differs());
    red->object().setActive(true);
    red->setEnabled(false);
    EXPECT_FALSE(differs());
}

TEST_F(GlScene, TheLightCastsAShadowOnTheFloor) {
    // The floor only receives, so the light's box is fitted to the block alone.
    box("Floor", {0, -0.05f, 0}, {20, 0.1f, 20}, {0.9f, 0.9f, 0.9f, 1})->castShadows = false;
    box("Block", {0, 1.5f, 0}, {1, 0.3f, 1}, {0.2f, 0.6f, 1, 1});
    light->object().setEulerAngles({90, 0, 0});  // straight down: the shadow is right below
    camera->object().setPosition({0, 3, -7});
    camera->object().setEulerAngles({20, 0, 0});
    auto pixelOf = [&](const RgbImage& img, glm::vec3 world) {
        glm::vec3 s = camera->worldToScreenPoint(world);
        float fx = s.x / float(camera->pixelSize().x), fy = s.y / float(camera->pixelSize().y);
        return at(img, int(fx * float(img.width)), int(fy * float(img.height)));
    };
    auto contrast = [&] {
        RgbImage img = render->capture(*camera, 300, 300);
        return brightness(pixelOf(img, {2.5f, 0, 0})) - brightness(pixelOf(img, {0, 0, 0}));
    };
    EXPECT_GT(contrast(), 90) << "the floor under the block is darker than beside it";
    light->shadows = false;
    EXPECT_LT(std::abs(contrast()), 30);
}

TEST_F(GlScene, AMovingCastersShadowFollowsItAndTheStillOnesStay) {
    box("Floor", {0, -0.05f, 0}, {20, 0.1f, 20}, {0.9f, 0.9f, 0.9f, 1})->castShadows = false;
    box("Still", {-1.2f, 1.5f, 0}, {0.8f, 0.3f, 0.8f}, {0.2f, 0.6f, 1, 1});
    auto* moving = box("Moving", {0.4f, 1.5f, 0}, {0.8f, 0.3f, 0.8f}, {1, 0.6f, 0.2f, 1});
    light->object().setEulerAngles({90, 0, 0});  // straight down: a shadow is right below
    camera->object().setPosition({0, 3, -7});
    camera->object().setEulerAngles({20, 0, 0});
    RgbImage img;
    auto pixelOf = [&](glm::vec3 world) {
        glm::vec3 p = camera->worldToScreenPoint(world);
        float fx = p.x / float(camera->pixelSize().x), fy = p.y / float(camera->pixelSize().y);
        return brightness(at(img, int(fx * float(img.width)), int(fy * float(img.height))));
    };
    // The floor below x against the floor in front of it, where nothing is above.
    auto darkening = [&](float x) { return pixelOf({x, 0, -1.5f}) - pixelOf({x, 0, 0}); };
    for (int frame = 0; frame < 6; ++frame) {
        // Still for two frames, then one step a frame to the right.
        const float x = frame < 2 ? 0.4f : 0.4f + 0.3f * float(frame - 1);
        moving->object().setPosition({x, 1.5f, 0});
        img = render->capture(*camera, 300, 300);
        EXPECT_GT(darkening(-1.2f), 60) << "frame " << frame << ": the still one's shadow";
        EXPECT_GT(darkening(x), 60) << "frame " << frame << ": under the moving one";
        if (frame >= 4) {
            EXPECT_LT(std::abs(darkening(x - 0.9f)), 30)
                << "frame " << frame << ": nothing left where it was";
        }
    }
}

TEST_F(GlScene, GlassLetsTheSceneBehindShowThrough) {
    box("Red", {0, 0, 1}, {2, 2, 2}, {1, 0, 0, 1});
    box("Pane", {0, 0, -1.5f}, {3, 3, 0.05f}, {0.85f, 0.93f, 1, 0.1f}, engine::Material::glass);
    RgbImage img = render->capture(*camera, 100, 100);
    glm::ivec3 centre = at(img, 50, 50);
    EXPECT_GT(centre.r, centre.g + 40);
    // The pane does tint what is behind it.
    scene->find("Pane")->setActive(false);
    RgbImage clear = render->capture(*camera, 100, 100);
    EXPECT_NE(at(clear, 50, 50), centre);
}

TEST_F(GlScene, PartsWhollyOutsideTheViewAreNotDrawnAndPartlySeenOnesAre) {
    // Red in the middle, and one more box per case; the picture is 200 x 200.
    box("Red", {0, 0, 0}, {1, 1, 1}, {1, 0, 0, 1});
    auto* other = box("Other", {0, 0, 0}, {1, 1, 1}, {0.1f, 1, 0.1f, 1});
    struct Case {
        const char* what;
        bool orthographic;
        glm::vec3 where;
        bool seen;
        glm::ivec2 pixel;  // where it shows when seen
    } cases[] = {
        {"far to the right", false, {9, 0, 0}, false, {}},
        {"far above", false, {0, 9, 0}, false, {}},
        {"behind the eye", false, {0, 0, -9}, false, {}},
        {"beyond the far plane", false, {0, 0, 2000}, false, {}},
        {"half over the left edge", false, {-2.2f, 0, 0}, true, {1, 100}},
        {"half over the top edge", false, {0, 2.2f, 0}, true, {100, 198}},
        {"below, orthographic", true, {0, -9, 0}, false, {}},
        {"half over the bottom, orthographic", true, {0, -3, 0}, true, {100, 1}},
    };
    for (const Case& c : cases) {
        camera->orthographic = c.orthographic;
        camera->orthographicSize = 3;
        other->object().setPosition(c.where);
        RgbImage img = render->capture(*camera, 200, 200);
        // The red box's 12 triangles and, when seen, the other one's.
        EXPECT_EQ(render->renderer()->lastTriangles(), std::size_t(c.seen ? 24 : 12)) << c.what;
        glm::ivec3 centre = at(img, 100, 100);
        EXPECT_GT(centre.r, centre.g + 60) << c.what << ": the red box is drawn";
        if (!c.seen) continue;
        glm::ivec3 p = at(img, c.pixel.x, c.pixel.y);
        EXPECT_GT(p.g, p.r + 60) << c.what << ": the part in view shows";
    }
}

TEST_F(GlScene, AShadowFromACasterOutsideTheViewStillFallsInIt) {
    box("Floor", {0, -0.05f, 0}, {20, 0.1f, 20}, {0.9f, 0.9f, 0.9f, 1})->castShadows = false;
    auto* block = box("Block", {0, 1.5f, 0}, {1.5f, 0.3f, 1.5f}, {0.2f, 0.6f, 1, 1});
    light->object().setEulerAngles({90, 0, 0});  // straight down: the shadow is right below
    camera->object().setPosition({0, 0.8f, -4});
    camera->object().setEulerAngles({25, 0, 0});  // looking down at the floor, under the block
    // Drawn at the window's size, so the camera's own projection maps world points to pixels.
    const int w = camera->pixelSize().x, h = camera->pixelSize().y;
    ASSERT_GT(camera->worldToScreenPoint({0, 1.35f, -0.75f}).y, float(h))
        << "the block's lowest nearest edge is above the view";
    auto pixelOf = [&](const RgbImage& img, glm::vec3 world) {
        glm::vec3 p = camera->worldToScreenPoint(world);
        return brightness(at(img, int(p.x), int(p.y)));
    };
    RgbImage img = render->capture(*camera, w, h);
    EXPECT_GT(pixelOf(img, {1.5f, 0, 0}) - pixelOf(img, {0, 0, 0}), 90)
        << "the floor under the unseen block is darker than beside it";
    // Without it nothing casts a shadow, and the floor is lit alike everywhere.
    block->object().setActive(false);
    img = render->capture(*camera, w, h);
    EXPECT_LT(std::abs(pixelOf(img, {1.5f, 0, 0}) - pixelOf(img, {0, 0, 0})), 30);
}

TEST_F(GlScene, ASphereDrawnSmallGetsFewerTrianglesAndStaysRoundToTheEye) {
    // Orthographic, 200 pixels for 10 units: 20 pixels a unit.
    camera->orthographic = true;
    camera->orthographicSize = 5;
    auto* sphere = box("Sphere", {0, 0, 0}, {1, 1, 1}, {1, 0, 0, 1});
    sphere->shape = engine::geometry::Shape::sphere;
    const float radii[] = {4, 12, 24, 95};  // in pixels
    std::size_t triangles[4] = {};
    for (int i = 0; i < 4; ++i) {
        const float r = radii[i];
        sphere->size = glm::vec3(2 * r / 20);
        RgbImage img = render->capture(*camera, 200, 200);
        triangles[i] = render->renderer()->lastTriangles();
        for (int k = 0; k < 72; ++k) {
            const float a = glm::radians(5.0f * float(k));
            const glm::vec2 dir(std::cos(a), std::sin(a));
            // The background only changes from bottom to top: the sphere is what differs from
            // the row's left end.
            auto onSphere = [&](float distance) {
                glm::ivec2 p = glm::ivec2(glm::round(glm::vec2(100) + dir * distance - 0.5f));
                glm::ivec3 d = glm::abs(at(img, p.x, p.y) - at(img, 0, p.y));
                return d.r + d.g + d.b > 30;
            };
            EXPECT_TRUE(onSphere(r - 1.25f)) << "radius " << r << ", " << 5 * k << " degrees";
            EXPECT_FALSE(onSphere(r + 1.25f)) << "radius " << r << ", " << 5 * k << " degrees";
        }
    }
    for (int i = 1; i < 4; ++i)
        EXPECT_LT(triangles[i - 1], triangles[i])
            << "radius " << radii[i - 1] << " against " << radii[i];
    // As big as it gets, it keeps the sphere's whole detail.
    EXPECT_EQ(triangles[3], engine::geometry::makeSphere(1, 32).indices.size() / 3);
}

TEST_F(GlScene, FramesDrawTheActiveCameraAtTheWindowSize) {
    box("Red", {0, 0, 0}, {2, 2, 2}, {1, 0, 0, 1});
    engine.runFrame(1.0 / 60);
    const auto& view = render->frameView();
    EXPECT_TRUE(view.drawn);
    EXPECT_EQ(view.camera, camera);
    EXPECT_EQ(view.width, platform->screen().width());
    EXPECT_EQ(view.height, platform->screen().height());
    EXPECT_EQ(platform->presentedFrames(), 1);
    camera->setEnabled(false);
    engine.runFrame(1.0 / 60);
    EXPECT_FALSE(render->frameView().drawn) << "no camera, nothing drawn";
}

// What the window holds now (its back buffer, before the swap), top row first.
RgbImage windowPicture(int width, int height) {
    RgbImage img(width, height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, img.rgb.data());
    img.flipRows();
    return img;
}

TEST(SceneScale, BigWindowsDrawTheir3DViewSmallerDownToHalfTheirSize) {
    struct Case {
        int w, h;
        float scale;
    } cases[] = {{160, 120, 1.0f},   {540, 1170, 1.0f},  {1170, 540, 1.0f},
                 {720, 1560, 0.75f}, {1080, 2340, 0.5f}, {1440, 3120, 0.5f}};
    for (const Case& c : cases)
        EXPECT_NEAR(engine::RenderModule::sceneScale(c.w, c.h), c.scale, 0.002f)
            << c.w << "x" << c.h;
}

TEST_F(GlScene, ABigWindowShowsTheSceneScaledUpFromASmallerPicture) {
    box("Red", {0, 0, 0}, {2, 2, 2}, {1, 0, 0, 1});
    platform->resize(1200, 900);
    ASSERT_EQ(platform->screen().width(), 1200) << "the display cannot hold the window";
    engine.runFrame(1.0 / 60);  // GL takes up the new size at the swap
    render->render();
    const auto& view = render->frameView();
    ASSERT_TRUE(view.drawn);
    EXPECT_EQ(view.width, 1200);
    EXPECT_EQ(view.height, 900);
    const float scale = engine::RenderModule::sceneScale(1200, 900);
    EXPECT_LT(scale, 0.8f);
    EXPECT_NEAR(view.sceneWidth, 1200 * scale, 1.0f);
    EXPECT_NEAR(view.sceneHeight, 900 * scale, 1.0f);
    // The whole window shows the scene, as a small window would.
    RgbImage img = windowPicture(1200, 900);
    glm::ivec3 centre = at(img, 600, 450);
    EXPECT_GT(centre.r, centre.g + 60) << "the red box fills the middle";
    for (glm::ivec2 corner : {glm::ivec2(2, 2), glm::ivec2(1197, 897)}) {
        glm::ivec3 c = at(img, corner.x, corner.y);
        EXPECT_LT(c.r, c.b + 20) << "the background reaches the window's corners";
        EXPECT_GT(brightness(c), 40);
    }
}

TEST_F(GlScene, AStillSceneIsNotDrawnAgainAndTheWindowStillShowsIt) {
    auto* red = box("Red", {0, 0, 0}, {2, 2, 2}, {1, 0, 0, 1});
    const int w = platform->screen().width(), h = platform->screen().height();
    auto redAt = [&](int x, int y) {
        glm::ivec3 c = at(windowPicture(w, h), x, y);
        return c.r > c.g + 60 && c.r > c.b + 60;
    };
    render->render();
    EXPECT_GT(render->renderer()->lastDrawCalls(), 0);
    EXPECT_TRUE(redAt(w / 2, h / 2));
    render->render();
    EXPECT_EQ(render->renderer()->lastDrawCalls(), 0) << "nothing moved: the picture is kept";
    EXPECT_TRUE(redAt(w / 2, h / 2)) << "and still shown";
    red->object().setPosition({2.2f, 0, 0});
    render->render();
    EXPECT_GT(render->renderer()->lastDrawCalls(), 0);
    EXPECT_FALSE(redAt(w / 2, h / 2)) << "the box moved away from the middle";
    light->intensity = 0.2f;
    render->render();
    EXPECT_GT(render->renderer()->lastDrawCalls(), 0) << "the light changed";
}

TEST_F(GlScene, ABodyCreepingByAnUnseenAmountKeepsThePictureUntilTheCreepShows) {
    // Resting physics bodies drift by about a millionth of a unit a frame.
    auto* red = box("Red", {0, 0, 0}, {2, 2, 2}, {1, 0, 0, 1});
    render->render();
    ASSERT_GT(render->renderer()->lastDrawCalls(), 0);
    int redrawn = 0;
    for (int frame = 1; frame <= 600; ++frame) {
        red->object().setPosition({1e-5f * float(frame), 0, 0});
        render->render();
        if (render->renderer()->lastDrawCalls() > 0) ++redrawn;
    }
    // 6e-3 in all: drawn again a few times as it adds up, not every frame.
    EXPECT_GE(redrawn, 1);
    EXPECT_LE(redrawn, 10);
}

TEST_F(GlScene, ACasterThatComesToRestStopsBeingDrawnIntoTheShadowMapEachFrame) {
    box("Floor", {0, -0.05f, 0}, {20, 0.1f, 20}, {0.9f, 0.9f, 0.9f, 1})->castShadows = false;
    // Long enough that the light's box, fitted to the casters, stays as it is.
    box("Still", {-0.9f, 1.5f, 0}, {0.5f, 0.3f, 3}, {0.2f, 0.6f, 1, 1});
    auto* settling = box("Settling", {0, 1.5f, 0}, {0.5f, 0.3f, 0.5f}, {0.2f, 1, 0.4f, 1});
    auto* moving = box("Moving", {0.9f, 1.5f, 0}, {0.5f, 0.3f, 0.5f}, {1, 0.6f, 0.2f, 1});
    light->object().setEulerAngles({90, 0, 0});
    camera->object().setPosition({0, 3, -7});
    camera->object().setEulerAngles({20, 0, 0});
    std::vector<int> calls;
    RgbImage img;
    for (int frame = 0; frame < 60; ++frame) {
        // Both move at first; from frame 5 one rests, jittering as resting bodies do.
        // From frame 50 the moving one jumps far back and goes on from there.
        const float mz = frame < 50 ? 0.01f * float(frame) : -1.0f + 0.01f * float(frame - 50);
        moving->object().setPosition({0.9f, 1.5f, mz});
        const float z = frame < 5 ? 0.01f * float(frame) : 0.05f + 1e-6f * float(frame % 2);
        settling->object().setPosition({0, 1.5f, z});
        img = render->capture(*camera, 300, 300);
        calls.push_back(render->renderer()->lastDrawCalls());
    }
    EXPECT_EQ(calls.back(), calls[3] - 1) << "the rested one is in the still map";
    auto pixelOf = [&](glm::vec3 world) {
        glm::vec3 p = camera->worldToScreenPoint(world);
        float fx = p.x / float(camera->pixelSize().x), fy = p.y / float(camera->pixelSize().y);
        return brightness(at(img, int(fx * float(img.width)), int(fy * float(img.height))));
    };
    for (glm::vec2 under : {glm::vec2(-0.9f, 0), glm::vec2(0, 0.05f), glm::vec2(0.9f, -0.91f)})
        EXPECT_GT(pixelOf({under.x, 0, -2.5f}) - pixelOf({under.x, 0, under.y}), 60)
            << "a shadow under the box at x " << under.x;
    EXPECT_LT(std::abs(pixelOf({0.9f, 0, -2.5f}) - pixelOf({0.9f, 0, 0.45f})), 30)
        << "no shadow left where the moving one was";
}

TEST_F(GlScene, OnePartMovingRedrawsOnlyWhereItAndItsShadowAreAndWere) {
    // The floor casts too, so the light's box (fitted to the casters) stays as it is.
    box("Floor", {0, -0.05f, 0}, {20, 0.1f, 20}, {0.9f, 0.9f, 0.9f, 1});
    auto* mover = box("Mover", {-1.0f, 1.0f, 0}, {0.5f, 0.5f, 0.5f}, {1, 0.3f, 0.2f, 1});
    box("Stayer", {1.0f, 1.0f, 0}, {0.5f, 0.5f, 0.5f}, {0.2f, 0.4f, 1, 1});
    light->object().setEulerAngles({60, 20, 0});
    camera->object().setPosition({0, 3, -7});
    camera->object().setEulerAngles({20, 0, 0});
    const int w = 240, h = 240;
    engine::RenderTarget kept(w, h), whole(w, h);
    engine::Renderer& r = *render->renderer();
    ASSERT_TRUE(r.render(engine, *camera, kept.framebuffer(), w, h, 0, true));
    EXPECT_EQ(r.lastDamage(), (engine::PixelRect{0, 0, w, h})) << "the first picture is whole";
    // A mark in a corner of the kept picture, which no redraw of the mover reaches.
    glBindFramebuffer(GL_FRAMEBUFFER, kept.framebuffer());
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, h - 8, 8, 8);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    mover->object().setPosition({-1.0f, 1.0f, 0.4f});
    ASSERT_TRUE(r.render(engine, *camera, kept.framebuffer(), w, h, 0, true));
    const engine::PixelRect d = r.lastDamage();
    EXPECT_FALSE(d.empty());
    EXPECT_LT((d.x1 - d.x0) * (d.y1 - d.y0), w * h / 2) << "only part of it is drawn again";
    r.render(engine, *camera, whole.framebuffer(), w, h);  // drawn whole, for comparison
    const RgbImage a = kept.readRgb(), b = whole.readRgb();
    EXPECT_EQ(differingPixels(a, b, 8), 0)
        << "the partly redrawn picture is the whole one (box and shadows)";
    glm::ivec3 mark = at(a, 2, h - 3);
    EXPECT_GT(mark.g, 200) << "outside the moved part's pixels the picture was kept";
    EXPECT_LT(mark.r, 60);
}

TEST_F(GlScene, AModelReachingFarOutsideTheChangedPixelsCostsOnlyItsPartsThere) {
    // A row of balls across the picture, all one model, as the cabinet is round the claw.
    auto model = std::make_shared<engine::Model>();
    for (int i = 0; i < 8; ++i) {
        engine::ModelPart part;
        part.shape.shape = engine::geometry::Shape::sphere;
        part.shape.size = glm::vec3(0.6f);
        part.transform = glm::translate(glm::mat4(1.0f), glm::vec3(-2.8f + 0.8f * float(i), 0, 0));
        part.color = glm::vec4(0.3f + 0.1f * float(i), 0.5f, 0.9f - 0.1f * float(i), 1);
        part.material = engine::Material::matte;
        model->parts.push_back(part);
    }
    scene->createObject("Row")->addComponent<engine::ModelRenderer>()->model = model;
    box("Floor", {0, -0.5f, 0}, {20, 0.1f, 20}, {0.9f, 0.9f, 0.9f, 1});
    auto* mover = box("Mover", {-2.8f, 1.0f, 0}, {0.3f, 0.3f, 0.3f}, {1, 0.3f, 0.2f, 1});
    light->object().setEulerAngles({90, 0, 0});  // straight down: a narrow shadow column
    camera->object().setPosition({0, 2, -8});
    camera->object().setEulerAngles({12, 0, 0});
    const int w = 240, h = 240;
    engine::RenderTarget kept(w, h), whole(w, h);
    engine::Renderer& r = *render->renderer();
    // Two whole frames alike: the model is drawn as one mesh from then on.
    r.render(engine, *camera, whole.framebuffer(), w, h);
    r.render(engine, *camera, whole.framebuffer(), w, h);
    const std::size_t all = r.lastTriangles();
    ASSERT_TRUE(r.render(engine, *camera, kept.framebuffer(), w, h, 0, true));

    mover->object().setPosition({-2.75f, 1.0f, 0});
    ASSERT_TRUE(r.render(engine, *camera, kept.framebuffer(), w, h, 0, true));
    EXPECT_LT(r.lastTriangles(), all / 3) << "the balls far from the mover are not handed over";
    r.render(engine, *camera, whole.framebuffer(), w, h);
    EXPECT_EQ(differingPixels(kept.readRgb(), whole.readRgb()), 0)
        << "the partly redrawn picture is the whole one";
}

TEST_F(GlScene, AModelsPartsKeepTheirOwnColoursAndFollowItsTintFrameByFrame) {
    // A model's parts are drawn as one mesh per material, their colours in its vertices.
    auto model = std::make_shared<engine::Model>();
    for (float x : {-0.8f, 0.8f}) {
        engine::ModelPart part;
        part.shape.shape = engine::geometry::Shape::box;
        part.shape.size = glm::vec3(1.2f);
        part.transform = glm::translate(glm::mat4(1.0f), glm::vec3(x, 0, 0));
        part.color = x < 0 ? glm::vec4(1, 0.1f, 0.1f, 1) : glm::vec4(0.1f, 0.2f, 1, 1);
        part.material = engine::Material::matte;
        model->parts.push_back(part);
    }
    auto* obj = scene->createObject("Toy");
    auto* mr = obj->addComponent<engine::ModelRenderer>();
    mr->model = model;
    camera->object().setPosition({0, 0, -6});
    // Left and right on screen: the camera sees the world mirrored, so find which is which.
    auto sides = [&] {
        RgbImage img = render->capture(*camera, 200, 200);
        return std::pair{at(img, 60, 100), at(img, 140, 100)};
    };
    std::vector<int> reds;
    for (int frame = 0; frame < 4; ++frame) {
        // A tint that takes red away, more each frame, then stays.
        const float g = frame < 3 ? 0.3f * float(frame) : 0.6f;
        mr->color = {1 - g, 1, 1, 1};
        auto [a, b] = sides();
        const glm::ivec3 red = a.r > b.r ? a : b, blue = a.r > b.r ? b : a;
        EXPECT_GT(blue.b, blue.r + 60) << "frame " << frame;
        reds.push_back(red.r);
    }
    EXPECT_GT(reds[0], reds[1] + 20) << "the tint of frame 1 shows";
    EXPECT_GT(reds[1], reds[2] + 20) << "the tint of frame 2 shows";
    EXPECT_NEAR(reds[3], reds[2], 3) << "the same tint, the same picture";
}

// A picture clawcabinet wrote: the screenshot tests pass its path in CLAW_DEMO_PNG.
TEST(DemoScreenshot, ShowsASceneRatherThanABlankScreen) {
    const char* path = std::getenv("CLAW_DEMO_PNG");
    ASSERT_NE(path, nullptr) << "CLAW_DEMO_PNG names no picture";
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(path, &w, &h, &n, 3);
    ASSERT_NE(px, nullptr) << "no PNG at " << path;
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    // CLAW_DEMO_SIZE ("540x1170") names the window size the picture must have.
    if (const char* size = std::getenv("CLAW_DEMO_SIZE")) {
        EXPECT_EQ(std::to_string(w) + "x" + std::to_string(h), size);
    }
    std::set<int> colours;
    long long sum = 0, sumSq = 0;
    for (int i = 0; i < w * h; ++i) {
        const unsigned char* p = px + i * 3;
        colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
        int b = p[0] + p[1] + p[2];
        sum += b;
        sumSq += (long long)b * b;
    }
    stbi_image_free(px);
    double mean = double(sum) / (w * h);
    double spread = double(sumSq) / (w * h) - mean * mean;
    EXPECT_GT(colours.size(), 500u) << "a lit scene has many shades";
    EXPECT_GT(mean, 30) << "not black";
    EXPECT_GT(spread, 400) << "not one flat colour";
}

// Two pictures of the game scene (CTest passes them in CLAW_FADE_MID_PNG, taken part-way
// through its fade-in from black, and CLAW_FADE_END_PNG, taken after it): the black cover is
// drawn at its fading opacity, so the scene shows through it, darkened.
TEST(FadeScreenshots, PartWayThroughTheFadeInTheSceneIsDarkerThanAfterIt) {
    const char* mid = std::getenv("CLAW_FADE_MID_PNG");
    const char* end = std::getenv("CLAW_FADE_END_PNG");
    ASSERT_TRUE(mid && end) << "CLAW_FADE_MID_PNG and CLAW_FADE_END_PNG name no pictures";
    auto meanBrightness = [](const char* path) {
        int w = 0, h = 0, n = 0;
        unsigned char* px = stbi_load(path, &w, &h, &n, 3);
        if (!px) {
            ADD_FAILURE() << "no PNG at " << path;
            return 0.0;
        }
        long long sum = 0;
        for (int i = 0; i < w * h * 3; ++i) sum += px[i];
        stbi_image_free(px);
        return double(sum) / (double(w) * h);
    };
    const double during = meanBrightness(mid), after = meanBrightness(end);
    EXPECT_GT(after, 100) << "after the fade the scene is lit";
    // The cover is at half opacity then: the scene is seen, at about half its brightness.
    EXPECT_GT(during, 0.35 * after) << "the scene shows through the cover";
    EXPECT_LT(during, 0.65 * after) << "the cover still darkens it";
}

}  // namespace
