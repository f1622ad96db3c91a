/*
 * Pins down when component hooks run and how objects are looked up, moved and carried over a scene
 * load, then checks a few small core types. The hook tests build a scene by hand, add Recorder
 * components that write "label:hook" into the shared journal, run frames and compare the entries.
 * Their order is the contract: creation and enabling happen at once on an active object, start
 * waits for the first frame, and destruction and scene loads wait for the end of a frame. The
 * tests of events, random numbers and dates need no engine.
 */
#include <gtest/gtest.h>

#include "engine/assets/asset_library.h"
#include "test_components.h"
#include "tests/frame.h"

using namespace coretest;
using engine::Engine;

namespace {

class Hooks : public ::testing::Test {
  protected:
    // Knobs is not registered here; the tests that need it do so themselves.
    void SetUp() override {
        journal().clear();
        engine::AssetLibrary::of(engine);
    }
    Engine engine{testConfig()};
};
}  // namespace

TEST_F(Hooks, OneFrameRunsCreationStartTicksUpdatesThenDestroysAtTheEnd) {
    auto& s = engine.resetScene("T");
    auto* o = s.createObject("A");
    o->addComponent<Recorder>();
    EXPECT_EQ(journal(), (std::vector<std::string>{"r:create", "r:enable"}));
    journal().clear();

    // 2/60 s of frame time holds one 0.02 s tick, which runs before the per-frame step.
    engine.runFrame(2 * kFrame);
    // The frame lasts 0.0333 s, so after one tick 0.0133 s is left over, too little for a second.
    // Start comes before the first tick and runs only now, not when the component was added.
    EXPECT_EQ(journal(), (std::vector<std::string>{"r:start", "r:fixed", "r:update"}));
    journal().clear();

    o->destroy();
    // Disabling happens inside destroy() itself, while the destroy hook waits for the end of the
    // frame.
    EXPECT_TRUE(journal().size() == 1 && journal()[0] == "r:disable");
    EXPECT_EQ(s.find("A"), nullptr) << "a destroyed object is no longer found";
    EXPECT_EQ(s.rootCount(), 1) << "but it is freed only at the end of the frame";
    // Frees the object, so "o" must not be used after this.
    engine.runFrame(kFrame);
    EXPECT_EQ(journal().back(), "r:destroy");
    EXPECT_EQ(s.rootCount(), 0);
}

TEST_F(Hooks, FixedTicksFollowGameTimeAtTwentyMilliseconds) {
    auto& s = engine.resetScene("T");
    s.createObject("A")->addComponent<Recorder>();
    for (int i = 0; i < 60; ++i) engine.runFrame(kFrame);
    // One second divided by 0.02 s gives 50. The last tick falls due right at the end of frame 60,
    // so rounding in the summed frame times must not lose it.
    EXPECT_EQ(engine.time().tickCount(), 50u);
    EXPECT_NEAR(engine.time().gameTime(), 1.0, 1e-9);
    // The first frame has no tick (16.7 ms < 20 ms).
    journal().clear();
    // A second engine, because the first one has already run and would not show a first frame.
    Engine fresh{testConfig()};
    fresh.resetScene("T").createObject("B")->addComponent<Recorder>();
    journal().clear();
    fresh.runFrame(kFrame);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "r:fixed"), 0);
}

TEST_F(Hooks, CreationWaitsUntilTheObjectIsFirstActive) {
    auto& s = engine.resetScene("T");
    auto* parent = s.createObject("P");
    parent->setActive(false);
    auto* child = s.createObject("C", parent);
    child->addComponent<Recorder>();
    engine.runFrame(kFrame);
    EXPECT_TRUE(journal().empty()) << "nothing runs on an inactive object";
    EXPECT_FALSE(child->activeInHierarchy());
    // The object's own flag stays set; only the state that takes its parents into account is off.
    EXPECT_TRUE(child->activeSelf());

    parent->setActive(true);
    // The delayed hooks run inside the parent's setActive(), without waiting for a frame.
    EXPECT_EQ(journal(), (std::vector<std::string>{"r:create", "r:enable"}));
    parent->setActive(false);
    parent->setActive(true);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "r:create"), 1)
        << "creation runs once";
    EXPECT_EQ(journal().back(), "r:enable");
}

TEST_F(Hooks, LookupsFollowHierarchyOrderAndSkipInactive) {
    Knobs::registerType();
    auto& s = engine.resetScene("T");
    auto* root = s.createObject("Root");
    auto* a = s.createObject("A", root);
    auto* a1 = s.createObject("A1", a);
    auto* b = s.createObject("B", root);
    a1->addComponent<Knobs>()->count = 1;
    b->addComponent<Knobs>()->count = 2;
    // The search goes depth first: A's child A1 comes before A's sibling B.
    EXPECT_EQ(root->getComponentInChildren<Knobs>()->count, 1);
    EXPECT_EQ(root->getComponentsInChildren<Knobs>().size(), 2u);
    a->setActive(false);
    // Switching A off hides its whole subtree, so the search moves on to B. Passing true, as
    // below, brings inactive objects back in.
    EXPECT_EQ(root->getComponentInChildren<Knobs>()->count, 2);
    EXPECT_EQ(root->getComponentInChildren<Knobs>(true)->count, 1);
    // The upward search begins at the object itself and works here even though its parent A is
    // inactive.
    EXPECT_EQ(a1->getComponentInParent<Knobs>()->count, 1);
    EXPECT_EQ(root->child(1), b);
    EXPECT_EQ(root->findChild("A/A1"), a1);
    // An index past the last child gives null and no error.
    EXPECT_EQ(root->child(5), nullptr);
    EXPECT_EQ(engine.findFirst<Knobs>()->count, 2);
    // A full path starts with a slash, while the paths given to findChild() are relative to the
    // object.
    EXPECT_EQ(a1->path(), "/Root/A/A1");
}

