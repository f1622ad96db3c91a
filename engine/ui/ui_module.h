#pragma once
// The UI module: lays out the canvases, routes touches to the elements (the topmost active,
// pressable element under a touch takes it; touches that hit no UI go to the game) and draws
// the canvases over the 3D view.
//
// Touches come from the platform's Input (mouse and touch screen; the scenario runner injects
// there too) or are injected here directly (tests without a platform). They are handled at the
// start of the frame they are seen in, so a button's onPress runs in the frame the touch begins
// and onRelease in the frame it ends. Positions are pixels with the origin at the bottom left.
#include <cstdint>
#include <glm/vec2.hpp>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/core/module.h"
#include "engine/core/ref.h"
#include "engine/render/render_module.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_layout.h"

union SDL_Event;

namespace engine {

class Engine;
class Selectable;
class UiRenderer;

class UiModule : public EngineModule {
  public:
    // The pointer id of the mouse.
    static constexpr std::int64_t kMousePointer = -1;
    // Touches read from the platform's Input use their finger id plus this.
    static constexpr std::int64_t kInputPointerBase = std::int64_t(1) << 32;

    UiModule();
    ~UiModule() override;

    // Direct touch input in screen pixels, handled at the start of the next frame.
    void pointerDown(std::int64_t pointer, glm::vec2 screenPx);
    void pointerMove(std::int64_t pointer, glm::vec2 screenPx);
    void pointerUp(std::int64_t pointer, glm::vec2 screenPx);
    void pointerCancel(std::int64_t pointer);
    void wheel(glm::vec2 screenPx, float notches);

    // Whether a touch in progress began on the UI (the game ignores those), and whether a
    // point is over an element that stops touches.
    bool pointerOverUi(std::int64_t pointer) const;
    // The same for a touch of the platform's Input (its fingerId).
    bool touchOverUi(int fingerId) const { return pointerOverUi(kInputPointerBase + fingerId); }
    bool overUi(glm::vec2 screenPx);

    // The screen size the UI lays out for: the platform's screen, else the configured size; a
    // set size overrides both (tests).
    glm::vec2 screenSize() const;
    void setScreenSize(std::optional<glm::vec2> px) { screenOverride_ = px; }

    // Lays out the loaded scenes' canvases now and returns the result.
    const UiLayout& layout();
    const UiLayout& lastLayout() const { return layout_; }

    void attach(Engine& e) override;
    bool beginFrame() override;
    void render() override;
    void sceneUnloading(Scene&) override;

  private:
    struct PointerEvent {
        enum class Kind { Down, Move, Up, Cancel, Wheel } kind;
        std::int64_t pointer;
        glm::vec2 pos;
        float wheel = 0;
    };
    struct Capture {
        Ref<Selectable> target;  // a destroyed element is never called
        bool onList = false;     // scrolling or picking in an open dropdown list
        bool dragged = false;
        glm::vec2 start{0.0f};
        float scrollStart = 0;
        Ref<ScrollRect> scroll;  // the scrolling view the touch began in (none: null)
    };
    void push(PointerEvent e);
    void handle(const PointerEvent& e);
    void handleDown(const PointerEvent& e);
    void handleUp(const PointerEvent& e, bool cancelled);
    void handleMove(const PointerEvent& e);
    Selectable* live(const Capture& c) const;
    void readPlatformInput();
    static int eventWatch(void* self, ::SDL_Event* ev);

    Engine* engine_ = nullptr;
    UiLayout layout_;
    std::optional<glm::vec2> screenOverride_;
    mutable std::mutex queueMutex_;
    std::vector<PointerEvent> queue_;
    std::map<std::int64_t, Capture> captures_;
    bool watching_ = false;
    std::unique_ptr<UiRenderer> renderer_;
    std::shared_ptr<const SceneLayer> particles_;  // the world's particles, in the 3D view
};

}  // namespace engine
