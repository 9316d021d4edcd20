// The order shapes are drawn in, seen where it shows in the picture: where coplanar shapes
// overlap, the one drawn last covers the others (the depth test passes on equal depths) or
// blends over them.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "RenderFixture.h"
#include "platform/render/Material.h"
#include "platform/render/RenderQuality.h"

namespace ys {
namespace {

using test::RenderFixture;

constexpr Color kOrderRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color kOrderBlue{0.0f, 0.0f, 1.0f, 1.0f};

class MeshPassOrderGL : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (renderer != nullptr) renderer->setQuality(RenderQuality::Low);
    }

    Color pixelAt(const Image& image, const Vec3& point) const {
        const Vec3 at = camera->worldToScreen(point);
        return image.pixel(static_cast<int>(at.x), static_cast<int>(at.y));
    }
};

bool nearColour(const Color& a, const Color& b) {
    return glm::length(Vec3(a) - Vec3(b)) < 0.03f;
}

TEST_F(MeshPassOrderGL, ShapesAtOneDepthDrawInTheOrderTheyWereMade) {
    // More shapes than a sort leaves to its stable small-range pass, each its own colour, all
    // in one place: nothing but the order they were made in orders them.
    constexpr int kCount = 24;
    const Vec3 where(0.0f, 0.0f, 4.0f);
    std::vector<MeshRenderer*> shapes;
    for (int i = 0; i < kCount; ++i) shapes.push_back(&shape(MeshKind::Box, where, kOrderRed));
    for (const bool transparent : {false, true}) {
        const float alpha = transparent ? 0.5f : 1.0f;
        Vec3 expected = Vec3(kClear);
        for (int i = 0; i < kCount; ++i) {
            const float t = static_cast<float>(i) / (kCount - 1);
            const Color colour(t, 1.0f - t, static_cast<float>(i % 2), alpha);
            shapes[static_cast<std::size_t>(i)]->setColor(colour);
            shapes[static_cast<std::size_t>(i)]->material().transparent = transparent;
            expected = glm::mix(expected, Vec3(colour), alpha);
        }
        const Color seen = pixelAt(frame(), where);
        EXPECT_TRUE(nearColour(seen, Color(expected, 1.0f)))
            << (transparent ? "transparent" : "opaque") << ": seen " << seen.r << " " << seen.g << " "
            << seen.b << ", expected " << expected.r << " " << expected.g << " " << expected.b;
    }
}

TEST_F(MeshPassOrderGL, OpaqueRunsDrawFromTheOneWithTheNearestShape) {
    // A red unlit and a blue lit floor tile in one place are two runs of one mesh; a second lit
    // tile, away from them on screen, decides which run's nearest shape is nearer. When both
    // are as near, the unlit run comes first.
    const Vec3 tile(0.0f, -1.0f, 5.0f);
    const Vec3 size(2.0f, 0.0f, 2.0f);
    shape(MeshKind::Plane, tile, kOrderRed, size);
    shape(MeshKind::Plane, tile, kOrderBlue, size).material().lit = true;
    auto& other = shape(MeshKind::Plane, tile, kOrderBlue, size);
    other.material().lit = true;
    struct Case {
        const char* name;
        std::optional<Vec3> otherTile;
        bool redOnTop;
    };
    const Case cases[] = {
        {"no other tile", std::nullopt, false},
        {"one nearer", Vec3(0.0f, -1.0f, 2.5f), true},
        {"one behind the camera reaching into view", Vec3(0.0f, -1.0f, -0.5f), true},
    };
    for (const Case& c : cases) {
        other.object().setActive(c.otherTile.has_value());
        if (c.otherTile) other.object().transform().setPosition(*c.otherTile);
        const Image image = frame();
        ASSERT_EQ(renderer->stats().objects, c.otherTile ? 3 : 2) << c.name;
        const Color seen = pixelAt(image, tile);
        const bool red = seen.r > seen.b;
        EXPECT_EQ(red, c.redOnTop) << c.name << ": seen " << seen.r << " " << seen.g << " " << seen.b;
    }
}

}  // namespace
}  // namespace ys
