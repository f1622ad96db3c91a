// References, subscriptions, asset bindings and main-thread actions outliving their targets:
// targets are destroyed and scenes loaded while they are live. Run under ASan + UBSan, a raw
// pointer left behind anywhere here is a use after free.
#include <gtest/gtest.h>

#include <thread>

#include "engine/assets/asset_library.h"
#include "engine/core/ref.h"
#include "test_components.h"
#include "tests/frame.h"

using namespace coretest;
using engine::Engine;
using engine::Ref;
using engine::SceneObject;

namespace {

class Refs : public ::testing::Test {
  protected:
    void SetUp() override {
        Knobs::registerType();
        journal().clear();
        engine::AssetLibrary::of(engine);  // scenes load from the test data
    }
    Knobs* knobsAt(const char* path) {
        SceneObject* o = engine.scene().find(path);
        return o ? o->getComponent<Knobs>() : nullptr;
    }
    // A holder that survives scene loads, with references into the current scene.
    Knobs& persistentHolder() {
        SceneObject* o = engine.scene().createObject("Keeper");
        o->markSurvivesSceneLoad();
        return *o->addComponent<Knobs>();
    }
    Engine engine{testConfig()};
};

TEST_F(Refs, ReadNullFromDestroyOnAndAfterTheTargetIsFreed) {
    // Destroying the object itself, its parent, or the whole scene.
    enum class How { Object, Parent, SceneReset };
    for (How how : {How::Object, How::Parent, How::SceneReset}) {
        SCOPED_TRACE(int(how));
        engine.resetScene("Refs");
        SceneObject* parent = engine.scene().createObject("Parent");
        SceneObject* child = engine.scene().createObject("Child", parent);
        Knobs* k = child->addComponent<Knobs>();
        Ref<SceneObject> obj = child;
        Ref<Knobs> comp = k;
        Ref<engine::Component> base = comp;
        ASSERT_EQ(obj.get(), child);
        ASSERT_EQ(comp.get(), k);
        EXPECT_TRUE(obj == child);
        EXPECT_TRUE(base == static_cast<engine::Component*>(k));

        if (how == How::SceneReset) {
            engine.resetScene("Other");
        } else {
            (how == How::Object ? child : parent)->destroy();
            // Gone for the rest of the frame already, as the engine's look-ups see it.
            EXPECT_EQ(obj.get(), nullptr);
            EXPECT_EQ(comp.get(), nullptr);
            EXPECT_FALSE(base);
            engine.runFrame(kFrame);  // frees them
        }
        EXPECT_EQ(obj.get(), nullptr);
        EXPECT_EQ(comp.get(), nullptr);
        EXPECT_EQ(base.get(), nullptr);
        EXPECT_TRUE(obj.expired());
        EXPECT_TRUE(obj == nullptr);
    }
    Ref<SceneObject> unset;
    EXPECT_FALSE(unset);
    EXPECT_FALSE(unset.expired()) << "never set is not the same as destroyed";
}

TEST_F(Refs, FieldsSetFromAssetsReadNullAndDumpAsNullOnceTheirTargetIsDestroyed) {
    engine.loadSceneNow("Refs");
    Knobs* holder = knobsAt("Holder");
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->target.get(), engine.scene().find("Target/Leaf"));
    ASSERT_EQ(holder->peer.get(), knobsAt("Target"));
    const engine::FieldInfo* target = holder->classInfo()->field("target");
    const engine::FieldInfo* peer = holder->classInfo()->field("peer");
    EXPECT_EQ(target->write(*holder), "/Target/Leaf");
    EXPECT_EQ(peer->write(*holder), "/Target");

    engine.scene().find("Target")->destroy();
    engine.runFrame(kFrame);
    EXPECT_EQ(holder->target.get(), nullptr);
    EXPECT_EQ(holder->peer.get(), nullptr);
    EXPECT_EQ(target->write(*holder), nullptr);
    EXPECT_EQ(peer->write(*holder), nullptr);
}

