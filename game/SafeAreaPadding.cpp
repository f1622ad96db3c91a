/*
 * Turns the safe area from pixels into the panel's anchors, which are fractions of the screen. It
 * checks on every update but writes only when the area has changed or SetAdHeight has asked for
 * it.
 */
#include "game/SafeAreaPadding.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/rect_transform.h"

namespace game {

void SafeAreaPadding::onCreate() {
    _panel = object().getComponent<engine::RectTransform>();
    UpdateSafeArea();
}

void SafeAreaPadding::onUpdate() {
    UpdateSafeArea();
}

void SafeAreaPadding::UpdateSafeArea() {
    const engine::Screen* screen = engine::Screen::of(engine());
    // The sizes are divisors below, so a screen without a size yet is skipped.
    if (!screen || !_panel || screen->width() <= 0 || screen->height() <= 0) return;
    const engine::ScreenRect s = screen->safeArea();
    if (s == _lastSafeArea) return;
    _lastSafeArea = s;
    const float w = float(screen->width());
    const float h = float(screen->height());
    // Only the bottom edge is raised by the ad strip: on a screen 2000 high, with y 100 and a
    // strip of 200, the lower anchor is 300 / 2000 = 0.15.
    _panel->anchorMin = {s.x / w, (s.y + adArea_height) / h};
    _panel->anchorMax = {(s.x + s.width) / w, (s.y + s.height) / h};
}

void SafeAreaPadding::SetAdHeight(float height) {
    adArea_height = height;
    // Forgetting the last area makes the next update recompute the anchors even though the screen
    // is the same.
    _lastSafeArea = {};
}

void SafeAreaPadding::registerType(engine::Registry& r) {
    r.add<SafeAreaPadding>("SafeAreaPadding")
        .state<&SafeAreaPadding::adArea_height>()
        .method<&SafeAreaPadding::UpdateSafeArea>()
        .method<&SafeAreaPadding::SetAdHeight>();
}

}  // namespace game
