#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/core/Math.h"

namespace ys {

/// An RGBA8 picture in memory, row 0 at the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    /// The pixel at column x, row y (from the top), as 0..1 floats.
    [[nodiscard]] Color pixel(int x, int y) const;
};

/// Reads a PNG (or any format stb_image knows) as RGBA8; nothing when the file is missing or
/// not a picture.
std::optional<Image> loadImage(const std::filesystem::path& file);
/// Writes a PNG, creating missing folders; false (with a log line) when it cannot.
bool writePng(const Image& image, const std::filesystem::path& file);

}  // namespace ys
