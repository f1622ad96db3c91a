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

    int touchCount() const { return int(touches_.size()); }
    const Touch& getTouch(int index) const { return touches_.at(std::size_t(index)); }
    const std::vector<Touch>& touches() const { return touches_; }
    // The mouse position, or the first touch's while a finger is down.
    glm::vec2 mousePosition() const { return pointer_; }

    bool getMouseButtonDown(int button) const { return mouseDown_[idx(button)]; }
    bool getMouseButton(int button) const { return mouseHeld_[idx(button)]; }
    bool getMouseButtonUp(int button) const { return mouseUp_[idx(button)]; }

    bool buttonDown(int b) const { return valid(b) && buttonDown_[std::size_t(b)]; }
    bool button(int b) const { return valid(b) && buttonHeld_[std::size_t(b)]; }
    bool buttonUp(int b) const { return valid(b) && buttonUp_[std::size_t(b)]; }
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
    // Applies one event; returns false when it must wait for the next frame.
    bool apply(const Event& e);

    std::vector<Event> queue_;
    std::vector<Touch> touches_;
    std::vector<glm::vec2> framePositions_;  // each touch's position at the frame's start
    glm::vec2 pointer_{0.0f};
    std::array<bool, 3> mouseDown_{}, mouseHeld_{}, mouseUp_{};
    std::array<bool, kMaxButtons> buttonDown_{}, buttonHeld_{}, buttonUp_{};
    std::vector<ButtonBinding> bindings_;
};

}  // namespace engine
