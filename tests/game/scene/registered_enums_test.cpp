// Every enumeration the engine's and the game's registered members use: its names come from
// the one list that declares it, and the codec turns each member into its name and back.
#include <gtest/gtest.h>

#include <set>

#include "engine/app/engine_types.h"
#include "engine/assets/asset_library.h"
#include "engine/core/engine.h"
#include "engine/reflect/registry.h"
#include "game/register_types.h"

TEST(RegisteredEnums, EachMemberRoundTripsThroughItsNameAndNamesAndValuesAreUnique) {
    static bool registered = false;
    if (!registered) {
        engine::registerEngineTypes(engine::Registry::get());
        game::registerGameTypes();
        registered = true;
    }
    engine::Engine e;
    const auto& enums = engine::Registry::get().enums();
    std::set<std::string> listed;
    for (const auto& [type, info] : enums) {
        SCOPED_TRACE(std::string(info.name));
        listed.insert(std::string(info.name));
        ASSERT_FALSE(info.members.empty());
        std::set<std::string_view> names;
        std::set<long long> values;
        for (const engine::EnumMember& m : info.members) {
            EXPECT_TRUE(names.insert(m.name).second) << "name twice: " << m.name;
            EXPECT_TRUE(values.insert(m.value).second) << "value twice: " << m.value;
            EXPECT_EQ(info.write(m.value), std::string(m.name));
            engine::LoadContext ctx(engine::AssetLibrary::of(e), e.scene());
            long long back = m.value == 0 ? 1 : 0;
            info.read(std::string(m.name), back, ctx);
            EXPECT_TRUE(ctx.problems().empty()) << m.name;
            EXPECT_EQ(back, m.value) << m.name;
        }
        engine::LoadContext ctx(engine::AssetLibrary::of(e), e.scene());
        long long untouched = info.members[0].value;
        info.read("NOT_A_MEMBER", untouched, ctx);
        ASSERT_EQ(ctx.problems().size(), 1u);
        EXPECT_NE(ctx.problems()[0].message.find("expected a member of " + std::string(info.name) +
                                                 " (" + std::string(info.members[0].name)),
                  std::string::npos)
            << ctx.problems()[0].message;
        EXPECT_EQ(untouched, info.members[0].value);
    }
    // The enums of fields, arguments, results and statics are all listed, engine's and game's.
    for (const char* name :
         {"Shape", "Material", "TextAnchor", "ParticleShape", "HAND_STATUS", "ARM_STATUS",
          "ITEM_TYPE", "StageFloorType", "GAME_MODE", "SystemLanguage"})
        EXPECT_TRUE(listed.count(name)) << name;
}
