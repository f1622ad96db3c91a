// The window losing focus or being minimised pauses the app; coming back resumes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/platform/platform_module.h"

namespace {

// The test owns the vector and must set calls before the first pause change, because the hook
// writes through it unchecked. Two recorders may share one vector.
struct PauseRecorder : engine::Component {
    std::vector<bool>* calls = nullptr;
    void onPause(bool paused) override { calls->push_back(paused); }
};

// The braces zero the other fields, and the id is narrowed because SDL keeps it in a Uint8.
SDL_Event windowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = Uint8(id);
    return e;
}

// Lost focus and being minimised are separate reasons to pause, and the app resumes only when
// neither is left. That is why FOCUS_GAINED in the third step changes nothing and RESTORED in the
// fourth resumes. One recorder lives in the normal scene and one in the persistent scene, so each
// change gives two calls.
TEST(Pause, FocusAndMinimiseDriveThePauseHooksOncePerChange) {
    engine::Engine e;
    auto* platform = e.addModule(std::make_unique<engine::PlatformModule>());
    std::vector<bool> calls;
    e.scene().createObject("A")->addComponent<PauseRecorder>()->calls = &calls;
    e.persistentScene().createObject("Kept")->addComponent<PauseRecorder>()->calls = &calls;
    e.runFrame(1.0 / 60);

    struct Step {
        SDL_WindowEventID event;
        bool pausedAfter;
        std::vector<bool> calls;  // hook calls of this step, on each of the two components
    } steps[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, true, {true, true}},
        {SDL_WINDOWEVENT_MINIMIZED, true, {}},     // already paused
        {SDL_WINDOWEVENT_FOCUS_GAINED, true, {}},  // still minimised
        {SDL_WINDOWEVENT_RESTORED, false, {false, false}},
        {SDL_WINDOWEVENT_FOCUS_GAINED, false, {}},  // nothing changes
        {SDL_WINDOWEVENT_MINIMIZED, true, {true, true}},
        {SDL_WINDOWEVENT_MAXIMIZED, false, {false, false}},
    };
    int n = 0;
    for (auto& s : steps) {
        // Cleared per step, so that a repeated hook call shows up in the step that caused it.
        calls.clear();
        platform->handleEvent(windowEvent(s.event));
        EXPECT_EQ(e.paused(), s.pausedAfter) << "step " << n;
        EXPECT_EQ(calls, s.calls) << "step " << n;
        ++n;
    }
}

TEST(Pause, TheEngineCallsEachLiveComponentOnceAndSkipsDestroyedOnes) {
    engine::Engine e;
    std::vector<bool> a, b;
    e.scene().createObject("A")->addComponent<PauseRecorder>()->calls = &a;
    auto* gone = e.scene().createObject("B");
    gone->addComponent<PauseRecorder>()->calls = &b;
    e.runFrame(1.0 / 60);
    // No frame runs between destroy() and setPaused(), so the object must be skipped at once. The
    // second setPaused(true) changes nothing and makes no call.
    gone->destroy();
    e.setPaused(true);
    e.setPaused(true);
    e.setPaused(false);
    EXPECT_EQ(a, (std::vector<bool>{true, false}));
    EXPECT_TRUE(b.empty());
}

}  // namespace
