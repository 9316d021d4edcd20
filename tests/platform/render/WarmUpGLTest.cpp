// When the renderer readies its programs: what a frame draws with before that frame draws, the
// rest a step a frame after the first, whatever the scene brings in meanwhile.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/render/ShaderProgram.h"

namespace ys {
namespace {

using test::RenderFixture;

constexpr Color kWarmGreen{0.0f, 1.0f, 0.0f, 1.0f};

// Runs each test once per quality tier. The tier is set before prepare() is called, so the pending
// steps counted in a test belong to it.
class WarmUpGL : public RenderFixture, public ::testing::WithParamInterface<RenderQuality> {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (renderer != nullptr) renderer->setQuality(GetParam());
    }
};

TEST_P(WarmUpGL, AnEmptySceneReadiesTheUiAloneAndTheRestFollowsAStepAFrame) {
    // The count covers all programs built so far, those of earlier tests included, so only
    // differences are compared.
    const int before = ShaderProgram::built();
    renderer->prepare(world);
    EXPECT_EQ(ShaderProgram::built() - before, 1);
    const int pending = renderer->pendingWarmUps();
    ASSERT_GT(pending, 0);

    const Image first = frame();
    EXPECT_EQ(renderer->pendingWarmUps(), pending - 1) << "one step after the first frame";
    // Cleared straight into the window, without the offscreen scene: the clear all the same.
    for (const auto& [x, y] : {std::pair{0, 0}, {kWidth / 2, kHeight / 2}, {kWidth - 1, kHeight - 1}})
        EXPECT_LT(glm::length(Vec3(first.pixel(x, y)) - Vec3(kClear)), 0.02f) << x << ", " << y;

    // Starts at 1 because the first frame has already taken a step: with 5 pending, 4 more frames
    // are needed.
    for (int i = 1; i < pending; ++i) frame();
    EXPECT_EQ(renderer->pendingWarmUps(), 0);
    const int ready = ShaderProgram::built();
    shape(MeshKind::Box, {0, 0, 5}, kWarmGreen);
    auto& glass = shape(MeshKind::Sphere, {1.5f, 0, 5}, Color(0.2f, 0.2f, 0.9f, 0.5f));
    // An opaque and a see-through shape are drawn together, so neither kind may need a program
    // that the steps left out.
    glass.material().transparent = true;
    const Image drawn = frame();
    EXPECT_EQ(ShaderProgram::built(), ready) << "everything was ready before it came";
    EXPECT_GT(drawn.pixel(kWidth / 2, kHeight / 2).g, 0.9f);
}

TEST_P(WarmUpGL, AShapeThatComesBeforeItsTurnIsReadiedBeforeItsFrameDraws) {
    renderer->prepare(world);
    const int pending = renderer->pendingWarmUps();
    shape(MeshKind::Box, {0, 0, 5}, kWarmGreen);
    const Image image = frame();
    EXPECT_EQ(renderer->stats().objects, 1);
    EXPECT_GT(image.pixel(kWidth / 2, kHeight / 2).g, 0.9f);
    EXPECT_LT(image.pixel(kWidth / 2, kHeight / 2).r, 0.1f);
    // A plain frame takes one step, so 6 pending would become 5. Fewer than that shows that the
    // shape's own steps were taken as well.
    EXPECT_LT(renderer->pendingWarmUps(), pending - 1) << "its steps, and one more";
}

TEST_P(WarmUpGL, ANewTierOnceFramesRunIsReadiedAtOnce) {
    renderer->prepare(world);
    frame();
    const RenderQuality other = GetParam() == RenderQuality::Low ? RenderQuality::High : RenderQuality::Low;
    renderer->setQuality(other);
    // Checked before another frame runs, so the work must have been done inside setQuality itself.
    EXPECT_EQ(renderer->pendingWarmUps(), 0);
    const int built = ShaderProgram::built();
    shape(MeshKind::Box, {0, 0, 5}, kWarmGreen);
    frame();
    EXPECT_EQ(ShaderProgram::built(), built);
}

// The tier's name replaces the index at the end of each test name.
INSTANTIATE_TEST_SUITE_P(Tiers, WarmUpGL, ::testing::Values(RenderQuality::Low, RenderQuality::High),
                         [](const auto& tier) { return tier.param == RenderQuality::Low ? "Low" : "High"; });

}  // namespace
}  // namespace ys
