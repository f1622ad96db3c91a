// Every caption of the shipped scenes, in Japanese and English, laid out as the screen shows it:
// inside its rectangle, on its own lines, and wrapped only between words or Japanese phrases.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "../json_scene.h"
#include "engine/app/app.h"
#include "engine/app/engine_types.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_module.h"
#include "game/GameManager.h"
#include "game/MenuManager.h"
#include "game/game_setup.h"

namespace {

using game::GameManager;

// Script classes, just fine enough to judge whether a line break falls inside a word.
enum class Kind { Other, Latin, Kana, Katakana, Kanji };

// The long vowel mark lies in the katakana range and so counts as part of a katakana word.
// Half-width katakana count too. Spaces, punctuation and whatever else is outside the ranges are
// Other.
Kind kindOf(std::uint32_t c) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return Kind::Latin;
    if (c >= 0x3041 && c <= 0x309F) return Kind::Kana;
    if ((c >= 0x30A0 && c <= 0x30FF) || (c >= 0xFF66 && c <= 0xFF9F)) return Kind::Katakana;
    if (c >= 0x4E00 && c <= 0x9FFF) return Kind::Kanji;
    return Kind::Other;
}

// Whether a line that ends in a and a next line that starts with b cut a word in two.
bool cutsAWord(std::uint32_t a, std::uint32_t b) {
    static const std::u32string noStart =
        U"、。，．・：；？！ー」』）ぁぃぅぇぉっゃゅょァィゥェォッャュョ,.!?)";
    // Tested before the kinds, because most punctuation is Other and would otherwise pass as a
    // free place to break.
    if (noStart.find(char32_t(b)) != std::u32string::npos) return true;
    Kind ka = kindOf(a), kb = kindOf(b);
    if (ka == Kind::Other || kb == Kind::Other) return false;
    // Two kana in a row are let through, since the characters alone do not tell where one word
    // ends and the next begins. Kana followed by kanji also passes, as the start of a new word.
    if (ka == kb && ka != Kind::Kana) return true;  // inside a katakana, English or kanji word
    return ka == Kind::Kanji && kb == Kind::Kana;   // a kanji and its kana ending
}

// Wrapping may drop the space at a break, so texts are compared without ASCII spaces. The
// ideographic space is kept.
std::u32string withoutSpaces(const std::string& s) {
    std::u32string out;
    for (std::uint32_t c : engine::decodeUtf8(s))
        if (c != ' ') out += char32_t(c);
    return out;
}

std::vector<std::string> paragraphs(const std::string& s) {
    // Starting with one element gives even an empty string one paragraph, and keeps blank ones:
    // "a\n\nb" becomes "a", "" and "b".
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == '\n')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

using Param = std::tuple<std::string, std::string>;  // scene, language

class ShippedCaptions : public ::testing::TestWithParam<Param> {};

