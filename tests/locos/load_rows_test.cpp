// The shared registration rows and their walkers, each on a small table of its own: what lands in
// the registries, in which order, and which random draws and reseeds the walker makes for it.
#include "locos/common/load_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/pascal.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/fault_tables.h"
#include "core/gear_tables.h"
#include "tests/app/run_fixture.h"

namespace {

// Filled by RecordingLoad, emptied by the fixture's SetUp and read by the tests. Because a handle
// is a place in this list, equal handles in two registry records mean one load shared between
// them, and the list's size tells how many loads were made.
std::vector<std::string> Loaded;  // "<file> <colour key>", handle = its place in the list

// The size is taken after the push, so the first file gets handle 1 and 0 is never handed out: a
// picture slot that reads 0 was given no load. The key is recorded as a decimal number, so
// 0xFF0000 reads back as 16711680.
uint32_t RecordingLoad(const char* File, int32_t, int32_t Key) {
  Loaded.push_back(std::string(File) + " " + std::to_string(Key));
  return static_cast<uint32_t>(Loaded.size());
}

// Gives each test empty registries, the recording loader and a log of the random calls. Tests take
// the drawn values from that log and work out the expected state from them, so they do not depend
// on which numbers the seed happens to give.
class LoadRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_test::ResetEverything();
    run_test::BindNoOpEngine();
    // Installed after BindNoOpEngine, so that the recorder is the loader in force when the walkers
    // run.
    LoadTextureFromFile = RecordingLoad;
    // The list outlives a test; without this the handles of the next test would not start from 1
    // and the checks on exact handles and on the whole list would fail.
    Loaded.clear();
    SetRandomizeFixedSeed(true, 777);
    SetRandomLog(true);
  }
  // The log and the fixed seed are switches outside the fixture object, so they are put back here
  // or they would stay on for the tests that follow.
  void TearDown() override {
    SetRandomLog(false);
    SetRandomizeFixedSeed(false);
    run_test::UnbindEngine();
    run_test::ResetEverything();
  }
  // The draws since the last call: n of each draw, 0 for a reseed; and their results.
  static std::vector<int32_t> Draws(std::vector<int32_t>* Results = nullptr) {
    std::vector<int32_t> ns;
    for (const TRandomLogEntry& e : TakeRandomLog()) {
      // Results gets no entry for a reseed, so its indexes can fall behind those of the returned
      // list: for draws {20, 0, 5, 0} the result of the Random(5) is Results[1], not Results[2].
      ns.push_back(e.Reseed ? 0 : e.N);
      if (Results != nullptr && !e.Reseed) Results->push_back(e.Result);
    }
    return ns;
  }
};

// The key by which ChangedBy matches a change to a row. Keys need not be unique: the base table
// below has two rows of key 2.
int64_t FaultKey(const TFaultRow& R) { return R.Id; }

TEST(LoadRowsChanges, ReplaceByKeyInsertAfterAndChainFollowers) {
  constexpr TFaultRow base[] = {{1, 0}, {2, 0}, {2, 0}, {3, 0}};
  // A change led by 0 replaces the row that has its own row's key, and repeated ones take the rows
  // of that key in turn. Any other leading number is the key of the row to insert after. Since 30
  // is put in first, 31 can then follow it, giving 3, 30, 31.
  constexpr TChange<TFaultRow> changes[] = {
      {0, {2, 5}},   // the first row of key 2
      {0, {2, 6}},   // the second row of key 2
      {3, {30, 1}},  // after 3
      {30, {31, 1}}, // after the inserted 30
      {1, {10, 2}},  // after 1
  };
  const std::vector<TFaultRow> got = ChangedBy<TFaultRow>(base, changes, FaultKey);
  const std::vector<std::pair<int32_t, uint8_t>> expected = {{1, 0},  {10, 2}, {2, 5}, {2, 6},
                                                              {3, 0},  {30, 1}, {31, 1}};
  ASSERT_EQ(got.size(), expected.size());
  for (size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k].Id, expected[k].first) << k;
    EXPECT_EQ(got[k].Kind, expected[k].second) << k;
  }
  // With no changes the base comes through at its full length, both rows of key 2 included.
  EXPECT_EQ(ChangedBy<TFaultRow>(base, {}, FaultKey).size(), 4u);
}

