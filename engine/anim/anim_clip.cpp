/*
 * Turns controller JSON into clips, transitions and parameters, and evaluates keyframe tracks at a
 * given time. parseAnimController drives a Parser that walks from states to tracks to keys and
 * events, keeping the path of the value being read so that a problem can name its place. Reading
 * mostly carries on after a problem, so one pass can report several, but a controller is returned
 * only if the problem list ends up empty. States are read before transitions, because transition
 * and default state names are looked up among them.
 */
#include "engine/anim/anim_clip.h"

#include <algorithm>
#include <cctype>

namespace engine {

using json = nlohmann::json;

// Says how many components of the vec4 carry data. The parser demands arrays of exactly this size,
// except that a color may leave out its alpha. Opacity, Active and Field take the default of 1.
int AnimTrack::width() const {
    switch (property) {
        case AnimProperty::Position:
        case AnimProperty::Rotation:
        case AnimProperty::Scale:
            return 3;
        case AnimProperty::AnchoredPosition:
        case AnimProperty::SizeDelta:
            return 2;
        case AnimProperty::Color:
            return 4;
        default:
            return 1;
    }
}

// Holds the first value before the first key and the last value after the last one; a track
// without keys gives zero. Keys must be in ascending time order for the binary search, which the
// parser enforces.
glm::vec4 AnimTrack::sample(float t) const {
    if (keys.empty()) return glm::vec4(0.0f);
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Finds the first key later than t, so the one before it is the last key at or before t. The
    // two range checks above guarantee that both exist. Where two inner keys share a time, the
    // value jumps to the later one.
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float v, const AnimKey& k) { return v < k.time; });
    const AnimKey& b = *it;
    const AnimKey& a = *(it - 1);
    if (property == AnimProperty::Active) return a.value;  // flags switch at keys
    float span = b.time - a.time;
    // With keys [0, 1] and [0.6, 1.1], t = 0.15 gives u = 0.25 and a linear value of 1.025.
    float u = span > 0 ? (t - a.time) / span : 1.0f;
    // Flattens the slope at both keys: u = 0.25 becomes 0.0625 * 2.5 = 0.15625, while 0, 0.5 and 1
    // stay as they are.
    if (smooth) u = u * u * (3 - 2 * u);
    return a.value + (b.value - a.value) * u;
}

// Returns the first match when names repeat, and -1 when there is none.
int AnimController::stateIndex(const std::string& name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return int(i);
    return -1;
}

namespace {

// Writes into the caller's problem list instead of throwing. JSON types are tested before each
// get, because get throws on a mismatch.
struct Parser {
    std::vector<AnimProblem>& problems;
    std::vector<std::string> where;

    std::string pointer() const {
        std::string p;
        for (auto& w : where) p += "/" + w;
        return p;
    }
    void error(const std::string& msg) { problems.push_back({pointer(), msg}); }
    // Adds one path segment for as long as it lives. Popping in the destructor keeps the path
    // right through early returns and `continue`, so a bad key reports something like
    // /states/0/tracks/2/keys/1.
    struct Scope {
        Parser& p;
        Scope(Parser& p, std::string k) : p(p) { p.where.push_back(std::move(k)); }
        ~Scope() { p.where.pop_back(); }
    };

    // An optional key of a given JSON type; a value of another type is a problem at the key.
    template <class V>
    V optional(const json& o, const char* key, V def, bool (json::*is)() const noexcept,
               const char* expected) {
        // The key must be known to exist before the const operator[] below, which does not insert
        // missing keys and has no defined result for them.
        if (!o.contains(key)) return def;
        if (!(o[key].*is)()) {
            Scope s(*this, key);
            error(std::string("expected ") + expected + ", found " + o[key].dump());
            return def;
        }
        return o[key].get<V>();
    }

    bool hexColor(const std::string& s, glm::vec4& out) {
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        for (std::size_t i = 1; i < s.size(); ++i)
            if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
        // For "#ff8000" the offsets 1, 3 and 5 give 1, 0.502 and 0; the alpha offset 7 lies past
        // the end, so alpha is 1. The digit check above keeps stoi from throwing.
        for (int i = 0; i < 4; ++i)
            out[i] = 2 * i + 1 < int(s.size())
                         ? float(std::stoi(s.substr(std::size_t(2 * i + 1), 2), nullptr, 16)) / 255
                         : 1.0f;
        return true;
    }

