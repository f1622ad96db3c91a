// Scenario steps on UI elements: {"press": PATH}, {"release": PATH}, {"click": PATH}. Each is a
// touch at the element's centre; it fails when the element is inactive, not pressable or
// covered by another element. A press runs one frame (the press event happens in it), a
// release one more; a click is a press and a release. "text:PATH" gives a label's text.
#include <map>
#include <mutex>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/harness/scenario.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_module.h"
#include "engine/ui/ui_types.h"

namespace engine {
namespace {

SceneObject* findObject(Engine& e, const std::string& path) {
    if (SceneObject* o = e.scene().find(path)) return o;
    return e.persistentScene().find(path);
}

std::string pathArg(const nlohmann::json& step, const char* key) {
    const auto& v = step.at(key);
    if (!v.is_string()) throw ScenarioFailure(std::string(key) + ": expected an object path");
    return v.get<std::string>();
}

UiModule& uiOf(Engine& e) {
    auto* m = e.module<UiModule>();
    if (!m) throw ScenarioFailure("the UI module is not installed");
    return *m;
}

std::map<std::string, std::int64_t>& heldTouches() {
    static std::map<std::string, std::int64_t> held;
    return held;
}

// The element's centre in screen pixels, after checking that a touch there reaches it.
glm::vec2 touchPoint(Engine& e, const std::string& path) {
    SceneObject* o = findObject(e, path);
    if (!o) throw ScenarioFailure("no object at " + path);
    if (!o->activeInHierarchy()) throw ScenarioFailure(path + " is not active");
    auto* sel = o->getComponent<Selectable>();
    if (!sel || !sel->enabled()) throw ScenarioFailure(path + " has no button or dropdown");
    const UiLayout& layout = uiOf(e).layout();
    const UiNode* n = layout.node(o);
    if (!n) throw ScenarioFailure(path + " is not on a canvas");
    if (!sel->interactable || !n->interactable) throw ScenarioFailure(path + " is not pressable");
    glm::vec2 p = layout.toScreen(n->canvas, n->center());
    auto hit = layout.hitTest(p);
    if (hit.target != sel || !hit.takes) {
        std::string by = hit.node ? hit.node->object->path() : std::string("nothing");
        throw ScenarioFailure(path + " is covered by " + by);
    }
    return p;
}

// Touches go through the platform's Input when there is one, so the game sees them too.
void press(ScenarioRunner& r, const std::string& path) {
    static int next = 1000;
    glm::vec2 p = touchPoint(r.engine(), path);
    auto& held = heldTouches();
    if (held.count(path)) throw ScenarioFailure(path + " is already pressed");
    int id = next++;
    held[path] = id;
    if (Input* in = Input::of(r.engine()))
        in->touchDown(id, p);
    else
        uiOf(r.engine()).pointerDown(id, p);
    r.frame();
}

void release(ScenarioRunner& r, const std::string& path) {
    auto& held = heldTouches();
    auto it = held.find(path);
    if (it == held.end()) throw ScenarioFailure(path + " is not pressed");
    std::int64_t id = it->second;
    held.erase(it);
    Engine& e = r.engine();
    UiModule& ui = uiOf(e);
    glm::vec2 p{0.0f};
    if (SceneObject* o = findObject(e, path)) {
        const UiLayout& layout = ui.layout();
        if (const UiNode* n = layout.node(o)) p = layout.toScreen(n->canvas, n->center());
    }
    if (Input* in = Input::of(e))
        in->touchUp(int(id), p);
    else
        ui.pointerUp(id, p);
    r.frame();
}

}  // namespace

void registerUiScenarioSteps() {
    static std::once_flag once;
    std::call_once(once, [] {
        ScenarioRunner::registerStep("press", [](ScenarioRunner& r, const nlohmann::json& s) {
            press(r, pathArg(s, "press"));
        });
        ScenarioRunner::registerStep("release", [](ScenarioRunner& r, const nlohmann::json& s) {
            release(r, pathArg(s, "release"));
        });
        ScenarioRunner::registerStep("click", [](ScenarioRunner& r, const nlohmann::json& s) {
            std::string path = pathArg(s, "click");
            press(r, path);
            release(r, path);
        });
        ScenarioRunner::registerRef(
            "text:", [](Engine& e, const std::string& path) -> std::optional<nlohmann::json> {
                SceneObject* o = findObject(e, path);
                if (!o) return std::nullopt;
                Text* t = o->getComponent<Text>();
                if (!t) t = o->getComponentInChildren<Text>(true);
                if (!t) return std::nullopt;
                return nlohmann::json(t->text);
            });
    });
}

}  // namespace engine
