#pragma once
// An element that takes touches: the topmost active, pressable one under a touch gets it.
#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class Registry;

class Selectable : public Component {
  public:
    // The pressable flag: a non-pressable element swallows touches but does nothing.
    bool interactable = true;
    // The pressed look: the element squashes slightly while a touch holds it.
    float pressedScale = 0.94f;

    bool pressed() const { return !holders_.empty(); }
    bool heldBy(std::int64_t pointer) const;

    // Touch routing (called by the UI module): a touch began on the element, moved, ended
    // (inside: over the element's rectangle), or was cancelled by the system.
    virtual void pointerDown(std::int64_t pointer, glm::vec2 canvasPoint);
    virtual void pointerMove(std::int64_t, glm::vec2, bool /*inside*/) {}
    virtual void pointerUp(std::int64_t pointer, glm::vec2 canvasPoint, bool inside);
    virtual void pointerCancel(std::int64_t pointer);

    void onDisable() override;
    void onDestroy() override;

    static void registerType(Registry& r);

  protected:
    // Removes the pointer; true if it was holding the element.
    bool releaseHolder(std::int64_t pointer);

  private:
    std::vector<std::int64_t> holders_;
};

}  // namespace engine
