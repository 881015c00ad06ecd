// The world and train drawing as the engine receives it: recorded 3D calls of whole frames, read as
// scene tables, and the objects the instructor's events place ahead of the train.
#include "world/signals.h"
#include "world/world_draw.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/gear_tables.h"
#include "base/load_errors.h"
#include "core/resources.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "core/sim_state.h"
#include "core/train_state.h"
#include "tests/world/draw_recorder.h"
#include "world/instructor_events.h"
#include "world/objects.h"
#include "world/traffic.h"
#include "core/world_state.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using V = std::vector<std::string>;
using draw_recorder::Calls;
using draw_recorder::Only;

// Model handles of the kinds below (textures are the model + 10, night textures + 20).
constexpr int32_t Tree = 11, Lamp = 12, Flashing = 60;

class WorldDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorldState();
    ResetSignalState();
    ResetTrainState();
    ResetGearTables();
    ResetTrafficState();
    ResetObstacles();
    ResetResources();
    ResetSimState();
    Cfg = TConfig{};
    ResetRunValues();
    ClearLoadErrors();
    RegisterInstructorEvents();
    draw_recorder::Bind();
    Cfg.Route = 1;
    Train.TravelDirection = 1;
    Train.HeadlightLevel = 0.5;
    Sim.DrawDistance = 750;
    Res.Font3D = 9;
    // Two straight tracks of 40 segments of 100 m along +X, track 2 4.1 m to the left.
    for (int t = 1; t <= 2; ++t) {
      auto& track = t == 1 ? World.Track1 : World.Track2;
      const float y = t == 1 ? 0.0f : 4.1f;
      for (int i = 1; i <= 40; ++i) {
        TTrackSegment& s = track.Append();
        s.X1 = (i - 1) * 100.0f, s.X2 = i * 100.0f, s.Y1 = s.Y2 = y;
        s.Prev = i == 1 ? TrackStart : i - 1;
        s.Next = i == 40 ? TrackEnd : i + 1;
        s.Radius = "0";
      }
    }
    HeadAt(50, 0, 1);
    Kind("tree", Tree, Tree + 10);
    Kind("lamp", Lamp, Lamp + 10, Lamp + 20);
    Kind("flashing", Flashing, Flashing + 10);
  }
  void TearDown() override {
    draw_recorder::Unbind();
    ResetGearTables();
    ResetWorldState();
  }

  static void HeadAt(double X, double Y, int32_t Segment) {
    if (Gear.Sections.Count() == 0) Gear.Sections.Append({});
    Gear.Sections[1].X = X;
    Gear.Sections[1].Y = Y;
    Gear.Sections[1].Heading = Cfg.Route == 2 ? 180 : 0;
    Train.TrackPos = Segment;
  }
  static void Kind(const char* Name, int32_t Model, int32_t Texture, int32_t Night = 0) {
    TObjectType& k = World.ObjectTypes.Append();
    k.Name = Name;
    k.Model = Model;
    k.Texture = Texture;
    k.NightTexture = Night;
  }
  // An object as the route map gives it: model and textures resolved by its kind.
  static TWorldObject& Placed(const char* Name, double X, double Y, const char* Tag = "") {
    AddWorldObject(Name, X, Y, 0, 0, 0);
    TWorldObject& o = World.WorldObjects.back();
    o.Model = static_cast<int16_t>(KindModel(Name));
    o.Texture = static_cast<int16_t>(KindTexture(Name));
    o.NightTexture = static_cast<int16_t>(KindNightTexture(Name));
    o.Tag = Tag;
    return o;
  }
  static std::vector<std::string> Frame() {
    Calls.clear();
    DrawWorld();
    return Calls;
  }
  // "kind x y" of the objects appended after the first Before.
  static std::vector<std::string> Appended(size_t Before) {
    std::vector<std::string> out;
    for (size_t i = Before; i < World.WorldObjects.size(); ++i) {
      const TWorldObject& o = World.WorldObjects[i];
      out.push_back(o.Name + " " + draw_recorder::Num(o.X) + " " + draw_recorder::Num(o.Y));
    }
    return out;
  }
};

