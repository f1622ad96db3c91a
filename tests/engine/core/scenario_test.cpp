/*
 * Steps JSON scripts through engine::ScenarioRunner against a small scene and compares the status,
 * the message, the components and the dump that come back. The Scenario fixture builds an engine
 * with one Knobs on /Thing; its run() gives each script a new runner and keeps the dump in last,
 * so a test can check both the live component and its JSON. ScenarioRefs adds more Knobs, each
 * with its own count, so a reference that reaches the wrong instance shows up as a wrong number.
 * Its SetUp must call the base one first, which makes the engine and the scene.
 */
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
        // A static keeps its value from one test to the next: the script that sets it to 4 would
        // otherwise upset the tests that expect 0.
        Knobs::shared = 0;
        auto cfg = testConfig();
        cfg.clockStart = engine::DateTime::fromCivil(2026, 1, 2, 3, 4, 5);
        e = std::make_unique<engine::Engine>(cfg);
        auto& s = e->resetScene("Play");
        knobs = s.createObject("Thing")->addComponent<Knobs>();
        s.find("Thing")->setLocalPosition({1, 2, 3});
    }
    // Returns the runner's status: 0 when the steps passed, 1 when a step failed, 2 when the JSON
    // is not a script. The dump is taken after a failure as well, because the failure table reads
    // its frame count. Text that is not JSON at all throws from json::parse.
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
    // 2 + 1 + 30 frames of 1/60 s and one for each call, and the clock moved 10 minutes on top
    // of game time.
    EXPECT_EQ(last["frame"], 35);
    // Ten minutes on 03:04:05 give 03:14:05; the 35 frames add only 35/60, about 0.58 s, which
    // does not reach the next second.
    EXPECT_EQ(last["clock"], "2026-01-02T03:14:05");
    ASSERT_EQ(last["objects"].size(), 1u);
    const json& o = last["objects"][0];
    EXPECT_EQ(o["path"], "/Thing");
    EXPECT_EQ(o["position"], json::array({1.0, 2.0, 3.0}));
    EXPECT_EQ(o["components"]["Knobs"]["mood"], "HAPPY");
    EXPECT_EQ(o["components"]["Knobs"]["where"], json::array({4.0, 5.0, 6.0}));
    // An unset target is written as null and not left out; o is const, and operator[] on a const
    // object needs the key to be there.
    EXPECT_EQ(o["components"]["Knobs"]["target"], nullptr);
    // The trace starts with the value it had, then each change with its game time.
    const json& t = last["traces"]["Knobs.count"];
    // Only changes are recorded: 35 frames give three entries, 0 at the start, 3 after Add and 4
    // after Bump.
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0][1], 0);
    EXPECT_EQ(t[1][1], 3);
    // Two frames run before the call and the call takes the third, so the time is 3/60 = 0.05 s.
    EXPECT_NEAR(t[1][0].get<double>(), 3.0 / 60.0, 1e-9) << "recorded after the call's frame";
    EXPECT_EQ(t[2][1], 4);
}

