#pragma once
// The laid-out UI of the loaded scenes: every active element under a screen-space canvas with
// its rectangle, its transform to canvas units, its group opacity and touch flags, in drawing
// order. Rebuilt from the scene objects each pass; it needs no GL, so layout and hit testing
// work headless.
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <optional>
#include <unordered_map>
#include <vector>

namespace engine {

class Camera;
class Canvas;
class Scene;
class SceneObject;
class Selectable;
class Dropdown;
class GridLayoutGroup;

struct UiNode {
    SceneObject* object = nullptr;
    int canvas = 0;            // index into UiLayout::canvases()
    glm::mat3 toCanvas{1.0f};  // element space (origin at its pivot) to canvas units
    glm::vec2 rectMin{0.0f}, rectMax{0.0f};
    float alpha = 1.0f;  // product of the group opacities above and on it
    bool interactable = true;
    bool blocksRaycasts = true;

    glm::vec2 center() const;  // in canvas units
    bool contains(glm::vec2 canvasPoint) const;
    // Axis-aligned bounds in canvas units.
    void bounds(glm::vec2& min, glm::vec2& max) const;
};

struct UiCanvas {
    Canvas* canvas = nullptr;
    float scale = 1.0f;  // screen pixels per canvas unit
    glm::vec2 size{0.0f};
    std::size_t first = 0, count = 0;  // its nodes
};

// The rectangle of a UI element in screen pixels (origin bottom left) on a screen of screenPx,
// worked out from its own and its parents' rectangles up to its screen-space canvas, whether
// they are active or not; rotations and scales are left out. Nullopt when the element is not
// under a screen-space canvas.
struct ScreenRectPx {
    glm::vec2 min{0.0f}, max{0.0f};
};
std::optional<ScreenRectPx> elementScreenRect(const SceneObject& o, glm::vec2 screenPx);

class UiLayout {
  public:
    // Lays out the canvases of the given scenes for a screen of screenPx pixels.
    void build(const std::vector<Scene*>& scenes, glm::vec2 screenPx);

    const std::vector<UiNode>& nodes() const { return nodes_; }
    const std::vector<UiCanvas>& canvases() const { return canvases_; }
    glm::vec2 screenSize() const { return screen_; }
    const UiNode* node(const SceneObject* o) const;

    // Canvas units <-> screen pixels (origin bottom left, like touches).
    glm::vec2 toScreen(int canvas, glm::vec2 canvasPoint) const;
    glm::vec2 toCanvas(int canvas, glm::vec2 screenPx) const;

    struct Hit {
        const UiNode* node = nullptr;  // the topmost element that stops the touch
        Selectable* target = nullptr;  // the element that would handle it (or null)
        bool takes = false;            // target is pressable and will get the touch
        Dropdown* openList = nullptr;  // the touch is on an open dropdown list
    };
    Hit hitTest(glm::vec2 screenPx) const;
    // The open dropdown list, if one is shown (the topmost thing on the screen).
    Dropdown* openDropdown() const;

  private:
    struct Parent {
        glm::mat3 toCanvas;
        glm::vec2 rectMin, rectMax;
        float alpha;
        bool interactable, blocksRaycasts;
    };
    void addCanvas(SceneObject& o, Canvas& c, int order);
    void addWorldCanvas(SceneObject& o, Canvas& c, const Camera& camera);
    void visit(SceneObject& o, const Parent& p, int canvas);
    void placeCells(SceneObject& o, const GridLayoutGroup& grid, float width);

    std::vector<UiNode> nodes_;
    std::vector<UiCanvas> canvases_;
    std::unordered_map<const SceneObject*, std::size_t> index_;
    glm::vec2 screen_{0.0f};
};

}  // namespace engine
