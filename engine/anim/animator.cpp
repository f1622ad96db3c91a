/*
 * Loads animation controllers from JSON, ties their tracks and events to live objects, and plays
 * them frame by frame. Reading the controller field parses it and defers bind until the object
 * tree exists; bind resolves each track and event and records resting values. After that advance
 * drives everything: it picks a state through transitions, moves the clock, writes sampled values
 * and then fires events. Event handlers may call play in the middle of a frame, so entries_ counts
 * state entries and the running pass stops when the count changes. The state index, the clock and
 * the per-state lists from bind are shared by all these steps.
 */
#include "engine/anim/animator.h"

#include <algorithm>

#include "engine/assets/asset_library.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/reflect/load_context.h"
#include "engine/reflect/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

using json = nlohmann::json;

namespace {

// Reports problems found in a controller: inline ones at their place in the current file,
// those of an anims asset with that file's name and line.
void report(LoadContext& ctx, const AnimController* c, const std::vector<AnimProblem>& problems) {
    // With a controller that has a file, each message reads "file:line: pointer: message", the
    // line being looked up from the stored JSON text. Otherwise the pointer is replayed as keys on
    // the load context, so the error lands at the right place inside the file being loaded.
    for (const auto& p : problems) {
        if (c && !c->file.empty()) {
            ctx.error(c->file + ":" + std::to_string(lineOfJsonPointer(c->text, p.pointer)) + ": " +
                      (p.pointer.empty() ? "/" : p.pointer) + ": " + p.message);
            continue;
        }
        // "/states/0/tracks/2" becomes the keys states, 0, tracks and 2; starting at position 1
        // skips the leading slash. An empty pointer gives no keys, so the error is reported at the
        // current place.
        std::vector<std::string> keys;
        std::size_t pos = 1;
        while (pos <= p.pointer.size() && !p.pointer.empty()) {
            std::size_t next = p.pointer.find('/', pos);
            keys.push_back(p.pointer.substr(pos, next == std::string::npos ? next : next - pos));
            if (next == std::string::npos) break;
            pos = next + 1;
        }
        for (auto& k : keys) ctx.push(k);
        ctx.error(p.message);
        // One pop for each push, so the context is back where the caller left it before the next
        // problem.
        for (std::size_t i = 0; i < keys.size(); ++i) ctx.pop();
    }
}

std::shared_ptr<const AnimController> loadAnimAsset(LoadContext& ctx, const std::string& name) {
    // The cache lasts for the whole process and its key includes the asset root, so equal names
    // under two roots stay apart. Failed loads are not stored, so each reference to a broken
    // controller reports its problems again.
    static std::map<std::string, std::shared_ptr<const AnimController>> cache;
    std::string key = AssetLibrary::of(ctx).root().string() + "|" + name;
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::string file = "anims/" + name + ".json";
    // An empty name, or one containing "..", is reported like a missing file before any lookup is
    // made.
    if (name.empty() || name.find("..") != std::string::npos ||
        !AssetLibrary::of(ctx).exists(file)) {
        ctx.error("no animation controller \"" + name + "\" (expected " + file + ")");
        return nullptr;
    }
    try {
        const JsonAsset& a = AssetLibrary::of(ctx).json(file);
        std::vector<AnimProblem> problems;
        auto c = parseAnimController(a.json, problems);
        // A failed parse gives no controller to take the file name and text from, so a temporary
        // one carries them to report.
        AnimController where;
        where.file = file;
        where.text = a.text;
        if (!c) {
            report(ctx, &where, problems);
            return nullptr;
        }
        // Kept with the controller because bind problems are found later, and report needs both to
        // turn a pointer into a file and line.
        c->file = file;
        c->text = a.text;
        cache[key] = c;
        return c;
    } catch (const AssetError& e) {
        ctx.error(e.what());
        return nullptr;
    }
}

}  // namespace

// Accepts a string as an asset name and an object or array as an inline controller; anything else
// is an error. Parse problems are reported at once, while those of targets and methods wait for
// the deferred bind.
void FieldCodec<AnimControllerSource>::read(const json& j, AnimControllerSource& v,
                                            LoadContext& ctx) {
    std::shared_ptr<const AnimController> c;
    if (j.is_string()) {
        c = loadAnimAsset(ctx, j.get<std::string>());
        v.name = j.get<std::string>();
    } else if (j.is_object() || j.is_array()) {
        std::vector<AnimProblem> problems;
        c = parseAnimController(j, problems);
        if (!c) report(ctx, nullptr, problems);
        v.name.clear();
    } else {
        ctx.error("expected an anims asset name or a controller object, found " + describeJson(j));
    }
    // On failure the previous controller stays in place and no bind is scheduled.
    if (!c) return;
    v.controller = c;
    Animator* owner = v.owner;
    if (!owner) return;
    // Targets and methods exist once the whole tree is built.
    ctx.defer([owner, c](LoadContext& dctx) {
        // Binding here makes unresolved targets count as load errors. It also sets bound_, so the
        // first advance does not bind again and log the same problems.
        auto problems = owner->bind();
        report(dctx, c.get(), problems);
    });
}

