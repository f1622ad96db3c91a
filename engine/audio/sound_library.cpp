/*
 * Finds a sound by name and returns one shared clip per file. loadAudioClip() validates the name,
 * picks the JSON description over a WAV of the same name, and looks in a process-wide cache before
 * it builds anything. Failures it detects itself are thrown as AssetError, and those are not
 * cached, so a later call tries again. The cache is guarded by one mutex, which is not held while
 * a clip is being built.
 */
#include "engine/audio/sound_library.h"

#include <map>
#include <mutex>
#include <stdexcept>

#include "engine/assets/asset_library.h"
#include "engine/audio/sound_description.h"
#include "engine/audio/synth.h"
#include "engine/audio/wav_file.h"
#include "engine/reflect/asset_error.h"

namespace engine {

namespace {

std::mutex& cacheMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, std::shared_ptr<AudioClip>>& cache() {
    static std::map<std::string, std::shared_ptr<AudioClip>> c;
    return c;
}

[[noreturn]] void fail(const std::string& file, const std::string& message) {
    AssetProblem p;
    p.file = file;
    p.message = message;
    throw AssetError({p});
}

std::shared_ptr<AudioClip> synthesizeAsset(AssetLibrary& assets, const std::string& name,
                                           const std::string& rel) {
    const JsonAsset& asset = assets.json(rel);
    std::vector<DescriptionProblem> found;
    SoundDescription d = parseSoundDescription(asset.json, found);
    // The length is only worth judging when the values behind it were read without problems.
    if (found.empty() && d.lengthSeconds() > 600)
        found.push_back({"", "a sound may last at most 600 seconds"});
    if (!found.empty()) {
        std::vector<AssetProblem> problems;
        for (auto& f : found) {
            AssetProblem p;
            p.file = rel;
            p.jsonPath = f.pointer;
            p.line = lineOfJsonPointer(asset.text, f.pointer);
            p.message = f.message;
            problems.push_back(std::move(p));
        }
        throw AssetError(std::move(problems));
    }
    // Has to be computed before the next statement, which moves the layers out of d into the
    // function handed to the clip.
    const std::size_t count = synthesizedLength(d);
    return std::make_shared<AudioClip>(name, count, [d = std::move(d)] { return synthesize(d); });
}

}  // namespace

bool isValidSoundName(const std::string& name) {
    if (name.empty() || name.size() > 200) return false;
    std::size_t partLength = 0;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (c == '/') {
            // A slash needs at least one character before it in its part, which rules out "/click"
            // and "ui//click"; the final return does the same for a trailing slash.
            if (partLength == 0) return false;
            partLength = 0;
        } else if (plain) {
            ++partLength;
        } else {
            return false;
        }
    }
    return partLength > 0;
}

bool soundExists(AssetLibrary& assets, const std::string& name) {
    return isValidSoundName(name) &&
           (assets.exists("sounds/" + name + ".json") || assets.exists("sounds/" + name + ".wav"));
}

std::shared_ptr<AudioClip> loadAudioClip(AssetLibrary& assets, const std::string& name) {
    if (!isValidSoundName(name))
        fail(
            "sounds",
            "\"" + name + "\" is not a sound name (letters, digits, '_', '-', parts split by '/')");
    const std::string jsonRel = "sounds/" + name + ".json";
    const std::string wavRel = "sounds/" + name + ".wav";
    const bool synthesised = assets.exists(jsonRel);
    if (!synthesised && !assets.exists(wavRel))
        fail("sounds/" + name,
             "no sound named \"" + name + "\" (looked for " + jsonRel + " and " + wavRel + ")");
    const std::string rel = synthesised ? jsonRel : wavRel;
    // The key is the normalised full path rather than the name, so libraries with different roots
    // do not receive each other's clips.
    const std::string key = assets.fullPath(rel).lexically_normal().string();
    {
        std::lock_guard lock(cacheMutex());
        if (auto it = cache().find(key); it != cache().end()) return it->second;
    }
    std::shared_ptr<AudioClip> clip;
    if (synthesised) {
        clip = synthesizeAsset(assets, name, rel);
    } else {
        try {
            clip = std::make_shared<AudioClip>(name, readWav(assets.fullPath(rel)));
        } catch (const std::runtime_error& e) {
            fail(rel, e.what());
        }
    }
    std::lock_guard lock(cacheMutex());
    // Two threads may both miss the cache and build the same sound. emplace() keeps the entry that
    // is already there, so the later thread drops its own clip and returns the first one.
    return cache().emplace(key, clip).first->second;
}

}  // namespace engine
