/*
 * Checks when an audio source counts as playing, where its clip stands, and what reaches the
 * output. The fixture builds an engine with an audio module and one source, and time passes only
 * as frames are run. Most tests run headless and look at the source's own state; one captures the
 * output samples. The device tests reuse the fixture with a real output and look at the mixer's
 * channels, and are skipped where no sound device is present.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "engine/audio/audio_module.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "tests/frame.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;

engine::EngineConfig configFor(bool headless) {
    engine::EngineConfig c;
    c.headless = headless;
    return c;
}

// The samples hold a constant 0.1, so a captured level depends on volume and mute alone and not on
// the place in the clip.
std::shared_ptr<AudioClip> clipOf(double seconds) {
    return std::make_shared<AudioClip>(
        "test", std::vector<float>(std::size_t(seconds * AudioClip::kSampleRate), 0.1f));
}

class Source : public testing::Test {
  protected:
    // The module is added before the scene and its source exist. Play on awake is switched off so
    // that a test decides when sound starts; the tests about it switch it on themselves.
    explicit Source(bool headless = true) : engine_(configFor(headless)) {
        engine_.addModule(std::make_unique<engine::AudioModule>());
        object_ = engine_.resetScene("T").createObject("Speaker");
        source_ = object_->addComponent<AudioSource>();
        source_->playOnAwake = false;
    }
    void run(double seconds) {
        // Adding 0.5 rounds to the nearest whole number of frames, so a quotient that lands just
        // under a whole number does not lose a frame.
        for (int i = 0, n = int(seconds / kFrame + 0.5); i < n; ++i) engine_.runFrame(kFrame);
    }
    engine::Engine engine_;
    engine::SceneObject* object_ = nullptr;
    AudioSource* source_ = nullptr;
};

TEST_F(Source, ANonLoopingClipStopsPlayingAtItsEnd) {
    source_->clip = clipOf(0.5);
    run(kFrame);
    source_->play();
    EXPECT_TRUE(source_->isPlaying());
    run(0.4);
    EXPECT_TRUE(source_->isPlaying());
    EXPECT_NEAR(source_->time(), 0.4, 1e-6);
    // 0.55 s in all, past the 0.5 s clip: the source stops by itself and its time goes back to 0.
    run(0.15);
    EXPECT_FALSE(source_->isPlaying());
    EXPECT_EQ(source_->time(), 0.0);
}

TEST_F(Source, ALoopingClipPlaysOnAndWraps) {
    source_->clip = clipOf(0.5);
    source_->loop = true;
    source_->play();
    run(1.2);
    EXPECT_TRUE(source_->isPlaying());
    // 1.2 s is two full passes of 0.5 s and 0.2 s into the third.
    EXPECT_NEAR(source_->time(), 0.2, 1e-6);
}

TEST_F(Source, StopEndsAndPlayStartsAgainFromTheStart) {
    source_->clip = clipOf(2.0);
    source_->play();
    run(0.5);
    source_->stop();
    EXPECT_FALSE(source_->isPlaying());
    source_->play();
    run(0.25);
    EXPECT_NEAR(source_->time(), 0.25, 1e-6);
    source_->play();  // again while playing: back to the start
    EXPECT_NEAR(source_->time(), 0.0, 1e-9);
}

TEST_F(Source, MutingDoesNotStopPlayback) {
    source_->clip = clipOf(1.0);
    source_->play();
    source_->mute = true;
    run(0.5);
    EXPECT_TRUE(source_->isPlaying());
    EXPECT_NEAR(source_->time(), 0.5, 1e-6);
    source_->mute = false;
    EXPECT_TRUE(source_->isPlaying());
}

TEST_F(Source, NothingToPlayIsNotPlaying) {
    source_->play();
    EXPECT_FALSE(source_->isPlaying());
    // A clip object without samples counts as nothing to play, the same as no clip at all.
    source_->clip = std::make_shared<AudioClip>("empty", std::vector<float>{});
    source_->play();
    EXPECT_FALSE(source_->isPlaying());
}

TEST_F(Source, PlayOnAwakeStartsOnTheFirstFrameWithTheLoopSetAtCreation) {
    auto* o = engine_.scene().createObject("Music");
    auto* music = o->addComponent<AudioSource>();
    music->clip = clipOf(0.5);
    music->loop = true;  // as a controller's creation hook would
    // Adding the component does not start it. Waiting for the first frame leaves room to set the
    // clip and the loop flag after creation.
    EXPECT_FALSE(music->isPlaying());
    run(kFrame);
    EXPECT_TRUE(music->isPlaying());
    // Twice the clip's length, so it can still be playing only if the loop flag was honoured.
    run(1.0);
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(Source, DeactivationStopsAndReactivationPlaysOnAwakeAgain) {
    source_->clip = clipOf(1.0);
    source_->playOnAwake = true;
    run(kFrame);
    source_->play();
    run(0.5);
    object_->setActive(false);
    EXPECT_FALSE(source_->isPlaying());
    // Unlike the first start, this one needs no frame: the source plays as soon as the object is
    // active, from 0 and not from the 0.5 s it had reached.
    object_->setActive(true);
    EXPECT_TRUE(source_->isPlaying());
    EXPECT_NEAR(source_->time(), 0.0, 1e-9);
}

TEST_F(Source, OneShotsPlayBesideTheClipAndStopWithIt) {
    source_->clip = clipOf(2.0);
    source_->play();
    source_->PlayOneShot(clipOf(0.3));
    source_->PlayOneShot(clipOf(0.6));
    EXPECT_EQ(source_->oneShotCount(), 2);
    // Past the 0.3 s one-shot but short of the 0.6 s one, so one of the two is left.
    run(0.4);
    EXPECT_EQ(source_->oneShotCount(), 1);
    EXPECT_TRUE(source_->isPlaying());
    source_->stop();
    EXPECT_EQ(source_->oneShotCount(), 0);
    EXPECT_FALSE(source_->isPlaying());
}

// A capture hears what a device would: the source's volume, silence when muted or paused.
TEST_F(Source, ACaptureHearsVolumeMuteAndPauseInStepWithTheFrames) {
    auto* audio = engine_.module<engine::AudioModule>();
    ASSERT_TRUE(audio->startCapture());
    source_->clip = clipOf(5.0);  // a steady 0.1
    source_->volume = 0.5f;
    source_->play();
    // Bound by reference because the buffer grows as frames run; levelOver relies on seeing its
    // new size.
    const auto& heard = audio->output()->captured();
    auto levelOver = [&](double seconds) {
        const std::size_t from = heard.size();
        run(seconds);
        // Start values outside the expected levels, so the first sample looked at replaces both.
        // Equal results mean the stretch was perfectly steady.
        float lo = 1, hi = 0;
        // The last half of the stretch: volume changes ramp in over one frame.
        for (std::size_t i = from + (heard.size() - from) / 2; i < heard.size(); ++i) {
            lo = std::min(lo, heard[i]);
            hi = std::max(hi, heard[i]);
        }
        return std::pair{lo, hi};
    };
    EXPECT_EQ(levelOver(0.5), std::pair(0.05f, 0.05f));
    // Two floats per frame for stereo: 0.5 s at 44100 Hz is 22050 frames, or 44100 floats.
    EXPECT_EQ(heard.size(), std::size_t(0.5 * AudioClip::kSampleRate) * 2);
    source_->mute = true;
    EXPECT_EQ(levelOver(0.2), std::pair(0.0f, 0.0f));
    source_->mute = false;
    engine_.setPaused(true);
    // Frames run during the pause still add samples to the capture, and these are silent.
    EXPECT_EQ(levelOver(0.2), std::pair(0.0f, 0.0f));
    engine_.setPaused(false);
    EXPECT_EQ(levelOver(0.2), std::pair(0.05f, 0.05f));
    source_->stop();
    EXPECT_EQ(levelOver(0.2), std::pair(0.0f, 0.0f));
}

// With a sound device (the dummy driver in tests), voices reach the mixer.
class DeviceSource : public Source {
  protected:
    DeviceSource() : Source(false) {}
    engine::AudioOutput& output() { return *engine_.module<engine::AudioModule>()->output(); }
    // Runs after the constructor, so the module is there to be asked. Skipping here keeps the test
    // body from running.
    void SetUp() override {
        if (engine_.module<engine::AudioModule>()->silent())
            GTEST_SKIP() << "no sound device here (SDL_AUDIODRIVER=dummy provides one)";
    }
};

TEST_F(DeviceSource, PlayMuteAndStopDriveTheMixer) {
    source_->clip = clipOf(5.0);
    source_->volume = 0.5f;
    source_->play();
    // The voice takes channel 0 within play() itself; volume and mute are checked only after a
    // frame has run.
    EXPECT_EQ(output().busyChannels(), 1);
    EXPECT_TRUE(output().mixer().playing(0));
    run(kFrame);
    EXPECT_FLOAT_EQ(output().mixer().volume(0), 0.5f);
    source_->mute = true;
    run(kFrame);
    EXPECT_FLOAT_EQ(output().mixer().volume(0), 0.0f);
    // Muting sets the channel's volume to 0 but keeps the channel, so the clip goes on underneath.
    EXPECT_TRUE(output().mixer().playing(0));
    source_->stop();
    EXPECT_EQ(output().busyChannels(), 0);
    EXPECT_FALSE(output().mixer().playing(0));
}

TEST_F(DeviceSource, EndedVoicesFreeTheirChannelsAndChannelsGrow) {
    source_->clip = clipOf(0.2);
    source_->play();
    for (int i = 0; i < 20; ++i) source_->PlayOneShot(clipOf(5.0));
    // The clip and 20 one-shots have a channel each, so the mixer must grow rather than drop or
    // replace voices.
    EXPECT_EQ(output().busyChannels(), 21);
    run(0.3);
    EXPECT_EQ(output().busyChannels(), 20);
    EXPECT_FALSE(source_->isPlaying());
    object_->destroy();
    // The channels are checked after one more frame, once the destroyed object has been dealt
    // with.
    run(kFrame);
    EXPECT_EQ(output().busyChannels(), 0);
}

TEST_F(DeviceSource, PausingTheAppHoldsTheSound) {
    source_->clip = clipOf(5.0);
    source_->play();
    engine_.setPaused(true);
    run(kFrame);
    EXPECT_TRUE(output().mixer().paused());
    source_->PlayOneShot(clipOf(5.0));  // started while paused: waits too
    // Playing here means that the voice holds its channel, even while the paused mixer gives no
    // sound. It is channel 1 because the clip has channel 0.
    EXPECT_TRUE(output().mixer().playing(1));
    engine_.setPaused(false);
    run(kFrame);
    EXPECT_FALSE(output().mixer().paused());
    EXPECT_TRUE(output().mixer().playing(1));
    EXPECT_TRUE(source_->isPlaying());
}

}  // namespace
