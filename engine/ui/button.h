#pragma once
// A button: onPress when a touch begins on it, onRelease when that touch ends (wherever it
// ends: held buttons rely on it), onClick when it ends over the button while still pressable.
#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace engine {

class Button : public Selectable {
  public:
    Event<> onClick;
    Event<> onPress;
    Event<> onRelease;

    void pointerDown(std::int64_t pointer, glm::vec2 canvasPoint) override;
    void pointerUp(std::int64_t pointer, glm::vec2 canvasPoint, bool inside) override;
    void pointerCancel(std::int64_t pointer) override;

    void setInteractable(bool on) { interactable = on; }

    static void registerType(Registry& r);
};

}  // namespace engine
