#include "engine/audio/audio_output.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/audio/audio_convert.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"

namespace engine {

namespace {
constexpr int kInitialChannels = 16;
int mixVolume(float v) {
    return int(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

AudioOutput::AudioOutput() {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            logLine(std::string("audio: no sound system, running silently (") + SDL_GetError() +
                    ")");
            return;
        }
        startedSubsystem_ = true;
    }
    if (Mix_OpenAudio(AudioClip::kSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
        logLine(std::string("audio: no sound device, running silently (") + Mix_GetError() + ")");
        return;
    }
    int channels = 0;
    Mix_QuerySpec(&frequency_, &format_, &channels);
    channelsOut_ = channels;
    Mix_AllocateChannels(kInitialChannels);
    channels_.resize(kInitialChannels);
    live_ = true;
}

AudioOutput::~AudioOutput() {
    if (live_) {
        Mix_HaltChannel(-1);
        for (auto& [_, c] : chunks_) Mix_FreeChunk(c.chunk);
        chunks_.clear();
        Mix_CloseAudio();
    }
    if (startedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* AudioOutput::chunkFor(const std::shared_ptr<AudioClip>& clip) {
    if (auto it = chunks_.find(clip.get()); it != chunks_.end()) return it->second.chunk;
    Converted c;
    c.clip = clip;
    const auto& s = clip->samples();
    try {
        c.bytes = convertAudio(s.data(), s.size() * sizeof(float),
                               {AUDIO_F32SYS, 1, AudioClip::kSampleRate},
                               {format_, channelsOut_, frequency_});
    } catch (const std::runtime_error& e) {
        logLine(std::string("audio: ") + e.what());
        return nullptr;
    }
    if (c.bytes.empty()) return nullptr;
    c.chunk = Mix_QuickLoad_RAW(c.bytes.data(), Uint32(c.bytes.size()));
    if (!c.chunk) return nullptr;
    return chunks_.emplace(clip.get(), std::move(c)).first->second.chunk;
}

AudioOutput::Voice AudioOutput::start(const std::shared_ptr<AudioClip>& clip, bool loop,
                                      float volume, AudioSource* owner) {
    if (!live_ || !clip) return {};
    Mix_Chunk* chunk = chunkFor(clip);
    if (!chunk) return {};
    // Our own bookkeeping picks the channel: one whose sound has ended in game time may still
    // be finishing its last buffer, and must not be handed to the mixer's free-channel search.
    auto free = std::find_if(channels_.begin(), channels_.end(),
                             [](const Channel& c) { return c.owner == nullptr; });
    if (free == channels_.end()) {
        const std::size_t grown = channels_.size() * 2;
        Mix_AllocateChannels(int(grown));
        channels_.resize(grown);
        free = std::find_if(channels_.begin(), channels_.end(),
                            [](const Channel& c) { return c.owner == nullptr; });
    }
    const int ch = int(free - channels_.begin());
    Mix_Volume(ch, mixVolume(volume));
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) return {};
    if (paused_) Mix_Pause(ch);
    free->owner = owner;
    free->serial = nextSerial_++;
    return Voice{ch, free->serial};
}

bool AudioOutput::owns(Voice v) const {
    return v && std::size_t(v.channel) < channels_.size() &&
           channels_[std::size_t(v.channel)].serial == v.serial &&
           channels_[std::size_t(v.channel)].owner != nullptr;
}

void AudioOutput::stop(Voice v) {
    if (!owns(v)) return;
    Mix_HaltChannel(v.channel);
    channels_[std::size_t(v.channel)].owner = nullptr;
}

void AudioOutput::release(Voice v) {
    if (owns(v)) channels_[std::size_t(v.channel)].owner = nullptr;
}

void AudioOutput::setVolume(Voice v, float volume) {
    if (owns(v)) Mix_Volume(v.channel, mixVolume(volume));
}

bool AudioOutput::sounding(Voice v) const {
    return owns(v) && Mix_Playing(v.channel) != 0;
}

int AudioOutput::busyChannels() const {
    return int(std::count_if(channels_.begin(), channels_.end(),
                             [](const Channel& c) { return c.owner != nullptr; }));
}

void AudioOutput::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (!live_) return;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

void AudioOutput::update() {
    std::set<AudioSource*> owners;
    for (auto& c : channels_)
        if (c.owner) owners.insert(c.owner);
    for (AudioSource* s : owners) s->refresh();
}

}  // namespace engine
