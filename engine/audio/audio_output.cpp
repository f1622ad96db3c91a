#include "engine/audio/audio_output.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"

namespace engine {

namespace {
constexpr std::size_t kInitialChannels = 16;

// SDL_mixer's music hook hands over the whole stream: the mixer writes every frame of it.
void SDLCALL fillStream(void* mixer, Uint8* stream, int bytes) {
    const auto frames = std::size_t(bytes) / (sizeof(float) * Mixer::kChannels);
    static_cast<Mixer*>(mixer)->render(reinterpret_cast<float*>(stream), frames);
}
}  // namespace

AudioOutput::AudioOutput() : mixer_(kInitialChannels) {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            logLine(std::string("audio: no sound system, running silently (") + SDL_GetError() +
                    ")");
            return;
        }
        startedSubsystem_ = true;
    }
    // Float stereo at the clips' rate, whatever the device takes (SDL converts): the mix is
    // summed and limited in float, never clipped by a narrower format on the way.
    if (Mix_OpenAudioDevice(AudioClip::kSampleRate, AUDIO_F32SYS, Mixer::kChannels, 1024, nullptr,
                            0) != 0) {
        logLine(std::string("audio: no sound device, running silently (") + Mix_GetError() + ")");
        return;
    }
    Mix_AllocateChannels(0);
    channels_.resize(kInitialChannels);
    Mix_HookMusic(fillStream, &mixer_);
    live_ = true;
}

AudioOutput::AudioOutput(Capture) : mixer_(kInitialChannels) {
    channels_.resize(kInitialChannels);
    live_ = true;
    capturing_ = true;
}

AudioOutput::~AudioOutput() {
    if (live_ && !capturing_) {
        Mix_HookMusic(nullptr, nullptr);
        Mix_CloseAudio();
    }
    if (startedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioOutput::Voice AudioOutput::start(const std::shared_ptr<AudioClip>& clip, bool loop,
                                      float volume, AudioSource* owner) {
    if (!live_ || !clip) return {};
    // A capture renders in step with game time, and a short sound is made in a moment: those
    // are made here (not on the device's thread). A long one, a song, is made beside the game
    // and starts when it is ready.
    if (capturing_ || clip->length() < kMakeBesideSeconds)
        clip->samples();
    else
        clip->prepare();
    // Our own bookkeeping picks the channel: one whose sound has ended in game time may still
    // be finishing its last buffer, and is reused only when no channel is free.
    auto free = std::find_if(channels_.begin(), channels_.end(),
                             [](const Channel& c) { return c.owner == nullptr; });
    if (free == channels_.end()) {
        const std::size_t grown = channels_.size() * 2;
        mixer_.grow(grown);
        channels_.resize(grown);
        free = std::find_if(channels_.begin(), channels_.end(),
                            [](const Channel& c) { return c.owner == nullptr; });
    }
    const auto ch = std::size_t(free - channels_.begin());
    mixer_.play(ch, clip, loop, volume);
    free->owner = owner;
    free->serial = nextSerial_++;
    return Voice{int(ch), free->serial};
}

bool AudioOutput::owns(Voice v) const {
    return v && std::size_t(v.channel) < channels_.size() &&
           channels_[std::size_t(v.channel)].serial == v.serial &&
           channels_[std::size_t(v.channel)].owner != nullptr;
}

void AudioOutput::stop(Voice v) {
    if (!owns(v)) return;
    mixer_.halt(std::size_t(v.channel));
    channels_[std::size_t(v.channel)].owner = nullptr;
}

void AudioOutput::release(Voice v) {
    if (owns(v)) channels_[std::size_t(v.channel)].owner = nullptr;
}

void AudioOutput::setVolume(Voice v, float volume) {
    if (owns(v)) mixer_.setVolume(std::size_t(v.channel), volume);
}

bool AudioOutput::sounding(Voice v) const {
    return owns(v) && mixer_.playing(std::size_t(v.channel));
}

int AudioOutput::busyChannels() const {
    return int(std::count_if(channels_.begin(), channels_.end(),
                             [](const Channel& c) { return c.owner != nullptr; }));
}

void AudioOutput::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (live_) mixer_.setPaused(paused);
}

void AudioOutput::update() {
    std::set<AudioSource*> owners;
    for (auto& c : channels_)
        if (c.owner) owners.insert(c.owner);
    for (AudioSource* s : owners) s->refresh();
}

void AudioOutput::advance(double seconds) {
    if (!capturing_ || seconds <= 0) return;
    pendingFrames_ += seconds * AudioClip::kSampleRate;
    const auto frames = std::size_t(std::floor(pendingFrames_));
    pendingFrames_ -= double(frames);
    const std::size_t at = captured_.size();
    captured_.resize(at + frames * Mixer::kChannels);
    mixer_.render(captured_.data() + at, frames);
}

}  // namespace engine
