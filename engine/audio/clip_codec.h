#pragma once
// Clip fields in assets: a sound name ("se_coin") or null.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/reflect/codec.h"

namespace engine {

template <>
struct FieldCodec<std::shared_ptr<AudioClip>> {
    static void read(const nlohmann::json& j, std::shared_ptr<AudioClip>& v, LoadContext& ctx);
    static nlohmann::json write(const std::shared_ptr<AudioClip>& v) {
        return v ? nlohmann::json(v->name()) : nlohmann::json(nullptr);
    }
};

}  // namespace engine
