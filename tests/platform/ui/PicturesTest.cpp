/*
 * Checks that a picture name which climbs out of the pictures folder finds nothing and is logged
 * once however often it is asked for.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Log.h"
#include "platform/render/Image.h"
#include "platform/ui/Pictures.h"
#include "support/TempDir.h"

namespace ys {
namespace {

TEST(Pictures, ANameThatLeavesTheFolderIsNotReadEvenWhenAPictureIsThere) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "assets" / "pictures");
    Image image;
    image.width = 1;
    image.height = 1;
    image.rgba = {255, 0, 0, 255};
    // Lies exactly where "../../secret" leads from assets/pictures, so a null result cannot come
    // from a missing file. Finding Box shows that the folder itself is readable.
    writePng(image, dir / "secret.png");
    writePng(image, dir / "assets" / "pictures" / "Box.png");

    Pictures pictures(dir / "assets" / "pictures");
    log::Capture log;
    EXPECT_NE(pictures.find("Box"), nullptr);
    EXPECT_EQ(pictures.find("../../secret"), nullptr);
    EXPECT_EQ(pictures.find("../../secret"), nullptr);
    EXPECT_EQ(log.countContaining("leaves the pictures folder"), 1) << "said once per name";
}

}  // namespace
}  // namespace ys
