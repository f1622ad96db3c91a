#pragma once
// The sound device through SDL2_mixer: one mixer channel per sounding voice. When there is no
// device every call is a no-op, so sources keep the same state with or without sound.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"

struct Mix_Chunk;

namespace engine {

class AudioSource;

class AudioOutput {
  public:
    struct Voice {
        int channel = -1;
        std::uint64_t serial = 0;
        explicit operator bool() const { return channel >= 0; }
    };

    // Opens the device; live() tells whether that worked.
    AudioOutput();
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    bool live() const { return live_; }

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

  private:
    struct Channel {
        std::uint64_t serial = 0;
        AudioSource* owner = nullptr;
    };
    struct Converted {
        std::shared_ptr<AudioClip> clip;  // keeps the samples' owner alive while mixed
        std::vector<std::uint8_t> bytes;
        Mix_Chunk* chunk = nullptr;
    };
    bool owns(Voice v) const;
    Mix_Chunk* chunkFor(const std::shared_ptr<AudioClip>& clip);

    bool live_ = false;
    bool startedSubsystem_ = false;
    bool paused_ = false;
    int frequency_ = 0;
    std::uint16_t format_ = 0;
    int channelsOut_ = 0;
    std::uint64_t nextSerial_ = 1;
    std::vector<Channel> channels_;
    std::map<const AudioClip*, Converted> chunks_;
};

}  // namespace engine
