// The title and menu scene, the age gate and the stage list, on the shipped scenes: what the
// player sees (layers, lists, buttons, panels) and what is stored.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../json_scene.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/platform/platform_module.h"
#include "engine/services/review_sdk.h"
#include "engine/services/services.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_module.h"
#include "game/AdManager.h"
#include "game/AgeConfirmManager.h"
#include "game/AnimalShower.h"
#include "game/GameManager.h"
#include "game/MenuManager.h"
#include "game/StageSelectManager.h"
#include "tests/frame.h"

namespace {

using game::AgeConfirmManager;
using game::GameManager;
using game::MenuManager;
using Mode = game::MenuManager::GAME_MODE;

// These statics belong to the process, not to an engine, so they would carry one test's state into
// the next. start() calls this before it builds an engine and TearDown() after the last one is
// gone; the shower test, which has no fixture, calls it itself.
void resetStatics() {
    MenuManager::openingView = false;
    GameManager::soundFlg = true;
    GameManager::reviewLateCount = 0;
    GameManager::lifeCount = 0;
    GameManager::gameMode = Mode::FREE_STAGE;
    AgeConfirmManager::ad_able_yaer = -1;
    game::AdManager::over18Years = false;
    game::AdManager::mobileAdInitCallStatus = game::AdManager::AD_INIT_CALL::NOT_CALL;
}

// The shipped game on a 1080 x 2340 screen, headless, on a fixed date; the consent already
// given, so the title follows at once.
class Menus : public ::testing::Test {
  protected:
    // Builds a new launch: statics first, then the engine with its language and clock, the modules
    // and services, and last the stored settings. It loads no scene, so a test can still change
    // statics such as openingView or gameMode before the scene's code reads them.
    void start(const std::string& lang = "en", int year = 2025) {
        resetStatics();
        engine::EngineConfig config;
        config.lang = lang;
        // Only the year varies. Noon on 1 June leaves later birthdays of that year still to come,
        // which the adult test needs for its 31 December case.
        config.clockStart = engine::DateTime::fromCivil(year, 6, 1, 12);
        // The empty scene only satisfies JsonScene and is not loaded here. The tests load the
        // shipped scenes by name, which they reach through the links in the assets folder.
        scene = std::make_unique<gametest::JsonScene>(R"({"objects": []})", gametest::AssetFiles{},
                                                      config);
        // The engine takes ownership of the module. The raw pointer kept here is good only until
        // scene.reset() or the next start().
        platform = e().addModule(std::make_unique<engine::PlatformModule>());
        platform->screen().setSize(1080, 2340);
        e().addModule(std::make_unique<engine::UiModule>());
        engine::ServiceSettings services;
        services.consent = engine::ConsentMode::Granted;
        engine::installServices(e(), services);
        // Written before any scene loads, so the game finds these values as if an earlier launch
        // had saved them.
        for (auto& [key, value] : stored) engine::SettingsStore::of(e()).setInt(key, value);
    }
    // The engine goes first, so anything the game's objects write to the statics while being
    // destroyed is wiped as well.
    void TearDown() override {
        scene.reset();
        resetStatics();
    }
    engine::Engine& e() { return scene->e; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e().runFrame(kFrame);
    }
    // Checks before each frame, so a condition that already holds costs no frame, and once more
    // after the last one. The default 5 seconds allow 300 frames. It only returns false on a
    // timeout, so callers wrap it in ASSERT_TRUE.
    template <class Pred>
    bool until(Pred pred, double seconds = 5) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            if (pred()) return true;
            e().runFrame(kFrame);
        }
        return pred();
    }
    engine::SceneObject* find(const std::string& path) { return e().scene().find(path); }
    // Needs the object and all its parents to be active. A missing object counts as not shown, so
    // a false result does not tell whether the path exists.
    bool shown(const std::string& path) {
        engine::SceneObject* o = find(path);
        return o && o->activeInHierarchy();
    }
    MenuManager* menu() { return e().findFirst<MenuManager>(); }
    void loadMenu() {
        e().loadSceneNow("MenuScene");
        ASSERT_NE(menu(), nullptr);
    }
    // A frame runs between press and release so that the game sees them as two separate events,
    // and one more lets it act on the release.
    void tap() {
        platform->input().touchDown(1, {540, 1200});
        frames(1);
        platform->input().touchUp(1, {540, 1200});
        frames(1);
    }

    // Settings to plant in the next launch, so fill this before start(). It keeps its contents
    // over repeated starts within one test.
    std::vector<std::pair<std::string, int>> stored;
    // Owns the engine, and with it every scene object and module the tests point to.
    std::unique_ptr<gametest::JsonScene> scene;
    engine::PlatformModule* platform = nullptr;
};

