// The scenario steps that touch the screen (drag) and a scripted call next to the press of a
// button bound to the same method.
#include "engine/platform/ui_scenario.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/assets/asset_library.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/sequence.h"
#include "engine/harness/scenario.h"
#include "engine/platform/platform_module.h"
#include "engine/reflect/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_module.h"
#include "engine/ui/ui_types.h"

namespace {

using nlohmann::json;

// A method that hands work on: an object argument looked up by path, an action for the main
// thread, and a sequence that goes on in the next frame.
class Deferrer : public engine::Component {
  public:
    engine::SceneObject* aimed = nullptr;
    int handed = 0;
    int sequenceSteps = 0;

    // Leaves three traces that come due at different times: aimed at once, handed when the
    // main-thread action runs, and sequenceSteps in two parts through follow().
    void Aim(engine::SceneObject* target) {
        aimed = target;
        engine().runOnMainThread([this] { ++handed; });
        startSequence(follow());
    }
    // The first step counts before the sequence gives way, the second only after a later frame
    // resumes it. A total of 2 therefore proves that it ran to its end.
    engine::Sequence follow() {
        ++sequenceSteps;
        co_await engine::NextFrame{};
        ++sequenceSteps;
    }
};

// Records the first touch as the game sees it in each frame.
struct TouchLog : engine::Component {
    struct Seen {
        int phase;  // -1: no touch
        glm::vec2 at;
    };
    std::vector<Seen> seen;
    // Adds one entry per update, touch or not, so the length of seen is also the number of frames
    // run.
    void onUpdate() override {
        engine::Input* in = engine::Input::of(engine());
        if (in && in->touchCount())
            seen.push_back({int(in->getTouch(0).phase), in->getTouch(0).position});
        else
            seen.push_back({-1, {0, 0}});
    }
};

// Lets scripts and bindings find Deferrer and its Aim method by name. Each Rig calls this on the
// shared registry, so registering the same types again has to be harmless.
void registerTypes() {
    auto& r = engine::Registry::get();
    engine::registerUiTypes(r);
    r.add<Deferrer>("Deferrer")
        .state<&Deferrer::handed>()
        .state<&Deferrer::sequenceSteps>()
        .state<&Deferrer::aimed>()
        .method<&Deferrer::Aim>();
}

// The size must match screenPlatform(), since the tests use the same numbers as touch pixels and
// as canvas positions.
engine::EngineConfig screenConfig() {
    engine::EngineConfig c;
    c.screenWidth = 1080;
    c.screenHeight = 1920;
    return c;
}

engine::PlatformConfig screenPlatform() {
    engine::PlatformConfig pc;
    pc.width = 1080;
    pc.height = 1920;
    return pc;
}

// A 1080 x 1920 screen with the platform's input and the UI (one pixel per canvas unit), a
// Deferrer on /Thing, an object /Target and a button /Canvas/Aim at the screen's centre.
struct Rig {
    // The runner holds on to the engine, so the engine is declared first: members are built in
    // this order and destroyed in reverse.
    engine::Engine engine{screenConfig()};
    engine::ScenarioRunner runner{engine};
    Deferrer* deferrer = nullptr;
    TouchLog* log = nullptr;
    engine::Button* button = nullptr;

    // Types are registered before anything looks them up, and modules are added before the scene
    // is filled. No frame runs here, so the log is still empty when a test starts its steps.
    Rig() {
        registerTypes();
        engine.addModule(std::make_unique<engine::PlatformModule>(screenPlatform()));
        engine.addModule(std::make_unique<engine::UiModule>());
        auto& s = engine.resetScene("T");
        deferrer = s.createObject("Thing")->addComponent<Deferrer>();
        s.createObject("Target");
        log = s.createObject("Log")->addComponent<TouchLog>();
        auto* canvas = s.createObject("Canvas");
        canvas->addComponent<engine::Canvas>();
        auto* b = s.createObject("Aim", canvas);
        b->addComponent<engine::RectTransform>()->sizeDelta = {400, 200};
        b->addComponent<engine::Image>();
        button = b->addComponent<engine::Button>();
        engine::addUiScenarioSteps(runner);
    }
    // Binds the button's onPress as an asset would.
    void bindPress(const json& binding) {
        engine::LoadContext ctx(engine::AssetLibrary::of(engine), engine.scene());
        engine::Registry::get().find("Button")->field("onPress")->read(*button, binding, ctx);
        // Reading the field can leave work for later. It has to run before failed() is asked, or
        // problems found in it would go unnoticed.
        ctx.runDeferred();
        // A failed ASSERT leaves only this helper, not the test that called it, and it needs a
        // function returning void.
        ASSERT_FALSE(ctx.failed()) << ctx.problems().front().message;
    }
    // Wraps the steps in a whole script. The result is 0 on success, with message telling what
    // went wrong otherwise.
    int run(const json& steps, std::string& message) {
        return runner.run({{"steps", steps}}, message);
    }
};

TEST(TouchSteps, ACallLeavesWhatAPressOfAButtonBoundToTheMethodLeaves) {
    struct Case {
        const char* name;
        json step;
    };
    // The press comes first because the other two are compared with it. One call names the object
    // by path and the other takes the first Deferrer; a Rig has just one, so both reach the same
    // component.
    const Case cases[] = {
        {"press", {{"press", "/Canvas/Aim"}}},
        {"call on the object", {{"call", "path:/Thing.Deferrer.Aim"}, {"args", {"/Target"}}}},
        {"call of the first instance", {{"call", "Deferrer.Aim"}, {"args", {"/Target"}}}},
    };
    std::vector<json> seen;  // what each case left, after its step and one frame later
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Rig for each case starts the counters at zero.
        Rig rig;
        rig.bindPress({{"call", "/Thing:Deferrer.Aim"}, {"arg", "/Target"}});
        // Taken before the step, so that "frames" holds how many frames the step itself used. A
        // call that took more or fewer than the press would fail the comparison.
        auto start = rig.engine.time().frameCount();
        std::string message;
        ASSERT_EQ(rig.run(json::array({c.step}), message), 0) << message;
        Deferrer& d = *rig.deferrer;
        // These values are copied now, before the extra frame changes them. They are not checked
        // against fixed numbers, only between the cases.
        json after = {{"aimed", d.aimed ? json(d.aimed->path()) : json(nullptr)},
                      {"handed", d.handed},
                      {"sequenceSteps", d.sequenceSteps},
                      {"frames", rig.engine.time().frameCount() - start}};
        // One more frame lets the sequence resume after NextFrame, so that its final state can be
        // checked.
        rig.runner.frame();
        after["handedNextFrame"] = d.handed;
        after["sequenceStepsNextFrame"] = d.sequenceSteps;
        EXPECT_EQ(after["aimed"], "/Target") << "the object argument reached the method";
        EXPECT_EQ(after["handedNextFrame"], 1) << "the main-thread action ran";
        EXPECT_EQ(after["sequenceStepsNextFrame"], 2) << "the sequence went on to its end";
        seen.push_back(after);
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], seen[0]) << "a call differs from the press";
    EXPECT_EQ(seen[2], seen[0]) << "a call differs from the press";
}