TEST_F(Refs, ASceneLoadClearsReferencesAndQueuesHeldAcrossIt) {
    engine.loadSceneNow("Refs");
    Knobs& keeper = persistentHolder();
    SceneObject* target = engine.scene().find("Target");
    keeper.target = target;
    keeper.peer = knobsAt("Target");
    std::vector<Ref<SceneObject>> queue = {target, engine.scene().find("Target/Leaf"),
                                           engine.scene().find("Holder"), &keeper.object()};

    engine.loadScene("Second");
    engine.runFrame(kFrame);
    ASSERT_EQ(engine.scene().name(), "Second");
    EXPECT_EQ(keeper.target.get(), nullptr);
    EXPECT_EQ(keeper.peer.get(), nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(queue[std::size_t(i)].get(), nullptr) << i;
    EXPECT_EQ(queue[3].get(), &keeper.object()) << "the surviving object is still there";
}

TEST_F(Refs, AssetBindingsToADestroyedTargetDoNothing) {
    engine.loadSceneNow("Refs");
    Knobs* holder = knobsAt("Holder");
    Knobs* target = knobsAt("Target");
    engine::invoke(holder->onDone);
    holder->onValue(4);
    ASSERT_EQ(target->count, 5) << "Bump, then Add(4)";

    engine.scene().find("Target")->destroy();
    testing::internal::CaptureStderr();
    engine::invoke(holder->onDone);  // destroyed, not yet freed
    engine.runFrame(kFrame);
    engine::invoke(holder->onDone);  // freed
    holder->onValue(4);
    holder->onValue(4);
    std::string log = testing::internal::GetCapturedStderr();

    // One line per binding, the first time it finds its target gone.
    auto count = [&](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("binding /Target:Knobs.Bump: its target was destroyed"), 1u) << log;
    EXPECT_EQ(count("binding /Target:Knobs.Add: its target was destroyed"), 1u) << log;
}

TEST_F(Refs, OwnerScopedSubscriptionsEndWithTheirOwner) {
    engine::Event<int> ev;  // lives outside every scene, like a service's event
    SceneObject* a = engine.scene().createObject("A");
    SceneObject* b = engine.scene().createObject("B");
    Knobs* ka = a->addComponent<Knobs>();
    Knobs* kb = b->addComponent<Knobs>();
    std::vector<std::string> calls;
    // The handlers reach into their owners, as a component's own handler does.
    ev.subscribe(*ka, [&, ka](int v) {
        ka->count += v;
        calls.push_back("a");
    });
    ev.subscribe(*kb, [&, kb](int v) {
        kb->count += v;
        calls.push_back("b");
    });
    ev.subscribe([&](int) { calls.push_back("plain"); });
    ev(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "plain"}));
    EXPECT_EQ(ev.size(), 3u);

    a->destroy();
    EXPECT_EQ(ev.size(), 2u) << "gone at once, not at the end of the frame";
    engine.runFrame(kFrame);
    calls.clear();
    ev(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "plain"}));

    // An earlier subscriber that destroys a later one's owner: the later one is skipped in that
    // same call.
    engine::Event<> raised;
    SceneObject* d = engine.scene().createObject("D");
    Knobs* kd = d->addComponent<Knobs>();
    bool dCalled = false;
    raised.subscribe(*kb, [d = Ref<SceneObject>(d)] {
        if (SceneObject* o = d.get()) o->destroy();
    });
    raised.subscribe(*kd, [&dCalled, kd] {
        ++kd->count;
        dCalled = true;
    });
    raised();
    EXPECT_FALSE(dCalled);
    EXPECT_EQ(raised.size(), 1u);
    engine.runFrame(kFrame);
    raised();
    EXPECT_FALSE(dCalled);

    // Once b goes, nothing is left of the owned subscriptions.
    b->destroy();
    engine.runFrame(kFrame);
    calls.clear();
    ev(1);
    raised();
    EXPECT_EQ(calls, (std::vector<std::string>{"plain"}));
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(ev.size(), 1u);
}

TEST_F(Refs, MainThreadActionsOfAGoneOwnerDoNotRun) {
    engine.loadSceneNow("Refs");
    Knobs* holder = knobsAt("Holder");
    Knobs* target = knobsAt("Target");
    Knobs& keeper = persistentHolder();
    std::vector<std::string> ran;
    // Handed over from a service's own thread, as the ads SDK does; the guarded callables are
    // made on the main thread beforehand.
    auto bumpTarget = engine::boundTo(*target, [&ran, target] {
        ++target->count;
        ran.push_back("target");
    });
    std::function<void()> bumpHolder = [&ran, holder = Ref<Knobs>(holder)] {
        if (!holder) return;
        ++holder->count;
        ran.push_back("holder by ref");
    };
    std::thread worker([&] {
        engine.runOnMainThread(bumpTarget);
        engine.runOnMainThread(bumpHolder);
    });
    worker.join();
    engine.runOnMainThread(*holder, [&ran, holder] {
        ++holder->count;
        ran.push_back("holder");
    });
    engine.runOnMainThread(keeper, [&ran, &keeper] {
        ++keeper.count;
        ran.push_back("keeper");
    });

    engine.scene().find("Target")->destroy();
    engine.loadSceneNow("Second");  // takes the holder with the old scene
    ASSERT_EQ(engine.scene().find("Holder"), nullptr);
    engine.runFrame(kFrame);
    EXPECT_EQ(ran, (std::vector<std::string>{"keeper"}));
    EXPECT_EQ(keeper.count, 1);
}

}  // namespace