TEST_F(Menus, TheTitleWaitsForATapThatEnds) {
    // The stored number is the birth year plus 19, as the adult test below checks, so 2009 stands
    // for someone born in 1990.
    stored = {{"MOLLIPOP_AD_YEAER", 2009}};
    start();
    loadMenu();
    ASSERT_TRUE(until([&] { return menu()->menuMode == MenuManager::MENU_MODE::LOGO_MODE; }));
    EXPECT_TRUE(shown("/UI/Logo"));
    platform->input().touchDown(1, {540, 1200});
    // A full second with the finger down, far longer than a tap, to show that the press alone is
    // not enough.
    frames(60);
    EXPECT_EQ(menu()->menuMode, MenuManager::MENU_MODE::LOGO_MODE)
        << "a held finger starts nothing";
    EXPECT_FALSE(shown("/UI/StartMenu"));
    platform->input().touchUp(1, {540, 1200});
    frames(2);
    EXPECT_EQ(menu()->menuMode, MenuManager::MENU_MODE::MENU_MODE);
    // The mode has changed already, but the start menu may appear some frames later, hence the
    // wait.
    ASSERT_TRUE(until([&] { return shown("/UI/StartMenu"); }));
    EXPECT_FALSE(shown("/UI/AgeConfirm")) << "a stored year skips the age dialog";
}

// Arrivals at the menu, each a fresh launch returning from a game scene: the stored counter
// goes up by one with at least one coin, and the review is asked for at 3 and multiples of 5.
TEST_F(Menus, TheReviewIsAskedForAtTheThirdAndEveryFifthArrival) {
    struct Case {
        int storedCount;
        int coins;
        int countAfter;
        bool asked;
    };
    // Stored 2 with 10 coins becomes 3 and asks; stored 4 becomes 5 and asks; stored 5 becomes 6
    // and does not. One coin is enough to take 19 to 20. Without coins a stored 2 stays 2 and
    // nothing is asked.
    const Case cases[] = {{0, 10, 1, false},   {1, 10, 2, false},  {2, 10, 3, true},
                          {3, 10, 4, false},   {4, 10, 5, true},   {5, 10, 6, false},
                          {6, 10, 7, false},   {8, 10, 9, false},  {9, 10, 10, true},
                          {13, 10, 14, false}, {14, 10, 15, true}, {19, 1, 20, true},
                          {2, 0, 2, false},    {4, 0, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.storedCount) + ", coins " +
                     std::to_string(c.coins));
        stored = {
            {"MOLLIPOP_AD_YEAER", 2009}, {"REVIEW_COUNT", c.storedCount}, {"LIFE_COUNT", c.coins}};
        start();
        // Has to stand between the two calls: start() sets the flag back to false, and the menu
        // must find it set when its scene loads.
        MenuManager::openingView = true;
        loadMenu();
        frames(30);
        EXPECT_EQ(engine::SettingsStore::of(e()).getInt("REVIEW_COUNT", -1), c.countAfter);
        EXPECT_EQ(engine::ReviewSdk::of(e()).requestCount(), c.asked ? 1 : 0);
        EXPECT_TRUE(shown("/UI/StartMenu"));
        EXPECT_FALSE(shown("/UI/Logo")) << "a later visit goes straight to the menu";
        // start() would build the new JsonScene before the assignment destroyed the old one.
        // Resetting here keeps two engines from living at once.
        scene.reset();
    }
}

// Reaches the dialog as a player does, by tapping the title with no year stored, and keeps
// pointers to the dialog's parts. They die with the scene, so each pass of a loop has to call
// openDialog() again.
class AgeGate : public Menus {
  protected:
    void openDialog(const std::string& lang = "en", int year = 2025) {
        start(lang, year);
        loadMenu();
        ASSERT_TRUE(until([&] { return menu()->menuMode == MenuManager::MENU_MODE::LOGO_MODE; }));
        tap();
        ASSERT_TRUE(until([&] { return shown("/UI/AgeConfirm"); }));
        frames(2);
        gate = e().findFirst<AgeConfirmManager>();
        ASSERT_NE(gate, nullptr);
        yearList = gate->dropdown_yeaer.get();
        monthList = gate->dropdown_mon.get();
        dayList = gate->dropdown_day.get();
    }
    // The day list's entries after the placeholder.
    int days() const { return int(dayList->options.size()) - 1; }
    // Entry 0 is the placeholder and entry 1 the current year, counting down from there. With a
    // clock in 2025, 2025 gives 1, 1990 gives 36 and 1900 gives 126.
    int yearIndex(int year) const { return gate->nowYear - year + 1; }
    bool okPressable() const { return gate->ok_button->interactable; }

