#pragma once
// A small scene for game tests, written as JSON and built by the real asset loader, as the game
// builds its scenes: fields set before the creation hooks, references resolved by path, templates
// instantiated. The scene's folder shows the shipped assets (templates, models, sounds, sprites)
// beside the test's own files, so a test scene can hold the real claw.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

#include "engine/app/engine_types.h"
#include "engine/assets/asset_library.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "game/register_types.h"

namespace gametest {

namespace fs = std::filesystem;

inline void registerTypesOnce() {
    static const bool done = [] {
        engine::registerEngineTypes(engine::Registry::get());
        game::registerGameTypes();
        return true;
    }();
    (void)done;
}

// Asset files by path in the assets folder ("scenes/Test.json") -> their text.
using AssetFiles = std::map<std::string, std::string>;

// A fresh assets folder under the temporary directory: every entry of the shipped assets is
// linked in, and the given files are written over them (a folder on their way becomes a real one
// whose other entries stay linked). The shipped files are never written. Removed with the object.
class AssetFolder {
  public:
    explicit AssetFolder(const AssetFiles& files) {
        static std::atomic<int> serial{0};
        path_ = fs::temp_directory_path() /
                ("claw-test-assets-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::remove_all(path_);
        fs::create_directories(path_);
        linkEntries(kShipped, path_);
        for (const auto& [rel, text] : files) write(fs::path(rel), text);
    }
    ~AssetFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    AssetFolder(const AssetFolder&) = delete;
    AssetFolder& operator=(const AssetFolder&) = delete;
    const fs::path& path() const { return path_; }

  private:
    static inline const fs::path kShipped = CLAW_SOURCE_DIR "/assets";

    static void linkEntries(const fs::path& from, const fs::path& to) {
        for (const auto& entry : fs::directory_iterator(from))
            fs::create_symlink(entry.path(), to / entry.path().filename());
    }
    void write(const fs::path& rel, const std::string& text) {
        fs::path dir = path_, shipped = kShipped;
        for (const auto& part : rel.parent_path()) {
            dir /= part;
            shipped /= part;
            if (fs::is_symlink(dir)) {
                fs::remove(dir);
                fs::create_directory(dir);
                linkEntries(shipped, dir);
            } else {
                fs::create_directories(dir);
            }
        }
        const fs::path file = path_ / rel;
        if (fs::is_symlink(file)) fs::remove(file);
        std::ofstream out(file);
        out << text;
        if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
    }
    fs::path path_;
};

// An engine whose assets folder holds scenes/Test.json with the given text (and any more files).
// Add the modules the scene needs to `e`, then load() it.
class JsonScene {
  public:
    explicit JsonScene(const std::string& sceneJson, AssetFiles more = {},
                       engine::EngineConfig config = {})
        : folder_(withScene(sceneJson, std::move(more))), e(withAssets(config, folder_.path())) {
        engine::AssetLibrary::of(e);
    }

    // Builds the scene (throws engine::AssetError with every problem of a bad one).
    engine::Scene& load() { return e.loadSceneNow("Test"); }
    engine::Scene& scene() { return e.scene(); }
    // The object at "/A/B" (inactive ones too); a test failure when there is none.
    engine::SceneObject* object(const std::string& path) {
        engine::SceneObject* o = e.scene().find(path);
        if (!o) ADD_FAILURE() << "no object " << path << " in the test scene";
        return o;
    }
    // The component T on the object at path; a test failure when there is none.
    template <class T>
    T* get(const std::string& path) {
        engine::SceneObject* o = object(path);
        T* c = o ? o->getComponent<T>() : nullptr;
        if (o && !c) ADD_FAILURE() << path << " has no such component";
        return c;
    }

  private:
    static AssetFiles withScene(const std::string& sceneJson, AssetFiles more) {
        registerTypesOnce();
        more["scenes/Test.json"] = sceneJson;
        return more;
    }
    static engine::EngineConfig withAssets(engine::EngineConfig config, const fs::path& dir) {
        config.assetsDir = dir;
        return config;
    }
    AssetFolder folder_;

  public:
    engine::Engine e;
};

}  // namespace gametest
