/*
 * Resolves a font family name to the files and face indices of its regular and bold fonts, and
 * reads such names from JSON. findFontFace asks matchFont once per weight and keeps the result in
 * a process-wide cache, so later requests for a family share one FontFace. The default face and
 * the JSON codec both go through it, and its mutex also serialises the fontconfig queries.
 */
#include "engine/ui/font.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>

namespace engine {
namespace {

struct Match {
    std::string family;
    std::string file;
    int index = 0;
};

// Takes copies because both are lowered in place. Only single bytes are folded, so names in other
// scripts have to match as they are written.
bool sameName(std::string a, std::string b) {
    auto lower = [](std::string& s) {
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
    };
    lower(a);
    lower(b);
    return a == b;
}

// fontconfig always answers with some font; only a match of the asked family counts.
bool matchFont(const std::string& family, bool bold, Match& out) {
    static std::once_flag init;
    std::call_once(init, [] {
        FcInit();
        // Frees fontconfig's configuration and caches at exit (leak checkers see them otherwise).
        std::atexit([] { FcFini(); });
    });
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    // FcFontMatch expects a pattern that has been through both substitutions: the configuration's
    // rules first, then defaults for whatever is still unset.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!found) return false;
    bool ok = false;
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch) {
        // A font can carry several family names, such as localised ones, so each is compared until
        // the list runs out.
        for (int i = 0;; ++i) {
            FcChar8* fam = nullptr;
            if (FcPatternGetString(found, FC_FAMILY, i, &fam) != FcResultMatch) break;
            if (sameName(reinterpret_cast<const char*>(fam), family)) {
                ok = true;
                break;
            }
        }
        // Copies the path while found is alive, since file points into that pattern. out is filled
        // even when the family did not match, so only the return value tells whether it may be
        // used.
        out = Match{family, reinterpret_cast<const char*>(file), index};
    }
    FcPatternDestroy(found);
    return ok;
}

}  // namespace

std::shared_ptr<const FontFace> findFontFace(const std::string& family, std::string& error) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const FontFace>> cache;
    std::lock_guard lock(mutex);
    if (auto it = cache.find(family); it != cache.end()) return it->second;
    Match regular, bold;
    if (!matchFont(family, false, regular)) {
        error = "no font family \"" + family + "\" is installed (fontconfig)";
        return nullptr;
    }
    // A family without a bold match uses its regular file for both weights. The assignment also
    // overwrites whatever the failed match left in bold.
    if (!matchFont(family, true, bold)) bold = regular;
    auto face = std::make_shared<FontFace>(
        FontFace{family, regular.file, regular.index, bold.file, bold.index});
    // Only successes are stored, so a missing family is looked up again on the next request.
    cache[family] = face;
    return face;
}

const FontFace& defaultFontFace() {
    // If the lambda throws, the static stays uninitialised and the next call tries again. Once
    // set, it holds the face for the rest of the run, which keeps the returned reference valid.
    static std::shared_ptr<const FontFace> face = [] {
        std::string error;
        auto f = findFontFace(kDefaultFontFamily, error);
        if (!f) throw std::runtime_error(error);
        return f;
    }();
    return *face;
}

void FieldCodec<std::shared_ptr<const FontFace>>::read(const nlohmann::json& j,
                                                       std::shared_ptr<const FontFace>& v,
                                                       LoadContext& ctx) {
    // Null is a valid value and clears the font, whereas the error paths below leave v as it was.
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    if (!j.is_string()) {
        ctx.error("expected a font family name, found " + describeJson(j));
        return;
    }
    std::string error;
    auto face = findFontFace(j.get<std::string>(), error);
    if (!face)
        ctx.error(error);
    else
        v = face;
}

}  // namespace engine
