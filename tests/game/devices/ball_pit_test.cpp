/*
 * Checks that a BallMaker fills a grid under its root object with randomly chosen, turned balls,
 * once and only for positive counts. Each test builds a scene from the two counts, runs a frame so
 * the balls get made, then inspects the root's children. Local positions are turned back into cell
 * numbers, which makes gaps and doubled cells visible.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "device_scene.h"
#include "engine/core/scene_object.h"
#include "game/BallMaker.h"

namespace devtest {
namespace {

// Four ball kinds without bodies, so that they stay where they are made.
gametest::AssetFiles ballKinds() {
    gametest::AssetFiles files;
    for (const char* k : {"A", "B", "C", "D"})
        files[std::string("templates/test/Ball") + k + ".json"] =
            std::string(R"({ "name": "Ball)") + k + R"(" })";
    return files;
}

std::string pitScene(int x, int z) {
    // The pit is offset and scaled by 2 so that a mix-up of local and world coordinates would show
    // in the spacing.
    return R"({ "name": "Pit", "position": [5, 1, 5], "scale": [2, 2, 2],
      "components": [ { "class": "BallMaker",
        "balls": ["test/BallA", "test/BallB", "test/BallC", "test/BallD"],
        "ballRoot": "/Pit/Balls", "xCounts": )" +
           std::to_string(x) + R"(, "zCounts": )" + std::to_string(z) + R"( } ],
      "children": [ { "name": "Balls" } ] })";
}

TEST(BallPit, FillsTwelveByTenAlongPlusXAndMinusZFromTheRootsOrigin) {
    DeviceScene s(pitScene(12, 10), ballKinds());
    s.frame();
    engine::SceneObject* root = s.object("/Pit/Balls");
    ASSERT_EQ(root->childCount(), 120);
    std::set<std::pair<int, int>> cells;
    std::set<std::string> kinds;
    bool turned = false;
    for (int n = 0; n < root->childCount(); ++n) {
        engine::SceneObject* b = root->child(n);
        const glm::vec3 p = b->localPosition();
        // Cells are 3.1 apart in the root's space: a ball at (6.2, 0, -9.3) is column 2, row 3.
        const float col = p.x / 3.1f, row = -p.z / 3.1f;
        EXPECT_NEAR(col, std::round(col), 1e-4f);
        EXPECT_NEAR(row, std::round(row), 1e-4f);
        EXPECT_FLOAT_EQ(p.y, 0.0f);
        cells.insert({int(std::lround(row)), int(std::lround(col))});
        kinds.insert(b->name());
        // w is the cosine of half the angle, so below 0.99 means a turn of more than about 16
        // degrees.
        turned = turned || std::abs(b->localRotation().w) < 0.99f;
    }
    EXPECT_EQ(cells.size(), 120u) << "one ball in every cell";
    // Pairs sort by row, then column, so the first and last are opposite corners of the grid.
    EXPECT_EQ(*cells.begin(), std::make_pair(0, 0));
    EXPECT_EQ(*cells.rbegin(), std::make_pair(9, 11));
    EXPECT_EQ(kinds.size(), 4u) << "all four kinds drawn";
    EXPECT_TRUE(turned);
    // Made once: later frames add none.
    s.frames(5);
    EXPECT_EQ(root->childCount(), 120);
}

TEST(BallPit, ACountOfZeroOrLessMakesNoBalls) {
    for (auto [x, z] : {std::pair{0, 10}, std::pair{12, 0}, std::pair{-3, 10}, std::pair{12, -1}}) {
        DeviceScene s(pitScene(x, z), ballKinds());
        s.frame();
        EXPECT_EQ(s.object("/Pit/Balls")->childCount(), 0) << x << " x " << z;
    }
}

}  // namespace
}  // namespace devtest
