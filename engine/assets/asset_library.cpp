/*
 * Turns JSON files under the assets root into scene objects. Parsed files are cached by relative
 * path, and entries are walked recursively: readObject creates an object or a template instance,
 * and applyEntry sets its keys and returns to readObject for children. One LoadContext goes
 * through the whole walk with the current file, key path and problems, so a load carries on past a
 * bad entry and reports its problems together. A build holds the engine's creation, reads, runs
 * the deferred work and releases creation, and only then throws or activates. checkAll sends the
 * same readers into scratch scenes without activating anything.
 */
#include "engine/assets/asset_library.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/reflect/json_text.h"
#include "engine/reflect/registry.h"

namespace engine {
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {
// applyEntry reports a key that is not in this set before it reaches its own branches, so a key
// handled there must be listed here too.
const std::set<std::string> kEntryKeys = {"name",     "tag",      "active",     "position",
                                          "rotation", "scale",    "components", "children",
                                          "template", "overrides"};

// Runs a read; an exception other than an asset error (a wrong-typed value deep in a file
// a codec reads) becomes a problem at the current location instead of ending the load.
template <class F>
void readGuarded(LoadContext& ctx, F&& read) {
    // An AssetError brings problems that already carry their own place, so they are added
    // unchanged. Another exception has only a message and gets the context's current location.
    try {
        read();
    } catch (const AssetError& e) {
        for (auto& p : e.problems()) ctx.add(p);
    } catch (const std::exception& e) {
        ctx.error(e.what());
    }
}

// The checks of a component's class and its bases, run once the load has set its references.
void addChecks(LoadContext& ctx, Component& comp, const ClassInfo& info) {
    // Walks from the class up through its bases first, so that a component with no checks queues
    // nothing.
    bool any = false;
    for (const ClassInfo* c = &info; c; c = c->base) any = any || !c->checks.empty();
    if (!any) return;
    Ref<Component> ref(&comp);
    // The check runs later, when the component may be gone, hence the Ref and the test on it. The
    // class info is captured by reference and must outlive the load.
    ctx.check([ref, &info](LoadContext& c) {
        if (!ref) return;
        // An empty string means the check found nothing wrong. The class's own checks run before
        // those of its bases.
        for (const ClassInfo* ci = &info; ci; ci = ci->base)
            for (auto& check : ci->checks)
                if (std::string problem = check(*ref); !problem.empty()) c.error(problem);
    });
}

// Restores where a load reads from when a template's own tree is done (or fails).
class LocationGuard {
  public:
    explicit LocationGuard(LoadContext& ctx)
        : ctx_(ctx), file_(ctx.file()), root_(ctx.documentRoot()) {
        // Location keys restart at the template file's top.
        while (!ctx.pointer().empty()) {
            // The pointer is taken apart from its end and each key goes in front: "/objects/3"
            // yields "3", then "objects", and keys_ ends as objects, 3.
            keys_.insert(keys_.begin(), ctx.pointer().substr(ctx.pointer().rfind('/') + 1));
            ctx.pop();
        }
    }
    ~LocationGuard() {
        while (!ctx_.pointer().empty()) ctx_.pop();
        // The keys go back outermost first, in the same form in which they were cut from the
        // pointer.
        for (auto& k : keys_) ctx_.pushRaw(k);
        ctx_.setFile(file_);
        ctx_.setDocumentRoot(root_);
    }
    // A copy's destructor would restore the location a second time, at some other moment.
    LocationGuard(const LocationGuard&) = delete;
    LocationGuard& operator=(const LocationGuard&) = delete;

  private:
    LoadContext& ctx_;
    std::string file_;
    SceneObject* root_;
    std::vector<std::string> keys_;
};

// The fields an asset may set.
std::string settingList(const ClassInfo& ci) {
    // Used in the unknown-field message. Two settings a and b give "a, b"; state fields are left
    // out because applyEntry refuses them.
    std::string s;
    for (auto* f : ci.allFields())
        if (f->kind == FieldKind::Setting) s += (s.empty() ? "" : ", ") + f->name;
    return s.empty() ? "none" : s;
}
}  // namespace

AssetLibrary::AssetLibrary(fs::path root) : root_(std::move(root)) {}

AssetLibrary& AssetLibrary::of(Engine& engine) {
    // The folder is chosen when the library is made; once it is stored as a service, a later
    // change of assetsDir has no effect.
    if (AssetLibrary* lib = engine.service<AssetLibrary>()) return *lib;
    const fs::path& configured = engine.config().assetsDir;
    auto& lib = engine.setService(
        std::make_unique<AssetLibrary>(configured.empty() ? defaultRoot() : configured));
    engine.setSceneSource(&lib);
    return lib;
}

fs::path AssetLibrary::defaultRoot() {
    // On Linux this link names the running program. If it can't be read, the search starts in the
    // current directory and skips the installed layout, which needs the program's name.
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    fs::path dir = ec ? fs::current_path() : exe.parent_path();
    // A folder counts only if it has a scenes subfolder, so an unrelated "assets" folder does not
    // stop the search. The error_code overload answers false for a missing path instead of
    // throwing.
    auto isAssets = [](const fs::path& p) {
        std::error_code e;
        return fs::is_directory(p / "scenes", e);
    };
    // Installed: bin/NAME beside share/NAME/assets.
    fs::path shared = dir / ".." / "share" / exe.filename() / "assets";
    if (!ec && isAssets(shared)) return shared;
    // From /b/build/tests this tries /b/build/tests/assets, /b/build/assets, /b/assets and
    // /assets, and the nearest match wins.
    for (fs::path d = dir; !d.empty(); d = d.parent_path()) {
        if (isAssets(d / "assets")) return d / "assets";
        // The file system's root is its own parent, so without this test the climb would never
        // end.
        if (d == d.parent_path()) break;
    }
    // Nothing was found, so this path may not exist; json() then reports the full path of the file
    // it could not open.
    return dir / "assets";
}

int AssetLibrary::lineOf(const std::string& file, const std::string& pointer) {
    // The line index is built on the first question about a file and kept. A result of 0 means
    // that there is no text to look in.
    auto it = lines_.find(file);
    if (it == lines_.end()) {
        const std::string* text = sourceText(file);
        if (!text) return 0;
        it = lines_.emplace(file, JsonLineIndex(*text)).first;
    }
    return it->second.line(pointer);
}

const std::string* AssetLibrary::sourceText(const std::string& file) {
    // Lets error reporting ask about any file name: a missing or malformed file gives null here
    // instead of another AssetError. The returned pointer leads into the cached asset.
    if (!exists(file)) return nullptr;
    try {
        return &json(file).text;
    } catch (const AssetError&) {
        return nullptr;
    }
}

void AssetLibrary::prepareScene(const std::string& name) {
    // Only opens and parses, so a missing or malformed file throws before any object is made. Keys
    // and fields are checked later, in buildScene, which finds the parsed file in the cache.
    json("scenes/" + name + ".json");
}

SceneObject* AssetLibrary::instantiate(const std::string& templateName, Scene& scene,
                                       SceneObject* parent) {
    return instantiate(templ(templateName), scene, parent);
}

fs::path AssetLibrary::fullPath(const std::string& rel) const {
    return root_ / rel;
}

bool AssetLibrary::exists(const std::string& rel) const {
    // A cached file counts as existing without a look at the disk, even if it has been removed
    // since.
    if (cache_.count(rel)) return true;
    std::error_code ec;
    return fs::is_regular_file(fullPath(rel), ec);
}

const JsonAsset& AssetLibrary::json(const std::string& rel) {
    // Callers keep references and pointers to the result. They stay valid because the map holds
    // each asset by unique_ptr and entries are not erased.
    if (auto it = cache_.find(rel); it != cache_.end()) return *it->second;
    // Asset names never leave the assets folder.
    fs::path norm = fs::path(rel).lexically_normal();
    // The test needs the normalized path: "a/../../b" becomes "../b" and is refused, while
    // "a/../b" becomes "b" and passes.
    if (norm.is_absolute() || (!norm.empty() && *norm.begin() == ".."))
        throw AssetError({{rel, 0, "", "asset paths must stay inside the assets folder"}});
    std::ifstream in(fullPath(rel), std::ios::binary);
    if (!in) throw AssetError({{rel, 0, "", "missing asset file " + fullPath(rel).string()}});
    std::stringstream ss;
    ss << in.rdbuf();
    auto asset = std::make_unique<JsonAsset>();
    asset->file = rel;
    asset->text = ss.str();
    // If parsing throws, the asset has not been cached yet. checkAll relies on this to tell which
    // files failed to parse.
    asset->json = parseJsonText(asset->text, rel);
    auto& ref = *asset;
    cache_[rel] = std::move(asset);
    return ref;
}

const TemplateAsset& AssetLibrary::templ(const std::string& name) {
    if (auto it = templates_.find(name); it != templates_.end()) return *it->second;
    const JsonAsset& src = json("templates/" + name + ".json");
    auto t = std::make_unique<TemplateAsset>();
    t->name = name;
    // Points into the JSON cache, whose assets keep their address. The shape of the root is not
    // checked until buildTemplateRoot.
    t->source = &src;
    auto& ref = *t;
    templates_[name] = std::move(t);
    return ref;
}

// Applies the keys of an entry (a full entry, or an override of a template instance) to obj.
void AssetLibrary::applyEntry(const Json& entry, LoadContext& ctx, SceneObject& obj,
                              bool isOverride) {
    // nlohmann::json iterates object keys in sorted order, so their order in the file does not
    // matter: children are built before components, and override paths are looked up after both.
    for (auto& [key, value] : entry.items()) {
        PathScope s(ctx, key);
        if (!kEntryKeys.count(key)) {
            ctx.error("unknown key \"" + key +
                      "\" (an object has name, tag, active, position, rotation, scale, components, "
                      "children, template, overrides)");
            continue;
        }
        if (key == "name") {
            // Reading starts from the object's present value, so a codec that leaves the variable
            // alone changes nothing. The keys below work the same way.
            std::string n = obj.name();
            FieldCodec<std::string>::read(value, n, ctx);
            obj.setName(n);
        } else if (key == "tag") {
            std::string t = obj.tag();
            FieldCodec<std::string>::read(value, t, ctx);
            obj.setTag(t);
        } else if (key == "active") {
            bool a = obj.activeSelf();
            FieldCodec<bool>::read(value, a, ctx);
            obj.setActive(a);
        } else if (key == "position") {
            glm::vec3 p = obj.localPosition();
            FieldCodec<glm::vec3>::read(value, p, ctx);
            obj.setLocalPosition(p);
        } else if (key == "rotation") {
            glm::quat q = obj.localRotation();
            FieldCodec<glm::quat>::read(value, q, ctx);
            obj.setLocalRotation(q);
        } else if (key == "scale") {
            glm::vec3 sc = obj.localScale();
            // A single number scales all axes alike: 2 gives (2, 2, 2).
            if (value.is_number())
                sc = glm::vec3(value.get<float>());
            else
                FieldCodec<glm::vec3>::read(value, sc, ctx);
            obj.setLocalScale(sc);
        } else if (key == "components") {
            if (!value.is_array()) {
                ctx.error("expected an array of components, found " + describeJson(value));
                continue;
            }
            for (std::size_t i = 0; i < value.size(); ++i) {
                PathScope ci(ctx, i);
                const Json& c = value[i];
                if (!c.is_object() || !c.contains("class") || !c["class"].is_string()) {
                    ctx.error("expected a component {\"class\": \"Name\", fields...}, found " +
                              describeJson(c));
                    continue;
                }
                std::string cls = c["class"].get<std::string>();
                const ClassInfo* info = Registry::get().find(cls);
                // A class that is registered without a create function can't be made from an asset
                // and is reported like an unknown one.
                if (!info || !info->create) {
                    PathScope cs(ctx, "class");
                    ctx.error("unknown component class \"" + cls + "\"");
                    continue;
                }
                Component* comp = nullptr;
                // An override changes the first component of exactly this class, not of a derived
                // one, and adds a component only if there is none. A full entry adds one for each
                // item, so it can hold two of the same class.
                if (isOverride)
                    for (auto& existing : obj.components())
                        if (existing->classInfo() == info) {
                            comp = existing.get();
                            break;
                        }
                bool created = !comp;
                if (created) comp = obj.addComponent(Registry::get().create(cls));
                for (auto& [fname, fval] : c.items()) {
                    if (fname == "class") continue;
                    PathScope fs(ctx, fname);
                    // Handled ahead of the field lookup because it is set through the component
                    // itself, not through a registered field.
                    if (fname == "enabled") {
                        bool en = comp->enabled();
                        FieldCodec<bool>::read(fval, en, ctx);
                        comp->setEnabled(en);
                        continue;
                    }
                    const FieldInfo* fi = info->field(fname);
                    if (!fi) {
                        ctx.error("unknown field \"" + fname + "\" of " + cls +
                                  " (settings: " + settingList(*info) + ")");
                        continue;
                    }
                    if (fi->kind == FieldKind::State) {
                        ctx.error("\"" + fname + "\" is run-time state, not a setting of " + cls);
                        continue;
                    }
                    // Before C++20 a lambda can't capture a structured binding, so the value gets
                    // a plain reference first.
                    const Json& fieldValue = fval;
                    readGuarded(ctx, [&] { fi->read(*comp, fieldValue, ctx); });
                }
                // A component reused by an override had its checks queued when the template
                // created it. They run after the overrides are applied and so see the final
                // values.
                if (created) addChecks(ctx, *comp, *info);
            }
        } else if (key == "children") {
            if (!value.is_array()) {
                ctx.error("expected an array of objects, found " + describeJson(value));
                continue;
            }
            for (std::size_t i = 0; i < value.size(); ++i) {
                PathScope ci(ctx, i);
                // In an override these children are added to the ones the template made; they
                // replace none.
                readObject(value[i], ctx, &obj);
            }
        } else if (key == "overrides") {
            if (!isOverride || !value.is_object()) {
                ctx.error(isOverride
                              ? "expected an object of child paths, found " + describeJson(value)
                              : "overrides belong to an object made from a template");
                continue;
            }
            for (auto& [path, sub] : value.items()) {
                PathScope ps(ctx, path);
                // An empty path or "." means the object itself. With {"Head": {"scale": 2}}, the
                // child Head of the instance gets the scale (2, 2, 2).
                SceneObject* target = (path.empty() || path == ".") ? &obj : obj.findChild(path);
                if (!target) {
                    ctx.error("no child \"" + path + "\" in this template instance");
                    continue;
                }
                if (!sub.is_object()) {
                    ctx.error("expected an object entry, found " + describeJson(sub));
                    continue;
                }
                // The child's entry is again an override, so it may hold overrides of its own,
                // with paths that start at that child.
                applyEntry(sub, ctx, *target, true);
            }
        }
        // "template" is handled by readObject.
    }
}

SceneObject* AssetLibrary::readObject(const Json& entry, LoadContext& ctx, SceneObject* parent) {
    if (!entry.is_object()) {
        ctx.error("expected an object entry, found " + describeJson(entry));
        return nullptr;
    }
    Scene& scene = ctx.scene();
    if (entry.contains("template")) {
        const Json& tv = entry["template"];
        if (!tv.is_string()) {
            ctx.errorAt("template", "expected a template name, found " + describeJson(tv));
            return nullptr;
        }
        std::string name = tv.get<std::string>();
        const TemplateAsset* tmpl = nullptr;
        try {
            tmpl = &templ(name);
        } catch (const AssetError& e) {
            PathScope s(ctx, "template");
            // A missing file gets a short message at the entry that names it. For a file that
            // exists but can't be read, the text of each inner problem is repeated at that same
            // place.
            if (!exists("templates/" + name + ".json"))
                ctx.error("missing template \"" + name + "\" (no file templates/" + name +
                          ".json)");
            else
                for (auto& p : e.problems()) ctx.error(p.text());
            return nullptr;
        }
        // Tested before the location switches to the template's file, so the message points at the
        // entry that closes the circle. If A holds a B and B holds an A, building_ is A, B when
        // the second A is refused.
        if (std::find(building_.begin(), building_.end(), name) != building_.end()) {
            ctx.errorAt("template", "template \"" + name + "\" includes itself");
            return nullptr;
        }
        // Build the template's own tree with its own file and document root.
        SceneObject* root = nullptr;
        {
            // The guard must end before the overrides are applied: they stand in the including
            // file, and their problems must be located there.
            LocationGuard guard(ctx);
            ctx.setFile(tmpl->source->file);
            root = buildTemplateRoot(*tmpl, ctx, parent);
        }
        if (!root) return nullptr;
        // What remains of the entry, such as its name or position, is laid over the finished
        // template root. "template" is removed from a copy because the cached JSON must stay
        // unchanged.
        Json overrides = entry;
        overrides.erase("template");
        applyEntry(overrides, ctx, *root, true);
        return root;
    }
    // When the count is refused, neither this object nor its children are created.
    if (!ctx.countObject()) return nullptr;
    // A name of the wrong type leaves "Object" here; applyEntry then passes the value to the
    // string codec.
    std::string name = "Object";
    if (entry.contains("name") && entry["name"].is_string())
        name = entry["name"].get<std::string>();
    SceneObject* obj = scene.createObject(name, parent);
    applyEntry(entry, ctx, *obj, false);
    return obj;
}

SceneObject* AssetLibrary::buildTemplateRoot(const TemplateAsset& tmpl, LoadContext& ctx,
                                             SceneObject* parent) {
    // instantiate and checkAll come here without passing readObject's test.
    if (std::find(building_.begin(), building_.end(), tmpl.name) != building_.end()) {
        ctx.error("template \"" + tmpl.name + "\" includes itself");
        return nullptr;
    }
    // Stops long chains that never repeat a name: with 32 templates under construction, the next
    // one is refused.
    if (building_.size() >= 32) {
        ctx.error("templates nested more than 32 deep at \"" + tmpl.name + "\"");
        return nullptr;
    }
    building_.push_back(tmpl.name);
    // Takes the name off on every return and on an exception. A name left behind would make the
    // next build of that template look like one that includes itself.
    struct Pop {
        std::vector<std::string>& v;
        ~Pop() { v.pop_back(); }
    } pop{building_};
    const Json& root = tmpl.source->json;
    if (!root.is_object()) {
        ctx.error("a template file holds one object entry, found " + describeJson(root));
        return nullptr;
    }
    SceneObject* obj = nullptr;
    if (root.contains("template")) {
        obj = readObject(root, ctx, parent);  // a template made from another one
    } else {
        if (!ctx.countObject()) return nullptr;
        // "prizes/Bear" gives "Bear". Without a slash, rfind returns npos, adding 1 wraps to 0,
        // and the whole name is kept.
        std::string name = tmpl.name.substr(tmpl.name.rfind('/') + 1);
        if (root.contains("name") && root["name"].is_string())
            name = root["name"].get<std::string>();
        obj = ctx.scene().createObject(name, parent);
        // Set before the entry is read, so that its fields are read with this instance as document
        // root and not the one around it.
        ctx.setDocumentRoot(obj);
        applyEntry(root, ctx, *obj, false);
    }
    // Needed for a template made from another one, since the inner guard has put the earlier root
    // back. In instantiate and checkAll no guard undoes this, so it still holds when the deferred
    // work runs.
    if (obj) ctx.setDocumentRoot(obj);
    return obj;
}

void AssetLibrary::readScene(const JsonAsset& src, LoadContext& ctx) {
    const Json& j = src.json;
    if (!j.is_object()) {
        ctx.error("a scene file is an object with \"settings\" and \"objects\", found " +
                  describeJson(j));
        return;
    }
    for (auto& [key, value] : j.items()) {
        PathScope s(ctx, key);
        if (key == "settings") {
            if (!value.is_object()) {
                ctx.error("expected an object, found " + describeJson(value));
                continue;
            }
            // Goes through the registered checks, not the file's keys, so a setting with no
            // registered check is stored without comment.
            for (auto& [name, check] : Registry::get().sceneSettings())
                if (value.contains(name)) {
                    PathScope ns(ctx, name);
                    const Json& setting = value[name];
                    const Registry::SettingsCheck& fn = check;
                    readGuarded(ctx, [&] { fn(setting, ctx); });
                }
            ctx.scene().setSettings(value);
        } else if (key == "objects") {
            if (!value.is_array()) {
                ctx.error("expected an array of objects, found " + describeJson(value));
                continue;
            }
            for (std::size_t i = 0; i < value.size(); ++i) {
                PathScope is(ctx, i);
                // A null parent makes each entry a root of the scene. A null result needs no
                // handling here, as the remaining entries are still read.
                readObject(value[i], ctx, nullptr);
            }
        } else {
            ctx.error("unknown key \"" + key + "\" (a scene has settings, objects)");
        }
    }
}

void AssetLibrary::buildScene(const std::string& name, Scene& scene) {
    const JsonAsset& src = json("scenes/" + name + ".json");
    Engine& engine = scene.engine();
    LoadContext ctx(*this, scene);
    ctx.setFile(src.file);
    engine.holdCreation();
    readScene(src, ctx);
    // Waits until every object has been read, because the checks queued by addChecks expect
    // references to be set.
    ctx.runDeferred();
    // Comes before the throw, so that a load with reported problems does not leave creation held.
    engine.releaseCreation(nullptr);
    if (ctx.failed()) throw AssetError(ctx.problems());
    // Taken first: a root's creation hooks may move it to the surviving scene.
    std::vector<SceneObject*> roots;
    for (int i = 0; i < scene.rootCount(); ++i) roots.push_back(scene.root(i));
    // Activating one root can switch off or destroy a later one, so each is tested just before its
    // turn.
    for (SceneObject* r : roots)
        if (r->activeSelf() && !r->destroyed()) engine.activationChanged(*r, true);
}

SceneObject* AssetLibrary::instantiate(const TemplateAsset& tmpl, Scene& scene,
                                       SceneObject* parent) {
    Engine& engine = scene.engine();
    LoadContext ctx(*this, scene);
    ctx.setFile(tmpl.source->file);
    engine.holdCreation();
    SceneObject* root = buildTemplateRoot(tmpl, ctx, parent);
    ctx.runDeferred();
    engine.releaseCreation(nullptr);
    if (ctx.failed()) {
        // Removes the partly built instance, so the caller gets either a whole one or the
        // exception. The root is null if the build stopped before creating it.
        if (root) root->destroy();
        throw AssetError(ctx.problems());
    }
    // The instance may hang under an inactive parent, so its own flag is not enough here, unlike
    // for the roots in buildScene.
    if (root && root->activeInHierarchy()) engine.activationChanged(*root, true);
    return root;
}

std::vector<AssetProblem> AssetLibrary::checkAll(Engine& engine) {
    std::vector<AssetProblem> all;
    // Turns whatever a step throws into list entries, so that one bad file does not end the check
    // of the others.
    auto collect = [&](const std::string& rel, const std::function<void()>& fn) {
        try {
            fn();
        } catch (const AssetError& e) {
            all.insert(all.end(), e.problems().begin(), e.problems().end());
        } catch (const std::exception& e) {
            all.push_back({rel, 0, "", e.what()});
        }
    };
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::end(it); ++it)
        if (it->is_regular_file() && it->path().extension() == ".json")
            files.push_back(fs::relative(it->path(), root_).generic_string());
    // Directory iteration has no fixed order; sorting keeps the report the same from run to run.
    std::sort(files.begin(), files.end());
    for (auto& rel : files) {
        // Every JSON file must at least parse.
        collect(rel, [&] { json(rel); });
    }
    for (auto& rel : files) {
        bool isScene = rel.rfind("scenes/", 0) == 0;
        bool isTemplate = rel.rfind("templates/", 0) == 0;
        if (!isScene && !isTemplate) continue;
        std::string stem = rel.substr(rel.find('/') + 1);
        // Drops the five characters of ".json": "templates/prizes/Bear.json" becomes
        // "prizes/Bear", the form that templ expects.
        stem = stem.substr(0, stem.size() - 5);
        if (!cache_.count(rel)) continue;  // did not parse: reported above
        // Each file gets an empty scene of its own, so objects from one can't affect the check of
        // the next.
        Scene scratch(engine, "check");
        engine.holdCreation();
        LoadContext ctx(*this, scratch);
        ctx.setFile(rel);
        if (isScene) {
            collect(rel, [&] {
                readScene(json(rel), ctx);
                ctx.runDeferred();
            });
        } else {
            collect(rel, [&] {
                buildTemplateRoot(templ(stem), ctx, nullptr);
                ctx.runDeferred();
            });
        }
        // Always reached, since collect catches what the readers throw. activationChanged is not
        // called, so the check does not activate what it built.
        engine.releaseCreation(nullptr);
        // Problems recorded in the context are not thrown here, so they are gathered apart from
        // those collect caught.
        all.insert(all.end(), ctx.problems().begin(), ctx.problems().end());
    }
    // The same problem reached through several files is reported once.
    std::vector<AssetProblem> unique;
    std::set<std::string> seen;
    // A bad field in a template used by two scenes turns up three times with the same text,
    // because locations restart at the template's file; the first is kept.
    for (auto& p : all)
        if (seen.insert(p.text()).second) unique.push_back(p);
    return unique;
}

}  // namespace engine
