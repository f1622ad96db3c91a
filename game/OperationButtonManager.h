#pragma once
// Gives a UI button two looks, on and off, and picks its caption and picture by the display
// language. The claw's buttons, the view and sound toggles and the menu's buttons use it.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/enum_names.h"

namespace engine {
class Registry;
class Image;
class Text;
struct Sprite;
}  // namespace engine

namespace game {

class OperationButtonManager : public engine::Component {
  public:
    CLAW_NESTED_ENUM(OP_BUTTON_STATUS, OFF = 0, ON = 1);

    engine::Ref<engine::Image> enableImg;
    engine::Ref<engine::Image> labelImg;
    OP_BUTTON_STATUS status = OP_BUTTON_STATUS::OFF;
    int fontSize = 14;
    std::vector<std::string> btnTitle = std::vector<std::string>(2);
    std::shared_ptr<const engine::Sprite> JpnImage;
    std::shared_ptr<const engine::Sprite> EngImage;

    void onStart() override;

    void SetEnable(bool animeFLg);
    void SetDisable(bool animeFLg, bool interactable);

    static void registerType(engine::Registry& r);

  private:
    engine::Text* caption() const;
    void setPressable(bool on);
    void setAnime(bool on);
    void setOpacity(float alpha);
};

}  // namespace game