    // Converts one key's value to the shape its property needs, so the track's property must be
    // set first. On false, `out` may already be partly written and the caller has to drop the key.
    bool value(const json& v, const AnimTrack& tr, glm::vec4& out) {
        int w = tr.width();
        if (tr.property == AnimProperty::Active) {
            if (!v.is_boolean()) return false;
            out = glm::vec4(v.get<bool>() ? 1.0f : 0.0f);
            return true;
        }
        if (v.is_number()) {  // one number: every component (a uniform scale)
            out = glm::vec4(v.get<float>());
            if (tr.property == AnimProperty::Color) out.a = 1;
            return w == 1 || tr.property == AnimProperty::Scale;
        }
        if (v.is_string() && tr.property == AnimProperty::Color)
            return hexColor(v.get<std::string>(), out);
        if (!v.is_array()) return false;
        if (int(v.size()) != w && !(tr.property == AnimProperty::Color && v.size() == 3))
            return false;
        // Fills the components the array does not set: a three-number color stays opaque.
        out = glm::vec4(tr.property == AnimProperty::Scale ? 1.0f : 0.0f);
        if (tr.property == AnimProperty::Color) out.a = 1;
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) return false;
            out[int(i)] = v[i].get<float>();
        }
        return true;
    }

    void track(const json& j, AnimTrack& tr) {
        if (!j.is_object()) return error("expected a track object");
        if (j.contains("target")) {
            if (!j["target"].is_string()) {
                Scope s(*this, "target");
                error("expected a child path");
            } else {
                tr.target = j["target"].get<std::string>();
            }
        }
        std::string prop = optional(j, "property", std::string(), &json::is_string, "a string");
        static const std::map<std::string, AnimProperty> names = {
            {"position", AnimProperty::Position},
            {"rotation", AnimProperty::Rotation},
            {"scale", AnimProperty::Scale},
            {"anchoredPosition", AnimProperty::AnchoredPosition},
            {"sizeDelta", AnimProperty::SizeDelta},
            {"opacity", AnimProperty::Opacity},
            {"color", AnimProperty::Color},
            {"active", AnimProperty::Active}};
        if (auto it = names.find(prop); it != names.end()) {
            tr.property = it->second;
        } else if (auto dot = prop.find('.');
                   dot != std::string::npos && dot > 0 && dot + 1 < prop.size()) {
            // Splits at the first dot, with text required on both sides: "A.b.c" gives class "A"
            // and field "b.c".
            tr.property = AnimProperty::Field;
            tr.fieldClass = prop.substr(0, dot);
            tr.fieldName = prop.substr(dot + 1);
        } else {
            Scope s(*this, "property");
            return error(
                "expected position, rotation, scale, anchoredPosition, sizeDelta, "
                "opacity, color, active or Class.field, found \"" +
                prop + "\"");
        }
        // A string other than "smooth" means linear and is not reported.
        tr.smooth =
            optional(j, "ease", std::string("linear"), &json::is_string, "a string") == "smooth";
        Scope s(*this, "keys");
        if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty())
            return error("expected an array of [time, value] keys");
        const json& keys = j["keys"];
        for (std::size_t i = 0; i < keys.size(); ++i) {
            Scope k(*this, std::to_string(i));
            const json& kv = keys[i];
            AnimKey key;
            if (!kv.is_array() || kv.size() != 2 || !kv[0].is_number()) {
                error("expected [time, value]");
                continue;
            }
            key.time = kv[0].get<float>();
            if (!value(kv[1], tr, key.value)) {
                error("expected a value for " + prop + ", found " + kv[1].dump());
                continue;
            }
            // Equal times are allowed and make a step in the value. The comparison is with the
            // last accepted key, since rejected ones were never stored.
            if (!tr.keys.empty() && key.time < tr.keys.back().time) {
                error("keys must be in time order");
                continue;
            }
            tr.keys.push_back(key);
        }
    }

    void clip(const json& j, AnimClip& c) {
        if (!j.is_object()) return error("expected a state object");
        if (!j.contains("name") || !j["name"].is_string()) {
            Scope s(*this, "name");
            error("expected the state's name");
        } else {
            c.name = j["name"].get<std::string>();
        }
        c.loop = optional(j, "loop", false, &json::is_boolean, "true or false");
        if (j.contains("speed") && j["speed"].is_number()) c.speed = j["speed"].get<float>();
        if (j.contains("tracks")) {
            Scope s(*this, "tracks");
            if (!j["tracks"].is_array()) {
                error("expected an array of tracks");
            } else {
                for (std::size_t i = 0; i < j["tracks"].size(); ++i) {
                    Scope k(*this, std::to_string(i));
                    AnimTrack tr;
                    track(j["tracks"][i], tr);
                    c.tracks.push_back(std::move(tr));
                }
            }
        }
        // Without an explicit length the clip lasts until the latest key of its tracks: tracks
        // ending at 0.6 and 1.2 give 1.2. A clip with neither keys nor a length gets 0, not the
        // struct's default of 1.
        float longest = 0;
        for (auto& t : c.tracks)
            if (!t.keys.empty()) longest = std::max(longest, t.keys.back().time);
        c.length = longest;
        if (j.contains("length")) {
            Scope s(*this, "length");
            if (!j["length"].is_number() || j["length"].get<float>() < 0)
                error("expected a length in seconds");
            else
                c.length = j["length"].get<float>();
        }
        if (j.contains("events")) {
            Scope s(*this, "events");
            if (!j["events"].is_array()) return error("expected an array of events");
            for (std::size_t i = 0; i < j["events"].size(); ++i) {
                Scope k(*this, std::to_string(i));
                const json& e = j["events"][i];
                AnimEventDef ev;
                if (!e.is_object() || !e.contains("call") || !e["call"].is_string()) {
                    error("expected {\"time\": seconds or \"end\", \"call\": \"Class.Method\"}");
                    continue;
                }
                ev.call = e["call"].get<std::string>();
                // A missing time counts as "end", which matches the default of atEnd.
                const json t = e.value("time", json("end"));
                if (t.is_number()) {
                    ev.atEnd = false;
                    ev.time = t.get<float>();
                } else if (t != "end") {
                    Scope ts(*this, "time");
                    error("expected seconds or \"end\"");
                }
                // A single argument is wrapped, so args stays an array and is empty when no arg is
                // given.
                if (e.contains("arg")) ev.args = json::array({e["arg"]});
                c.events.push_back(std::move(ev));
            }
        }
    }
};

}  // namespace

