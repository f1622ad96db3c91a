/*
 * Flattens the scene objects under each root canvas into one list of nodes, and answers position
 * and touch queries from that list. build() collects and sorts the root canvases, then addCanvas
 * or addWorldCanvas adds each canvas's own node and descends through visit(). A parent's matrix,
 * rectangle and group flags travel down in a Parent value, so parents are appended before their
 * children and are drawn beneath them. hitTest() walks the same list backwards, so the element
 * drawn last is hit first. A pass also writes to the scene: it moves objects, resizes fitted grids
 * and positions their cells. Pointers to nodes hold until the next build().
 */
#include "engine/ui/ui_layout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"

namespace engine {
namespace {

// glm matrices are indexed by column, so the offset goes in the third one and takes effect on
// points whose third coordinate is 1, as apply() supplies.
glm::mat3 translate2(glm::vec2 t) {
    glm::mat3 m(1.0f);
    m[2] = glm::vec3(t, 1.0f);
    return m;
}
glm::mat3 scale2(glm::vec2 s) {
    glm::mat3 m(1.0f);
    m[0][0] = s.x;
    m[1][1] = s.y;
    return m;
}
// Counter-clockwise with y up: a quarter turn takes (1, 0) to (0, 1).
glm::mat3 rotate2(float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    glm::mat3 m(1.0f);
    m[0] = {c, s, 0};
    m[1] = {-s, c, 0};
    return m;
}
glm::vec2 apply(const glm::mat3& m, glm::vec2 p) {
    return glm::vec2(m * glm::vec3(p, 1.0f));
}

// Looks at the object's own flag alone. Inactive ancestors need no check here because the walks
// from the roots stop at them.
bool usable(const SceneObject& o) {
    return o.activeSelf() && !o.destroyed();
}

// A disabled component does not hide an enabled one of the same type further along the list.
template <class T>
T* enabledComponent(const SceneObject& o) {
    for (T* t : o.getComponents<T>())
        if (t->enabled()) return t;
    return nullptr;
}

}  // namespace

glm::vec2 UiNode::center() const {
    return apply(toCanvas, (rectMin + rectMax) * 0.5f);
}

// The point is brought into element space instead of the rectangle into canvas space, so rotated
// and scaled elements are tested exactly. Edges count as inside.
bool UiNode::contains(glm::vec2 p) const {
    float det = glm::determinant(toCanvas);
    // An element scaled to zero on an axis has no inverse matrix; it covers no area, so nothing
    // hits it.
    if (std::abs(det) < 1e-12f) return false;
    glm::vec2 local = apply(glm::inverse(toCanvas), p);
    return local.x >= rectMin.x && local.x <= rectMax.x && local.y >= rectMin.y &&
           local.y <= rectMax.y;
}

void UiNode::bounds(glm::vec2& mn, glm::vec2& mx) const {
    // All four corners are needed because a rotation can make any of them the extreme: a 10 x 10
    // square turned by 45 degrees about its centre reaches about 7.07 each way.
    glm::vec2 c[4] = {apply(toCanvas, rectMin), apply(toCanvas, {rectMax.x, rectMin.y}),
                      apply(toCanvas, rectMax), apply(toCanvas, {rectMin.x, rectMax.y})};
    mn = mx = c[0];
    for (auto& p : c) {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
}

void UiLayout::build(const std::vector<Scene*>& scenes, glm::vec2 screenPx) {
    nodes_.clear();
    canvases_.clear();
    index_.clear();
    screen_ = screenPx;
    struct Root {
        SceneObject* object;
        Canvas* canvas;
        int order;
    };
    std::vector<Root> roots;
    int order = 0;
    // Root canvases: the first active canvas on each branch; nested ones are plain elements.
    std::function<void(SceneObject&)> find = [&](SceneObject& o) {
        // An inactive object cuts off its whole branch, whereas an active one whose canvas is
        // disabled is searched further down.
        if (!usable(o)) return;
        if (Canvas* c = enabledComponent<Canvas>(o)) {
            roots.push_back({&o, c, order++});
            return;
        }
        for (int i = 0; i < o.childCount(); ++i) find(*o.child(i));
    };
    for (Scene* s : scenes)
        for (int i = 0; i < s->rootCount(); ++i) find(*s->root(i));
    // The sort must be stable: canvases with equal sortingOrder stay in scene order, and the later
    // one ends up on top.
    std::stable_sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) {
        return a.canvas->sortingOrder < b.canvas->sortingOrder;
    });
    // Looked up once, and only if some root is in world space. Without an active camera those
    // canvases are left out of the pass.
    Camera* camera = nullptr;
    for (auto& r : roots)
        if (r.canvas->worldSpace && !camera && !scenes.empty())
            camera = Camera::active(scenes.front()->engine());
    for (auto& r : roots) {
        if (!r.canvas->worldSpace)
            addCanvas(*r.object, *r.canvas, r.order);
        else if (camera)
            addWorldCanvas(*r.object, *r.canvas, *camera);
    }
}

