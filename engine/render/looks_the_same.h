#pragma once
// Whether two descriptions of what is drawn (a picture's set-up, a part's shape and place)
// differ by nothing anyone could see. Resting bodies never quite stop: they creep by a
// millionth of a unit a frame, which would redraw a still scene every frame. Compare each new
// description with the one last drawn, so a slow creep still shows once it adds up.
#include <cmath>
#include <vector>

namespace engine {

inline bool looksTheSame(const std::vector<float>& a, const std::vector<float>& b) {
    constexpr float kUnseen = 1e-3f;  // a fiftieth of a pixel at the phone's size
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(std::abs(a[i] - b[i]) <= kUnseen)) return false;
    return true;
}

}  // namespace engine
