/*
 * Fills three dropdowns, turns their indexes into a birth year, month and day, and lets the player
 * confirm once all three are chosen. onCreate records where the lists stand, then onStart fills
 * them and reorders them for languages other than Japanese. A change of year or month rebuilds the
 * day list before the button is tested again. Confirming sets the static year, saves it and tells
 * the menu.
 */
#include "game/AgeConfirmManager.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/rect_transform.h"
#include "game/DataManager.h"
#include "game/GameManager.h"
#include "game/MenuManager.h"

namespace game {

namespace {
// Takes index 0 in each list, so a value of 0 means that nothing is chosen yet.
constexpr const char* kNone = "---";
constexpr int kFirstYear = 1900;
}  // namespace

// The places are read before initDialog moves anything. The swap there overwrites the lists' own
// positions, so it needs these copies.
void AgeConfirmManager::onCreate() {
    if (dropdown_yeaer) {
        leftPos = dropdown_yeaer->object().position();
        leftPlace_ = placeOf(dropdown_yeaer->object());
    }
    if (dropdown_mon) {
        centerPos = dropdown_mon->object().position();
        centerPlace_ = placeOf(dropdown_mon->object());
    }
    if (dropdown_day) {
        rightPos = dropdown_day->object().position();
        rightPlace_ = placeOf(dropdown_day->object());
    }
}

void AgeConfirmManager::onStart() {
    initDialog();
}

void AgeConfirmManager::initDialog() {
    // OnValueChanged_yeaer counts back from this same value, so it must not change once the year
    // list is filled.
    nowYear = engine().now().year();
    if (dropdown_yeaer) {
        dropdown_yeaer->setValue(0);
        dropdown_yeaer->addOption(kNone);
        for (int y = nowYear; y >= kFirstYear; --y) dropdown_yeaer->addOption(std::to_string(y));
        dropdown_yeaer->refreshShownValue();
    }
    const bool ja = GameManager::IsJapanese();
    if (dropdown_mon) {
        dropdown_mon->setValue(0);
        dropdown_mon->addOption(kNone);
        for (int m = 1; m <= 12; ++m)
            dropdown_mon->addOption(ja ? std::to_string(m) : MONTH_NAMES[std::size_t(m - 1)]);
        dropdown_mon->refreshShownValue();
    }
    if (dropdown_day) {
        // Set before the rebuild, because initDayDropDown reads the current index and carries it
        // over.
        dropdown_day->setValue(0);
        initDayDropDown();
        dropdown_day->refreshShownValue();
    }
    if (ok_button) ok_button->setInteractable(false);
    // Moving needs all three lists: each takes a place that another one leaves, so a partial move
    // could put two in one spot.
    if (!ja && dropdown_yeaer && dropdown_mon && dropdown_day) {
        // Month, day, year from left to right.
        place(dropdown_mon->object(), leftPos, leftPlace_);
        place(dropdown_day->object(), centerPos, centerPlace_);
        place(dropdown_yeaer->object(), rightPos, rightPlace_);
    }
}

// Without a RectTransform the result keeps ui false, and place() then falls back to the world
// position.
AgeConfirmManager::Place AgeConfirmManager::placeOf(const engine::SceneObject& o) {
    Place p;
    if (auto* rt = o.getComponent<engine::RectTransform>())
        p = {true, rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition};
    return p;
}

void AgeConfirmManager::place(engine::SceneObject& o, const glm::vec3& world, const Place& p) {
    // A UI element keeps its place through its rectangle: the layout pass writes positions.
    if (auto* rt = o.getComponent<engine::RectTransform>(); rt && p.ui) {
        rt->anchorMin = p.anchorMin;
        rt->anchorMax = p.anchorMax;
        rt->pivot = p.pivot;
        rt->anchoredPosition = p.anchoredPosition;
        return;
    }
    o.setPosition(world);
}

int AgeConfirmManager::dayCount(int year, int month) {
    if (year <= 0 || month <= 0) return 31;
    switch (month) {
        case 4:
        case 6:
        case 9:
        case 11:
            return 30;
        case 2: {
            // Both century rules matter within the list's range: 1900 has 28 days in February,
            // 2000 has 29.
            const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
            return leap ? 29 : 28;
        }
        default:
            return 31;
    }
}

void AgeConfirmManager::initDayDropDown() {
    if (!dropdown_day) return;
    // Read before the list is emptied, then capped to the new length. With day 31 chosen, a switch
    // to February 2023 gives min(31, 28), so day 28; index 0 stays 0.
    const int index = dropdown_day->value();
    dropdown_day->clearOptions();
    const int days = dayCount(selectYaer, selectMon);
    dropdown_day->addOption(kNone);
    for (int d = 1; d <= days; ++d) dropdown_day->addOption(std::to_string(d));
    // A change of index tells OnValueChanged_day, so the chosen day follows.
    dropdown_day->setValue(std::min(index, days));
    dropdown_day->refreshShownValue();
}

void AgeConfirmManager::OnValueChanged_yeaer(int value) {
    // The newest year sits at index 1. With nowYear 2024, value 1 gives 2024 and value 25 gives
    // 2000.
    selectYaer = value == 0 ? 0 : nowYear - value + 1;
    initDayDropDown();
    setOkButtonEnable();
}

void AgeConfirmManager::OnValueChanged_mon(int value) {
    // The placeholder at index 0 makes the index equal the month number, in either language.
    selectMon = value;
    initDayDropDown();
    setOkButtonEnable();
}

void AgeConfirmManager::OnValueChanged_day(int value) {
    selectDay = value;
    setOkButtonEnable();
}

void AgeConfirmManager::setOkButtonEnable() {
    if (ok_button) ok_button->setInteractable(selectYaer > 0 && selectMon > 0 && selectDay > 0);
}

void AgeConfirmManager::OnClickOkButton() {
    // Born in Y, a player is 18 or over all through Y + 19, whatever the birthday.
    ad_able_yaer = selectYaer + 19;
    // Comes after the assignment, since neither this call nor the menu's is handed the year.
    DataManager::SaveAdYear();
    if (menuMng)
        if (auto* menu = menuMng->getComponent<MenuManager>()) menu->OnFinishAgeCofirm();
}

void AgeConfirmManager::registerType(engine::Registry& r) {
    r.add<AgeConfirmManager>("AgeConfirmManager")
        .setting<&AgeConfirmManager::dropdown_yeaer>()
        .setting<&AgeConfirmManager::dropdown_mon>()
        .setting<&AgeConfirmManager::dropdown_day>()
        .setting<&AgeConfirmManager::ok_button>()
        .setting<&AgeConfirmManager::menuMng>()
        .state<&AgeConfirmManager::nowYear>()
        .state<&AgeConfirmManager::selectYaer>()
        .state<&AgeConfirmManager::selectMon>()
        .state<&AgeConfirmManager::selectDay>()
        .state<&AgeConfirmManager::leftPos>()
        .state<&AgeConfirmManager::centerPos>()
        .state<&AgeConfirmManager::rightPos>()
        .method<&AgeConfirmManager::OnValueChanged_yeaer>()
        .method<&AgeConfirmManager::OnValueChanged_mon>()
        .method<&AgeConfirmManager::OnValueChanged_day>()
        .method<&AgeConfirmManager::OnClickOkButton>()
        .method<&AgeConfirmManager::setOkButtonEnable>()
        .staticField("ad_able_yaer", &ad_able_yaer);
}

}  // namespace game