TEST(LoadRowsPictures, AVariantFolderTakesTheBaseFoldersPictures) {
  // The first folder is the prefix looked for and the second what replaces it. A path outside the
  // first folder and an empty name come back as they are, and a default folder pair changes
  // nothing, even for a path in the base folder.
  const TPictureFolder variant = {"data\\base\\", "data\\variant\\"};
  EXPECT_EQ(PicturePath(variant, "data\\base\\a.bmp"), "data\\variant\\a.bmp");
  EXPECT_EQ(PicturePath(variant, "data\\loc\\b.bmp"), "data\\loc\\b.bmp");
  EXPECT_EQ(PicturePath(variant, ""), "");
  EXPECT_EQ(PicturePath({}, "data\\base\\a.bmp"), "data\\base\\a.bmp");
}

TEST_F(LoadRowsTest, ControlsTakeTheirStartsCopiesPicturesAndRedraws) {
  // Row 10 is the source of the copies, so it stands before 11, whose map {2, -1, 0} takes 10's
  // picture 2 for position 0, nothing for position 1 and picture 0 for position 2. Rows 14 and 15
  // carry a redraw: a Random(10) that gives 0 sets the second value, any other result the third.
  const TControlRow rows[] = {
      {10, 1, srFixed, 0, 'A', 2, 3, 5, 6, 0.5f, {"p0.bmp", "p1.bmp", "p2.bmp"}, -1},
      {11, 0, srRandom, 20, 0, 1, 3, 0, 0, 1.0f, {}, 0xFF0000, 10, {2, -1, 0}},
      {12, 0, srRandomOnOff, 20, 0, 1, 3, 0, 0, 1.0f},
      {13, 0, srFixed, 0, 0, 7, 3, 0, 0, 1.0f, {"e.bmp", "o.bmp"}, 0xFF0000, 0, {-1, -1, -1}, {}, true},
      {14, 0, srFixed, 0, 0, 1, 3, 0, 0, 1.0f, {}, 0xFF0000, 0, {-1, -1, -1}, {10, 0, 1}},
      {15, 0, srFixed, 0, 0, 1, 3, 0, 0, 1.0f, {}, 0xFF0000, 0, {-1, -1, -1}, {10, RedrawRandom2, 0}},
  };
  RegisterControls(rows, {}, raAfterRows);
  std::vector<int32_t> results;
  const std::vector<int32_t> draws = Draws(&results);
  // The starts before each call; the redraws once all stand, in row order (15's Random(2) only
  // when its Random(10) gave 0).
  const std::vector<int32_t> starts = {20, 20, 10, 10};
  // Fatal on purpose: the next line builds a range of four draws and would run past the end of a
  // shorter list.
  ASSERT_GE(draws.size(), starts.size());
  EXPECT_EQ(std::vector<int32_t>(draws.begin(), draws.begin() + 4), starts);
  // The fifth draw is there only when the fourth gave 0, which is also the only case in which the
  // last check of this test reads results[4].
  EXPECT_EQ(draws.size(), results[3] == 0 ? 5u : 4u);

  ASSERT_EQ(Cab.Switches.Count(), 6);
  const TSwitch& c10 = SwitchById(10);
  EXPECT_EQ(c10.Position, 1);
  EXPECT_EQ(c10.HotKey, 'A');
  EXPECT_EQ(c10.Page, 3);
  EXPECT_FLOAT_EQ(c10.Scale, 0.5f);
  EXPECT_EQ(Loaded[0], "p0.bmp -1");
  // Three files were loaded for this row in position order, so p2.bmp has handle 3. Row 11 copies
  // and loads nothing, which makes e.bmp 4 and o.bmp 5 for row 13.
  EXPECT_EQ(c10.Pictures[2], 3);
  const TSwitch& c11 = SwitchById(11);
  EXPECT_EQ(c11.Position, results[0] > 1 ? 1 : results[0]);  // the registry cuts it to Max
  EXPECT_EQ(c11.Pictures[0], c10.Pictures[2]);
  EXPECT_EQ(c11.Pictures[1], 0);
  EXPECT_EQ(c11.Pictures[2], c10.Pictures[0]);
  EXPECT_EQ(SwitchById(12).Position, results[1] > 0 ? 1 : 0);
  const TSwitch& c13 = SwitchById(13);
  // Two pictures cycle over positions 0 to Max, here 7: the even ones show handle 4, the odd ones
  // 5. Position 8 lies beyond Max and stays empty.
  for (int p = 0; p <= 7; ++p) EXPECT_EQ(c13.Pictures[p], p % 2 == 0 ? 4 : 5) << p;
  EXPECT_EQ(c13.Pictures[8], 0);
  EXPECT_EQ(SwitchById(14).Position, results[2] == 0 ? 0 : 1);
  EXPECT_EQ(SwitchById(15).Position, results[3] == 0 ? results[4] : 0);
}