void UiLayout::addWorldCanvas(SceneObject& o, Canvas& c, const Camera& camera) {
    // Placed where the camera shows the object's position, with the camera's pixels per world
    // unit at that point: exact for an orthographic camera that looks straight at the canvas.
    const glm::vec3 at = o.position();
    const glm::vec3 s0 = camera.worldToScreenPoint(at);
    if (s0.z <= 0) return;
    // A second point, shifted along the camera's right axis, gives the pixel length of that shift.
    // With 100 pixels between the points, a worldScale of 0.01 and an object scale of 1, one
    // canvas unit is one pixel.
    const glm::vec3 s1 = camera.worldToScreenPoint(at + camera.object().right());
    const float pixelsPerUnit =
        glm::length(glm::vec2(s1 - s0)) * c.worldScale * glm::abs(o.lossyScale().x);
    // Written as a negation so that NaN is rejected as well as tiny values; the scale is divided
    // by below.
    if (!(pixelsPerUnit > 1e-6f)) return;
    glm::vec2 rmin(0.0f), rmax(0.0f);
    // A root has no parent rectangle to anchor to, so sizeDelta is its full size. Without a
    // RectTransform the rectangle is empty and sits at the pivot.
    if (auto* rt = o.getComponent<RectTransform>()) {
        rmin = -rt->pivot * rt->sizeDelta;
        rmax = (glm::vec2(1.0f) - rt->pivot) * rt->sizeDelta;
    }
    UiCanvas uc;
    uc.canvas = &c;
    uc.scale = pixelsPerUnit;
    // The canvas space spans the whole screen from its bottom left corner, not just this canvas's
    // rectangle, which lets toScreen() and toCanvas() treat both kinds of canvas alike.
    uc.size = screen_ / pixelsPerUnit;
    const glm::vec2 pivot = glm::vec2(s0) / pixelsPerUnit;
    // Leaves before anything is appended, so no empty entry remains. The test uses the canvas's
    // own rectangle: children that stick out of it are dropped along with it.
    if (pivot.x + rmax.x < 0 || pivot.y + rmax.y < 0 || pivot.x + rmin.x > uc.size.x ||
        pivot.y + rmin.y > uc.size.y)
        return;
    uc.first = nodes_.size();
    int ci = int(canvases_.size());
    canvases_.push_back(uc);
    UiNode n;
    n.object = &o;
    n.canvas = ci;
    n.toCanvas = translate2(pivot);
    n.rectMin = rmin;
    n.rectMax = rmax;
    if (auto* g = enabledComponent<CanvasGroup>(o)) {
        n.alpha = std::clamp(g->alpha, 0.0f, 1.0f);
        n.interactable = g->interactable;
        n.blocksRaycasts = g->blocksRaycasts;
    }
    // Taken before the push, when the list's length equals the position the node is about to get.
    index_[&o] = nodes_.size();
    nodes_.push_back(n);
    Parent mine{n.toCanvas, n.rectMin, n.rectMax, n.alpha, n.interactable, n.blocksRaycasts};
    for (int i = 0; i < o.childCount(); ++i) visit(*o.child(i), mine, ci);
    // canvases_ holds a copy of uc, so the count goes into the stored entry, and only once the
    // whole subtree has been appended.
    canvases_[std::size_t(ci)].count = nodes_.size() - canvases_[std::size_t(ci)].first;
}

