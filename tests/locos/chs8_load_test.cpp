// The ChS8's load on the no-op engine: every registry it fills with its first and last records,
// its sections and running gear, where it looks for the cab files, and its random starts against
// the draw log.
#include "locos/chs8/chs8_load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/load_errors.h"
#include "base/pascal.h"
#include "core/air_tables.h"
#include "core/cab_controls.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/fault_tables.h"
#include "core/gear_tables.h"
#include "core/resources.h"
#include "locos/common/load_files.h"
#include "tests/app/run_fixture.h"
#include "tests/devices/sound_recorder.h"
#include "tests/locos/chs8_fixture.h"
#include "tests/locos/page_clearance.h"

namespace {

using chs8_test::Chs8LoadTest;
using loco_test::Loaded;
using loco_test::TerminalsOnPage;

// Loads the ChS8 under the fixture and compares the registries, sound calls, load errors and
// random log it leaves with figures written out here. The tables are globals shared by the tests,
// so a test that loads several times calls ResetAll before each load. Settings such as Cfg,
// LocNum, the fixed seed and the random log have to be in place before Load, which acts on them as
// it runs. For the random starts, DrawOrder reduces the log to draw ranges and AfterReseeds groups
// the drawn results, so that a position can be checked against the draw it came from.
TEST_F(Chs8LoadTest, RegistriesHoldTheTablesInOrder) {
  // Taken by value before the load. A reference would follow a stray write to slot 0, and the
  // comparison that closes this test would then hold whatever the load did.
  const TCircuitElement zero = Circuit.Elements[0];
  Load();
  EXPECT_EQ(Cab.WalkPages.Count(), 26);
  EXPECT_EQ(Cab.AuxMachines.Count(), 3);
  EXPECT_EQ(Cab.Doors.Count(), 16);
  EXPECT_EQ(Circuit.SchemePages.Count(), 8);
  EXPECT_EQ(Cab.Switches.Count(), 50);
  EXPECT_EQ(Cab.Indicators.Count(), 73);
  EXPECT_EQ(Cab.Machines.Count(), 10);
  EXPECT_EQ(Cab.Breakers.Count(), 48);
  EXPECT_EQ(Cab.Terminals.Count(), 491);
  EXPECT_EQ(Cab.Gauges.Count(), 17);
  EXPECT_EQ(Air.Cocks.Count(), 57);
  EXPECT_EQ(Air.AirPipes.Count(), 43);
  EXPECT_EQ(Air.AirVolumes.Count(), 33 + 43);  // the volumes, then each valve's own
  EXPECT_EQ(Faults.FaultCandidates.Count(), 137);
  EXPECT_EQ(Gear.Sections.Count(), 2);
  EXPECT_EQ(Gear.Bogies.Count(), 4);
  EXPECT_EQ(Gear.Wheelsets.Count(), 8);
  EXPECT_EQ(Gear.HandBrakes.Count(), 2);
  EXPECT_EQ(Res.CabModels.Count(), 25);
  EXPECT_EQ(Res.CabTextures.Count(), 19);

  // First and last of each family.
  const struct {
    // The two values of a row need not be the same field: doors compare the first record's Page
    // with the last one's InterlockElement, and pages compare HotX1 of record 2 with HotY2 of
    // record 26. They are widened to int64_t so that one row type holds them.
    const char* Family;
    int64_t First, Last, WantFirst, WantLast;
  } ends[] = {
      {"controls", Cab.Switches[1].Id, Cab.Switches[50].Id, 8071, 3461},
      {"indicators", Cab.Indicators[1].ElementId, Cab.Indicators[73].ElementId, 2616112, 1313212},
      {"breakers", Cab.Breakers[1].ElementId, Cab.Breakers[48].ElementId, 80101, 20902},
      {"cocks", Air.Cocks[1].Id, Air.Cocks[57].Id, 9854, 10104},
      {"volumes", Air.AirVolumes[1].Id, Air.AirVolumes[33].Id, 3991, 3642},
      {"valves", Air.AirPipes[1].Id, Air.AirPipes[43].Id, -3481, 36102},
      {"faults", Faults.FaultCandidates[1].Id, Faults.FaultCandidates[137].Id, 22201, 9062},
      {"machines", Cab.Machines[1].ElementId, Cab.Machines[10].ElementId, 8211, 512},
      {"aux machines", Cab.AuxMachines[1].ElementId, Cab.AuxMachines[3].ElementId, 22501, 81201},
      {"doors", Cab.Doors[1].Page, Cab.Doors[16].InterlockElement, 5, 5242},
      {"pages", Cab.WalkPages[2].HotX1, Cab.WalkPages[26].HotY2, 22, 657},
      {"terminals", Cab.Terminals[1].WireId, Cab.Terminals[491].WireId, 3001, 999},
  };
  for (const auto& e : ends) {
    EXPECT_EQ(e.First, e.WantFirst) << e.Family;
    EXPECT_EQ(e.Last, e.WantLast) << e.Family;
  }
  EXPECT_EQ(Cab.WalkPages[11].Title, "Клеммная сборка №1");
  EXPECT_EQ(Cab.WalkPages[1].ParentPage, 0);
  EXPECT_EQ(Cab.WalkPages[26].ParentPage, 1);
  EXPECT_EQ(Circuit.SchemePages[8].Title, "2 секция");
  EXPECT_EQ(Circuit.SchemePages[8].Picture, Circuit.SchemePages[7].Picture);

  // Terminals: 247 on page 11, then 244 on page 12, all of radius 7 inside the pages' bounds,
  // no two hit squares of a page overlapping.
  EXPECT_EQ(TerminalsOnPage(11), 247);
  // 247 + 244 gives the 491 records counted above, so no terminal lies on a third page, and
  // records 247 and 248 stand on either side of the change of page.
  EXPECT_EQ(TerminalsOnPage(12), 244);
  EXPECT_EQ(Cab.Terminals[247].Page, 11);
  EXPECT_EQ(Cab.Terminals[248].Page, 12);
  EXPECT_EQ(Cab.Terminals[248].WireId, 3002);
  std::map<int, int> on999;
  for (int32_t k = 1; k <= Cab.Terminals.Count(); ++k) {
    const TTerminal& t = Cab.Terminals[k];
    EXPECT_EQ(t.Radius, 7);
    // The limits are for centres. With radius 7 the squares reach from 132 to 832 across and from
    // 0 to 768 down.
    EXPECT_TRUE(t.X >= 139 && t.X <= 825 && t.Y >= 7 && t.Y <= 761) << k;
    if (t.WireId == 999) ++on999[t.Page];
    // Starting at k + 1 takes each pair once, 491 * 490 / 2 = 120295 pairs, of which those on
    // different pages are passed over.
    for (int32_t m = k + 1; m <= Cab.Terminals.Count(); ++m) {
      const TTerminal& u = Cab.Terminals[m];
      if (u.Page == t.Page) {
        EXPECT_FALSE(loco_test::BoxesMeet(loco_test::TerminalSquare(t), loco_test::TerminalSquare(u))) << k << " " << m;
      }
    }
  }
  EXPECT_EQ(on999, (std::map<int, int>{{11, 3}, {12, 11}}));

  // Fault candidates by kind, in their interleaved order.
  std::map<int, int> kinds;
  // The kind counts add up to 104 + 2 + 29 + 2 = 137, the size of the table, so a candidate of an
  // unlisted kind would show as an extra key.
  for (const TFaultCandidate& f : Faults.FaultCandidates) ++kinds[f.Kind];
  EXPECT_EQ(kinds, (std::map<int, int>{{tkBreak, 104}, {tkShort, 2}, {tkEarth, 29}, {tkLeak, 2}}));
  const struct {
    // Samples by position, several of them on both sides of a change of kind: 22 is kind 0 and 23
    // kind 2, 38 is kind 2 and 39 kind 0. A record added or lost earlier shifts them and fails
    // here. Position has to be the key, because id 5601910 stands at both 61 and 90.
    int At, Id, Kind;
  } faults[] = {{22, 406278, 0}, {23, 1851, 2}, {38, 576, 2}, {39, 456112, 0}, {61, 5601910, 0},
                {87, 37502, 0},  {88, 822, 2},  {89, 864, 2},  {90, 5601910, 0}, {116, 329256, 0},
                {117, 364112, 1}, {119, 3001, 2}, {123, 34901, 0}, {128, 4001, 2}, {134, 81901, 0},
                {135, 819112, 2}, {136, 9061, 3}};
  for (const auto& f : faults) {
    EXPECT_EQ(Faults.FaultCandidates[f.At].Id, f.Id) << f.At;
    EXPECT_EQ(Faults.FaultCandidates[f.At].Kind, f.Kind) << f.At;
  }

  // The empty cab-model slots keep their places: index 10 is always the controller.
  for (int k : {5, 6, 7, 8, 9, 12, 23, 24}) EXPECT_EQ(Res.CabModels[k], 0) << k;
  // Models are used by index, as the section bodies below take slots 1 and 2, so an empty slot
  // that was dropped would shift the models after it.
  for (int k : {1, 2, 3, 4, 10, 11, 13, 22, 25}) EXPECT_NE(Res.CabModels[k], 0) << k;
  EXPECT_EQ(std::count(Loaded.begin(), Loaded.end(), "Data\\chs8\\\\kontroller.dmd"), 1);

  // Sections and running gear.
  const struct {
    int S, Feed, Battery, Charger, Pantograph, Volume, X, Y, Body;
  } sections[] = {{1, 60001, 8021, 8211, 11, 39801, 315, 82, 1}, {2, 60002, 8022, 8061, 12, 39802, 644, 463, 2}};
  for (const auto& c : sections) {
    const TSection& s = Gear.Sections[c.S];
    EXPECT_EQ(s.EnergyDivisor, 2);
    EXPECT_EQ(s.FeedElement, c.Feed);
    EXPECT_EQ(s.BatteryElement, c.Battery);
    EXPECT_EQ(s.ChargerElement, c.Charger);
    EXPECT_FLOAT_EQ(s.BatteryCapacity, 5'760'000.0f);
    EXPECT_EQ(s.Pantograph1, c.Pantograph);
    EXPECT_EQ(s.Pantograph2, 0);
    EXPECT_EQ(s.Pantograph1Volume, c.Volume);
    EXPECT_EQ(s.Pantograph1X, c.X);
    EXPECT_EQ(s.Pantograph1Y, c.Y);
    EXPECT_FLOAT_EQ(s.Pantograph1Scale, 1.6f);
    EXPECT_FLOAT_EQ(s.TapPosition, 0.25f);
    EXPECT_EQ(s.BodyModel, Res.CabModels[c.Body]);
    EXPECT_EQ(s.BodyTexture, Res.CabTextures[1]);
    EXPECT_FLOAT_EQ(s.AirDistributor.AuxReservoir.Volume, 57.0f);
    EXPECT_FLOAT_EQ(s.AirDistributor.BrakeCylinder.Volume, 19.0f);
  }
  EXPECT_EQ(Circuit.GroundId, 999);
  // The order is not numeric. In section 2, bogie 3 has relay 1912 and bogie 4 has 1902, the
  // reverse of section 1's 1901 and 1911.
  const int32_t relays[] = {1901, 1911, 1912, 1902};
  for (int b = 1; b <= 4; ++b) {
    EXPECT_EQ(Gear.Bogies[b].VoltageRelay, relays[b - 1]);
    EXPECT_EQ(Gear.Bogies[b].Section, b <= 2 ? 1 : 2);
    EXPECT_EQ(Gear.Bogies[b].Picture, Gear.Bogies[1].Picture);
  }
  EXPECT_EQ(Gear.Wheelsets[1].OverloadCurrent, 2050);
  EXPECT_EQ(Gear.Wheelsets[4].OverloadCurrent, 1900);
  EXPECT_EQ(Gear.Wheelsets[8].MotorElement, 512);
  EXPECT_EQ(Gear.Wheelsets[8].OverloadElement, 25112);
  EXPECT_EQ(Gear.Wheelsets[6].BrakeCylinder, 91256);
  EXPECT_EQ(Gear.Wheelsets[5].MotorType, MotorType207);
  EXPECT_EQ(Gear.WheelsetHandBrake[1], 1);
  EXPECT_EQ(Gear.WheelsetHandBrake[8], 2);
  EXPECT_EQ(MachineById(541).CoolingElement, 22401);
  EXPECT_EQ(CabControls.ReturnToCabArea.Right, 120);
  EXPECT_EQ(CabControls.StepOutArea.Bottom, 276);
  EXPECT_DOUBLE_EQ(View.DefaultEyeX, -0.025);
  EXPECT_DOUBLE_EQ(View.DefaultEyeXWide, 0.05);
  EXPECT_EQ(View.DefaultViewYaw, -280);
  EXPECT_EQ(Sounds.SoundState[20], 1);
  EXPECT_EQ(Sounds.SoundState[22], 1);
  EXPECT_EQ(Sounds.SoundState[21], 0);

  // Air: pressure switches on volumes and on valves' own volumes, gauges bound to their values.
  const struct {
    int32_t Volume, Element;
    float On, Off;
  } switches[] = {{3771, 377112, 3.5f, 0}, {950, 360112, 0, 0.6f}, {60002, 60002, 2.0f, 0},
                  {12921, 28021, 2.0f, 0}, {2822, 28012, 2.0f, 0},  {37202, 37212, 2.0f, 0}};
  for (const auto& w : switches) {
    EXPECT_EQ(VolumeById(w.Volume).SwitchElement, w.Element) << w.Volume;
    EXPECT_FLOAT_EQ(VolumeById(w.Volume).OnPressure, w.On) << w.Volume;
    EXPECT_FLOAT_EQ(VolumeById(w.Volume).OffPressure, w.Off) << w.Volume;
  }
  EXPECT_FLOAT_EQ(VolumeById(902).Pressure, 9.0f);
  EXPECT_FLOAT_EQ(VolumeById(60001).Volume, 3.0f);
  EXPECT_FLOAT_EQ(VolumeById(15901).Volume, 1.0f);
  // Id 15901 names a valve and also a volume, which VolumeById found just above, so the valve is
  // looked up in AirPipes itself. The ASSERT has to come before the iterator is used, as end()
  // must not be dereferenced.
  const auto valveB = std::find_if(Air.AirPipes.begin(), Air.AirPipes.end(),
                                   [](const TAirPipe& v) { return v.Id == 15901; });
  ASSERT_NE(valveB, Air.AirPipes.end());
  EXPECT_EQ(valveB->Angle, -45);
  EXPECT_EQ(valveB->CockId, 10041);
  // Written after the load because gauges 5, 11 and 17 must read live values. A gauge that had
  // copied its source during the load would still show the old number.
  VolumeById(35801).Pressure = 3.5f;
  Gear.Wheelsets[8].MotorCurrent = 700.0f;
  Chs8LineVoltmeter = 25.0f;
  EXPECT_FLOAT_EQ(Cab.Gauges[5].Value.Read(), 3.5f);
  EXPECT_FLOAT_EQ(Cab.Gauges[11].Value.Read(), 700.0f);
  EXPECT_FLOAT_EQ(Cab.Gauges[17].Value.Read(), 25.0f);
  EXPECT_EQ(Cab.Gauges[7].Page, 16);

  // Controls 8501 and 8502 show (and can be clicked on) 2711's push-button pictures.
  EXPECT_NE(SwitchById(8501).Pictures[0], 0);
  EXPECT_EQ(SwitchById(8502).Pictures[1], SwitchById(2711).Pictures[1]);
  // With p % 2, pictures 2, 4 and 6 of 5602 are picture 0 of 5601, and 3, 5 and 7 are its picture
  // 1.
  for (int p = 2; p <= 7; ++p) EXPECT_EQ(SwitchById(5602).Pictures[p], SwitchById(5601).Pictures[p % 2]) << p;
  // Indicators 62 to 69 keep their pictures' swapped names: the one named 0 shows while closed.
  EXPECT_EQ(loco_test::Loaded[Cab.Indicators[62].Pictures[-1] - 1], "data\\chs8\\h-t_dl_0.bmp");

  // The load writes no element through a missing id.
  EXPECT_EQ(Circuit.Elements[0].Closed, zero.Closed);
  EXPECT_EQ(Circuit.Elements[0].LoadWeight, zero.LoadWeight);
  EXPECT_EQ(Circuit.Elements[0].Id, zero.Id);
}

// The pressure loop covers the valves' own volumes as well as the listed ones, among them volume
// 902, which an ordinary load fills to 9. WeakComputer leaves out the scheme pages, while
// controls, indicators and walk pages keep their usual counts.
TEST_F(Chs8LoadTest, NoAirEmptiesTheVolumesAndWeakComputerDropsOnlyTheSheets) {
  Cfg.NoAir = 1;
  Cfg.WeakComputer = 1;
  Load();
  for (int32_t k = 1; k <= Air.AirVolumes.Count(); ++k)
    EXPECT_FLOAT_EQ(Air.AirVolumes[k].Pressure, 0.0f) << Air.AirVolumes[k].Id;
  EXPECT_EQ(Circuit.SchemePages.Count(), 0);
  EXPECT_GT(Circuit.SchemeLines.Count(), 0);  // the netlist's shapes still name sheets 1 to 8
  EXPECT_EQ(Cab.Switches.Count(), 50);
  EXPECT_EQ(Cab.Indicators.Count(), 73);
  EXPECT_EQ(Cab.WalkPages.Count(), 26);
}

// A LocNum that is not one plain folder name counts as empty; the program start reports it once,
// the model adds nothing.
TEST_F(Chs8LoadTest, LocNumPicksTheCabFolder) {
  const struct {
    const char* LocNum;
    const char* Body;
    const char* Lamp;
  } cases[] = {
      {"2", "data\\chs8\\2\\chs8a.dmd", "data\\chs8\\2\\lamp_vspom.bmp"},
      {"", "data\\chs8\\\\chs8a.dmd", "data\\chs8\\\\lamp_vspom.bmp"},
      {"..\\x", "data\\chs8\\\\chs8a.dmd", "data\\chs8\\\\lamp_vspom.bmp"},
      {"/etc", "data\\chs8\\\\chs8a.dmd", "data\\chs8\\\\lamp_vspom.bmp"},
      {"C:\\data", "data\\chs8\\\\chs8a.dmd", "data\\chs8\\\\lamp_vspom.bmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.LocNum);
    // Each case needs a fresh start, since Loaded would otherwise still hold the previous case's
    // files and Loaded[0] would be the first case's body. ReportUnsafeLocNum is called here by
    // hand because Load itself does not report the name.
    ResetAll();
    Loaded.clear();
    SetLocNum(c.LocNum);
    ReportUnsafeLocNum();
    Load();
    ASSERT_GE(Loaded.size(), 30u);
    EXPECT_EQ(Loaded[0], c.Body);
    EXPECT_EQ(std::count(Loaded.begin(), Loaded.end(), c.Lamp), 1);
    EXPECT_EQ(std::count(Loaded.begin(), Loaded.end(), "data\\chs8\\p157_25.bmp"), 1);
    const std::vector<std::string> errors = LoadErrorList();
    const auto locNum = std::count_if(errors.begin(), errors.end(), [](const std::string& e) {
      return e.find("LocNum") != std::string::npos;
    });
    // Length stands in for acceptance in this table: the two accepted names have at most one
    // character, the three rejected ones have more. A longer accepted name, such as the 001 of the
    // next test, would need a flag of its own.
    const bool unsafe = std::strlen(c.LocNum) > 1;
    EXPECT_EQ(locNum, unsafe ? 1 : 0);
  }
}

// The names cover the cab folder 001, the model's shared folder and another model's folder. The
// slot count stays at 25 because a file that fails keeps its index; dropping it would shift the
// models behind it.
TEST_F(Chs8LoadTest, AMissingFileIsNamedOnceAndKeepsItsSlot) {
  SetLocNum("001");
  Load();
  const std::vector<std::string> errors = LoadErrorList();
  for (const char* file : {"data\\chs8\\001\\chs8a.dmd", "Data\\chs8\\001\\paketnik2.dmd",
                           "data\\chs8\\001\\cab_pult.tga", "data\\chs8\\chs8_sections.bmp",
                           "data\\chs8\\p157_45.bmp", "data\\chs8\\sch_nabor.bmp",
                           "data\\chs4kvr\\compressor1.bmp"})
    EXPECT_EQ(std::count(errors.begin(), errors.end(), std::string("не найден файл ") + file), 1) << file;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "не найден файл "), 0);  // no empty slot named
  EXPECT_EQ(Res.CabModels.Count(), 25);
}

