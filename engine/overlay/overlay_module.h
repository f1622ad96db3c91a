#pragma once
// What a phone draws over the game for its services, drawn with the engine's UI toolkit: the
// full-screen test ads with their countdown and close button, banner strips, the consent form,
// the in-app review prompt and the ad inspector. Each frame (after the services' clocks moved)
// the overlay follows the simulators' state; its buttons call the simulators' player actions.
//
// The overlay is a canvas above every other one, in the engine's persistent scene. While a
// full-screen ad, the consent form or the review prompt is up it takes every touch and button
// press: neither the game's UI nor the game's Input sees them. A banner and the ad inspector
// take the touches that begin on them.
//
// Object paths (for the scenario runner's press/click and the "text:" references):
//   /ServiceOverlay                          the canvas (inactive while nothing shows)
//   /ServiceOverlay/Banners/Banner, Banner2  a banner strip each; Label: "Test Ad: Banner"
//   /ServiceOverlay/AdInspector              Close; Rows/Banner|Interstitial|Rewarded|AppOpen,
//                                            each with Name and State
//   /ServiceOverlay/FullScreenAd             Badge ("Test Ad"), Format, Message, Countdown
//                                            (its Label is the seconds left), Close ("×",
//                                            once the countdown ends), Skip (a rewarded ad
//                                            during its countdown: closes it, no reward),
//                                            LearnMore (a click on the ad), UnitId
//   /ServiceOverlay/ReviewPrompt             Title, Message, Star1 ... Star5, NotNow
//   /ServiceOverlay/ConsentForm              Title, Message, Accept, Decline
#include <memory>
#include <vector>

#include "engine/core/module.h"
#include "engine/core/ref.h"

namespace engine {

class Engine;
class SceneObject;
class Text;
struct Sprite;

class ServiceOverlayModule : public EngineModule {
  public:
    static constexpr int kSortingOrder = 30000;
    static constexpr const char* kRootName = "ServiceOverlay";

    ServiceOverlayModule();
    ~ServiceOverlayModule() override;

    void attach(Engine& engine) override;
    // After the services' lateUpdate: the overlay shows what they show this frame.
    void lateUpdate(double dt) override;

    // Brings the overlay in step with the services now (tests; lateUpdate does it each frame).
    void sync();
    // The canvas object, once something has been shown (null before).
    SceneObject* root() const { return root_.get(); }

  private:
    struct Sprites;
    struct Nodes;
    void build();
    void syncBanners();
    void syncFullScreen(bool& modal);
    void syncInspector();
    void updateCover(bool modal);
    float canvasScale() const;  // screen pixels per canvas unit
    float topInset() const;     // the safe area's top inset, in canvas units

    Engine* engine_ = nullptr;
    Ref<SceneObject> root_;
    std::unique_ptr<Sprites> sprites_;
    std::unique_ptr<Nodes> nodes_;
};

}  // namespace engine
