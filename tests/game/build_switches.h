#pragma once
// The build switches on in the game this test program links.
#include <set>

#include "game/DebugManager.h"

namespace gametest {

inline std::set<const bool*> switchesOn() {
    std::set<const bool*> on;
    for (const auto& s : game::DebugManager::switches)
        if (*s.value) on.insert(s.value);
    return on;
}

}  // namespace gametest
