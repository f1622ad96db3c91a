#pragma once
// A sound player on a scene object. Its state (playing, position) follows game time whether or
// not a sound device exists, so game logic behaves the same in silent and headless runs.
//
//   source->clip = clip; source->loop = true; source->play();   // from the start
//   source->mute = true;      // keeps playing silently; heard again when unmuted
//   source->PlayOneShot(se);  // an extra voice beside the clip; stop() ends it too
#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/clip_codec.h"
#include "engine/core/component.h"

namespace engine {

class AudioSource : public Component {
  public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;  // read when play() starts
    float volume = 1.0f;
    bool mute = false;
    bool playOnAwake = true;  // plays clip on the first frame and whenever re-enabled

    ~AudioSource() override;

    // Plays clip from its start, cutting what this source played before (not one-shots).
    void play();
    // Stops the clip and every one-shot.
    void stop();
    // The clip started by play() is still sounding (looping, or not yet at its end).
    bool isPlaying() const;
    // Seconds into the playing clip (0 when not playing).
    double time() const;
    // Plays c once over whatever the source is playing.
    void PlayOneShot(std::shared_ptr<AudioClip> c);
    // One-shots still sounding.
    int oneShotCount() const;

    // Called by the output each frame: applies volume and mute, frees ended voices.
    void refresh();

    void onStart() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    struct Playback {
        std::shared_ptr<AudioClip> clip;
        double startTime = 0;
        bool loop = false;
        AudioOutput::Voice voice;
        bool ended(double now) const { return !loop && now - startTime >= clip->length(); }
    };
    double now() const;
    float heardVolume() const;
    Playback begin(const std::shared_ptr<AudioClip>& c, bool looping);
    void end(Playback& p);

    std::optional<Playback> main_;
    std::vector<Playback> shots_;
    std::weak_ptr<AudioOutput> output_;
    bool started_ = false;
};

}  // namespace engine