void UiLayout::addCanvas(SceneObject& o, Canvas& c, int) {
    UiCanvas uc;
    uc.canvas = &c;
    uc.scale = c.scaleFor(screen_);
    uc.size = screen_ / uc.scale;
    uc.first = nodes_.size();
    int ci = int(canvases_.size());
    canvases_.push_back(uc);
    // The canvas's pivot is its centre, so its children's world positions are canvas units.
    glm::vec3 pos(uc.size * 0.5f, o.localPosition().z);
    if (o.localPosition() != pos) o.setLocalPosition(pos);
    // The canvas node itself: its rectangle is the screen.
    UiNode n;
    n.object = &o;
    n.canvas = ci;
    // Shifts the centred rectangle so that it runs from (0, 0) to the canvas size in canvas units,
    // matching screen pixels divided by the scale.
    n.toCanvas = translate2(uc.size * 0.5f);
    n.rectMin = -uc.size * 0.5f;
    n.rectMax = uc.size * 0.5f;
    if (auto* g = enabledComponent<CanvasGroup>(o)) {
        n.alpha = std::clamp(g->alpha, 0.0f, 1.0f);
        n.interactable = g->interactable;
        n.blocksRaycasts = g->blocksRaycasts;
    }
    index_[&o] = nodes_.size();
    nodes_.push_back(n);
    Parent mine{n.toCanvas, n.rectMin, n.rectMax, n.alpha, n.interactable, n.blocksRaycasts};
    for (int i = 0; i < o.childCount(); ++i) visit(*o.child(i), mine, ci);
    canvases_[std::size_t(ci)].count = nodes_.size() - canvases_[std::size_t(ci)].first;
}

// Appends the element and then its subtree. The steps depend on each other: the rectangle, then
// the matrix, then the node, then the grid cells, then the children, and last the scroll extent,
// which needs the children's results.
void UiLayout::visit(SceneObject& o, const Parent& p, int canvas) {
    if (!usable(o)) return;
    UiNode n;
    n.object = &o;
    n.canvas = canvas;
    glm::vec2 local;
    GridLayoutGroup* grid = enabledComponent<GridLayoutGroup>(o);
    if (auto* rt = o.getComponent<RectTransform>()) {
        glm::vec2 psize = p.rectMax - p.rectMin;
        glm::vec2 amin = p.rectMin + rt->anchorMin * psize;
        glm::vec2 amax = p.rectMin + rt->anchorMax * psize;
        // Must run before the size is computed. The anchor span is subtracted because it is added
        // back below: with a span of 100 and a wanted height of 340, sizeDelta.y becomes 240 and
        // the size comes out at 340.
        if (grid && grid->fitHeight) {
            int cells = 0;
            for (int i = 0; i < o.childCount(); ++i) cells += usable(*o.child(i)) ? 1 : 0;
            rt->sizeDelta.y = grid->heightFor(cells) - (amax.y - amin.y);
        }
        // A negative sizeDelta insets the element from its anchors; an inset larger than the span
        // gives an empty rectangle, not an inverted one.
        glm::vec2 size = glm::max(amax - amin + rt->sizeDelta, glm::vec2(0.0f));
        // Where the pivot rests when anchoredPosition is zero. For a parent spanning -50 to 50,
        // anchors 0 and 1 and pivot 0.25, that is -25.
        glm::vec2 ref = amin + rt->pivot * (amax - amin);
        // Someone moved the object since the last pass: its anchored position follows.
        if (rt->placed_ && o.transformVersion() != rt->writtenVersion_)
            rt->anchoredPosition = glm::vec2(o.localPosition()) - ref;
        local = ref + rt->anchoredPosition;
        if (glm::vec2(o.localPosition()) != local)
            o.setLocalPosition(glm::vec3(local, o.localPosition().z));
        // Read after the write above, so the next pass does not take the layout's own move for
        // someone else's.
        rt->writtenVersion_ = o.transformVersion();
        rt->placed_ = true;
        // Relative to the pivot, which is the element's origin: a 200 x 100 element with pivot (0,
        // 1) spans (0, -100) to (200, 0).
        n.rectMin = -rt->pivot * size;
        n.rectMax = (glm::vec2(1.0f) - rt->pivot) * size;
    } else {
        // Without a rectangle an element fills its parent's; its position is an offset.
        local = glm::vec2(o.localPosition());
        n.rectMin = p.rectMin;
        n.rectMax = p.rectMax;
    }
    // The canvas is flat, so only the turn about z is used.
    glm::vec3 euler = glm::eulerAngles(o.localRotation());
    // Read right to left: a point is scaled, turned, moved to its place in the parent, then
    // carried to the canvas. Another order would scale or turn the offset too.
    glm::mat3 m =
        p.toCanvas * translate2(local) * rotate2(euler.z) * scale2(glm::vec2(o.localScale()));
    Selectable* sel = enabledComponent<Selectable>(o);
    if (sel && sel->pressed() && sel->interactable) {
        // The pressed look squashes around the rectangle's centre.
        glm::vec2 c = (n.rectMin + n.rectMax) * 0.5f;
        // Children inherit this matrix, so they squash together with the pressed element.
        m = m * translate2(c) * scale2(glm::vec2(sel->pressedScale)) * translate2(-c);
    }
    n.toCanvas = m;
    n.alpha = p.alpha;
    n.interactable = p.interactable;
    n.blocksRaycasts = p.blocksRaycasts;
    // Groups can only restrict what they inherit: opacities multiply, 0.5 inside 0.5 giving 0.25,
    // and a flag switched off above cannot be switched on again below.
    if (auto* g = enabledComponent<CanvasGroup>(o)) {
        n.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
        n.interactable = n.interactable && g->interactable;
        n.blocksRaycasts = n.blocksRaycasts && g->blocksRaycasts;
    }
    index_[&o] = nodes_.size();
    nodes_.push_back(n);
    // Has to precede the visits to the children, which read the anchors, sizes and positions set
    // here.
    if (grid) placeCells(o, *grid, n.rectMax.x - n.rectMin.x);
    Parent mine{n.toCanvas, n.rectMin, n.rectMax, n.alpha, n.interactable, n.blocksRaycasts};
    for (int i = 0; i < o.childCount(); ++i) visit(*o.child(i), mine, canvas);
    // Done after the children because the content normally lies among them. If the content was not
    // laid out, the extent stays as it was. Content 900 high in a view of 600 gives an extent of
    // 300.
    if (auto* scroll = enabledComponent<ScrollRect>(o); scroll && scroll->content)
        if (const UiNode* c = node(&scroll->content->object())) {
            const UiNode& self = nodes_[index_[&o]];
            scroll->setExtent((c->rectMax.y - c->rectMin.y) - (self.rectMax.y - self.rectMin.y));
        }
}

