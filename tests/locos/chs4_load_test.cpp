// The ChS4's load on the no-op engine: every registry it fills, its random starts against the
// draw log, the pictures its records share and where it looks for the cab files.
#include "locos/chs4/chs4_load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/pascal.h"
#include "core/cab_controls.h"
#include "locos/chs4/chs4_hooks.h"
#include "locos/chs4/chs4_state.h"
#include "tests/app/run_fixture.h"
#include "tests/devices/sound_recorder.h"
#include "tests/locos/chs4_fixture.h"

namespace {

using loco_test::Loaded;
using loco_test::TerminalsOnPage;
using Chs4LoadTest = loco_test::TModelLoadTest<chs4_test::TChs4>;

// Checks the whole result of one load: first how many records each registry got, then values at
// chosen records. The registries count from 1, so Cab.Terminals[418] is the last of 418 records,
// and the checks by index also pin the order in which the load appends them.
TEST_F(Chs4LoadTest, RegistriesHoldTheModelsCountsAndFixedStarts) {
  Chs4Load();
  EXPECT_EQ(Cab.Switches.Count(), 35);
  EXPECT_EQ(Cab.WalkPages.Count(), 24);
  EXPECT_EQ(Cab.AuxMachines.Count(), 11);
  EXPECT_EQ(Cab.Indicators.Count(), 63);
  EXPECT_EQ(Cab.Doors.Count(), 13);
  EXPECT_EQ(Cab.Breakers.Count(), 50);
  EXPECT_EQ(Cab.Machines.Count(), 19);
  EXPECT_EQ(Cab.Gauges.Count(), 10);
  EXPECT_EQ(Air.Cocks.Count(), 37);
  EXPECT_EQ(Air.AirPipes.Count(), 14);
  EXPECT_EQ(Air.AirVolumes.Count(), 32);  // 18 volumes and the 14 valves' own
  EXPECT_EQ(Faults.FaultCandidates.Count(), 103);
  EXPECT_EQ(Gear.Sections.Count(), 1);
  EXPECT_EQ(Gear.Bogies.Count(), 2);
  EXPECT_EQ(Gear.Wheelsets.Count(), 6);
  EXPECT_EQ(Gear.HandBrakes.Count(), 2);
  EXPECT_EQ(Circuit.SchemePages.Count(), 2);
  EXPECT_EQ(Res.CabModels.Count(), 1);
  EXPECT_EQ(Res.CabTextures.Count(), 8);

  // The six pages below add up to this total, 144 + 114 + 76 + 37 + 31 + 16 = 418, so no terminal
  // lies on any other page.
  EXPECT_EQ(Cab.Terminals.Count(), 418);
  const std::map<int, int32_t> perPage = {{8, 144}, {3, 114}, {12, 76}, {5, 37}, {4, 31}, {11, 16}};
  for (const auto& [page, count] : perPage) EXPECT_EQ(TerminalsOnPage(page), count) << "page " << page;
  EXPECT_EQ(Cab.Terminals[1].X, 36);  // the page-8 grid, column by column
  EXPECT_EQ(Cab.Terminals[2].Y, 94);
  // Index 13 opening column 2 means twelve rows to a column, so the 144 terminals of page 8 make
  // twelve such columns.
  EXPECT_EQ(Cab.Terminals[13].WireId, 333);  // column 2, row 1
  EXPECT_EQ(Cab.Terminals[418].WireId, 8501);
  EXPECT_EQ(Cab.Terminals[418].X, 311);

  // Fixed starts.
  for (int32_t id : {9712, 9721, 9931, 9932}) EXPECT_EQ(CockById(id).Position, 0) << id;
  for (int32_t id : {9771, 10011}) EXPECT_EQ(CockById(id).Position, 1) << id;
  EXPECT_EQ(Air.Cocks[1].Id, 9712);  // the train end cock
  EXPECT_EQ(BreakerById(8010).On, 0);
  for (int32_t id : {2720, 2730, 2740, 2750, 2760, 2770, 2780, 2790, 2800, 2960, 2980, 3000, 3020,
                     3030, 3040, 4090, 4100, 6020, 6040, 6270, 6280, 6290, 8000})
    EXPECT_EQ(BreakerById(id).On, 0) << id;
  EXPECT_EQ(ElementById(6).Closed, 0);
  // Building the netlist leaves GroundId at 0, as the netlist tests show, so this value is set by
  // the load after the links are registered.
  EXPECT_EQ(Circuit.GroundId, 999);
  EXPECT_DOUBLE_EQ(Train.ControlVoltmeter, 50.0);
  EXPECT_EQ(View.DefaultViewYaw, -280);
  EXPECT_DOUBLE_EQ(View.DefaultEyeXWide, 0.15);
  EXPECT_EQ(CabControls.ReturnToCabArea.Top, 310);
  EXPECT_EQ(CabControls.ReturnToCabArea.Right, 82);
  EXPECT_EQ(CabControls.StepOutArea.Left, 127);
  EXPECT_EQ(CabControls.StepOutArea.Bottom, 453);
  EXPECT_EQ(Sounds.SoundState[21], 1);

  // The section and the running gear.
  const TSection& s = Gear.Sections[1];
  // These three numbers name netlist elements, not cab records: the netlist tests pass the same 6,
  // 809 and 80312 to AddSection, so a renumbered element has to change in both places.
  EXPECT_EQ(s.FeedElement, 6);
  EXPECT_EQ(s.BatteryElement, 809);
  EXPECT_EQ(s.ChargerElement, 80312);
  EXPECT_FLOAT_EQ(s.BatteryCapacity, 5'760'000.0f);
  EXPECT_EQ(s.Pantograph1Volume, 3980);
  EXPECT_EQ(s.Pantograph2Volume, 3990);
  EXPECT_EQ(s.Pantograph2X, 757);
  EXPECT_FLOAT_EQ(s.Pantograph1Scale, 2.0f);
  EXPECT_FLOAT_EQ(s.TapPosition, 0.25f);
  // The threshold is 680 plus Random(100), so 680 + 0 and 680 + 99 = 779 are its limits; the
  // random-start test checks the exact sum for bogie 1.
  for (int b = 1; b <= 2; ++b) {
    EXPECT_GE(Gear.Bogies[b].Threshold, 680);
    EXPECT_LE(Gear.Bogies[b].Threshold, 779);
  }
  EXPECT_EQ(Gear.Bogies[2].VoltageRelay, 191);
  EXPECT_EQ(Gear.Wheelsets[6].OverloadElement, 250212);
  EXPECT_EQ(Gear.Wheelsets[4].BrakeCylinder, 9116);
  EXPECT_EQ(Gear.WheelsetHandBrake[6], 2);

  // Pressure switches: written right after their volumes, no upper limit.
  const struct {
    int32_t Volume, Element;
    float On;
  } switches[] = {{377, 37712, 3.8f}, {906, 63, 6.9f}, {6, 6, 2.0f}};
  for (const auto& w : switches) {
    EXPECT_EQ(VolumeById(w.Volume).SwitchElement, w.Element);
    EXPECT_FLOAT_EQ(VolumeById(w.Volume).OnPressure, w.On);
    EXPECT_FLOAT_EQ(VolumeById(w.Volume).OffPressure, 0.0f);
  }
  EXPECT_FLOAT_EQ(VolumeById(902).Pressure, 9.0f);
  EXPECT_FLOAT_EQ(VolumeById(3980).Volume, 1.0f);
  EXPECT_EQ(Faults.FaultCandidates[7].Id, 1511910);
  EXPECT_EQ(Faults.FaultCandidates[7].Kind, tkShort);
  EXPECT_EQ(Faults.FaultCandidates[100].Kind, tkLeak);  // 9116
}

TEST_F(Chs4LoadTest, NoAirEmptiesTheEighteenVolumesAndWeakComputerOnlyDropsTheSheets) {
  Cfg.NoAir = 1;
  Cfg.WeakComputer = 1;
  Chs4Load();
  for (int32_t id : {377, 902, 9041, 9111, 903, 906, 9171, 9091, 6})
    EXPECT_FLOAT_EQ(VolumeById(id).Pressure, 0.0f) << id;
  EXPECT_EQ(Circuit.SchemePages.Count(), 0);
  EXPECT_GT(Circuit.HoverAreas.Count(), 0);  // the netlist's hover areas stay
  EXPECT_EQ(Cab.Switches.Count(), 35);
  EXPECT_EQ(Cab.Terminals.Count(), 418);
  EXPECT_EQ(Cab.WalkPages.Count(), 24);
}

// The draws in the order the load takes them, each reseed marked 0.
std::vector<int32_t> DrawOrder(const std::vector<TRandomLogEntry>& Log) {
  std::vector<int32_t> ns;
  for (const TRandomLogEntry& e : Log) ns.push_back(e.Reseed ? 0 : e.N);
  return ns;
}

// Pins the sequence of random calls, since a draw added, dropped or moved shifts the later results
// taken from the same reseed. The expected list is put together in load order and compared from
// the third log entry on.
TEST_F(Chs4LoadTest, DrawsAndReseedsComeInTheirOrder) {
  SetRandomLog(true);
  Chs4Load();
  const std::vector<TRandomLogEntry> log = TakeRandomLog();
  ASSERT_GE(log.size(), 2u);
  EXPECT_TRUE(log[0].Reseed);  // the netlist's reseed and its one draw
  EXPECT_FALSE(log[1].Reseed);
  // The 31 draws after this reseed and the six cocks with a fixed start, 9712, 9721, 9931, 9932,
  // 9771 and 10011, make up the 37 cocks of the registry.
  std::vector<int32_t> expected = {0};  // the pneumatics reseed
  // Cocks 9713 .. 9951 with a random start.
  for (int n : {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 20, 20,
                20, 10, 20, 10, 10, 10, 10, 20, 20, 10})
    expected.push_back(n);
  // Breakers with a random start: twenty of Random(20) up to 6030, then 6050 .. 8300.
  for (int k = 0; k < 20; ++k) expected.push_back(20);
  // Twenty and these six are 26 random breakers; with the 24 that the first test finds fixed at 0
  // they make the 50 of the registry.
  for (int n : {10, 20, 20, 10, 20, 20}) expected.push_back(n);
  for (int g = 0; g < 4; ++g) expected.insert(expected.end(), {0, 5});  // swap groups
  expected.insert(expected.end(), {0, 20, 20, 20, 20, 10});  // step 6; 8191, 201, 35, 36; 330
  const std::vector<int32_t> got = DrawOrder(log);
  // Two skipped entries and the 72 listed so far give at = 74, so log[73] is the draw for 330.
  // Only a 0 there brings a second draw, Random(2), which is why the length of the list depends on
  // the seed.
  size_t at = 2 + expected.size();
  if (log[at - 1].Result == 0) {  // 330's Random(10) gave 0: its Random(2)
    expected.push_back(2);
    ++at;
  }
  expected.insert(expected.end(), {10, 0, 2, 20});  // 8191; reseed; 8193, 1503
  for (int k = 0; k < 6; ++k) expected.push_back(20);  // motor disconnector indicators
  expected.insert(expected.end(), {20, 20});            // controls 31, 32
  for (int k = 0; k < 5; ++k) expected.push_back(20);  // doors 1, 2, 4, 5, 13
  expected.insert(expected.end(), {100, 100, 0, 3, 3});  // bogies; reseed; hand brakes
  const std::vector<int32_t> rest(got.begin() + 2, got.end());
  EXPECT_EQ(rest.size(), expected.size());
  for (size_t k = 0; k < std::min(rest.size(), expected.size()); ++k)
    ASSERT_EQ(rest[k], expected[k]) << "draw " << k;
}

// Across seeds, each random start follows its rule from the value the log shows was drawn.
TEST_F(Chs4LoadTest, RandomStartsFollowTheirDraws) {
  // Sixty seeds: enough for 330's second draw and the rarer branches to come up.
  for (uint32_t seed = 1; seed <= 60 * 7919; seed += 7919) {
    run_test::ResetEverything();
    SetRandomizeFixedSeed(true, seed);
    SetRandomLog(true);
    Chs4Load();
    const std::vector<TRandomLogEntry> log = TakeRandomLog();
    // The groups by index: 0 the netlist, 1 the pneumatics, 2 to 5 the swap groups, 6 the controls
    // from 8191 to 330 with 8191's last draw, 7 from control 8193 to the bogies, 8 the hand
    // brakes. The first log entry must be a reseed, or back() would have no group to add to.
    std::vector<std::vector<int32_t>> afterReseed;  // the draws after each reseed
    for (const TRandomLogEntry& e : log) {
      if (e.Reseed)
        afterReseed.emplace_back();
      else
        afterReseed.back().push_back(e.Result);
    }
    ASSERT_EQ(afterReseed.size(), 9u) << seed;
    const std::vector<int32_t>& cocks = afterReseed[1];
    EXPECT_EQ(CockById(9713).Position, cocks[0] == 1 ? 1 : 0) << seed;  // minus Random(10)
    EXPECT_EQ(CockById(983).Position, cocks[1] > 0 ? 1 : 0) << seed;    // Random(10)
    for (int g = 0; g < 4; ++g) {
      // Random(5) swaps the group on a 3 only, one draw in five. In the first group terminal 357
      // then carries wire 320 instead of 551.
      const int32_t first = afterReseed[2 + g][0];
      const TTerminal& t = Cab.Terminals[g == 0 ? 357 : g == 1 ? 391 : g == 2 ? 409 : 412];
      const int32_t plain[] = {551, 816, 482, 835}, swapped[] = {320, 817, 484, 397};
      EXPECT_EQ(t.WireId, first == 3 ? swapped[g] : plain[g]) << seed << " group " << g + 1;
    }
    // This group has six draws, or seven when 330's Random(10) gave 0: first[5] is then its
    // Random(2), and otherwise already 8191's last draw. Taking back() finds that last draw in
    // both cases.
    const std::vector<int32_t>& first = afterReseed[6];
    EXPECT_EQ(SwitchById(201).Position, first[1] > 0 ? 1 : 0) << seed;
    EXPECT_EQ(SwitchById(35).Position, first[2] > 0 ? 1 : 0) << seed;
    const int32_t r330 = first[4];
    EXPECT_EQ(SwitchById(330).Position, r330 > 0 ? 0 : first[5]) << seed;
    EXPECT_EQ(SwitchById(8191).Position, first.back() == 0 ? 0 : 1) << seed;
    const std::vector<int32_t>& second = afterReseed[7];
    EXPECT_EQ(SwitchById(8193).Position, second[0]) << seed;
    EXPECT_EQ(SwitchById(1503).Position, second[1] > 0 ? 1 : 0) << seed;
    for (int k = 0; k < 6; ++k)
      EXPECT_EQ(Cab.Indicators[13 + k].UserState, second[2 + k] == 0 ? 2 : 0) << seed;
    // A draw above 1 is cut to 1: 0 stays 0, while 1 and 7 both give position 1.
    EXPECT_EQ(SwitchById(31).Position, second[8] > 1 ? 1 : second[8]) << seed;
    EXPECT_EQ(SwitchById(32).Position, second[9] > 1 ? 1 : second[9]) << seed;
    const int doors[] = {1, 2, 4, 5, 13};
    const int32_t interlocks[] = {3281, 3282, 3801, 3802, 3730};
    for (int k = 0; k < 5; ++k) {
      // A door starts open on a 0 out of Random(20), and its interlock element must then be open
      // as well; for a closed door the element is left unchecked.
      const bool open = second[10 + k] == 0;
      EXPECT_EQ(Cab.Doors[doors[k]].Closed, open ? 0 : 1) << seed;
      if (open) { EXPECT_EQ(ElementById(interlocks[k]).Closed, 0) << seed; }
    }
    EXPECT_EQ(Gear.Bogies[1].Threshold, 680 + second[15]) << seed;
    const std::vector<int32_t>& brakes = afterReseed[8];
    EXPECT_EQ(Gear.HandBrakes[1].Applied, brakes[0] == 0 ? 1 : 0) << seed;
    EXPECT_EQ(Gear.HandBrakes[2].Applied, brakes[1] == 0 ? 1 : 0) << seed;
  }
}

// Under the fixed seed each of the load's reseeds takes a seed of its own, the same on every load,
// so the four terminal swap groups (each reseeded before its draw) are not swapped all alike.
TEST_F(Chs4LoadTest, FixedSeedGivesEachReseedItsOwnSeedAndTheSwapGroupsDrawApart) {
  // Two loads under one seed are recorded and compared: the lists must be equal, the nine seeds
  // must differ from each other in all 36 pairs, and the first must be the seed that was set.
  std::vector<uint32_t> seeds[2];
  for (std::vector<uint32_t>& loaded : seeds) {
    run_test::ResetEverything();
    SetRandomizeFixedSeed(true, 20261214);
    SetRandomLog(true);
    Chs4Load();
    for (const TRandomLogEntry& e : TakeRandomLog())
      if (e.Reseed) loaded.push_back(e.Seed);
  }
  ASSERT_EQ(seeds[0].size(), 9u);
  EXPECT_EQ(seeds[0][0], 20261214u);
  EXPECT_EQ(seeds[1], seeds[0]);
  for (size_t a = 0; a < seeds[0].size(); ++a)
    for (size_t b = a + 1; b < seeds[0].size(); ++b) EXPECT_NE(seeds[0][a], seeds[0][b]) << a << " " << b;
  int mixed = 0;  // loads whose four groups do not all swap alike
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    run_test::ResetEverything();
    SetRandomizeFixedSeed(true, seed);
    Chs4Load();
    const bool swapped[] = {Cab.Terminals[357].WireId == 320, Cab.Terminals[391].WireId == 817,
                            Cab.Terminals[409].WireId == 484, Cab.Terminals[412].WireId == 397};
    // Counts the groups that did as group 1 did: swaps of true, false, false, true give 2, not 4,
    // so that load is mixed. With one seed shared by the four reseeds the count would be 4 on
    // every load.
    mixed += std::count(std::begin(swapped), std::end(swapped), swapped[0]) != 4;
  }
  EXPECT_GT(mixed, 0);
}

