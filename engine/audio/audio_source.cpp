/*
 * Plays one main clip and a list of one-shots, with game time deciding what is playing and the
 * mixer voice being an optional extra. play() and PlayOneShot() both go through begin(), which
 * notes the start time and asks the output for a voice. refresh() passes the volume on and drops
 * what has ended.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_module.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace engine {

AudioSource::~AudioSource() {
    // The output keeps raw pointers to the sources that own its channels, so they must be given up
    // before this object goes.
    stop();
}

double AudioSource::now() const {
    return engine().time().gameTime();
}

float AudioSource::heardVolume() const {
    return mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

AudioSource::Playback AudioSource::begin(const std::shared_ptr<AudioClip>& c, bool looping) {
    Playback p{c, now(), looping, {}};
    // The output is held weakly and looked up again while there is none, so a source that played
    // before a capture was started finds it at a later play.
    if (output_.expired())
        if (auto* m = engine().module<AudioModule>()) output_ = m->output();
    if (auto out = output_.lock()) p.voice = out->start(c, looping, heardVolume(), this);
    return p;
}

void AudioSource::end(Playback& p) {
    if (auto out = output_.lock()) out->stop(p.voice);
    p.voice = {};
}

void AudioSource::play() {
    if (main_) end(*main_);
    main_.reset();
    // By now the old clip has been cut, even if nothing new starts. An empty clip is refused
    // because time() would take a remainder by a zero length.
    if (!clip || clip->sampleCount() == 0) return;
    main_ = begin(clip, loop);
}

void AudioSource::stop() {
    if (main_) end(*main_);
    main_.reset();
    for (auto& s : shots_) end(s);
    shots_.clear();
}

bool AudioSource::isPlaying() const {
    return main_ && !main_->ended(now());
}

double AudioSource::time() const {
    if (!isPlaying()) return 0;
    const double elapsed = now() - main_->startTime;
    // A looping clip of 2 s started 5 s ago is at 1 s.
    return main_->loop ? std::fmod(elapsed, main_->clip->length()) : elapsed;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> c) {
    if (!c || c->sampleCount() == 0) return;
    const double t = now();
    // Ended one-shots are dropped here as well, since refresh() is not called for a source without
    // a channel and the list would keep growing in silent runs.
    std::erase_if(shots_, [&](Playback& p) {
        if (!p.ended(t)) return false;
        if (auto out = output_.lock()) out->release(p.voice);
        return true;
    });
    shots_.push_back(begin(c, false));
}

int AudioSource::oneShotCount() const {
    const double t = now();
    return int(std::count_if(shots_.begin(), shots_.end(),
                             [t](const Playback& p) { return !p.ended(t); }));
}

void AudioSource::refresh() {
    auto out = output_.lock();
    const double t = now();
    auto settle = [&](Playback& p) {
        if (p.ended(t)) {
            // Released rather than stopped, so that the mixer can still play out the tail it has
            // not rendered yet.
            if (out) out->release(p.voice);
            p.voice = {};
            return true;
        }
        if (out) out->setVolume(p.voice, heardVolume());
        return false;
    };
    if (main_ && settle(*main_)) main_.reset();
    std::erase_if(shots_, settle);
}

void AudioSource::onStart() {
    started_ = true;
    if (playOnAwake && clip) play();
}

void AudioSource::onEnable() {
    // The first enable waits for onStart, so that creation hooks can still set the clip and
    // the loop flag first.
    if (started_ && playOnAwake && clip) play();
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::onDestroy() {
    stop();
}

}  // namespace engine
