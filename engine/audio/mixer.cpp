/*
 * Sums the clips in its slots into one mono signal, copies that to every output channel and runs
 * it through the limiter. Slots are changed from the game's side while render() may be running on
 * the device's thread, so the methods here take the mutex. A slot counts as playing while it holds
 * a clip.
 */
#include "engine/audio/mixer.h"

#include <algorithm>

namespace engine {

Mixer::Mixer(std::size_t slots)
    : slots_(slots), limiter_(kChannels, kCeiling, 0.15, AudioClip::kSampleRate) {}

std::size_t Mixer::slotCount() const {
    std::lock_guard lock(mutex_);
    return slots_.size();
}

void Mixer::grow(std::size_t slots) {
    std::lock_guard lock(mutex_);
    // Slots are never taken away, so a slot number already in use stays valid.
    if (slots > slots_.size()) slots_.resize(slots);
}

void Mixer::play(std::size_t slot, std::shared_ptr<const AudioClip> clip, bool loop, float volume) {
    std::lock_guard lock(mutex_);
    if (slot >= slots_.size()) return;
    Slot& s = slots_[slot];
    s.clip = std::move(clip);
    s.position = 0;
    s.loop = loop;
    s.volume = std::clamp(volume, 0.0f, 1.0f);
    // Starting at the target keeps a new sound from ramping up or down from the volume of the
    // slot's previous one.
    s.applied = s.volume;
}

void Mixer::halt(std::size_t slot) {
    std::lock_guard lock(mutex_);
    if (slot < slots_.size()) slots_[slot].clip.reset();
}

void Mixer::setVolume(std::size_t slot, float volume) {
    std::lock_guard lock(mutex_);
    // This only sets the target; the next block rendered for the slot ramps to it.
    if (slot < slots_.size()) slots_[slot].volume = std::clamp(volume, 0.0f, 1.0f);
}

float Mixer::volume(std::size_t slot) const {
    std::lock_guard lock(mutex_);
    return slot < slots_.size() ? slots_[slot].volume : 0.0f;
}

bool Mixer::playing(std::size_t slot) const {
    std::lock_guard lock(mutex_);
    return slot < slots_.size() && slots_[slot].clip != nullptr;
}

void Mixer::setPaused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
}

bool Mixer::paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

void Mixer::render(float* out, std::size_t frames) {
    std::lock_guard lock(mutex_);
    mono_.assign(frames, 0.0f);
    // While paused no position moves, so each clip goes on from where it was held.
    if (!paused_) {
        for (Slot& s : slots_) {
            if (!s.clip) continue;
            // A clip still being made starts once it is: later, but whole and without a stall
            // of the device's thread.
            if (!s.clip->ready()) continue;
            const auto& samples = s.clip->samples();
            // A volume change is ramped over the block: a step would click.
            const float from = s.applied, to = s.volume;
            // Using f + 1 below makes the last frame land on the target: 0 to 1 over 4 frames
            // gives 0.25, 0.5, 0.75, 1.
            const float step = frames ? (to - from) / float(frames) : 0.0f;
            for (std::size_t f = 0; f < frames; ++f) {
                // Checked before each sample, so a short loop can wrap several times in one block.
                // An empty clip is dropped even when looping, as there is nothing to read.
                if (s.position >= samples.size()) {
                    if (!s.loop || samples.empty()) {
                        s.clip.reset();
                        break;
                    }
                    s.position = 0;
                }
                mono_[f] += samples[s.position++] * (from + step * float(f + 1));
            }
            s.applied = to;
            // A clip that ends exactly with the block is let go now; otherwise playing() would
            // stay true until the next one.
            if (s.clip && !s.loop && s.position >= samples.size()) s.clip.reset();
        }
    }
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < kChannels; ++c) out[f * kChannels + std::size_t(c)] = mono_[f];
    // Paused, the limiter still runs on the silence so that what it held back drains out.
    limiter_.process(out, frames);
}

}  // namespace engine
