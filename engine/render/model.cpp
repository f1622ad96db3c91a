/*
 * Turns a model's JSON tree into a flat list of parts and hands it out as a shared, read-only
 * Model. Reading a model field calls loadModel, which looks in the cache first and otherwise has
 * parseModel walk the document. readPart recurses with the parent's matrix, so a parent stands
 * before its children in the list. Problems gather in a context of the model's own and are then
 * copied to the caller's; a model whose context has failed is dropped whole.
 */
#include "engine/render/model.h"

#include <glm/gtc/matrix_transform.hpp>
#include <map>

#include "engine/assets/asset_library.h"

namespace engine {

namespace {

// Adds a ModelPart when there is a shape, then recurses into the children with this part's matrix.
// A bad value is reported and reading goes on, so one load can list several mistakes; the caller
// has to check ctx before it uses the result.
void readPart(const nlohmann::json& j, const glm::mat4& parent, Model& model, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.error("expected a part object, found " + describeJson(j));
        return;
    }
    // A key read further down must also stand in this list, or using it is reported as an error.
    static const char* known[] = {"name",  "shape", "size",     "radius",  "position", "rotation",
                                  "scale", "color", "material", "shadows", "children", "detail"};
    for (auto& [key, value] : j.items()) {
        bool ok = false;
        for (const char* k : known) ok = ok || key == k;
        if (!ok) ctx.errorAt(key, "unknown part key \"" + key + "\"");
    }
    glm::vec3 position(0.0f), scale(1.0f);
    // The glm constructor takes w first, so this is the identity rotation.
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    if (j.contains("position")) {
        PathScope s(ctx, "position");
        FieldCodec<glm::vec3>::read(j["position"], position, ctx);
    }
    if (j.contains("rotation")) {
        PathScope s(ctx, "rotation");
        FieldCodec<glm::quat>::read(j["rotation"], rotation, ctx);
    }
    if (j.contains("scale")) {
        PathScope s(ctx, "scale");
        // A single number scales the three axes alike.
        if (j["scale"].is_number())
            scale = glm::vec3(j["scale"].get<float>());
        else
            FieldCodec<glm::vec3>::read(j["scale"], scale, ctx);
    }
    // Gives parent * translate * rotate * scale: a point is scaled first and moved last. With
    // position [0, 1, 0] and scale 2 here, a child at [0, 1, 0] lands at y = 1 + 2 * 1 = 3.
    glm::mat4 m = glm::translate(parent, position) * glm::mat4_cast(rotation);
    m = glm::scale(m, scale);

    // The name, size, colour and other looks are read only inside this block; on a part without a
    // shape those keys are accepted but have no effect.
    if (j.contains("shape")) {
        ModelPart part;
        part.transform = m;
        if (j.contains("name")) {
            PathScope s(ctx, "name");
            FieldCodec<std::string>::read(j["name"], part.name, ctx);
        }
        {
            PathScope s(ctx, "shape");
            // A value that is no string becomes nullopt too, so a wrong type and an unknown name
            // end in the same error.
            auto shape = j["shape"].is_string()
                             ? geometry::shapeFromName(j["shape"].get<std::string>())
                             : std::nullopt;
            if (shape)
                part.shape.shape = *shape;
            else
                ctx.error(
                    "expected box, roundedBox, sphere, capsule, cylinder, cone or torus, found " +
                    describeJson(j["shape"]));
        }
        if (j.contains("size")) {
            PathScope s(ctx, "size");
            if (j["size"].is_number())
                part.shape.size = glm::vec3(j["size"].get<float>());
            else
                FieldCodec<glm::vec3>::read(j["size"], part.shape.size, ctx);
        }
        if (j.contains("radius")) {
            PathScope s(ctx, "radius");
            FieldCodec<float>::read(j["radius"], part.shape.radius, ctx);
        }
        if (j.contains("detail")) {
            PathScope s(ctx, "detail");
            FieldCodec<int>::read(j["detail"], part.shape.detail, ctx);
        }
        if (j.contains("color")) {
            PathScope s(ctx, "color");
            FieldCodec<glm::vec4>::read(j["color"], part.color, ctx);
        }
        if (j.contains("material")) {
            PathScope s(ctx, "material");
            auto mat = j["material"].is_string()
                           ? materialFromName(j["material"].get<std::string>())
                           : std::nullopt;
            if (mat)
                part.material = *mat;
            else
                ctx.error("expected matte, plastic, metal or glass, found " +
                          describeJson(j["material"]));
        }
        // Has to follow the material, which sets the default: glass casts no shadow, the others
        // do. An explicit "shadows" then replaces it, though the renderer still leaves glass out
        // of the shadow casters.
        part.castShadows = part.material != Material::glass;
        if (j.contains("shadows")) {
            PathScope s(ctx, "shadows");
            FieldCodec<bool>::read(j["shadows"], part.castShadows, ctx);
        }
        model.parts.push_back(std::move(part));
    }
    // Children inherit m with its scale, whether or not this part had a shape. The size is not in
    // m, so it does not stretch them.
    if (j.contains("children")) {
        PathScope s(ctx, "children");
        const auto& children = j["children"];
        if (!children.is_array()) {
            ctx.error("expected an array of parts, found " + describeJson(children));
            return;
        }
        for (std::size_t i = 0; i < children.size(); ++i) {
            PathScope c(ctx, i);
            readPart(children[i], m, model, ctx);
        }
    }
}

}  // namespace