// Equal handles mean that two records use one loaded picture, unequal ones that they do not. The
// checks look at both sides of a boundary, such as page 16 taking page 15's picture and page 17
// not taking page 16's.
TEST_F(Chs4LoadTest, RecordsSharePicturesAsTheTablesSay) {
  Chs4Load();
  const TSwitch& c330 = SwitchById(330);
  const TSwitch& c606 = SwitchById(606);
  EXPECT_EQ(c606.Pictures[0], c330.Pictures[0]);
  EXPECT_EQ(c606.Pictures[1], c330.Pictures[2]);
  EXPECT_EQ(c606.Pictures[2], c330.Pictures[1]);
  EXPECT_EQ(SwitchById(8191).Pictures[1], c330.Pictures[2]);
  EXPECT_NE(SwitchById(8191).Pictures[2], 0);
  EXPECT_EQ(SwitchById(2704).Pictures[1], SwitchById(2701).Pictures[1]);
  EXPECT_EQ(SwitchById(32).Pictures[0], SwitchById(31).Pictures[0]);
  // Indicator groups: 2 shares, 4 loads its own, 11 takes group 10's state-0 picture, 12 each own.
  for (int i = 4; i <= 10; ++i) EXPECT_EQ(Cab.Indicators[i].Pictures[0], Cab.Indicators[4].Pictures[0]);
  EXPECT_NE(Cab.Indicators[12].Pictures[1], Cab.Indicators[11].Pictures[1]);
  const TIndicator& blinker = Cab.Indicators[48];
  EXPECT_EQ(blinker.ElementId, 261612);
  for (int i = 49; i <= 58; ++i) EXPECT_EQ(Cab.Indicators[i].Pictures[-1], blinker.Pictures[0]);
  EXPECT_NE(Cab.Indicators[59].Pictures[-1], Cab.Indicators[60].Pictures[-1]);
  // Four states get by on two pictures here: 0 and 2 share one, 1 and -1 the other. Index -1 is a
  // real state, so the picture array does not start at 0.
  for (int i = 59; i <= 63; ++i) {
    EXPECT_EQ(Cab.Indicators[i].Pictures[0], Cab.Indicators[i].Pictures[2]);
    EXPECT_EQ(Cab.Indicators[i].Pictures[1], Cab.Indicators[i].Pictures[-1]);
  }
  // "same" pages and machines.
  for (int page : {14, 15, 16, 18, 20, 23})
    EXPECT_EQ(Cab.WalkPages[page].Picture, Cab.WalkPages[page - 1].Picture) << page;
  EXPECT_NE(Cab.WalkPages[17].Picture, Cab.WalkPages[16].Picture);
  EXPECT_EQ(Cab.AuxMachines[4].Frames[2], Cab.AuxMachines[1].Frames[2]);
  EXPECT_NE(Cab.AuxMachines[5].Frames[2], Cab.AuxMachines[4].Frames[2]);
  EXPECT_EQ(Cab.Doors[5].Picture, Cab.Doors[1].Picture);
  EXPECT_NE(Cab.Doors[6].Picture, Cab.Doors[5].Picture);
  EXPECT_EQ(Gear.HandBrakes[2].Pictures[1], Gear.HandBrakes[1].Pictures[1]);
}

