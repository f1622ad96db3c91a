// Vector sprites, font lookup and text layout (no GL needed).
#include <gtest/gtest.h>

#include <thread>

#include "engine/ui/font.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/vector_sprite.h"

namespace {

using nlohmann::json;

// Channel values from 0 to 255, widened to int.
struct Px {
    int r, g, b, a;
};
// Coordinates are in pixels, not in the description's units, and row 0 is the top. Pixels are
// stored row by row with four bytes each: in a sprite 40 wide, pixel (20, 20) starts at byte (20 *
// 40 + 20) * 4 = 3280. There is no range check, so x and y must lie inside the picture.
Px pixel(const engine::Sprite& s, int x, int y) {
    const auto* p = &s.pixels()[(std::size_t(y) * std::size_t(s.width) + std::size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Returns null when the description is refused; the reasons go to out if the caller passes it. The
// text must be well-formed JSON, as json::parse throws otherwise.
std::shared_ptr<engine::Sprite> draw(const char* text,
                                     std::vector<engine::VectorProblem>* out = nullptr) {
    std::vector<engine::VectorProblem> problems;
    auto s = engine::rasterizeVectorSprite("t", json::parse(text), problems);
    if (out) *out = problems;
    return s;
}

TEST(VectorSprite, ACircleIsFilledInsideAndClearOutsideWithSoftEdges) {
    auto s = draw(R"({"size": [20, 20], "scale": 2,
                      "shapes": [{"shape": "circle", "center": [10, 10], "radius": 8.25, "fill": "#FF0000"}]})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->width, 40);
    Px c = pixel(*s, 20, 20);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.a, 255);
    EXPECT_EQ(pixel(*s, 1, 1).a, 0);
    // On the rim the coverage is partial (anti-aliased) and premultiplied.
    Px edge = pixel(*s, 20, 35);
    EXPECT_GT(edge.a, 0);
    bool partial = false;
    // At scale 2 the centre is pixel 20 and the radius 16.5 pixels, so the rim crosses this column
    // at 36.5. The scan covers the rows around it, so the test does not depend on which one is
    // partly covered.
    for (int y = 33; y < 38; ++y) {
        Px p = pixel(*s, 20, y);
        if (p.a > 0 && p.a < 255) {
            partial = true;
            // With premultiplied colour no channel can exceed alpha; unmultiplied red would still
            // be 255 here.
            EXPECT_LE(p.r, p.a);
        }
    }
    EXPECT_TRUE(partial);
}

TEST(VectorSprite, AGradientRunsFromTopToBottom) {
    auto s = draw(R"({"size": [10, 100], "scale": 1, "shapes": [
        {"shape": "rect", "gradient": ["#FF0000", "#0000FF"]}]})");
    ASSERT_TRUE(s);
    // Rows 1 and 98 are just inside the ends, where the blend has already moved by one or two
    // percent; the limits 240 and 15 allow for that.
    Px top = pixel(*s, 5, 1), bottom = pixel(*s, 5, 98);
    EXPECT_GT(top.r, 240);
    EXPECT_LT(top.b, 15);
    EXPECT_GT(bottom.b, 240);
    EXPECT_LT(bottom.r, 15);
}

TEST(VectorSprite, AStarHasPointsAndHollows) {
    auto s = draw(R"({"size": [100, 100], "scale": 1, "shapes": [
        {"shape": "star", "center": [50, 50], "outer": 45, "inner": 18}]})");
    ASSERT_TRUE(s);
    // No fill is given in the description, and the star still comes out opaque.
    EXPECT_EQ(pixel(*s, 50, 50).a, 255);
    EXPECT_EQ(pixel(*s, 50, 10).a, 255);  // the top point
    // This pixel is 40 below the centre: inside the outer radius of 45, but past the hollow at 18.
    EXPECT_EQ(pixel(*s, 50, 90).a, 0);    // between the two lower points
}

TEST(VectorSprite, JapaneseTextIsDrawn) {
    auto s = draw(R"({"size": [200, 80], "scale": 1, "shapes": [
        {"shape": "text", "text": "クレーン", "size": 40, "fill": "#000000"}]})");
    ASSERT_TRUE(s);
    int inked = 0;
    // Counts pixels that are more than half covered. The limit is a loose floor out of 16000
    // pixels, because the exact shapes depend on the font.
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) inked += pixel(*s, x, y).a > 128;
    EXPECT_GT(inked, 300);
}

