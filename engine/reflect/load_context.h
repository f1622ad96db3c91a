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
    // The line of the value at a JSON pointer in a file the load reads (0 if unknown). A
    // source that caches an index per file answers each problem in constant time.
    virtual int lineOf(const std::string& file, const std::string& pointer);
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
    // so that every problem is found; the loader throws AssetError at the end. After
    // kMaxProblems one more line says that the rest are not listed.
    static constexpr std::size_t kMaxProblems = 100;
    void error(const std::string& message);
    void errorAt(const std::string& key, const std::string& message);
    // A problem found elsewhere (in a file this load read).
    void add(AssetProblem problem);
    const std::vector<AssetProblem>& problems() const { return problems_; }
    bool failed() const { return !problems_.empty(); }

    // Counts an object the load makes; false (and one problem) once a load makes more than
    // kMaxObjects, so templates that include each other many times cannot expand without end.
    static constexpr std::size_t kMaxObjects = 100000;
    bool countObject();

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
    // Runs once everything deferred has run (checks of a whole component, its references set).
    void check(std::function<void(LoadContext&)> fn);
    // Runs the deferred work, then the checks. An exception out of one becomes a problem at
    // its location.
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
    void runAt(const Location& loc, const std::function<void(LoadContext&)>& fn);
    std::vector<AssetProblem> problems_;
    std::size_t unlisted_ = 0;
    std::size_t objects_ = 0;
    std::vector<std::pair<Location, std::function<void(LoadContext&)>>> deferred_;
    std::vector<std::pair<Location, std::function<void(LoadContext&)>>> checks_;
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