TEST_F(Hooks, WorldTransformComposesParents) {
    auto& s = engine.resetScene("T");
    auto* p = s.createObject("P");
    auto* c = s.createObject("C", p);
    p->setLocalPosition({10, 0, 0});
    p->setLocalEulerAngles({0, 90, 0});
    p->setLocalScale(glm::vec3(2));
    c->setLocalPosition({1, 0, 0});
    // Scale comes first, then rotation, then position: (1,0,0) doubles to (2,0,0), the quarter
    // turn about y takes it to (0,0,-2), and the parent's position makes it (10,0,-2).
    glm::vec3 w = c->position();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.z, -2, 1e-4);
    // Sets a world position, so the parent's transform has to be undone to find the local one.
    c->setPosition({0, 5, 0});
    EXPECT_NEAR(c->position().y, 5, 1e-4);
    EXPECT_NEAR(c->lossyScale().x, 2, 1e-6);
    // Three different angles, so that swapped axes would show.
    glm::vec3 e = engine::toEulerDegrees(engine::eulerDegrees({30, 45, 60}));
    EXPECT_NEAR(e.x, 30, 1e-3);
    EXPECT_NEAR(e.y, 45, 1e-3);
    EXPECT_NEAR(e.z, 60, 1e-3);
}

TEST_F(Hooks, SceneLoadReplacesTheSceneAtTheEndOfTheFrameButKeepsSurvivors) {
    Knobs::registerType();
    auto& s = engine.resetScene("Old");
    auto* keep = s.createObject("Service");
    keep->addComponent<Recorder>()->label = "keep";
    // Without this mark the object would go with the old scene, as "Gone" does.
    keep->markSurvivesSceneLoad();
    s.createObject("Gone")->addComponent<Recorder>()->label = "gone";
    journal().clear();
    engine.loadScene("Second");
    EXPECT_EQ(engine.scene().name(), "Old") << "the load waits for the end of the frame";
    engine.runFrame(kFrame);
    // From here on "s" refers to the replaced scene and must not be used.
    EXPECT_EQ(engine.scene().name(), "Second");
    EXPECT_NE(std::find(journal().begin(), journal().end(), "gone:destroy"), journal().end());
    EXPECT_EQ(std::find(journal().begin(), journal().end(), "keep:destroy"), journal().end());
    // Survivors live in a separate persistent scene, not in the newly loaded one.
    EXPECT_NE(engine.persistentScene().find("Service"), nullptr);
    EXPECT_NE(engine.findFirst<Recorder>(), nullptr);
    // Cleared so that the update found below can only come from a frame after the load.
    journal().clear();
    engine.runFrame(kFrame);
    EXPECT_NE(std::find(journal().begin(), journal().end(), "keep:update"), journal().end());
}

TEST(Events, SubscribersRunInOrderAndActionsMayBeEmpty) {
    engine::Event<int> ev;
    std::vector<int> seen;
    ev.subscribe([&](int v) { seen.push_back(v); });
    auto id = ev.subscribe([&](int v) { seen.push_back(v * 10); });
    ev(3);
    ev.unsubscribe(id);
    ev(4);
    // ev(3) reaches both subscribers and gives 3 and 30; after the second is removed, ev(4) adds
    // only 4.
    EXPECT_EQ(seen, (std::vector<int>{3, 30, 4}));
    engine::Action none;
    engine::invoke(none);  // an empty action does nothing
    int hits = 0;
    engine::Action one = [&] { ++hits; };
    engine::invoke(one);
    EXPECT_EQ(hits, 1);
}

TEST(Random, ClosedRangesAndSeeds) {
    // Equal seeds must give equal sequences.
    engine::Random a(7), b(7);
    bool sawMin = false, sawMax = false;
    for (int i = 0; i < 2000; ++i) {
        int v = a.rangeClosed(1, 3);
        EXPECT_EQ(v, b.rangeClosed(1, 3));
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 3);
        sawMin |= v == 1;
        sawMax |= v == 3;
        float f = a.range(2.0f, 4.0f);
        // The result is dropped, but b has to draw whenever a does, or the two would fall out of
        // step and the next comparison would fail.
        b.range(2.0f, 4.0f);
        ASSERT_GE(f, 2.0f);
        ASSERT_LE(f, 4.0f);
    }
    // Both ends must turn up within the 2000 draws, which shows that the range is closed. The
    // fixed seed makes the outcome repeatable.
    EXPECT_TRUE(sawMin && sawMax);
    EXPECT_EQ(a.range(5, 5), 5) << "an empty half-open range gives its start";
}

TEST(DateTimeTest, CivilFieldsIsoAndArithmetic) {
    auto t = engine::DateTime::fromCivil(2024, 2, 28, 23, 59, 30);
    auto u = t.addSeconds(3600);
    // One hour past 23:59:30 crosses midnight, and 2024 is a leap year, so the next day is 29
    // February.
    EXPECT_EQ(u.iso(), "2024-02-29T00:59:30");
    EXPECT_DOUBLE_EQ(u.secondsSince(t), 3600);
    // Leaving out the time of day means midnight.
    EXPECT_EQ(engine::DateTime::fromCivil(1980, 1, 1).iso(), "1980-01-01T00:00:00");
    auto p = engine::DateTime::parseIso("2026-12-22T09:05:07");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->hour(), 9);
    EXPECT_EQ(p->second(), 7);
    // Month 13 is refused, not carried over into the next year.
    EXPECT_FALSE(engine::DateTime::parseIso("2026-13-01T00:00:00"));
    EXPECT_FALSE(engine::DateTime::parseIso("yesterday"));
}
