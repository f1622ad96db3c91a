/*
 * Loads scenes and templates from the test data and checks both sides of the loader: what good
 * files put into component fields, and what bad files report. Knobs is the component with a field
 * of each tested kind, and the journal records which hooks ran. Good scenes are read back through
 * object paths, while bad ones must throw an AssetError whose problems carry file, line, JSON
 * pointer and message. The last test feeds broken text straight to the line index behind those
 * line numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "../bad_scene_case.h"
#include "engine/assets/asset_library.h"
#include "engine/reflect/asset_error.h"
#include "test_components.h"

using namespace coretest;
using engine::AssetError;
using engine::Engine;

namespace {
// Each test gets its own engine, but the journal is shared between tests and so is cleared first.
// Knobs has to be registered before a scene names it, or its class would be unknown.
class Assets : public ::testing::Test {
  protected:
    void SetUp() override {
        Knobs::registerType();
        journal().clear();
        // Called for its effect only: it makes scenes load from the test data.
        engine::AssetLibrary::of(engine);
    }
    Engine engine{testConfig()};
};
}  // namespace

TEST_F(Assets, SceneFieldsOfEveryKindAreRead) {
    auto& s = engine.loadSceneNow("Good");
    EXPECT_EQ(s.settings()["physics"]["gravity"][1].get<double>(), -9.81);
    auto* root = s.find("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->tag(), "Main");
    // Compared with a tolerance because the angles pass through a rotation and back.
    EXPECT_NEAR(root->localEulerAngles().y, 90, 1e-3);
    auto* k = root->getComponent<Knobs>();
    EXPECT_EQ(k->count, 4);
    EXPECT_FLOAT_EQ(k->speed, 2.5f);
    EXPECT_TRUE(k->on);
    EXPECT_EQ(k->word, "hello");
    EXPECT_EQ(k->mood, Mood::GRUMPY);
    EXPECT_EQ(k->where, glm::vec3(1, 2, 3));
    EXPECT_NEAR(engine::toEulerDegrees(k->turn).z, 90, 1e-3);
    EXPECT_EQ(k->list, (std::vector<int>{3, 2, 1}));
    // The scene gives slots 0 and 3 only; 1 and 2 keep their default of -1.
    EXPECT_EQ(k->slots, (std::vector<int>{7, -1, -1, 9})) << "slots by number, the rest kept";
    ASSERT_EQ(k->prefabs.size(), 3u);
    EXPECT_EQ(k->prefabs[0], nullptr);
    ASSERT_NE(k->prefabs[2], nullptr);
    EXPECT_EQ(k->prefabs[2]->name, "parts/Gadget");
    EXPECT_EQ(k->target, s.find("Root/Child"));
    // The reference was resolved although the child is inactive, so paths in assets reach inactive
    // objects too.
    EXPECT_FALSE(k->target->activeSelf());
    auto* other = s.find("Other")->getComponent<Knobs>();
    EXPECT_EQ(k->peer, other);
    ASSERT_NE(k->prefab, nullptr);
    EXPECT_EQ(k->prefab->name, "parts/Gadget");

    // An event with a binding that takes the event's argument and one with a fixed argument.
    k->onValue(5);
    EXPECT_EQ(other->count, 5);
    EXPECT_EQ(other->word, "fixed");
}

TEST_F(Assets, TemplateInstancesResolveTheirOwnChildrenAndTakeOverrides) {
    auto& s = engine.loadSceneNow("Good");
    auto* a = s.find("GadgetA")->getComponent<Knobs>();
    auto* b = s.find("GadgetB")->getComponent<Knobs>();
    EXPECT_EQ(a->target, s.find("GadgetA/Lamp"));
    // Paths inside a template are resolved from each copy's own root, so two copies in one scene
    // stay apart.
    EXPECT_EQ(b->target, s.find("GadgetB/Lamp")) << "not the other copy's lamp";
    EXPECT_EQ(a->count, 1);
    EXPECT_EQ(b->count, 9) << "override of a root field";
    EXPECT_EQ(a->slots, (std::vector<int>{1, -1, -1, -1}));
    // GadgetB keeps the 1 in slot 0 and gains the 2 in slot 1, so an override merges by slot and
    // does not replace the list.
    EXPECT_EQ(b->slots, (std::vector<int>{1, 2, -1, -1})) << "an override fills only its slots";
    EXPECT_EQ(s.find("GadgetA")->localPosition(), glm::vec3(5, 0, 0));
    EXPECT_TRUE(s.find("GadgetA/Lamp")->activeSelf());
    EXPECT_FALSE(s.find("GadgetB/Lamp")->activeSelf()) << "override of a child";
    EXPECT_EQ(s.find("GadgetB/Lamp")->getComponent<Knobs>()->word, "dim");
    EXPECT_EQ(s.find("GadgetA/Lamp")->getComponent<Knobs>()->word, "lamp");
    // The event's binding must follow the copy as well: only GadgetA's lamp counts up, from 0 to
    // 1, and GadgetB's stays at 0.
    a->onDone();
    EXPECT_EQ(s.find("GadgetA/Lamp")->getComponent<Knobs>()->count, 1);
    EXPECT_EQ(s.find("GadgetB/Lamp")->getComponent<Knobs>()->count, 0);

    // Run-time instantiation under a parent, with creation hooks after the fields are set.
    auto* made = engine.instantiate("parts/Gadget", s.find("Other"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parent(), s.find("Other"));
    EXPECT_EQ(made->getComponent<Knobs>()->target, made->findChild("Lamp"));
}

TEST_F(Assets, EachKindOfBadInputNamesFileLinePathAndWhatWasExpected) {
    // The scene name leads each row, then the expected line, pointer and message part. A file that
    // does not exist has no line to point at, so its line is 0 and its pointer empty.
    const testsupport::BadSceneCase cases[] = {
        {"BadJson", 4, "", "malformed JSON"},
        {"BadClass", 3, "/objects/0/components/0/class", "unknown component class \"NoSuchThing\""},
        {"BadField", 4, "/objects/0/components/0/cuont", "unknown field \"cuont\" of Knobs"},
        {"BadType", 8, "/objects/0/components/0/speed", "expected a number, found \"fast\""},
        {"BadEnum", 4, "/objects/0/components/0/mood",
         "expected a member of Mood (CALM, HAPPY, GRUMPY)"},
        {"BadState", 4, "/objects/0/components/0/ticks",
         "\"ticks\" is run-time state, not a setting of Knobs"},
        {"BadPath", 3, "/objects/0/components/0/target", "no object at path \"/Nowhere/Here\""},
        {"BadTemplate", 3, "/objects/0/template", "missing template \"parts/Missing\""},
        {"BadMethod", 3, "/objects/0/components/0/onDone", "unknown method \"Explode\" of Knobs"},
        {"NoSuchScene", 0, "", "missing asset file"},
    };
    // The assertions inside the helper leave only the helper, so one wrong case does not hide the
    // rest. The loads share one engine, which must therefore stay usable after a failed load.
    for (const auto& c : cases) testsupport::expectLoadFails(engine, c);
    // Nothing clears the journal between the cases, so this covers all the loads above.
    EXPECT_TRUE(journal().empty()) << "no hooks ran for a scene that failed to load";
}

TEST_F(Assets, KeyedListEntriesNameTheirOwnLineAndPointer) {
    struct Want {
        int line;
        const char* pointer;
        const char* message;
    };
    // A key must be a plain slot number within the list's four slots: 4 is out of range and 01 has
    // a leading zero. Slot 2 is a good key with a bad value, so there the value is blamed. For a
    // list without slots the pointer stops at the list itself.
    const Want wants[] = {
        {11, "/objects/0/components/0/slots/4", "expected a slot number 0..3, found \"4\""},
        {12, "/objects/0/components/0/slots/01", "expected a slot number 0..3, found \"01\""},
        {13, "/objects/0/components/0/slots/2", "expected an integer, found \"two\""},
        {17, "/objects/0/components/0/prefabs/1", "missing template \"parts/Missing\""},
        {19, "/objects/0/components/0/list", "this list has no numbered slots"},
    };
    try {
        engine.loadSceneNow("BadSlots");
        // Ends the test when the load wrongly succeeds.
        FAIL() << "no error";
    } catch (const AssetError& e) {
        // Looked up by pointer so that the order of the problems does not matter.
        std::map<std::string, engine::AssetProblem> byPointer;
        for (auto& p : e.problems()) byPointer[p.jsonPath] = p;
        // Compares the full list, not the map, because two problems with the same pointer would
        // merge into one map entry.
        EXPECT_EQ(e.problems().size(), std::size(wants)) << e.what();
        for (const Want& w : wants) {
            SCOPED_TRACE(w.pointer);
            auto it = byPointer.find(w.pointer);
            // Stops here when the pointer is absent, as the lines below read through the iterator.
            ASSERT_NE(it, byPointer.end()) << e.what();
            EXPECT_EQ(it->second.file, "scenes/BadSlots.json");
            EXPECT_EQ(it->second.line, w.line);
            EXPECT_NE(it->second.message.find(w.message), std::string::npos) << it->second.message;
        }
    }
}

TEST_F(Assets, CheckAllReportsEveryProblemNotJustTheFirst) {
    // Returns the problems of all assets where a load would throw.
    auto problems = engine::AssetLibrary::of(engine).checkAll(engine);
    // A set, since one file may have several problems, as BadSlots does with five.
    std::set<std::string> files;
    for (auto& p : problems) files.insert(p.file);
    for (const char* f : {"scenes/BadJson.json", "scenes/BadClass.json", "scenes/BadField.json",
                          "scenes/BadType.json", "scenes/BadEnum.json", "scenes/BadState.json",
                          "scenes/BadPath.json", "scenes/BadTemplate.json", "scenes/BadMethod.json",
                          "scenes/BadSlots.json"})
        EXPECT_TRUE(files.count(f)) << f;
    // Sound files must stay off the list, or the check would be of no use.
    EXPECT_FALSE(files.count("scenes/Good.json"));
    EXPECT_FALSE(files.count("templates/parts/Gadget.json"));
}

TEST_F(Assets, PathsOutsideTheAssetsFolderAreRefused) {
    EXPECT_THROW(engine::AssetLibrary::of(engine).json("../../etc/passwd"), AssetError);
}

// A root that moves away during its own creation hook shrinks the list being walked. A plain index
// loop would then step over the root behind it, so "next" is the one at risk, and a count of 2
// would mean a root was created twice.
TEST_F(Assets, ARootThatMovesToTheSurvivingSceneAsItIsCreatedSkipsNoOtherRoot) {
    engine.loadSceneNow("Keepers");
    auto created = [](const std::string& label) {
        return std::count(journal().begin(), journal().end(), label + ":create");
    };
    EXPECT_EQ(created("kept"), 1);
    EXPECT_EQ(created("next"), 1);
    EXPECT_EQ(created("last"), 1);
    EXPECT_NE(engine.persistentScene().find("Kept"), nullptr);
    EXPECT_NE(engine.scene().find("Next"), nullptr);
}

namespace {

// Line numbers for a broken file: a stray closing bracket where a value belongs must not stop
// the scan from moving on (it once looped for ever, filling memory).
TEST(JsonLines, ABrokenFileStillGivesItsLinesAndEnds) {
    const std::string text = "{\"a\": [1,\n }, 2],\n \"b\": [}]}";
    engine::JsonLineIndex lines(text);
    EXPECT_EQ(lines.line("/a/0"), 1);
    EXPECT_EQ(engine::lineOfJsonPointer(text, "/a/0"), 1);
    // Asks only for some valid line, counted from 1, because the text is already broken before
    // "b".
    EXPECT_GE(engine::lineOfJsonPointer(text, "/b"), 1);
}

}  // namespace