TEST_F(WorldDraw, PlainObjectsWithinTheDrawDistanceByDayAndNight) {
  TWorldObject& near = Placed("tree", 150, 0);  // 100 m from the head at x = 50
  near.Z = 1;
  near.RotZ = 90;
  near.RotX = -2;
  Placed("lamp", 50, 749);   // just inside 750 m
  Placed("tree", 801, 0);    // 751 m
  Placed("tree", 650, 500);  // 781 m
  const V tree = {"Position3D 150 0 1", "RotateZ 90",        "RotateX -2",       "RotateY 0",
                  "Color3D 0xFFFFFFFF 254", "SetTexture 21", "DrawModel 11 1 0", "DeactiveLight -1",
                  "EndObj3D"};
  const V lamp = {"Position3D 50 749 0", "RotateZ 0",         "RotateX 0",        "RotateY 0",
                  "Color3D 0xFFFFFFFF 254", "SetTexture 22", "DrawModel 12 1 0", "DeactiveLight -1",
                  "EndObj3D"};
  auto scene = [](std::vector<V> Parts) {
    V all;
    for (const V& p : Parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  EXPECT_EQ(Frame(), scene({{"BeginObj3D"}, tree, {"BeginObj3D"}, lamp}));

  // At night the head's lamp lights the tree, which has no night texture; the lamp post has one.
  World.Night = 1;
  V treeNight = tree, lampNight = lamp;
  lampNight[5] = "SetTexture 32";
  EXPECT_EQ(Frame(), scene({{"BeginObj3D", "SetLight 0 50 0 3 0xFFFFFF 250 0.1"}, treeNight, {"BeginObj3D"},
                            lampNight}));

  // A weak computer's shorter distance is the init procedure's: it only changes the limit here.
  Sim.DrawDistance = 500;
  World.Night = 0;
  EXPECT_EQ(Only("DrawModel").size(), 2u);
  Frame();
  EXPECT_EQ(Only("DrawModel"), V{"DrawModel 11 1 0"});
}

// A missing model is kept as missing from frame to frame and looked up again only when more kinds
// come; its error is written once.
TEST_F(WorldDraw, AModelMissingByNameIsKeptReportedOnceAndFoundWhenItsKindComes) {
  TWorldObject& ghost = Placed("ghost", 60, 0);  // the kind comes with the scenario, later
  ghost.Texture = 0;
  Placed("", 70, 0);  // a nameless object draws nothing and reports nothing
  for (int frame = 0; frame < 3; ++frame) {
    Frame();
    EXPECT_EQ(Only("DrawModel"), (V{"DrawModel 0 1 0", "DrawModel 0 1 0"}));
  }
  EXPECT_THAT(LoadErrorList(), ElementsAre("не найдена модель ghost"));

  Kind("ghost", 13, 23);
  Frame();
  EXPECT_EQ(Only("DrawModel")[0], "DrawModel 13 1 0");
  EXPECT_EQ(Only("SetTexture")[0], "SetTexture 23");
  // Both are kept once found.
  EXPECT_EQ(World.WorldObjects[0].Model, 13);
  EXPECT_EQ(World.WorldObjects[0].Texture, 23);
  EXPECT_THAT(LoadErrorList(), ElementsAre("не найдена модель ghost"));
}

TEST_F(WorldDraw, SpecialNamesChooseModelAndFrame) {
  Kind("ukaz_ponab", 40, 0);
  Kind("signalistStop", 41, 0);
  Kind("ks2", 42, 0);
  Kind("puteec", 43, 0);
  Kind("road100", 44, 0);
  Kind("road_cross", 45, 0);
  Kind("1track1-2", 99, 0);  // turnouts draw their own model, never a kind's
  struct Case {
    const char* Name;
    int Route;
    int Crossover;
    int Event, EventState;  // event 0: none
    int Blink;
    uint8_t Whistle, Typhon;
    const char* Expected;
  };
  const Case cases[] = {
      {"ukaz_ponab", 1, 0, 15, 1, 0, 0, 0, "DrawModel 40 1 0"},
      {"ukaz_ponab", 1, 0, 15, 0, 0, 0, 0, "DrawModel 40 0 0"},
      {"1track1-2", 1, 0, 1, 1, 0, 0, 0, "DrawModel 50 1 0"},
      {"1track1-2", 1, 1, 1, 0, 0, 0, 0, "DrawModel 50 0 0"},
      {"1track1-2", 2, 0, 1, 1, 0, 0, 0, "DrawModel 50 1 0"},
      {"1track1-2", 2, 1, 1, 0, 0, 0, 0, "DrawModel 50 0 0"},
      {"1track1+2", 1, 0, 1, 1, 0, 0, 0, "DrawModel 50 0 0"},
      {"1track1+2", 1, 1, 1, 0, 0, 0, 0, "DrawModel 50 1 0"},
      {"1track1+2", 2, 1, 1, 0, 0, 0, 0, "DrawModel 50 1 0"},
      {"1track1+2", 2, 0, 1, 1, 0, 0, 0, "DrawModel 50 0 0"},
      {"1track2-1", 1, 1, 1, 0, 0, 0, 0, "DrawModel 50 1 0"},
      {"1track2-1", 1, 0, 1, 1, 0, 0, 0, "DrawModel 50 0 0"},
      {"1track2-1", 2, 0, 1, 1, 0, 0, 0, "DrawModel 50 0 0"},
      {"1track2-1", 2, 1, 1, 0, 0, 0, 0, "DrawModel 50 1 0"},
      {"1track2+1", 1, 1, 1, 1, 0, 0, 0, "DrawModel 50 0 0"},
      {"1track2+1", 1, 0, 1, 0, 0, 0, 0, "DrawModel 50 1 0"},
      {"1track2+1", 2, 0, 1, 1, 0, 0, 0, "DrawModel 50 1 0"},
      {"1track2+1", 2, 1, 1, 0, 0, 0, 0, "DrawModel 50 0 0"},
      {"2track2-2", 1, 1, 1, 1, 0, 0, 0, "DrawModel 50 0 0"},
      {"2track2+2", 2, 1, 1, 1, 0, 0, 0, "DrawModel 50 0 0"},
      {"signalistStop", 1, 0, 0, 0, 5, 0, 0, "DrawModel 41 5 0"},
      {"signalistStop", 1, 0, 0, 0, 8, 0, 0, "DrawModel 41 8 0"},
      // Event 54 is also a placing event, handled (and set back to 0) before the frame is chosen;
      // a state a reader left above 1 shows as the frame.
      {"ks2", 1, 0, 54, 0, 0, 0, 0, "DrawModel 42 0 0"},
      {"ks2", 1, 0, 54, 2, 0, 0, 0, "DrawModel 42 2 0"},
      {"puteec", 1, 0, 0, 0, 0, 0, 0, "DrawModel 43 0 0"},
      {"puteec", 1, 0, 0, 0, 0, 1, 0, "DrawModel 43 1 0"},
      {"puteec", 1, 0, 0, 0, 0, 0, 1, "DrawModel 43 1 0"},
      {"road100", 1, 0, 7, 1, 0, 0, 0, "DrawModel 44 1 0"},
      {"road_cross", 1, 0, 7, 0, 0, 0, 0, "DrawModel 45 0 0"},
      {"road_cross", 1, 0, 7, 1, 0, 0, 0, "DrawModel 45 1 0"},
      {"tree", 1, 0, 0, 0, 0, 0, 0, "DrawModel 11 1 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " route " + std::to_string(c.Route) + " crossover " +
                 std::to_string(c.Crossover) + " event " + std::to_string(c.Event) + "=" +
                 std::to_string(c.EventState));
    ClearWorldObjects();
    Cfg.Route = c.Route;
    World.TrackCrossover = static_cast<uint8_t>(c.Crossover);
    if (c.Event != 0) InstructorEventState(c.Event) = static_cast<int8_t>(c.EventState);
    Train.BlinkCounter = c.Blink;
    Train.WhistleOn = c.Whistle;
    Train.TyphonOn = c.Typhon;
    TWorldObject& o = Placed(c.Name, 60, 0);
    if (std::string(c.Name).find("track") != std::string::npos) o.Model = 50;
    Frame();
    ASSERT_FALSE(Only("DrawModel").empty());
    EXPECT_EQ(Only("DrawModel")[0], c.Expected);
    if (c.Event != 0) InstructorEventState(c.Event) = 0;
  }
}

TEST_F(WorldDraw, InscriptionsOnPostsAndPlates) {
  Kind("stolbik", 14, 24);
  Kind("piket", 15, 25);
  Kind("plate_blue", 16, 26);
  Placed("stolbik", 60, 0, "108");
  Placed("piket", 70, 0, "3");
  Placed("stolbik", 80, 0, "ab");  // not a number: no back text
  Placed("plate_blue", 90, 0, "ПК5");
  Frame();
  EXPECT_EQ(Only("Write3D"), (V{"Write3D 9 108", "Write3D 9 109", "Write3D 9 3", "Write3D 9 4", "Write3D 9 ab",
                                "Write3D 9 ПК5"}));
  // The calls of the kilometre post, from its model on: front text, then the back one turned round.
  const auto model = std::find(Calls.begin(), Calls.end(), "DrawModel 14 1 0");
  ASSERT_NE(model, Calls.end());
  EXPECT_EQ(V(model + 1, model + 20),
            (V{"BeginObj3D", "Position3D 0 -0.2 1.55", "RotateX -90", "Color3D 0x0 255", "Scale3D 0.45",
               "Write3D 9 108", "EndObj3D", "BeginObj3D", "Position3D 0 0.2 1.55", "RotateX -90", "RotateY 180",
               "Color3D 0x0 255", "Scale3D 0.45", "Write3D 9 109", "EndObj3D", "DeactiveLight -1", "EndObj3D",
               "BeginObj3D", "Position3D 70 0 0"}));
  // The blue plate: white, with the texture of the kind "flashing".
  const auto plate = std::find(Calls.begin(), Calls.end(), "Write3D 9 ПК5");
  EXPECT_EQ(V(plate - 6, plate),
            (V{"BeginObj3D", "Position3D 0 -0.1 2.1", "RotateX -90", "Color3D 0xFFFFFF 255", "SetTexture 70",
               "Scale3D 0.5"}));

  Cfg.WeakComputer = 1;
  Frame();
  EXPECT_EQ(Only("Write3D"), V{});
  EXPECT_EQ(Only("DrawModel").size(), 4u);
}

TEST_F(WorldDraw, EventsPlaceTheirObjectsAheadOfTheTrain) {
  for (const char* k : {"bad_track", "bad_track2", "opk_curvedR", "nachalo_board", "konec_board", "yellow_board",
                        "s_board1", "s_board2", "puteec", "prep_wagon", "prepTPdown", "TPdown", "TPup", "zaraza",
                        "signalistY", "signalistR", "signalistStop"})
    Kind(k, 30, 31);
  struct Case {
    const char* What;
    std::vector<int> Events;
    int Cars;
    int Route;
    int CurvedSegment;  // 0: none
    V Objects;          // "kind x y"
    bool Obstacle;
    double ObstacleX;
    int ObstacleSegment;
    bool Defect;
    double DefectX;
  };
  // Route 1: the head at x = 50 runs towards +X, the right is -Y; D(b) = cars x 25 + b.
  // Route 2: the head at x = 3050 on track 2 (y = 4.1) runs towards -X, the right is +Y.
  const Case cases[] = {
      {"3 with 20 cars: 500 + 1500 m", {3}, 20, 1, 0, {"bad_track 2050 0"}, true, 2050, 21, false, 0},
      {"4 with 10 cars: 250 + 750 m", {4}, 10, 1, 0, {"bad_track 1050 0"}, true, 1050, 11, false, 0},
      {"54 on straight track",
       {54},
       0,
       1,
       0,
       {"bad_track2 1050 0", "opk_curvedR 1050 0", "nachalo_board 950 -3", "konec_board 1150 -3"},
       false,
       0,
       0,
       true,
       1050},
      {"54 on a curve keeps the defect point but not the leaning mast",
       {54},
       0,
       1,
       11,
       {"bad_track2 1050 0", "nachalo_board 950 -3", "konec_board 1150 -3"},
       false,
       0,
       0,
       true,
       1050},
      {"55", {55}, 4, 1, 0, {"bad_track2 1150 0", "opk_curvedR 1150 0"}, false, 0, 0, true, 1150},
      {"65", {65}, 0, 1, 0, {"opk_curvedR 1050 0"}, false, 0, 0, false, 0},
      {"56 beside the track", {56}, 0, 1, 0, {"bad_track2 1050 5"}, false, 0, 0, false, 0},
      {"56 on a curve", {56}, 0, 1, 11, {}, false, 0, 0, false, 0},
      {"12, 13, 14",
       {12, 13, 14},
       0,
       1,
       0,
       {"yellow_board 1050 -3", "nachalo_board 1050 -3", "konec_board 1050 -3"},
       false,
       0,
       0,
       false,
       0},
      {"67 on route 1", {67}, 0, 1, 0, {"s_board1 1050 -3"}, false, 0, 0, false, 0},
      {"67 on route 2", {67}, 0, 2, 0, {"s_board2 2050 7.1"}, false, 0, 0, false, 0},
      {"13 on route 2 with 10 cars", {13}, 10, 2, 0, {"nachalo_board 1800 7.1"}, false, 0, 0, false, 0},
      {"8", {8}, 0, 1, 0, {"puteec 1050 0"}, false, 0, 0, false, 0},
      {"9", {9}, 0, 1, 0, {"puteec 1050 -3", "puteec 1055 -3"}, false, 0, 0, false, 0},
      {"10", {10}, 0, 1, 0, {"prep_wagon 1550 0"}, true, 1550, 16, false, 0},
      {"11", {11}, 0, 1, 0, {"prep_wagon 800 0"}, true, 800, 8, false, 0},
      {"44",
       {44},
       0,
       1,
       0,
       {"prepTPdown 1050 2.5", "TPdown 1350 2.5", "TPup 1550 2.5"},
       false,
       0,
       0,
       false,
       0},
      {"45", {45}, 0, 1, 0, {"TPdown 1050 2.5"}, false, 0, 0, false, 0},
      {"46", {46}, 0, 1, 0, {"TPup 1050 2.5"}, false, 0, 0, false, 0},
      {"51", {51}, 0, 1, 0, {"zaraza 1050 -3"}, false, 0, 0, false, 0},
      {"48", {48}, 0, 1, 0, {"signalistY 1050 -2"}, false, 0, 0, false, 0},
      {"49", {49}, 0, 1, 0, {"signalistR 1050 -2"}, false, 0, 0, false, 0},
      {"50", {50}, 0, 1, 0, {"signalistStop 1050 3"}, false, 0, 0, false, 0},
      {"the table's order, not the events'",
       {51, 3, 12},
       0,
       1,
       0,
       {"bad_track 1550 0", "yellow_board 1050 -3", "zaraza 1050 -3"},
       true,
       1550,
       16,
       false,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ClearWorldObjects();
    ResetObstacles();
    Cfg.Route = c.Route;
    RunValues.WagonsAmount = c.Cars;
    Train.TravelDirection = c.Route == 1 ? 1 : -1;
    if (c.Route == 1) {
      HeadAt(50, 0, 1);
    } else {
      HeadAt(3050, 4.1, 31);
    }
    for (auto& s : World.Track1) s.Radius = "0";
    for (auto& s : World.Track2) s.Radius = "0";
    if (c.CurvedSegment != 0) World.Track1[c.CurvedSegment].Radius = "750";
    Placed("tree", Gear.Sections[1].X + 10, Gear.Sections[1].Y);
    for (int e : c.Events) InstructorEventState(e) = 1;
    ApplyObjectEffects(0);
    EXPECT_EQ(Appended(1), c.Objects);
    for (int e : c.Events) EXPECT_EQ(InstructorEventState(e), 0) << e;
    EXPECT_EQ(Obstacles.ObstaclePlaced, c.Obstacle ? 1 : 0);
    if (c.Obstacle) {
      EXPECT_NEAR(Obstacles.ObstacleX, c.ObstacleX, 1e-3);
      EXPECT_NEAR(Obstacles.ObstacleY, 0, 1e-3);
      EXPECT_EQ(Obstacles.ObstacleSegment, c.ObstacleSegment);
    }
    EXPECT_EQ(Obstacles.TrackDefectPlaced, c.Defect ? 1 : 0);
    if (c.Defect) { EXPECT_NEAR(Obstacles.TrackDefectX, c.DefectX, 1e-3); }
  }
}

TEST_F(WorldDraw, EventChainsTakeOneEventAtATime) {
  for (const char* k : {"bad_track", "puteec", "prep_wagon", "TPdown", "TPup", "signalistR", "signalistStop"})
    Kind(k, 30, 31);
  Placed("tree", 60, 0);
  // Each chain handles its first event that is on; the later ones wait for the next call.
  for (int e : {3, 4, 9, 11, 45, 46, 49, 50}) InstructorEventState(e) = 1;
  const V calls[] = {
      {"bad_track 1550 0", "puteec 1050 -3", "puteec 1055 -3", "TPdown 1050 2.5", "signalistR 1050 -2"},
      {"bad_track 800 0", "prep_wagon 800 0", "TPup 1050 2.5", "signalistStop 1050 3"},
      {},
  };
  for (const V& expected : calls) {
    const size_t before = World.WorldObjects.size();
    ApplyObjectEffects(0);
    EXPECT_EQ(Appended(before), expected);
  }
  for (int e : {3, 4, 9, 11, 45, 46, 49, 50}) EXPECT_EQ(InstructorEventState(e), 0) << e;
}

// Within a frame each drawn object still takes the chain's next event: two events of one chain
// are both placed in the frame that draws two objects.
TEST_F(WorldDraw, AFrameTakesAChainsEventsObjectByObject) {
  Kind("bad_track", 30, 31);
  Placed("tree", 100, 0);
  Placed("tree", 110, 0);
  Placed("tree", 120, 0);
  InstructorEventState(3) = 1;
  InstructorEventState(4) = 1;
  Frame();
  ASSERT_EQ(World.WorldObjects.size(), 5u);
  EXPECT_EQ(World.WorldObjects[3].Name, "bad_track");
  EXPECT_EQ(World.WorldObjects[4].Name, "bad_track");
  EXPECT_EQ(InstructorEventState(3), 0);
  EXPECT_EQ(InstructorEventState(4), 0);
  InstructorEventState(12) = 1;  // switched on between frames: placed by the next one
  Kind("yellow_board", 30, 31);
  Frame();
  EXPECT_EQ(World.WorldObjects.back().Name, "yellow_board");
}

TEST_F(WorldDraw, EventsWaitForAnObjectInViewAndPlaceForTheNextFrame) {
  Kind("yellow_board", 30, 31);
  Placed("tree", 1000, 0);  // 950 m away: nothing is drawn
  InstructorEventState(12) = 1;
  Frame();
  EXPECT_EQ(World.WorldObjects.size(), 1u);
  EXPECT_EQ(InstructorEventState(12), 1);

  Placed("tree", 100, 0);
  Placed("tree", 110, 0);
  Frame();
  // Placed while the first object in view is drawn; the board is appended during the frame and
  // waits for the next one.
  ASSERT_EQ(World.WorldObjects.size(), 4u);
  EXPECT_EQ(World.WorldObjects[3].Name, "yellow_board");
  EXPECT_EQ(Only("DrawModel").size(), 2u);
  EXPECT_EQ(InstructorEventState(12), 0);
  Frame();
  EXPECT_EQ(Only("DrawModel").size(), 2u);  // 1000 m ahead of the head is beyond 750 m
  HeadAt(900, 0, 10);  // the far tree and the board (at 1050) in view, the near trees out of it
  Frame();
  EXPECT_EQ(Only("DrawModel"), (V{"DrawModel 11 1 0", "DrawModel 30 1 0"}));
}

TEST_F(WorldDraw, ContactWireSways) {
  Kind("wire_r", 17, 27);
  Kind("wire_l", 18, 28);
  Kind("wind", 19, 29);
  Placed("wire_r", 60, 0);
  Placed("wire_l", 70, 0);
  Placed("wind", 80, 0);  // "wi", but not a wire end letter of either route
  Train.CameraYaw = 90;   // looking along +Y: the sway runs along -X
  Train.Distance = 7.5;   // sin(7.5 pi / 15) = 1; sin(7.5 pi / 5) = -1
  auto positions = [&] {
    Frame();
    return Only("Position3D");
  };
  EXPECT_EQ(positions(), (V{"Position3D 60 0 0", "Position3D 70 0 0", "Position3D 80 0 0"}));

  // Event 2: every "wi" object 0.5 m across.
  InstructorEventState(2) = 1;
  EXPECT_EQ(positions(), (V{"Position3D 60 0 0", "Position3D -0.5 0 0", "Position3D 70 0 0",
                            "Position3D -0.5 0 0", "Position3D 80 0 0", "Position3D -0.5 0 0"}));
  EXPECT_EQ(InstructorEventState(2), 1);  // a lasting state, not a placing event
  InstructorEventState(2) = 0;

  // A burnt pantograph up: the route's own wire 0.25 m. One section: pantograph 2 of section 1.
  Gear.Sections[1].Pantograph2Position = 1.0;
  InstructorEventState(64) = 1;
  EXPECT_EQ(positions(), (V{"Position3D 60 0 0", "Position3D 0.25 0 0", "Position3D 70 0 0", "Position3D 80 0 0"}));
  Cfg.Route = 2;
  EXPECT_EQ(positions(), (V{"Position3D 60 0 0", "Position3D 70 0 0", "Position3D 0.25 0 0", "Position3D 80 0 0"}));
  Cfg.Route = 1;
  // Two sections: pantograph 1 of the last one counts, and it is down.
  Gear.Sections.Append({});
  EXPECT_EQ(positions(), (V{"Position3D 60 0 0", "Position3D 70 0 0", "Position3D 80 0 0"}));
  Gear.Sections[2].Pantograph1Position = 0.95;
  EXPECT_EQ(positions(), (V{"Position3D 60 0 0", "Position3D 0.25 0 0", "Position3D 70 0 0", "Position3D 80 0 0"}));
  // Event 63: pantograph 1 of section 1, at exactly 0.9 not yet.
  InstructorEventState(64) = 0;
  InstructorEventState(63) = 1;
  Gear.Sections[1].Pantograph1Position = 0.9;
  EXPECT_EQ(positions(), (V{"Position3D 60 0 0", "Position3D 70 0 0", "Position3D 80 0 0"}));
  Gear.Sections[1].Pantograph1Position = 0.91;
  EXPECT_EQ(positions(), (V{"Position3D 60 0 0", "Position3D 0.25 0 0", "Position3D 70 0 0", "Position3D 80 0 0"}));
}

// ---------------------------------------------------------------------------------------------
// Trains.

class TrainDraw : public WorldDraw {
 protected:
  void SetUp() override {
    WorldDraw::SetUp();
    for (int32_t w = 1; w <= MaxWagons; ++w) {
      TWagon& car = Traffic.Wagons[w];
      car.X = -25.0 * w;
      car.Heading = 0;
      car.Model = 70;
      car.Texture = 71;
      car.NightTexture = 72;
    }
  }
  static std::vector<std::string> Trains() {
    Calls.clear();
    DrawTrains();
    return Calls;
  }
};

TEST_F(TrainDraw, CarsWithTheirTexturesAndADerailedLastCar) {
  RunValues.WagonsAmount = 2;
  Traffic.Wagons[2].Pitch = 0.01;
  Train.Derailed = 1;
  EXPECT_EQ(Trains(), (V{"BeginObj3D", "Position3D -25 0 0", "RotateZ 90", "RotateX 0", "SetTexture 71",
                         "DrawModel 70 0 1", "EndObj3D", "BeginObj3D", "Position3D -50 0 0", "RotateZ 90",
                         "RotateZ 30", "RotateX -0.573", "SetTexture 71", "DrawModel 70 0 1", "EndObj3D"}));
  World.Night = 1;
  Trains();
  EXPECT_EQ(Only("SetTexture"), (V{"SetTexture 72", "SetTexture 72"}));
  EXPECT_EQ(Only("SetLight"), V{});  // the cars take no head light
}

TEST_F(TrainDraw, SecondSectionWithTheNightLight) {
  TSection& s2 = *Gear.Sections.Append({});
  s2.X = -20;
  s2.Heading = 10;
  s2.BodyModel = 80;
  s2.BodyTexture = 81;
  World.Night = 1;
  EXPECT_EQ(Trains(), (V{"BeginObj3D", "Position3D -20 0 0", "RotateZ 80", "RotateX 0",
                         "SetLight 0 50 0 3 0xFFFFFF 250 0.1", "SetTexture 81", "DrawModel 80 0 1",
                         "DeactiveLight -1", "EndObj3D"}));
}

TEST_F(TrainDraw, SparksOnTheFifthCarFromTheEnd) {
  InstructorEventState(EventTrainSparks) = 1;
  const struct {
    int Cars;
    int FrameCounter;
    const char* Sparks;  // nullptr: none
    int OnCar;
  } cases[] = {
      {12, 0, "DrawModel 60 0 1", 8}, {12, 5, "DrawModel 60 5 1", 8},  {12, 8, "DrawModel 60 8 1", 8},
      {12, 9, "DrawModel 60 1 1", 8}, {12, 40, "DrawModel 60 8 1", 8}, {5, 17, "DrawModel 60 1 1", 1},
      {4, 3, nullptr, 0},             {1, 3, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Cars) + " cars, frame counter " + std::to_string(c.FrameCounter));
    RunValues.WagonsAmount = c.Cars;
    Train.FrameCounter = c.FrameCounter;
    Trains();
    const V models = Only("DrawModel");
    if (c.Sparks == nullptr) {
      EXPECT_EQ(models.size(), static_cast<size_t>(c.Cars));
      continue;
    }
    ASSERT_EQ(models.size(), static_cast<size_t>(c.Cars + 1));
    EXPECT_EQ(models[static_cast<size_t>(c.OnCar)], c.Sparks);  // right after that car's body
    const auto at = std::find(Calls.begin(), Calls.end(), c.Sparks);
    EXPECT_EQ(V(at - 2, at), (V{"Position3D 0 0 0.5", "SetTexture 70"}));
  }
  InstructorEventState(EventTrainSparks) = 0;
  RunValues.WagonsAmount = 12;
  Trains();
  EXPECT_EQ(Only("DrawModel").size(), 12u);
}

TEST_F(TrainDraw, TrafficTrainShowsItsFirstVehicleAndTheOncomingTrainOnlyWhileItRuns) {
  RunValues.WagonsAmount = 0;
  TTrafficTrain& traffic = Traffic.TrafficTrain;
  traffic.VehicleCount = 3;
  for (int v = 1; v <= 3; ++v) {
    traffic.Vehicles[v].X = 1000.0 + 25 * v;
    traffic.Vehicles[v].Model = 90 + v;
    traffic.Vehicles[v].Texture = 95;
  }
  EXPECT_EQ(Trains(), (V{"BeginObj3D", "Position3D 1025 0 0", "RotateZ 90", "RotateX 0", "SetTexture 95",
                         "DrawModel 91 0 1", "EndObj3D"}));
  traffic.VehicleCount = 0;

  TTrafficTrain& oncoming = Traffic.OncomingTrain;
  oncoming.VehicleCount = 5;
  for (int v = 1; v <= 5; ++v) {
    TWagon& car = oncoming.Vehicles[v];
    car.X = 500.0 - 21 * v;
    car.Y = 4.1;
    car.Heading = 180;
    car.Model = 100 + v;
    car.Texture = 110;
    car.NightTexture = v == 1 ? 111 : 0;  // the others have none and keep the day texture
  }
  oncoming.Vehicles[2].Pantograph1 = {4.0f, 4.5f, 1.2f};
  oncoming.Vehicles[2].Pantograph2 = {-4.0f, 4.5f, 0.0f};  // down: not drawn
  for (int state : {0, 1}) {
    InstructorEventState(43) = static_cast<int8_t>(state);
    EXPECT_EQ(Trains(), V{}) << state;
  }
  InstructorEventState(43) = 2;
  InstructorEventState(42) = 1;
  World.Night = 1;
  Train.FrameCounter = 3;
  Trains();
  EXPECT_EQ(Only("SetTexture 11"), (V{"SetTexture 111", "SetTexture 110", "SetTexture 110", "SetTexture 110",
                                      "SetTexture 110"}));
  // Vehicle 2's pantograph (base model 20 of the common list), vehicle 3's sparks.
  Res.CommonModels.Reset();
  for (int i = 1; i <= 34; ++i) Res.CommonModels.Append() = static_cast<uint16_t>(200 + i);
  Trains();
  EXPECT_EQ(Only("DrawModel"), (V{"DrawModel 101 0 1", "DrawModel 102 0 1", "DrawModel 220 0 1",
                                  "DrawModel 221 0 1", "DrawModel 222 0 1", "DrawModel 223 0 1",
                                  "DrawModel 224 0 1", "DrawModel 225 0 1", "DrawModel 103 0 1",
                                  "DrawModel 60 3 1", "DrawModel 104 0 1", "DrawModel 105 0 1"}));
  const auto base = std::find(Calls.begin(), Calls.end(), "DrawModel 220 0 1");
  EXPECT_EQ(V(base - 5, base), (V{"BeginObj3D", "Position3D 0 4 4.5", "RotateZ 0", "Scale3D 1", "SetTexture 0"}));
}

}  // namespace
