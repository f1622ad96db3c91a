/*
 * Reads a sound name from JSON into a shared clip, and null into an empty one. A wrong type, an
 * unknown name or a failed load is reported to the load context and leaves the field unchanged.
 */
#include "engine/audio/clip_codec.h"

#include "engine/assets/asset_library.h"
#include "engine/audio/sound_library.h"
#include "engine/reflect/asset_error.h"

namespace engine {

void FieldCodec<std::shared_ptr<AudioClip>>::read(const nlohmann::json& j,
                                                  std::shared_ptr<AudioClip>& v, LoadContext& ctx) {
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    if (!j.is_string()) {
        ctx.error("expected a sound name or null, found " + describeJson(j));
        return;
    }
    const std::string name = j.get<std::string>();
    if (!soundExists(AssetLibrary::of(ctx), name)) {
        if (!isValidSoundName(name))
            ctx.error("\"" + name + "\" is not a sound name");
        else
            ctx.error("no sound named \"" + name + "\" (looked for sounds/" + name +
                      ".json and sounds/" + name + ".wav)");
        return;
    }
    try {
        v = loadAudioClip(AssetLibrary::of(ctx), name);
    } catch (const AssetError& e) {
        // One load can carry several problems; each is reported separately, with the sound's name
        // in front.
        for (auto& p : e.problems()) ctx.error("sound \"" + name + "\": " + p.text());
    }
}

}  // namespace engine