std::shared_ptr<AnimController> parseAnimController(const json& j,
                                                    std::vector<AnimProblem>& problems) {
    Parser p{problems, {}};
    auto c = std::make_shared<AnimController>();
    // A bare array is itself the list of states; an object redirects this pointer to its "states"
    // entry.
    const json* states = &j;
    if (j.is_object()) {
        if (!j.contains("states")) {
            p.error("expected \"states\"");
            return nullptr;
        }
        states = &j["states"];
        if (j.contains("defaultState") && j["defaultState"].is_string())
            c->defaultState = j["defaultState"].get<std::string>();
        if (j.contains("parameters")) {
            Parser::Scope s(p, "parameters");
            if (!j["parameters"].is_object()) {
                p.error("expected {\"name\": false, ...}");
            } else {
                for (auto& [k, v] : j["parameters"].items()) {
                    if (!v.is_boolean()) {
                        Parser::Scope ks(p, k);
                        p.error("expected true or false");
                    } else {
                        c->parameters[k] = v.get<bool>();
                    }
                }
            }
        }
    }
    auto readStates = [&] {
        if (!states->is_array()) {
            p.error("expected an array of states");
            return false;
        }
        for (std::size_t i = 0; i < states->size(); ++i) {
            Parser::Scope k(p, std::to_string(i));
            AnimClip clip;
            p.clip((*states)[i], clip);
            c->states.push_back(std::move(clip));
        }
        return true;
    };
    bool ok;
    // The scope keeps paths true to the input: states of an object start at /states/0, those of a
    // bare array at /0.
    if (j.is_object()) {
        Parser::Scope s(p, "states");
        ok = readStates();
    } else {
        ok = readStates();
    }
    if (!ok) return nullptr;
    if (j.is_object() && j.contains("transitions")) {
        Parser::Scope s(p, "transitions");
        const json& ts = j["transitions"];
        if (!ts.is_array()) {
            p.error("expected an array of transitions");
        } else {
            for (std::size_t i = 0; i < ts.size(); ++i) {
                Parser::Scope k(p, std::to_string(i));
                const json& t = ts[i];
                AnimTransition tr;
                if (!t.is_object() || !t.contains("to") || !t["to"].is_string()) {
                    p.error("expected {\"from\", \"to\", \"when\": {...}}");
                    continue;
                }
                tr.to = t["to"].get<std::string>();
                tr.from = p.optional(t, "from", std::string("*"), &json::is_string, "a state name");
                tr.atEnd = p.optional(t, "atEnd", false, &json::is_boolean, "true or false");
                if (t.contains("when") && t["when"].is_object())
                    for (auto& [name, v] : t["when"].items())
                        if (v.is_boolean()) tr.when[name] = v.get<bool>();
                // Works only because the states have been read by now. A bad name is reported, yet
                // the loop goes on to find further ones.
                if (c->stateIndex(tr.to) < 0) {
                    Parser::Scope ts2(p, "to");
                    p.error("no state \"" + tr.to + "\"");
                }
                if (tr.from != "*" && c->stateIndex(tr.from) < 0) {
                    Parser::Scope ts2(p, "from");
                    p.error("no state \"" + tr.from + "\"");
                }
                // A condition may use a parameter that was not declared; it is added as false, so
                // each name in `when` has an entry in parameters.
                for (auto& [name, v] : tr.when)
                    if (!c->parameters.count(name)) c->parameters[name] = false;
                c->transitions.push_back(std::move(tr));
            }
        }
    }
    // An empty default state is accepted and left for the controller's user to handle.
    if (!c->defaultState.empty() && c->stateIndex(c->defaultState) < 0) {
        Parser::Scope s(p, "defaultState");
        p.error("no state \"" + c->defaultState + "\"");
    }
    // Problems already in the list before the call count too, so callers should pass an empty one.
    if (!problems.empty()) return nullptr;
    return c;
}

}  // namespace engine
