#pragma once
// A particle effect: a burst and/or a stream of small billboards with a lifetime, start speed
// in a cone, gravity, and size and colour over their life. It starts when its object is
// activated and advances only while it is active. On a canvas, units are canvas units (y up);
// elsewhere world units, drawn facing the camera.
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/enum_names.h"

namespace engine {

class Registry;
struct Sprite;

CLAW_ENUM(ParticleShape, Circle, Square, Star, Sprite);

struct Particle {
    glm::vec3 position{0.0f};  // world units; relative to the object if !worldSpace or on a canvas
    glm::vec3 velocity{0.0f};
    float age = 0, lifetime = 1;
    float rotation = 0, spin = 0;  // degrees, degrees per second
    glm::vec4 startColor{1.0f};
};

class ParticleEffect : public Component {
  public:
    int burst = 30;         // particles at the start
    float rate = 0.0f;      // particles per second while emitting
    float duration = 0.0f;  // seconds of emission after the burst
    bool loop = false;      // emit again after each duration
    float lifetime = 1.0f;
    float lifetimeRandom = 0.25f;  // fraction of the lifetime
    float speedMin = 200.0f, speedMax = 400.0f;
    glm::vec3 direction{0.0f, 1.0f, 0.0f};  // in the object's space
    float spread = 180.0f;                  // half-angle of the cone, degrees
    glm::vec3 gravity{0.0f, -600.0f, 0.0f};
    float drag = 0.0f;  // fraction of speed lost per second
    float startSize = 24.0f, endSize = 0.0f;
    glm::vec4 startColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
    // When set, each particle starts with one of these (times endColor's ratio over life).
    std::vector<glm::vec4> colors;
    float spinMin = 0.0f, spinMax = 0.0f;
    ParticleShape shape = ParticleShape::Circle;
    std::shared_ptr<const Sprite> sprite;
    bool playOnEnable = true;
    bool worldSpace = true;
    int maxParticles = 1000;
    // A one-shot effect spawned from a template removes its object once its last particle is gone.
    bool destroyWhenDone = false;

    void play();
    void stop();  // stops emitting; live particles finish
    void clear();
    bool emitting() const { return emitting_; }
    bool alive() const { return emitting_ || !particles_.empty(); }
    const std::vector<Particle>& particles() const { return particles_; }

    // Colour and size of a particle now.
    glm::vec4 colorOf(const Particle& p) const;
    float sizeOf(const Particle& p) const;
    // A particle's position in world (or canvas) units.
    glm::vec3 worldPosition(const Particle& p) const;
    // Canvas effects keep their particles relative to the emitter's pivot.
    bool onCanvas() const { return onCanvas_; }

    // Advances by dt seconds (the animation module calls it for active effects).
    void simulate(float dt);

    void onEnable() override;

    static void registerType(Registry& r);

  private:
    void emit(int count);
    std::vector<Particle> particles_;
    bool emitting_ = false;
    bool onCanvas_ = false;
    float emitTime_ = 0, emitCarry_ = 0;
};

}  // namespace engine