TEST_F(Scenario, FailuresNameTheStepAndWhatWasFound) {
    struct Case {
        const char* script;
        int status;
        const char* message;
        int frames = -1;  // the frames run before the failure, when it matters
    };
    // Steps count from 0, so the first script runs its frame as step 0 and fails in step 1. The
    // rows with 0 frames must fail before a frame runs, while Knobs[2].count could still appear
    // and is polled for the full 0.5 s: 30 frames of 1/60 s.
    const Case cases[] = {
        {R"({"steps": [{"frames": 1}, {"expect": {"get": "Knobs.count", "equals": 5}}]})", 1,
         "step 1: expect failed: Knobs.count is 0, expected 5"},
        {R"({"steps": [{"until": {"get": "Knobs.count", "min": 1}, "timeout": 0.5}]})", 1,
         "step 0: until timed out after 0.5 s: Knobs.count is 0, expected at least 1"},
        {R"({"steps": [{"call": "Knobs.Nope"}]})", 1, "step 0: no method Knobs.Nope"},
        {R"({"steps": [{"call": "Knobs.Add", "args": ["x"]}]})", 1, "step 0: call Knobs.Add"},
        {R"({"steps": [{"expect": {"get": "Ghost.field", "equals": 1}}]})", 1,
         "step 0: Ghost.field does not resolve: there is no class \"Ghost\""},
        {R"({"steps": [{"jump": 3}]})", 1, "step 0: unknown step \"jump\""},
        // A step of qualifying keys only, or with a key its kind does not take.
        {R"({"steps": [{"timeout": 2}]})", 1, "step 0: unknown step {\"timeout\":2}"},
        {R"({"steps": [{"frames": 1}, {"args": [1], "timeout": 2}]})", 1,
         "step 1: unknown step {\"args\":[1],\"timeout\":2}: it names no step"},
        {R"({"steps": [{"args": [1], "jump": 3}]})", 1, "step 0: unknown step \"jump\""},
        {R"({"steps": [{"frames": 1, "timeout": 2}]})", 1,
         "step 0: unknown key \"timeout\" in a \"frames\" step"},
        {R"({"steps": [{"until": {"get": "Knobs.count", "equals": 0}, "timeuot": 2}]})", 1,
         "step 0: unknown key \"timeuot\" in a \"until\" step (it also takes timeout)"},
        {R"({"steps": [{"call": "Knobs.Bump", "arg": [1]}]})", 1,
         "step 0: unknown key \"arg\" in a \"call\" step (it also takes args)"},
        {R"({"steps": [{"frames": 1, "seconds": 1}]})", 1,
         "step 0: one step per object: \"frames\" and \"seconds\""},
        {R"({"steps": [{"expect": {"get": "Knobs.count", "equal": 0}}]})", 1,
         "step 0: unknown key \"equal\" in a condition"},
        {R"({"steps": [{"until": {"get": "Knobs.count", "equals": 1}, "timeout": "1"}]})", 1,
         "step 0: timeout needs seconds"},
        {R"({"steps": [{"set": {"Knobs.mood": "SLEEPY"}}]})", 1, "expected a member of Mood"},
        {R"({"no": []})", 2, "a script is"},
        // References that do not resolve, in every step that takes one.
        {R"({"steps": [{"set": {"Knobs[1].count": 3}}]})", 1,
         "step 0: set Knobs[1].count: only 1 active Knobs"},
        {R"({"steps": [{"call": "path:/Nope.Knobs.Bump"}]})", 1,
         "step 0: nothing to call path:/Nope.Knobs.Bump on: no object at /Nope", 0},
        {R"({"steps": [{"call": "path:/Thing.Knobs.Nope"}]})", 1,
         "step 0: no method path:/Thing.Knobs.Nope"},
        {R"({"steps": [{"trace": "Ghost.x"}]})", 1,
         "step 0: Ghost.x does not resolve: there is no class \"Ghost\""},
        {R"({"steps": [{"expect": {"get": "path:/Thing.Recorder.label", "equals": "r"}}]})", 1,
         "step 0: expect failed: path:/Thing.Recorder.label does not resolve: no Recorder on "
         "/Thing"},
        // A reference that can never resolve fails at once instead of waiting.
        {R"({"steps": [{"until": {"get": "Knobs.nope", "equals": 1}, "timeout": 5}]})", 1,
         "step 0: Knobs.nope does not resolve: Knobs has no field \"nope\"", 0},
        {R"({"steps": [{"until": {"get": "Knobs[2].count", "equals": 1}, "timeout": 0.5}]})", 1,
         "step 0: until timed out after 0.5 s: Knobs[2].count does not resolve: only 1 active "
         "Knobs",
         30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string msg;
        // The rows share one engine, so frames add up from script to script and each row is
        // measured as a difference.
        auto before = e->time().frameCount();
        EXPECT_EQ(run(c.script, msg), c.status);
        EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
        if (c.frames >= 0) {
            EXPECT_EQ(last["frame"].get<long long>() - (long long)before, c.frames);
        }
    }
}

TEST_F(Scenario, StaticOperationsReturnValuesAndLoadsWaitForTheFrameEnd) {
    engine::ScenarioRunner r(*e);
    EXPECT_EQ(r.call("Knobs::Twice", json::array({21})), 42);
    std::string msg;
    // The load step leaves the scene at Play; only the frame after it brings in Second. The expect
    // between them would fail if the load took place at once.
    EXPECT_EQ(
        r.run(json::parse(
                  R"({"steps": [{"load": "Second"}, {"expect": {"get": "scene", "equals": "Play"}},
        {"frames": 1}, {"expect": {"get": "scene", "equals": "Second"}}]})"),
              msg),
        0)
        << msg;
}

