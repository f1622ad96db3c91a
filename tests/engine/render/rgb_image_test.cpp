/*
 * Checks PNG encoding, row flipping and file writing. The results are read back with stb_image,
 * compiled into this source, so the encoder is held against a separate decoder.
 */
#include "engine/render/rgb_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace {

// Each pixel of the small sizes used here is unique, so swapped rows, columns or channels show up:
// (3, 2) is 60, 60, 255. Red wraps from x = 13 (260) and green from y = 9 (270).
engine::RgbImage pattern(int w, int h) {
    engine::RgbImage img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = img.pixel(x, y);
            p[0] = std::uint8_t(x * 20);
            p[1] = std::uint8_t(y * 30);
            p[2] = std::uint8_t((x + y) % 2 ? 255 : 0);
        }
    return img;
}

TEST(Png, EncodesPixelsThatDecodeBackExactly) {
    engine::RgbImage img = pattern(7, 5);
    auto bytes = engine::encodePng(img);
    // A PNG starts with a signature of 8 bytes, so a real file is longer.
    ASSERT_GT(bytes.size(), 8u);
    int w = 0, h = 0, n = 0;
    // Asking for 3 channels gives packed RGB, the layout of img.rgb.
    unsigned char* px = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 5);
    EXPECT_TRUE(std::equal(img.rgb.begin(), img.rgb.end(), px));
    stbi_image_free(px);
}

TEST(Png, FlipRowsReversesTheRowOrder) {
    engine::RgbImage img = pattern(3, 4);
    engine::RgbImage flipped = img;
    flipped.flipRows();
    // A row is 3 pixels of 3 bytes, hence 9.
    for (int y = 0; y < 4; ++y)
        EXPECT_TRUE(std::equal(img.pixel(0, y), img.pixel(0, y) + 9, flipped.pixel(0, 3 - y)));
}

TEST(Png, WriteReplacesTheFileAndFailsCleanlyWhereItCannotWrite) {
    auto dir = std::filesystem::temp_directory_path() / "claw_png_test";
    std::filesystem::create_directories(dir);
    auto file = dir / "out.png";
    { std::ofstream(file) << "old"; }
    std::string error;
    ASSERT_TRUE(engine::writePng(pattern(4, 4), file, &error)) << error;
    int w = 0, h = 0, n = 0;
    // The old text is no PNG, so a readable header shows it was replaced.
    ASSERT_TRUE(stbi_info(file.string().c_str(), &w, &h, &n));
    EXPECT_EQ(w, 4);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.png.tmp"));

    EXPECT_FALSE(engine::writePng(pattern(2, 2), dir / "no" / "such" / "dir.png", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(engine::writePng(engine::RgbImage{}, dir / "empty.png", &error));
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.png"));
    std::filesystem::remove_all(dir);
}

}  // namespace
