#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/UiDrawList.h"

namespace ys {

/// A TrueType font rasterised on demand into one glyph atlas (stb_truetype). Glyphs are kept at
/// a few pixel sizes, so any font size draws from the nearest size at or above what the screen
/// needs; the atlas grows downwards as glyphs are added (its version changes then).
class Font {
  public:
    /// The UI's font.
    static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    /// Pixel sizes glyphs are rasterised at.
    static constexpr int kRasterSizes[] = {16, 24, 32, 48, 64, 96, 128};

    /// Null, with a log line naming the file, when it cannot be read or is not a font.
    static std::unique_ptr<Font> load(const std::filesystem::path& file);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// One glyph at one raster size; lengths in ems (1 em = the font size), y up from the
    /// baseline, x right from the pen.
    struct Glyph {
        float advance = 0.0f;
        Vec2 boxMin{0.0f};
        Vec2 boxMax{0.0f};
        /// Atlas pixels of the glyph's bitmap, [x0, x1) × [y0, y1); empty for blank glyphs.
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        [[nodiscard]] bool blank() const { return x1 <= x0 || y1 <= y0; }
    };

    /// The glyph of a code point at the raster size chosen for `pixelsPerEm`; a code point the
    /// font lacks gives the font's missing-glyph box.
    const Glyph& glyph(char32_t codePoint, float pixelsPerEm);
    /// The font has a real glyph for the code point.
    [[nodiscard]] bool hasGlyph(char32_t codePoint) const;
    /// Extra advance between two code points, in ems.
    [[nodiscard]] float kerning(char32_t left, char32_t right) const;

    /// Above the baseline (positive), below it (negative), and the gap between lines, in ems.
    [[nodiscard]] float ascent() const { return ascent_; }
    [[nodiscard]] float descent() const { return descent_; }
    [[nodiscard]] float lineGap() const { return lineGap_; }
    /// From one baseline to the next, in ems.
    [[nodiscard]] float lineHeight() const { return ascent_ - descent_ + lineGap_; }

    [[nodiscard]] const UiTexture& atlas() const { return atlas_; }
    /// The raster size used for a wanted number of pixels per em.
    static int rasterSizeFor(float pixelsPerEm);

  private:
    struct Info;
    Font();
    bool place(int width, int height, int& x, int& y);

    std::vector<std::uint8_t> data_;
    std::unique_ptr<Info> info_;
    float emScale_ = 0.0f;
    float ascent_ = 0.0f;
    float descent_ = 0.0f;
    float lineGap_ = 0.0f;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    UiTexture atlas_;
    std::vector<std::uint8_t> scratch_;
    // Shelf packing: glyphs fill rows left to right; a new shelf starts below the tallest one.
    int shelfX_ = 0;
    int shelfY_ = 0;
    int shelfHeight_ = 0;
    bool fullLogged_ = false;
};

/// Decodes UTF-8 one code point at a time; malformed bytes give U+FFFD and move on by one.
char32_t nextCodePoint(std::string_view text, std::size_t& index);

}  // namespace ys
