// The collection room as the player sees it: the shipped room on a headless engine with every
// module the game runs with, its counts stored before the catalogue is read.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "../ads/services_scene.h"
#include "../json_scene.h"
#include "engine/anim/animator.h"
#include "engine/app/app.h"
#include "engine/core/input.h"
#include "engine/core/screen.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/CollectionRoomManager.h"
#include "game/ItemDataManger.h"
#include "game/ItemManager.h"
#include "game/game_setup.h"
#include "tests/frame.h"

namespace {

using game::CollectionRoomManager;
using game::ItemManager;

// Reads the scene from the source tree through CLAW_SOURCE_DIR, so the result does not depend on
// the directory the test is started from.
std::string roomText() {
    std::ifstream in(CLAW_SOURCE_DIR "/assets/scenes/CollectionRoom.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The camera's half height as the room's asset sets it, before it is fitted to the screen.
float assetOrthographicSize() {
    // The last two arguments let a malformed asset throw and allow comments in the JSON.
    auto doc = nlohmann::json::parse(roomText(), nullptr, true, true);
    for (const auto& o : doc["objects"])
        if (o.value("name", "") == "MainCamera")
            for (const auto& c : o["components"])
                if (c["class"] == "Camera") return c["orthographicSize"].get<float>();
    // A fatal ASSERT needs a void function, so the miss is recorded here and 0 is returned.
    ADD_FAILURE() << "no MainCamera in the room";
    return 0;
}

class Room : public ::testing::Test {
  protected:
    // Also called by hand between the cases of a loop, so it has to bear being run twice: the
    // second time the scene is already null and the rows are empty. The room and camera pointers
    // are only good until the scene goes, and the next open() sets them again.
    void TearDown() override {
        scene_.reset();
        adstest::resetStatics();
        game::ItemDataManger::settings.clear();
    }

    // Opens the room on a screen of w x h pixels, with the given stored counts.
    void open(const std::map<std::string, int>& counts = {}, const std::string& lang = "en",
              int w = 1080, int h = 2340) {
        // Order matters from here on. Statics are reset before the engine is built, the modules
        // are installed before the store is filled, the counts are stored before Init() reads them
        // into the rows, and the scene loads last, when the catalogue is complete.
        adstest::resetStatics();
        engine::EngineConfig config;
        config.lang = lang;
        config.screenWidth = w;
        config.screenHeight = h;
        scene_ = std::make_unique<gametest::JsonScene>(roomText(), gametest::AssetFiles{}, config);
        engine::AppOptions options;
        options.headless = true;
        options.config = config;
        options.screen = std::make_pair(w, h);
        options.services.consent = engine::ConsentMode::Granted;
        engine::installModules(e(), options, game::makeGameSetup());
        if (auto* screen = engine::Screen::of(e())) screen->setSize(w, h);
        auto& store = engine::SettingsStore::of(e());
        // The key is the English catalogue name plus _COUNT, so the Metal T-REX entry is stored as
        // Metal T-REX_COUNT.
        for (const auto& [name, n] : counts) store.setInt(name + "_COUNT", n);
        game::ItemDataManger::Init();
        scene_->load();
        room = scene_->get<CollectionRoomManager>("/CollectionRoomManager");
        // The assertion returns from open() only, which is why open() has to be void.
        ASSERT_NE(room, nullptr);
        camera = scene_->get<engine::Camera>("/MainCamera");
        ASSERT_NE(camera, nullptr);
        frames(1);
    }

    engine::Engine& e() { return scene_->e; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e().runFrame(kFrame);
    }
    // Cards are found by their child order under CardRoot, which the tests treat as the catalogue
    // order: card 0 belongs to row 0.
    engine::SceneObject* card(int i) {
        engine::SceneObject* root = scene_->object("/CardRoot");
        if (!root || i >= root->childCount()) {
            ADD_FAILURE() << "no card " << i;
            return nullptr;
        }
        return root->child(i);
    }
    // The child is a path below the card's Canvas. A missing text records a failure and reads as
    // empty, so the comparison that follows does not crash.
    std::string text(int i, const char* child) {
        auto* o = card(i)->findChild(std::string("Canvas/") + child);
        auto* t = o ? o->getComponent<engine::Text>() : nullptr;
        if (!t) ADD_FAILURE() << "card " << i << " has no text " << child;
        return t ? t->text : "";
    }
    // The card's shown model: the active children of obj_root.
    std::vector<engine::SceneObject*> shownModels(int i) {
        std::vector<engine::SceneObject*> shown;
        auto* root = card(i)->findChild("Canvas/obj_root");
        // Testing root in the condition makes a card without obj_root give an empty list, which a
        // size check then reports.
        for (int c = 0; root && c < root->childCount(); ++c)
            if (root->child(c)->activeSelf()) shown.push_back(root->child(c));
        return shown;
    }
    float cameraY() { return camera->object().position().y; }
    // A finger put down at y, moved to y + dy over a few frames, and lifted.
    void drag(float y, float dy) {
        // The movement is cut into four equal steps with a frame after each, so the room sees it
        // spread over frames. With y 1000 and dy 100 the finger is at 1025, 1050, 1075 and 1100.
        // It lifts where the last move ended, so lifting adds no distance. The x of 540 is the
        // middle of the default screen width and stays fixed.
        auto* input = engine::Input::of(e());
        input->touchDown(1, {540, y});
        frames(1);
        for (int s = 1; s <= 4; ++s) {
            input->touchMove(1, {540, y + dy * float(s) / 4});
            frames(1);
        }
        input->touchUp(1, {540, y + dy});
        frames(1);
    }

    std::unique_ptr<gametest::JsonScene> scene_;
    CollectionRoomManager* room = nullptr;
    engine::Camera* camera = nullptr;
};

TEST_F(Room, CardsFillThreeColumnsInCatalogueOrder) {
    open();
    ASSERT_EQ(scene_->object("/CardRoot")->childCount(), 32);
    struct Case {
        int index;
        glm::vec3 at;
        const char* name;
    };
    // The expected places follow a grid 39 units apart across and 52 down, starting at (11, -10).
    // Card 12 is in row 4, column 0: -10 - 4 * 52 = -218. Card 31 is in row 10, column 1: x is 11
    // + 39 = 50 and y is -10 - 520 = -530.
    for (const Case& c : {Case{0, {11, -10, 0}, "Bear"}, Case{2, {89, -10, 0}, "Penguin"},
                          Case{3, {11, -62, 0}, "Pig"}, Case{12, {11, -218, 0}, "Tyrannosaurus"},
                          Case{31, {50, -530, 0}, "Metal Velociraptor"}}) {
        const glm::vec3 p = card(c.index)->position();
        EXPECT_FLOAT_EQ(p.x, c.at.x) << c.index;
        EXPECT_FLOAT_EQ(p.y, c.at.y) << c.index;
        EXPECT_FLOAT_EQ(p.z, c.at.z) << c.index;
        EXPECT_EQ(text(c.index, "Text_name"), c.name);
    }
}

TEST_F(Room, EveryCardShowsTheModelOfItsOwnKindHeldInPlace) {
    open();
    const auto& rows = game::ItemDataManger::settings;
    for (int i = 0; i < int(rows.size()); ++i) {
        auto shown = shownModels(i);
        ASSERT_EQ(shown.size(), 1u) << rows[i].name_eng;
        auto* item = shown[0]->getComponent<ItemManager>();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->type, rows[i].type) << rows[i].name_eng;
        // Looks at each body below the model and not just the root's, since one body left to the
        // physics could drop on its own.
        for (auto* body : shown[0]->getComponentsInChildren<engine::RigidBody>(true))
            EXPECT_TRUE(body->isKinematic) << rows[i].name_eng;
    }
    // A second later nothing has fallen.
    const float y = shownModels(5)[0]->position().y;
    frames(60);
    EXPECT_FLOAT_EQ(shownModels(5)[0]->position().y, y);
}

TEST_F(Room, AKindNeverGotIsCoveredAndStillAndAKindGotTurns) {
    // Chick is card 1 and Metal T-REX card 28. Cards 0 and 31 get no stored count and stand for
    // kinds never got.
    open({{"Chick", 1}, {"Metal T-REX", 7}});
    struct Case {
        int index;
        const char* count;
        bool got;
    };
    const Case cases[] = {{0, "0", false}, {1, "1", true}, {28, "7", true}, {31, "0", false}};
    std::map<int, glm::quat> before;
    // Rotations are noted before the 60 frames, since turning can only be seen by comparing two
    // moments.
    for (const Case& c : cases) before[c.index] = shownModels(c.index)[0]->rotation();
    frames(60);
    for (const Case& c : cases) {
        EXPECT_EQ(text(c.index, "Text_get_count"), c.count) << c.index;
        EXPECT_EQ(card(c.index)->findChild("Canvas/Image_nothing")->activeSelf(), !c.got)
            << c.index;
        auto* anim = card(c.index)->findChild("Canvas/obj_root")->getComponent<engine::Animator>();
        EXPECT_EQ(anim->currentState() == "collection_rote", c.got) << c.index;
        const glm::quat now = shownModels(c.index)[0]->rotation();
        // For unit quaternions the dot product is the cosine of half the angle between them, and
        // abs makes q and -q count as the same rotation. Below 0.9999 means a turn of more than
        // about 1.6 degrees. A model that came full circle in exactly these 60 frames would read
        // as still.
        EXPECT_EQ(glm::abs(glm::dot(now, before[c.index])) < 0.9999f, c.got) << c.index;
    }
}

TEST_F(Room, DraggingScrollsTenPixelsAUnitBetweenTheBounds) {
    open();
    EXPECT_FLOAT_EQ(cameraY(), -47.0f);
    // Downwards at the top: the camera goes no higher.
    drag(1000, -300);
    EXPECT_FLOAT_EQ(cameraY(), -47.0f);
    // 100 pixels upwards: 10 units down; sideways movement does nothing.
    drag(1000, 100);
    EXPECT_NEAR(cameraY(), -57.0f, 1e-4);
    EXPECT_FLOAT_EQ(camera->object().position().x, 50.0f);
    // Far upwards: stops at the bottom bound and stays there.
    for (int i = 0; i < 4; ++i) drag(200, 1800);
    EXPECT_FLOAT_EQ(cameraY(), -620.0f);
    // One more push past the bound. Distance beyond it must not be saved up, or the drag back
    // below would not move the camera by its full 20 units.
    drag(200, 500);
    EXPECT_FLOAT_EQ(cameraY(), -620.0f);
    // And back down from there.
    drag(1500, -200);
    EXPECT_NEAR(cameraY(), -600.0f, 1e-4);
}

TEST_F(Room, TheCameraKeepsTheVisibleWidthOfA21By9Screen) {
    struct Case {
        int w, h;
        float factor;
    };
    const float base = assetOrthographicSize();
    // The factor is (h / w) * (21 / 9), since visible width is the half height times the aspect
    // ratio. For 1080 x 2340 that is about 5.0556 and for 21 x 9 it is 1. The 540 x 1170 case has
    // the same ratio as the first and shows that only the ratio counts, not the pixels.
    for (const Case& c : {Case{1080, 2340, 2340.0f * 21.0f / 1080.0f / 9.0f}, Case{21, 9, 1.0f},
                          Case{540, 1170, 2340.0f * 21.0f / 1080.0f / 9.0f}}) {
        open({}, "en", c.w, c.h);
        EXPECT_NEAR(camera->orthographicSize, base * c.factor, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(camera->orthographicSize / base, c.w == 21 ? 1.0 : 5.0556, 1e-3);
        // Ends this case's engine and statics before the next open() builds another.
        TearDown();
    }
}

TEST_F(Room, NamesAndTitleFollowTheDeviceLanguage) {
    struct Case {
        const char* lang;
        const char* bear;
        const char* tyranno;
        bool japaneseTitle;
    };
    // French stands for a language without names of its own: it gets the English names and title.
    for (const Case& c :
         {Case{"ja", "くま", "ティラノサウルス", true}, Case{"en", "Bear", "Tyrannosaurus", false},
          Case{"fr", "Bear", "Tyrannosaurus", false}}) {
        open({}, c.lang);
        EXPECT_EQ(text(0, "Text_name"), c.bear) << c.lang;
        EXPECT_EQ(text(12, "Text_name"), c.tyranno) << c.lang;
        EXPECT_EQ(scene_->object("/UI/SafeArea/Title_jpn")->activeSelf(), c.japaneseTitle);
        EXPECT_EQ(scene_->object("/UI/SafeArea/Title_eng")->activeSelf(), !c.japaneseTitle);
        TearDown();
    }
}

TEST_F(Room, OpensFromBlackAndFadesOutToTheMenu) {
    open();
    auto* fade = scene_->object("/Fade/FadeImage");
    auto* image = fade->getComponent<engine::Graphic>();
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(fade->activeSelf());
    // open() has already run one frame, so the fade may have begun, hence 0.9 and not 1.
    EXPECT_GT(image->color.a, 0.9f);
    frames(60);
    EXPECT_FLOAT_EQ(image->color.a, 0.0f);
    room->OnClickHomeButton();
    // Twelve frames in, the fade is under way and the room, whose scene is named Test here, must
    // still be loaded. The menu may replace it only later, within 42 frames of the click.
    frames(12);
    EXPECT_EQ(e().scene().name(), "Test");
    EXPECT_GT(image->color.a, 0.3f);
    frames(30);
    EXPECT_EQ(e().scene().name(), "MenuScene");
}

}  // namespace
