#pragma once
// Sounds by name: assets/sounds/NAME.json (synthesised at load) or assets/sounds/NAME.wav.
// Each file is loaded once per process and shared.
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"

namespace engine {

class AssetLibrary;

// Letters, digits, '_', '-' and '/' between non-empty parts; nothing that leaves sounds/.
bool isValidSoundName(const std::string& name);
bool soundExists(AssetLibrary& assets, const std::string& name);
// Throws AssetError naming the file, line and JSON path of every problem (or the missing
// sound).
std::shared_ptr<AudioClip> loadAudioClip(AssetLibrary& assets, const std::string& name);

}  // namespace engine
