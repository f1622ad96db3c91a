/*
 * Advances the animators and particle effects of the current and the persistent scene by one
 * frame, first gathering pointers and then stepping them. The kind of each component type is
 * remembered between frames, so the dynamic casts run once per type.
 */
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
            for (auto& c : o.components()) {
                if (c->destroyed()) continue;
                Component& comp = *c;
                // typeid on a reference yields the object's real class, so a subclass gets its own
                // entry. The cached kind is what makes the static_casts below valid.
                auto [it, added] = kinds_.try_emplace(&typeid(comp), Kind::Other);
                if (added) {
                    if (dynamic_cast<Animator*>(&comp))
                        it->second = Kind::Animator;
                    else if (dynamic_cast<ParticleEffect*>(&comp))
                        it->second = Kind::Particles;
                }
                if (it->second == Kind::Animator)
                    animators.push_back(static_cast<Animator*>(&comp));
                else if (it->second == Kind::Particles)
                    effects.push_back(static_cast<ParticleEffect*>(&comp));
            }
            return true;
        });
    // Tested here as well as gathered above, because an earlier animator's events may have
    // switched this one off.
    for (Animator* a : animators)
        if (a->isActiveAndEnabled()) a->advance(float(dt));
    // Effects run after the animators, so they see this frame's animated state.
    for (ParticleEffect* p : effects)
        if (p->isActiveAndEnabled()) p->simulate(float(dt));
}

void registerAnimTypes(Registry& r) {
    Animator::registerType(r);
    ParticleEffect::registerType(r);
}

}  // namespace engine