TEST(VectorSprite, SizeAndBorderAreKnownAtOnceAndThePixelsAreDrawnOnceForEveryReader) {
    auto s = draw(R"({"size": [30, 20], "scale": 2, "border": [4, 3, 2, 1],
                      "shapes": [{"shape": "rect", "fill": "#00FF00"},
                                 {"shape": "text", "text": "A", "size": 10, "fill": "#FF0000"}]})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->width, 60);
    EXPECT_EQ(s->height, 40);
    // size() is in the description's units, while width and height are in pixels, twice as many at
    // scale 2. The border is not scaled either.
    EXPECT_EQ(s->size(), glm::vec2(30, 20));
    EXPECT_TRUE(s->sliced());
    EXPECT_EQ(s->border, glm::vec4(4, 3, 2, 1));
    // Readers on several threads at once (the renderer, a test) all see the one drawing.
    std::vector<std::vector<std::uint8_t>> seen(4);
    std::vector<std::thread> readers;
    // seen already has its four entries, so the references stay valid, and each thread writes only
    // to its own one. They are joined before anything is compared.
    for (auto& out : seen) readers.emplace_back([&s, &out] { out = s->pixels(); });
    for (auto& t : readers) t.join();
    for (auto& out : seen) {
        ASSERT_EQ(out.size(), 60u * 40u * 4u);
        EXPECT_EQ(out, seen[0]);
    }
    EXPECT_EQ(pixel(*s, 2, 2).g, 255);  // the rectangle, away from the letter
    int letter = 0;                     // the letter's red over the green, around the centre
    // The picture is 60 x 40 pixels, so this is the 20 x 20 block around its centre (30, 20).
    for (int y = 10; y < 30; ++y)
        for (int x = 20; x < 40; ++x) letter += pixel(*s, x, y).r > pixel(*s, x, y).g ? 1 : 0;
    EXPECT_GT(letter, 10);
}

TEST(VectorSprite, BadDescriptionsNameTheirPlace) {
    struct Case {
        const char* desc;
        // JSON pointer to the faulty value. For a missing key it names the place where the key
        // would be.
        const char* pointer;
        const char* words;
    };
    const Case cases[] = {
        {R"({"shapes": []})", "/size", "missing"},
        {R"({"size": [10, 10]})", "/shapes", "array of shapes"},
        {R"({"size": [10, 10], "shapes": [{"shape": "blob"}]})", "/shapes/0/shape", "blob"},
        {R"({"size": [10, 10], "shapes": [{"shape": "circle"}]})", "/shapes/0/radius", "missing"},
        {R"({"size": [10, 10], "shapes": [{"shape": "rect", "fill": "red"}]})", "/shapes/0/fill",
         "colour"},
        // A ring whose stroke passes the top edge would show a flat top.
        {R"({"size": [240, 240], "shapes": [{"shape": "circle", "center": [120, 116],
             "radius": 116, "stroke": "#FFF6A0", "strokeWidth": 10, "fill": null}]})",
         "/shapes/0", "5 units outside the picture"},
        {R"({"size": [100, 50], "shapes": [{"shape": "rect", "rect": [0, 0, 100, 52]}]})",
         "/shapes/0", "2 units outside"},
    };
    // In the ring case half the stroke lies outside the radius, so the top is at 116 - 116 - 5 =
    // -5, hence 5 units. The last rectangle ends at 52 in a picture 50 high, hence 2. A shape that
    // does not fit is an error and gives no sprite, instead of being cut off.
    for (const auto& c : cases) {
        std::vector<engine::VectorProblem> problems;
        EXPECT_FALSE(draw(c.desc, &problems)) << c.desc;
        ASSERT_FALSE(problems.empty()) << c.desc;
        EXPECT_EQ(problems[0].pointer, c.pointer) << c.desc;
        EXPECT_NE(problems[0].message.find(c.words), std::string::npos) << problems[0].message;
    }
}

