// The shared model fixtures' own logic: how the engine's loads are written down and handed out,
// and how a cab's draw log is read part by part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/locos/cab_draw_log.h"
#include "tests/locos/model_fixture.h"

namespace {

using V = std::vector<std::string>;

TEST(LoadLog, WritesEachLoadAsTheModelAsksAndHandsOutHandlesInOrder) {
  loco_test::Loaded.clear();
  loco_test::RecordLoads<loco_test::TLoadLog{.Labelled = true, .FirstHandle = 101}>();
  uint32_t tga = 0;
  EXPECT_EQ(LoadModel("a.dmd", 0, 0), 101u);
  EXPECT_EQ(LoadTextureFromFile("b.bmp", 0, 0xFF0000), 102u);
  EXPECT_EQ(LoadTGATexture("c.tga", &tga, 0), 1);
  EXPECT_EQ(tga, 103u);
  EXPECT_EQ(loco_test::Loaded, (V{"model a.dmd", "texture b.bmp 16711680", "tga c.tga"}));

  // Names alone from handle 1; TGA textures left to the engine's no-op.
  loco_test::Loaded.clear();
  run_test::BindNoOpEngine();
  loco_test::RecordLoads<loco_test::TLoadLog{.Tga = false}>();
  tga = 0;
  EXPECT_EQ(LoadModel("a.dmd", 0, 0), 1u);
  LoadTGATexture("c.tga", &tga, 0);
  EXPECT_EQ(LoadTextureFromFile("b.bmp", 0, -1), 2u);
  EXPECT_EQ(tga, 0u);
  EXPECT_EQ(loco_test::Loaded, (V{"a.dmd", "b.bmp"}));
  run_test::UnbindEngine();
}

TEST(CabDrawLog, PartsFramesAndLastValues) {
  const V calls = {"BeginObj3D",  "Position3D 1 2 3", "RotateX 10", "DrawModel 7 2 1", "DeactiveLight -1",
                   "EndObj3D",    "BeginObj3D",       "RotateX 20", "RotateX 30",      "DrawModel 7 0 1",
                   "EndObj3D",    "BeginObj3D",       "DrawModel 70 1 1"};
  EXPECT_EQ(cab_draw_log::Frames(calls, 7), (std::vector<int>{2, 0}));  // model 70 is not model 7
  // A part runs from its bracket's start to the bracket's end after the model.
  EXPECT_EQ(cab_draw_log::Part(calls, 7, 0),
            (V{"BeginObj3D", "Position3D 1 2 3", "RotateX 10", "DrawModel 7 2 1", "DeactiveLight -1", "EndObj3D"}));
  const V second = cab_draw_log::Part(calls, 7, 1);
  EXPECT_EQ(second.front(), "BeginObj3D");
  EXPECT_EQ(second.back(), "EndObj3D");
  EXPECT_EQ(cab_draw_log::Last(second, "RotateX"), 30);
  EXPECT_EQ(cab_draw_log::Last(second, "RotateZ"), 1e9);  // none
  EXPECT_TRUE(cab_draw_log::Part(calls, 7, 2).empty());
  // A bracket left open at the end of the log: the part ends with the log.
  EXPECT_EQ(cab_draw_log::Part(calls, 70, 0), (V{"BeginObj3D", "DrawModel 70 1 1"}));
}

}  // namespace
