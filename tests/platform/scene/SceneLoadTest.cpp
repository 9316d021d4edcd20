/*
 * Exercises scene changes through the SceneManager: at once, from inside a frame, spread over
 * frames, repeated, and refused. Each test builds its own FixtureWorld, loads scenes from the
 * fixture assets and then looks at which root objects exist, which scene is active and what the
 * Counters recorded. Outside a frame loadScene swaps before it returns; inside a frame, or for an
 * async load, the swap comes later, so those tests must run frames first. The journal is shared by
 * all worlds, and the FixtureWorld constructor empties it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "SceneTestComponents.h"
#include "platform/core/Log.h"

namespace ys {
namespace {

using test::Counter;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(SceneLoad, DestroysWhatIsNotKeptAndLeavesKeptObjectsAlone) {
    test::FixtureWorld fixture;
    ASSERT_TRUE(fixture.scenes().loadScene("Start"));
    SceneObject& keeper = fixture.world.createObject("Keeper");
    Counter& kept = keeper.addComponent<Counter>();
    kept.presses = 41;
    // Without this mark the load below would destroy Keeper too, as happens to the Loader in a
    // later test, and keeper and kept would dangle.
    fixture.world.keepAcrossLoads(keeper);
    fixture.world.runFrame();
    // Drops the lines from the setup, so the journal shows only what the next load does.
    test::journal().clear();

    ASSERT_TRUE(fixture.scenes().loadScene("Level"));
    EXPECT_EQ(fixture.world.find("StartRoot"), nullptr);
    ASSERT_NE(fixture.world.find("LevelRoot"), nullptr);
    EXPECT_EQ(fixture.world.find("Keeper"), &keeper);
    EXPECT_EQ(keeper.getComponent<Counter>(), &kept);
    EXPECT_EQ(kept.presses, 41);
    // The single frame came from runFrame above; a load outside a frame runs no everyFrame of its
    // own.
    EXPECT_EQ(kept.frames, 1);
    // The old scene went before the new one came; the kept object heard nothing.
    EXPECT_THAT(test::journal(), ElementsAre("StartRoot:destroyed", "LevelRoot:created"));
    EXPECT_EQ(fixture.scenes().activeSceneName(), "Level");
    EXPECT_EQ(fixture.scenes().activeSceneIndex(), 1);
}

TEST(SceneLoad, LoadsByBuildIndex) {
    test::FixtureWorld fixture;
    ASSERT_TRUE(fixture.scenes().loadScene(0));
    EXPECT_EQ(fixture.scenes().activeSceneName(), "Start");
    EXPECT_NE(fixture.world.find("StartRoot"), nullptr);
    // A scene outside the build list loads by name, with no index.
    ASSERT_TRUE(fixture.scenes().loadScene("Doors"));
    EXPECT_EQ(fixture.scenes().activeSceneIndex(), -1);
}

TEST(SceneLoad, InsideAFrameTheSwapWaitsForTheEndOfTheFrame) {
    test::FixtureWorld fixture;
    ASSERT_TRUE(fixture.scenes().loadScene("Start"));
    std::vector<std::string> notes;
    auto& loader = fixture.world.createObject("Loader").addComponent<test::Loader>();
    loader.scene = "Level";
    // The notes live in the test because the Loader is destroyed by the very load it asks for.
    loader.notes = &notes;

    // The Loader calls loadScene from everyFrame. The call returns true while Start is still
    // active and the Loader still alive, and by the time runFrame returns the swap is done.
    fixture.world.runFrame();
    EXPECT_THAT(notes, ElementsAre("accepted while Start is active, still here"));
    EXPECT_EQ(fixture.scenes().activeSceneName(), "Level");
    EXPECT_EQ(fixture.world.find("Loader"), nullptr);
    EXPECT_NE(fixture.world.find("LevelRoot"), nullptr);
}

TEST(SceneLoad, AsyncLoadRisesOverSeveralFramesWhileTheOldSceneRuns) {
    test::FixtureWorld fixture;
    ASSERT_TRUE(fixture.scenes().loadScene("Start"));
    // Points into the old scene, so it may be read only until the swap destroys StartRoot.
    const Counter* old = fixture.world.find("StartRoot")->getComponent<Counter>();
    // Caps how many roots are built per frame, which spreads Level over several frames.
    fixture.scenes().setAsyncRootsPerFrame(2);

    const std::shared_ptr<AsyncLoad> load = fixture.scenes().loadSceneAsync("Level");
    // The value before the first frame is kept too, so the list ends up one longer than the number
    // of frames.
    std::vector<float> progress{load->progress()};
    int frames = 0;
    // The bound of 100 ends the loop if the load never finishes; the isDone check after it then
    // fails the test.
    while (!load->isDone() && frames < 100) {
        const int before = old->frames;
        fixture.world.runFrame();
        ++frames;
        progress.push_back(load->progress());
        // Leave before the next line reads old, whose object went with the old scene in this
        // frame's swap.
        if (load->isDone()) break;
        EXPECT_EQ(old->frames, before + 1) << "the old scene keeps running";
        EXPECT_EQ(fixture.world.find("LevelRoot"), nullptr)
            << "nothing of the new scene shows before the swap";
        EXPECT_LT(load->progress(), 1.0f);
    }
    ASSERT_TRUE(load->isDone());
    EXPECT_FALSE(load->failed());
    EXPECT_GE(frames, 3);
    // Strictly greater, so no frame may pass without progress: 3 frames give 4 values and 3
    // comparisons.
    for (std::size_t i = 1; i < progress.size(); ++i)
        EXPECT_GT(progress[i], progress[i - 1]) << "frame " << i;
    EXPECT_EQ(progress.back(), 1.0f);
    EXPECT_EQ(fixture.world.find("StartRoot"), nullptr);
    EXPECT_NE(fixture.world.find("LevelRoot"), nullptr);
    EXPECT_EQ(fixture.scenes().activeSceneName(), "Level");
}

TEST(SceneLoad, ALaterLoadSupersedesAnAsyncOne) {
    test::FixtureWorld fixture;
    log::Capture capture;
    const std::shared_ptr<AsyncLoad> load = fixture.scenes().loadSceneAsync("Level");
    fixture.world.runFrame();
    ASSERT_TRUE(fixture.scenes().loadScene("Start"));
    // Ten more frames give leftovers of the async load the chance to replace Start, which must not
    // happen.
    fixture.world.runFrames(10);
    // A superseded load reports both done and failed, so code waiting on isDone gets an end and
    // must ask failed for the outcome.
    EXPECT_TRUE(load->isDone());
    EXPECT_TRUE(load->failed());
    EXPECT_EQ(fixture.scenes().activeSceneName(), "Start");
    EXPECT_EQ(fixture.world.find("LevelRoot"), nullptr);
}

TEST(SceneLoad, ReloadBuildsTheActiveSceneAfresh) {
    test::FixtureWorld fixture;
    ASSERT_TRUE(fixture.scenes().loadScene("Level"));
    SceneObject* before = fixture.world.find("LevelRoot");
    // The id is copied now because before dangles after the reload. Comparing addresses would
    // prove little, since a new object may reuse the old memory.
    const std::uint64_t id = before->id();
    before->getComponent<Counter>()->presses = 100;

    ASSERT_TRUE(fixture.scenes().reloadActiveScene());
    SceneObject* after = fixture.world.find("LevelRoot");
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after->id(), id);
    // Back to 7, not the 100 written above: nothing set while running survives a reload.
    EXPECT_EQ(after->getComponent<Counter>()->presses, 7);
    EXPECT_EQ(fixture.scenes().activeSceneName(), "Level");
}

struct Refusal {
    // Also becomes the test's name, so it may hold only letters, digits and underscores and must
    // be unique among the cases.
    const char* what;
    // Returns false for a refusal. The async cases have no bool to pass on and derive it from
    // their AsyncLoad.
    std::function<bool(SceneManager&)> load;
    const char* logLine;
};

class SceneLoadRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(SceneLoadRefusal, LogsAndKeepsTheCurrentScene) {
    const Refusal& r = GetParam();
    test::FixtureWorld fixture;
    ASSERT_TRUE(fixture.scenes().loadScene("Start"));
    SceneObject* current = fixture.world.find("StartRoot");
    log::Capture capture;

    EXPECT_FALSE(r.load(fixture.scenes()));
    // A refused load must not swap later either, so frames pass before the scene is checked.
    fixture.world.runFrames(8);
    // Searches all captured lines for a part of one, since a refusal may log more, such as the
    // single errors of a broken file.
    EXPECT_THAT(capture.lines(), Contains(HasSubstr(r.logLine)));
    EXPECT_EQ(fixture.world.find("StartRoot"), current);
    EXPECT_EQ(fixture.scenes().activeSceneName(), "Start");
}

// The build list holds two scenes, so valid indexes are 0 and 1, and 2 is the first past the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneLoadRefusal,
    ::testing::Values(
        Refusal{"UnknownName", [](SceneManager& s) { return s.loadScene("Nope"); },
                "loadScene: no scene \"Nope\" (no file scene/scenes/Nope.json)"},
        Refusal{"ClimbingName", [](SceneManager& s) { return s.loadScene("../templates/Door"); },
                "loadScene: \"../templates/Door\" is a path; a scene is named as the build list names it"},
        Refusal{"IndexPastTheEnd", [](SceneManager& s) { return s.loadScene(2); },
                "loadScene: no scene with build index 2 (the build list has 2)"},
        Refusal{"NegativeIndex", [](SceneManager& s) { return s.loadScene(-1); },
                "no scene with build index -1"},
        Refusal{"BrokenFile", [](SceneManager& s) { return s.loadScene("Broken"); },
                "loadScene: scene \"Broken\" not loaded (4 errors); the current scene stays"},
        Refusal{"AsyncUnknownName", [](SceneManager& s) { return !s.loadSceneAsync("Nope")->failed(); },
                "loadSceneAsync: no scene \"Nope\""},
        Refusal{"AsyncBrokenFile",
                [](SceneManager& s) {
                    const std::shared_ptr<AsyncLoad> load = s.loadSceneAsync("Broken");
                    s.setAsyncRootsPerFrame(1);
                    // The lambda has only the manager and no world to run, so it drives the load
                    // by calling endOfFrame itself, at most 8 times. A load still unfinished then
                    // makes the lambda return true, which fails the test.
                    for (int i = 0; i < 8 && !load->isDone(); ++i) s.endOfFrame();
                    return !(load->isDone() && load->failed());
                },
                "loadSceneAsync: scene \"Broken\" not loaded (4 errors)"}),
    [](const ::testing::TestParamInfo<Refusal>& p) { return std::string(p.param.what); });

}  // namespace
}  // namespace ys
