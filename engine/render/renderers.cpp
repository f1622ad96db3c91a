/*
 * Tells the registry which fields of the render components are settings, each given as a member
 * pointer, so a field left out of its chain here is not registered. registerRenderTypes is the way
 * in: it adds a check for a scene's "render" block, then registers the component types one after
 * another.
 */
#include "engine/render/renderers.h"

#include "engine/reflect/registry.h"
#include "engine/render/camera.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_texture.h"

namespace engine {

void ModelRenderer::registerType(Registry& r) {
    r.add<ModelRenderer>("ModelRenderer")
        .setting<&ModelRenderer::model>()
        .setting<&ModelRenderer::color>()
        .setting<&ModelRenderer::castShadows>()
        .setting<&ModelRenderer::overrideMaterial>()
        .setting<&ModelRenderer::material>();
}

void PrimitiveRenderer::registerType(Registry& r) {
    r.add<PrimitiveRenderer>("PrimitiveRenderer")
        .setting<&PrimitiveRenderer::shape>()
        .setting<&PrimitiveRenderer::size>()
        .setting<&PrimitiveRenderer::radius>()
        .setting<&PrimitiveRenderer::color>()
        .setting<&PrimitiveRenderer::material>()
        .setting<&PrimitiveRenderer::castShadows>();
}

void DirectionalLight::registerType(Registry& r) {
    r.add<DirectionalLight>("DirectionalLight")
        .setting<&DirectionalLight::color>()
        .setting<&DirectionalLight::intensity>()
        .setting<&DirectionalLight::shadows>()
        .setting<&DirectionalLight::shadowStrength>()
        .setting<&DirectionalLight::shadowSoftness>();
}

void registerRenderTypes(Registry& r) {
    // A scene's "render" settings: the same reading the renderer does, its problems reported.
    r.addSceneSettings("render", [](const nlohmann::json& v, LoadContext& ctx) {
        std::vector<std::string> problems;
        // The value is wrapped under "render" again because the reader takes it inside that
        // object. The settings it returns are dropped: this pass is run for its problems.
        RenderSettings::fromSceneSettings(nlohmann::json{{"render", v}}, &problems);
        for (const std::string& p : problems) {
            // Counts on the "/render/" prefix: substr throws when a problem is shorter than those
            // eight characters. "/render/sky: bad colour" becomes key "sky" and text "bad colour".
            std::string rest = p.substr(std::string("/render/").size());
            auto colon = rest.find(": ");
            std::string key = rest.substr(0, colon);
            // With no colon the whole rest serves as both key and text.
            std::string what = colon == std::string::npos ? rest : rest.substr(colon + 2);
            if (key.empty())
                ctx.error(what);
            else
                ctx.errorAt(key, what);
        }
    });
    Camera::registerType(r);
    RenderTexture::registerType(r);
    ModelRenderer::registerType(r);
    PrimitiveRenderer::registerType(r);
    DirectionalLight::registerType(r);
}

}  // namespace engine
