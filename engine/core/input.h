#pragma once
// The input state the game reads each frame: touches (real touches and the left mouse button),
// the pointer, mouse buttons, and the game's named buttons from keyboard and gamepad (the game
// supplies their bindings).
//
// Events are queued as they arrive (from SDL, or injected by tests and the scenario runner) and
// applied at the start of the next frame, so every phase is seen for exactly one frame:
//   press -> Began (this frame) -> Stationary / Moved ... -> Ended (one frame) -> gone.
// A press and release that arrive before the same frame are spread over two frames, so a quick
// tap is never lost. Positions are in pixels with the origin at the bottom left.
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/screen.h"

namespace engine {

class Engine;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};  // since the previous frame
};

// One of the game's buttons, held while any of its keys or gamepad buttons is held. Buttons are
// numbered by their place in the game's list of bindings.
struct ButtonBinding {
    std::string name;                     // what scripts call it: "SIDEWAYS"
    std::vector<std::string> keys;        // SDL key names: "Right", "D", "Escape"
    std::vector<std::string> padButtons;  // SDL game controller button names: "a", "b"
};
constexpr int kMaxButtons = 16;

// What a system overlay drawn over the game (a full-screen ad, the consent form, a banner)
// covers. Touches and mouse presses that begin in one of `areas` are the overlay's; while
// `modal`, every touch and every press (buttons too) is. The game's view leaves those out for
// their whole life; what began before still moves and ends there, so a held claw button is
// still let go.
struct InputCover {
    bool modal = false;
    std::vector<ScreenRect> areas;  // pixels, origin at the bottom left
    bool operator==(const InputCover&) const = default;
};

class Input {
  public:
    // The mouse's left button drives this touch id; real fingers get ids from 1.
    static constexpr int kMouseFingerId = 0;

    // The input of the running engine's platform module (null without one).
    static Input* of(Engine& engine);

    // Event injection (also how the window feeds real events in).
    void touchDown(int fingerId, glm::vec2 position);
    void touchMove(int fingerId, glm::vec2 position);
    void touchUp(int fingerId, glm::vec2 position);
    void touchCancel(int fingerId);
    // Mouse buttons: 0 left, 1 right, 2 middle. The left button is also touch kMouseFingerId.
    void mouseMove(glm::vec2 position);
    void mouseButton(int button, bool down, glm::vec2 position);
    void gameButton(int button, bool down);
    template <class E>
    requires std::is_enum_v<E>
    void gameButton(E b, bool down) { gameButton(int(b), down); }

    // The game's buttons (at most kMaxButtons; more are ignored).
    void setBindings(std::vector<ButtonBinding> bindings);
    const std::vector<ButtonBinding>& bindings() const { return bindings_; }
    // A button by its name or one of its key names, in any case ("sideways", "RIGHT", "d").
    std::optional<int> buttonForKey(const std::string& name) const;

    // Applies the queued events: called once at the start of every frame.
    void beginFrame();

    // Set by the overlay each frame; applies to the events of the frames after.
    void setCover(InputCover cover) { cover_ = std::move(cover); }
    const InputCover& cover() const { return cover_; }

    // The game's touches: those not taken by a cover.
    int touchCount() const { return int(gameTouches_.size()); }
    const Touch& getTouch(int index) const { return gameTouches_.at(std::size_t(index)); }
    const std::vector<Touch>& touches() const { return gameTouches_; }
    // Every touch, the covered ones too (the UI, which draws the covers, routes them).
    const std::vector<Touch>& allTouches() const { return touches_; }
    // The mouse position, or the first touch's while a finger is down.
    glm::vec2 mousePosition() const { return pointer_; }

    bool getMouseButtonDown(int button) const {
        return mouseDown_[idx(button)] && !mouseCovered(button);
    }
    bool getMouseButton(int button) const {
        return mouseHeld_[idx(button)] && !mouseCovered(button);
    }
    bool getMouseButtonUp(int button) const {
        return mouseUp_[idx(button)] && !mouseCovered(button);
    }

    bool buttonDown(int b) const {
        return valid(b) && buttonDown_[std::size_t(b)] && !buttonCovered_[std::size_t(b)];
    }
    bool button(int b) const {
        return valid(b) && buttonHeld_[std::size_t(b)] && !buttonCovered_[std::size_t(b)];
    }
    bool buttonUp(int b) const {
        return valid(b) && buttonUp_[std::size_t(b)] && !buttonCovered_[std::size_t(b)];
    }
    template <class E>
    requires std::is_enum_v<E>
    bool buttonDown(E b) const { return buttonDown(int(b)); }
    template <class E>
    requires std::is_enum_v<E>
    bool button(E b) const { return button(int(b)); }
    template <class E>
    requires std::is_enum_v<E>
    bool buttonUp(E b) const { return buttonUp(int(b)); }

  private:
    enum class Kind {
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        MouseMove,
        MouseDown,
        MouseUp,
        ButtonDown,
        ButtonUp
    };
    struct Event {
        Kind kind;
        int id;  // finger, mouse button or game button
        glm::vec2 position;
    };
    static bool valid(int b) { return b >= 0 && b < kMaxButtons; }
    static std::size_t idx(int button) {
        return std::size_t(button >= 0 && button < 3 ? button : 0);
    }
    Touch* findTouch(int id);
    bool covers(glm::vec2 p) const;
    bool mouseCovered(int button) const { return mouseCovered_[idx(button)]; }
    void updateGameTouches();
    // Applies one event; returns false when it must wait for the next frame.
    bool apply(const Event& e);

    std::vector<Event> queue_;
    std::vector<Touch> touches_;
    std::vector<glm::vec2> framePositions_;  // each touch's position at the frame's start
    std::vector<bool> coveredTouches_;       // each touch began on a cover
    std::vector<Touch> gameTouches_;
    InputCover cover_;
    glm::vec2 pointer_{0.0f};
    std::array<bool, 3> mouseDown_{}, mouseHeld_{}, mouseUp_{};
    std::array<bool, 3> mouseCovered_{};
    std::array<bool, kMaxButtons> buttonDown_{}, buttonHeld_{}, buttonUp_{};
    std::array<bool, kMaxButtons> buttonCovered_{};  // pressed while a cover was modal
    std::vector<ButtonBinding> bindings_;
};

}  // namespace engine