// An unsafe LocNum counts as empty; the program start reports it, once (the M62's run shows it).
TEST_F(Chs4LoadTest, LocNumPicksTheCabFolderAnUnsafeOneCountsAsEmpty) {
  // The folder name is put between two backslashes, so an empty LocNum leaves both in a row, and a
  // refused one must give exactly the same path as the empty one.
  const struct {
    const char* LocNum;
    const char* FirstModel;
  } cases[] = {
      {"", "Data\\chs4\\\\cab_chs4_stenki.dmd"},
      {"001", "Data\\chs4\\001\\cab_chs4_stenki.dmd"},
      {"..", "Data\\chs4\\\\cab_chs4_stenki.dmd"},
      {"a\\b", "Data\\chs4\\\\cab_chs4_stenki.dmd"},
      {"/etc", "Data\\chs4\\\\cab_chs4_stenki.dmd"},
  };
  for (const auto& c : cases) {
    // SetLocNum appends a record, so the settings are emptied first or the names of earlier cases
    // would still be there. Loaded is cleared too, for its first entry to belong to this case.
    Settings.Reset();
    ClearLoadErrors();
    Loaded.clear();
    SetLocNum(c.LocNum);
    Chs4LoadCabModels(Chs4Model());
    ASSERT_FALSE(Loaded.empty());
    EXPECT_EQ(Loaded[0], c.FirstModel) << c.LocNum;
    for (const std::string& e : LoadErrorList())
      EXPECT_EQ(e.find("LocNum"), std::string::npos) << e;
  }
}

