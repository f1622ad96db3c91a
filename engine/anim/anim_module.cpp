#include "engine/anim/anim_module.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/ui/particle_effect.h"

namespace engine {

void AnimModule::lateUpdate(double dt) {
    if (!engine_) return;
    // Collect first: animation events may create, move or deactivate objects.
    std::vector<Animator*> animators;
    std::vector<ParticleEffect*> effects;
    for (Scene* s : {&engine_->scene(), &engine_->persistentScene()})
        s->visit(false, [&](const SceneObject& o) {
            for (auto* a : o.getComponents<Animator>()) animators.push_back(a);
            for (auto* p : o.getComponents<ParticleEffect>()) effects.push_back(p);
            return true;
        });
    for (Animator* a : animators)
        if (a->isActiveAndEnabled()) a->advance(float(dt));
    for (ParticleEffect* p : effects)
        if (p->isActiveAndEnabled()) p->simulate(float(dt));
}

void registerAnimTypes(Registry& r) {
    Animator::registerType(r);
    ParticleEffect::registerType(r);
}

}  // namespace engine