TEST_F(LoadRowsTest, ARedrawOfEachRowFollowsItsOwnRegistration) {
  const TControlRow rows[] = {
      {1, 0, srFixed, 0, 0, 1, 3, 0, 0, 1.0f, {}, 0xFF0000, 0, {-1, -1, -1}, {10, 1, 0}},
      {2, 0, srRandom, 2, 0, 1, 3, 0, 0, 1.0f},
  };
  // With raEachRow the Random(10) of row 1 comes before the Random(2) that starts row 2. Under
  // raAfterRows the starts would come first, so the same rows would draw 2 and then 10, and with
  // one seed the controls could stand differently.
  RegisterControls(rows, {}, raEachRow);
  std::vector<int32_t> results;
  EXPECT_EQ(Draws(&results), (std::vector<int32_t>{10, 2}));
  EXPECT_EQ(SwitchById(1).Position, results[0] == 0 ? 1 : 0);
  EXPECT_EQ(SwitchById(2).Position, results[1]);
}

TEST_F(LoadRowsTest, IndicatorGroupsShareAndCopyPicturesByTheirRule) {
  // The five names of a group are for picture states -2 to 2, so "a-1.bmp" is state -1 and
  // "w2.bmp" state 2. The rows below name their group by its number counted from 1.
  const TIndicatorGroup groups[] = {
      {1, 0, 0, {nullptr, "a-1.bmp", "a0.bmp", nullptr, nullptr}, -1, irCopyPrevious, false, false},
      {0, 0, 0, {}, 0xFF0000, irBlinkerCopy, false, true, true},
      {0, 1, 1, {nullptr, "w-1.bmp", nullptr, nullptr, "w2.bmp"}, 0xFF0000, irOwnWires, false, false},
      {0, 1, 1, {nullptr, "av-1.bmp", nullptr, nullptr, "av2.bmp"}, 0xFF0000, irWiresThenCopy, true, false},
  };
  const TIndicatorRow rows[] = {
      {100, 2, 1, 1, 1.0f, 1}, {101, 2, 2, 2, 1.0f, 1, 5},  // group 1; 101 forced open by a draw
      {200, 2, 3, 3, 1.0f, 2, 20, 1}, {201, 2, 4, 4, 1.0f, 2},  // reseeds around the blinker copies
      {300, 3, 5, 5, 1.0f, 3}, {301, 3, 6, 6, 1.0f, 3},     // each its own wires
      {400, 3, 7, 7, 1.0f, 4}, {401, 3, 8, 8, 1.0f, 4},     // the first's wires, copied
  };
  // The folder prefix is just "a", which the names of group 4 ("av-1.bmp", "av2.bmp") also start
  // with. Only that group's base-folder flag keeps them from being moved, and the check on the
  // last load depends on it.
  RegisterIndicators(rows, groups, {"a", "moved\\a"});
  std::vector<int32_t> results;
  // The 5 is indicator 101's draw; the 20 is 200's, between the two reseeds of the blinker group.
  // The other rows draw nothing.
  EXPECT_EQ(Draws(&results), (std::vector<int32_t>{5, 0, 20, 0}));
  ASSERT_EQ(Cab.Indicators.Count(), 8);
  const auto& I = Cab.Indicators;
  EXPECT_EQ(Loaded[0], "moved\\a-1.bmp -1");  // the variant's folder
  EXPECT_EQ(I[1].CanSetOn, 1);
  EXPECT_EQ(I[2].Pictures[-1], I[1].Pictures[-1]);
  EXPECT_EQ(I[2].Pictures[0], I[1].Pictures[0]);
  EXPECT_EQ(I[2].UserState, results[0] == 0 ? 2 : 0);
  EXPECT_EQ(I[3].UserState, results[1] == 1 ? 2 : 0);  // its draw hits on 1
  // The blinker copy crosses states: the first of the group takes state 0 of the indicator before
  // it, here 101 of another group, as its own state -1. The next one copies state -1 from state
  // -1. Row order therefore decides the pictures.
  EXPECT_EQ(I[3].Pictures[-1], I[2].Pictures[0]);
  EXPECT_EQ(I[4].Pictures[-1], I[3].Pictures[-1]);
  EXPECT_NE(I[5].Pictures[-1], I[6].Pictures[-1]);
  // The wire groups load two files for four states: state 0 shares the picture of state 2, and
  // state 1 that of state -1.
  for (int i : {5, 6, 7, 8}) {
    EXPECT_EQ(I[i].Pictures[0], I[i].Pictures[2]) << i;
    EXPECT_EQ(I[i].Pictures[1], I[i].Pictures[-1]) << i;
  }
  EXPECT_EQ(I[8].Pictures[-1], I[7].Pictures[-1]);
  EXPECT_EQ(Loaded.back(), "av2.bmp 16711680");  // a base-folder group's names stand
  // Two loads for group 1, none for the blinkers, two for each of 300 and 301, and two for group
  // 4, whose second row copies: 2 + 0 + 4 + 2 = 8.
  EXPECT_EQ(Loaded.size(), 8u);
}