// Overwrites the rectangle settings of the grid's active children on each pass, filling rows from
// the left and downwards. The block of columns is centred in the width: three 100-wide columns
// spaced by 10 take 320, so in a width of 400 the column centres are at 90, 200 and 310.
void UiLayout::placeCells(SceneObject& o, const GridLayoutGroup& grid, float width) {
    // At least one column, because the row and column below divide by it.
    const int cols = std::max(1, grid.columns);
    const float total = float(cols) * grid.cellSize.x + float(cols - 1) * grid.spacing.x;
    int k = 0;
    for (int i = 0; i < o.childCount(); ++i) {
        SceneObject& child = *o.child(i);
        if (!usable(child)) continue;
        auto* rt = child.getComponent<RectTransform>();
        if (!rt) continue;
        // k counts placed children, so inactive ones leave no gap. With three columns, k = 4 falls
        // in row 1, column 1.
        const int row = k / cols, col = k % cols;
        ++k;
        // Anchored to the grid's top left corner; with y up, lower rows therefore get more
        // negative positions.
        rt->anchorMin = rt->anchorMax = {0.0f, 1.0f};
        rt->pivot = {0.5f, 0.5f};
        rt->sizeDelta = grid.cellSize;
        rt->anchoredPosition = {(width - total) * 0.5f + grid.cellSize.x * 0.5f +
                                    float(col) * (grid.cellSize.x + grid.spacing.x),
                                -(grid.paddingTop + grid.cellSize.y * 0.5f +
                                  float(row) * (grid.cellSize.y + grid.spacing.y))};
    }
}

// Null for objects that the last build() did not lay out.
const UiNode* UiLayout::node(const SceneObject* o) const {
    auto it = index_.find(o);
    return it == index_.end() ? nullptr : &nodes_[it->second];
}

glm::vec2 UiLayout::toScreen(int canvas, glm::vec2 p) const {
    const UiCanvas& c = canvases_.at(std::size_t(canvas));
    return p * c.scale;
}

