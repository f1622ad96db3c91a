#include <gtest/gtest.h>

#include <memory>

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
struct ButtonRig {
    engine::Engine e;
    engine::SceneObject* root = nullptr;
    engine::Button* button = nullptr;
    engine::Image* overlay = nullptr;
    engine::Image* label = nullptr;
    engine::Text* caption = nullptr;
    OperationButtonManager* op = nullptr;

    static engine::EngineConfig configFor(const std::string& lang) {
        engine::EngineConfig c;
        c.lang = lang;
        return c;
    }
    explicit ButtonRig(const std::string& lang) : e(configFor(lang)) {
        auto& s = e.resetScene("Buttons");
        root = s.createObject("Btn");
        button = root->addComponent<engine::Button>();
        overlay = s.createObject("On", root)->addComponent<engine::Image>();
        label = s.createObject("Label", root)->addComponent<engine::Image>();
        label->color = {0.2f, 0.4f, 0.6f, 1.0f};
        caption = s.createObject("Caption", root)->addComponent<engine::Text>();
        caption->text = "asset caption";
        caption->fontSize = 40;
        caption->color = {1.0f, 0.5f, 0.25f, 1.0f};
        op = root->addComponent<OperationButtonManager>();
        op->enableImg = overlay;
        op->labelImg = label;
    }
    void start() { e.runFrame(1.0 / 60); }
};

std::shared_ptr<const engine::Sprite> sprite(const char* name) {
    return engine::makeSprite(name, 4, 4);
}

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

TEST(OperationButton, OverlayPictureFollowsTheLanguageOnlyWithBothPictures) {
    auto jp = sprite("jp"), en = sprite("en"), asset = sprite("asset");
    {
        ButtonRig rig("ja");
        rig.overlay->sprite = asset;
        rig.op->JpnImage = jp;
        rig.op->EngImage = en;
        rig.start();
        EXPECT_EQ(rig.overlay->sprite, jp);
    }
    {
        ButtonRig rig("en");
        rig.overlay->sprite = asset;
        rig.op->JpnImage = jp;
        rig.op->EngImage = en;
        rig.start();
        EXPECT_EQ(rig.overlay->sprite, en);
    }
    {
        ButtonRig rig("ja");
        rig.overlay->sprite = asset;
        rig.op->JpnImage = jp;
        rig.start();
        EXPECT_EQ(rig.overlay->sprite, asset);
    }
}

TEST(OperationButton, OnAndOffLooks) {
    ButtonRig rig("en");
    rig.start();

    rig.op->SetDisable(false, false);
    EXPECT_EQ(rig.op->status, OperationButtonManager::OP_BUTTON_STATUS::OFF);
    EXPECT_FALSE(rig.overlay->object().activeSelf());
    EXPECT_FALSE(rig.button->interactable);
    EXPECT_FLOAT_EQ(rig.caption->color.a, 0.5f);
    EXPECT_FLOAT_EQ(rig.label->color.a, 0.5f);
    // Only the opacity changes, not the colour.
    EXPECT_FLOAT_EQ(rig.caption->color.r, 1.0f);
    EXPECT_FLOAT_EQ(rig.label->color.b, 0.6f);

    rig.op->SetEnable(false);
    EXPECT_EQ(rig.op->status, OperationButtonManager::OP_BUTTON_STATUS::ON);
    EXPECT_TRUE(rig.overlay->object().activeSelf());
    EXPECT_TRUE(rig.button->interactable);
    EXPECT_FLOAT_EQ(rig.caption->color.a, 1.0f);
    EXPECT_FLOAT_EQ(rig.label->color.a, 1.0f);
    EXPECT_FLOAT_EQ(rig.caption->color.g, 0.5f);

    // A toggle stays pressable while it shows off.
    rig.op->SetDisable(false, true);
    EXPECT_TRUE(rig.button->interactable);
    EXPECT_FALSE(rig.overlay->object().activeSelf());
}

TEST(OperationButton, WorksWithoutLabelPictureOrCaption) {
    engine::Engine e;
    auto& s = e.resetScene("Bare");
    auto* root = s.createObject("Btn");
    auto* button = root->addComponent<engine::Button>();
    auto* op = root->addComponent<OperationButtonManager>();
    op->btnTitle = {"ボタン", "Button"};
    e.runFrame(1.0 / 60);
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
    auto c = std::make_shared<engine::AnimController>();
    c->parameters["run_anime"] = false;
    return c;
}

TEST(OperationButton, AnimationFlagFollowsTheLookOnlyWhenAsked) {
    ButtonRig rig("en");
    auto* anim = rig.root->addComponent<engine::Animator>();
    anim->setController(pulseController());
    rig.start();
    rig.op->SetEnable(true);
    EXPECT_TRUE(anim->getBool("run_anime"));
    // Dimmed but still pressable, and its animation keeps running.
    rig.op->SetDisable(false, true);
    EXPECT_TRUE(anim->getBool("run_anime"));
    EXPECT_TRUE(rig.button->interactable);
    EXPECT_FLOAT_EQ(rig.caption->color.a, 0.5f);
    rig.op->SetDisable(true, false);
    EXPECT_FALSE(anim->getBool("run_anime"));
    EXPECT_FALSE(rig.button->interactable);
    rig.op->SetEnable(false);
    EXPECT_FALSE(anim->getBool("run_anime"));
}

}  // namespace
