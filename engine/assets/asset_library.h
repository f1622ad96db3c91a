#pragma once
// The assets folder: JSON files with comments (scenes, templates, models, sounds, sprites),
// parsed once and cached. Also builds scenes and template instances from their entries.
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/reflect/load_context.h"

namespace engine {

class Scene;
class SceneObject;

// A parsed JSON asset and its source text (for line numbers in error messages).
struct JsonAsset {
    std::string file;  // relative to the assets folder, e.g. "scenes/Demo.json"
    std::string text;
    nlohmann::json json;
};

// An object template: a JSON file under templates/ whose root is one object entry.
struct TemplateAsset {
    std::string name;  // "prizes/Bear" for templates/prizes/Bear.json
    const JsonAsset* source = nullptr;
};

class Engine;

class AssetLibrary : public AssetSource, public SceneSource {
  public:
    explicit AssetLibrary(std::filesystem::path root);

    // The engine's library, made on first use from its configured folder (or the default one)
    // and installed as the engine's source of scenes and templates.
    static AssetLibrary& of(Engine& engine);
    // The library a load reads from.
    static AssetLibrary& of(const LoadContext& ctx) {
        return static_cast<AssetLibrary&>(ctx.source());
    }
    // The assets folder beside the executable: <dir>/assets, or ../share/NAME/assets for an
    // installed program NAME; test and tool programs in subfolders of a build look upwards.
    static std::filesystem::path defaultRoot();

    const std::filesystem::path& root() const { return root_; }

    // Parses (once) the JSON file at a path relative to the assets folder. Throws AssetError
    // for a missing or malformed file.
    const JsonAsset& json(const std::string& relativePath);
    bool exists(const std::string& relativePath) const;
    std::filesystem::path fullPath(const std::string& relativePath) const;
    // A template by name ("prizes/Bear" -> templates/prizes/Bear.json). Throws AssetError.
    const TemplateAsset& templ(const std::string& name);

    // SceneSource: scenes/NAME.json is read and checked, then built; throws AssetError with
    // every problem found.
    void prepareScene(const std::string& name) override;
    void buildScene(const std::string& name, Scene& scene) override;
    SceneObject* instantiate(const std::string& templateName, Scene& scene,
                             SceneObject* parent) override;
    const std::string* sourceText(const std::string& file) override;
    int lineOf(const std::string& file, const std::string& pointer) override;
    // Builds a template instance under parent (null: a scene root); throws AssetError.
    SceneObject* instantiate(const TemplateAsset& tmpl, Scene& scene, SceneObject* parent);

    // Reads one object entry (with its children) into the scene within an existing load.
    SceneObject* readObject(const nlohmann::json& entry, LoadContext& ctx, SceneObject* parent);

    // Validates every scene and template without running the game; returns every problem.
    std::vector<AssetProblem> checkAll(class Engine& engine);

  private:
    // Reads a scene file's settings and objects into ctx's scene (a load and the check alike).
    void readScene(const JsonAsset& src, LoadContext& ctx);
    void applyEntry(const nlohmann::json& entry, LoadContext& ctx, SceneObject& obj,
                    bool isTemplateOverride);
    SceneObject* buildTemplateRoot(const TemplateAsset& tmpl, LoadContext& ctx,
                                   SceneObject* parent);
    // The templates being built, outermost first: one that includes itself is refused.
    std::vector<std::string> building_;
    std::filesystem::path root_;
    std::map<std::string, std::unique_ptr<JsonAsset>> cache_;
    std::map<std::string, std::unique_ptr<TemplateAsset>> templates_;
    std::map<std::string, JsonLineIndex> lines_;
};

}  // namespace engine