TEST_F(Chs4LoadTest, MissingFilesAreNamedInTheLoadErrors) {
  // LocNum moves the cab models but not the two bitmaps checked here: the walls are looked for
  // under 001, the bitmaps straight under data\chs4. The messages are compared whole, letter case
  // of the path included.
  SetLocNum("001");
  Chs4Load();
  const std::vector<std::string> errors = LoadErrorList();
  auto has = [&](const std::string& Text) {
    return std::find(errors.begin(), errors.end(), Text) != errors.end();
  };
  EXPECT_TRUE(has("не найден файл Data\\chs4\\001\\cab_chs4_stenki.dmd"));
  EXPECT_TRUE(has("не найден файл data\\chs4\\machinnoe.bmp"));
  EXPECT_TRUE(has("не найден файл data\\chs4\\p157_45.bmp"));
  EXPECT_TRUE(has("не найден звук Data\\sound\\chs4\\tifon.wav"));
}

TEST_F(Chs4LoadTest, FreeReleasesEveryCabHandle) {
  Chs4Load();
  // The vectors are static because the lambdas below capture nothing; a static also outlives the
  // test body, hence the clearing before use.
  static std::vector<uint32_t> models, textures;
  models.clear();
  textures.clear();
  FreeModel = [](uint32_t m) { models.push_back(m); };
  FreeTexture = [](uint32_t t) { textures.push_back(t); };
  Chs4Free();
  EXPECT_EQ(models.size(), 13u);
  EXPECT_EQ(textures.size(), 19u);
  EXPECT_EQ(models.front(), Chs4CabModels.Walls);
  EXPECT_EQ(textures.back(), Chs4CabModels.LampTextures[15]);
}

