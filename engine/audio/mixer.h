#pragma once
// Sums the sounding voices in float and limits the sum, so that music and several effects at
// once come out turned down rather than clipped. The game thread starts, stops and sets voices;
// the sound device (or a capture) pulls frames with render() from its own thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/limiter.h"

namespace engine {

class Mixer {
  public:
    static constexpr int kChannels = 2;
    // The limiter's ceiling: about -2 dBFS, so that the peaks between samples stay below -1.
    static constexpr float kCeiling = 0.79f;

    explicit Mixer(std::size_t slots = 16);

    std::size_t slotCount() const;
    void grow(std::size_t slots);
    // Plays clip on slot from its start, cutting what the slot played before.
    void play(std::size_t slot, std::shared_ptr<const AudioClip> clip, bool loop, float volume);
    void halt(std::size_t slot);
    void setVolume(std::size_t slot, float volume);
    float volume(std::size_t slot) const;
    // Whether the slot still has samples to play.
    bool playing(std::size_t slot) const;
    // While paused every voice holds its place and the output is silent.
    void setPaused(bool paused);
    bool paused() const;

    // Writes frames of interleaved stereo (kChannels floats each), never beyond kCeiling.
    void render(float* out, std::size_t frames);

  private:
    struct Slot {
        std::shared_ptr<const AudioClip> clip;
        std::size_t position = 0;
        bool loop = false;
        float volume = 0;
        float applied = 0;  // the volume at the end of the last block, ramped from
    };
    mutable std::mutex mutex_;
    std::vector<Slot> slots_;
    std::vector<float> mono_;
    bool paused_ = false;
    Limiter limiter_;
};

}  // namespace engine