TEST(TouchSteps, ADragMovesOneFingerFromPointToPointOverItsDuration) {
    struct Case {
        const char* drag;
        glm::vec2 from, to;
        int moves;
    };
    const Case cases[] = {
        // 0.1 s is six frames of movement, evenly spaced.
        {R"({"from": [100, 200], "to": [700, 500], "duration": 0.1})", {100, 200}, {700, 500}, 6},
        // No duration: one move straight to the end.
        {R"({"from": [10, 10], "to": [20, 40]})", {10, 10}, {20, 40}, 1},
        // An element's centre as a point.
        {R"({"from": "/Canvas/Aim", "to": [540, 60], "duration": 0.05})", {540, 960}, {540, 60}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drag);
        Rig rig;
        auto& seen = rig.log->seen;
        std::string message;
        ASSERT_EQ(rig.run(json::array({{{"drag", json::parse(c.drag)}}}), message), 0) << message;
        // The two extra entries are the press and the release. A drag of 0.1 s gives 6 moves at 60
        // frames per second, so 8 entries in all.
        ASSERT_EQ(seen.size(), std::size_t(c.moves + 2));
        EXPECT_EQ(seen.front().phase, int(engine::TouchPhase::Began));
        EXPECT_EQ(seen.front().at, c.from);
        for (int i = 1; i <= c.moves; ++i) {
            EXPECT_EQ(seen[std::size_t(i)].phase, int(engine::TouchPhase::Moved)) << i;
            // In the first case the second move is due at 100 + 600 * 2/6 = 300 and 200 + 300 *
            // 2/6 = 300. The last move already reaches the end point, so the release adds no
            // movement.
            glm::vec2 want = c.from + (c.to - c.from) * (float(i) / float(c.moves));
            EXPECT_NEAR(seen[std::size_t(i)].at.x, want.x, 1e-3) << i;
            EXPECT_NEAR(seen[std::size_t(i)].at.y, want.y, 1e-3) << i;
        }
        EXPECT_EQ(seen.back().phase, int(engine::TouchPhase::Ended));
        EXPECT_EQ(seen.back().at, c.to);
        // seen refers to the live log, so the check below reads the entry that this frame adds.
        rig.runner.frame();
        EXPECT_EQ(seen.back().phase, -1) << "the finger is gone after the drag";
    }
}

TEST(TouchSteps, ABadDragNamesWhatIsWrong) {
    struct Case {
        const char* step;
        const char* message;
    };
    // Keys are checked at two levels: "speed" is unknown inside the drag object, while "duration"
    // is unknown beside it in the step.
    const Case cases[] = {
        {R"({"drag": [1, 2]})", "step 0: drag expects {\"from\": P, \"to\": P"},
        {R"({"drag": {"from": [1, 2]}})", "step 0: drag expects {\"from\": P, \"to\": P"},
        {R"({"drag": {"from": [1], "to": [3, 4]}})", "step 0: drag: from expects [x, y]"},
        {R"({"drag": {"from": [1, 2], "to": [3, 4], "duration": -1}})",
         "step 0: drag: duration expects seconds"},
        {R"({"drag": {"from": [1, 2], "to": [3, 4], "speed": 2}})",
         "step 0: unknown key \"speed\" in a drag"},
        {R"({"drag": {"from": "/Canvas/Nope", "to": [3, 4]}})",
         "step 0: no object at /Canvas/Nope"},
        {R"({"drag": {"from": [1, 2], "to": [3, 4]}, "duration": 1})",
         "step 0: unknown key \"duration\" in a \"drag\" step"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        Rig rig;
        std::string message;
        EXPECT_EQ(rig.run(json::array({json::parse(c.step)}), message), 1);
        // rfind() from position 0 can match only at the start, so each expected text is a prefix
        // and the rest of the message is left open.
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
        // The step must be refused before its first frame; otherwise a bad drag could leave a
        // finger down.
        EXPECT_TRUE(rig.log->seen.empty()) << "no frame ran";
    }
}

}  // namespace
