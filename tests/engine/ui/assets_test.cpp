// UI elements built from scene assets: bindings, sprites, fonts, asset errors and the
// scenario steps on them.
#include <gtest/gtest.h>

#include <mutex>

#include "engine/assets/asset_library.h"
#include "engine/core/engine.h"
#include "engine/harness/scenario.h"
#include "engine/platform/ui_scenario.h"
#include "engine/reflect/asset_error.h"
#include "engine/reflect/registry.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_module.h"
#include "engine/ui/ui_types.h"

namespace {

// Counts the calls that reach it from the scene. Its methods are registered under their names so
// that scene data can bind to them, and its fields so that scenario steps can read them.
class UiClickCounter : public engine::Component {
  public:
    int count = 0, presses = 0, releases = 0;
    void Count() { ++count; }
    void Press() { ++presses; }
    void Release() { ++releases; }
};

// The registry is shared by the whole process while the fixture is built anew for each test, so
// the types must be added only the first time.
void registerOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto& r = engine::Registry::get();
        engine::registerUiTypes(r);
        r.add<UiClickCounter>("UiClickCounter")
            .state<&UiClickCounter::count>()
            .state<&UiClickCounter::presses>()
            .state<&UiClickCounter::releases>()
            .method<&UiClickCounter::Count>()
            .method<&UiClickCounter::Press>()
            .method<&UiClickCounter::Release>();
    });
}

engine::EngineConfig config() {
    engine::EngineConfig c;
    c.assetsDir = CLAW_TEST_DATA;
    // This size puts the middle of the screen at 540, 960, the point the click test touches.
    c.screenWidth = 1080;
    c.screenHeight = 1920;
    return c;
}

class UiAssets : public testing::Test {
  protected:
    // Types, asset library and UI module are all in place before a test loads a scene, since the
    // scene names those types and assets.
    UiAssets() : engine_(config()) {
        registerOnce();
        engine::AssetLibrary::of(engine_);
        // Ownership passes to the engine; ui_ only points at the module and is good as long as
        // engine_ lives.
        ui_ = engine_.addModule(std::make_unique<engine::UiModule>());
    }
    // Gives the message of the asset error, or an empty string if the scene loads, in which case
    // the searches in the tests find nothing and fail. Other exceptions pass through and fail the
    // test.
    std::string loadError(const std::string& scene) {
        try {
            engine_.loadSceneNow(scene);
        } catch (const engine::AssetError& e) {
            return e.what();
        }
        return "";
    }
    engine::Engine engine_;
    engine::UiModule* ui_;
};

TEST_F(UiAssets, AClickBoundInTheSceneCallsTheMethod) {
    engine_.loadSceneNow("UiScene");
    auto* counter = engine_.scene().find("/Counter")->getComponent<UiClickCounter>();
    glm::vec2 centre{540, 960};
    ui_->pointerDown(1, centre);
    // A frame runs after each pointer call, before the counters are read.
    engine_.runFrame(1.0 / 60);
    EXPECT_EQ(counter->presses, 1);
    EXPECT_EQ(counter->releases, 0);
    ui_->pointerUp(1, centre);
    engine_.runFrame(1.0 / 60);
    EXPECT_EQ(counter->releases, 1);
    // The press alone did not count as a click; press and release on the same spot make one.
    EXPECT_EQ(counter->count, 1);
}

TEST_F(UiAssets, SpritesAreReadByName) {
    engine_.loadSceneNow("UiScene");
    auto* img = engine_.scene().find("/Canvas/Ok")->getComponent<engine::Image>();
    ASSERT_TRUE(img->sprite);
    EXPECT_EQ(img->sprite->name, "dot");
    EXPECT_EQ(img->sprite->width, 200);
    EXPECT_EQ(img->sprite->height, 120);
    EXPECT_TRUE(img->sprite->sliced());
}

