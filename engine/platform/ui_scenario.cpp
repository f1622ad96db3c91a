// Scenario steps that touch the screen. {"press": PATH}, {"release": PATH}, {"click": PATH}
// touch a UI element's centre; they fail when the element is inactive, not pressable or covered
// by another element. A press runs one frame (the press event happens in it), a release one
// more; a click is a press and a release.
// {"drag": {"from": P, "to": P, "duration": S}} puts a finger down at P, moves it in a straight
// line over S seconds (one move a frame) and lifts it at the end; P is [x, y] in screen pixels
// or the PATH of a UI element (its centre). "text:PATH" gives a label's text.
#include "engine/platform/ui_scenario.h"

#include <cmath>
#include <map>
#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/harness/scenario.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_module.h"

namespace engine {
namespace {

using nlohmann::json;

// Touches this runner holds down, by element path.
struct Fingers {
    std::map<std::string, int> held;
    int next = 1000;  // clear of the mouse's and real fingers' ids
};

SceneObject* findObject(Engine& e, const std::string& path) {
    if (SceneObject* o = e.scene().find(path)) return o;
    return e.persistentScene().find(path);
}

std::string pathArg(const json& step, const char* key) {
    const auto& v = step.at(key);
    if (!v.is_string()) throw ScenarioFailure(std::string(key) + ": expected an object path");
    return v.get<std::string>();
}

UiModule& uiOf(Engine& e) {
    auto* m = e.module<UiModule>();
    if (!m) throw ScenarioFailure("the UI module is not installed");
    return *m;
}

// The centre of an active element on a canvas, in screen pixels.
glm::vec2 centreOf(Engine& e, const std::string& path) {
    SceneObject* o = findObject(e, path);
    if (!o) throw ScenarioFailure("no object at " + path);
    if (!o->activeInHierarchy()) throw ScenarioFailure(path + " is not active");
    const UiLayout& layout = uiOf(e).layout();
    const UiNode* n = layout.node(o);
    if (!n) throw ScenarioFailure(path + " is not on a canvas");
    return layout.toScreen(n->canvas, n->center());
}

// The element's centre, after checking that a touch there reaches it.
glm::vec2 touchPoint(Engine& e, const std::string& path) {
    glm::vec2 p = centreOf(e, path);
    SceneObject* o = findObject(e, path);
    auto* sel = o->getComponent<Selectable>();
    if (!sel || !sel->enabled()) throw ScenarioFailure(path + " has no button or dropdown");
    const UiLayout& layout = uiOf(e).layout();
    if (!sel->interactable || !layout.node(o)->interactable)
        throw ScenarioFailure(path + " is not pressable");
    auto hit = layout.hitTest(p);
    if (hit.target != sel || !hit.takes) {
        std::string by = hit.node ? hit.node->object->path() : std::string("nothing");
        throw ScenarioFailure(path + " is covered by " + by);
    }
    return p;
}

// Touches go through the platform's Input when there is one, so the game sees them too;
// without one, straight to the UI.
enum class Phase { Down, Move, Up };
void touch(Engine& e, Phase phase, int id, glm::vec2 p) {
    if (Input* in = Input::of(e)) {
        if (phase == Phase::Down) in->touchDown(id, p);
        if (phase == Phase::Move) in->touchMove(id, p);
        if (phase == Phase::Up) in->touchUp(id, p);
        return;
    }
    UiModule& ui = uiOf(e);
    if (phase == Phase::Down) ui.pointerDown(id, p);
    if (phase == Phase::Move) ui.pointerMove(id, p);
    if (phase == Phase::Up) ui.pointerUp(id, p);
}

void press(ScenarioRunner& r, Fingers& f, const std::string& path) {
    glm::vec2 p = touchPoint(r.engine(), path);
    if (f.held.count(path)) throw ScenarioFailure(path + " is already pressed");
    int id = f.next++;
    f.held[path] = id;
    touch(r.engine(), Phase::Down, id, p);
    r.frame();
}

void release(ScenarioRunner& r, Fingers& f, const std::string& path) {
    auto it = f.held.find(path);
    if (it == f.held.end()) throw ScenarioFailure(path + " is not pressed");
    int id = it->second;
    f.held.erase(it);
    Engine& e = r.engine();
    glm::vec2 p{0.0f};
    if (SceneObject* o = findObject(e, path)) {
        const UiLayout& layout = uiOf(e).layout();
        if (const UiNode* n = layout.node(o)) p = layout.toScreen(n->canvas, n->center());
    }
    touch(e, Phase::Up, id, p);
    r.frame();
}

glm::vec2 dragPoint(Engine& e, const json& v, const char* key) {
    if (v.is_string()) return centreOf(e, v.get<std::string>());
    if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number())
        return {v[0].get<float>(), v[1].get<float>()};
    throw ScenarioFailure(std::string("drag: ") + key +
                          " expects [x, y] in pixels or an object path, found " + v.dump());
}

void drag(ScenarioRunner& r, Fingers& f, const json& step) {
    const json& d = step.at("drag");
    if (!d.is_object() || !d.contains("from") || !d.contains("to"))
        throw ScenarioFailure("drag expects {\"from\": P, \"to\": P, \"duration\": seconds}");
    for (auto& [k, _] : d.items())
        if (k != "from" && k != "to" && k != "duration")
            throw ScenarioFailure("unknown key \"" + k + "\" in a drag (from, to, duration)");
    double duration = 0;
    if (d.contains("duration"))
        duration = ScenarioRunner::secondsValue(d["duration"], "drag: duration", "expects");
    Engine& e = r.engine();
    glm::vec2 from = dragPoint(e, d["from"], "from");
    glm::vec2 to = dragPoint(e, d["to"], "to");
    if (!Input::of(e)) uiOf(e);  // fails before the finger goes down when nothing takes it
    // One move a frame; a drag of no duration still moves once between down and up.
    int moves = std::max(1, int(std::ceil(duration / ScenarioRunner::kFrameTime - 1e-6)));
    int id = f.next++;
    touch(e, Phase::Down, id, from);
    r.frame();
    for (int i = 1; i <= moves; ++i) {
        float t = float(i) / float(moves);
        touch(e, Phase::Move, id, from + (to - from) * t);
        r.frame();
    }
    touch(e, Phase::Up, id, to);
    r.frame();
}

}  // namespace

