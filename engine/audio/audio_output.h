#pragma once
// Where the sources' voices are mixed: the sound device, or a capture that renders the mix in
// step with game time (to check what a play sounds like without a device). Either way one
// mixer slot per sounding voice; with no device every call is a no-op, so sources keep the
// same state with or without sound.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"

namespace engine {

class AudioSource;

class AudioOutput {
  public:
    struct Voice {
        int channel = -1;
        std::uint64_t serial = 0;
        explicit operator bool() const { return channel >= 0; }
    };
    struct Capture {};

    // Opens the device; live() tells whether that worked.
    AudioOutput();
    // No device: advance() renders the mix into captured().
    explicit AudioOutput(Capture);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    bool live() const { return live_; }
    bool capturing() const { return capturing_; }

    // Starts clip on a free channel at volume 0..1; an empty voice when silent.
    Voice start(const std::shared_ptr<AudioClip>& clip, bool loop, float volume,
                AudioSource* owner);
    // Halts the voice (if its channel still belongs to it) and frees the channel.
    void stop(Voice v);
    // Frees the channel of a voice that has ended, letting its last buffer play out.
    void release(Voice v);
    void setVolume(Voice v, float volume);
    // Whether the mixer is still sounding the voice's channel.
    bool sounding(Voice v) const;
    int busyChannels() const;
    // Holds every channel (the app is in the background) or lets them go on.
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    // Lets every source that holds a channel apply its volume and drop ended voices.
    void update();

    // A capture renders the next seconds of the mix (fractions of a frame carry over).
    void advance(double seconds);
    // What a capture rendered so far: interleaved stereo frames at AudioClip::kSampleRate.
    const std::vector<float>& captured() const { return captured_; }

    const Mixer& mixer() const { return mixer_; }

  private:
    static constexpr double kMakeBesideSeconds = 5.0;
    struct Channel {
        std::uint64_t serial = 0;
        AudioSource* owner = nullptr;
    };
    bool owns(Voice v) const;

    Mixer mixer_;
    bool live_ = false;
    bool capturing_ = false;
    bool startedSubsystem_ = false;
    bool paused_ = false;
    double pendingFrames_ = 0;
    std::uint64_t nextSerial_ = 1;
    std::vector<Channel> channels_;
    std::vector<float> captured_;
};

}  // namespace engine