namespace {
// Adds nothing of its own, so BigKnobs.count can only come through the base<Knobs>() link made in
// SetUp.
class BigKnobs : public Knobs {};

// /Thing (SetUp's), /Box/Lid with two Knobs, /Box/Ver.2 with a BigKnobs and a Knobs, /Off with
// a disabled Knobs, /Hidden inactive; each Knobs's count tells it apart.
class ScenarioRefs : public Scenario {
  protected:
    void SetUp() override {
        Scenario::SetUp();
        engine::Registry::get().add<BigKnobs>("BigKnobs").base<Knobs>();
        auto& s = e->scene();
        auto* box = s.createObject("Box");
        auto* lid = s.createObject("Lid", box);
        // The order of adding sets the index on an object: lid1 becomes Knobs[0] of /Box/Lid and
        // lid2 Knobs[1].
        lid1 = with(lid->addComponent<Knobs>(), 10);
        lid2 = with(lid->addComponent<Knobs>(), 11);
        // The dot in the name makes the path harder to split: in path:/Box/Ver.2.Knobs.count the
        // class starts after the second dot, not the first.
        auto* ver = s.createObject("Ver.2", box);
        big = with(ver->addComponent<BigKnobs>(), 20);
        ver2 = with(ver->addComponent<Knobs>(), 21);
        with(s.createObject("Off")->addComponent<Knobs>(), 30)->setEnabled(false);
        auto* hidden = s.createObject("Hidden");
        with(hidden->addComponent<Knobs>(), 40);
        hidden->setActive(false);
    }
    template <class K>
    static K* with(K* k, int count) {
        k->count = count;
        return k;
    }
    Knobs *lid1 = nullptr, *lid2 = nullptr, *ver2 = nullptr;
    BigKnobs* big = nullptr;
};
}  // namespace

TEST_F(ScenarioRefs, EveryFormReachesItsInstance) {
    struct Case {
        const char* ref;
        json value;       // null: does not resolve now
        const char* why;  // then, why not
    };
    // The class-wide list is 0 on /Thing, 10 and 11 on /Box/Lid, then 20 and 21 on /Box/Ver.2; 30
    // is disabled and 40 is on an inactive object, so index 5 is the first with nothing behind it.
    // A class without an index means index 0, which on /Box/Ver.2 is the BigKnobs with 20.
    const Case cases[] = {
        // The enabled instances on active objects, in hierarchy order; subclasses count.
        {"Knobs.count", 0, ""},
        {"Knobs[0].count", 0, ""},
        {"Knobs[1].count", 10, ""},
        {"Knobs[2].count", 11, ""},
        {"Knobs[3].count", 20, ""},
        {"Knobs[4].count", 21, ""},
        {"Knobs[5].count", nullptr, "only 5 active Knobs"},
        {"BigKnobs.count", 20, ""},
        {"BigKnobs[1].count", nullptr, "only 1 active BigKnobs"},
        {"Recorder.label", nullptr, "no active Recorder"},
        // The components of one object, disabled or on an inactive object too.
        {"path:/Box/Lid.Knobs.count", 10, ""},
        {"path:/Box/Lid.Knobs[1].count", 11, ""},
        {"path:/Box/Lid.Knobs[2].count", nullptr, "only 2 Knobs on /Box/Lid"},
        {"path:/Box/Ver.2.Knobs.count", 20, ""},
        {"path:/Box/Ver.2.Knobs[1].count", 21, ""},
        {"path:/Box/Ver.2.BigKnobs.count", 20, ""},
        {"path:/Off.Knobs.count", 30, ""},
        {"path:/Hidden.Knobs.count", 40, ""},
        {"path:/Thing.Recorder.label", nullptr, "no Recorder on /Thing"},
        {"path:/Nope.Knobs.count", nullptr, "no object at /Nope"},
        // Statics.
        {"Knobs::shared", 0, ""},
        {"Knobs.shared", 0, ""},
    };
    engine::ScenarioRunner r(*e);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ref);
        std::string why;
        // An empty result with a reason means that the reference could resolve later; one that
        // never can is thrown instead, as the next test shows.
        auto v = r.get(c.ref, &why);
        if (c.value.is_null()) {
            // v->dump() runs only when the check fails, and v holds a value then.
            EXPECT_FALSE(v.has_value()) << v->dump();
            EXPECT_EQ(why, c.why);
        } else {
            ASSERT_TRUE(v.has_value()) << why;
            EXPECT_EQ(*v, c.value);
        }
    }
}