TEST_F(LoadRowsTest, DoorsDrawTheirStartsAndTakeThePreviousPicture) {
  // A row led by true draws Random(20) and starts open only on 0; one led by false starts shut
  // without a draw. The empty name reuses the picture of the door before it, so three doors make
  // two loads and two draws.
  const TDoorRow rows[] = {
      {true, 4, 0, 0, 10, 10, 0, 0, "d1.bmp"},
      {false, 4, 10, 0, 20, 10, 0, 1, ""},
      {true, 5, 0, 0, 10, 10, 0, 0, "d2.bmp", 0xFF0000},
  };
  RegisterDoors(rows, {});
  std::vector<int32_t> results;
  EXPECT_EQ(Draws(&results), (std::vector<int32_t>{20, 20}));
  ASSERT_EQ(Cab.Doors.Count(), 3);
  EXPECT_EQ(Cab.Doors[1].Closed, results[0] == 0 ? 0 : 1);
  EXPECT_EQ(Cab.Doors[2].Closed, 1);
  EXPECT_EQ(Cab.Doors[2].Picture, Cab.Doors[1].Picture);
  EXPECT_EQ(Cab.Doors[2].HingeSide, 1);
  EXPECT_EQ(Loaded, (std::vector<std::string>{"d1.bmp -1", "d2.bmp 16711680"}));
}

TEST_F(LoadRowsTest, TerminalsByGridRowsAndSwapGroups) {
  constexpr int16_t xs[] = {1, 2}, ys[] = {10, 20, 30};
  constexpr int32_t wires[] = {11, 12, 13, 21, 22, 23};
  const TTerminalGrid grid = {8, 9, xs, ys, wires};
  const TTerminalRow rows[] = {{5, 5, 50, 4, 6}, {6, 6, 60, 4, 6, 20}};
  constexpr int16_t sx[] = {7, 8}, sy[] = {7, 8};
  constexpr int32_t plain[] = {70, 80}, swapped[] = {80, 70};
  const TSwapGroup swap = {5, 7, sx, sy, plain, swapped, true, srAlwaysAfter};
  // One run registers its grid first, then the single rows, then the swap group: 6 + 2 + 2 = 10
  // terminals. The registry is counted from 1, so the single rows are at 7 and 8 and the swap
  // group at 9 and 10.
  const TTerminalRun runs[] = {{&grid, rows, &swap}};
  RegisterTerminals(runs);
  std::vector<int32_t> results;
  // The 20 belongs to the second single row, which loses its wire when the draw is 0. The swap
  // group then reseeds, draws Random(5), takes the swapped wires only on a 3, and reseeds again
  // whether it swapped or not.
  EXPECT_EQ(Draws(&results), (std::vector<int32_t>{20, 0, 5, 0}));
  ASSERT_EQ(Cab.Terminals.Count(), 10);
  const int32_t order[] = {11, 12, 13, 21, 22, 23};  // column after column
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Cab.Terminals[k + 1].WireId, order[k]) << k;
  // Each column has three points, so terminal 4 is the first of the second column: x = 2 and y
  // back at 10.
  EXPECT_EQ(Cab.Terminals[4].X, 2);
  EXPECT_EQ(Cab.Terminals[4].Y, 10);
  EXPECT_EQ(Cab.Terminals[7].WireId, 50);
  EXPECT_EQ(Cab.Terminals[8].WireId, results[0] == 0 ? 0 : 60);
  EXPECT_EQ(Cab.Terminals[9].WireId, results[1] == 3 ? 80 : 70);
  EXPECT_EQ(Cab.Terminals[10].Page, 5);
}

