#include "engine/harness/scenario.h"

#include <gtest/gtest.h>

#include "engine/storage/settings_store.h"
#include "test_components.h"

using namespace coretest;
using nlohmann::json;

namespace {
class Scenario : public ::testing::Test {
  protected:
    void SetUp() override {
        Knobs::registerType();
        Knobs::shared = 0;
        auto cfg = testConfig();
        cfg.clockStart = engine::DateTime::fromCivil(2026, 1, 2, 3, 4, 5);
        e = std::make_unique<engine::Engine>(cfg);
        auto& s = e->resetScene("Play");
        knobs = s.createObject("Thing")->addComponent<Knobs>();
        s.find("Thing")->setLocalPosition({1, 2, 3});
    }
    int run(const char* text, std::string& msg) {
        engine::ScenarioRunner r(*e);
        int status = r.run(json::parse(text), msg);
        last = r.dump();
        return status;
    }
    std::unique_ptr<engine::Engine> e;
    Knobs* knobs = nullptr;
    json last;
};
}  // namespace

TEST_F(Scenario, StepsDriveTheGameAndTheDumpShowsItsState) {
    engine::SettingsStore::of(*e).setInt("LIFE_COUNT", 7);
    std::string msg;
    int status = run(R"({"steps": [
        {"trace": "Knobs.count"},
        {"frames": 2},
        {"call": "Knobs.Add", "args": [3]},
        {"frames": 1},
        {"set": {"Knobs.mood": "HAPPY", "Knobs::shared": 4, "Knobs.where": [4, 5, 6]}},
        {"call": "Knobs.Bump"},
        {"seconds": 0.5},
        {"clock": "+10m"},
        {"expect": {"get": "Knobs.count", "equals": 4}},
        {"expect": {"get": "Knobs::shared", "min": 4, "max": 4}},
        {"expect": {"get": "prefs:LIFE_COUNT", "equals": 7}},
        {"expect": {"get": "scene", "equals": "Play"}}
    ]})",
                     msg);
    ASSERT_EQ(status, 0) << msg;
    EXPECT_EQ(knobs->mood, Mood::HAPPY);
    EXPECT_EQ(last["scene"], "Play");
    EXPECT_EQ(last["statics"]["Knobs::shared"], 4);
    EXPECT_EQ(last["prefs"]["LIFE_COUNT"], 7);
    // 2 + 1 + 30 frames of 1/60 s, and the clock moved 10 minutes on top of game time.
    EXPECT_EQ(last["frame"], 33);
    EXPECT_EQ(last["clock"], "2026-01-02T03:14:05");
    ASSERT_EQ(last["objects"].size(), 1u);
    const json& o = last["objects"][0];
    EXPECT_EQ(o["path"], "/Thing");
    EXPECT_EQ(o["position"], json::array({1.0, 2.0, 3.0}));
    EXPECT_EQ(o["components"]["Knobs"]["mood"], "HAPPY");
    EXPECT_EQ(o["components"]["Knobs"]["where"], json::array({4.0, 5.0, 6.0}));
    EXPECT_EQ(o["components"]["Knobs"]["target"], nullptr);
    // The trace starts with the value it had, then each change with its game time.
    const json& t = last["traces"]["Knobs.count"];
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0][1], 0);
    EXPECT_EQ(t[1][1], 3);
    EXPECT_NEAR(t[1][0].get<double>(), 3.0 / 60.0, 1e-9) << "recorded after the frame that saw it";
    EXPECT_EQ(t[2][1], 4);
}

TEST_F(Scenario, FailuresNameTheStepAndWhatWasFound) {
    struct Case {
        const char* script;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {R"({"steps": [{"frames": 1}, {"expect": {"get": "Knobs.count", "equals": 5}}]})", 1,
         "step 1: expect failed: Knobs.count is 0, expected 5"},
        {R"({"steps": [{"until": {"get": "Knobs.count", "min": 1}, "timeout": 0.5}]})", 1,
         "step 0: until timed out after 0.5 s: Knobs.count is 0, expected at least 1"},
        {R"({"steps": [{"call": "Knobs.Nope"}]})", 1, "step 0: no method Knobs.Nope"},
        {R"({"steps": [{"call": "Knobs.Add", "args": ["x"]}]})", 1, "step 0: call Knobs.Add"},
        {R"({"steps": [{"expect": {"get": "Ghost.field", "equals": 1}}]})", 1,
         "step 0: expect failed: Ghost.field does not resolve"},
        {R"({"steps": [{"jump": 3}]})", 1, "step 0: unknown step \"jump\""},
        {R"({"steps": [{"set": {"Knobs.mood": "SLEEPY"}}]})", 1, "expected a member of Mood"},
        {R"({"no": []})", 2, "a script is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string msg;
        EXPECT_EQ(run(c.script, msg), c.status);
        EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
    }
}

TEST_F(Scenario, StaticOperationsReturnValuesAndLoadsWaitForTheFrameEnd) {
    engine::ScenarioRunner r(*e);
    EXPECT_EQ(r.call("Knobs::Twice", json::array({21})), 42);
    std::string msg;
    EXPECT_EQ(
        r.run(json::parse(
                  R"({"steps": [{"load": "Second"}, {"expect": {"get": "scene", "equals": "Play"}},
        {"frames": 1}, {"expect": {"get": "scene", "equals": "Second"}}]})"),
              msg),
        0)
        << msg;
}
