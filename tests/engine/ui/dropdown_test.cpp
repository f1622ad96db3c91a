/*
 * Checks a dropdown's index, caption and open list, driven from code and by touch. The fixture
 * builds one dropdown and stores each index that onValueChanged reports in changes_, so tests can
 * compare the whole sequence of events. Touch tests first tap the element to open the list, then
 * work out a point inside it from listRect(). Indices count from zero, with "---" as entry 0 where
 * it is used.
 */
#include "engine/ui/dropdown.h"

#include "engine/ui/text.h"
#include "ui_fixture.h"

namespace {

using engine::Dropdown;
using engine::Text;

class Dropdowns : public UiFixture {
  protected:
    Dropdowns() {
        auto* o = element("Year", {540, 1500}, {400, 100});
        o->addComponent<engine::Image>();
        dd_ = o->addComponent<Dropdown>();
        auto* cap = element("Label", {200, 50}, {380, 100}, o);
        // The caption is a Text on a child object; the dropdown writes the chosen entry into it.
        dd_->captionText = cap->addComponent<Text>();
        dd_->onValueChanged.subscribe([this](int v) { changes_.push_back(v); });
    }
    Dropdown* dd_;
    std::vector<int> changes_;
};

TEST_F(Dropdowns, EveryIndexChangeFromCodeRaisesTheEvent) {
    dd_->addOptions({"---", "a", "b", "c"});
    dd_->setValue(2);
    dd_->setValue(2);   // no change
    dd_->setValue(9);   // clamped to the last entry
    dd_->setValue(-3);  // clamped to the first
    // Four entries give indices 0 to 3, so 9 becomes 3 and -3 becomes 0. The repeated 2 adds
    // nothing.
    EXPECT_EQ(changes_, (std::vector<int>{2, 3, 0}));
    dd_->setValueWithoutNotify(1);
    EXPECT_EQ(dd_->value(), 1);
    EXPECT_EQ(changes_.size(), 3u);
}

TEST_F(Dropdowns, RefreshShowsTheSelectedEntry) {
    dd_->addOptions({"---", "January", "February"});
    dd_->setValueWithoutNotify(2);
    // Neither adding options nor the silent set touches the caption; it waits for
    // refreshShownValue().
    EXPECT_EQ(dd_->captionText->text, "");
    dd_->refreshShownValue();
    EXPECT_EQ(dd_->captionText->text, "February");
}

TEST_F(Dropdowns, RefillingAShorterListMovesTheIndexWithAnEvent) {
    std::vector<std::string> days{"---"};
    for (int d = 1; d <= 31; ++d) days.push_back(std::to_string(d));
    dd_->addOptions(days);
    dd_->setValue(31);
    // Read before clearOptions(), so the choice does not depend on what clearing does to the
    // index.
    int remembered = dd_->value();
    dd_->clearOptions();
    dd_->addOptions(std::vector<std::string>(days.begin(), days.begin() + 29));  // 28 days
    dd_->setValue(std::min(remembered, 28));
    // Clearing and refilling raise no event of their own. Entry 0 is "---", so index and day match
    // and 31 is cut to 28.
    EXPECT_EQ(changes_, (std::vector<int>{31, 28}));
}

TEST_F(Dropdowns, TheOpenListIsPickedFromByTouch) {
    dd_->addOptions({"---", "a", "b", "c"});
    tap({540, 1500});
    ASSERT_TRUE(dd_->isOpen());
    glm::vec2 mn, mx;
    ui_->layout().node(&dd_->object())->bounds(mn, mx);
    auto list = dd_->listRect(mn, mx);
    // y grows upwards, so a list below the element has its top at or under the element's bottom
    // edge.
    EXPECT_LT(list.max.y, mn.y + 1e-3);  // below the element
    // The third entry ("b", index 2).
    glm::vec2 p{(list.min.x + list.max.x) / 2, list.max.y - dd_->itemHeight * 2.5f};
    tap(p);
    EXPECT_FALSE(dd_->isOpen());
    EXPECT_EQ(changes_, (std::vector<int>{2}));
    EXPECT_EQ(dd_->captionText->text, "b");
}

TEST_F(Dropdowns, TheOpenListScrollsByDragWithoutPicking) {
    for (int i = 0; i < 40; ++i) dd_->addOption(std::to_string(i));
    tap({540, 1500});
    ASSERT_TRUE(dd_->isOpen());
    glm::vec2 mn, mx;
    ui_->layout().node(&dd_->object())->bounds(mn, mx);
    auto list = dd_->listRect(mn, mx);
    glm::vec2 start{540, list.min.y + 20};
    // Taken after opening, so the check measures the drag alone.
    float before = dd_->scroll();
    ui_->pointerDown(2, start);
    frame();
    ui_->pointerMove(2, start + glm::vec2(0, 300));
    frame();
    ui_->pointerUp(2, start + glm::vec2(0, 300));
    frame();
    // The content follows the finger one to one: 300 units up add 300 to the scroll, and the
    // release picks no entry.
    EXPECT_NEAR(dd_->scroll(), before + 300, 1e-3);
    EXPECT_TRUE(dd_->isOpen());
    EXPECT_TRUE(changes_.empty());
    // A touch outside closes the list without a choice.
    tap({100, 100});
    EXPECT_FALSE(dd_->isOpen());
    EXPECT_TRUE(changes_.empty());
}

TEST_F(Dropdowns, ANonPressableListDoesNotOpen) {
    dd_->addOptions({"---", "a"});
    dd_->interactable = false;
    tap({540, 1500});
    EXPECT_FALSE(dd_->isOpen());
}

}  // namespace
