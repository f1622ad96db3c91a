/*
 * Turns an in-memory RGB picture into PNG bytes with stb_image_write, and puts those bytes on
 * disk. writePng encodes everything before it touches the disk, then writes a temporary file and
 * renames it over the target.
 */
#include "engine/render/rgb_image.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

void RgbImage::flipRows() {
    std::size_t row = std::size_t(width) * 3;
    // Going halfway swaps each pair once. With height 5, rows 0 and 1 change places with 4 and 3,
    // and row 2 stays.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgb.begin() + std::ptrdiff_t(std::size_t(y) * row),
                         rgb.begin() + std::ptrdiff_t(std::size_t(y + 1) * row),
                         rgb.begin() + std::ptrdiff_t(std::size_t(height - 1 - y) * row));
}

std::vector<std::uint8_t> encodePng(const RgbImage& image) {
    std::vector<std::uint8_t> out;
    // A buffer shorter than the stated size would be read past its end, so it counts as nothing to
    // encode.
    if (image.empty() ||
        image.rgb.size() < std::size_t(image.width) * std::size_t(image.height) * 3)
        return out;
    // Appends, so the file may arrive in several pieces. It captures nothing, as stb takes a plain
    // function pointer.
    auto sink = [](void* ctx, void* data, int size) {
        auto* bytes = static_cast<std::uint8_t*>(data);
        static_cast<std::vector<std::uint8_t>*>(ctx)->insert(
            static_cast<std::vector<std::uint8_t>*>(ctx)->end(), bytes, bytes + size);
    };
    stbi_write_png_to_func(sink, &out, image.width, image.height, 3, image.rgb.data(),
                           image.width * 3);
    return out;
}

bool writePng(const RgbImage& image, const std::filesystem::path& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::vector<std::uint8_t> bytes = encodePng(image);
    if (bytes.empty()) return fail("nothing to encode");
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    {
        // The inner block closes the stream before the rename.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return fail("cannot write " + tmp.string());
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Flushing here brings out write errors still held in the buffer.
        if (!f.flush()) return fail("cannot write " + tmp.string());
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return fail("cannot replace " + path.string());
    }
    return true;
}

}  // namespace engine