TEST(Fonts, TheCjkFaceIsFoundThroughFontconfigWithItsCollectionIndex) {
    std::string error;
    auto f = engine::findFontFace(engine::kDefaultFontFamily, error);
    ASSERT_TRUE(f) << error;
    // Matches both .ttf and .ttc files. The index picks the face inside a collection.
    EXPECT_NE(f->file.find(".tt"), std::string::npos);
    EXPECT_GE(f->index, 0);
    // Fontconfig itself tends to answer an unknown name with the nearest font, so the lookup has
    // to notice this and fail, with the wanted name in the error.
    EXPECT_FALSE(engine::findFontFace("Surely Not A Font 123", error));
    EXPECT_NE(error.find("Surely Not A Font 123"), std::string::npos);
}

class TextLayout : public testing::Test {
  protected:
    // Lays text out in a rectangle whose lower-left corner is (0, 0), so glyph positions can be
    // compared with size directly. scale is the number of screen pixels per canvas unit; fontSize
    // is in canvas units.
    engine::TextLayoutResult lay(const std::string& text, glm::vec2 size, int fontSize = 40,
                                 engine::TextAnchor align = engine::TextAnchor::UpperLeft,
                                 float scale = 1.0f, bool shrink = false) {
        engine::TextStyle st;
        st.face = &engine::defaultFontFace();
        st.fontSize = fontSize;
        st.alignment = align;
        st.shrinkToFit = shrink;
        return engine::layoutText(text, st, {0, 0}, size, scale, atlas_);
    }
    // Shared by all lay() calls of one test, which lets their texture coordinates be compared.
    engine::GlyphAtlas atlas_;
};

TEST_F(TextLayout, LineBreaksAndWrapping) {
    struct Case {
        std::string text;
        float width;
        // A range, because where Latin words wrap depends on the widths in the installed font. An
        // empty line counts as a line: "Aa\n\nBb" has three.
        int minLines, maxLines;
    };
    const Case cases[] = {
        {"Claw Cabinet", 1000, 1, 1},
        {"Claw\nCabinet", 1000, 2, 2},
        {"one two three four five six", 200, 3, 6},
        // Three phrases of five, five and two full-width characters of 40 units.
        {"つかまえたプライズをみる", 210, 3, 3},
        {"Aa\n\nBb", 1000, 3, 3},
    };
    for (const auto& c : cases) {
        auto r = lay(c.text, {c.width, 1000});
        EXPECT_GE(r.lines, c.minLines) << c.text;
        EXPECT_LE(r.lines, c.maxLines) << c.text;
        EXPECT_TRUE(r.error.empty()) << r.error;
        for (const auto& g : r.glyphs) EXPECT_LE(g.max.x, c.width + 1) << c.text;
    }
}

TEST_F(TextLayout, LatinWordsAreNotBrokenWhileTheyFit) {
    auto r = lay("alpha beta", {150, 500});
    ASSERT_EQ(r.lines, 2);
    // "alpha" on the first line, "beta" starting the second at the left edge.
    float secondLineLeft = 1e9f;
    float firstTop = r.glyphs.front().max.y;
    // The first glyph is an "a" without an ascender. A glyph whose top is more than 30 units under
    // it belongs to the next line.
    for (const auto& g : r.glyphs)
        if (g.max.y < firstTop - 30) secondLineLeft = std::min(secondLineLeft, g.min.x);
    EXPECT_LT(secondLineLeft, 10);
}