TEST_F(Chs4LoadTest, SoundsTakeTheirSlotsLoopsAndGains) {
  namespace rec = sound_recorder;
  for (int i = 1; i <= 70; ++i) World.InstructorEvents.Append();
  rec::DeviceAvailable = true;
  SetSoundBackend(&rec::Backend);
  InitSound();
  // Whatever InitSound wrote is dropped here, so the log holds just the calls made by
  // Chs4LoadSounds.
  rec::Log.clear();
  Chs4LoadSounds(Chs4Variant());
  std::vector<std::string> gains, loops;
  for (const std::string& e : rec::Log) {
    if (e.rfind("gain ", 0) == 0) gains.push_back(e);
    if (e.rfind("loop ", 0) == 0) loops.push_back(e);
  }
  // Slots 17 to 27 get one gain each, in slot order; 20, 21 and 23 are absent from the loops
  // below, so those three must not be set to repeat.
  EXPECT_EQ(gains, (std::vector<std::string>{"gain 17 1", "gain 18 0", "gain 19 0", "gain 20 0.3",
                                             "gain 21 0.7", "gain 22 1", "gain 23 0.05", "gain 24 1",
                                             "gain 25 0.3", "gain 26 0.75", "gain 27 1"}));
  EXPECT_EQ(loops, (std::vector<std::string>{"loop 17", "loop 18", "loop 19", "loop 22", "loop 24",
                                             "loop 25", "loop 26", "loop 27"}));
  EXPECT_EQ(Sounds.SoundState[21], 1);  // the open main switch at start is silent
  // The sound is shut down while the recorder is still the backend, and only then is the silent
  // device put back for the end of the fixture.
  DoneSound();
  SetSoundBackend(&run_test::NoAudioDevice);
}

}  // namespace
