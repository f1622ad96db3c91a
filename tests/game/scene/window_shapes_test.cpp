// The play screen at phone, desktop and square window shapes, and after a resize during play:
// the whole play area and the claw are seen, clear of the controls, and every control is on
// the screen.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "../json_scene.h"
#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/geometry/primitives.h"
#include "engine/harness/scenario.h"
#include "engine/physics/shape_colliders.h"
#include "engine/render/camera.h"
#include "engine/render/renderers.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_module.h"
#include "game/GameCameraManager.h"
#include "game/GameManager.h"
#include "game/ItemManager.h"
#include "game/MenuManager.h"
#include "game/game_setup.h"

namespace {

namespace fs = std::filesystem;
using game::GameManager;
using nlohmann::json;

// An axis-aligned box in world space. It starts inverted, min above max, so a box that nobody
// filled in cannot pass for a real one at the origin.
struct Box {
    glm::vec3 min{1e9f}, max{-1e9f};
};

// Prizes and devices stand at most this high above the floor (the glass case, the tallest,
// is 6.6).
constexpr float kPrizeRoom = 12.0f;

// The play area: the floor between the inner faces of the cabinet's glass walls, up to the
// prizes' room, read from the scene's wall colliders.
Box playArea(const engine::Scene& scene) {
    // Uses EXPECT because ASSERT cannot return from a lambda that gives back a value. A missing
    // wall is reported and then counts as zeros, so no null pointer is followed. The collider's
    // size is taken without the object's scale, which holds only while the walls are unscaled.
    const auto wall = [&](const char* name) {
        const engine::SceneObject* o = scene.find(std::string("/Cabinet/Glass/") + name);
        EXPECT_NE(o, nullptr) << name;
        const auto* box = o ? o->getComponent<engine::BoxCollider>() : nullptr;
        EXPECT_NE(box, nullptr) << name;
        return std::pair{o ? o->position() : glm::vec3(0), box ? box->size : glm::vec3(0)};
    };
    const auto [left, leftSize] = wall("WallLeft");
    const auto [right, rightSize] = wall("WallRight");
    const auto [front, frontSize] = wall("WallFront");
    const auto [back, backSize] = wall("WallBack");
    Box b;
    // A wall's position is its centre, so half its thickness leads to the inner face: added for
    // left and front, which lie at the low ends of x and z, subtracted for right and back. A left
    // wall at x = 10 that is 1 thick would give 10.5.
    b.min = {left.x + leftSize.x * 0.5f, 0.0f, front.z + frontSize.z * 0.5f};
    b.max = {right.x - rightSize.x * 0.5f, kPrizeRoom, back.z - backSize.z * 0.5f};
    return b;
}

// A rectangle in screen pixels. The inverted one that the measuring code starts from (min 1e9, max
// -1e9) counts as inside every screen and overlaps nothing.
struct Rect {
    glm::vec2 min, max;
    bool inside(const Rect& o) const {
        // Half a pixel of slack absorbs rounding in the projection: on a screen 540 wide, a right
        // edge at 540.4 is still inside and one at 540.6 is not.
        return min.x >= o.min.x - 0.5f && min.y >= o.min.y - 0.5f && max.x <= o.max.x + 0.5f &&
               max.y <= o.max.y + 0.5f;
    }
    bool overlaps(const Rect& o) const {
        // Strict comparisons: rectangles that only share an edge do not overlap, so a control may
        // touch the play area's border.
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
};

std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "(" << r.min.x << ", " << r.min.y << ")-(" << r.max.x << ", " << r.max.y << ")";
}

class WindowShapes : public ::testing::Test {
  protected:
    // The mode, stage and life count are static and outlive an engine, so each test sets them
    // afresh instead of inheriting them from the test before.
    void SetUp() override {
        gametest::registerTypesOnce();
        GameManager::gameMode = game::MenuManager::GAME_MODE::FREE_STAGE;
        GameManager::stageNo = 0;
        GameManager::lifeCount = 10;
        std::string pattern = (fs::temp_directory_path() / "claw-shapes-XXXXXX").string();
        // mkdtemp replaces the six X in place and creates the directory, so the name is copied to
        // dir_ only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The runner was built on a reference to the engine and goes first; the data directory
        // goes last, when no engine is left to use it. The error_code form of remove_all does not
        // throw from the teardown.
        run_.reset();
        engine_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // The game on a free stage (0 unless named), headless, on a screen of the given size, past
    // its fade-in.
    void start(glm::ivec2 screen, int stage = 0) {
        // Set before the scene is loaded further down, since the stage to show is taken from this
        // static.
        GameManager::stageNo = stage;
        engine::AppOptions options;
        options.headless = true;
        options.config.headless = true;
        options.config.lang = "en";
        options.config.dataDir = dir_;
        options.screen = std::pair{screen.x, screen.y};
        options.services.consent = engine::ConsentMode::Granted;
        const engine::GameSetup setup = game::makeGameSetup();
        // A test may call start() several times. The assignment destroys the previous engine while
        // run_ still refers to it, so run_ must not be used until it is replaced below.
        engine_ = std::make_unique<engine::Engine>(options.config);
        engine::installModules(*engine_, options, setup);
        engine_->loadSceneNow("GameScene");
        run_ = std::make_unique<engine::ScenarioRunner>(*engine_);
        engine::addModuleScenarioSteps(*run_);
        setup.addScenarioSteps(*run_);
        run_->seconds(3.0);
    }
    // Runs one scenario step on the running game by wrapping it in a list of its own; a result
    // other than 0 fails the test with the runner's message.
    void step(const json& s) {
        std::string message;
        EXPECT_EQ(run_->run(json{{"steps", json::array({s})}}, message), 0) << message;
    }

    // Asks the engine for its current size instead of remembering the one given to start(), so it
    // stays right after a "screen" step.
    Rect screenRect() const {
        const engine::Screen* s = engine::Screen::of(*engine_);
        return {{0, 0}, {float(s->width()), float(s->height())}};
    }
    // Where the play area's corners and the claw's body (at home: the scene starts with it
    // there) land on the screen, through the main camera.
    Rect playAreaOnScreen() const {
        auto* cam = engine_->scene().find("/Cameras/MainCamera")->getComponent<engine::Camera>();
        Rect r{glm::vec2(1e9f), glm::vec2(-1e9f)};
        const auto add = [&](const Box& b) {
            // The three low bits of i pick min or max for x, y and z: i = 5, binary 101, takes
            // max.x, min.y and max.z. All eight corners are needed because in perspective a
            // different one can be outermost at each window shape.
            for (int i = 0; i < 8; ++i) {
                const glm::vec3 corner{(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                                       (i & 4) ? b.max.z : b.min.z};
                const glm::vec3 p = cam->worldToScreenPoint(corner);
                // A point behind the camera still yields screen coordinates, but meaningless ones,
                // and the rectangle grown from them could pass the later checks by chance.
                EXPECT_GT(p.z, 0.0f) << "a corner behind the camera";
                r.min = glm::min(r.min, glm::vec2(p));
                r.max = glm::max(r.max, glm::vec2(p));
            }
        };
        add(playArea(engine_->scene()));
        const engine::SceneObject* body = engine_->scene().find("/Claw/Body");
        EXPECT_NE(body, nullptr);
        if (body) {
            const auto* box = body->getComponent<engine::BoxCollider>();
            // Half the collider's size in world units, scale included. Without a collider it is
            // zero and the claw counts as a single point at its position.
            const glm::vec3 half = (box ? box->size : glm::vec3(0)) * body->lossyScale() * 0.5f;
            add(Box{body->position() - half, body->position() + half});
        }
        return r;
    }
    // The drawn rectangles of the play screen's controls: the shown children of the top and
    // bottom strips, with everything drawn below them.
    std::vector<std::pair<std::string, Rect>> controls() {
        auto* ui = engine_->module<engine::UiModule>();
        const engine::UiLayout& layout = ui->layout();
        std::vector<std::pair<std::string, Rect>> out;
        for (const char* strip : {"/UI/Main/SafeArea/Top", "/UI/Main/SafeArea/Bottom"}) {
            engine::SceneObject* s = engine_->scene().find(strip);
            // A strip that is not found adds no controls and no failure here; the minimum count in
            // expectPlayable() is what notices it.
            for (int i = 0; s && i < s->childCount(); ++i) {
                engine::SceneObject* c = s->child(i);
                if (!c->activeInHierarchy()) continue;
                Rect r{glm::vec2(1e9f), glm::vec2(-1e9f)};
                // An explicit stack walks the control and its descendants. A hidden object is
                // dropped before its children are pushed, so nothing below it widens the
                // rectangle.
                std::vector<engine::SceneObject*> todo{c};
                while (!todo.empty()) {
                    engine::SceneObject* o = todo.back();
                    todo.pop_back();
                    if (!o->activeInHierarchy()) continue;
                    if (const engine::UiNode* n = layout.node(o)) {
                        glm::vec2 mn, mx;
                        n->bounds(mn, mx);
                        // Layout bounds are in the units of the node's canvas and are converted to
                        // pixels before they are joined, so they can be compared with the
                        // projected play area.
                        r.min = glm::min(r.min, layout.toScreen(n->canvas, mn));
                        r.max = glm::max(r.max, layout.toScreen(n->canvas, mx));
                    }
                    for (int k = 0; k < o->childCount(); ++k) todo.push_back(o->child(k));
                }
                out.emplace_back(c->name(), r);
            }
        }
        return out;
    }
    // The whole play area and the claw inside the screen, no control over them, every control
    // on the screen.
    void expectPlayable() {
        const Rect screen = screenRect();
        const Rect cabinet = playAreaOnScreen();
        EXPECT_TRUE(cabinet.inside(screen)) << "play area " << cabinet << " screen " << screen;
        const auto list = controls();
        // Without a minimum, an empty list would pass the loop below without checking anything.
        EXPECT_GE(list.size(), 8u);
        for (const auto& [name, r] : list) {
            EXPECT_TRUE(r.inside(screen)) << name << " " << r << " screen " << screen;
            EXPECT_FALSE(r.overlaps(cabinet))
                << name << " " << r << " over the play area " << cabinet;
        }
    }
    float fieldOfView() const {
        return engine_->scene()
            .find("/Cameras/MainCamera")
            ->getComponent<engine::Camera>()
            ->fieldOfView;
    }

    std::string dir_;
    std::unique_ptr<engine::Engine> engine_;
    // Declared after engine_, so it is also destroyed before it if TearDown has not reset them.
    std::unique_ptr<engine::ScenarioRunner> run_;
};

TEST_F(WindowShapes, TheWholePlayAreaAndEveryControlAreSeenAtEachShape) {
    // The two phone sizes have the same aspect ratio (540 / 1170 and 1080 / 2340 are both about
    // 0.46) and differ only in pixel count, which catches sizes fixed in pixels.
    for (glm::ivec2 size : {glm::ivec2(540, 1170), glm::ivec2(1080, 2340), glm::ivec2(1600, 900),
                            glm::ivec2(1000, 1000)}) {
        SCOPED_TRACE(::testing::Message() << size.x << " x " << size.y);
        start(size);
        expectPlayable();
    }
}

TEST_F(WindowShapes, PhoneShapesKeepTheMarkerFit) {
    // A tall screen: the markers' horizontal span converted through the aspect ratio.
    start({540, 1170});
    auto* gm = engine_->findFirst<GameManager>();
    // The expected angle comes from the game's own function, fed with the live camera and markers.
    // The test therefore shows that the camera uses this fit at a phone shape, not that the
    // formula itself is right.
    const float expected = game::GameCameraManager::fittedFieldOfView(
        engine_->scene().find("/Cameras/MainCamera")->position(), gm->viewRect_topLeft->position(),
        gm->viewRect_bottomRight->position(), gm->viewRect_bottomLeft->position(),
        540.0f / 1170.0f);
    EXPECT_NEAR(fieldOfView(), expected, 1e-3f);
}

TEST_F(WindowShapes, APrizeSpansATenthOfAPhoneScreensWidth) {
    for (glm::ivec2 size : {glm::ivec2(540, 1170), glm::ivec2(1080, 2340)}) {
        SCOPED_TRACE(::testing::Message() << size.x << " x " << size.y);
        start(size);
        // The bear in the middle of stage 0's floor: its round colliders' widest extent.
        const engine::SceneObject* stage = engine_->scene().find("/ItemRoot")->child(0);
        const engine::SceneObject* bear = stage->findChild("Bear");
        ASSERT_NE(bear, nullptr);
        auto* cam = engine_->scene().find("/Cameras/MainCamera")->getComponent<engine::Camera>();
        float left = 1e9f, right = -1e9f;
        for (int i = 0; i < bear->childCount(); ++i) {
            const engine::SceneObject* part = bear->child(i);
            const auto* sphere = part->getComponent<engine::SphereCollider>();
            if (!sphere) continue;
            // The x scale stands for the whole sphere, so the parts are taken to be scaled evenly.
            const float r = sphere->radius * part->lossyScale().x;
            // Both ends of the diameter along the world's x axis are projected; the outermost ends
            // over all the spheres give the bear's width.
            for (float side : {-r, r}) {
                const glm::vec3 p =
                    cam->worldToScreenPoint(part->position() + glm::vec3(side, 0, 0));
                left = std::min(left, p.x);
                right = std::max(right, p.x);
            }
        }
        // At least 54 pixels on the 540 wide screen and 108 on the 1080 wide one.
        EXPECT_GE(right - left, 0.1f * float(size.x));
    }
}

// The screen width of what is drawn of a prize: every vertex of its models' parts, through
// the main camera.
float drawnWidth(const engine::SceneObject& prize, const engine::Camera& cam) {
    // An object with no model leaves these untouched and comes out as -2e9, so it lowers the
    // median instead of passing as a wide prize.
    float left = 1e9f, right = -1e9f;
    std::vector<const engine::SceneObject*> todo{&prize};
    while (!todo.empty()) {
        const engine::SceneObject* o = todo.back();
        todo.pop_back();
        const auto* model = o->getComponent<engine::ModelRenderer>();
        if (model && model->model) {
            const glm::mat4 world = o->worldMatrix();
            for (const engine::ModelPart& part : model->model->parts) {
                // The part's own transform applies first, then the object's place in the world;
                // swapping the factors would misplace parts that are offset or turned.
                const glm::mat4 m = world * part.transform;
                for (const glm::vec3& v : engine::geometry::makeMesh(part.shape).positions) {
                    const float x = cam.worldToScreenPoint(glm::vec3(m * glm::vec4(v, 1.0f))).x;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        for (int i = 0; i < o->childCount(); ++i) todo.push_back(o->child(i));
    }
    return right - left;
}

TEST_F(WindowShapes, TheMedianPrizeOfTheFirstStagesSpansATenthOfAPhoneScreensWidth) {
    // Stage 0's toys on the floor and stage 6's sea toys on the ball pit.
    for (int stageNo : {0, 6}) {
        for (glm::ivec2 size : {glm::ivec2(540, 1170), glm::ivec2(1080, 2340)}) {
            SCOPED_TRACE(::testing::Message()
                         << "free " << stageNo << " at " << size.x << " x " << size.y);
            start(size, stageNo);
            auto* cam =
                engine_->scene().find("/Cameras/MainCamera")->getComponent<engine::Camera>();
            const engine::SceneObject* stage = engine_->scene().find("/ItemRoot")->child(0);
            std::vector<float> widths;
            std::string seen;
            for (int i = 0; i < stage->childCount(); ++i) {
                const engine::SceneObject* o = stage->child(i);
                const auto* item = o->getComponent<game::ItemManager>();
                // Only objects of type GET_OBJECT are measured; whatever else stands on the stage
                // would distort the median.
                if (!item || item->getType != game::ItemManager::ITEM_GET_TYPE::GET_OBJECT)
                    continue;
                widths.push_back(drawnWidth(*o, *cam) / float(size.x));
                seen += " " + o->name() + " " + std::to_string(widths.back());
            }
            // Also protects the median below: with no widths, n / 2 - 1 would wrap around to a
            // huge index.
            ASSERT_GE(widths.size(), 2u) << seen;
            std::sort(widths.begin(), widths.end());
            const std::size_t n = widths.size();
            // With 5 widths the median is widths[2]; with 4 it is the mean of widths[1] and
            // widths[2].
            const float median = n % 2 ? widths[n / 2] : 0.5f * (widths[n / 2 - 1] + widths[n / 2]);
            EXPECT_GE(median, 0.1f) << seen;
        }
    }
}

TEST_F(WindowShapes, AWindowResizedDuringPlayIsFittedAgain) {
    start({540, 1170});
    const float portrait = fieldOfView();
    // Narrowed mid-game: the play area's sides must not be cut off.
    step({{"screen", {300, 1300}}});
    // The frames give the camera and the layout time to follow the new size before anything is
    // measured.
    step({{"frames", 2}});
    // The aspect ratio falls from about 0.46 to 0.23, so the same width fits only with a larger
    // vertical angle.
    EXPECT_GT(fieldOfView(), portrait);
    expectPlayable();
    // Widened to a desktop shape, then back: the view follows each time.
    step({{"screen", {1600, 900}}});
    step({{"frames", 2}});
    expectPlayable();
    step({{"screen", {540, 1170}}});
    step({{"frames", 2}});
    // Back at the first size the first angle must return: the fit depends on the present size
    // alone, not on the shapes passed through on the way.
    EXPECT_NEAR(fieldOfView(), portrait, 1e-3f);
    expectPlayable();
}

TEST_F(WindowShapes, TheScreenStepTakesOnlyWholePositiveSizes) {
    start({540, 1170});
    // Each entry breaks one rule: too few numbers, a zero, a fraction, a string, too many numbers,
    // a negative. The braces build JSON arrays, also for "300" with 900, since an object would
    // need every element to be a pair.
    for (const json& bad : {json{300}, json{300, 0}, json{300.5, 900}, json{"300", 900},
                            json{300, 900, 1}, json{-300, 900}}) {
        std::string message;
        EXPECT_NE(run_->run(json{{"steps", json::array({json{{"screen", bad}}})}}, message), 0)
            << bad.dump();
        // The text shows that the step's own check refused the value, and not some other error
        // such as an unknown step.
        EXPECT_NE(message.find("screen expects"), std::string::npos) << message;
    }
    const Rect screen = screenRect();
    // A refused step must change nothing, not even the valid half: [300, 0] may not leave a width
    // of 300 behind.
    EXPECT_EQ(screen.max, glm::vec2(540, 1170));
}

}  // namespace
