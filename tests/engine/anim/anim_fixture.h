/*
 * Gives every animation test a fresh engine with an empty scene, and helpers that build an
 * animator from JSON text and run frames of fixed length. A test first creates its objects and
 * components, then calls animator(), which binds the clips to them, and then moves time on with
 * run(). AnimRelay records what the clips did: its counters show event calls and its speed
 * receives a field track.
 */
#pragma once
// A headless engine with the animation module and a component whose methods clips can call.
#include <gtest/gtest.h>

#include <mutex>

#include "engine/anim/anim_module.h"
#include "engine/anim/animator.h"
#include "engine/assets/asset_library.h"
#include "engine/core/engine.h"
#include "engine/reflect/registry.h"
#include "engine/ui/ui_types.h"

class AnimRelay : public engine::Component {
  public:
    int ends = 0;
    int hits = 0;
    float speed = 0;
    void End() { ++ends; }
    void Hit() { ++hits; }
};

inline void registerAnimTestTypes() {
    static std::once_flag once;
    // The registry outlives the single test while the fixture is built anew for each, so the types
    // are added once per process.
    std::call_once(once, [] {
        auto& r = engine::Registry::get();
        engine::registerUiTypes(r);
        engine::registerAnimTypes(r);
        // Clips reach speed, End and Hit by these registered names; hits is read directly by the
        // tests and has no entry.
        r.add<AnimRelay>("AnimRelay")
            .state<&AnimRelay::ends>()
            .setting<&AnimRelay::speed>()
            .method<&AnimRelay::End>()
            .method<&AnimRelay::Hit>();
    });
}

class AnimFixture : public testing::Test {
  protected:
    static constexpr double kFrame = 1.0 / 60;

    static engine::EngineConfig config() {
        engine::EngineConfig c;
        c.assetsDir = CLAW_TEST_DATA;
        return c;
    }
    AnimFixture() : engine_(config()) {
        engine::AssetLibrary::of(engine_);
        registerAnimTestTypes();
        engine_.addModule(std::make_unique<engine::AnimModule>());
        scene_ = &engine_.resetScene("T");
    }

    std::shared_ptr<engine::AnimController> controller(const char* json) {
        std::vector<engine::AnimProblem> problems;
        auto c = engine::parseAnimController(nlohmann::json::parse(json), problems);
        // EXPECT rather than ASSERT, because ASSERT's bare return does not compile in a function
        // that returns a value.
        EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems[0].message);
        return c;
    }
    engine::Animator* animator(engine::SceneObject* o, const char* json) {
        auto* a = o->addComponent<engine::Animator>();
        a->setController(controller(json));
        // Targets are resolved here, so the children and components a clip names must exist before
        // this call.
        auto problems = a->bind();
        EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems[0].message);
        return a;
    }
    void run(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame, so 0.25 s gives 15 frames even if the
        // division lands just below 15.
        for (int i = 0, n = int(seconds / kFrame + 0.5); i < n; ++i) engine_.runFrame(kFrame);
    }

    engine::Engine engine_;
    // Set for the scene made in the constructor; a test that loads another scene asks engine_ for
    // the current one.
    engine::Scene* scene_ = nullptr;
};
