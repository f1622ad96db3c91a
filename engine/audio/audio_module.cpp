/*
 * Ties the sound output to the engine's frames: attach() opens it unless the run is headless, and
 * lateUpdate() passes on the pause state, refreshes the sources and moves a capture forward.
 */
#include "engine/audio/audio_module.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/reflect/registry.h"

namespace engine {

void AudioModule::attach(Engine& engine) {
    engine_ = &engine;
    if (engine.config().headless) return;
    output_ = std::make_shared<AudioOutput>();
}

bool AudioModule::beginFrame() {
    if (output_) output_->setPaused(engine_->paused());
    return true;
}

bool AudioModule::startCapture() {
    // An output on the device cannot become a capture. A repeated call keeps the capture already
    // running and returns true.
    if (output_ && !output_->capturing()) return false;
    if (!output_) output_ = std::make_shared<AudioOutput>(AudioOutput::Capture{});
    return true;
}

void AudioModule::lateUpdate(double dt) {
    if (!output_) return;
    output_->setPaused(engine_->paused());
    // Sources settle their volumes and ended voices first, so that the frames advance() renders
    // for a capture already reflect them.
    output_->update();
    output_->advance(dt);
}

void registerAudioTypes(Registry& registry) {
    registry.add<AudioSource>("AudioSource")
        .setting<&AudioSource::clip>()
        .setting<&AudioSource::loop>()
        .setting<&AudioSource::volume>()
        .setting<&AudioSource::mute>()
        .setting<&AudioSource::playOnAwake>()
        .method<&AudioSource::play>()
        .method<&AudioSource::stop>()
        .method<&AudioSource::PlayOneShot>();
}

}  // namespace engine
