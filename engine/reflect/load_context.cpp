/*
 * Holds the state of one load: the current file, key path and document root, the problems found,
 * and work put off until later. Readers push and pop keys as they descend, so a problem can name
 * the JSON pointer and line of its value. Callbacks are queued with a snapshot of that position,
 * which runDeferred puts back before calling them; it restores the caller's own position at the
 * end.
 */
#include "engine/reflect/load_context.h"

#include "engine/core/scene.h"

namespace engine {

LoadContext::LoadContext(AssetSource& source, Scene& scene) : source_(&source), scene_(&scene) {}

std::string LoadContext::pointer() const {
    std::string p;
    for (auto& k : keys_) p += "/" + k;
    return p;
}

// Escapes the key so that pointer() can join keys with "/": "a/b~c" is stored as "a~1b~0c".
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
// Must match an earlier push, since pop_back on an empty vector is undefined.
void LoadContext::pop() {
    keys_.pop_back();
}

int AssetSource::lineOf(const std::string& file, const std::string& pointer) {
    const std::string* text = sourceText(file);
    return text ? lineOfJsonPointer(*text, pointer) : 0;
}

void LoadContext::error(const std::string& message) {
    // Tested here as well as in add(), so a full list costs no line lookup.
    if (problems_.size() >= kMaxProblems) {
        ++unlisted_;
        return;
    }
    AssetProblem p;
    p.file = file_;
    p.jsonPath = pointer();
    p.message = message;
    // Line numbers come from the source text of the file being read (if it was a file).
    if (!file_.empty()) p.line = source_->lineOf(file_, p.jsonPath);
    add(std::move(p));
}

void LoadContext::add(AssetProblem problem) {
    if (problems_.size() >= kMaxProblems) {
        ++unlisted_;
        return;
    }
    problems_.push_back(std::move(problem));
    // The 100th problem brings the notice with it, leaving 101 entries; the size is then past the
    // limit, so the notice is added once.
    if (problems_.size() == kMaxProblems)
        problems_.push_back(
            {file_, 0, "", "stopped listing problems after " + std::to_string(kMaxProblems)});
}

bool LoadContext::countObject() {
    if (++objects_ <= kMaxObjects) return true;
    // Only object 100001 reports; later ones just return false.
    if (objects_ == kMaxObjects + 1)
        error("this load makes more than " + std::to_string(kMaxObjects) +
              " objects (templates that include each other too often?)");
    return false;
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

void LoadContext::check(std::function<void(LoadContext&)> fn) {
    checks_.push_back({Location{file_, keys_, docRoot_}, std::move(fn)});
}

void LoadContext::runAt(const Location& loc, const std::function<void(LoadContext&)>& fn) {
    file_ = loc.file;
    keys_ = loc.keys;
    docRoot_ = loc.docRoot;
    try {
        fn(*this);
    } catch (const AssetError& e) {
        for (auto& p : e.problems()) add(p);
    } catch (const std::exception& e) {
        // fn may have moved the location before it threw, so it is set again to blame the value
        // that queued the work. Problems inside an AssetError keep their own locations.
        file_ = loc.file;
        keys_ = loc.keys;
        error(e.what());
    }
}

void LoadContext::runDeferred() {
    auto savedFile = file_;
    auto savedKeys = keys_;
    auto savedRoot = docRoot_;
    // Deferred work may defer more (a binding that needs another pass); run until none is
    // left, then the checks, which may see every reference set.
    while (!deferred_.empty() || !checks_.empty()) {
        std::vector<std::pair<Location, std::function<void(LoadContext&)>>> batch;
        // Callbacks may queue more while the batch runs; swapping it out first keeps this
        // iteration valid. Work deferred by a check runs before any newly queued checks.
        batch.swap(deferred_.empty() ? checks_ : deferred_);
        for (auto& [loc, fn] : batch) runAt(loc, fn);
    }
    file_ = savedFile;
    keys_ = savedKeys;
    docRoot_ = savedRoot;
}

}  // namespace engine
