#pragma once
// Sprites drawn from a small vector description (assets/sprites/NAME.json):
//
//   {"size": [W, H], "scale": 2, "border": [l, b, r, t],
//    "shapes": [{"shape": "roundRect", "rect": [x, y, w, h], "radius": 24, "fill": "#FF7A59"},
//               {"shape": "circle", "center": [x, y], "radius": r, "gradient": ["#top",
//               "#bottom"]},
//               {"shape": "star", "center": [x, y], "points": 5, "outer": r, "inner": r2},
//               {"shape": "text", "text": "...", "center": [x, y], "size": 60, "bold": true}]}
//
// Units are canvas units from the top left, y down; "scale" pixels per unit (default 2) keeps
// them crisp. Every shape may have "fill" or "gradient" ([top, bottom] or {"from", "to",
// "horizontal": true}), "stroke" with "strokeWidth", "blur" (soft edge, for shadows) and
// "offset" [dx, dy]. Edges are anti-aliased from exact distances.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/ui/sprite.h"

namespace engine {

struct VectorProblem {
    std::string pointer;  // JSON pointer inside the description
    std::string message;
};

std::shared_ptr<Sprite> rasterizeVectorSprite(const std::string& name, const nlohmann::json& desc,
                                              std::vector<VectorProblem>& problems);

}  // namespace engine
