#pragma once
// A platform that sinks under its own weight, rests, is pushed back up and rests again, for as
// long as the stage exists. Its lamps run before and during each movement.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/sequence.h"

namespace engine {
class Registry;
class RigidBody;
class SceneObject;
}  // namespace engine

namespace game {

class ElevatorManager : public engine::Component {
  public:
    // A check waits this long; it resumes on the next frame after, so checks run once a frame.
    static constexpr double CHECK_WAIT = 0.01;
    static constexpr int CHECK_LIMIT = 1000;
    static constexpr int CHECKS_BEFORE_REST_TEST = 100;
    static constexpr float REST_SPEED = 0.01f;
    static constexpr float RISE_SPEED_LIMIT = 2.0f;

    float upPower = 50.0f;
    std::vector<engine::Ref<engine::SceneObject>> pato_ramps =
        std::vector<engine::Ref<engine::SceneObject>>(4);
    engine::Action OnDownEnd;
    engine::Action OnUpEnd;

    engine::Ref<engine::RigidBody> rbody;
    bool moveUp = false;

    void onCreate() override;
    void onStart() override;
    void onFixedUpdate() override;
    void onDestroy() override;

    void paramp_sw(bool sw);
    engine::Sequence moving();

    static void registerType(engine::Registry& r);

  private:
    float speed() const;
    void setKinematic(bool on);
    bool cycleRunning_ = false;
};

}  // namespace game
