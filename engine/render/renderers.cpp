#include "engine/render/renderers.h"

#include "engine/reflect/registry.h"
#include "engine/render/camera.h"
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
    Camera::registerType(r);
    RenderTexture::registerType(r);
    ModelRenderer::registerType(r);
    PrimitiveRenderer::registerType(r);
    DirectionalLight::registerType(r);
}

}  // namespace engine