TEST_P(ShippedCaptions, FitTheirRectanglesAndBreakOnlyBetweenWords) {
    const auto& [sceneName, lang] = GetParam();
    gametest::registerTypesOnce();
    engine::AppOptions options;
    options.headless = true;
    options.config.headless = true;
    options.config.lang = lang;
    options.config.assetsDir = CLAW_SOURCE_DIR "/assets";
    engine::Engine e(options.config);
    engine::installModules(e, options, game::makeGameSetup());
    // These are statics that outlive a test, so they are set here instead of relying on what ran
    // before.
    GameManager::gameMode = game::MenuManager::GAME_MODE::FREE_STAGE;
    GameManager::stageNo = 0;
    GameManager::lifeCount = 10;
    e.loadSceneNow(sceneName);
    for (int i = 0; i < 60; ++i) e.runFrame(1.0 / 60.0);
    // Every layer and dialog shown at once, so hidden captions are laid out too.
    std::vector<engine::SceneObject*> all;
    // The objects are collected first and activated afterwards, so that the tree is not changed
    // while it is being walked.
    e.scene().visit(true, [&](const engine::SceneObject& o) {
        all.push_back(const_cast<engine::SceneObject*>(&o));
        return true;
    });
    for (auto* o : all) o->setActive(true);

    auto* ui = e.module<engine::UiModule>();
    ASSERT_NE(ui, nullptr);
    engine::GlyphAtlas atlas;
    int checked = 0, japanese = 0;
    // Both screens have the same shape but differ in resolution by half, so the captions are laid
    // out at two pixel sizes.
    for (glm::vec2 screen : {glm::vec2(1080, 2340), glm::vec2(540, 1170)}) {
        ui->setScreenSize(screen);
        const engine::UiLayout& layout = ui->layout();
        for (const engine::UiNode& n : layout.nodes()) {
            auto* t = n.object->getComponent<engine::Text>();
            if (!t || !t->enabled() || t->text.empty()) continue;
            SCOPED_TRACE(n.object->path() + " \"" + t->text + "\" at " +
                         std::to_string(int(screen.x)));
            float scale = layout.canvases()[std::size_t(n.canvas)].scale;
            auto r = engine::layoutText(t->text, engine::TextStyle::of(*t), n.rectMin, n.rectMax,
                                        scale, atlas);
            ASSERT_TRUE(r.error.empty()) << r.error;
            ++checked;
            for (std::uint32_t c : engine::decodeUtf8(t->text)) japanese += c >= 0x3000;
            // Inside the rectangle (a pixel of rounding allowed).
            float tol = 1.0f / scale + 0.5f;
            for (const auto& g : r.glyphs) {
                EXPECT_GE(g.min.x, n.rectMin.x - tol);
                EXPECT_LE(g.max.x, n.rectMax.x + tol);
                // Height is checked just for captions that shrink to fit; others may run over the
                // top or bottom of their rectangle.
                if (t->shrinkToFit) {
                    EXPECT_GE(g.min.y, n.rectMin.y - tol);
                    EXPECT_LE(g.max.y, n.rectMax.y + tol);
                }
            }
            // Its own lines, each paragraph wrapped only between words or phrases.
            std::size_t li = 0;
            // li runs on through the laid-out lines across paragraphs. A paragraph takes lines
            // until it has as many characters as its source text, and the comparison then shows
            // lost or altered ones.
            for (const std::string& para : paragraphs(t->text)) {
                std::u32string want = withoutSpaces(para), got;
                std::size_t first = li;
                while (li < r.lineTexts.size() && got.size() < want.size())
                    got += withoutSpaces(r.lineTexts[li++]);
                // A blank paragraph wants no characters, so the loop above takes nothing for it
                // and its empty line has to be stepped over here.
                if (want.empty() && li < r.lineTexts.size() && r.lineTexts[li].empty()) ++li;
                EXPECT_EQ(engine::encodeUtf8(got), engine::encodeUtf8(want));
                // Pairs lines of the same paragraph only. The break between two paragraphs was
                // written in the text and may fall anywhere.
                for (std::size_t k = first; k + 1 < li; ++k) {
                    auto a = engine::decodeUtf8(r.lineTexts[k]);
                    auto b = engine::decodeUtf8(r.lineTexts[k + 1]);
                    ASSERT_FALSE(a.empty() || b.empty());
                    EXPECT_FALSE(cutsAWord(a.back(), b.front()))
                        << "\"" << r.lineTexts[k] << "\" / \"" << r.lineTexts[k + 1] << "\"";
                }
            }
            // No laid-out line may be left over after the last paragraph.
            EXPECT_EQ(li, r.lineTexts.size());
        }
    }
    // Without this the test would pass on a scene where no caption was found.
    EXPECT_GT(checked, 0);
    if (lang == "ja") {
        EXPECT_GT(japanese, 0) << "the Japanese captions are shown";
    }
}

// Four scenes in two languages make eight tests, with names such as MenuScene_ja.
INSTANTIATE_TEST_SUITE_P(
    Scenes, ShippedCaptions,
    ::testing::Combine(::testing::Values("MenuScene", "SelectStage", "GameScene", "CollectionRoom"),
                       ::testing::Values("ja", "en")),
    [](const auto& info) { return std::get<0>(info.param) + "_" + std::get<1>(info.param); });

}  // namespace
