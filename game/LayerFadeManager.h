#pragma once
// The opacity fade of one UI layer, driving the group opacity on the layer's root object.
#include "engine/core/component.h"
#include "engine/core/enum_names.h"
#include "engine/core/event.h"

namespace engine {
class Registry;
class CanvasGroup;
}  // namespace engine

namespace game {

class LayerFadeManager : public engine::Component {
  public:
    CLAW_NESTED_ENUM(FADE_MODE, RUN_FADE_IN = 0, RUN_FADE_OUT = 1, NO_FADE = 2);

    engine::Action fadeEndAction;
    bool IsFeedActive = false;
    FADE_MODE fadeMode = FADE_MODE::NO_FADE;
    float fade_speed = 3.0f;
    float a_val = 0.0f;
    float a_addVal = 0.0f;

    void FadeIN(engine::Action EndAction);
    void FadeOUT(engine::Action EndAction);
    void stopFade();
    void setFadeSped(float setSpeed);

    void onCreate() override;
    void onUpdate() override;

    static void registerType(engine::Registry& r);

  private:
    void runFade(FADE_MODE mode);
    void fadeWork();
    void setOpacity(float a);

    // What the UI draws the layer with; the fade writes nothing else.
    engine::Ref<engine::CanvasGroup> group_;
};

}  // namespace game
