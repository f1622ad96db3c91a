#include "engine/reflect/load_context.h"

#include "engine/core/scene.h"

namespace engine {

LoadContext::LoadContext(AssetSource& source, Scene& scene) : source_(&source), scene_(&scene) {}

std::string LoadContext::pointer() const {
    std::string p;
    for (auto& k : keys_) p += "/" + k;
    return p;
}

void LoadContext::push(const std::string& key) {
    std::string e;
    for (char c : key) {
        if (c == '~')
            e += "~0";
        else if (c == '/')
            e += "~1";
        else
            e += c;
    }
    keys_.push_back(e);
}
void LoadContext::push(std::size_t index) {
    keys_.push_back(std::to_string(index));
}
void LoadContext::pop() {
    keys_.pop_back();
}

void LoadContext::error(const std::string& message) {
    AssetProblem p;
    p.file = file_;
    p.jsonPath = pointer();
    p.message = message;
    // Line numbers come from the source text of the file being read (if it was a file).
    if (!file_.empty())
        if (const std::string* text = source_->sourceText(file_))
            p.line = lineOfJsonPointer(*text, p.jsonPath);
    problems_.push_back(std::move(p));
}

void LoadContext::errorAt(const std::string& key, const std::string& message) {
    PathScope s(*this, key);
    error(message);
}

SceneObject* LoadContext::resolvePath(const std::string& path) const {
    if (!path.empty() && path[0] == '/') return scene_->find(path);
    if (docRoot_) {
        if (path.empty() || path == ".") return docRoot_;
        return docRoot_->findChild(path);
    }
    return scene_->find(path);
}

void LoadContext::defer(std::function<void(LoadContext&)> fn) {
    deferred_.push_back({Location{file_, keys_, docRoot_}, std::move(fn)});
}

void LoadContext::runDeferred() {
    // Deferred work may defer more (a binding that needs another pass); run until none is left.
    while (!deferred_.empty()) {
        auto batch = std::move(deferred_);
        deferred_.clear();
        auto savedFile = file_;
        auto savedKeys = keys_;
        auto savedRoot = docRoot_;
        for (auto& [loc, fn] : batch) {
            file_ = loc.file;
            keys_ = loc.keys;
            docRoot_ = loc.docRoot;
            fn(*this);
        }
        file_ = savedFile;
        keys_ = savedKeys;
        docRoot_ = savedRoot;
    }
}

}  // namespace engine
