/*
 * Checks how materials get from a JSON file to the shapes drawn with them, and what box those
 * shapes fill in the world. The library tests write a small file, load it and look at both the
 * materials found and the lines logged for bad entries. The renderer tests put such a library into
 * a world as a system, where renderers look their material up by name and share it until one of
 * them changes its own. The bounds tests use the same fixture, but depend only on the shape and
 * the transforms.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/world/World.h"
#include "support/TempDir.h"

namespace ys {
namespace {

using ::testing::HasSubstr;

// The stream is a temporary, closed at the end of its statement, so the text is on disk before the
// path is returned and a library opens it.
std::filesystem::path writeMaterials(const test::TempDir& dir, const std::string& text) {
    const auto file = dir.path() / "materials.json";
    std::ofstream(file) << text;
    return file;
}

// An entry with a bad value is left out whole, and reading goes on past its first fault: Broken
// gives a line for the colour and another for the unknown key. A key left out takes its default,
// so Gate 1 is lit.
TEST(MaterialLibrary, ReadsMaterialsByNameAndReportsBadOnesWithTheirPointer) {
    test::TempDir dir;
    const auto file = writeMaterials(dir, R"({
        "Gate 1": {"color": "#2EC4FF80", "transparent": true},
        "Ground": {"color": [0.9, 0.9, 0.8], "lit": false, "texture": "tiles"},
        "Broken": {"color": "pink", "shiny": true}
    })");
    // Set up before the library, so that lines logged while it is constructed are counted.
    log::Capture log;
    MaterialLibrary library(file);
    const Material* gate = library.find("Gate 1");
    EXPECT_TRUE(gate->transparent);
    EXPECT_TRUE(gate->lit);
    // The last two hex digits are the alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(gate->color.a, 128.0f / 255.0f, 1e-3f);
    EXPECT_FALSE(library.find("Ground")->lit);
    EXPECT_EQ(library.find("Ground")->texture.name, "tiles");
    EXPECT_FALSE(library.contains("Broken"));
    EXPECT_EQ(log.countContaining("/Broken/color"), 1);
    EXPECT_EQ(log.countContaining("/Broken/shiny"), 1);
}

TEST(MaterialLibrary, ATextureOutsideThePicturesFolderIsReportedAndNotRead) {
    test::TempDir dir;
    const auto file = writeMaterials(dir, R"({
        "Stone": {"texture": "../../../etc/passwd"},
        "Abs": {"texture": "/etc/passwd"},
        "Tiles": {"texture": "ground/tiles"}
    })");
    // The matcher wants exactly these two lines in either order, so it also shows that a name in a
    // subfolder, as Tiles has, is not reported.
    EXPECT_THAT(
        MaterialLibrary::check(file, "materials.json"),
        ::testing::UnorderedElementsAre(
            "materials.json:/Stone/texture: the picture name \"../../../etc/passwd\" leaves the pictures "
            "folder",
            "materials.json:/Abs/texture: the picture name \"/etc/passwd\" leaves the pictures folder"));
    log::Capture log;
    MaterialLibrary library(file);
    EXPECT_FALSE(library.contains("Stone"));
    EXPECT_TRUE(library.contains("Tiles"));
}

// A missing file does not stop the library from working. The second lookup of an unknown name
// gives the same material as the first and logs nothing more, so asking over and over does not
// flood the log.
TEST(MaterialLibrary, UnknownNamesAndMissingFilesGivePlainWhiteWithOneLogLine) {
    test::TempDir dir;
    log::Capture log;
    MaterialLibrary library(dir.path() / "nothing.json");
    const Material* a = library.find("Gate");
    const Material* b = library.find("Gate");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->color, Color(1.0f));
    EXPECT_EQ(log.countContaining("cannot open"), 1);
    EXPECT_EQ(log.countContaining("no material \"Gate\""), 1);
}

class RendererComponents : public ::testing::Test {
  protected:
    void SetUp() override {
        library =
            &world.addSystem<MaterialLibrary>(writeMaterials(dir, R"({"Skin": {"color": [1, 0, 0, 1]}})"));
    }
    MeshRenderer& make(const std::string& material) {
        SceneObject& o = world.createObject("Enemy");
        o.addComponent<MeshFilter>();
        auto& r = o.addComponent<MeshRenderer>();
        r.materialName.name = material;
        return r;
    }
    // Members are destroyed in reverse order, so the world and its library go before the folder
    // they were loaded from.
    test::TempDir dir;
    World world;
    // Owned by the world; this only points at it.
    MaterialLibrary* library = nullptr;
};

// Changing a colour must first give the renderer a copy of its own. Writing through to the shared
// material would recolour b and the library's Skin as well.
TEST_F(RendererComponents, RenderersNamingOneMaterialShareItUntilOneChangesItsOwn) {
    MeshRenderer& a = make("Skin");
    MeshRenderer& b = make("Skin");
    EXPECT_EQ(&a.sharedMaterial(), &b.sharedMaterial());
    EXPECT_EQ(&a.sharedMaterial(), library->find("Skin"));

    a.setColor({0.5f, 0.5f, 0.5f, 1.0f});
    EXPECT_NE(&a.sharedMaterial(), &b.sharedMaterial());
    EXPECT_EQ(a.color(), Color(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(b.color(), Color(1, 0, 0, 1));
    EXPECT_EQ(library->find("Skin")->color, Color(1, 0, 0, 1));
    EXPECT_EQ(&a.material(), &a.material()) << "one copy per renderer, made once";
}

// Setting a material drops the renderer's own green copy and goes back to sharing, and the stored
// name follows.
TEST_F(RendererComponents, SetMaterialSharesTheGivenMaterial) {
    MeshRenderer& a = make("");
    a.setColor({0, 1, 0, 1});
    a.setMaterial(MaterialRef{"Skin"});
    EXPECT_FALSE(a.hasOwnMaterial());
    EXPECT_EQ(&a.sharedMaterial(), library->find("Skin"));
    EXPECT_EQ(a.materialName.name, "Skin");
}

// One shape with its transform, and the corners of the world box expected for it. The size belongs
// to the mesh and the scale to the object, and the two multiply; the angles are in degrees.
struct BoundsCase {
    const char* what;
    MeshKind kind;
    Vec3 size;
    Vec3 position;
    Vec3 euler;
    Vec3 scale;
    Vec3 min;
    Vec3 max;
};

TEST_F(RendererComponents, BoundsAreTheWorldBoxOfTheDrawnShape) {
    // The second box is 1 x 2 x 3 scaled by 2, so 2 x 4 x 6 about (1, 2, 3): from (0, 0, 0) to (2,
    // 4, 6). The quarter turn about y swaps the x and z sides, so a depth of 4 becomes a reach of
    // 2 either way along x.
    const BoundsCase cases[] = {
        {"unit box",
         MeshKind::Box,
         {1, 1, 1},
         {0, 0, 0},
         {0, 0, 0},
         {1, 1, 1},
         {-0.5f, -0.5f, -0.5f},
         {0.5f, 0.5f, 0.5f}},
        {"moved and scaled", MeshKind::Box, {1, 2, 3}, {1, 2, 3}, {0, 0, 0}, {2, 2, 2}, {0, 0, 0}, {2, 4, 6}},
        {"turned a quarter",
         MeshKind::Box,
         {1, 2, 4},
         {0, 0, 0},
         {0, 90, 0},
         {1, 1, 1},
         {-2, -1, -0.5f},
         {2, 1, 0.5f}},
        {"sphere", MeshKind::Sphere, {2, 2, 2}, {0, 5, 0}, {0, 0, 0}, {1, 1, 1}, {-1, 4, -1}, {1, 6, 1}},
    };
    for (const BoundsCase& c : cases) {
        SCOPED_TRACE(c.what);
        MeshRenderer& r = make("Skin");
        auto* filter = r.object().getComponent<MeshFilter>();
        filter->kind = c.kind;
        filter->size = c.size;
        r.object().transform().setPosition(c.position);
        r.object().transform().setEulerAngles(c.euler);
        r.object().transform().setLocalScale(c.scale);
        const Aabb b = r.bounds();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(b.min[i], c.min[i], 1e-3f) << i;
            EXPECT_NEAR(b.max[i], c.max[i], 1e-3f) << i;
        }
    }
}

TEST_F(RendererComponents, BoundsFollowTheParent) {
    SceneObject& parent = world.createObject("Parent");
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setLocalScale({3, 1, 1});
    MeshRenderer& r = make("Skin");
    // With false the child keeps its local pose and so moves to the parent's place at x = 10. Its
    // default width of 1 is scaled to 3, which gives 8.5 to 11.5.
    r.object().setParent(&parent, false);
    const Aabb b = r.bounds();
    EXPECT_NEAR(b.min.x, 8.5f, 1e-4f);
    EXPECT_NEAR(b.max.x, 11.5f, 1e-4f);
}

}  // namespace
}  // namespace ys
