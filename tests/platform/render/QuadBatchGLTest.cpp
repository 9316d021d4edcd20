// The quad batch on its own: runs by texture in the order quads are added, drawn in that order.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/QuadBatch.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/TextureCache.h"
#include "platform/ui/UiDrawList.h"
#include "platform/window/Window.h"

namespace ys {
namespace {

// The window, the viewport and the projection all use this side, so a vertex coordinate in these
// tests is also a pixel coordinate.
constexpr int kSize = 64;

// One texel, so any texture coordinate samples the same colour, and alpha 255 so a blended quad
// fully replaces what it covers. The tests tell textures apart by address, not by colour.
UiTexture solid(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    UiTexture t;
    t.width = 1;
    t.height = 1;
    t.rgba = {r, g, b, 255};
    return t;
}

/// A screen-space square, corners in pixels (y down), white so the texture shows as it is.
std::array<QuadBatch::Vertex, 4> square(float left, float top, float side) {
    const Color white{1.0f};
    return {{{{left, top, 0}, {0, 0}, white},
             {{left + side, top, 0}, {1, 0}, white},
             {{left + side, top + side, 0}, {1, 1}, white},
             {{left, top + side, 0}, {0, 1}, white}}};
}

class QuadBatchGL : public ::testing::Test {
  protected:
    void SetUp() override {
        WindowOptions options;
        options.offscreen = true;
        options.width = kSize;
        options.height = kSize;
        window_ = Window::open(options);
        // The skip returns from here and keeps the test body from running with null members.
        // TearDown still runs, where resetting an empty pointer does nothing.
        if (!window_) GTEST_SKIP() << "no offscreen GL ES 3 context here";
        textures_ = std::make_unique<TextureCache>();
        batch_ = std::make_unique<QuadBatch>();
    }
    void TearDown() override {
        // Both go while window_ is still open, since the window is destroyed only with the fixture
        // itself.
        batch_.reset();
        textures_.reset();
    }

    std::unique_ptr<Window> window_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<QuadBatch> batch_;
};

TEST_F(QuadBatchGL, ANewRunStartsWheneverTheTextureChanges) {
    const UiTexture a = solid(255, 0, 0);
    const UiTexture b = solid(0, 255, 0);
    struct Case {
        std::vector<const UiTexture*> added;
        std::vector<QuadBatch::Run> runs;
    };
    // Each run is a texture, the index of its first quad and a count. A leading plain quad opens a
    // run with no texture, which the first textured quad then fills in: null, a, null, null ends
    // as one run of a from 0 with 4 quads.
    const Case cases[] = {
        {{}, {}},
        {{&a, &a, &a}, {{&a, 0, 3}}},
        // A texture that comes back later gets a run of its own, so list order is kept.
        {{&a, &a, &b, &a}, {{&a, 0, 2}, {&b, 2, 1}, {&a, 3, 1}}},
        // Plain quads ignore the texture: they join the run they follow, or the one after them.
        {{nullptr, &a, nullptr, nullptr}, {{&a, 0, 4}}},
        {{&a, nullptr, &b, nullptr}, {{&a, 0, 2}, {&b, 2, 2}}},
        {{nullptr, nullptr}, {{nullptr, 0, 2}}},
    };
    for (const Case& c : cases) {
        // The batch is shared by all cases, so quads left from the last one would shift every
        // index.
        batch_->clear();
        for (const UiTexture* t : c.added) batch_->add(square(0, 0, 1), t);
        EXPECT_EQ(batch_->quads(), c.added.size());
        // Stops here on a mismatch, because the loop below indexes the actual runs by the expected
        // count.
        ASSERT_EQ(batch_->runs().size(), c.runs.size()) << c.added.size() << " quads";
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(batch_->runs()[i].texture, c.runs[i].texture) << "run " << i;
            EXPECT_EQ(batch_->runs()[i].first, c.runs[i].first) << "run " << i;
            EXPECT_EQ(batch_->runs()[i].count, c.runs[i].count) << "run " << i;
        }
    }
}

TEST_F(QuadBatchGL, LaterQuadsLandOnTopAcrossRuns) {
    const UiTexture red = solid(255, 0, 0);
    const UiTexture green = solid(0, 255, 0);
    // Red fills the window, green covers pixels 16 to 48 and the last red 24 to 40. Joining the
    // two reds into one run would draw the last one under the green.
    batch_->add(square(0, 0, kSize), &red);
    batch_->add(square(16, 16, 32), &green);
    batch_->add(square(24, 24, 16), &red);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kSize, kSize);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Bottom is passed as kSize and top as 0, which makes y grow downwards as in the image read
    // back.
    const Mat4 pixels = glm::ortho(0.0f, float(kSize), float(kSize), 0.0f, -1.0f, 1.0f);
    EXPECT_EQ(batch_->draw(pixels, false, false, FrameView{}, *textures_, 1), 3);