Animator::Animator() {
    // The codec sees just the field, so this back pointer is how it reaches the animator to
    // schedule its bind.
    controller.owner = this;
}
Animator::~Animator() = default;

// Clearing bound_ makes the next play or advance resolve the new controller, and state -1 makes
// advance enter its default state. Parameters already set are kept.
void Animator::setController(std::shared_ptr<const AnimController> c) {
    controller.controller = std::move(c);
    controller.name.clear();
    bound_ = false;
    state_ = -1;
}

const std::string& Animator::currentState() const {
    // The result is a reference, so the empty name needs storage that outlives the call.
    static const std::string none;
    auto* c = controller.controller.get();
    return c && state_ >= 0 ? c->states[std::size_t(state_)].name : none;
}

// Finds the object and, where the property needs one, the component that read and write will later
// cast without checking. Success is judged by error being empty, so callers must pass in an empty
// string.
bool Animator::resolveTarget(const AnimTrack& t, Target& out, std::string& error) {
    SceneObject* o = t.target.empty() || t.target == "." ? &object() : object().findChild(t.target);
    if (!o) {
        error = "no child \"" + t.target + "\" under " + object().path();
        return false;
    }
    out.object = o;
    switch (t.property) {
        case AnimProperty::AnchoredPosition:
        case AnimProperty::SizeDelta:
            out.component = o->getComponent<RectTransform>();
            if (!out.component) error = o->path() + " has no RectTransform";
            break;
        case AnimProperty::Opacity:
            out.component = o->getComponent<CanvasGroup>();
            // A CanvasGroup is preferred over a Graphic on the same object. Read and write repeat
            // this choice with a dynamic_cast on the stored component.
            if (!out.component) out.component = o->getComponent<Graphic>();
            if (!out.component) error = o->path() + " has no CanvasGroup or graphic for opacity";
            break;
        case AnimProperty::Color:
            out.component = o->getComponent<Graphic>();
            if (!out.component) error = o->path() + " has no image or text for color";
            break;
        case AnimProperty::Field: {
            const ClassInfo* cls = Registry::get().find(t.fieldClass);
            if (!cls) {
                error = "no component class \"" + t.fieldClass + "\"";
                break;
            }
            out.field = cls->field(t.fieldName);
            if (!out.field) {
                error = "class " + t.fieldClass + " has no field \"" + t.fieldName + "\"";
                break;
            }
            // isA also accepts classes derived from the named one, and the first match in
            // component order is taken.
            for (auto& c : o->components())
                if (const ClassInfo* ci = Registry::get().classOf(*c); ci && ci->isA(*cls)) {
                    out.component = c.get();
                    break;
                }
            if (!out.component) error = o->path() + " has no " + t.fieldClass;
            break;
        }
        // Position, rotation, scale and active state belong to the object itself, so no component
        // is looked up for them.
        default:
            break;
    }
    return error.empty();
}