TEST_F(UiAssets, ASpriteThatCannotBeLoadedIsAnAssetError) {
    // One message must carry the whole chain: the scene that asked, the sprite name it could not
    // get, and the place in the sprite's description that is wrong.
    std::string e = loadError("BadSprite");
    EXPECT_NE(e.find("scenes/BadSprite.json"), std::string::npos) << e;
    EXPECT_NE(e.find("no sprite \"no_such_sprite\""), std::string::npos) << e;
    // The broken description names its own file, line and shape.
    EXPECT_NE(e.find("sprites/broken.json:5: /shapes/1/shape"), std::string::npos) << e;
}

TEST_F(UiAssets, AFontThatIsNotInstalledIsAnAssetError) {
    std::string e = loadError("BadFont");
    EXPECT_NE(e.find("No Such Font Family Zz"), std::string::npos) << e;
    // A path into the scene's JSON with indexes from 0: the font of the first component on the
    // first child of the first object.
    EXPECT_NE(e.find("/objects/0/children/0/components/0/font"), std::string::npos) << e;
}

class UiScenario : public UiAssets {
  protected:
    // Loads the scene before each script, so the steps do not depend on what an earlier script
    // did. The result is 0 when all steps pass and 1 when one fails, with the reason in message.
    int run(const nlohmann::json& script, std::string& message) {
        engine_.loadSceneNow("UiScene");
        engine::ScenarioRunner runner(engine_);
        engine::addUiScenarioSteps(runner);
        return runner.run({{"steps", script}}, message);
    }
};

TEST_F(UiScenario, ClickPressAndReleaseStepsTouchTheElementsCentre) {
    std::string message;
    // The click is a press and a release, so each counter stands at 1 after it. The separate press
    // takes presses to 2 while releases stays at 1; only the release brings releases and count to
    // 2.
    nlohmann::json script = nlohmann::json::parse(R"([
        {"click": "/Canvas/Ok"},
        {"expect": {"get": "UiClickCounter.count", "equals": 1}},
        {"press": "/Canvas/Ok"},
        {"expect": {"get": "UiClickCounter.presses", "equals": 2}},
        {"expect": {"get": "UiClickCounter.releases", "equals": 1}},
        {"release": "/Canvas/Ok"},
        {"expect": {"get": "UiClickCounter.releases", "equals": 2}},
        {"expect": {"get": "UiClickCounter.count", "equals": 2}},
        {"expect": {"get": "text:/Canvas/Title", "equals": "クレーンゲーム\nClaw Cabinet"}},
        {"expect": {"get": "text:/Canvas/Ok", "equals": "OK"}}
    ])");
    EXPECT_EQ(run(script, message), 0) << message;
}

// A step as JSON text, and a part of the message its failure must give.
struct FailCase {
    const char* step;
    const char* message;
};

TEST_F(UiScenario, AClickFailsOnAnElementThatCannotBePressed) {
    const FailCase cases[] = {
        {R"({"click": "/Canvas/Off"})", "not pressable"},
        {R"({"click": "/Canvas/Under"})", "covered by /Canvas/Cover"},
        {R"({"click": "/Canvas/Nothing"})", "no object at /Canvas/Nothing"},
        {R"({"click": "/Canvas/Title"})", "has no button"},
        {R"({"release": "/Canvas/Ok"})", "is not pressed"},
    };
    for (const auto& c : cases) {
        std::string message;
        // Each step runs alone, so the failure can only be its own. For the last case it also
        // means that no press came before the release.
        auto script = nlohmann::json::array({nlohmann::json::parse(c.step)});
        EXPECT_EQ(run(script, message), 1) << c.step;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    std::string message;
    engine_.loadSceneNow("UiScene");
    // Must come after the scene is loaded, so this case builds its own runner: run() would load
    // the scene again and bring the button back.
    engine_.scene().find("/Canvas/Ok")->setActive(false);
    engine::ScenarioRunner runner(engine_);
    engine::addUiScenarioSteps(runner);
    EXPECT_EQ(runner.run(nlohmann::json::parse(R"({"steps": [{"click": "/Canvas/Ok"}]})"), message),
              1);
    EXPECT_NE(message.find("is not active"), std::string::npos) << message;
}

}  // namespace
