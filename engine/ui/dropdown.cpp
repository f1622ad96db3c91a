/*
 * Keeps the selected index within the entries and does the geometry of the open list: where it
 * lies, how far it scrolls and which entry is under a point. A release by the holding pointer
 * opens the list through show(), which sets the scroll; listRect then gives the rectangle that
 * itemAt expects. Canvas y grows upwards here, while entries count downwards from the top of the
 * list.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/reflect/registry.h"
#include "engine/ui/text.h"

namespace engine {

// Leaves the caption alone, so a caller that wants it updated calls refreshShownValue itself. With
// no entries a non-negative index is kept as given.
void Dropdown::setValueWithoutNotify(int index) {
    if (!options.empty()) index = std::clamp(index, 0, int(options.size()) - 1);
    value_ = std::max(index, 0);
}

void Dropdown::setValue(int index) {
    int before = value_;
    setValueWithoutNotify(index);
    // Compares the clamped index: asking for 9 with 3 entries while 2 is selected changes nothing
    // and raises no event.
    if (value_ == before) return;
    refreshShownValue();
    onValueChanged(value_);
}

void Dropdown::addOptions(const std::vector<std::string>& texts) {
    options.insert(options.end(), texts.begin(), texts.end());
}

std::string Dropdown::shownText() const {
    if (value_ >= 0 && value_ < int(options.size())) return options[std::size_t(value_)];
    return "";
}

void Dropdown::refreshShownValue() {
    if (captionText) captionText->text = shownText();
}

void Dropdown::show() {
    if (options.empty()) return;
    open_ = true;
    // Open with the selected entry in view, near the middle.
    float visible = float(std::min(int(options.size()), std::max(maxVisibleItems, 1)));
    // With 20 entries, 6 visible, height 96 and entry 10 selected this is (10 - 2.5) * 96 = 720.
    // Near either end setScroll clamps it.
    setScroll((float(value_) - (visible - 1) / 2) * itemHeight);
}

Dropdown::ListRect Dropdown::listRect(glm::vec2 boundsMin, glm::vec2 boundsMax) const {
    int rows = std::min(int(options.size()), std::max(maxVisibleItems, 1));
    float h = float(rows) * itemHeight;
    ListRect r;
    r.min = {boundsMin.x, boundsMin.y - h};
    r.max = {boundsMax.x, boundsMin.y};
    // A lower edge at 200 with six rows of 96 would reach -376, so the list sits on the element's
    // top edge instead.
    if (r.min.y < 0) {  // no room below: open upwards
        r.min.y = boundsMax.y;
        r.max.y = boundsMax.y + h;
    }
    return r;
}

int Dropdown::itemAt(const ListRect& list, glm::vec2 p) const {
    if (p.x < list.min.x || p.x > list.max.x || p.y < list.min.y || p.y > list.max.y) return -1;
    // With the list top at 500, the point at 350 and a scroll of 96, this is 246, which lands in
    // entry 2.
    float fromTop = list.max.y - p.y + scroll_;
    int i = int(fromTop / itemHeight);
    return i >= 0 && i < int(options.size()) ? i : -1;
}

float Dropdown::maxScroll() const {
    int rows = std::min(int(options.size()), std::max(maxVisibleItems, 1));
    return std::max(0.0f, float(int(options.size()) - rows) * itemHeight);
}

void Dropdown::setScroll(float s) {
    scroll_ = std::clamp(s, 0.0f, maxScroll());
}

void Dropdown::pointerUp(std::int64_t pointer, glm::vec2 canvasPoint, bool inside) {
    // Asked before the base class handles the release, so the answer describes the press that is
    // ending.
    bool held = heldBy(pointer);
    Selectable::pointerUp(pointer, canvasPoint, inside);
    if (held && inside && interactable) show();
}

void Dropdown::onDisable() {
    Selectable::onDisable();
    open_ = false;
}

void Dropdown::registerType(Registry& r) {
    r.add<Dropdown>("Dropdown")
        .base<Selectable>()
        .setting<&Dropdown::options>()
        .setting<&Dropdown::value_>("value")
        .setting<&Dropdown::captionText>()
        .setting<&Dropdown::onValueChanged>()
        .setting<&Dropdown::itemHeight>()
        .setting<&Dropdown::maxVisibleItems>()
        .setting<&Dropdown::fontSize>()
        .setting<&Dropdown::listColor>()
        .setting<&Dropdown::itemTextColor>()
        .setting<&Dropdown::selectedColor>()
        .method<&Dropdown::setValue>()
        .method<&Dropdown::refreshShownValue>();
}

}  // namespace engine