// Turns "path:Class.Method" into a callable. "Door:Lock.Open" gives the path "Door", the class
// "Lock" and the method "Open"; without a colon the animator's own object is used. A path starting
// with "/" is searched from the scene, other paths among the object's children.
bool Animator::resolveEvent(const AnimEventDef& e, std::function<void()>& out, std::string& error) {
    std::string call = e.call;
    SceneObject* o = &object();
    if (auto colon = call.find(':'); colon != std::string::npos) {
        std::string path = call.substr(0, colon);
        call = call.substr(colon + 1);
        if (!path.empty() && path != ".")
            o = path[0] == '/' ? scene().find(path) : object().findChild(path);
        if (!o) {
            error = "no object \"" + path + "\" for event " + e.call;
            return false;
        }
    }
    // The path has been cut off by now, so dots in object names do not disturb the split between
    // class and method.
    auto dot = call.find('.');
    if (dot == std::string::npos) {
        error = "expected \"Class.Method\", found \"" + e.call + "\"";
        return false;
    }
    std::string clsName = call.substr(0, dot), method = call.substr(dot + 1);
    const ClassInfo* cls = Registry::get().find(clsName);
    if (!cls) {
        error = "no component class \"" + clsName + "\"";
        return false;
    }
    const MethodInfo* m = cls->method(method);
    if (!m) {
        error = "class " + clsName + " has no method \"" + method + "\"";
        return false;
    }
    // The argument count is checked at bind time, so a mismatch shows up as a bind problem and not
    // during playback.
    if (m->arity != e.args.size()) {
        error = clsName + "." + method + " takes " + std::to_string(m->arity) + " argument(s)";
        return false;
    }
    Component* target = nullptr;
    for (auto& c : o->components())
        if (const ClassInfo* ci = Registry::get().classOf(*c); ci && ci->isA(*cls)) {
            target = c.get();
            break;
        }
    if (!target) {
        error = o->path() + " has no " + clsName + " for event " + e.call;
        return false;
    }
    json args = e.args;
    // The closure owns a copy of the arguments and holds the component through a Ref, which is
    // asked again at each call.
    out = [this, target = Ref<Component>(target), m, args] {
        Component* live = target.get();
        if (!live) return;  // its object was destroyed while the animator plays
        if (!callContext_)
            callContext_ = std::make_unique<LoadContext>(AssetLibrary::of(engine()), scene());
        // A throwing handler is logged and playback goes on with the next event.
        try {
            m->call(*live, args, *callContext_);
        } catch (const std::exception& ex) {
            logLine(std::string("animation event: ") + ex.what());
        }
        // A bad call's problems must not fail the calls after it.
        if (callContext_ && callContext_->failed()) callContext_.reset();
    };
    return true;
}

// Packs any property into a vec4, the common form of samples and resting values. Scalars fill all
// four parts, vectors leave the unused ones at zero, and a target that is gone reads as zero.
glm::vec4 Animator::read(const Target& t, AnimProperty p) const {
    if (t.gone()) return glm::vec4(0.0f);
    SceneObject& o = *t.object;
    switch (p) {
        case AnimProperty::Position:
            return glm::vec4(o.localPosition(), 0);
        case AnimProperty::Rotation:
            return glm::vec4(o.localEulerAngles(), 0);
        case AnimProperty::Scale:
            return glm::vec4(o.localScale(), 0);
        case AnimProperty::AnchoredPosition:
            return glm::vec4(static_cast<RectTransform*>(t.component.get())->anchoredPosition, 0,
                             0);
        case AnimProperty::SizeDelta:
            return glm::vec4(static_cast<RectTransform*>(t.component.get())->sizeDelta, 0, 0);
        case AnimProperty::Opacity:
            if (auto* g = dynamic_cast<CanvasGroup*>(t.component.get())) return glm::vec4(g->alpha);
            return glm::vec4(static_cast<Graphic*>(t.component.get())->color.a);
        case AnimProperty::Color:
            return static_cast<Graphic*>(t.component.get())->color;
        case AnimProperty::Active:
            return glm::vec4(o.activeSelf() ? 1.0f : 0.0f);
        case AnimProperty::Field: {
            // Reflected fields are read through their JSON form: a number fills all parts and an
            // array supplies up to four. Other kinds, such as strings, read as zero.
            json v = t.field->write(*t.component);
            glm::vec4 out(0.0f);
            if (v.is_number())
                out = glm::vec4(v.get<float>());
            else if (v.is_array())
                for (std::size_t i = 0; i < v.size() && i < 4; ++i)
                    if (v[i].is_number()) out[int(i)] = v[i].get<float>();
            return out;
        }
    }
    return glm::vec4(0.0f);
}

