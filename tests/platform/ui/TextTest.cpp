/*
 * Builds small UI trees, has their texts turned into quads and checks where the glyphs land, how
 * large they are and which atlas pixels they show. A test sets fields on a Text and then collects
 * quads, so a later change to a field shows only in quads collected after it. Edges come from
 * boundsOf, while inkRunsDownColumn follows texture coordinates back into the atlas. Screen
 * positions are pixels with y growing downwards; the world canvas test reads world positions
 * instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "platform/core/SceneObject.h"
#include "platform/ui/Font.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTestWorld.h"

namespace ys {
namespace {

using test::boundsOf;
using test::UiWorld;

/// A text in a 400 × 200 rectangle at the centre of a 1080 × 1920 screen.
struct TextScene {
    UiWorld ui{1080, 1920};
    // Members initialise in declaration order, so ui must stay above this and text below it: the
    // rectangle is built in ui's world and text is attached to the rectangle.
    SceneObject& object =
        ui.rect(ui.canvas(), "Label", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200}, {0, 0}});
    Text& text = object.addComponent<Text>();
    // Screen box of the rectangle.
    Vec2 min{340.0f, 860.0f};
    // The centre (540, 960) plus half the size (200, 100); min is the centre minus it. Change both
    // along with the screen or rectangle size.
    Vec2 max{740.0f, 1060.0f};
};

/// Rows of the atlas region under a quad where column `column` (0..1 across) has ink, merged
/// into separate runs.
int inkRunsDownColumn(const UiTexture& atlas, const UiQuad& quad, float column) {
    // With uvMin.x 0.25, uvMax.x 0.375, a width of 256 and column 0.5 this is 64 + 32 * 0.5 = 80.
    // A column of 1 gives the first texel right of the quad.
    const int x = static_cast<int>(quad.uvMin.x * static_cast<float>(atlas.width) +
                                   (quad.uvMax.x - quad.uvMin.x) * static_cast<float>(atlas.width) * column);
    const int y0 = static_cast<int>(quad.uvMin.y * static_cast<float>(atlas.height) + 0.5f);
    const int y1 = static_cast<int>(quad.uvMax.y * static_cast<float>(atlas.height) + 0.5f);
    int runs = 0;
    bool inside = false;
    for (int y = y0; y < y1; ++y) {
        const bool ink = atlas.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(atlas.width) +
                                     static_cast<std::size_t>(x)) *
                                        4 +
                                    3] > 128;
        // Only a step from no ink to ink counts, so rows of off, on, on, off, on make two runs.
        if (ink && !inside) ++runs;
        inside = ink;
    }
    return runs;
}

TEST(Text, DivideThreeGivesOneGlyphQuadPerCharacterInsideItsRectangle) {
    TextScene s;
    s.text.text = "÷3";
    s.text.fontSize = 100.0f;
    const auto quads = s.ui.quads();
    // The divide sign takes two bytes in UTF-8, so this also shows that characters are decoded: a
    // quad per byte would give 3. It asserts because quads[1] is read below.
    ASSERT_EQ(quads.size(), 2u);
    for (const UiQuad& q : quads) {
        const auto b = boundsOf(q.corners);
        EXPECT_GE(b.min.x, s.min.x);
        EXPECT_GE(b.min.y, s.min.y);
        EXPECT_LE(b.max.x, s.max.x);
        EXPECT_LE(b.max.y, s.max.y);
        EXPECT_GT(b.max.x - b.min.x, 20.0f);
        EXPECT_FALSE(q.worldSpace);
    }
    // The divide sign comes before the three.
    EXPECT_LT(boundsOf(quads[0].corners).max.x, boundsOf(quads[1].corners).min.x + 1.0f);
}

TEST(Text, TheDivideSignIsARealGlyphOfDotBarDot) {
    TextScene s;
    s.text.text = "÷";
    s.text.fontSize = 100.0f;
    const auto quads = s.ui.quads();
    ASSERT_EQ(quads.size(), 1u);
    ASSERT_NE(quads[0].texture, nullptr);
    // A missing-glyph box has ink only at its top and bottom edges down its middle: two runs.
    EXPECT_EQ(inkRunsDownColumn(*quads[0].texture, quads[0], 0.5f), 3);
    Font* font = UiSystem::of(s.ui.world).font();
    ASSERT_NE(font, nullptr);
    for (char32_t c : {U'÷', U'×', U'+', U'-', U'0', U'5', U'9', U'X'})
        EXPECT_TRUE(font->hasGlyph(c)) << static_cast<std::uint32_t>(c);
    // U+E000 lies in Unicode's private use area. Without this check, a hasGlyph that answered true
    // for everything would pass the loop above.
    EXPECT_FALSE(font->hasGlyph(U'\uE000'));
}

struct AlignCase {
    TextAnchor anchor;
    /// Which edges the ink hugs: -1 left/top, 0 centre, +1 right/bottom.
    int horizontal;
    int vertical;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in AlignCase's namespace.
// Failures then show the anchor's name instead of raw bytes.
void PrintTo(const AlignCase& c, std::ostream* os) {
    *os << ValueCodec<TextAnchor>::write(c.anchor).template get<std::string>();
}

class TextAlignment : public ::testing::TestWithParam<AlignCase> {};

TEST_P(TextAlignment, PutsTheTextAtTheChosenEdges) {
    TextScene s;
    s.text.text = "88";
    s.text.fontSize = 60.0f;
    s.text.alignment = GetParam().anchor;
    const auto quads = s.ui.quads();
    ASSERT_EQ(quads.size(), 2u);
    // Both digits are merged into one box, because alignment places the line as a whole: its left
    // edge comes from one 8, its right edge from the other.
    const Vec2 min = glm::min(boundsOf(quads[0].corners).min, boundsOf(quads[1].corners).min);
    const Vec2 max = glm::max(boundsOf(quads[0].corners).max, boundsOf(quads[1].corners).max);
    // Side bearings and the space above digits keep the ink a little off the edges.
    constexpr float kNear = 20.0f;
    const Vec2 centre = (s.min + s.max) * 0.5f;
    switch (GetParam().horizontal) {
        case -1:
            EXPECT_NEAR(min.x, s.min.x, kNear);
            break;
        case 1:
            EXPECT_NEAR(max.x, s.max.x, kNear);
            break;
        default:
            EXPECT_NEAR((min.x + max.x) * 0.5f, centre.x, 3.0f);
            break;
    }
    switch (GetParam().vertical) {
        case -1:
            EXPECT_NEAR(min.y, s.min.y, kNear);
            break;
        case 1:
            EXPECT_NEAR(max.y, s.max.y, kNear);
            break;
        default:
            // Looser than the 3 allowed across, as the space above digits moves their ink off the
            // middle of the line.
            EXPECT_NEAR((min.y + max.y) * 0.5f, centre.y, 10.0f);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Anchors, TextAlignment,
    ::testing::Values(AlignCase{TextAnchor::UpperLeft, -1, -1}, AlignCase{TextAnchor::MiddleCenter, 0, 0},
                      AlignCase{TextAnchor::LowerRight, 1, 1}, AlignCase{TextAnchor::UpperRight, 1, -1},
                      AlignCase{TextAnchor::LowerLeft, -1, 1}),
    [](const auto& param) {
        // GoogleTest needs test names to be unique within the suite, so an anchor can be listed
        // only once above.
        return ValueCodec<TextAnchor>::write(param.param.anchor).template get<std::string>();
    });

TEST(Text, GlyphsGrowWithTheFontSizeAndTheObjectsScale) {
    TextScene s;
    s.text.text = "8";
    s.text.fontSize = 40.0f;
    const auto small = boundsOf(s.ui.quads()[0].corners);
    s.text.fontSize = 80.0f;
    const auto large = boundsOf(s.ui.quads()[0].corners);
    EXPECT_NEAR(large.max.y - large.min.y, 2.0f * (small.max.y - small.min.y), 2.0f);
    s.object.transform().setLocalScale(Vec3(1.5f));
    const auto scaled = boundsOf(s.ui.quads()[0].corners);
    // The scale multiplies what the font size gives: size 80 at 1.5 is as tall as size 120, three
    // times the first glyph.
    EXPECT_NEAR(scaled.max.y - scaled.min.y, 1.5f * (large.max.y - large.min.y), 2.0f);
}

TEST(Text, WrappedTextBreaksAtSpacesToFitItsWidth) {
    TextScene s;
    s.text.text = "YEARS MONTHS WEAPON";
    s.text.fontSize = 60.0f;
    s.text.wrap = true;
    std::vector<float> bottoms;
    for (const UiQuad& q : s.ui.quads()) {
        const auto b = boundsOf(q.corners);
        EXPECT_GE(b.min.x, s.min.x - 1.0f);
        EXPECT_LE(b.max.x, s.max.x + 1.0f);
        bottoms.push_back(b.max.y);
    }
    // Capitals sit on their baseline (round ones overshoot it by a pixel or two).
    std::sort(bottoms.begin(), bottoms.end());
    int lines = bottoms.empty() ? 0 : 1;
    // Sorting has put the letters of one line next to each other. Bottoms at 900, 901, 960 and
    // 1020 have gaps of 1, 59 and 60; the two above 20 each start a line, which makes 3.
    for (std::size_t i = 1; i < bottoms.size(); ++i)
        if (bottoms[i] - bottoms[i - 1] > 20.0f) ++lines;
    EXPECT_EQ(lines, 3);
}

TEST(Text, ShrinkToFitDrawsSmallerOnlyWhatWouldNotFit) {
    const auto span = [](TextScene& s) {
        float left = 1e9f;
        float right = -1e9f;
        float top = 1e9f;
        float bottom = -1e9f;
        for (const UiQuad& q : s.ui.quads()) {
            const auto b = boundsOf(q.corners);
            left = std::min(left, b.min.x);
            right = std::max(right, b.max.x);
            top = std::min(top, b.min.y);
            bottom = std::max(bottom, b.max.y);
        }
        return std::array<float, 4>{left, right, top, bottom};
    };
    // At these sizes "+2500" is too wide for the rectangle, the three lines are too tall, and a
    // single X2 fits both ways.
    const struct {
        const char* text;
        float fontSize;
        bool shrinks;
    } cases[] = {{"+2500", 200.0f, true}, {"X2", 120.0f, false}, {"X2\nX2\nX2", 120.0f, true}};
    for (const auto& c : cases) {
        TextScene plain;
        plain.text.text = c.text;
        plain.text.fontSize = c.fontSize;
        TextScene fitted;
        fitted.text.text = c.text;
        fitted.text.fontSize = c.fontSize;
        fitted.text.shrinkToFit = true;
        const auto p = span(plain);
        const auto f = span(fitted);
        EXPECT_GE(f[0], fitted.min.x - 1.0f) << c.text;
        EXPECT_LE(f[1], fitted.max.x + 1.0f) << c.text;
        EXPECT_GE(f[2], fitted.min.y - 1.0f) << c.text;
        EXPECT_LE(f[3], fitted.max.y + 1.0f) << c.text;
        if (c.shrinks) {
            EXPECT_LT(f[1] - f[0], p[1] - p[0]) << c.text;
        } else {
            // Compared exactly, because text that already fits must be drawn unscaled, not just
            // nearly the same size.
            EXPECT_EQ(f, p) << c.text;
        }
    }
}

TEST(Text, TheMeasuredSizeIsWhatTheGlyphsTake) {
    TextScene s;
    s.text.text = "8888";
    s.text.fontSize = 80.0f;
    UiSystem& ui = UiSystem::of(s.ui.world);
    const Vec2 four = ui.textSize(s.text, 400.0f);
    float left = 1e9f;
    float right = -1e9f;
    for (const UiQuad& q : s.ui.quads()) {
        left = std::min(left, boundsOf(q.corners).min.x);
        right = std::max(right, boundsOf(q.corners).max.x);
    }
    // Ink sits inside the advances, a few units in from either end.
    EXPECT_GE(four.x, right - left);
    EXPECT_LE(four.x, right - left + 16.0f);
    s.text.text = "88888888";
    // The width is a sum of advances proportional to the font size: twice the glyphs double it,
    // and half the font size below brings it back to the width of four.
    EXPECT_NEAR(ui.textSize(s.text, 400.0f).x, 2.0f * four.x, 1e-3f);
    s.text.fontSize = 40.0f;
    EXPECT_NEAR(ui.textSize(s.text, 400.0f).x, four.x, 1e-3f);

    s.text.text = "YEARS MONTHS WEAPON";
    s.text.fontSize = 60.0f;
    const Vec2 oneLine = ui.textSize(s.text, 400.0f);
    s.text.wrap = true;
    const Vec2 wrapped = ui.textSize(s.text, 400.0f);
    EXPECT_GT(oneLine.x, 400.0f);
    EXPECT_LE(wrapped.x, 400.0f);
    // Three lines are two line steps taller than one, and lineHeight() is per unit of font size.
    // If it were 1.2, the difference would be 2 * 1.2 * 60 = 144.
    EXPECT_NEAR(wrapped.y - oneLine.y, 2.0f * UiSystem::of(s.ui.world).font()->lineHeight() * 60.0f, 1e-3f);
}

TEST(Text, GlyphCoordinatesStayRightWhenTheAtlasGrowsMidFrame) {
    TextScene s;
    s.text.text = "0123456789";
    s.text.fontSize = 120.0f;
    // Many large glyphs at several sizes overflow the first atlas page in one frame.
    std::vector<SceneObject*> more;
    for (int i = 0; i < 6; ++i) {
        // The first root is the scene's canvas and its first child the label, so these share that
        // canvas. Calling canvas() again would create another one.
        SceneObject& o = s.ui.rect(s.ui.world.roots()[0]->child(0), "More", {});
        auto& t = o.addComponent<Text>();
        t.text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ÷×+-";
        t.fontSize = 20.0f + 20.0f * static_cast<float>(i);
        more.push_back(&o);
    }
    const auto quads = s.ui.quads();
    const UiTexture& atlas = UiSystem::of(s.ui.world).font()->atlas();
    ASSERT_GT(atlas.height, 256) << "the atlas did not grow; the case tests nothing";
    for (const UiQuad& q : quads) {
        ASSERT_EQ(q.texture, &atlas);
        EXPECT_LE(q.uvMax.x, 1.0f);
        EXPECT_LE(q.uvMax.y, 1.0f);
        // A coordinate kept from before the growth would miss its glyph: row 128 of 256 is 0.5,
        // but at a height of 512 it must become 0.25, as 0.5 then reads row 256.
        EXPECT_GE(inkRunsDownColumn(atlas, q, 0.5f), 1);
    }
}

TEST(Text, WorldCanvasTextsComeOutInWorldCoordinates) {
    UiWorld ui(1080, 1920);
    SceneObject& door = ui.world.createObject("Door");
    door.transform().setPosition(Vec3(2.0f, 1.0f, 40.0f));
    SceneObject& canvasObject = ui.world.createObject("Label", &door);
    auto& canvas = canvasObject.addComponent<Canvas>();
    canvas.space = CanvasSpace::World;
    canvas.unitsPerPixel = 0.5f;
    canvas.size = Vec2(4.0f, 2.0f);
    auto& text = canvasObject.addComponent<Text>();
    text.text = "X2";
    text.fontSize = 1.3f;
    const auto quads = ui.quads();
    ASSERT_EQ(quads.size(), 2u);
    for (const UiQuad& q : quads) {
        EXPECT_TRUE(q.worldSpace);
        for (const Vec3& c : q.corners) {
            // The label has no offset from the door, so its glyphs surround the door's position: x
            // from 1 to 3, y from 0.5 to 1.5, flat at z 40. Screen pixels would land far outside.
            EXPECT_NEAR(c.x, 2.0f, 1.0f);
            EXPECT_NEAR(c.y, 1.0f, 0.5f);
            EXPECT_NEAR(c.z, 40.0f, 1e-4f);
        }
    }
}

}  // namespace
}  // namespace ys
