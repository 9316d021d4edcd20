/*
 * Runs a small scene from a temporary asset folder and checks how AssetWatch reacts when its files
 * change. The fixture writes a build list, a scene and a Label template, then loads the scene;
 * each test creates a watch, rewrites a file and calls poll(). The label's text tells which
 * version of the files the running scene was built from, and the count of loaded scenes tells a
 * reload from a change that was turned down.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/AppContext.h"
#include "app/AssetWatch.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Text.h"
#include "platform/world/World.h"
#include "support/TempDir.h"

namespace ys {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// `textValue` is pasted in as raw JSON, so a string must bring its own quotes: "\"one\"" makes a
// valid template, while "3" makes one that parses but has the wrong type.
std::string labelTemplate(const std::string& textValue) {
    return R"({"components": [{"type": "Text", "text": )" + textValue + "}]}";
}

class AssetWatchTest : public ::testing::Test {
  protected:
    // The files must exist before AppContext is built on their folder and the scene is loaded from
    // it.
    void SetUp() override {
        assets_ = dir_ / "assets";
        fs::create_directories(assets_ / "scenes");
        fs::create_directories(assets_ / "templates");
        test::writeFile(assets_ / "build.json", R"({"scenes": ["Watched"]})");
        test::writeFile(assets_ / "scenes/Watched.json", R"({"objects": [
            {"name": "Main Camera", "position": [0, 3, -8], "components": [{"type": "Camera"}]},
            {"template": "Label", "name": "Label"}]})");
        writeTemplate("\"one\"");
        app::CommonOptions options;
        options.assets = assets_.string();
        options.dataDir = (dir_ / "data").string();
        app_ = std::make_unique<app::AppContext>(options);
        ASSERT_TRUE(world().scenes().loadScene("Watched"));
    }

    World& world() { return *app_->world; }

    /// Writes the template with a later time stamp than any before, as an editor saving it would.
    void writeTemplate(const std::string& textValue) {
        const fs::path file = assets_ / "templates/Label.json";
        test::writeFile(file, labelTemplate(textValue));
        // The stamp runs ahead by the number of saves, 1 s for the first and 2 s for the second,
        // so two saves within one tick of the file clock still differ.
        fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::seconds(++saves_));
    }

    std::string label() {
        SceneObject* object = world().graph().find("Label");
        return object != nullptr ? object->getComponent<Text>()->text : "(no Label)";
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) world().runFrame();
    }

    test::TempDir dir_;
    fs::path assets_;
    // Declared after dir_, so it is destroyed first, while the directory object is still alive.
    std::unique_ptr<app::AppContext> app_;
    int saves_ = 0;
};

TEST_F(AssetWatchTest, AChangedTemplateReloadsTheSceneKeepingClockAndCamera) {
    app::AssetWatch watch(world());
    frames(30);
    EXPECT_FALSE(watch.poll()) << "nothing changed yet";
    EXPECT_EQ(label(), "one");

    Camera* camera = world().graph().findComponent<Camera>();
    // Away from the authored (0, 3, -8), so finding 4 and 6 after the reload proves the position
    // was carried over.
    camera->object().transform().setPosition({4.0f, 5.0f, 6.0f});
    const int loads = world().scenes().scenesLoaded();
    const Ticks before = world().now();
    writeTemplate("\"two\"");
    ASSERT_TRUE(watch.poll());
    EXPECT_EQ(world().scenes().scenesLoaded(), loads + 1);
    EXPECT_EQ(label(), "two");
    EXPECT_EQ(world().now(), before) << "the clock runs on, it does not start again";
    // The camera is looked up afresh, because the pointer taken before the reload may belong to
    // the scene that was replaced.
    const Vec3 kept = world().graph().findComponent<Camera>()->object().transform().position();
    EXPECT_NEAR(kept.x, 4.0f, 1e-4f);
    EXPECT_NEAR(kept.z, 6.0f, 1e-4f);
    frames(5);
    EXPECT_FALSE(watch.poll()) << "one change reloads once";
    EXPECT_EQ(world().scenes().scenesLoaded(), loads + 1);
}

TEST_F(AssetWatchTest, ABrokenFileShowsItsErrorOnScreenUntilItIsFixed) {
    app::AssetWatch watch(world());
    frames(3);
    const int loads = world().scenes().scenesLoaded();

    // A number where the text should be: poll() still returns true, since it reacted to the
    // change, but the load count must not move.
    writeTemplate("3");
    ASSERT_TRUE(watch.poll());
    ASSERT_NE(watch.overlay(), nullptr);
    const std::string shown = watch.overlay()->findChild("Panel/Message")->getComponent<Text>()->text;
    // The message names the file, the path to the value inside it and what was found there.
    EXPECT_THAT(shown, HasSubstr("assets/templates/Label.json:/components/0/text: expected a string, got 3"));
    EXPECT_EQ(world().scenes().scenesLoaded(), loads) << "the running scene stays";
    frames(30);
    EXPECT_EQ(label(), "one");
    EXPECT_TRUE(watch.overlay()->activeInHierarchy()) << "the error stays on screen while the game runs";

    // A second save that is still broken keeps one overlay with the new message.
    writeTemplate("[1]");
    ASSERT_TRUE(watch.poll());
    EXPECT_THAT(watch.overlay()->findChild("Panel/Message")->getComponent<Text>()->text,
                HasSubstr("got [1]"));

    writeTemplate("\"three\"");
    ASSERT_TRUE(watch.poll());
    EXPECT_EQ(watch.overlay(), nullptr);
    EXPECT_TRUE(watch.errors().empty());
    EXPECT_EQ(label(), "three");
    // overlay() is already null after the poll; the frames give the world time to drop the object
    // itself before the graph is searched.
    frames(2);
    EXPECT_EQ(world().graph().find("Scene Errors"), nullptr) << "the overlay is gone once fixed";
}

TEST_F(AssetWatchTest, ChangedSceneFileReloadsToo) {
    app::AssetWatch watch(world());
    const fs::path scene = assets_ / "scenes/Watched.json";
    // The scene's override replaces the template's "one", so the new text can only come from the
    // changed scene file.
    test::writeFile(scene, R"({"objects": [{"template": "Label", "name": "Label",
        "overrides": {"": {"components": [{"type": "Text", "text": "from the scene"}]}}}]})");
    // Stamped by hand, as writeTemplate() only handles the template; 30 s ahead is later than the
    // stamp from the first write.
    fs::last_write_time(scene, fs::file_time_type::clock::now() + std::chrono::seconds(30));
    ASSERT_TRUE(watch.poll());
    EXPECT_EQ(label(), "from the scene");
}

}  // namespace
}  // namespace ys
