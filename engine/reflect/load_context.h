#pragma once
// State while values are read from an asset file: where we are (for error messages), the
// document whose object paths references resolve against, and fix-ups run after the tree
// is built.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/reflect/asset_error.h"

namespace engine {

class SceneObject;
class Scene;

// Where a load's files come from. The assets layer's library is one; here it is only carried
// along for the codecs that read further files (models, sounds, templates).
class AssetSource {
  public:
    virtual ~AssetSource() = default;
    // The text of a file the load reads, for the line numbers of its problems (null if none).
    virtual const std::string* sourceText(const std::string& file) = 0;
};

class LoadContext {
  public:
    LoadContext(AssetSource& source, Scene& scene);

    AssetSource& source() const { return *source_; }
    Scene& scene() const { return *scene_; }

    // Where values are being read from.
    const std::string& file() const { return file_; }
    void setFile(std::string file) { file_ = std::move(file); }
    std::string pointer() const;
    void push(const std::string& key);
    void push(std::size_t index);
    // Pushes an already escaped key.
    void pushRaw(const std::string& key) { keys_.push_back(key); }
    void pop();

    // Records a problem at the current location (or at a child key of it). Loading continues
    // so that every problem is found; the loader throws AssetError at the end.
    void error(const std::string& message);
    void errorAt(const std::string& key, const std::string& message);
    const std::vector<AssetProblem>& problems() const { return problems_; }
    bool failed() const { return !problems_.empty(); }

    // The object that relative paths in the current document start from: the instance root of
    // the template being read, or null for a scene (paths start at the scene's roots).
    SceneObject* documentRoot() const { return docRoot_; }
    void setDocumentRoot(SceneObject* root) { docRoot_ = root; }
    // Resolves an object path written in the current document: "/A/B" from the scene's roots;
    // "A/B" from the document root; "" or "." the document root itself.
    SceneObject* resolvePath(const std::string& path) const;

    // Runs after every object of the load exists (references, bindings). The location is
    // restored while fn runs so its errors point at the right value.
    void defer(std::function<void(LoadContext&)> fn);
    void runDeferred();

  private:
    struct Location {
        std::string file;
        std::vector<std::string> keys;
        SceneObject* docRoot;
    };
    AssetSource* source_;
    Scene* scene_;
    std::string file_;
    std::vector<std::string> keys_;
    SceneObject* docRoot_ = nullptr;
    std::vector<AssetProblem> problems_;
    std::vector<std::pair<Location, std::function<void(LoadContext&)>>> deferred_;
};

// RAII push/pop of a location key.
class PathScope {
  public:
    PathScope(LoadContext& ctx, const std::string& key) : ctx_(ctx) { ctx.push(key); }
    PathScope(LoadContext& ctx, std::size_t index) : ctx_(ctx) { ctx.push(index); }
    ~PathScope() { ctx_.pop(); }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;

  private:
    LoadContext& ctx_;
};

}  // namespace engine