TEST_F(ScenarioRefs, AReferenceThatCanNeverResolveSaysWhy) {
    struct Case {
        const char* ref;
        const char* message;
    };
    // A static takes no index: Knobs.shared resolves in the table above, but Knobs[1].shared is
    // looked up as an instance field and fails. An index needs a number between closed brackets,
    // and a path needs a leading slash and both class and member after the object.
    const Case cases[] = {
        {"Ghost[1].count", "Ghost[1].count does not resolve: there is no class \"Ghost\""},
        {"Knobs.nope", "Knobs.nope does not resolve: Knobs has no field \"nope\""},
        {"Knobs[1].shared", "Knobs[1].shared does not resolve: Knobs has no field \"shared\""},
        {"path:/Box/Lid.Knobs[1].nope", "Knobs has no field \"nope\""},
        {"Knobs::nope", "Knobs::nope does not resolve: Knobs has no static field \"nope\""},
        {"Knobs[x].count", "bad reference \"Knobs[x].count\": an index is Class[N]"},
        {"Knobs[].count", "bad reference \"Knobs[].count\": an index is Class[N]"},
        {"Knobs[1.count", "bad reference \"Knobs[1.count\": an index is Class[N]"},
        {"Knobs", "bad reference \"Knobs\": expected Class.member"},
        {"Knobs.", "bad reference \"Knobs.\": no member named"},
        {"path:/Box/Lid", "bad reference \"path:/Box/Lid\": expected path:/Obj.Class.member"},
        {"path:/Box/Lid.Knobs", "expected path:/Obj.Class.member"},
        {"path:Knobs.count", "expected path:/Obj.Class.member"},
    };
    engine::ScenarioRunner r(*e);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ref);
        try {
            r.get(c.ref);
            ADD_FAILURE() << "resolved";
        } catch (const engine::ScenarioFailure& f) {
            EXPECT_NE(std::string(f.what()).find(c.message), std::string::npos) << f.what();
        }
    }
}

TEST_F(ScenarioRefs, StepsReadWriteCallAndTraceAnyInstance) {
    std::string msg;
    // Knobs[3] is big, set from 20 to 25; Knobs[2] is lid2, where Add makes 11 + 4 = 15; Bump
    // takes ver2 from 21 to 22, which Knobs[4] then reads. The until already holds at its first
    // check, so a timeout of 0 is enough.
    ASSERT_EQ(run(R"({"steps": [
        {"trace": "path:/Box/Lid.Knobs[1].count"},
        {"set": {"path:/Box/Lid.Knobs[1].word": "lid", "Knobs[3].count": 25}},
        {"call": "Knobs[2].Add", "args": [4]},
        {"call": "path:/Box/Ver.2.Knobs[1].Bump"},
        {"expect": {"get": "path:/Box/Lid.Knobs[1].count", "equals": 15}},
        {"until": {"get": "Knobs[4].count", "equals": 22}, "timeout": 0}
    ]})",
                  msg),
              0)
        << msg;
    // The instances no step names are checked too, since a write to the wrong one could go
    // unnoticed in the script.
    EXPECT_EQ(knobs->count, 0);
    EXPECT_EQ(lid1->count, 10);
    EXPECT_EQ(lid2->count, 15);
    EXPECT_EQ(lid2->word, "lid");
    EXPECT_EQ(lid1->word, "");
    EXPECT_EQ(big->count, 25);
    EXPECT_EQ(ver2->count, 22);
    const json& t = last["traces"]["path:/Box/Lid.Knobs[1].count"];
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0][1], 11);
    EXPECT_EQ(t[1][1], 15);
}

TEST_F(ScenarioRefs, TheDumpKeepsEveryComponentApartUnderTheNameThatReachesIt) {
    engine::ScenarioRunner r(*e);
    json d = r.dump();
    std::map<std::string, json> byPath;
    for (const json& o : d["objects"]) byPath[o["path"]] = o["components"];
    EXPECT_EQ(byPath.count("/Hidden"), 0u) << "inactive objects are not dumped";
    // nlohmann makes an object of a braced list of pairs that start with a string, so this maps
    // path to key to count. On /Box/Ver.2 the second key is Knobs[1] because the BigKnobs before
    // it already counts as Knobs[0]. /Off is listed: a disabled component is dumped as long as its
    // object is active.
    const json want = {
        {"/Thing", {{"Knobs", 0}}},
        {"/Box/Lid", {{"Knobs", 10}, {"Knobs[1]", 11}}},
        {"/Box/Ver.2", {{"BigKnobs", 20}, {"Knobs[1]", 21}}},
        {"/Off", {{"Knobs", 30}}},
    };
    for (auto& [path, comps] : want.items()) {
        SCOPED_TRACE(path);
        // byPath[path] would add a null entry for a missing path, so the path is checked first.
        ASSERT_EQ(byPath.count(path), 1u);
        const json& got = byPath[path];
        ASSERT_EQ(got.size(), comps.size()) << got.dump();
        for (auto& [key, count] : comps.items()) {
            ASSERT_TRUE(got.contains(key)) << got.dump();
            EXPECT_EQ(got[key]["count"], count) << key;
            // The key, after the object's path, is a reference to that very component.
            EXPECT_EQ(r.get("path:" + path + "." + key + ".count"), count) << key;
        }
    }
}
