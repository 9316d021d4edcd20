// Where the low tier's dark discs go: under small shapes standing over broad ones, on the top
// of what they stand on, along the light.
#include <gtest/gtest.h>

#include <vector>

#include "platform/render/BlobShadows.h"
#include "platform/render/ShadowPass.h"

namespace ys {
namespace {

const Vec3 kDown{0, -1, 0};

/// A box of `size` standing with its foot at `foot` (the middle of its bottom face).
Aabb standing(const Vec3& foot, const Vec3& size) {
    // Only x and z are halved, so the box is centred on the foot sideways but rises the full
    // height from it. A foot at {1, 0.5, 10} with size {1, 1, 1} gives {0.5, 0.5, 9.5} to {1.5,
    // 1.5, 10.5}.
    const Vec3 half(size.x * 0.5f, 0.0f, size.z * 0.5f);
    return {foot - half, foot + half + Vec3(0, size.y, 0)};
}

/// A stretch of track 8 wide and 40 long, its top at y 0, in front of the camera.
const Aabb kTrack{{-4, -1, 0}, {4, 0, 40}};

// Both output vectors start empty on each call, so a count taken from the result belongs to these
// shapes alone. The list of broad shapes is dropped.
std::vector<Blob> blobsOf(const std::vector<Aabb>& shapes, const Vec3& light = kDown) {
    std::vector<Blob> blobs;
    std::vector<Aabb> broad;
    placeBlobs(shapes, FrameView{}, light, blobs, broad);
    return blobs;
}

TEST(BlobShadows, OnlySmallShapesStandingNearABroadTopInReachThrowADisc) {
    struct Case {
        const char* what;
        Aabb shape;
        Aabb under;
        bool disc;
    };
    // Five units past the reach. The floor in that case runs on to twice this depth, so distance
    // is the one reason left for no disc.
    const float farther = ShadowPass::kDistance + 5.0f;
    const Case cases[] = {
        {"a small shape on the track", standing({0, 0, 10}, {1, 2, 1}), kTrack, true},
        {"floating a little over it", standing({0, 1, 10}, {1, 1, 1}), kTrack, true},
        {"too broad to throw one", standing({0, 0, 10}, {3, 1, 1}), kTrack, false},
        {"too high over the track", standing({0, BlobShadows::kMaxHeight + 0.5f, 10}, {1, 1, 1}), kTrack,
         false},
        {"off the side of the track", standing({6, 0, 10}, {1, 1, 1}), kTrack, false},
        {"over something too narrow to take one", standing({0, 0, 10}, {1, 1, 1}),
         Aabb{{-0.5f, -1, 0}, {0.5f, 0, 40}}, false},
        {"past where shadows reach", standing({0, 0, farther}, {1, 1, 1}),
         Aabb{{-4, -1, 0}, {4, 0, 2 * farther}}, false},
        {"behind the camera", standing({0, 0, -10}, {1, 1, 1}), Aabb{{-4, -1, -40}, {4, 0, 40}}, false},
    };
    for (const Case& c : cases) {
        const std::vector<Blob> blobs = blobsOf({c.under, c.shape});
        EXPECT_EQ(blobs.size(), c.disc ? 1u : 0u) << c.what;
    }
}

TEST(BlobShadows, TheDiscLiesOnTheHighestTopUnderTheShapesFoot) {
    const Aabb ground{{-80, -2, -10}, {80, -0.7f, 300}};
    const Aabb roof{{-4, 3, 0}, {4, 3.5f, 40}};
    // The foot is at 0.5 and the tops below it are at -0.7 and 0, so the nearer one must win. The
    // roof's top at 3.5 is higher still but lies above the foot.
    const std::vector<Blob> blobs = blobsOf({ground, kTrack, roof, standing({1, 0.5f, 10}, {1, 1, 1})});
    ASSERT_EQ(blobs.size(), 1u);
    EXPECT_FLOAT_EQ(blobs[0].centre.y, 0.0f) << "on the track, not the ground under it nor the roof over it";
    EXPECT_FLOAT_EQ(blobs[0].centre.x, 1.0f);
    EXPECT_FLOAT_EQ(blobs[0].centre.z, 10.0f);
    EXPECT_GT(blobs[0].radius, 0.5f) << "wider than the shape, to fade out round it";
}

TEST(BlobShadows, TheDiscFallsAlongTheLightAndFadesWithHeight) {
    // For every unit the light falls it also moves one unit towards negative x, so sideways shift
    // equals height.
    const Vec3 fromTheRight = glm::normalize(Vec3(-1, -1, 0));
    const std::vector<Blob> blobs =
        blobsOf({kTrack, standing({0, 0, 10}, {1, 2, 1}), standing({0, 2, 20}, {1, 2, 1})}, fromTheRight);
    ASSERT_EQ(blobs.size(), 2u);
    EXPECT_NEAR(blobs[0].centre.x, -1.0f, 1e-5f)
        << "the shadow of a middle 1 unit up, under a 45 degree light";
    // This box's foot is 2 up and its middle 3 up, so its disc shifts by 3. The index relies on
    // discs coming in the order of the shapes.
    EXPECT_NEAR(blobs[1].centre.x, -3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(blobs[0].strength, BlobShadows::kStrength) << "standing on it: the darkest";
    EXPECT_LT(blobs[1].strength, blobs[0].strength) << "higher up: fainter";
    EXPECT_GT(blobs[1].strength, 0.0f);
}

}  // namespace
}  // namespace ys
