#pragma once
// The collection room: one card per catalogue row in a grid of three columns, scrolled by
// dragging the orthographic camera up and down, left through a fade back to the menu.
#include <glm/vec3.hpp>

#include "engine/core/component.h"

namespace engine {
class Camera;
class Image;
class Registry;
class SceneObject;
struct TemplateAsset;
}  // namespace engine

namespace game {

class CollectionRoomManager : public engine::Component {
  public:
    static inline float CARD_LENGTH_X = 39.0f;
    static inline float CARD_LENGTH_Y = -52.0f;
    static inline float CAMERA_MOVE_START = -47.0f;
    static inline float CAMERA_MOVE_END = -620.0f;
    static inline float CARD_VIEW_TOP = -10.0f;
    static inline float CARD_PADDING_X = 11.0f;

    const engine::TemplateAsset* cardPrehab = nullptr;
    engine::Ref<engine::SceneObject> cardRoot;
    engine::Ref<engine::Image> fadeImg;
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::Image> titleImg_jpn;
    engine::Ref<engine::Image> titleImg_eng;

    bool touch_flg = false;
    glm::vec3 touch_point_before{0.0f};

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onPause(bool pauseStatus) override;

    void CheckTouch();
    void moveCamera();
    void OnClickHomeButton();
    void FadeInEnd();
    void FadeOutEnd();

    static void registerType(engine::Registry& r);

  private:
    void card_init();
    void setAspect();
    void playFade(const char* state);
};

}  // namespace game
