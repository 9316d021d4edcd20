/*
 * Plays Level1 through one scripted run of a start tap, three L keys and a rightward drag, then
 * checks the watched values it printed: how the power grew, when the game started and where the
 * rig went.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Level1Run.h"

namespace ys::app {
namespace {

using Json = nlohmann::json;
using test::Level1Run;

TEST(Level1, StartThreeLevelUpsAndADragRight) {
    const Level1Run run(R"({"t":0.3,"tap":[0.5,0.4]}
{"t":1.0,"key":"L"}
{"t":2.0,"key":"L"}
{"t":3.0,"key":"L"}
{"t":3.5,"drag":{"from":[0.3,0.3],"to":[0.6,0.3],"duration":0.5}}
)",
                        {"Player:GunParentScript.currentPower", "Player:transform.position",
                         "GameManager:GameManager.started"},
                        4.5);
    ASSERT_EQ(run.code, 0) << run.err;
    // The power starts at 5 and gains 10 with each L; the exact match also fails on an extra or
    // repeated entry.
    EXPECT_EQ(run.values("Player:GunParentScript.currentPower"), (std::vector<Json>{5, 15, 25, 35}));
    EXPECT_EQ(run.values("GameManager:GameManager.started"), (std::vector<Json>{false, true}));

    const std::vector<Json> positions = run.values("Player:transform.position");
    ASSERT_GE(positions.size(), 2u);
    // The first position is held to these bounds too: x at least 0, z at least -1.
    float lastX = 0.0f;
    float lastZ = -1.0f;
    for (const Json& p : positions) {
        EXPECT_GE(p[0].get<float>(), lastX) << "the rig only ever moves right";
        EXPECT_GE(p[2].get<float>(), lastZ) << "and forward";
        lastX = p[0].get<float>();
        lastZ = p[2].get<float>();
    }
    EXPECT_GT(lastX, 1.0f);
    EXPECT_GT(lastZ, 25.0f);
}

}  // namespace
}  // namespace ys::app