TEST_F(Chs8LoadTest, SoundsTakeTheirSlotsLoopsAndGains) {
  namespace rec = sound_recorder;
  // The recorder replaces the audio backend and writes calls to a text log. InitSound runs first
  // and its entries are cleared, so what remains comes from Chs8LoadSounds alone.
  rec::DeviceAvailable = true;
  SetSoundBackend(&rec::Backend);
  InitSound();
  rec::Log.clear();
  Chs8LoadSounds();
  std::vector<std::string> gains, loops;
  for (const std::string& e : rec::Log) {
    if (e.rfind("gain ", 0) == 0) gains.push_back(e);
    if (e.rfind("loop ", 0) == 0) loops.push_back(e);
  }
  EXPECT_EQ(gains, (std::vector<std::string>{"gain 19 1", "gain 20 0.15", "gain 21 0", "gain 22 0.15",
                                             "gain 23 0", "gain 24 1", "gain 25 0.25", "gain 26 0.015",
                                             "gain 27 0.25", "gain 28 0.25", "gain 29 1", "gain 30 1"}));
  EXPECT_EQ(loops, (std::vector<std::string>{"loop 19", "loop 24", "loop 25", "loop 27", "loop 28",
                                             "loop 29", "loop 30"}));
  EXPECT_EQ(Sounds.SoundState[20], 1);
  EXPECT_EQ(Sounds.SoundState[22], 1);
  DoneSound();
  SetSoundBackend(&run_test::NoAudioDevice);
}

