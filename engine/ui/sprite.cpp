/*
 * Loads sprites by name from a PNG or a vector description and shares them through a process-wide
 * cache. Pixels are either filled in at once through editPixels() or painted on first use by the
 * function given to paintLater(); both go through ensurePixels(), which allocates and paints a
 * single time. The field codec turns names in assets into sprites through loadSprite() and reports
 * failures to the load context.
 */
#include "engine/ui/sprite.h"

// A private copy of the decoder: static, so it cannot clash with another one in the program.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

#include "engine/assets/asset_library.h"
#include "engine/reflect/asset_error.h"
#include "engine/ui/vector_sprite.h"

namespace engine {

std::shared_ptr<Sprite> makeSprite(std::string name, int width, int height) {
    static std::atomic<std::uint64_t> next{1};
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->width = width;
    s->height = height;
    // The atomic counter keeps ids unique across threads. It starts at 1, so 0 remains the mark of
    // a sprite not made here.
    s->id = next++;
    return s;
}

void Sprite::ensurePixels() const {
    // Threads asking at the same time wait for the first to finish painting. The painter must
    // write to the buffer it is handed: calling pixels() from inside it would re-enter this
    // call_once and deadlock. The exchange frees the painter's captures once it has run.
    std::call_once(painted_, [this] {
        rgba_.assign(std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0)) * 4, 0);
        if (auto paint = std::exchange(painter_, nullptr)) paint(*this, rgba_);
    });
}

const std::vector<std::uint8_t>& Sprite::pixels() const {
    ensurePixels();
    return rgba_;
}

std::vector<std::uint8_t>& Sprite::editPixels() {
    ensurePixels();
    return rgba_;
}

// Must be called before the first pixels() or editPixels(); after that the once flag is spent and
// the painter would not run.
void Sprite::paintLater(Painter painter) {
    painter_ = std::move(painter);
}

namespace {

std::shared_ptr<const Sprite> loadPng(const std::string& name, const std::filesystem::path& file,
                                      std::string& error) {
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file holds, so data has the same
    // layout as the sprite's buffer.
    stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    if (!data) {
        error = "cannot read " + file.string() + ": " + stbi_failure_reason();
        return nullptr;
    }
    auto s = makeSprite(name, w, h);
    std::vector<std::uint8_t>& px = s->editPixels();
    for (std::size_t i = 0; i < px.size(); i += 4) {
        // Premultiplies colour by alpha; the 127 rounds to nearest. For example, 200 at alpha 128
        // gives 25727 / 255, stored as 100.
        unsigned a = data[i + 3];
        for (int c = 0; c < 3; ++c)
            px[i + std::size_t(c)] = std::uint8_t((data[i + std::size_t(c)] * a + 127) / 255);
        px[i + 3] = std::uint8_t(a);
    }
    stbi_image_free(data);
    return s;
}

}  // namespace

std::shared_ptr<const Sprite> loadSprite(AssetLibrary& assets, const std::string& name,
                                         std::string& error) {
    // Keyed on the file itself, wherever it is reached from: folders that link the same files
    // (every test's assets folder) share one rasterised copy for the whole process.
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const Sprite>> cache;
    // Names stay relative to the sprites folder. The empty test comes first because front() needs
    // a character.
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') {
        error = "bad sprite name \"" + name + "\"";
        return nullptr;
    }
    std::string png = "sprites/" + name + ".png", desc = "sprites/" + name + ".json";
    // The PNG wins when both files exist.
    const bool isPng = assets.exists(png);
    if (!isPng && !assets.exists(desc)) {
        error = "no sprite \"" + name + "\" (expected " + png + " or " + desc + ")";
        return nullptr;
    }
    std::error_code ec;
    const std::filesystem::path file = assets.fullPath(isPng ? png : desc);
    // Resolving links gives linked copies one key; if that fails, the unresolved path serves. The
    // name is part of the key because the sprite carries it and the codec writes it back.
    const std::filesystem::path real = std::filesystem::canonical(file, ec);
    const std::string key = name + "|" + (ec ? file : real).string();
    {
        std::lock_guard lock(mutex);
        if (auto it = cache.find(key); it != cache.end()) return it->second;
    }
    std::shared_ptr<const Sprite> sprite;
    if (isPng) {
        sprite = loadPng(name, file, error);
    } else {
        try {
            const JsonAsset& a = assets.json(desc);
            std::vector<VectorProblem> problems;
            sprite = rasterizeVectorSprite(name, a.json, problems);
            if (!sprite) {
                error.clear();
                // Joins all problems into one message, each with the line its JSON pointer leads
                // to; an empty pointer, the document root, is shown as "/".
                for (auto& p : problems) {
                    if (!error.empty()) error += "; ";
                    int line = lineOfJsonPointer(a.text, p.pointer);
                    error += desc + ":" + std::to_string(line) + ": " +
                             (p.pointer.empty() ? "/" : p.pointer) + ": " + p.message;
                }
            }
        } catch (const AssetError& e) {
            error = e.what();
        }
    }
    if (!sprite) return nullptr;
    // The lock is not held while loading, so two threads may both load a new sprite; the later one
    // replaces the cache entry, and the earlier stays valid for its holders under a different id.
    // Failures are not cached and are tried again.
    std::lock_guard lock(mutex);
    cache[key] = sprite;
    return sprite;
}

void FieldCodec<std::shared_ptr<const Sprite>>::read(const nlohmann::json& j,
                                                     std::shared_ptr<const Sprite>& v,
                                                     LoadContext& ctx) {
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    if (!j.is_string()) {
        ctx.error("expected a sprite name, found " + describeJson(j));
        return;
    }
    std::string error;
    auto s = loadSprite(AssetLibrary::of(ctx), j.get<std::string>(), error);
    // On failure v keeps its previous value; only an explicit null clears it.
    if (!s)
        ctx.error(error);
    else
        v = s;
}

}  // namespace engine
