// Pictures of the service overlay that clawcabinet drew in a real window over the game scene
// (tests/engine/overlay/overlay.cmake takes them and passes the file in CLAW_OVERLAY_PNG).
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    // y counts from the bottom, like the overlay's rectangles.
    glm::ivec3 at(int x, int y) const {
        const unsigned char* p =
            &px[(std::size_t(h - 1 - y) * std::size_t(w) + std::size_t(x)) * 3];
        return {p[0], p[1], p[2]};
    }
};

bool near(glm::ivec3 a, glm::ivec3 b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

Picture load() {
    Picture p;
    const char* path = std::getenv("CLAW_OVERLAY_PNG");
    if (!path) {
        ADD_FAILURE() << "CLAW_OVERLAY_PNG names no picture";
        return p;
    }
    int n = 0;
    unsigned char* data = stbi_load(path, &p.w, &p.h, &n, 3);
    if (!data) {
        ADD_FAILURE() << "no PNG at " << path;
        return p;
    }
    p.px.assign(data, data + std::size_t(p.w) * std::size_t(p.h) * 3);
    stbi_image_free(data);
    return p;
}

const glm::ivec3 kNight{0x1E, 0x23, 0x40};
const glm::ivec3 kWhite{255, 255, 255};
const glm::ivec3 kBanner{0xF4, 0xF1, 0xFF};

// A full-screen test ad hides the game whole: its night backdrop reaches every edge, with the
// white card in the middle.
TEST(OverlayScreenshots, AFullScreenAdCoversTheGame) {
    Picture p = load();
    ASSERT_EQ(p.w, 540);
    ASSERT_EQ(p.h, 1170);
    for (int y : {2, 200, 1000, 1167})
        for (int x : {2, 537}) EXPECT_TRUE(near(p.at(x, y), kNight)) << x << "," << y;
    EXPECT_TRUE(near(p.at(60, 585), kWhite)) << "the card's left part";
}

// The banner strip along the bottom is exactly CLAW_OVERLAY_BANNER_PX pixels tall: the
// anchored adaptive height for the screen's width.
TEST(OverlayScreenshots, TheBannerStripHasTheSdksPixelHeight) {
    Picture p = load();
    ASSERT_GT(p.w, 0);
    const char* want = std::getenv("CLAW_OVERLAY_BANNER_PX");
    ASSERT_NE(want, nullptr) << "CLAW_OVERLAY_BANNER_PX gives no height";
    for (int x : {3, p.w - 4}) {
        int rows = 0;
        while (rows < p.h && near(p.at(x, rows), kBanner, 3)) ++rows;
        EXPECT_EQ(rows, std::atoi(want)) << "at x = " << x;
    }
}

// A dialog (the consent form, the review prompt) is a white card over the game, dimmed but
// still seen around it.
TEST(OverlayScreenshots, ADialogCardOverTheDimmedGame) {
    Picture p = load();
    ASSERT_EQ(p.w, 540);
    EXPECT_TRUE(near(p.at(60, 585), kWhite)) << "the card";
    int seen = 0;
    for (int y = 0; y < p.h; y += 50) {
        glm::ivec3 c = p.at(5, y);
        seen += !near(c, kNight, 12) && c.r + c.g + c.b > 20;
    }
    EXPECT_GT(seen, 2) << "the game shows through the dimming at the side";
}

}  // namespace
