#pragma once
// Font faces found by family name through fontconfig (never by path). A face remembers the
// file and the face index inside a collection, for regular and bold.
#include <memory>
#include <string>

#include "engine/reflect/codec.h"

namespace engine {

struct FontFace {
    std::string family;
    std::string file;
    int index = 0;
    std::string boldFile;
    int boldIndex = 0;
};

inline constexpr const char* kDefaultFontFamily = "Noto Sans CJK JP";

// The face of a family (cached); null with a message when fontconfig has no such family.
std::shared_ptr<const FontFace> findFontFace(const std::string& family, std::string& error);
// The default face; throws std::runtime_error when it is not installed.
const FontFace& defaultFontFace();

// Fonts in assets are written as their family name.
template <>
struct FieldCodec<std::shared_ptr<const FontFace>> {
    static void read(const nlohmann::json& j, std::shared_ptr<const FontFace>& v, LoadContext& ctx);
    static nlohmann::json write(const std::shared_ptr<const FontFace>& v) {
        return v ? nlohmann::json(v->family) : nlohmann::json(nullptr);
    }
};

}  // namespace engine