    const Image image = RenderTarget::readWindow(kSize, kSize);
    const auto isRed = [](const Color& c) { return c.r > 0.9f && c.g < 0.1f; };
    const auto isGreen = [](const Color& c) { return c.g > 0.9f && c.r < 0.1f; };
    // (4, 4) lies in the first quad alone, (18, 18) in the first two and (32, 32) in all three, so
    // each pixel shows the topmost of its stack.
    EXPECT_TRUE(isRed(image.pixel(4, 4))) << "the first quad";
    EXPECT_TRUE(isGreen(image.pixel(18, 18))) << "the second, over the first";
    EXPECT_TRUE(isRed(image.pixel(32, 32))) << "the third, over the second";
}

TEST_F(QuadBatchGL, RegroupingMergesRunsOnlyAcrossQuadsThatDoNotOverlapThem) {
    const UiTexture a = solid(255, 0, 0);
    const UiTexture b = solid(0, 255, 0);
    const Mat4 pixels = glm::ortho(0.0f, float(kSize), float(kSize), 0.0f, -1.0f, 1.0f);
    struct Square {
        float left;
        float top;
        const UiTexture* texture;
    };
    struct Case {
        const char* what;
        std::vector<Square> added;
        std::vector<QuadBatch::Run> runs;
    };
    // The squares are 16 pixels wide. In the last case the a at (44, 4) overlaps the b spanning 40
    // to 56, so it must stay after it; the b at (0, 40) is clear of that a, so it moves ahead of
    // it and joins the first b. That gives one a, two b, then one a.
    const Case cases[] = {
        {"two labels side by side, each an a then a b",
         {{0, 0, &a}, {0, 0, &b}, {40, 40, &a}, {40, 40, &b}},
         {{&a, 0, 2}, {&b, 2, 2}}},
        {"the second a lies on the b before it",
         {{0, 0, &a}, {0, 0, &b}, {4, 4, &a}},
         {{&a, 0, 1}, {&b, 1, 1}, {&a, 2, 1}}},
        {"only the overlapped one stays behind",
         {{0, 0, &a}, {40, 0, &b}, {44, 4, &a}, {0, 40, &b}},
         {{&a, 0, 1}, {&b, 1, 2}, {&a, 3, 1}}},
    };
    for (const Case& c : cases) {
        batch_->clear();
        for (const Square& q : c.added) batch_->add(square(q.left, q.top, 16), q.texture);
        batch_->regroup(pixels, false, FrameView{});
        ASSERT_EQ(batch_->runs().size(), c.runs.size()) << c.what;
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(batch_->runs()[i].texture, c.runs[i].texture) << c.what << ", run " << i;
            EXPECT_EQ(batch_->runs()[i].first, c.runs[i].first) << c.what << ", run " << i;
            EXPECT_EQ(batch_->runs()[i].count, c.runs[i].count) << c.what << ", run " << i;
        }
    }
}

TEST_F(QuadBatchGL, APlainQuadInATexturedRunKeepsItsOwnColour) {
    const UiTexture red = solid(255, 0, 0);
    batch_->add(square(0, 0, 32), &red);
    std::array<QuadBatch::Vertex, 4> blue = square(32, 32, 32);
    for (QuadBatch::Vertex& v : blue) v.color = Color(0.0f, 0.0f, 1.0f, 1.0f);
    // Null joins this quad to the red run. Tinting it with the red texture would multiply its blue
    // by zero and leave black.
    batch_->add(blue, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kSize, kSize);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const Mat4 pixels = glm::ortho(0.0f, float(kSize), float(kSize), 0.0f, -1.0f, 1.0f);
    EXPECT_EQ(batch_->draw(pixels, false, false, FrameView{}, *textures_, 1), 1);
    const Image image = RenderTarget::readWindow(kSize, kSize);
    EXPECT_GT(image.pixel(8, 8).r, 0.9f) << "the textured quad";
    const Color plain = image.pixel(48, 48);
    EXPECT_GT(plain.b, 0.9f) << "the plain quad, untouched by the run's texture";
    EXPECT_LT(plain.r, 0.1f);
}

}  // namespace
}  // namespace ys
