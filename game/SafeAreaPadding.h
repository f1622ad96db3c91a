#pragma once
// Fits a UI panel to the screen's safe area, less a strip at the bottom kept for the banner.
#include "engine/core/component.h"
#include "engine/core/screen.h"

namespace engine {
class Registry;
class RectTransform;
}  // namespace engine

namespace game {

class SafeAreaPadding : public engine::Component {
  public:
    engine::Ref<engine::RectTransform> _panel;
    engine::ScreenRect _lastSafeArea{};
    float adArea_height = 0.0f;

    void UpdateSafeArea();
    void SetAdHeight(float height);

    void onCreate() override;
    void onUpdate() override;

    static void registerType(engine::Registry& r);
};

}  // namespace game
