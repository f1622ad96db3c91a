/*
 * Feeds pointer input to the laid-out UI and has the UI drawn. Input arrives in a locked queue,
 * which beginFrame() empties, passing the events in order to handle(). A Down that lands on the UI
 * stores a capture for its pointer, and later Moves and the Up or Cancel go to that capture's
 * target, wherever the pointer is by then. The handlers read layout_ as it stands, so it has to be
 * rebuilt before the first event and after each one. render() lays out once more, so the picture
 * includes what the handlers changed.
 */
#include "engine/ui/ui_module.h"

#include <SDL.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/screen.h"
#include "engine/render/gl_context.h"
#include "engine/render/render_module.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_renderer.h"

namespace engine {
namespace {
// Movement (canvas units) after which a touch on an open list scrolls instead of picking.
constexpr float kDragThreshold = 12.0f;

// The scrolling view that holds the element (or is it), if any.
ScrollRect* scrollViewOf(const SceneObject* o) {
    for (; o; o = o->parent())
        if (auto* s = o->getComponent<ScrollRect>(); s && s->enabled()) return s;
    return nullptr;
}
}  // namespace

UiModule::UiModule() = default;

UiModule::~UiModule() {
    // SDL keeps the raw pointer given to it, so the watch must go before this object does.
    if (watching_) SDL_DelEventWatch(&UiModule::eventWatch, this);
    // GL objects can only be deleted while the context lives; at exit it may be gone already.
    if (renderer_ && !SDL_GL_GetCurrentContext()) renderer_->forgetGl();
}

void UiModule::attach(Engine& e) {
    engine_ = &e;
    if (auto* rm = e.module<RenderModule>()) {
        particles_ = std::make_shared<const SceneLayer>([this](const FrameView& view) {
            // The renderer is shared with render(); whichever of the two runs first creates it.
            if (!renderer_) renderer_ = std::make_unique<UiRenderer>();
            return renderer_->drawWorldParticles(*engine_, view);
        });
        rm->addSceneLayer(particles_);
    }
    if (!e.config().headless) {
        SDL_AddEventWatch(&UiModule::eventWatch, this);
        watching_ = true;
    }
}

// Falls back step by step: the override, the real screen once it has a size, the configured size,
// and a fixed size when no engine is attached.
glm::vec2 UiModule::screenSize() const {
    if (screenOverride_) return *screenOverride_;
    if (engine_)
        if (Screen* s = Screen::of(*engine_); s && s->width() > 0 && s->height() > 0)
            return {float(s->width()), float(s->height())};
    if (engine_)
        return {float(engine_->config().screenWidth), float(engine_->config().screenHeight)};
    return {1080.0f, 2340.0f};
}

// Rebuilds on each call, which invalidates node pointers taken earlier. The persistent scene comes
// second, so its canvases lie on top of those with the same sortingOrder.
const UiLayout& UiModule::layout() {
    std::vector<Scene*> scenes;
    if (engine_) scenes = {&engine_->scene(), &engine_->persistentScene()};
    layout_.build(scenes, screenSize());
    return layout_;
}

// The lock is needed because SDL may run an event watch on another thread than the one that
// handles the queue.
void UiModule::push(PointerEvent e) {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(e);
}

void UiModule::pointerDown(std::int64_t p, glm::vec2 s) {
    push({PointerEvent::Kind::Down, p, s});
}
void UiModule::pointerMove(std::int64_t p, glm::vec2 s) {
    push({PointerEvent::Kind::Move, p, s});
}
void UiModule::pointerUp(std::int64_t p, glm::vec2 s) {
    push({PointerEvent::Kind::Up, p, s});
}
void UiModule::pointerCancel(std::int64_t p) {
    push({PointerEvent::Kind::Cancel, p, {0, 0}});
}
void UiModule::wheel(glm::vec2 s, float notches) {
    push({PointerEvent::Kind::Wheel, kMousePointer, s, notches});
}

// True from a handled Down on the UI until its Up or Cancel, even if the pointer has since left
// the element. Plain panels count too.
bool UiModule::pointerOverUi(std::int64_t pointer) const {
    return captures_.count(pointer) != 0;
}

bool UiModule::overUi(glm::vec2 screenPx) {
    return layout().hitTest(screenPx).node != nullptr;
}

bool UiModule::beginFrame() {
    // Runs before the queue is taken, so this frame's touches are handled in this frame.
    readPlatformInput();
    std::vector<PointerEvent> events;
    {
        // The swap keeps the lock short and the handlers outside it; events they push wait for the
        // next frame.
        std::lock_guard lock(queueMutex_);
        events.swap(queue_);
    }
    if (events.empty()) return true;
    layout();
    for (auto& e : events) {
        handle(e);
        // Handlers may change the UI (show a layer, disable a button): lay out again.
        layout();
    }
    return true;
}

void UiModule::sceneUnloading(Scene&) {
    // Later Moves and Ups of pointers still down find no capture and are ignored.
    captures_.clear();
}

void UiModule::render() {
    if (!engine_) return;
    Screen* screen = Screen::of(*engine_);
    if (!screen || liveGlContext() == 0) return;
    if (!renderer_) renderer_ = std::make_unique<UiRenderer>();
    // Preparation comes first because compose() needs the changed rectangle it returns.
    const PixelRect changed =
        renderer_->prepareCanvases(layout(), screen->width(), screen->height());
    auto* render = engine_->module<RenderModule>();
    if (render && render->frameView().drawn && screen->keepsFrames()) {
        // Only the pixels that change this frame are drawn: where the 3D view changed and
        // where the UI did, the picture under the UI shown afresh first.
        render->compose(changed);
        renderer_->drawPrepared(&render->frameView().damage);
    } else {
        renderer_->drawPrepared(nullptr);
    }
}

// Null for a capture made without a target, such as a touch on a plain panel; the callers then do
// nothing further.
Selectable* UiModule::live(const Capture& c) const {
    return c.target.get();
}

void UiModule::handle(const PointerEvent& e) {
    switch (e.kind) {
        case PointerEvent::Kind::Down:
            handleDown(e);
            break;
        case PointerEvent::Kind::Move:
            handleMove(e);
            break;
        case PointerEvent::Kind::Up:
            handleUp(e, false);
            break;
        case PointerEvent::Kind::Cancel:
            handleUp(e, true);
            break;
        case PointerEvent::Kind::Wheel:
            // While a list is open the wheel belongs to it: turned elsewhere, it scrolls nothing.
            // A positive notch lowers the scroll, so with items 60 high one notch goes from 180 to
            // 120.
            if (Dropdown* d = layout_.openDropdown()) {
                auto hit = layout_.hitTest(e.pos);
                if (hit.openList == d) d->setScroll(d->scroll() - e.wheel * d->itemHeight);
            } else if (auto hit = layout_.hitTest(e.pos); hit.node) {
                if (ScrollRect* view = scrollViewOf(hit.node->object))
                    view->setScroll(view->scroll() - e.wheel * view->wheelStep);
            }
            break;
    }
}

void UiModule::handleDown(const PointerEvent& e) {
    // A second Down without an Up first cancels the earlier press, so its element does not stay
    // held.
    if (captures_.count(e.pointer)) handleUp({PointerEvent::Kind::Cancel, e.pointer, e.pos}, true);
    auto hit = layout_.hitTest(e.pos);
    Capture c;
    if (Dropdown* open = layout_.openDropdown()) {
        if (hit.openList == open) {
            c.target = open;
            c.onList = true;
            c.start = layout_.toCanvas(layout_.node(&open->object())->canvas, e.pos);
            c.scrollStart = open->scroll();
        } else {
            // A touch outside an open list closes it and goes nowhere else.
            open->hide();
        }
        // Stored even for the touch that closed the list. With no target it does nothing, but
        // pointerOverUi() reports it and the game can leave it alone.
        captures_[e.pointer] = c;
        return;
    }
    if (!hit.node) return;  // not on the UI: the game's touch
    if (hit.takes && hit.target) {
        c.target = hit.target;
        const UiNode* n = layout_.node(&hit.target->object());
        glm::vec2 p = layout_.toCanvas(n->canvas, e.pos);
        // Remembers where the touch and the view started, in case the press turns into a scroll.
        if (ScrollRect* view = scrollViewOf(&hit.target->object())) {
            c.scroll = view;
            c.start = p;
            c.scrollStart = view->scroll();
        }
        // Stored before the element is told, so code run by pointerDown already finds the pointer
        // captured.
        captures_[e.pointer] = c;
        hit.target->pointerDown(e.pointer, p);
        return;
    }
    // Reached on a plain panel or a selectable that is not interactable: the touch is swallowed.
    captures_[e.pointer] = c;
}

void UiModule::handleMove(const PointerEvent& e) {
    auto it = captures_.find(e.pointer);
    if (it == captures_.end()) return;
    Capture& c = it->second;
    Selectable* s = live(c);
    if (!s) return;
    const UiNode* n = layout_.node(&s->object());
    // An element that has left the layout since the press gets no moves.
    if (!n) return;
    glm::vec2 p = layout_.toCanvas(n->canvas, e.pos);
    if (c.onList) {
        auto* d = static_cast<Dropdown*>(s);
        // Once set, the flag stays for the rest of the touch, so returning to the start does not
        // turn a scroll back into a pick.
        if (std::abs(p.y - c.start.y) > kDragThreshold) c.dragged = true;
        // Measured from the start of the touch, not from the last move, so no error builds up:
        // from scroll 20, a touch going from y 300 to 350 gives 70.
        if (c.dragged) d->setScroll(c.scrollStart + (p.y - c.start.y));
        return;
    }
    if (ScrollRect* view = c.scroll.get()) {
        // Far enough up or down, the touch scrolls the view and stops being a press.
        if (!c.dragged && std::abs(p.y - c.start.y) > kDragThreshold) {
            c.dragged = true;
            // The pressed element lets go without a click. When the view itself is the target
            // there is no other press to cancel.
            if (s != view) s->pointerCancel(e.pointer);
        }
        if (c.dragged) {
            view->setScroll(c.scrollStart + (p.y - c.start.y));
            return;
        }
    }
    // A target that no longer holds this pointer, for instance after a cancel, is not sent moves.
    if (s->heldBy(e.pointer)) s->pointerMove(e.pointer, p, n->contains(p));
}

void UiModule::handleUp(const PointerEvent& e, bool cancelled) {
    auto it = captures_.find(e.pointer);
    if (it == captures_.end()) return;
    // Copied and erased before any callback runs, since a handler may alter captures_ and would
    // leave a reference dangling.
    Capture c = it->second;
    captures_.erase(it);
    Selectable* s = live(c);
    if (!s) return;
    const UiNode* n = layout_.node(&s->object());
    if (c.onList) {
        auto* d = static_cast<Dropdown*>(s);
        // Picks an item only for a touch that stayed within the threshold and whose list is still
        // open.
        if (cancelled || c.dragged || !n || !d->isOpen()) return;
        glm::vec2 mn, mx;
        n->bounds(mn, mx);
        int item = d->itemAt(d->listRect(mn, mx), layout_.toCanvas(n->canvas, e.pos));
        // A negative index means no item was under the touch; the list then stays open.
        if (item >= 0) {
            d->hide();
            d->setValue(item);
        }
        return;
    }
    // A touch that became a scroll ends as a cancel, so releasing it over a button does not click.
    if (cancelled || (c.scroll && c.dragged)) {
        s->pointerCancel(e.pointer);
        return;
    }
    // A target that has left the layout still gets its release, reported as outside.
    glm::vec2 p = n ? layout_.toCanvas(n->canvas, e.pos) : glm::vec2(0.0f);
    s->pointerUp(e.pointer, p, n && n->contains(p));
}

int UiModule::eventWatch(void* self, SDL_Event* ev) {
    // Only the wheel comes from here; touches and the mouse come through Input.
    if (ev->type != SDL_MOUSEWHEEL) return 1;
    auto* m = static_cast<UiModule*>(self);
    SDL_Window* w = SDL_GetWindowFromID(ev->wheel.windowID);
    int x = 0, y = 0, ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetMouseState(&x, &y);
    if (w) {
        SDL_GetWindowSize(w, &ww, &wh);
        SDL_GL_GetDrawableSize(w, &dw, &dh);
    }
    // SDL gives the mouse in window units with y down, while the UI uses drawable pixels with y
    // up. At (100, 50) in an 800 x 600 window with a 1600 x 1200 drawable, the result is (200,
    // 1100).
    glm::vec2 scale = ww > 0 && wh > 0 ? glm::vec2(float(dw) / float(ww), float(dh) / float(wh))
                                       : glm::vec2(1.0f);
    m->wheel({float(x) * scale.x, float(dh) - float(y) * scale.y}, float(ev->wheel.y));
    return 1;
}

void UiModule::readPlatformInput() {
    Input* in = engine_ ? Input::of(*engine_) : nullptr;
    if (!in) return;
    for (const Touch& t : in->allTouches()) {
        // The fixed offset keeps a finger's id the same from Began to Ended, which is what ties
        // its events to one capture.
        std::int64_t id = kInputPointerBase + t.fingerId;
        switch (t.phase) {
            case TouchPhase::Began:
                push({PointerEvent::Kind::Down, id, t.position});
                break;
            case TouchPhase::Moved:
                push({PointerEvent::Kind::Move, id, t.position});
                break;
            case TouchPhase::Ended:
                push({PointerEvent::Kind::Up, id, t.position});
                break;
            case TouchPhase::Canceled:
                push({PointerEvent::Kind::Cancel, id, t.position});
                break;
            case TouchPhase::Stationary:
                break;
        }
    }
}

}  // namespace engine
