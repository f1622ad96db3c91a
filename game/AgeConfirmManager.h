#pragma once
// The age gate's dialog: year, month and day lists and a confirm button. The confirmed birth
// year gives the first calendar year in which the player counts as an adult, kept for the
// whole game and stored.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace engine {
class Registry;
class SceneObject;
class Dropdown;
class Button;
}  // namespace engine

namespace game {

class AgeConfirmManager : public engine::Component {
  public:
    engine::Ref<engine::Dropdown> dropdown_yeaer;
    engine::Ref<engine::Dropdown> dropdown_mon;
    engine::Ref<engine::Dropdown> dropdown_day;
    engine::Ref<engine::Button> ok_button;
    engine::Ref<engine::SceneObject> menuMng;
    int nowYear = 0;
    int selectYaer = 0;
    int selectMon = 0;
    int selectDay = 0;
    glm::vec3 leftPos{0.0f};
    glm::vec3 centerPos{0.0f};
    glm::vec3 rightPos{0.0f};

    // The first calendar year in which the player counts as an adult; -1 until answered.
    static inline int ad_able_yaer = -1;

    static inline const std::vector<std::string> MONTH_NAMES = {
        "January", "February", "March",     "April",   "May",      "June",
        "July",    "August",   "September", "October", "November", "December"};

    void onCreate() override;
    void onStart() override;

    void OnValueChanged_yeaer(int value);
    void OnValueChanged_mon(int value);
    void OnValueChanged_day(int value);
    void OnClickOkButton();
    void setOkButtonEnable();

    // Days in the month for the list: 31 unless both a year and a month are chosen.
    static int dayCount(int year, int month);

    static void registerType(engine::Registry& r);

  private:
    // Where a list stands in the dialog's layout: its rectangle's placing, for UI elements.
    struct Place {
        bool ui = false;
        glm::vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, anchoredPosition{0.0f};
    };
    static Place placeOf(const engine::SceneObject& o);
    static void place(engine::SceneObject& o, const glm::vec3& world, const Place& p);
    void initDialog();
    void initDayDropDown();
    Place leftPlace_, centerPlace_, rightPlace_;
};

}  // namespace game
