/*
 * Reads a font into memory, then draws its glyphs with stb_truetype the first time they are asked
 * for and packs them into a shared RGBA atlas. A lookup in glyph() picks a raster size, returns
 * the cached entry if there is one, and otherwise measures the glyph, gets a spot from place() and
 * copies its coverage into the atlas. load() is the way to get a usable font, as the metrics,
 * scale and atlas are set there. nextCodePoint() stands apart and turns UTF-8 into the code points
 * these methods take.
 */
#include "platform/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wuseless-cast"
#endif
#include <stb/stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "platform/core/Log.h"

namespace ys {
namespace {

constexpr int kAtlasWidth = 1024;
constexpr int kAtlasStartHeight = 256;
constexpr int kAtlasMaxHeight = 4096;
constexpr int kPadding = 1;

}  // namespace

// Keeps the stb_truetype type out of the header. The constructor and destructor are defined below
// it because unique_ptr needs the complete type there.
struct Font::Info {
    stbtt_fontinfo font{};
};

Font::Font() : info_(std::make_unique<Info>()) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    std::unique_ptr<Font> font(new Font());
    // In one read: the font is most of a megabyte, and byte by byte it held up the first frame.
    if (size >= 0) {
        // The bytes stay in data_ for the font's whole life: stbtt_fontinfo keeps a pointer into
        // them instead of a copy, so data_ must not be resized after this.
        font->data_.resize(static_cast<std::size_t>(size));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(font->data_.data()), size);
    }
    // Covers a file that did not open, where size is -1, and a read that came up short, which puts
    // the stream in a failed state.
    if (size < 0 || !in) {
        log::line("UI: cannot read the font " + file.generic_string() + "; texts will not be drawn");
        return nullptr;
    }
    const unsigned char* bytes = font->data_.data();
    // Anything under 12 bytes is too short for a font header, so stb_truetype is not asked to look
    // at it.
    const int offset = font->data_.size() < 12 ? -1 : stbtt_GetFontOffsetForIndex(bytes, 0);
    if (offset < 0 || stbtt_InitFont(&font->info_->font, bytes, offset) == 0) {
        log::line("UI: " + file.generic_string() + " is not a TrueType font; texts will not be drawn");
        return nullptr;
    }
    int ascent = 0;
    int descent = 0;
    int lineGap = 0;
    stbtt_GetFontVMetrics(&font->info_->font, &ascent, &descent, &lineGap);
    // Pixels per font unit at one pixel per em, so multiplying a font-unit length by it gives ems.
    font->emScale_ = stbtt_ScaleForMappingEmToPixels(&font->info_->font, 1.0f);
    font->ascent_ = static_cast<float>(ascent) * font->emScale_;
    font->descent_ = static_cast<float>(descent) * font->emScale_;
    font->lineGap_ = static_cast<float>(lineGap) * font->emScale_;
    font->atlas_.width = kAtlasWidth;
    font->atlas_.height = kAtlasStartHeight;
    // White everywhere; the glyphs live in the alpha channel, so a text's colour tints them.
    font->atlas_.rgba.assign(static_cast<std::size_t>(kAtlasWidth * kAtlasStartHeight) * 4, 255);
    for (std::size_t i = 3; i < font->atlas_.rgba.size(); i += 4) font->atlas_.rgba[i] = 0;
    font->atlas_.version = 1;
    return font;
}

// Picks the first listed size that is large enough, which relies on kRasterSizes being in
// ascending order: 40 pixels per em gives 48. Above 128 the last size, 128, is used.
int Font::rasterSizeFor(float pixelsPerEm) {
    for (int size : kRasterSizes)
        if (static_cast<float>(size) >= pixelsPerEm) return size;
    return kRasterSizes[std::size(kRasterSizes) - 1];
}

bool Font::hasGlyph(char32_t codePoint) const {
    // Index 0 is the font's missing-glyph entry, so it counts as not having the character.
    return stbtt_FindGlyphIndex(&info_->font, static_cast<int>(codePoint)) != 0;
}

float Font::kerning(char32_t left, char32_t right) const {
    return static_cast<float>(
               stbtt_GetCodepointKernAdvance(&info_->font, static_cast<int>(left), static_cast<int>(right))) *
           emScale_;
}

