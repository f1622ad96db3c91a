/*
 * Checks how an operation button picks its caption and picture for the language and how it
 * switches between its on and off looks. The rig loads a small scene without running a frame, so
 * that a test can still set fields such as the titles and pictures; start() then runs the first
 * frame, in which the button applies them. After that, SetEnable and SetDisable act at once, and
 * the tests read the results from the button, image, text and animator components.
 */
#include <gtest/gtest.h>

#include <memory>

#include "../json_scene.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "game/OperationButtonManager.h"

namespace {

using game::OperationButtonManager;

// A button with an overlay, a label picture and a caption below it.
const char* const kButtonScene = R"({
  "objects": [
    { "name": "Btn",
      "components": [
        { "class": "Button" },
        { "class": "OperationButtonManager", "enableImg": "/Btn/On", "labelImg": "/Btn/Label" } ],
      "children": [
        { "name": "On", "components": [ { "class": "Image" } ] },
        { "name": "Label", "components": [ { "class": "Image", "color": [0.2, 0.4, 0.6, 1] } ] },
        { "name": "Caption", "components": [ { "class": "Text", "text": "asset caption",
            "fontSize": 40, "color": [1, 0.5, 0.25, 1] } ] } ] }
  ]
})";

struct ButtonRig {
    gametest::JsonScene scene;
    engine::Engine& e = scene.e;
    engine::SceneObject* root = nullptr;
    engine::Button* button = nullptr;
    engine::Image* overlay = nullptr;
    engine::Image* label = nullptr;
    engine::Text* caption = nullptr;
    OperationButtonManager* op = nullptr;

    // Static, because it is called while the scene member is still being constructed: the language
    // has to be in the configuration that the engine is created with.
    static engine::EngineConfig configFor(const std::string& lang) {
        engine::EngineConfig c;
        c.lang = lang;
        return c;
    }
    explicit ButtonRig(const std::string& lang) : scene(kButtonScene, {}, configFor(lang)) {
        scene.load();
        root = scene.object("/Btn");
        button = scene.get<engine::Button>("/Btn");
        overlay = scene.get<engine::Image>("/Btn/On");
        label = scene.get<engine::Image>("/Btn/Label");
        caption = scene.get<engine::Text>("/Btn/Caption");
        op = scene.get<OperationButtonManager>("/Btn");
    }
    // Call this once the fields are set; values changed after the first frame are not what these
    // tests cover.
    void start() { e.runFrame(1.0 / 60); }
};

// Each call makes a separate sprite, so comparing the pointers tells which picture is shown.
std::shared_ptr<const engine::Sprite> sprite(const char* name) {
    return engine::makeSprite(name, 4, 4);
}

// The titles given to the button and the text and font size expected after the first frame. An
// expected size of 40 means that the scene's own size was kept, and 22 that the button's fontSize
// was applied.
struct CaptionCase {
    const char* lang;
    const char* jp;
    const char* en;
    const char* expectText;
    int expectSize;
};

class CaptionByLanguage : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(CaptionByLanguage, PicksTheCaptionAndFontSize) {
    const CaptionCase& c = GetParam();
    ButtonRig rig(c.lang);
    rig.op->btnTitle = {c.jp, c.en};
    // Differs from the scene's 40, so the result shows whether this size was used.
    rig.op->fontSize = 22;
    rig.start();
    EXPECT_EQ(rig.caption->text, c.expectText);
    EXPECT_EQ(rig.caption->fontSize, c.expectSize);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, CaptionByLanguage,
    ::testing::Values(CaptionCase{"ja", "ボタン", "Button", "ボタン", 22},
                      // English keeps the font size of the assets.
                      CaptionCase{"en", "ボタン", "Button", "Button", 40},
                      CaptionCase{"fr", "ボタン", "Button", "Button", 40},
                      // An empty Japanese caption keeps the assets' caption in every language.
                      CaptionCase{"ja", "", "Button", "asset caption", 40},
                      CaptionCase{"en", "", "Button", "asset caption", 40}));

// Which overlay picture a language shows, with or without an English one being set.
struct OverlayCase {
    const char* lang;
    bool withEnglishPicture;
    const char* shown;  // "jp", "en" or the assets' own "asset"
};

class OverlayPicture : public ::testing::TestWithParam<OverlayCase> {};

TEST_P(OverlayPicture, FollowsTheLanguageOnlyWithBothPictures) {
    const OverlayCase& c = GetParam();
    auto jp = sprite("jp"), en = sprite("en"), asset = sprite("asset");
    ButtonRig rig(c.lang);
    // A known starting picture, so that "left unchanged" can be told apart from "replaced".
    rig.overlay->sprite = asset;
    rig.op->JpnImage = jp;
    if (c.withEnglishPicture) rig.op->EngImage = en;
    rig.start();
    const std::string shown = c.shown;
    EXPECT_EQ(rig.overlay->sprite, shown == "jp" ? jp : shown == "en" ? en : asset);
}