// A breaker may name no element: it registers, and the element table, the zero record included,
// is left as it was.
TEST_F(LoadRowsTest, BreakersDrawTheirStartsAndOneWithoutElementWritesNone) {
  AddCircuitElement(1, 0, 0, 1, 0, 0, 0, 0);
  // Taken before the breakers register, because 4242 has no element: a write made for it through a
  // failed lookup could land in the zero record, and only a comparison with the earlier value
  // would show that.
  const uint8_t zeroWeight = Circuit.Elements[0].LoadWeight;
  const TBreakerRow rows[] = {{1, 3, 10, 20, 2, 0.5f, 20}, {4242, 3, 30, 20, 3, 0.5f, 0}};
  RegisterBreakers(rows);
  std::vector<int32_t> results;
  // Only the first row ends in a draw range. The second ends in 0, so it draws nothing and starts
  // off.
  EXPECT_EQ(Draws(&results), (std::vector<int32_t>{20}));
  ASSERT_EQ(Cab.Breakers.Count(), 2);
  EXPECT_EQ(BreakerById(1).On, results[0] > 0 ? 1 : 0);
  EXPECT_EQ(BreakerById(4242).On, 0);
  EXPECT_EQ(BreakerById(4242).Kind, 3);
  EXPECT_EQ(ElementById(1).LoadWeight, 100);
  EXPECT_EQ(Circuit.Elements[0].LoadWeight, zeroWeight);
}

TEST_F(LoadRowsTest, RunningGearDrawsJustBeforeEachCall) {
  AddSection(2, 0, 0, 0, 0, 0, 0);
  const TBogieRow bogies[] = {{10, 20, 2, 1, 800, 100, 1901}, {30, 20, 2, 1, 0, 0, 0}};
  RegisterBogies(bogies, "bogie.bmp");
  const TWheelsetRow wheelsets[] = {{1, 2, 1200, 5, -6, 17, 1, 100}, {3, 2, 600, 7, 8, 17, 2}};
  RegisterWheelsets(wheelsets, {880, "wheel.bmp", 0.5}, {});
  const THandBrakeRow brakes[] = {{1, 5, 6, 3, "r.bmp", "a.bmp"}, {2, 7, 8, 0, nullptr, nullptr}};
  RegisterHandBrakes(brakes, {});
  const TMachineRow machines[] = {{5, 0, 0, 9, 9, 2.0f, 1.0f, 22}, {7, 1, 1, 8, 8, 0.0f, 0.0f, 0, 2}};
  RegisterMachines(machines);
  std::vector<int32_t> results;
  // Read once after all four walkers, so it checks the order across them too: the first bogie, the
  // first wheelset, the first hand brake. Rows with a range of 0 draw nothing, and neither do the
  // machines.
  EXPECT_EQ(Draws(&results), (std::vector<int32_t>{100, 100, 3}));
  // The draw is added to the row's base value: 800 with a Random(100) gives 800 to 899, and the
  // wheelset's 1200 gives 1200 to 1299 in the same way.
  EXPECT_EQ(Gear.Bogies[1].Threshold, 800 + results[0]);
  EXPECT_EQ(Gear.Bogies[1].VoltageRelay, 1901);
  EXPECT_EQ(Gear.Bogies[2].Threshold, 0);
  EXPECT_EQ(Gear.Bogies[2].Picture, Gear.Bogies[1].Picture);
  EXPECT_EQ(Gear.Wheelsets[1].OverloadCurrent, 1200 + results[1]);
  EXPECT_EQ(Gear.Wheelsets[1].MotorType, 880);
  EXPECT_EQ(Gear.Wheelsets[1].OverloadElement, -6);
  EXPECT_EQ(Gear.Wheelsets[2].OverloadCurrent, 600);
  EXPECT_EQ(Gear.Wheelsets[2].Picture, Gear.Wheelsets[1].Picture);
  // A hand brake is applied when its draw is 0, the reverse of a breaker, which is on for any draw
  // but 0. A range of 0 means applied without a draw, and null picture names take the pictures of
  // the brake before.
  EXPECT_EQ(Gear.HandBrakes[1].Applied, results[2] == 0 ? 1 : 0);
  EXPECT_EQ(Gear.HandBrakes[2].Applied, 1);
  EXPECT_EQ(Gear.HandBrakes[2].Pictures[1], Gear.HandBrakes[1].Pictures[1]);
  EXPECT_EQ(Loaded, (std::vector<std::string>{"bogie.bmp 16711680", "wheel.bmp 16711680", "r.bmp -1", "a.bmp -1"}));
  ASSERT_EQ(Cab.Machines.Count(), 2);
  EXPECT_EQ(Cab.Machines[1].Page, 1);
  EXPECT_EQ(Cab.Machines[2].Page, 2);
}

