#pragma once
// Animation data: clips of keyframe tracks, the states of a controller, transitions on bool
// parameters, and events in the clips. Written in assets (inline in an Animator, or
// assets/anims/NAME.json):
//
//   {"defaultState": "idle", "parameters": {"run_anime": false},
//    "states": [{"name": "pulse", "loop": true, "length": 1.2,
//                "tracks": [{"target": "Icon", "property": "scale",
//                            "keys": [[0, 1], [0.6, 1.1], [1.2, 1]]}],
//                "events": [{"time": "end", "call": "CoinAnimeManager.endCoinAddAnime"}]}],
//    "transitions": [{"from": "*", "to": "pulse", "when": {"run_anime": true}}]}
//
// Properties: position, rotation (Euler degrees), scale, anchoredPosition, sizeDelta (UI),
// opacity (the group opacity, else the graphic's alpha), color, active, or "Class.field" for a
// number field of a component. Targets are child paths from the animator's object ("" itself).
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

enum class AnimProperty {
    Position,
    Rotation,
    Scale,
    AnchoredPosition,
    SizeDelta,
    Opacity,
    Color,
    Active,
    Field
};

struct AnimKey {
    float time = 0;
    glm::vec4 value{0.0f};
};

struct AnimTrack {
    std::string target;
    AnimProperty property = AnimProperty::Position;
    std::string fieldClass, fieldName;  // for Field
    bool smooth = false;                // ease in and out between keys instead of linear
    std::vector<AnimKey> keys;

    glm::vec4 sample(float t) const;
    int width() const;  // components used: 1 to 4
};

struct AnimEventDef {
    float time = 0;
    bool atEnd = true;
    std::string call;  // "Class.Method" on the animator's object, or "path:Class.Method"
    nlohmann::json args = nlohmann::json::array();
};

struct AnimClip {
    std::string name;
    float length = 1;
    bool loop = false;
    float speed = 1;
    std::vector<AnimTrack> tracks;
    std::vector<AnimEventDef> events;
};

struct AnimTransition {
    std::string from = "*";  // a state name or "*"
    std::string to;
    std::map<std::string, bool> when;
    bool atEnd = false;  // only once the current clip has ended
};

struct AnimController {
    std::string file;  // the asset it came from ("" inline)
    std::string text;  // its source, for line numbers
    std::vector<AnimClip> states;
    std::vector<AnimTransition> transitions;
    std::map<std::string, bool> parameters;
    std::string defaultState;

    int stateIndex(const std::string& name) const;
};

struct AnimProblem {
    std::string pointer;
    std::string message;
};

// Reads a controller ({"states": [...], ...}) or a bare array of states.
std::shared_ptr<AnimController> parseAnimController(const nlohmann::json& j,
                                                    std::vector<AnimProblem>& problems);

}  // namespace engine
