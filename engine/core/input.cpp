/*
 * Turns queued touch, mouse and button events into state that holds still for a frame. The
 * injection calls append to queue_; beginFrame() drops finished touches, clears the last frame's
 * down and up flags, then feeds the queue to apply() until an event is refused. Each touch is
 * spread over three vectors that share an index (the touch, its frame-start position, its covered
 * flag), so entries must be added and erased in all three together. gameTouches_ is a filtered
 * copy, rebuilt once the events are in.
 */
#include "engine/core/input.h"

#include <algorithm>
#include <cctype>

#include "engine/core/engine.h"

namespace engine {

Input* Input::of(Engine& engine) {
    return engine.service<Input>();
}

void Input::touchDown(int id, glm::vec2 p) {
    queue_.push_back({Kind::TouchDown, id, p});
}
void Input::touchMove(int id, glm::vec2 p) {
    queue_.push_back({Kind::TouchMove, id, p});
}
void Input::touchUp(int id, glm::vec2 p) {
    queue_.push_back({Kind::TouchUp, id, p});
}
void Input::touchCancel(int id) {
    queue_.push_back({Kind::TouchCancel, id, {}});
}
void Input::mouseMove(glm::vec2 p) {
    queue_.push_back({Kind::MouseMove, 0, p});
}
void Input::mouseButton(int button, bool down, glm::vec2 p) {
    queue_.push_back({down ? Kind::MouseDown : Kind::MouseUp, button, p});
}
void Input::gameButton(int b, bool down) {
    // apply() indexes the button arrays with this number unchecked, so anything outside 0 to 15 is
    // dropped before it reaches the queue.
    if (!valid(b)) return;
    queue_.push_back({down ? Kind::ButtonDown : Kind::ButtonUp, b, {}});
}

void Input::setBindings(std::vector<ButtonBinding> bindings) {
    // A button's number is its index here, so the cut keeps every number buttonForKey() returns
    // within the state arrays.
    if (bindings.size() > std::size_t(kMaxButtons)) bindings.resize(std::size_t(kMaxButtons));
    bindings_ = std::move(bindings);
}

std::optional<int> Input::buttonForKey(const std::string& name) const {
    auto same = [&](const std::string& other) {
        return name.size() == other.size() &&
               std::equal(name.begin(), name.end(), other.begin(), [](char a, char b) {
                   return std::toupper((unsigned char)a) == std::toupper((unsigned char)b);
               });
    };
    if (name.empty()) return std::nullopt;
    // Bindings are searched in order, each by its name and then its keys, so when two share a key
    // the earlier one wins.
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        if (same(bindings_[i].name)) return int(i);
        for (auto& k : bindings_[i].keys)
            if (same(k)) return int(i);
    }
    return std::nullopt;
}

Touch* Input::findTouch(int id) {
    for (auto& t : touches_)
        if (t.fingerId == id) return &t;
    return nullptr;
}

bool Input::covers(glm::vec2 p) const {
    if (cover_.modal) return true;
    // The far edges are left out: an area with x 10 and width 5 takes 10 up to, but not including,
    // 15.
    for (const ScreenRect& r : cover_.areas)
        if (p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height) return true;
    return false;
}

void Input::updateGameTouches() {
    gameTouches_.clear();
    for (std::size_t i = 0; i < touches_.size(); ++i)
        if (!coveredTouches_[i]) gameTouches_.push_back(touches_[i]);
}