TEST_F(LoadRowsTest, AirRowsStartAndSwitchAsTheyAreWritten) {
  const TVolumeRow volumes[] = {{1, 20.0f, 5.0f}, {2, 10.0f, 0.0f, 22, 3.5f}, {3, 40.0f, 4.0f, 23, 0.0f, 0.6f}};
  RegisterVolumes(volumes);
  // The third field tells how the second is used: 0 takes it as the starting position, 1 draws
  // Random of it, and -1 takes the draw with its sign turned. In the last case a draw of 1 opens
  // the cock, while a 9 gives -9 and leaves it closed.
  const TCockRow cocks[] = {{1, 1, 0, 0, 1, 0, 0, 1.0f}, {2, 10, 1, 1, 1, 0, 0, 1.0f}, {3, 10, -1, 0, 1, 0, 0, 1.0f}};
  RegisterCocks(cocks);
  const TValveRow valves[] = {{50, 1, 2, 3, 4, 5, 45, 0.8f}};
  RegisterValves(valves);
  std::vector<int32_t> results;
  EXPECT_EQ(Draws(&results), (std::vector<int32_t>{10, 10}));
  EXPECT_EQ(VolumeById(1).SwitchElement, 0);
  EXPECT_EQ(VolumeById(2).SwitchElement, 22);
  EXPECT_FLOAT_EQ(VolumeById(2).OnPressure, 3.5f);
  EXPECT_FLOAT_EQ(VolumeById(2).OffPressure, 0.0f);
  EXPECT_FLOAT_EQ(VolumeById(3).OffPressure, 0.6f);
  EXPECT_EQ(CockById(1).Position, 1);
  EXPECT_EQ(CockById(2).Position, results[0] > 0 ? 1 : 0);
  EXPECT_EQ(CockById(3).Position, results[1] == 1 ? 1 : 0);  // minus Random(n): -1 opens it
  EXPECT_EQ(CockById(2).Kind, 1);
  ASSERT_EQ(Air.AirPipes.Count(), 1);
  EXPECT_EQ(Air.AirPipes[1].Id, 50);
}

