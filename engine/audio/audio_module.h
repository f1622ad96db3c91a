#pragma once
// The audio module: owns the sound device (when there is one) and refreshes the playing
// sources once a frame. The device is held while the app is paused (in the background). Headless
// runs, or a machine without a device, run silently.
#include <memory>

#include "engine/audio/audio_output.h"
#include "engine/core/module.h"

namespace engine {

class Registry;

class AudioModule : public EngineModule {
  public:
    void attach(Engine& engine) override;
    bool beginFrame() override;
    void lateUpdate(double dt) override;

    // Null when headless or before attach.
    std::shared_ptr<AudioOutput> output() const { return output_; }
    // No sound is heard: headless, or the device would not open.
    bool silent() const { return !output_ || !output_->live(); }
    // Headless only: from now on the mix is rendered in step with the frames, into
    // output()->captured(). False when there is a device already.
    bool startCapture();

  private:
    Engine* engine_ = nullptr;
    std::shared_ptr<AudioOutput> output_;
};

// Registers AudioSource and its fields and operations.
void registerAudioTypes(Registry& registry);

}  // namespace engine
