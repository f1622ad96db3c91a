#pragma once
// An 8-bit RGB picture in memory, rows from the top, and its PNG encoding.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3 bytes, top row first

    RgbImage() = default;
    RgbImage(int w, int h) : width(w), height(h), rgb(std::size_t(w) * std::size_t(h) * 3, 0) {}
    bool empty() const { return width <= 0 || height <= 0; }
    std::uint8_t* pixel(int x, int y) {
        return &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
    }
    const std::uint8_t* pixel(int x, int y) const {
        return &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
    }
    // Reverses the row order (OpenGL reads rows from the bottom).
    void flipRows();
};

// The PNG file's bytes (empty for an empty image).
std::vector<std::uint8_t> encodePng(const RgbImage& image);
// Writes the PNG to path, replacing any file there, through a temporary file in the same folder
// so a failed write never leaves half a picture. Returns false (with a reason) on failure.
bool writePng(const RgbImage& image, const std::filesystem::path& path,
              std::string* error = nullptr);

}  // namespace engine
