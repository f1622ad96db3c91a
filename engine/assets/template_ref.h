#pragma once
// Fields that name an object template ("prizes/Bear"), read as the library's template.
#include "engine/assets/asset_library.h"
#include "engine/reflect/codec.h"

namespace engine {

template <>
struct FieldCodec<const TemplateAsset*> {
    static void read(const nlohmann::json& j, const TemplateAsset*& v, LoadContext& ctx);
    static nlohmann::json write(const TemplateAsset* v);
};

}  // namespace engine