    AgeConfirmManager* gate = nullptr;
    engine::Dropdown* yearList = nullptr;
    engine::Dropdown* monthList = nullptr;
    engine::Dropdown* dayList = nullptr;
};

TEST_F(AgeGate, TheListsStartWithThePlaceholderAndTheYearsDownTo1900) {
    openDialog();
    EXPECT_FALSE(shown("/UI/Logo"));
    EXPECT_EQ(yearList->shownText(), "---");
    // 126 years from 1900 to 2025, both included, plus the placeholder make 127 entries.
    ASSERT_EQ(yearList->options.size(), std::size_t(2025 - 1900 + 1 + 1));
    EXPECT_EQ(yearList->options[1], "2025");
    EXPECT_EQ(yearList->options.back(), "1900");
    // With no month chosen the list offers the longest month's days.
    EXPECT_EQ(days(), 31);
    EXPECT_FALSE(okPressable());
}

TEST_F(AgeGate, TheDayListFollowsTheChosenMonthAndYear) {
    struct Step {
        enum { Year, Month, Day } list;
        int value;  // a year, a month or a day
        int days;   // entries after the placeholder
        int day;    // the chosen day after the step
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // In the first case February has no year yet, so the list keeps 31 days and 30 can be chosen.
    // The year 2023 then cuts it to 28 entries and pulls the chosen 30 down to 28. A day of 0
    // means the placeholder is still selected.
    const Case cases[] = {
        {"February before a year, then a common year",
         {{Step::Month, 2, 31, 0}, {Step::Day, 30, 31, 30}, {Step::Year, 2023, 28, 28}}},
        {"a chosen 31 moves into a 30-day month",
         {{Step::Year, 1990, 31, 0}, {Step::Day, 31, 31, 31}, {Step::Month, 4, 30, 30}}},
        {"February 2000 is a leap month", {{Step::Year, 2000, 31, 0}, {Step::Month, 2, 29, 0}}},
        {"February 1900 is not", {{Step::Year, 1900, 31, 0}, {Step::Month, 2, 28, 0}}},
        {"February 2024 with 29 chosen, then 2023",
         {{Step::Year, 2024, 31, 0},
          {Step::Month, 2, 29, 0},
          {Step::Day, 29, 29, 29},
          {Step::Year, 2023, 28, 28}}},
        {"no day chosen stays none",
         {{Step::Day, 0, 31, 0}, {Step::Year, 2023, 31, 0}, {Step::Month, 2, 28, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openDialog();
        for (const Step& s : c.steps) {
            // Only the year needs converting. In the other two lists the placeholder at 0 makes
            // the entry's index equal to the month or day itself.
            if (s.list == Step::Year) yearList->setValue(yearIndex(s.value));
            if (s.list == Step::Month) monthList->setValue(s.value);
            if (s.list == Step::Day) dayList->setValue(s.value);
            EXPECT_EQ(days(), s.days);
            // The manager's own day and the list's selection are checked separately, since
            // shortening the list has to move both.
            EXPECT_EQ(gate->selectDay, s.day);
            EXPECT_EQ(dayList->value(), s.day);
        }
        scene.reset();
    }
}

TEST_F(AgeGate, ThePlaceholderInAnyListDisablesTheButton) {
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        openDialog();
        yearList->setValue(yearIndex(1990));
        monthList->setValue(5);
        dayList->setValue(20);
        // Shows that the full date enables the button, so the false below can only come from the
        // list that is cleared next.
        EXPECT_TRUE(okPressable());
        engine::Dropdown* lists[] = {yearList, monthList, dayList};
        lists[which]->setValue(0);
        EXPECT_FALSE(okPressable());
        scene.reset();
    }
}

// Born in Y: an adult from 1 January of Y + 19 on, whatever the birthday.
TEST_F(AgeGate, ABirthYearCountsAsAdultFromItsNineteenthNewYear) {
    struct Case {
        int born, month, day, clockYear;
        bool adult;
    };
    // 2006 + 19 = 2025, so that birth year is adult throughout 2025, even for 31 December with the
    // clock in June, but not in 2024. 2007 + 19 = 2026 is still too late for 2025.
    const Case cases[] = {{2006, 1, 1, 2024, false},
                          {2006, 1, 1, 2025, true},
                          {2006, 12, 31, 2025, true},
                          {2007, 1, 1, 2025, false},
                          {1990, 6, 15, 2025, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.born) + " in " + std::to_string(c.clockYear));
        openDialog("en", c.clockYear);
        yearList->setValue(yearIndex(c.born));
        monthList->setValue(c.month);
        dayList->setValue(c.day);
        gate->ok_button->onClick();
        // What is stored is the first adult year, not the birth year: 2006 is saved as 2025.
        EXPECT_EQ(engine::SettingsStore::of(e()).getInt("MOLLIPOP_AD_YEAER", -1), c.born + 19);
        ASSERT_TRUE(until([&] { return shown("/UI/StartMenu"); }));
        frames(60);
        EXPECT_EQ(shown("/UI/StartMenu/SafeArea/MoreGamesButton"), c.adult);
        EXPECT_EQ(game::AdManager::over18Years, c.adult);
        scene.reset();
    }
}

TEST_F(AgeGate, EnglishReadsMonthDayYearWithMonthNamesJapaneseYearMonthDay) {
    for (const std::string lang : {"en", "ja"}) {
        SCOPED_TRACE(lang);
        openDialog(lang);
        // Only the left-to-right order is compared, so the layout may move without breaking the
        // test.
        auto x = [](engine::Dropdown* d) {
            return d->object().getComponent<engine::RectTransform>()->anchoredPosition.x;
        };
        if (lang == "en") {
            EXPECT_LT(x(monthList), x(dayList));
            EXPECT_LT(x(dayList), x(yearList));
            EXPECT_EQ(monthList->options[1], "January");
            EXPECT_EQ(monthList->options[12], "December");
        } else {
            EXPECT_LT(x(yearList), x(monthList));
            EXPECT_LT(x(monthList), x(dayList));
            EXPECT_EQ(monthList->options[1], "1");
            EXPECT_EQ(monthList->options[12], "12");
        }
        scene.reset();
    }
}

class StageList : public Menus {
  protected:
    // The mode is set after start(), which puts it back to FREE_STAGE, and before the load, so
    // that the list is built for it. The scene is opened directly, without passing through the
    // menu.
    void openList(Mode mode) {
        start();
        GameManager::gameMode = mode;
        e().loadSceneNow("SelectStage");
        frames(2);
        mgr = e().findFirst<game::StageSelectManager>();
        ASSERT_NE(mgr, nullptr);
        content = find("/UI/SelectMenu/SafeArea/List/Content");
        ASSERT_NE(content, nullptr);
    }
    engine::SceneObject* panel(int i) { return content->child(i); }
    game::StageSelectManager* mgr = nullptr;
    engine::SceneObject* content = nullptr;
};

TEST_F(StageList, EachModeListsItsStagesInOrderWithTheirNewMarks) {
    struct Case {
        Mode mode;
        int panels;
    };
    // The counts are those of the shipped stage lists, so adding or removing a stage means
    // changing them here.
    for (const Case c : {Case{Mode::FREE_STAGE, 19}, Case{Mode::CHALLENGE_STAGE, 13}}) {
        openList(c.mode);
        EXPECT_TRUE(shown("/UI/SelectMenu"));
        ASSERT_EQ(content->childCount(), c.panels);
        for (int i = 0; i < c.panels; ++i) {
            EXPECT_EQ(panel(i)->name(), "StagePanel" + std::to_string(i));
            const auto& list =
                c.mode == Mode::FREE_STAGE ? mgr->stageFreeData : mgr->stageChallengeStageData;
            const engine::TemplateAsset* stage = list[std::size_t(i)];
            // The new mark shows exactly for stages whose description says so.
            bool expectNew = false;
            // An entry without a template expects no mark. Otherwise the expectation comes from
            // the template's own JSON, and a missing newView counts as false.
            if (stage) {
                for (const auto& comp : stage->source->json["components"])
                    if (comp.value("class", "") == "StageInfoManager")
                        expectNew = comp.value("newView", false);
            }
            EXPECT_EQ(panel(i)->findChild("Image_new")->activeSelf(), expectNew) << i;
        }
        scene.reset();
    }
}

TEST_F(StageList, ASecondPreviewReplacesTheFirstAndTheFloorFollows) {
    openList(Mode::FREE_STAGE);
    engine::SceneObject* items = find("/ItemRoot");
    // Joins the names of all active floors, so two floors left on together would give a different
    // text from either one alone.
    auto shownFloor = [&] {
        std::string name;
        engine::SceneObject* box = find("/Cabinet/StageBox");
        for (int i = 0; i < box->childCount(); ++i)
            if (box->child(i)->activeSelf()) name += box->child(i)->name();
        return name;
    };
    panel(4)->getComponent<engine::Button>()->onClick();
    frames(2);
    ASSERT_EQ(items->childCount(), 1);
    // Names are copied, not pointers, because the first stage's object is gone by the time they
    // are compared.
    const std::string first = items->child(0)->name();
    const std::string firstFloor = shownFloor();
    EXPECT_TRUE(shown("/UI/ViewStage"));
    mgr->OnClickCloseStageSelectDialog();
    panel(0)->getComponent<engine::Button>()->onClick();
    frames(30);
    ASSERT_EQ(items->childCount(), 1) << "only the second stage is in the cabinet";
    EXPECT_NE(items->child(0)->name(), first);
    EXPECT_EQ(items->child(0)->name(), "Stage_toy_box");
    EXPECT_NE(shownFloor(), firstFloor);
    EXPECT_EQ(mgr->selectStageNo, 0);
}

// A shower whose animals cannot fall (no physics): each one released stays out.
const char* const kShowerScene = R"({
  "objects": [
    { "name": "Start", "position": [0, 10, 0] },
    { "name": "Shower", "components": [ { "class": "AnimalShower",
        "animalObj": ["test/Animal"], "startPosition": "/Start" } ] }
  ]
})";

