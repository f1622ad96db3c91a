#pragma once
// A dropdown list: entries in order, the selected index, a caption showing the selected entry,
// and an open list the player scrolls and picks from. onValueChanged gets the new index on
// every change of index, also one made by code (setValue).
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace engine {

class Text;

class Dropdown : public Selectable {
  public:
    std::vector<std::string> options;
    Ref<Text> captionText;
    Event<int> onValueChanged;

    // The open list.
    float itemHeight = 96.0f;
    int maxVisibleItems = 6;
    int fontSize = 40;
    glm::vec4 listColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 itemTextColor{0.133f, 0.133f, 0.231f, 1.0f};
    glm::vec4 selectedColor{1.0f, 0.478f, 0.349f, 0.25f};

    int value() const { return value_; }
    // Clamped to the entries (when there are any); raises onValueChanged if the index changes.
    void setValue(int index);
    void setValueWithoutNotify(int index);
    void addOption(const std::string& text) { options.push_back(text); }
    void addOptions(const std::vector<std::string>& texts);
    // Empties the list; the index stays until it is set again.
    void clearOptions() { options.clear(); }
    // Shows the selected entry in the caption.
    void refreshShownValue();
    std::string shownText() const;

    bool isOpen() const { return open_; }
    void show();
    void hide() { open_ = false; }

    // The open list's rectangle in canvas units below (or, without room, above) the element
    // whose canvas-space bounds are given, and the item at a canvas point (-1: none).
    struct ListRect {
        glm::vec2 min{0.0f}, max{0.0f};
    };
    ListRect listRect(glm::vec2 boundsMin, glm::vec2 boundsMax) const;
    int itemAt(const ListRect& list, glm::vec2 canvasPoint) const;
    // Scroll offset of the open list in canvas units (0: the first entry at the top).
    float scroll() const { return scroll_; }
    void setScroll(float s);
    float maxScroll() const;

    void pointerUp(std::int64_t pointer, glm::vec2 canvasPoint, bool inside) override;
    // The caption shows the selected entry from the first frame on.
    void onStart() override { refreshShownValue(); }
    void onDisable() override;

    static void registerType(Registry& r);

  private:
    int value_ = 0;
    bool open_ = false;
    float scroll_ = 0.0f;
};

}  // namespace engine