// The inverse of read: scalars are taken from x, and vectors use as many parts as the property
// has.
void Animator::write(const Target& t, AnimProperty p, glm::vec4 v) {
    if (t.gone()) return;
    SceneObject& o = *t.object;
    switch (p) {
        case AnimProperty::Position:
            o.setLocalPosition(glm::vec3(v));
            break;
        case AnimProperty::Rotation:
            o.setLocalEulerAngles(glm::vec3(v));
            break;
        case AnimProperty::Scale:
            o.setLocalScale(glm::vec3(v));
            break;
        case AnimProperty::AnchoredPosition:
            static_cast<RectTransform*>(t.component.get())->anchoredPosition = glm::vec2(v);
            break;
        case AnimProperty::SizeDelta:
            static_cast<RectTransform*>(t.component.get())->sizeDelta = glm::vec2(v);
            break;
        case AnimProperty::Opacity:
            if (auto* g = dynamic_cast<CanvasGroup*>(t.component.get()))
                g->alpha = v.x;
            else
                static_cast<Graphic*>(t.component.get())->color.a = v.x;
            break;
        case AnimProperty::Color:
            static_cast<Graphic*>(t.component.get())->color = v;
            break;
        case AnimProperty::Active:
            // Values from 0.5 up mean active, so 0.49 switches off and 0.5 on. setActive is called
            // just on a change, not on every frame of the track.
            if (o.activeSelf() != (v.x >= 0.5f)) o.setActive(v.x >= 0.5f);
            break;
        case AnimProperty::Field: {
            json value = v.x;
            // The field's current value decides the JSON shape to write: an array of two gets x
            // and y, and an integer gets the rounded sample, so 2.6 is stored as 3.
            json current = t.field->write(*t.component);
            if (current.is_array()) {
                value = json::array();
                for (std::size_t i = 0; i < current.size() && i < 4; ++i)
                    value.push_back(v[int(i)]);
            } else if (current.is_number_integer()) {
                value = int(std::lround(v.x));
            }
            if (!callContext_)
                callContext_ = std::make_unique<LoadContext>(AssetLibrary::of(engine()), scene());
            t.field->read(*t.component, value, *callContext_);
            // A failed context is dropped so that the next write or event call starts with a fresh
            // one.
            if (callContext_->failed()) callContext_.reset();
            break;
        }
    }
}

// Rebuilds the bound tracks, events and resting values from the controller. Resting values are
// read here, so bind has to run before a state of this controller writes anything.
std::vector<AnimProblem> Animator::bind() {
    std::vector<AnimProblem> problems;
    tracks_.clear();
    events_.clear();
    rest_.clear();
    bound_ = true;
    const AnimController* c = controller.controller.get();
    if (!c) return problems;
    // emplace leaves existing entries alone, so a value given by setBool before binding wins over
    // the controller's default.
    for (auto& [k, v] : c->parameters) params_.emplace(k, v);
    for (std::size_t si = 0; si < c->states.size(); ++si) {
        const AnimClip& clip = c->states[si];
        std::string base = "/states/" + std::to_string(si);
        tracks_.emplace_back();
        events_.emplace_back();
        for (std::size_t ti = 0; ti < clip.tracks.size(); ++ti) {
            const AnimTrack& t = clip.tracks[ti];
            Target target;
            std::string error;
            if (!resolveTarget(t, target, error)) {
                problems.push_back({base + "/tracks/" + std::to_string(ti), error});
                continue;
            }
            // Tracks of different states that drive the same property of the same target share one
            // resting value. The index one past the end means no match was found, and a new entry
            // is added.
            std::size_t rest = rest_.size();
            for (std::size_t r = 0; r < rest_.size(); ++r)
                if (rest_[r].target.object == target.object && rest_[r].property == t.property &&
                    rest_[r].target.component == target.component &&
                    rest_[r].target.field == target.field)
                    rest = r;
            if (rest == rest_.size())
                rest_.push_back({target, t.property, read(target, t.property)});
            tracks_.back().push_back({&t, target, rest});
        }
        for (std::size_t ei = 0; ei < clip.events.size(); ++ei) {
            std::function<void()> fn;
            std::string error;
            if (!resolveEvent(clip.events[ei], fn, error)) {
                problems.push_back({base + "/events/" + std::to_string(ei), error});
                continue;
            }
            events_.back().push_back({&clip.events[ei], std::move(fn)});
        }
    }
    // One problem disables all tracks and events. States still advance and onStateEnd is still
    // raised, because enter, fireEvents and the pose step each check the list sizes before
    // indexing.
    if (!problems.empty()) {
        tracks_.clear();
        events_.clear();
    }
    return problems;
}

// An index out of range is ignored and the current state goes on. No pose is written here; the
// first one comes with the next advance.
void Animator::enter(int state) {
    const AnimController* c = controller.controller.get();
    if (!c || state < 0 || state >= int(c->states.size())) return;
    if (std::size_t(state) < tracks_.size()) {
        // What the new state does not animate goes back to its resting value.
        std::vector<bool> used(rest_.size(), false);
        for (auto& bt : tracks_[std::size_t(state)]) used[bt.rest] = true;
        for (std::size_t r = 0; r < rest_.size(); ++r)
            if (!used[r]) write(rest_[r].target, rest_[r].property, rest_[r].value);
    }
    state_ = state;
    time_ = 0;
    ended_ = false;
    entered_ = true;
    // Counting entries, not comparing state indexes, also reveals a handler that restarts the same
    // state.
    ++entries_;
}

