#pragma once
// The stage picture exporter's camera capture: one picture of the capture camera, read back
// and written as a PNG file into the app's data directory.
#include <string>

#include "engine/core/component.h"
#include "engine/render/rgb_image.h"

namespace engine {
class Registry;
class RenderTexture;
class Camera;
}  // namespace engine

namespace game {

class ImageCopy : public engine::Component {
  public:
    engine::Ref<engine::RenderTexture> renderTexture;
    engine::Ref<engine::Camera> eyeCam;
    engine::RgbImage targetTexture;

    void onCreate() override;

    void getFreeStageImage(const std::string& filename) { getImage(filename); }
    void getCharengeStageImage(const std::string& filename) { getImage(filename); }

    static void registerType(engine::Registry& r);

  private:
    void getImage(const std::string& filename);
};

}  // namespace game
