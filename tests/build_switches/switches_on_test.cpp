// Compiled into every test program built for build switches (tests/CMakeLists.txt), told the
// switches it was built for: a test that needs a switch on cannot pass in the wrong build.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "engine/app/engine_types.h"
#include "engine/reflect/registry.h"
#include "game/DebugManager.h"
#include "game/register_types.h"

namespace {

std::set<std::string> wanted() {
    std::set<std::string> out;
    std::istringstream in(CLAW_SWITCHES_ON);
    for (std::string name; std::getline(in, name, ',');) out.insert(name);
    return out;
}

TEST(BuildSwitches, AreExactlyTheOnesThisProgramWasBuiltWith) {
    std::set<std::string> on;
    for (const auto& s : game::DebugManager::switches)
        if (*s.value) on.insert(s.name);
    EXPECT_EQ(on, wanted());
}

// What scripts and dumps read is the same build's value.
TEST(BuildSwitches, ScriptsReadTheBuiltValues) {
    engine::registerEngineTypes(engine::Registry::get());
    game::registerGameTypes();
    const engine::ClassInfo* info = engine::Registry::get().find("DebugManager");
    ASSERT_NE(info, nullptr);
    std::set<std::string> on;
    for (const auto& f : info->statics) {
        const nlohmann::json v = f.write();
        ASSERT_TRUE(v.is_boolean()) << f.name;
        if (v.get<bool>()) on.insert(f.name);
    }
    EXPECT_EQ(info->statics.size(), game::DebugManager::switches.size());
    EXPECT_EQ(on, wanted());
}

}  // namespace
