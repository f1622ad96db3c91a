#include "engine/assets/asset_library.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/reflect/registry.h"

namespace engine {
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {
const std::set<std::string> kEntryKeys = {"name",     "tag",      "active",     "position",
                                          "rotation", "scale",    "components", "children",
                                          "template", "overrides"};

int lineOfOffset(const std::string& text, std::size_t offset) {
    offset = std::min(offset, text.size());
    return 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(offset), '\n'));
}

// The fields an asset may set.
std::string settingList(const ClassInfo& ci) {
    std::string s;
    for (auto* f : ci.allFields())
        if (f->kind == FieldKind::Setting) s += (s.empty() ? "" : ", ") + f->name;
    return s.empty() ? "none" : s;
}
}  // namespace

AssetLibrary::AssetLibrary(fs::path root) : root_(std::move(root)) {}

AssetLibrary& AssetLibrary::of(Engine& engine) {
    if (AssetLibrary* lib = engine.service<AssetLibrary>()) return *lib;
    const fs::path& configured = engine.config().assetsDir;
    auto& lib = engine.setService(
        std::make_unique<AssetLibrary>(configured.empty() ? defaultRoot() : configured));
    engine.setSceneSource(&lib);
    return lib;
}

fs::path AssetLibrary::defaultRoot() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    fs::path dir = ec ? fs::current_path() : exe.parent_path();
    auto isAssets = [](const fs::path& p) {
        std::error_code e;
        return fs::is_directory(p / "scenes", e);
    };
    // Installed: bin/NAME beside share/NAME/assets.
    fs::path shared = dir / ".." / "share" / exe.filename() / "assets";
    if (!ec && isAssets(shared)) return shared;
    for (fs::path d = dir; !d.empty(); d = d.parent_path()) {
        if (isAssets(d / "assets")) return d / "assets";
        if (d == d.parent_path()) break;
    }
    return dir / "assets";
}

const std::string* AssetLibrary::sourceText(const std::string& file) {
    if (!exists(file)) return nullptr;
    try {
        return &json(file).text;
    } catch (const AssetError&) {
        return nullptr;
    }
}

void AssetLibrary::prepareScene(const std::string& name) {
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
    if (cache_.count(rel)) return true;
    std::error_code ec;
    return fs::is_regular_file(fullPath(rel), ec);
}

const JsonAsset& AssetLibrary::json(const std::string& rel) {
    if (auto it = cache_.find(rel); it != cache_.end()) return *it->second;
    // Asset names never leave the assets folder.
    fs::path norm = fs::path(rel).lexically_normal();
    if (norm.is_absolute() || (!norm.empty() && *norm.begin() == ".."))
        throw AssetError({{rel, 0, "", "asset paths must stay inside the assets folder"}});
    std::ifstream in(fullPath(rel), std::ios::binary);
    if (!in) throw AssetError({{rel, 0, "", "missing asset file " + fullPath(rel).string()}});
    std::stringstream ss;
    ss << in.rdbuf();
    auto asset = std::make_unique<JsonAsset>();
    asset->file = rel;
    asset->text = ss.str();
    try {
        asset->json = Json::parse(asset->text, nullptr, true, true);
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        if (auto p = what.find("]: "); p != std::string::npos) what = what.substr(p + 3);
        throw AssetError({{rel, lineOfOffset(asset->text, e.byte > 0 ? e.byte - 1 : 0), "",
                           "malformed JSON: " + what}});
    }
    auto& ref = *asset;
    cache_[rel] = std::move(asset);
    return ref;
}

const TemplateAsset& AssetLibrary::templ(const std::string& name) {
    if (auto it = templates_.find(name); it != templates_.end()) return *it->second;
    const JsonAsset& src = json("templates/" + name + ".json");
    auto t = std::make_unique<TemplateAsset>();
    t->name = name;
    t->source = &src;
    auto& ref = *t;
    templates_[name] = std::move(t);
    return ref;
}

// Applies the keys of an entry (a full entry, or an override of a template instance) to obj.
void AssetLibrary::applyEntry(const Json& entry, LoadContext& ctx, SceneObject& obj,
                              bool isOverride) {
    for (auto& [key, value] : entry.items()) {
        PathScope s(ctx, key);
        if (!kEntryKeys.count(key)) {
            ctx.error("unknown key \"" + key +
                      "\" (an object has name, tag, active, position, rotation, scale, components, "
                      "children, template, overrides)");
            continue;
        }
        if (key == "name") {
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
                if (!info || !info->create) {
                    PathScope cs(ctx, "class");
                    ctx.error("unknown component class \"" + cls + "\"");
                    continue;
                }
                Component* comp = nullptr;
                if (isOverride)
                    for (auto& existing : obj.components())
                        if (existing->classInfo() == info) {
                            comp = existing.get();
                            break;
                        }
                if (!comp) comp = obj.addComponent(Registry::get().create(cls));
                for (auto& [fname, fval] : c.items()) {
                    if (fname == "class") continue;
                    PathScope fs(ctx, fname);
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
                    fi->read(*comp, fval, ctx);
                }
            }
        } else if (key == "children") {
            if (!value.is_array()) {
                ctx.error("expected an array of objects, found " + describeJson(value));
                continue;
            }
            for (std::size_t i = 0; i < value.size(); ++i) {
                PathScope ci(ctx, i);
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
                SceneObject* target = (path.empty() || path == ".") ? &obj : obj.findChild(path);
                if (!target) {
                    ctx.error("no child \"" + path + "\" in this template instance");
                    continue;
                }
                if (!sub.is_object()) {
                    ctx.error("expected an object entry, found " + describeJson(sub));
                    continue;
                }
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
            if (!exists("templates/" + name + ".json"))
                ctx.error("missing template \"" + name + "\" (no file templates/" + name +
                          ".json)");
            else
                for (auto& p : e.problems()) ctx.error(p.text());
            return nullptr;
        }
        // Build the template's own tree with its own file and document root.
        std::string savedFile = ctx.file();
        SceneObject* savedRoot = ctx.documentRoot();
        ctx.setFile(tmpl->source->file);
        SceneObject* root = buildTemplateRoot(*tmpl, ctx, parent);
        ctx.setFile(savedFile);
        ctx.setDocumentRoot(savedRoot);
        if (!root) return nullptr;
        Json overrides = entry;
        overrides.erase("template");
        applyEntry(overrides, ctx, *root, true);
        return root;
    }
    std::string name = "Object";
    if (entry.contains("name") && entry["name"].is_string())
        name = entry["name"].get<std::string>();
    SceneObject* obj = scene.createObject(name, parent);
    applyEntry(entry, ctx, *obj, false);
    return obj;
}