glm::vec2 UiLayout::toCanvas(int canvas, glm::vec2 s) const {
    const UiCanvas& c = canvases_.at(std::size_t(canvas));
    return s / c.scale;
}

// Searched from the end of the list, so if several are open the one drawn last wins.
Dropdown* UiLayout::openDropdown() const {
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it)
        if (auto* d = enabledComponent<Dropdown>(*it->object); d && d->isOpen()) return d;
    return nullptr;
}

std::optional<ScreenRectPx> elementScreenRect(const SceneObject& o, glm::vec2 screenPx) {
    std::vector<const SceneObject*> chain;
    const Canvas* canvas = nullptr;
    // Stops at the nearest enabled canvas. If that is on the element itself, the chain stays empty
    // and the result is the whole screen.
    for (const SceneObject* p = &o; p; p = p->parent()) {
        if (auto* c = p->getComponent<Canvas>(); c && c->enabled()) {
            canvas = c;
            break;
        }
        chain.push_back(p);
    }
    if (!canvas || canvas->worldSpace) return std::nullopt;
    const float scale = canvas->scaleFor(screenPx);
    glm::vec2 rmin{0.0f}, rmax = canvas->sizeFor(screenPx);
    // The chain was gathered upwards and is applied from the canvas down, since each rectangle
    // depends on its parent's. Unlike in visit(), the rectangles here are in canvas units from the
    // bottom left, not relative to a pivot.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const auto* rt = (*it)->getComponent<RectTransform>();
        if (!rt) continue;  // fills its parent
        const glm::vec2 psize = rmax - rmin;
        const glm::vec2 amin = rmin + rt->anchorMin * psize;
        const glm::vec2 amax = rmin + rt->anchorMax * psize;
        const glm::vec2 size = glm::max(amax - amin + rt->sizeDelta, glm::vec2(0.0f));
        const glm::vec2 at = amin + rt->pivot * (amax - amin) + rt->anchoredPosition;
        rmin = at - rt->pivot * size;
        rmax = rmin + size;
    }
    return ScreenRectPx{rmin * scale, rmax * scale};
}

// Opacity plays no part: a fully transparent element still stops a touch unless its flags say
// otherwise.
UiLayout::Hit UiLayout::hitTest(glm::vec2 screenPx) const {
    Hit hit;
    // The open list may reach beyond its element's rectangle and lies over everything, so it is
    // tried first. A point outside it goes on to the ordinary search.
    if (Dropdown* d = openDropdown()) {
        const UiNode* n = node(&d->object());
        glm::vec2 mn, mx;
        n->bounds(mn, mx);
        auto list = d->listRect(mn, mx);
        glm::vec2 p = toCanvas(n->canvas, screenPx);
        if (p.x >= list.min.x && p.x <= list.max.x && p.y >= list.min.y && p.y <= list.max.y) {
            hit.node = n;
            hit.openList = d;
            return hit;
        }
    }
    for (std::size_t ci = canvases_.size(); ci-- > 0;) {
        const UiCanvas& c = canvases_[ci];
        glm::vec2 p = toCanvas(int(ci), screenPx);
        for (std::size_t k = c.count; k-- > 0;) {
            const UiNode& n = nodes_[c.first + k];
            // Skips the node's descendants too, as they inherit the cleared flag.
            if (!n.blocksRaycasts) continue;
            Graphic* g = enabledComponent<Graphic>(*n.object);
            bool target = (g && g->raycastTarget) || enabledComponent<Selectable>(*n.object);
            if (!target || !n.contains(p)) continue;
            hit.node = &n;
            // The touch goes to the nearest selectable on the element or above it.
            for (const SceneObject* o = n.object; o; o = o->parent()) {
                const UiNode* on = node(o);
                // Reached above the root canvas, where objects have no node.
                if (!on) break;
                if (auto* s = enabledComponent<Selectable>(*o)) {
                    hit.target = s;
                    // A disabled selectable still ends the search, so the touch is not handed to
                    // another one above it.
                    hit.takes = s->interactable && on->interactable;
                    break;
                }
            }
            // Returns even without a target: a plain panel stops the touch and shields what lies
            // beneath.
            return hit;
        }
    }
    return hit;
}

}  // namespace engine