// On problems this still returns what could be read, possibly an empty model; ctx.failed() tells
// whether it may be used.
Model parseModel(const std::string& name, const nlohmann::json& doc, LoadContext& ctx) {
    Model model;
    model.name = name;
    // The tests must stay in this order: operator[] on a const json needs an object that holds the
    // key.
    if (!doc.is_object() || !doc.contains("parts") || !doc["parts"].is_array()) {
        ctx.error("expected {\"parts\": [...]}");
        return model;
    }
    PathScope s(ctx, "parts");
    for (std::size_t i = 0; i < doc["parts"].size(); ++i) {
        PathScope p(ctx, i);
        readPart(doc["parts"][i], glm::mat4(1.0f), model, ctx);
    }
    return model;
}

// Only a successful load enters the cache. A failed one is read again, and reported again, at the
// next call.
std::shared_ptr<const Model> loadModel(const std::string& name, LoadContext& ctx) {
    // One cache per assets folder; models never change while the game runs.
    static std::map<std::pair<std::string, std::string>, std::shared_ptr<const Model>> cache;
    // The root is part of the key, so two assets folders can each have a model of the same name.
    auto key = std::pair{AssetLibrary::of(ctx).root().string(), name};
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    std::string file = "models/" + name + ".json";
    // A subfolder is fine: "props/crate" becomes models/props/crate.json. Any ".." is refused,
    // even inside a longer name such as "a..b".
    if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) {
        ctx.error("expected a model name inside models/, found \"" + name + "\"");
        return nullptr;
    }
    if (!AssetLibrary::of(ctx).exists(file)) {
        ctx.error("no model \"" + name + "\" (" + file + ")");
        return nullptr;
    }
    // A context of its own gives problems the model's file, and keeps own.failed() from answering
    // for errors the caller's ctx already held.
    LoadContext own(AssetLibrary::of(ctx), ctx.scene());
    own.setFile(file);
    Model model;
    try {
        model = parseModel(name, AssetLibrary::of(ctx).json(file).json, own);
    } catch (const AssetError& e) {
        for (auto& p : e.problems()) ctx.error("in model: " + p.text());
        return nullptr;
    }
    if (own.failed()) {
        for (auto& p : own.problems()) ctx.error("in model: " + p.text());
        return nullptr;
    }
    auto shared = std::make_shared<const Model>(std::move(model));
    cache[key] = shared;
    return shared;
}

// Null clears the field. A wrong type or a model that fails to load leaves v as it was, with the
// problem in ctx.
void FieldCodec<std::shared_ptr<const Model>>::read(const nlohmann::json& j,
                                                    std::shared_ptr<const Model>& v,
                                                    LoadContext& ctx) {
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    if (!j.is_string()) {
        ctx.error("expected a model name, found " + describeJson(j));
        return;
    }
    if (auto m = loadModel(j.get<std::string>(), ctx)) v = std::move(m);
}

// The name is the one loadModel was given, so reading the written value finds the same model
// again.
nlohmann::json FieldCodec<std::shared_ptr<const Model>>::write(
    const std::shared_ptr<const Model>& v) {
    return v ? nlohmann::json(v->name) : nlohmann::json(nullptr);
}

}  // namespace engine
