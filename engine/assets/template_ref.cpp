/*
 * Turns a template name in JSON into a pointer to the library's template and back; a value that
 * cannot be read is reported to the load context and leaves the field as it was.
 */
#include "engine/assets/template_ref.h"

namespace engine {

void FieldCodec<const TemplateAsset*>::read(const nlohmann::json& j, const TemplateAsset*& v,
                                            LoadContext& ctx) {
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    if (!j.is_string()) {
        ctx.error("expected a template name, found " + describeJson(j));
        return;
    }
    std::string name = j.get<std::string>();
    // Asking first gives a missing file its own message with the path: "prizes/Bear" is looked for
    // as templates/prizes/Bear.json.
    if (!AssetLibrary::of(ctx).exists("templates/" + name + ".json")) {
        ctx.error("missing template \"" + name + "\" (no file templates/" + name + ".json)");
        return;
    }
    try {
        v = &AssetLibrary::of(ctx).templ(name);
    } catch (const AssetError& e) {
        ctx.error(e.what());
    }
}

nlohmann::json FieldCodec<const TemplateAsset*>::write(const TemplateAsset* v) {
    if (!v) return nullptr;
    return v->name;
}

}  // namespace engine
