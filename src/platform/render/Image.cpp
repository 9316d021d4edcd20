/*
 * Moves RGBA8 pictures between disk and memory through stb, and reads single pixels from them.
 * Rows are tightly packed from the top, four bytes a pixel, in all three functions.
 */
#include "platform/render/Image.h"

#include <cstring>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "platform/core/Log.h"

namespace ys {

Color Image::pixel(int x, int y) const {
    // Outside the picture, or in an empty one, the answer is transparent black.
    if (x < 0 || y < 0 || x >= width || y >= height) return Color(0.0f);
    // In a picture 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    const std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return Color(rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]) / 255.0f;
}

std::optional<Image> loadImage(const std::filesystem::path& file) {
    int w = 0;
    int h = 0;
    int channels = 0;
    // The last argument forces four channels whatever the file holds; `channels` receives the
    // file's own count and goes unused.
    stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (data == nullptr) return std::nullopt;
    Image image;
    image.width = w;
    image.height = h;
    image.rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    std::memcpy(image.rgba.data(), data, image.rgba.size());
    stbi_image_free(data);
    return image;
}

bool writePng(const Image& image, const std::filesystem::path& file) {
    // A folder that cannot be made throws nothing here; the write below then fails and is logged.
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (image.width <= 0 || image.height <= 0 ||
        stbi_write_png(file.string().c_str(), image.width, image.height, 4, image.rgba.data(),
                       image.width * 4) == 0) {
        log::line("screenshot: cannot write " + file.string());
        return false;
    }
    return true;
}

}  // namespace ys