// What a caption shows, line by line: breaks between English words and after Japanese
// phrases only; a word that cannot fit a line makes the text smaller instead of being cut.
TEST_F(TextLayout, CaptionsBreakOnlyBetweenWordsAndPhrases) {
    struct Case {
        std::string text;
        float width;
        int fontSize;
        // The text can become smaller without this flag: "リセット" has it off, but four characters of
        // 34 units need 136 and the width is 126.
        bool shrink;
        std::vector<std::string> lines;
        bool smaller;  // shown below fontSize
    };
    const Case cases[] = {
        // Before, these became "サウン" / "ド" and "リセッ" / "ト".
        {"サウンド", 126, 34, true, {"サウンド"}, true},
        {"リセット", 126, 34, false, {"リセット"}, true},
        {"サウンド", 400, 34, true, {"サウンド"}, false},
        {"つかまえたプライズをみる", 210, 40, false, {"つかまえた", "プライズを", "みる"}, false},
        {"つかまえたプライズをみる", 1000, 40, false, {"つかまえたプライズをみる"}, false},
        {"べつのゲーム\nであそぶ", 1000, 40, false, {"べつのゲーム", "であそぶ"}, false},
        // "ゲームで" is 160 units at 40: it shrinks to fit 150 rather than break.
        {"べつのゲームであそぶ", 150, 40, false, {"べつの", "ゲームで", "あそぶ"}, true},
        {"Free stages", 150, 40, false, {"Free", "stages"}, false},
        {"Free stages", 1000, 40, false, {"Free stages"}, false},
        {"Collection", 100, 40, false, {"Collection"}, true},
        {"Get the Giant Claw", 1000, 40, false, {"Get the Giant Claw"}, false},
        {"Get the Giant Claw", 230, 40, false, {"Get the", "Giant Claw"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " in " + std::to_string(int(c.width)));
        auto r =
            lay(c.text, {c.width, 1000}, c.fontSize, engine::TextAnchor::UpperLeft, 1.0f, c.shrink);
        EXPECT_TRUE(r.error.empty()) << r.error;
        // The space at which a line breaks belongs to neither line, so "Free stages" gives "Free"
        // and "stages".
        EXPECT_EQ(r.lineTexts, c.lines);
        EXPECT_EQ(r.lines, int(c.lines.size()));
        if (c.smaller)
            EXPECT_LT(r.fontSize, c.fontSize);
        else
            EXPECT_EQ(r.fontSize, c.fontSize);
        // One unit of slack at the right edge.
        for (const auto& g : r.glyphs) EXPECT_LE(g.max.x, c.width + 1);
    }
}

TEST_F(TextLayout, GlyphsAreRasterisedAtTheScreensPixelSize) {
    auto small = lay("あ", {500, 500}, 40, engine::TextAnchor::UpperLeft, 0.5f);
    auto large = lay("あ", {500, 500}, 40, engine::TextAnchor::UpperLeft, 2.0f);
    ASSERT_EQ(small.glyphs.size(), 1u);
    ASSERT_EQ(large.glyphs.size(), 1u);
    // Same size in canvas units, four times the pixels across.
    float su = small.glyphs[0].max.x - small.glyphs[0].min.x;
    float lu = large.glyphs[0].max.x - large.glyphs[0].min.x;
    // At scale 0.5 one pixel covers two canvas units, so rounding to whole pixels can shift the
    // width by about that much.
    EXPECT_NEAR(su, lu, 2.0f);
    float spx = (small.glyphs[0].uvMax.x - small.glyphs[0].uvMin.x);
    float lpx = (large.glyphs[0].uvMax.x - large.glyphs[0].uvMin.x);
    // Texture coordinates in the same atlas grow with the pixels used: 40 units are 20 pixels at
    // scale 0.5 and 80 at scale 2, a ratio of 4. The tolerance covers rounding to whole pixels.
    EXPECT_NEAR(lpx / spx, 4.0f, 0.5f);
}

TEST_F(TextLayout, AlignmentPlacesTheTextInTheRectangle) {
    auto left = lay("Hi", {600, 200}, 40, engine::TextAnchor::MiddleLeft);
    auto center = lay("Hi", {600, 200}, 40, engine::TextAnchor::MiddleCenter);
    auto right = lay("Hi", {600, 200}, 40, engine::TextAnchor::LowerRight);
    EXPECT_LT(left.glyphs.front().min.x, 10);
    // The middle of the drawn text, from the first glyph's left edge to the last one's right edge;
    // half of 600 is 300.
    float cx = (center.glyphs.front().min.x + center.glyphs.back().max.x) / 2;
    EXPECT_NEAR(cx, 300, 6);
    EXPECT_GT(right.glyphs.back().max.x, 585);
    // y grows upwards, so the lower alignment puts the glyphs near 0.
    EXPECT_LT(right.glyphs.front().min.y, 40);
}

TEST_F(TextLayout, ShrinkToFitReducesTheSizeUntilTheTextFits) {
    auto r = lay("a long caption that needs room", {300, 60}, 60, engine::TextAnchor::UpperLeft,
                 1.0f, true);
    EXPECT_LT(r.fontSize, 60);
    // Lines run down from the top of the rectangle, so text that is too tall would fall below its
    // bottom edge at 0.
    for (const auto& g : r.glyphs) EXPECT_GE(g.min.y, -1);
}

}  // namespace
