// A component whose code throws, in a hook or in a timed sequence: the error is logged with the
// object's path and the class, that component is disabled, and everything else goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "test_components.h"
#include "tests/frame.h"

using namespace coretest;
using engine::Engine;
using engine::NextFrame;
using engine::Sequence;
using engine::WaitSeconds;

namespace {

class Faulty : public engine::Component {
  public:
    std::string throwIn;  // the hook that throws
    int updates = 0;
    int disables = 0;

    void fail(const char* hook) {
        if (throwIn == hook) throw std::runtime_error(std::string(hook) + " broke");
    }
    void onCreate() override { fail("onCreate"); }
    void onStart() override { fail("onStart"); }
    void onFixedUpdate() override { fail("onFixedUpdate"); }
    void onUpdate() override {
        ++updates;
        fail("onUpdate");
    }
    void onDisable() override { ++disables; }

    bool waited = false;
    bool after = false;
    Sequence failAfterAWait() {
        co_await WaitSeconds{0.1};
        waited = true;
        throw std::runtime_error("the sequence broke");
    }
    Sequence inner() {
        co_await NextFrame{};
        throw std::runtime_error("the inner sequence broke");
    }
    Sequence outer() {
        co_await inner();
        after = true;  // never reached: the failure goes on up
    }
    int asked = 0;
    Sequence waitForABrokenCondition() {
        // Asked once on the way in, then by the scheduler each frame.
        co_await engine::WaitUntil{[this]() -> bool {
            if (++asked == 3) throw std::runtime_error("the condition broke");
            return false;
        }};
        after = true;
    }
    bool ticks = true;
    int beats = 0;
    Sequence beat() {
        while (ticks) {
            ++beats;
            co_await NextFrame{};
        }
    }
};

class Failures : public ::testing::Test {
  protected:
    void SetUp() override {
        Knobs::registerType();
        engine::Registry::get().add<Faulty>("Faulty");
        build();
    }
    // A fresh engine with /Level/Holder carrying Faulty and a neighbour, not yet active.
    void build() {
        journal().clear();
        engine.reset();
        engine = std::make_unique<Engine>(testConfig());
        auto& s = engine->resetScene("T");
        auto* level = s.createObject("Level");
        holder = s.createObject("Holder", level);
        // Fields first, then creation (as the loader does).
        holder->setActive(false);
        faulty = holder->addComponent<Faulty>();
        neighbour = holder->addComponent<Recorder>();
        neighbour->label = "n";
    }
    // Runs frames with the log captured; returns what was logged.
    std::string framesLogged(int n) {
        testing::internal::CaptureStderr();
        for (int i = 0; i < n; ++i) EXPECT_TRUE(engine->runFrame(kFrame));
        return testing::internal::GetCapturedStderr();
    }
    static int count(const std::string& text, const std::string& part) {
        int n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }

    std::unique_ptr<Engine> engine;
    engine::SceneObject* holder = nullptr;
    Faulty* faulty = nullptr;
    Recorder* neighbour = nullptr;
};

TEST_F(Failures, AThrowingHookIsLoggedAndItsComponentDisabledWhileTheRestRuns) {
    struct Case {
        const char* hook;
        int updates;   // Faulty's onUpdate calls before it was disabled
        int disables;  // onDisable runs only for a component that was enabled
    };
    // Frame 1 has no physics tick (1/60 s < 0.02 s): the first one fails in frame 2.
    for (const Case& c : {Case{"onCreate", 0, 0}, Case{"onStart", 0, 1},
                          Case{"onFixedUpdate", 1, 1}, Case{"onUpdate", 1, 1}}) {
        SCOPED_TRACE(c.hook);
        build();
        faulty->throwIn = c.hook;
        testing::internal::CaptureStderr();
        holder->setActive(true);
        std::string log = testing::internal::GetCapturedStderr();
        log += framesLogged(10);
        const std::string hook = c.hook;
        EXPECT_NE(log.find(hook + " of Faulty on /Level/Holder failed: " + hook +
                           " broke; Faulty is disabled"),
                  std::string::npos)
            << log;
        EXPECT_EQ(count(log, " failed: "), 1) << log;
        EXPECT_FALSE(faulty->enabled());
        EXPECT_TRUE(holder->activeSelf()) << "only the component stops, not its object";
        EXPECT_EQ(faulty->updates, c.updates);
        EXPECT_EQ(faulty->disables, c.disables);
        EXPECT_EQ(engine->time().frameCount(), 10u);
        EXPECT_EQ(std::count(journal().begin(), journal().end(), "n:update"), 10)
            << "its neighbour ran every frame";
    }
}

TEST_F(Failures, ASequenceThatThrowsAfterAWaitDisablesItsOwnerOnly) {
    holder->setActive(true);
    faulty->startSequence(faulty->beat());
    faulty->startSequence(faulty->failAfterAWait());
    auto* other = engine->scene().createObject("Other")->addComponent<Faulty>();
    other->startSequence(other->beat());

    EXPECT_EQ(framesLogged(3), "") << "nothing fails before the wait is over";
    EXPECT_TRUE(faulty->enabled());
    std::string log = framesLogged(10);
    EXPECT_TRUE(faulty->waited);
    EXPECT_NE(log.find("a timed sequence of Faulty on /Level/Holder failed: the sequence broke; "
                       "Faulty is disabled"),
              std::string::npos)
        << log;
    EXPECT_FALSE(faulty->enabled());
    EXPECT_EQ(faulty->disables, 1);
    // Its other sequence pauses with it; the rest of the scene goes on.
    const int beatsThen = faulty->beats;
    const int updatesThen = faulty->updates;
    framesLogged(20);
    EXPECT_EQ(faulty->beats, beatsThen);
    EXPECT_EQ(faulty->updates, updatesThen);
    EXPECT_EQ(other->beats, 1 + 33);
    EXPECT_TRUE(other->enabled());
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "n:update"), 33);
}

TEST_F(Failures, AFailureInsideWhatASequenceAwaitsIsItsOwn) {
    struct Case {
        bool nested;  // else a broken wait condition
        const char* what;
    };
    for (const Case& c :
         {Case{true, "the inner sequence broke"}, Case{false, "the condition broke"}}) {
        SCOPED_TRACE(c.what);
        build();
        holder->setActive(true);
        faulty->startSequence(c.nested ? faulty->outer() : faulty->waitForABrokenCondition());
        std::string log = framesLogged(3);
        EXPECT_NE(log.find(std::string("a timed sequence of Faulty on /Level/Holder failed: ") +
                           c.what + "; Faulty is disabled"),
                  std::string::npos)
            << log;
        EXPECT_FALSE(faulty->after);
        EXPECT_FALSE(faulty->enabled());
        EXPECT_EQ(std::count(journal().begin(), journal().end(), "n:update"), 3);
    }
}

TEST_F(Failures, ADisabledComponentComesBackWhenEnabledAgain) {
    faulty->throwIn = "onUpdate";
    holder->setActive(true);
    framesLogged(2);
    ASSERT_FALSE(faulty->enabled());
    faulty->throwIn.clear();
    faulty->setEnabled(true);
    EXPECT_EQ(framesLogged(5), "");
    EXPECT_EQ(faulty->updates, 1 + 5);
}

}  // namespace