// --- Random starts ----------------------------------------------------------------------------

// The draws in the order the load takes them, each reseed marked 0.
std::vector<int32_t> DrawOrder(const std::vector<TRandomLogEntry>& Log) {
  std::vector<int32_t> ns;
  // N is the range of a draw, not its result. The ranges expected here are 2 or more, so 0 is free
  // to mark a reseed.
  for (const TRandomLogEntry& e : Log) ns.push_back(e.Reseed ? 0 : e.N);
  return ns;
}

// The draws after each reseed.
std::vector<std::vector<int32_t>> AfterReseeds(const std::vector<TRandomLogEntry>& Log) {
  std::vector<std::vector<int32_t>> groups;
  for (const TRandomLogEntry& e : Log) {
    // A reseed opens a new group, and a draw before the first reseed is dropped as it has no
    // group. The values kept are results, unlike the ranges DrawOrder keeps.
    if (e.Reseed)
      groups.emplace_back();
    else if (!groups.empty())
      groups.back().push_back(e.Result);
  }
  return groups;
}

void Append(std::vector<int32_t>& V, int N, int32_t Value) { V.insert(V.end(), static_cast<size_t>(N), Value); }

TEST_F(Chs8LoadTest, DrawsAndReseedsComeInTheirOrder) {
  SetRandomLog(true);
  Load();
  const std::vector<TRandomLogEntry> log = TakeRandomLog();
  std::vector<int32_t> expected = {0};  // breakers: reseeded after the first two, which start off
  // 42 + 4 = 46 draws, one for each of the 48 breakers but the first two.
  Append(expected, 42, 10);
  Append(expected, 4, 20);
  expected.push_back(0);  // the air system
  expected.insert(expected.end(), {10, 20});  // 9851, 9921
  Append(expected, 25, 20);                    // 9901 .. 9912, 1005
  expected.insert(expected.end(), {10, 10});  // 9981, 9982
  Append(expected, 16, 20);                    // 10038 .. 100320
  expected.insert(expected.end(), {0, 100, 100, 100, 100, 3, 3});  // bogies, hand brakes
  Append(expected, 14, 20);                                         // doors 3 to 16
  expected.push_back(0);                                            // the controls
  const std::vector<int32_t> got = DrawOrder(log);
  // 3301, 3302 and 3471 draw Random(2) more when their first draw gives 0.
  size_t at = expected.size();
  // The number of draws here depends on the results, so the log is walked along with the list. If
  // 3301 draws 0, the list gets 10 and then 2 and at moves on by two; if it draws 7, the list gets
  // 10 and at moves by one. The bound on at keeps a short log from being read past its end.
  for (int n : {10, 10, 5}) {
    expected.push_back(n);
    if (at < log.size() && log[at].Result == 0) {
      expected.push_back(2);
      ++at;
    }
    ++at;
  }
  expected.insert(expected.end(), {10, 10, 2, 10, 10, 10, 20, 20, 10, 10});  // 2211 .. 5602
  expected.push_back(0);                                                     // indicator 54
  Append(expected, 8, 20);
  expected.insert(expected.end(), {0, 500, 500});  // the braking-current thresholds
  ASSERT_EQ(got.size(), expected.size());
  for (size_t k = 0; k < got.size(); ++k) ASSERT_EQ(got[k], expected[k]) << "draw " << k;
}