void Animator::play(const std::string& name) {
    if (!bound_) bind();
    const AnimController* c = controller.controller.get();
    int i = c ? c->stateIndex(name) : -1;
    if (i < 0) {
        logLine("Animator on " + object().path() + ": no state \"" + name + "\"");
        return;
    }
    enter(i);
}

void Animator::setBool(const std::string& name, bool value) {
    params_[name] = value;
}

// A parameter that was never set reads as false, so a transition that wants it false can match.
bool Animator::getBool(const std::string& name) const {
    auto it = params_.find(name);
    return it != params_.end() && it->second;
}

// Fires the events whose time lies after from and up to and including to. With inclusiveFrom the
// start counts too, which lets an event at 0 fire when a state is entered or a loop wraps without
// firing twice in between.
void Animator::fireEvents(float from, float to, bool inclusiveFrom) {
    if (std::size_t(state_) >= events_.size()) return;
    const AnimClip& clip = controller.controller->states[std::size_t(state_)];
    // Copy: a handler may play another state, which ends this pass.
    auto events = events_[std::size_t(state_)];
    auto entries = entries_;
    for (auto& e : events) {
        float t = e.def->atEnd ? clip.length : e.def->time;
        bool in = (inclusiveFrom ? t >= from : t > from) && t <= to;
        if (in) e.call();
        if (entries_ != entries) return;
    }
}

// Works in a fixed order: bind if needed, enter the default state, take a transition, then move
// time, write the pose and fire events. A transition therefore shows the new state's pose in the
// same frame.
void Animator::advance(float dt) {
    if (!bound_) {
        for (auto& p : bind())
            logLine("Animator on " + object().path() + ": " + p.pointer + ": " + p.message);
    }
    const AnimController* c = controller.controller.get();
    if (!c) return;
    if (state_ < 0) {
        // Without a named default the first state is used. If there is none to enter, nothing
        // advances.
        int def =
            c->defaultState.empty() ? (c->states.empty() ? -1 : 0) : c->stateIndex(c->defaultState);
        if (def < 0) return;
        enter(def);
    }
    // Transitions are tried in order and the first match wins, so at most one is taken per frame.
    for (const auto& t : c->transitions) {
        if (t.from != "*" && t.from != currentState()) continue;
        // Without this check a "*" transition whose condition stays true would restart its own
        // state every frame.
        if (t.to == currentState()) continue;
        // ended_ is set further down, so a transition that waits for the end is taken on the frame
        // after the clip finishes.
        if (t.atEnd && !ended_) continue;
        bool match = std::all_of(t.when.begin(), t.when.end(),
                                 [&](const auto& w) { return getBool(w.first) == w.second; });
        if (match) {
            enter(c->stateIndex(t.to));
            break;
        }
    }
    const AnimClip& clip = c->states[std::size_t(state_)];
    float before = time_;
    bool first = entered_;
    entered_ = false;
    float after = before + dt * clip.speed;
    auto pose = [&](float t) {
        if (std::size_t(state_) >= tracks_.size()) return;
        for (auto& bt : tracks_[std::size_t(state_)])
            write(bt.target, bt.track->property, bt.track->sample(t));
    };
    // A finished state stops writing its properties, but the transitions above are still checked
    // each frame.
    if (ended_) return;
    auto entries = entries_;
    if (clip.loop && clip.length > 0) {
        // Each pass handles one wrap, so a long frame skips no events. With length 0.5, time 0.4
        // and a step of 0.3, it fires from 0.4 to 0.5, leaves 0.2, then fires from 0 to 0.2 below.
        while (after >= clip.length) {
            pose(clip.length);
            fireEvents(before, clip.length, first);
            if (entries_ != entries) return;
            after -= clip.length;
            before = 0;
            first = true;
        }
        // The clock is stored before events fire, so a handler that calls play keeps the zero time
        // set by enter.
        time_ = after;
        pose(time_);
        fireEvents(before, time_, first);
        return;
    }
    // Looping clips of zero length also come here and end at once, as the wrap loop above could
    // not finish for them.
    time_ = std::min(after, clip.length);
    pose(time_);
    bool reachedEnd = after >= clip.length;
    if (reachedEnd) ended_ = true;
    fireEvents(before, time_, first);
    // Not raised if an event handler has already started a state, since the clip that ended is
    // then no longer current.
    if (reachedEnd && entries_ == entries) onStateEnd(clip.name);
}

void Animator::registerType(Registry& r) {
    // Registering play and setBool lets clip events reach them through resolveEvent, so one
    // animator can drive another.
    r.add<Animator>("Animator")
        .setting<&Animator::controller>()
        .method<&Animator::play>()
        .method<&Animator::setBool>();
}

}  // namespace engine
