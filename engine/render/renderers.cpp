#include "engine/render/renderers.h"

#include "engine/reflect/registry.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"

namespace engine {

void ModelRenderer::registerType(Registry& r) {
    r.add<ModelRenderer>("ModelRenderer")
        .field("model", &ModelRenderer::model)
        .field("color", &ModelRenderer::color)
        .field("castShadows", &ModelRenderer::castShadows)
        .field("overrideMaterial", &ModelRenderer::overrideMaterial)
        .field("material", &ModelRenderer::material);
}

void PrimitiveRenderer::registerType(Registry& r) {
    r.add<PrimitiveRenderer>("PrimitiveRenderer")
        .field("shape", &PrimitiveRenderer::shape)
        .field("size", &PrimitiveRenderer::size)
        .field("radius", &PrimitiveRenderer::radius)
        .field("color", &PrimitiveRenderer::color)
        .field("material", &PrimitiveRenderer::material)
        .field("castShadows", &PrimitiveRenderer::castShadows);
}

void DirectionalLight::registerType(Registry& r) {
    r.add<DirectionalLight>("DirectionalLight")
        .field("color", &DirectionalLight::color)
        .field("intensity", &DirectionalLight::intensity)
        .field("shadows", &DirectionalLight::shadows)
        .field("shadowStrength", &DirectionalLight::shadowStrength)
        .field("shadowSoftness", &DirectionalLight::shadowSoftness);
}

void registerRenderTypes(Registry& r) {
    r.addEnum<geometry::Shape>("Shape", {{"box", 0},
                                         {"roundedBox", 1},
                                         {"sphere", 2},
                                         {"capsule", 3},
                                         {"cylinder", 4},
                                         {"cone", 5},
                                         {"torus", 6}});
    r.addEnum<Material>("Material", {{"matte", 0}, {"plastic", 1}, {"metal", 2}, {"glass", 3}});
    Camera::registerType(r);
    RenderTexture::registerType(r);
    ModelRenderer::registerType(r);
    PrimitiveRenderer::registerType(r);
    DirectionalLight::registerType(r);
}

}  // namespace engine