// Across seeds, each random start follows its rule from the value the log shows was drawn.
TEST_F(Chs8LoadTest, RandomStartsFollowTheirDraws) {
  // From 1 in steps of 7919 up to 475140, which makes 60 seeds.
  for (uint32_t seed = 1; seed <= 60 * 7919; seed += 7919) {
    SCOPED_TRACE(seed);
    ResetAll();
    SetRandomizeFixedSeed(true, seed);
    SetRandomLog(true);
    Load();
    const std::vector<std::vector<int32_t>> g = AfterReseeds(TakeRandomLog());
    // The groups in order are breakers, air, running gear with doors, controls, indicators and
    // braking-current thresholds. The indexes g[0] to g[5] below rely on this.
    ASSERT_EQ(g.size(), 6u);
    // Breakers: on unless their draw gives 0; the first two always off.
    const std::vector<int32_t>& breakers = g[0];
    EXPECT_EQ(BreakerById(80101).On, 0);
    EXPECT_EQ(BreakerById(80102).On, 0);
    for (int k = 0; k < 46; ++k) EXPECT_EQ(Cab.Breakers[3 + k].On, breakers[static_cast<size_t>(k)] > 0 ? 1 : 0) << k;
    // Cocks: 9851 open on a 1 of minus Random(10), 9921 open unless Random(20) gives 0.
    const std::vector<int32_t>& cocks = g[1];
    EXPECT_EQ(CockById(9851).Position, cocks[0] == 1 ? 1 : 0);
    EXPECT_EQ(CockById(9921).Position, cocks[1] > 0 ? 1 : 0);
    // Indexes follow the draw order of the test above: 2 draws and then 25 put 9981 at 27, and the
    // draws of 9981 and 9982 put 10038 at 29.
    EXPECT_EQ(CockById(9981).Position, cocks[27] > 0 ? 1 : 0);
    EXPECT_EQ(CockById(10038).Position, cocks[29] == 1 ? 1 : 0);
    EXPECT_EQ(CockById(10042).Position, cocks[34] > 0 ? 1 : 0);
    for (int32_t id : {9854, 10021, 10022, 10103, 10104}) EXPECT_EQ(CockById(id).Position, 0) << id;
    for (int32_t id : {9922, 9881, 10131, 10132, 9891, 10091}) EXPECT_EQ(CockById(id).Position, 1) << id;
    // Bogie thresholds, hand brakes (applied on a 0 of Random(3)), doors (open on a 0 of Random(20)).
    const std::vector<int32_t>& gear = g[2];
    for (int b = 0; b < 4; ++b) EXPECT_EQ(Gear.Bogies[b + 1].Threshold, 800 + gear[static_cast<size_t>(b)]);
    EXPECT_EQ(Gear.HandBrakes[1].Applied, gear[4] == 0 ? 1 : 0);
    EXPECT_EQ(Gear.HandBrakes[2].Applied, gear[5] == 0 ? 1 : 0);
    for (int d = 3; d <= 16; ++d) {
      // Six draws come first, four thresholds and two hand brakes, so door 3 reads gear[6] and
      // door 16 reads gear[19].
      const bool open = gear[static_cast<size_t>(6 + d - 3)] == 0;
      EXPECT_EQ(Cab.Doors[d].Closed, open ? 0 : 1) << d;
      if (open) { EXPECT_EQ(ElementById(Cab.Doors[d].InterlockElement).Closed, 0) << d; }
    }
    EXPECT_EQ(Cab.Doors[1].Closed, 1);
    // Controls.
    const std::vector<int32_t>& c = g[3];
    size_t k = 0;
    for (int32_t id : {3301, 3302, 3471}) {
      const int32_t first = c[k++];
      const int32_t rest = id == 3471 ? 1 : 0;
      // A first draw of 0 takes one more draw as the position; otherwise the control gets its rest
      // position, 1 for 3471 and 0 for the other two. This is why k is a cursor: how far it moves
      // depends on the results.
      EXPECT_EQ(SwitchById(id).Position, first == 0 ? c[k++] : rest) << id;
    }
    EXPECT_EQ(SwitchById(2211).Position, std::min(c[k++], 2));  // Random(10) cut to 2
    EXPECT_EQ(SwitchById(2212).Position, std::min(c[k++], 2));
    EXPECT_EQ(SwitchById(8193).Position, c[k++]);
    for (int32_t id : {1503, 22011, 22012, 2011, 2012}) EXPECT_EQ(SwitchById(id).Position, c[k++] == 0 ? 0 : 1) << id;
    for (int32_t id : {5601, 5602}) EXPECT_EQ(SwitchById(id).Position, c[k++] == 0 ? 1 : 0) << id;
    // The cursor must end exactly at the group's end. A draw the load made but no rule here read
    // would be left over.
    EXPECT_EQ(k, c.size());
    // Indicators 54 to 61 forced open on a 1 of Random(20).
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Cab.Indicators[54 + i].UserState, g[4][static_cast<size_t>(i)] == 1 ? 2 : 0) << i;
    EXPECT_EQ(Chs8BrakeCurrentThreshold[1], 1100 + g[5][0]);
    EXPECT_EQ(Chs8BrakeCurrentThreshold[2], 1100 + g[5][1]);
  }
}

// Under the fixed seed each reseed takes a seed of its own, the same on every load, so the groups
// the load reseeds apart do not draw alike.
TEST_F(Chs8LoadTest, GroupsReseededApartDrawApart) {
  std::vector<uint32_t> seeds[2];
  for (std::vector<uint32_t>& loaded : seeds) {
    ResetAll();
    // Setting the fixed seed again before the second load makes its reseeds start from the same
    // point, so the two lists can be compared.
    SetRandomizeFixedSeed(true, 20261214);
    SetRandomLog(true);
    Load();
    for (const TRandomLogEntry& e : TakeRandomLog())
      if (e.Reseed) loaded.push_back(e.Seed);
  }
  ASSERT_EQ(seeds[0].size(), 6u);
  EXPECT_EQ(seeds[1], seeds[0]);
  // Six seeds make 15 pairs. Two groups with one seed would draw the same sequence.
  for (size_t a = 0; a < seeds[0].size(); ++a)
    for (size_t b = a + 1; b < seeds[0].size(); ++b) EXPECT_NE(seeds[0][a], seeds[0][b]) << a << " " << b;
}

}  // namespace
