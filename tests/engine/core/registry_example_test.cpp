// The example at the top of engine/reflect/registry.h, word for word, and what it gives.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/assets/asset_library.h"
#include "engine/reflect/registry.h"
#include "test_components.h"

namespace {

// --- the example ---
class Lamp : public engine::Component {
  public:
    CLAW_NESTED_ENUM(MODE, OFF, ON, BLINK = 4);
    float brightness = 1.0f;  // tuned in the asset files
    MODE mode = MODE::OFF;    // what the lamp does now
    static int switched;
    void Toggle() {
        mode = mode == MODE::ON ? MODE::OFF : MODE::ON;
        ++switched;
    }
    static void registerType(engine::Registry& r) {
        r.add<Lamp>("Lamp")
            .setting<&Lamp::brightness>([](const Lamp& l) {
                return l.brightness >= 0 ? "" : "expected a brightness of 0 or more";
            })
            .state<&Lamp::mode>()
            .method<&Lamp::Toggle>()
            .staticField<&Lamp::switched>();
    }
};
// --- end of the example ---
int Lamp::switched = 0;

// Builds each Lamp as a scene file would, from JSON through the asset library, so the tests see
// what the loader accepts as well as what it stores. Each test gets a new engine, while the
// registry and Lamp::switched are shared by the whole process.
class RegistryExample : public ::testing::Test {
  protected:
    void SetUp() override { Lamp::registerType(engine::Registry::get()); }
    // Reads one object entry holding a Lamp with the given fields; the problems it had.
    std::vector<std::string> read(const nlohmann::json& fields) {
        nlohmann::json comp = fields;
        comp["class"] = "Lamp";
        engine::LoadContext ctx(engine::AssetLibrary::of(e), e.scene());
        ctx.setFile("scenes/Lamp.json");
        engine::SceneObject* o = engine::AssetLibrary::of(e).readObject(
            {{"name", "L" + std::to_string(++made)}, {"components", {comp}}}, ctx, nullptr);
        // Deferred work runs before the problems are collected, so one it reports to ctx is
        // returned too.
        ctx.runDeferred();
        // lamp follows the latest read() and is null when the entry gave no object.
        lamp = o ? o->getComponent<Lamp>() : nullptr;
        std::vector<std::string> out;
        for (auto& p : ctx.problems()) out.push_back(p.jsonPath + ": " + p.message);
        return out;
    }
    engine::Engine e{coretest::testConfig()};
    Lamp* lamp = nullptr;
    int made = 0;
};

}  // namespace

TEST_F(RegistryExample, NamesEachMemberAfterItselfAndSaysWhichFieldsAssetsSet) {
    const engine::ClassInfo* ci = engine::Registry::get().find("Lamp");
    ASSERT_NE(ci, nullptr);
    // The static is not among the fields. SetUp registers Lamp again for every test, so a repeat
    // in one process must not add the fields twice either.
    ASSERT_EQ(ci->fields.size(), 2u);
    EXPECT_EQ(ci->fields[0].name, "brightness");
    EXPECT_EQ(ci->fields[0].kind, engine::FieldKind::Setting);
    EXPECT_EQ(ci->fields[1].name, "mode");
    EXPECT_EQ(ci->fields[1].kind, engine::FieldKind::State);
    ASSERT_NE(ci->method("Toggle"), nullptr);
    ASSERT_NE(ci->staticField("switched"), nullptr);
}

TEST_F(RegistryExample, AssetsSetSettingsThroughTheirChecksButNeverState) {
    EXPECT_TRUE(read({{"brightness", 2.5}}).empty());
    ASSERT_NE(lamp, nullptr);
    EXPECT_FLOAT_EQ(lamp->brightness, 2.5f);

    // The check gives "expected a brightness of 0 or more"; the loader adds ", found -1", and
    // read() puts the path in front.
    EXPECT_EQ(read({{"brightness", -1}}),
              std::vector<std::string>{
                  "/components/0/brightness: expected a brightness of 0 or more, found -1"});
    EXPECT_EQ(read({{"mode", "ON"}}),
              std::vector<std::string>{
                  "/components/0/mode: \"mode\" is run-time state, not a setting of Lamp"});
    // The refused entry still made a Lamp, and lamp now points to it, so this shows that mode kept
    // its default.
    EXPECT_EQ(lamp->mode, Lamp::MODE::OFF);
}

TEST_F(RegistryExample, MethodsAndStaticsAreReachedByTheirOwnNames) {
    ASSERT_TRUE(read({}).empty());
    // A static outlives the fixture, so it is reset for the count of 1 below to hold whichever
    // tests ran before.
    Lamp::switched = 0;
    const engine::ClassInfo* ci = engine::Registry::get().find("Lamp");
    engine::LoadContext ctx(engine::AssetLibrary::of(e), e.scene());
    ci->method("Toggle")->call(*lamp, nlohmann::json::array(), ctx);
    EXPECT_EQ(lamp->mode, Lamp::MODE::ON);
    EXPECT_EQ(ci->field("mode")->write(*lamp), "ON");
    EXPECT_EQ(ci->staticField("switched")->write(), 1);
    ci->field("mode")->read(*lamp, "BLINK", ctx);  // scripts and animations still reach state
    EXPECT_EQ(lamp->mode, Lamp::MODE::BLINK);
    EXPECT_TRUE(ctx.problems().empty());
}

// Any line between the two markers above, a comment included, must also stand in the header, or
// the lists differ.
TEST(RegistryHeader, ItsExampleIsTheCodeThisFileCompiles) {
    auto lines = [](const std::string& path) {
        std::ifstream in(path);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    };
    // The header's example: the comment lines indented under "//   " that start with the class.
    std::vector<std::string> fromHeader;
    bool inside = false;
    for (const std::string& l : lines(CLAW_SOURCE_DIR "/engine/reflect/registry.h")) {
        if (l.rfind("//   class Lamp", 0) == 0) inside = true;
        if (!inside) continue;
        if (l == "//") break;
        // Cuts the five characters in front of the code, so a line of eight keeps its last three.
        // A line of fewer than five gives an empty string, where substr(5) would throw.
        fromHeader.push_back(l.substr(l.size() > 5 ? 5 : l.size()));
    }
    std::vector<std::string> fromTest;
    inside = false;
    for (const std::string& l :
         lines(CLAW_SOURCE_DIR "/tests/engine/core/registry_example_test.cpp")) {
        // The end is tested before the push and the start after it, so neither marker line is
        // copied.
        if (l == "// --- end of the example ---") break;
        if (inside) fromTest.push_back(l);
        if (l == "// --- the example ---") inside = true;
    }
    // A file that does not open gives no lines, and two empty lists would compare equal.
    ASSERT_FALSE(fromHeader.empty());
    EXPECT_EQ(fromHeader, fromTest);
}