void addUiScenarioSteps(ScenarioRunner& runner) {
    auto fingers = std::make_shared<Fingers>();
    runner.addStep("press", [fingers](ScenarioRunner& r, const json& s) {
        press(r, *fingers, pathArg(s, "press"));
    });
    runner.addStep("release", [fingers](ScenarioRunner& r, const json& s) {
        release(r, *fingers, pathArg(s, "release"));
    });
    runner.addStep("click", [fingers](ScenarioRunner& r, const json& s) {
        std::string path = pathArg(s, "click");
        press(r, *fingers, path);
        release(r, *fingers, path);
    });
    runner.addStep("drag", [fingers](ScenarioRunner& r, const json& s) { drag(r, *fingers, s); });
    runner.addRef("text:", [](Engine& e, const std::string& path) -> std::optional<json> {
        SceneObject* o = findObject(e, path);
        if (!o) return std::nullopt;
        Text* t = o->getComponent<Text>();
        if (!t) t = o->getComponentInChildren<Text>(true);
        if (!t) return std::nullopt;
        return json(t->text);
    });
    // Whether the object at PATH is shown (active with all its ancestors).
    runner.addRef("active:", [](Engine& e, const std::string& path) -> std::optional<json> {
        SceneObject* o = findObject(e, path);
        if (!o) return std::nullopt;
        return json(o->activeInHierarchy());
    });
    // Whether the first audio source on the object at PATH is playing its clip.
    runner.addRef("playing:", [](Engine& e, const std::string& path) -> std::optional<json> {
        SceneObject* o = findObject(e, path);
        AudioSource* a = o ? o->getComponent<AudioSource>() : nullptr;
        if (!a) return std::nullopt;
        return json(a->isPlaying());
    });
}

}  // namespace engine