// A valve's own volume takes the row's pressure switch (a refused valve writes none); a grid whose
// wires end early leaves the rest of its last column empty; a control cycles copied pictures too.
TEST_F(LoadRowsTest, ValveSwitchesShortGridsAndCycledCopies) {
  // The first row has a negative id, yet its volume is found under 60. The last id is refused, and
  // its switch 77 must not reach the zero record either.
  const TValveRow valves[] = {{-60, 1, 0, 0, 0, 0, 0, 1.0f, 66, 2.0f}, {70, 1, 0, 0, 0, 0, 0, 1.0f},
                              {300000, 1, 0, 0, 0, 0, 0, 1.0f, 77, 2.0f}};
  RegisterValves(valves);
  EXPECT_EQ(VolumeById(60).SwitchElement, 66);
  EXPECT_FLOAT_EQ(VolumeById(60).OnPressure, 2.0f);
  EXPECT_EQ(VolumeById(70).SwitchElement, 0);
  EXPECT_EQ(Air.AirVolumes[0].SwitchElement, 0);  // the refused valve's switch went nowhere

  constexpr int16_t xs[] = {1, 2}, ys[] = {10, 20, 30};
  // Four wires for six grid points: the first column is full and the second gets only its top
  // point, so four terminals are registered and none with an empty wire.
  constexpr int32_t wires[] = {11, 12, 13, 21};
  const TTerminalGrid grid = {8, 9, xs, ys, wires};
  const TTerminalRun runs[] = {{&grid, {}, nullptr}};
  RegisterTerminals(runs);
  ASSERT_EQ(Cab.Terminals.Count(), 4);
  EXPECT_EQ(Cab.Terminals[4].X, 2);
  EXPECT_EQ(Cab.Terminals[4].Y, 10);
  EXPECT_EQ(Cab.Terminals[4].WireId, 21);

  const TControlRow controls[] = {
      {.Id = 1, .Max = 4, .Page = 1, .Pictures = {"a.bmp", "b.bmp"}, .CyclePictures = true},
      {.Id = 2, .Max = 4, .Page = 1, .CopyFrom = 1, .CopyMap = {0, 1, -1}, .CyclePictures = true},
  };
  RegisterControls(controls, {}, raEachRow);
  for (int p = 0; p <= 4; ++p) {
    EXPECT_EQ(SwitchById(2).Pictures[p], SwitchById(1).Pictures[p % 2]) << p;
    // Without this the comparison above would also pass if both controls had no pictures at all, 0
    // being equal to 0.
    EXPECT_NE(SwitchById(2).Pictures[p], 0) << p;
  }
}

TEST_F(LoadRowsTest, PagesMachinesAndFaultsRegisterInOrder) {
  const TPageRow pages[] = {{0, 0, 0, 0, "plan.bmp", ""}, {1, 2, 3, 4, "", "page two"}};
  RegisterWalkPages(pages, {});
  // The name is a stem to which the frame numbers 1 to 3 and ".bmp" are added. An empty stem takes
  // the frames of the machine before it, so two machines make three loads.
  const TAuxMachineRow machines[] = {{5, 1, 1, 2, "fan", 1.0f}, {6, 2, 2, 2, "", 0.5f, 128}};
  RegisterAuxMachines(machines, {});
  const TFaultRow faults[] = {{5, 0}, {6, 2}};
  RegisterFaults(faults);
  // The list would hold a 0 for a reseed, so an empty one shows that these three walkers neither
  // draw nor reseed and leave the random sequence where it was.
  EXPECT_TRUE(Draws().empty());
  ASSERT_EQ(Cab.WalkPages.Count(), 2);
  EXPECT_EQ(Cab.WalkPages[1].ParentPage, 0);
  EXPECT_EQ(Cab.WalkPages[2].ParentPage, 1);
  EXPECT_EQ(Cab.WalkPages[2].Picture, Cab.WalkPages[1].Picture);
  EXPECT_EQ(Cab.WalkPages[2].HotX2, 3);
  ASSERT_EQ(Cab.AuxMachines.Count(), 2);
  EXPECT_EQ(Cab.AuxMachines[2].Frames[3], Cab.AuxMachines[1].Frames[3]);
  EXPECT_EQ(Cab.AuxMachines[2].Alpha, 128);
  EXPECT_EQ(Loaded, (std::vector<std::string>{"plan.bmp -1", "fan1.bmp 16711680", "fan2.bmp 16711680",
                                              "fan3.bmp 16711680"}));
  ASSERT_EQ(Faults.FaultCandidates.Count(), 2);
  EXPECT_EQ(Faults.FaultCandidates[2].Id, 6);
}

}  // namespace