// Counts the pool entries that exist and are active; an empty slot counts as not released.
int released(const game::AnimalShower& s) {
    int n = 0;
    for (const auto& a : s.animals) n += a && a->activeSelf();
    return n;
}

TEST(AnimalShower, ReleasesAtMostOnePerIntervalFromAColdStartUntilThePoolIsOut) {
    resetStatics();
    // The animal has an ItemManager but no body, so nothing moves or removes it after its release
    // and the count can only grow.
    gametest::JsonScene scene(
        kShowerScene, {{"templates/test/Animal.json",
                        R"({"name": "Animal", "components": [{"class": "ItemManager"}]})"}});
    scene.load();
    auto* shower = scene.get<game::AnimalShower>("/Shower");
    std::vector<int> counts;
    // 30 animals at one per 12 frames need at least 360 frames, or 6 seconds; 480 leave room for
    // the cold start.
    for (int f = 0; f < 60 * 8; ++f) {
        scene.e.runFrame(kFrame);
        counts.push_back(released(*shower));
        if (scene.e.time().gameTime() <= 0.2) {
            ASSERT_EQ(counts.back(), 0) << "nothing in the first 0.2 s of the app";
        }
    }
    ASSERT_EQ(shower->animals.size(), 30u);
    // Never two in one frame, never two within 0.2 s.
    int last = -1000;
    // Compares each frame with the one before. 12 frames are 0.2 s, and the far negative start of
    // last lets the first release pass.
    for (std::size_t f = 1; f < counts.size(); ++f) {
        ASSERT_LE(counts[f] - counts[f - 1], 1);
        if (counts[f] > counts[f - 1]) {
            EXPECT_GE(int(f) - last, 12) << "frame " << f;
            last = int(f);
        }
    }
    EXPECT_EQ(counts.back(), 30) << "all out after 8 s";
    // A full pool releases nothing; one put back waits for the search to reach it again.
    engine::SceneObject* back = shower->animals[0].get();
    back->setActive(false);
    // Read before any further frame moves the search on. From 10, for example, it has 20 slots to
    // pass before it wraps to 0, at least 240 frames. Even from 0 the full round takes about 360,
    // well inside the limit of 600.
    const int index = shower->startIndex;
    int waited = 0;
    while (!back->activeSelf() && waited < 60 * 10) {
        scene.e.runFrame(kFrame);
        ++waited;
    }
    EXPECT_TRUE(back->activeSelf());
    // From startIndex on to 29, then wrapping to 0: one step per 0.2 s.
    EXPECT_GE(waited, (30 - index) * 12);
}

}  // namespace
