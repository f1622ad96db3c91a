#pragma once
// Renders a sound description into samples at AudioClip::kSampleRate. The same description
// always gives the same samples; the result never leaves [-1, 1].
#include <vector>

#include "engine/audio/sound_description.h"

namespace engine {

// How many samples synthesize(d) returns, known without rendering them.
std::size_t synthesizedLength(const SoundDescription& d);
std::vector<float> synthesize(const SoundDescription& d);

}  // namespace engine