// The last case has a Japanese picture and asks for Japanese, yet keeps the asset's picture,
// because a single picture does not switch the language choice on.
INSTANTIATE_TEST_SUITE_P(Languages, OverlayPicture,
                         ::testing::Values(OverlayCase{"ja", true, "jp"},
                                           OverlayCase{"en", true, "en"},
                                           OverlayCase{"ja", false, "asset"}));

TEST(OperationButton, OnAndOffLooks) {
    ButtonRig rig("en");
    rig.start();

    // The first argument concerns the animation, and the second says whether the button stays
    // pressable while it looks off.
    rig.op->SetDisable(false, false);
    EXPECT_EQ(rig.op->status, OperationButtonManager::OP_BUTTON_STATUS::OFF);
    EXPECT_FALSE(rig.overlay->object().activeSelf());
    EXPECT_FALSE(rig.button->interactable);
    EXPECT_FLOAT_EQ(rig.caption->color.a, 0.5f);
    EXPECT_FLOAT_EQ(rig.label->color.a, 0.5f);
    // Only the opacity changes, not the colour.
    EXPECT_FLOAT_EQ(rig.caption->color.r, 1.0f);
    // The label starts as 0.2, 0.4, 0.6, so an unchanged blue shows that dimming did not replace
    // the colour.
    EXPECT_FLOAT_EQ(rig.label->color.b, 0.6f);

    rig.op->SetEnable(false);
    EXPECT_EQ(rig.op->status, OperationButtonManager::OP_BUTTON_STATUS::ON);
    EXPECT_TRUE(rig.overlay->object().activeSelf());
    EXPECT_TRUE(rig.button->interactable);
    EXPECT_FLOAT_EQ(rig.caption->color.a, 1.0f);
    EXPECT_FLOAT_EQ(rig.label->color.a, 1.0f);
    // Checked again after the return to full opacity, as restoring the look must not reset the
    // colour to white.
    EXPECT_FLOAT_EQ(rig.caption->color.g, 0.5f);

    // A toggle stays pressable while it shows off.
    rig.op->SetDisable(false, true);
    EXPECT_TRUE(rig.button->interactable);
    EXPECT_FALSE(rig.overlay->object().activeSelf());
}

// The button has neither child objects nor picture fields here, so the first frame and both look
// changes must cope with the absent parts. The title is set although there is no text to put it
// in.
TEST(OperationButton, WorksWithoutLabelPictureOrCaption) {
    gametest::JsonScene scene(R"({"objects": [{"name": "Btn", "components": [
        {"class": "Button"}, {"class": "OperationButtonManager"}]}]})");
    scene.load();
    auto* button = scene.get<engine::Button>("/Btn");
    auto* op = scene.get<OperationButtonManager>("/Btn");
    op->btnTitle = {"ボタン", "Button"};
    scene.e.runFrame(1.0 / 60);
    op->SetDisable(false, false);
    EXPECT_FALSE(button->interactable);
    op->SetEnable(true);
    EXPECT_TRUE(button->interactable);
    EXPECT_EQ(op->status, OperationButtonManager::OP_BUTTON_STATUS::ON);
}

}  // namespace

namespace {

// An animated button: "run_anime" switches it into its pulse.
std::shared_ptr<engine::AnimController> pulseController() {
    // Holds just the one parameter and no states, which is enough to read the flag back.
    auto c = std::make_shared<engine::AnimController>();
    c->parameters["run_anime"] = false;
    return c;
}

TEST(OperationButton, AnimationFlagFollowsTheLookOnlyWhenAsked) {
    ButtonRig rig("en");
    // Added before the first frame, so that it is there when the button starts.
    auto* anim = rig.root->addComponent<engine::Animator>();
    anim->setController(pulseController());
    rig.start();
    // Passing true asks for the animation to run along with the on look.
    rig.op->SetEnable(true);
    EXPECT_TRUE(anim->getBool("run_anime"));
    // Dimmed but still pressable, and its animation keeps running.
    rig.op->SetDisable(false, true);
    EXPECT_TRUE(anim->getBool("run_anime"));
    EXPECT_TRUE(rig.button->interactable);
    EXPECT_FLOAT_EQ(rig.caption->color.a, 0.5f);
    // With true the flag follows the off look and is cleared.
    rig.op->SetDisable(true, false);
    EXPECT_FALSE(anim->getBool("run_anime"));
    EXPECT_FALSE(rig.button->interactable);
    // The flag is false at this point, so the check shows that enabling without asking for the
    // animation does not start it.
    rig.op->SetEnable(false);
    EXPECT_FALSE(anim->getBool("run_anime"));
}

}  // namespace