bool Input::apply(const Event& e) {
    auto down = [&](int id, glm::vec2 p) {
        Touch* t = findTouch(id);
        // The finger's previous touch is still showing its last phase; a new press under the same
        // id waits until beginFrame() has removed it.
        if (t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled)) return false;
        // A repeated press of a finger already down changes nothing, so the cover decision made at
        // the first press stands.
        if (!t) {
            touches_.push_back({id, TouchPhase::Began, p, {0, 0}});
            framePositions_.push_back(p);
            coveredTouches_.push_back(covers(p));
        }
        return true;
    };
    auto move = [&](int id, glm::vec2 p) {
        Touch* t = findTouch(id);
        if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return true;
        std::size_t i = std::size_t(t - touches_.data());
        t->position = p;
        // Measured from the frame's start, not from the previous event: from x 10, moves to 14 and
        // 19 in one frame give 9. A touch that began this frame stays Began even so.
        t->deltaPosition = p - framePositions_[i];
        if (t->phase == TouchPhase::Stationary && p != framePositions_[i])
            t->phase = TouchPhase::Moved;
        return true;
    };
    auto up = [&](int id, glm::vec2 p, bool cancel) {
        Touch* t = findTouch(id);
        if (!t) return true;
        if (t->phase == TouchPhase::Began) return false;  // let the press be seen first
        if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return true;
        // The release position counts as a last move; a cancel carries no position, so the touch
        // keeps the one it had.
        if (!cancel) move(id, p);
        t->phase = cancel ? TouchPhase::Canceled : TouchPhase::Ended;
        return true;
    };
    switch (e.kind) {
        case Kind::TouchDown:
            if (!down(e.id, e.position)) return false;
            break;
        case Kind::TouchMove:
            move(e.id, e.position);
            break;
        case Kind::TouchUp:
            if (!up(e.id, e.position, false)) return false;
            break;
        case Kind::TouchCancel:
            return up(e.id, {}, true);
        case Kind::MouseMove:
            pointer_ = e.position;
            if (mouseHeld_[0]) move(kMouseFingerId, e.position);
            return true;
        case Kind::MouseDown: {
            std::size_t b = idx(e.id);
            if (mouseUp_[b]) return false;
            // Checked before any mouse state changes, so a refused press leaves nothing half
            // applied when it is tried again next frame.
            if (b == 0 && !down(kMouseFingerId, e.position)) return false;
            if (!mouseHeld_[b]) {
                mouseDown_[b] = true;
                mouseCovered_[b] = covers(e.position);
            }
            mouseHeld_[b] = true;
            pointer_ = e.position;
            return true;
        }
        case Kind::MouseUp: {
            std::size_t b = idx(e.id);
            if (mouseDown_[b]) return false;
            if (b == 0 && !up(kMouseFingerId, e.position, false)) return false;
            // A release without a press before it raises no up flag.
            if (mouseHeld_[b]) mouseUp_[b] = true;
            mouseHeld_[b] = false;
            pointer_ = e.position;
            return true;
        }
        case Kind::ButtonDown: {
            std::size_t b = std::size_t(e.id);
            if (buttonUp_[b]) return false;
            if (!buttonHeld_[b]) {
                buttonDown_[b] = true;
                buttonCovered_[b] = cover_.modal;
            }
            buttonHeld_[b] = true;
            return true;
        }
        case Kind::ButtonUp: {
            std::size_t b = std::size_t(e.id);
            if (buttonDown_[b]) return false;
            if (buttonHeld_[b]) buttonUp_[b] = true;
            buttonHeld_[b] = false;
            return true;
        }
    }
    // A touch event: the pointer follows the first finger.
    if (!touches_.empty() && touches_.front().fingerId == e.id)
        pointer_ = touches_.front().position;
    return true;
}

void Input::beginFrame() {
    // Runs backwards so that erasing an entry does not shift those still to be visited.
    for (std::size_t i = touches_.size(); i-- > 0;) {
        if (touches_[i].phase == TouchPhase::Ended || touches_[i].phase == TouchPhase::Canceled) {
            touches_.erase(touches_.begin() + std::ptrdiff_t(i));
            framePositions_.erase(framePositions_.begin() + std::ptrdiff_t(i));
            coveredTouches_.erase(coveredTouches_.begin() + std::ptrdiff_t(i));
        }
    }
    for (std::size_t i = 0; i < touches_.size(); ++i) {
        touches_[i].phase = TouchPhase::Stationary;
        touches_[i].deltaPosition = {0, 0};
        framePositions_[i] = touches_[i].position;
    }
    mouseDown_.fill(false);
    mouseUp_.fill(false);
    buttonDown_.fill(false);
    buttonUp_.fill(false);

    // Events keep their order: once one has to wait for the next frame, so do all after it.
    std::vector<Event> pending = std::move(queue_);
    queue_.clear();
    std::size_t i = 0;
    // Say finger 3 is pressed and released before one frame: the press gives Began and the release
    // is refused. Next frame the touch turns Stationary, then the release makes it Ended; the
    // frame after that removes it.
    for (; i < pending.size(); ++i)
        if (!apply(pending[i])) break;
    queue_.assign(pending.begin() + std::ptrdiff_t(i), pending.end());
    updateGameTouches();
}

}  // namespace engine