SceneObject* AssetLibrary::buildTemplateRoot(const TemplateAsset& tmpl, LoadContext& ctx,
                                             SceneObject* parent) {
    // Location keys restart at the template file's top.
    std::vector<std::string> savedKeys;
    while (!ctx.pointer().empty()) {
        savedKeys.insert(savedKeys.begin(), ctx.pointer().substr(ctx.pointer().rfind('/') + 1));
        ctx.pop();
    }
    if (++templateDepth_ > 32) {
        ctx.error("template \"" + tmpl.name + "\" includes itself");
        --templateDepth_;
        for (auto& k : savedKeys) ctx.pushRaw(k);
        return nullptr;
    }
    const Json& root = tmpl.source->json;
    SceneObject* obj = nullptr;
    if (!root.is_object()) {
        ctx.error("a template file holds one object entry, found " + describeJson(root));
    } else {
        std::string name = tmpl.name.substr(tmpl.name.rfind('/') + 1);
        if (root.contains("name") && root["name"].is_string())
            name = root["name"].get<std::string>();
        if (root.contains("template")) {
            obj = readObject(root, ctx, parent);  // a template made from another one
        } else {
            obj = ctx.scene().createObject(name, parent);
            ctx.setDocumentRoot(obj);
            applyEntry(root, ctx, *obj, false);
        }
        if (obj) ctx.setDocumentRoot(obj);
    }
    --templateDepth_;
    for (auto& k : savedKeys) ctx.pushRaw(k);
    return obj;
}

void AssetLibrary::buildScene(const std::string& name, Scene& scene) {
    const JsonAsset& src = json("scenes/" + name + ".json");
    Engine& engine = scene.engine();
    LoadContext ctx(*this, scene);
    ctx.setFile(src.file);
    const Json& j = src.json;
    engine.holdCreation();
    if (!j.is_object()) {
        ctx.error("a scene file is an object with \"settings\" and \"objects\", found " +
                  describeJson(j));
    } else {
        for (auto& [key, value] : j.items()) {
            PathScope s(ctx, key);
            if (key == "settings") {
                if (value.is_object())
                    scene.setSettings(value);
                else
                    ctx.error("expected an object, found " + describeJson(value));
            } else if (key == "objects") {
                if (!value.is_array()) {
                    ctx.error("expected an array of objects, found " + describeJson(value));
                    continue;
                }
                for (std::size_t i = 0; i < value.size(); ++i) {
                    PathScope is(ctx, i);
                    readObject(value[i], ctx, nullptr);
                }
            } else {
                ctx.error("unknown key \"" + key + "\" (a scene has settings, objects)");
            }
        }
    }
    ctx.runDeferred();
    engine.releaseCreation(nullptr);
    if (ctx.failed()) throw AssetError(ctx.problems());
    // Taken first: a root's creation hooks may move it to the surviving scene.
    std::vector<SceneObject*> roots;
    for (int i = 0; i < scene.rootCount(); ++i) roots.push_back(scene.root(i));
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
        if (root) root->destroy();
        throw AssetError(ctx.problems());
    }
    if (root && root->activeInHierarchy()) engine.activationChanged(*root, true);
    return root;
}

std::vector<AssetProblem> AssetLibrary::checkAll(Engine& engine) {
    std::vector<AssetProblem> all;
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
        stem = stem.substr(0, stem.size() - 5);
        if (!cache_.count(rel)) continue;  // did not parse: reported above
        Scene scratch(engine, "check");
        engine.holdCreation();
        LoadContext ctx(*this, scratch);
        ctx.setFile(rel);
        if (isScene) {
            collect(rel, [&] {
                const Json& j = json(rel).json;
                if (j.contains("objects") && j["objects"].is_array()) {
                    PathScope s(ctx, "objects");
                    for (std::size_t i = 0; i < j["objects"].size(); ++i) {
                        PathScope is(ctx, i);
                        readObject(j["objects"][i], ctx, nullptr);
                    }
                }
                ctx.runDeferred();
            });
        } else {
            collect(rel, [&] {
                buildTemplateRoot(templ(stem), ctx, nullptr);
                ctx.runDeferred();
            });
        }
        engine.releaseCreation(nullptr);
        all.insert(all.end(), ctx.problems().begin(), ctx.problems().end());
    }
    // The same problem reached through several files is reported once.
    std::vector<AssetProblem> unique;
    std::set<std::string> seen;
    for (auto& p : all)
        if (seen.insert(p.text()).second) unique.push_back(p);
    return unique;
}

}  // namespace engine
