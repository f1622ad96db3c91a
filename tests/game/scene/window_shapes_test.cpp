// The play screen at phone, desktop and square window shapes, and after a resize during play:
// the whole cabinet is seen, clear of the controls, and every control is on the screen.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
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
#include "engine/harness/scenario.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_module.h"
#include "game/GameCameraManager.h"
#include "game/GameManager.h"
#include "game/MenuManager.h"
#include "game/game_setup.h"

namespace {

namespace fs = std::filesystem;
using game::GameManager;
using nlohmann::json;

struct Box {
    glm::vec3 min{1e9f}, max{-1e9f};
};

// The cabinet as drawn: the bounds of every part of its frame model, read from the model file.
Box cabinetBounds() {
    std::ifstream in(fs::path(CLAW_SOURCE_DIR) / "assets/models/cabinet_frame.json");
    const json doc = json::parse(in, nullptr, true, true);
    Box b;
    for (const json& part : doc.at("parts")) {
        const glm::vec3 at{part["position"][0], part["position"][1], part["position"][2]};
        const json& s = part["size"];
        const glm::vec3 size = s.is_array() ? glm::vec3(s[0], s[1], s[2]) : glm::vec3(float(s));
        b.min = glm::min(b.min, at - size * 0.5f);
        b.max = glm::max(b.max, at + size * 0.5f);
    }
    return b;
}

struct Rect {
    glm::vec2 min, max;
    bool inside(const Rect& o) const {
        return min.x >= o.min.x - 0.5f && min.y >= o.min.y - 0.5f && max.x <= o.max.x + 0.5f &&
               max.y <= o.max.y + 0.5f;
    }
    bool overlaps(const Rect& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
};

std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "(" << r.min.x << ", " << r.min.y << ")-(" << r.max.x << ", " << r.max.y << ")";
}

class WindowShapes : public ::testing::Test {
  protected:
    void SetUp() override {
        gametest::registerTypesOnce();
        GameManager::gameMode = game::MenuManager::GAME_MODE::FREE_STAGE;
        GameManager::stageNo = 0;
        GameManager::lifeCount = 10;
        std::string pattern = (fs::temp_directory_path() / "claw-shapes-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        run_.reset();
        engine_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // The game on free stage 0, headless, on a screen of the given size, past its fade-in.
    void start(glm::ivec2 screen) {
        engine::AppOptions options;
        options.headless = true;
        options.config.headless = true;
        options.config.lang = "en";
        options.config.dataDir = dir_;
        options.screen = std::pair{screen.x, screen.y};
        options.services.consent = engine::ConsentMode::Granted;
        const engine::GameSetup setup = game::makeGameSetup();
        engine_ = std::make_unique<engine::Engine>(options.config);
        engine::installModules(*engine_, options, setup);
        engine_->loadSceneNow("GameScene");
        run_ = std::make_unique<engine::ScenarioRunner>(*engine_);
        engine::addModuleScenarioSteps(*run_);
        setup.addScenarioSteps(*run_);
        run_->seconds(3.0);
    }
    void step(const json& s) {
        std::string message;
        EXPECT_EQ(run_->run(json{{"steps", json::array({s})}}, message), 0) << message;
    }

    Rect screenRect() const {
        const engine::Screen* s = engine::Screen::of(*engine_);
        return {{0, 0}, {float(s->width()), float(s->height())}};
    }
    // Where the cabinet's corners land on the screen, through the main camera.
    Rect cabinetOnScreen() const {
        auto* cam = engine_->scene().find("/Cameras/MainCamera")->getComponent<engine::Camera>();
        const Box b = cabinetBounds();
        Rect r{glm::vec2(1e9f), glm::vec2(-1e9f)};
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 corner{(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                                   (i & 4) ? b.max.z : b.min.z};
            const glm::vec3 p = cam->worldToScreenPoint(corner);
            EXPECT_GT(p.z, 0.0f) << "a corner behind the camera";
            r.min = glm::min(r.min, glm::vec2(p));
            r.max = glm::max(r.max, glm::vec2(p));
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
            for (int i = 0; s && i < s->childCount(); ++i) {
                engine::SceneObject* c = s->child(i);
                if (!c->activeInHierarchy()) continue;
                Rect r{glm::vec2(1e9f), glm::vec2(-1e9f)};
                std::vector<engine::SceneObject*> todo{c};
                while (!todo.empty()) {
                    engine::SceneObject* o = todo.back();
                    todo.pop_back();
                    if (!o->activeInHierarchy()) continue;
                    if (const engine::UiNode* n = layout.node(o)) {
                        glm::vec2 mn, mx;
                        n->bounds(mn, mx);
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
    // The whole cabinet inside the screen, no control over it, every control on the screen.
    void expectPlayable() {
        const Rect screen = screenRect();
        const Rect cabinet = cabinetOnScreen();
        EXPECT_TRUE(cabinet.inside(screen)) << "cabinet " << cabinet << " screen " << screen;
        const auto list = controls();
        EXPECT_GE(list.size(), 8u);
        for (const auto& [name, r] : list) {
            EXPECT_TRUE(r.inside(screen)) << name << " " << r << " screen " << screen;
            EXPECT_FALSE(r.overlaps(cabinet))
                << name << " " << r << " over the cabinet " << cabinet;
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
    std::unique_ptr<engine::ScenarioRunner> run_;
};

TEST_F(WindowShapes, TheWholeCabinetAndEveryControlAreSeenAtEachShape) {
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
    const float expected = game::GameCameraManager::fittedFieldOfView(
        engine_->scene().find("/Cameras/MainCamera")->position(), gm->viewRect_topLeft->position(),
        gm->viewRect_bottomRight->position(), gm->viewRect_bottomLeft->position(),
        540.0f / 1170.0f);
    EXPECT_NEAR(fieldOfView(), expected, 1e-3f);
}

TEST_F(WindowShapes, AWindowResizedDuringPlayIsFittedAgain) {
    start({540, 1170});
    const float portrait = fieldOfView();
    // Narrowed mid-game: the cabinet's sides must not be cut off.
    step({{"screen", {300, 1300}}});
    step({{"frames", 2}});
    EXPECT_GT(fieldOfView(), portrait);
    expectPlayable();
    // Widened to a desktop shape, then back: the view follows each time.
    step({{"screen", {1600, 900}}});
    step({{"frames", 2}});
    expectPlayable();
    step({{"screen", {540, 1170}}});
    step({{"frames", 2}});
    EXPECT_NEAR(fieldOfView(), portrait, 1e-3f);
    expectPlayable();
}

TEST_F(WindowShapes, TheScreenStepTakesOnlyWholePositiveSizes) {
    start({540, 1170});
    for (const json& bad : {json{300}, json{300, 0}, json{300.5, 900}, json{"300", 900},
                            json{300, 900, 1}, json{-300, 900}}) {
        std::string message;
        EXPECT_NE(run_->run(json{{"steps", json::array({json{{"screen", bad}}})}}, message), 0)
            << bad.dump();
        EXPECT_NE(message.find("screen expects"), std::string::npos) << message;
    }
    const Rect screen = screenRect();
    EXPECT_EQ(screen.max, glm::vec2(540, 1170));
}

}  // namespace