// Reserves a spot and returns its top-left pixel in x and y, or false if the bitmap is too wide or
// the atlas may not grow further. Padding goes left of and above each bitmap: a first glyph 20
// wide lands at x = 1 and covers pixels 1 to 20, the next starts at 22, and column 21 stays clear
// between them.
bool Font::place(int width, int height, int& x, int& y) {
    if (width + kPadding > kAtlasWidth) return false;
    if (shelfX_ + width + kPadding > kAtlasWidth) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    while (shelfY_ + height + kPadding > atlas_.height) {
        // Height doubles from 256 up to 4096; a glyph that needs more is refused.
        if (atlas_.height * 2 > kAtlasMaxHeight) return false;
        // Rows are stored top first, so growing the height keeps every placed glyph in place.
        const std::size_t oldSize = atlas_.rgba.size();
        atlas_.height *= 2;
        atlas_.rgba.resize(
            static_cast<std::size_t>(atlas_.width) * static_cast<std::size_t>(atlas_.height) * 4, 255);
        // Only the new rows are touched; resize filled them with opaque white, and their alpha has
        // to be zero until a glyph is copied in.
        for (std::size_t i = oldSize + 3; i < atlas_.rgba.size(); i += 4) atlas_.rgba[i] = 0;
    }
    x = shelfX_ + kPadding;
    y = shelfY_ + kPadding;
    shelfX_ += width + kPadding;
    shelfHeight_ = std::max(shelfHeight_, height + kPadding);
    return true;
}

const Font::Glyph& Font::glyph(char32_t codePoint, float pixelsPerEm) {
    const int size = rasterSizeFor(pixelsPerEm);
    // The raster size fits in the low 8 bits, the largest being 128, so each pair of code point
    // and size gets its own key.
    const std::uint64_t key = (static_cast<std::uint64_t>(codePoint) << 8) | static_cast<std::uint64_t>(size);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    stbtt_fontinfo& font = info_->font;
    const int index = stbtt_FindGlyphIndex(&font, static_cast<int>(codePoint));
    const float scale = stbtt_ScaleForMappingEmToPixels(&font, static_cast<float>(size));
    Glyph g;
    int advance = 0;
    int bearing = 0;
    stbtt_GetGlyphHMetrics(&font, index, &advance, &bearing);
    // Advance comes from font units and not from the raster size, so the spacing is the same at
    // every size.
    g.advance = static_cast<float>(advance) * emScale_;
    int bx0 = 0;
    int by0 = 0;
    int bx1 = 0;
    int by1 = 0;
    stbtt_GetGlyphBitmapBox(&font, index, scale, scale, &bx0, &by0, &bx1, &by1);
    const int w = bx1 - bx0;
    const int h = by1 - by0;
    const float perPixel = 1.0f / static_cast<float>(size);
    // The bitmap box has y down from the baseline; ours has y up.
    g.boxMin = Vec2(static_cast<float>(bx0), static_cast<float>(-by1)) * perPixel;
    // At size 48, a box from by0 = -30 to by1 = 5 becomes a top of 0.625 em and a bottom of about
    // -0.104 em.
    g.boxMax = Vec2(static_cast<float>(bx1), static_cast<float>(-by0)) * perPixel;
    int x = 0;
    int y = 0;
    if (w > 0 && h > 0 && place(w, h, x, y)) {
        scratch_.assign(static_cast<std::size_t>(w * h), 0);
        stbtt_MakeGlyphBitmap(&font, scratch_.data(), w, h, w, scale, scale, index);
        for (int row = 0; row < h; ++row) {
            for (int col = 0; col < w; ++col) {
                // Index of the pixel's alpha byte, four bytes per pixel: with the atlas 1024 wide,
                // pixel (1, 1) is at (1024 + 1) * 4 + 3 = 4103.
                const auto at = (static_cast<std::size_t>(y + row) * static_cast<std::size_t>(atlas_.width) +
                                 static_cast<std::size_t>(x + col)) *
                                    4 +
                                3;
                atlas_.rgba[at] = scratch_[static_cast<std::size_t>(row * w + col)];
            }
        }
        g.x0 = x;
        g.y0 = y;
        g.x1 = x + w;
        g.y1 = y + h;
        ++atlas_.version;
    } else if (w > 0 && h > 0 && !fullLogged_) {
        fullLogged_ = true;
        log::line("UI: the glyph atlas is full; some characters will not be drawn");
    }
    // A glyph that found no room is cached too, with an empty atlas rectangle but its true
    // advance, so it is not tried again and the text around it keeps its spacing. References into
    // an unordered_map survive later insertions.
    return glyphs_.emplace(key, g).first->second;
}

// Needs index < text.size(). The lead byte gives the length and the top bits, and each following
// byte adds six more: E2 82 AC goes 0x2, 0x82, 0x20AC.
char32_t nextCodePoint(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    int length = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        cp = b0 & 0x1Fu;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        cp = b0 & 0x0Fu;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        cp = b0 & 0x07u;
    } else {
        ++i;
        return U'\uFFFD';
    }
    // A sequence cut off by the end of the text is caught before its missing bytes are read.
    if (i + static_cast<std::size_t>(length) > text.size()) {
        ++i;
        return U'\uFFFD';
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char b = byte(i + static_cast<std::size_t>(k));
        if ((b & 0xC0) != 0x80) {
            ++i;
            return U'\uFFFD';
        }
        cp = (cp << 6) | (b & 0x3Fu);
    }
    i += static_cast<std::size_t>(length);
    return cp;
}

}  // namespace ys
