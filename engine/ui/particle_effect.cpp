/*
 * Simulates a particle effect: emission appends to particles_, simulate() ages, moves and removes
 * the entries, and the const queries derive colour, size and position from one particle. play()
 * resets the emission clock and fires the burst; from then on simulate() drives the stream, the
 * loop and the end of emission. The space in which positions are stored is chosen at emission from
 * worldSpace and onCanvas_, and worldPosition() reads the same two flags, so changing either while
 * particles are alive would misplace them.
 */
#include "engine/ui/particle_effect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/reflect/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/sprite.h"

namespace engine {

void ParticleEffect::onEnable() {
    if (playOnEnable) play();
}

// Restarts from nothing: particles still alive from an earlier run are dropped, not left to
// finish.
void ParticleEffect::play() {
    particles_.clear();
    emitting_ = true;
    emitTime_ = 0;
    emitCarry_ = 0;
    emit(burst);
    // With neither duration nor loop the burst is the whole effect, so rate is not applied.
    if (duration <= 0 && !loop) emitting_ = false;
}

void ParticleEffect::stop() {
    emitting_ = false;
}

void ParticleEffect::clear() {
    particles_.clear();
    emitting_ = false;
}

// Adds up to count particles; those that would exceed maxParticles are dropped, not postponed.
void ParticleEffect::emit(int count) {
    Random& rnd = engine().random();
    // On a canvas the cone opens in the plane of the screen, and particles live relative to
    // the emitter (the layout places the emitter, possibly after the first burst).
    bool flat = onCanvas_ = object().getComponentInParent<Canvas>() != nullptr;
    // Normalising a zero vector would give NaN, so a zero direction means up.
    glm::vec3 dir = glm::length(direction) > 0 ? glm::normalize(direction) : glm::vec3(0, 1, 0);
    if (worldSpace && !flat) dir = object().transformDirection(dir);
    if (glm::length(dir) > 0) dir = glm::normalize(dir);
    // Flattening can leave almost nothing of a direction along z, hence the second fallback to up.
    if (flat) {
        dir.z = 0;
        dir = glm::length(dir) > 1e-4f ? glm::normalize(dir) : glm::vec3(0, 1, 0);
    }
    // Two axes across the cone's axis.
    glm::vec3 a = std::abs(dir.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
    // The helper axis a is never nearly parallel to dir, which would make this cross product
    // vanish. v needs no normalising, being the product of two perpendicular unit vectors.
    glm::vec3 u = glm::normalize(glm::cross(dir, a)), v = glm::cross(dir, u);
    float half = glm::radians(std::clamp(spread, 0.0f, 180.0f));
    glm::vec3 origin = worldSpace && !flat ? object().position() : glm::vec3(0.0f);
    for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) {
        Particle p;
        p.position = origin;
        glm::vec3 d;
        if (flat) {
            float ang = rnd.range(-half, half);
            glm::vec3 side = glm::normalize(glm::cross(glm::vec3(0, 0, 1), dir));
            d = dir * std::cos(ang) + side * std::sin(ang);
        } else {
            // Uniform over the spherical cap of the cone.
            float cosT = rnd.range(std::cos(half), 1.0f);
            // Rounding could push the difference just below zero, and its root would be NaN.
            float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
            float phi = rnd.range(0.0f, glm::two_pi<float>());
            d = dir * cosT + (u * std::cos(phi) + v * std::sin(phi)) * sinT;
        }
        p.velocity = d * rnd.range(speedMin, speedMax);
        // A lifetime of 1 with lifetimeRandom 0.25 gives 0.75 to 1.25 seconds. The floor keeps the
        // divisions by lifetime in colorOf() and sizeOf() away from zero.
        p.lifetime = std::max(0.01f, lifetime * (1 + rnd.range(-lifetimeRandom, lifetimeRandom)));
        p.spin = rnd.range(spinMin, spinMax);
        p.rotation = spinMin != spinMax ? rnd.range(0.0f, 360.0f) : 0.0f;
        // Relies on the integer range() excluding its upper bound, since size() is not a valid
        // index.
        p.startColor =
            colors.empty() ? startColor : colors[std::size_t(rnd.range(0, int(colors.size())))];
        particles_.push_back(p);
    }
}

void ParticleEffect::simulate(float dt) {
    if (dt <= 0) return;
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        // Drag 2 with dt 0.1 keeps 0.8 of the velocity. The clamp makes a long step stop the
        // particle instead of reversing it.
        if (drag > 0) p.velocity *= std::max(0.0f, 1 - drag * dt);
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
    }
    // Removal comes before emission, so new particles find room under maxParticles and first move
    // on the next step.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!emitting_) {
        if (destroyWhenDone && particles_.empty()) object().destroy();
        return;
    }
    emitTime_ += dt;
    if (rate > 0) {
        // The fraction is carried over: at rate 25 and dt 0.016 each step adds 0.4, so the third
        // step reaches 1.2, emits one and keeps 0.2.
        emitCarry_ += rate * dt;
        int n = int(emitCarry_);
        emitCarry_ -= float(n);
        emit(n);
    }
    if (emitTime_ >= duration) {
        if (loop && duration > 0) {
            // Keeps the overshoot so loops do not drift: 2.1 seconds into a duration of 2 becomes
            // 0.1. A step spanning several durations still fires one burst.
            emitTime_ = std::fmod(emitTime_, duration);
            emit(burst);
        } else {
            emitting_ = false;
        }
    }
}

glm::vec4 ParticleEffect::colorOf(const Particle& p) const {
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    // With a palette each particle keeps its colour and fades to endColor's alpha.
    glm::vec4 end = colors.empty() ? endColor : glm::vec4(glm::vec3(p.startColor), endColor.a);
    return glm::mix(p.startColor, end, t);
}

float ParticleEffect::sizeOf(const Particle& p) const {
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return startSize + (endSize - startSize) * t;
}

glm::vec3 ParticleEffect::worldPosition(const Particle& p) const {
    // Only the object's position is added here; its rotation and scale do not affect canvas
    // particles.
    if (onCanvas_) return object().position() + p.position;
    return worldSpace ? p.position : object().transformPoint(p.position);
}

void ParticleEffect::registerType(Registry& r) {
    r.add<ParticleEffect>("ParticleEffect")
        .setting<&ParticleEffect::burst>()
        .setting<&ParticleEffect::destroyWhenDone>()
        .setting<&ParticleEffect::rate>()
        .setting<&ParticleEffect::duration>()
        .setting<&ParticleEffect::loop>()
        .setting<&ParticleEffect::lifetime>()
        .setting<&ParticleEffect::lifetimeRandom>()
        .setting<&ParticleEffect::speedMin>()
        .setting<&ParticleEffect::speedMax>()
        .setting<&ParticleEffect::direction>()
        .setting<&ParticleEffect::spread>()
        .setting<&ParticleEffect::gravity>()
        .setting<&ParticleEffect::drag>()
        .setting<&ParticleEffect::startSize>()
        .setting<&ParticleEffect::endSize>()
        .setting<&ParticleEffect::startColor>()
        .setting<&ParticleEffect::endColor>()
        .setting<&ParticleEffect::colors>()
        .setting<&ParticleEffect::spinMin>()
        .setting<&ParticleEffect::spinMax>()
        .setting<&ParticleEffect::shape>()
        .setting<&ParticleEffect::sprite>()
        .setting<&ParticleEffect::playOnEnable>()
        .setting<&ParticleEffect::worldSpace>()
        .setting<&ParticleEffect::maxParticles>()
        .method<&ParticleEffect::play>()
        .method<&ParticleEffect::stop>();
}

}  // namespace engine
