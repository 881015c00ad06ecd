// Whole runs of the M62 on the sample world: it loads without a load error, its diesel, compressor
// and air system run through the real stages, and its driver drives it from cold to a run and a
// stop on the headless engine.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "cab/input.h"
#include "core/cab_controls.h"
#include "core/stage_requests.h"
#include "devices/lpt_cab.h"
#include "locos/m62/m62_state.h"
#include "headless_fixture.h"
#include "run_fixture.h"
#include "tests/devices/fake_lpt.h"
#include "tests/drivers/m62_driver.h"
#include "whole_run_checks.h"

namespace run_test {
namespace {

#ifdef CABSIM_SAMPLE_WORLD_TOOL
class M62Run : public WholeRun {
 protected:
  void StartM62(const std::string& Extra = "") {
    // The no-op engine loads TGA pictures too, as handle 1.
    LoadTGATexture = [](const char*, uint32_t* Handle, int32_t) -> int32_t {
      *Handle = 1;
      return 1;
    };
    const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + Root.string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ofstream(Root / "Settings.ini", std::ios::app) << "LocomotiveType=1462\r\n" << Extra;  // the last line wins
    ASSERT_TRUE(ReadSettings(Root / "Settings.ini"));
    ASSERT_EQ(Cfg.LocomotiveType, 1462);
    InitProc();
    held.clear();
    IsKeyPressed = [](int32_t Key) -> int32_t { return held.count(Key) ? 1 : 0; };
  }

  // N ticks through the program's own input step with Keys held (and the vigilance key Z, which
  // the driver keeps pressing), on a green code the instructor holds.
  void Drive(std::set<int32_t> Keys, int N) {
    Keys.insert('Z');
    held = Keys;
    for (int i = 0; i < N; ++i) {
      World.AlsnCode = 3;
      Ticks(1);
    }
    held.clear();
  }

  static inline std::set<int32_t> held;
};

TEST_F(M62Run, SampleWorldStartsTheM62WithoutLoadErrors) {
  StartM62();
  Ticks(80);
  EXPECT_EQ(LoadErrorList(), std::vector<std::string>{});
  EXPECT_EQ(Res.CabModels.Count(), 8);
  EXPECT_EQ(Res.CabTextures.Count(), 2);
  EXPECT_EQ(Gear.Wheelsets.Count(), 6);
  EXPECT_EQ(Cab.WalkPages.Count(), 1);
  FreeProc();
}

TEST_F(M62Run, UnsafeLocNumIsOneLoadErrorAndCountsAsEmpty) {
  static std::vector<std::string> models;
  models.clear();
  LoadModel = [](const char* File, int32_t, int32_t) -> uint32_t {
    models.emplace_back(File);
    return 1;
  };
  // The unsafe value counts as empty, so the cab files are looked for right under data\m62\: the
  // sample's are put there too, and the one load error left is the LocNum's.
  const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + Root.string() + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  namespace fs = std::filesystem;
  fs::copy(Root / "Data" / "m62" / "001", Root / "Data" / "m62",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  StartM62("LocNum=..\\..\\x\r\n");
  EXPECT_EQ(LoadErrorList(), std::vector<std::string>{"недопустимое значение LocNum ..\\..\\x"});
  EXPECT_NE(std::find(models.begin(), models.end(), "data\\m62\\\\cab_pult.dmd"), models.end());
  FreeProc();
}

TEST_F(M62Run, FuelPumpStartAndKeyGiveTractionAndChargeTheReservoir) {
  StartM62();
  Drive({0x10, 'P'}, 1);        // Shift+P: fuel pump on
  Drive({}, 15);
  Drive({0x10, 'N'}, 1);        // Shift+N: safety-device key on
  Drive({}, 4 * 95 - 16);       // 95 stage-B steps: the pressure passes 9 at the 91st
  EXPECT_EQ(SwitchById(1).Position, 1);
  EXPECT_EQ(SwitchById(1505).Position, 1);
  EXPECT_GT(M62.M62FuelPressure, 9.0f);
  EXPECT_EQ(M62.DieselState, 0.0f);
  Drive({'K'}, 45);  // start held through the next per-second steps
  EXPECT_GT(M62.DieselState, 0.0f);
  Drive({}, 41 * 4);
  EXPECT_EQ(M62.DieselState, 1.0f);
  for (const TWheelset& w : Gear.Wheelsets) EXPECT_EQ(w.MotorElement, 1);
  const float before = VolumeById(8).Pressure;
  Ticks(400);  // 100 stage-B steps with the compressor on: +0.01 each
  EXPECT_GT(VolumeById(8).Pressure, before + 0.5f);
  EXPECT_EQ(Cab.CabLampLevels[0], 56);
  Drive({'P'}, 8);  // pump off stops the diesel
  EXPECT_EQ(M62.DieselState, 0.0f);
  EXPECT_EQ(LoadErrorList(), std::vector<std::string>{});
  FreeProc();
}
// With the end cock open the cars' pipe charges with the locomotive's, and the driver's valve
// brakes the cars through their distributor: none while charging, some after a service
// reduction held at lap, none again after release.
TEST_F(M62Run, DriversValveBrakesAndReleasesTheCarsThroughTheEndCock) {
  StartM62();
  Drive({0x11, 0x2E}, 1);  // Ctrl+Delete: ready to run
  Drive({}, 15);
  Drive({0x10, 'L'}, 1);  // cock 1 open
  PostStageRequest(TStageQueue::B, [] { CockById(3).Position = 1; });
  const TAirDistributor& cars = Air.TrainAirDistributor;
  float most = 0;
  for (int i = 0; i < 40 * 150; ++i) {  // the cars' reservoir charges in about two minutes
    Drive({}, 1);
    most = std::max(most, static_cast<float>(cars.BrakeCylinder.Pressure));
  }
  EXPECT_GT(cars.BrakePipe.Pressure, 4.0f);
  EXPECT_EQ(most, 0.0f);
  CabControls.Valve395Handle = 5;  // service
  Drive({}, 40 * 3);
  CabControls.Valve395Handle = 3;  // lap
  Drive({}, 40 * 10);
  EXPECT_EQ(cars.Mode, 3);
  EXPECT_GT(cars.BrakeCylinder.Pressure, 0.5f);
  CabControls.Valve395Handle = 1;  // release
  Drive({}, 40 * 20);
  EXPECT_LE(cars.Mode, 2);
  EXPECT_EQ(cars.BrakeCylinder.Pressure, 0.0f);
  EXPECT_EQ(LoadErrorList(), std::vector<std::string>{});
  FreeProc();
}

// The same kind of run from the parallel-port panel, through the program's own path: F6 starts
// the panel on a fake port, the process tick scans its switches every fourth tick, the M62's
// controls read them and write the two lamps back to the port; F7 hands the cab back to the keys.
class M62PanelRun : public M62Run {
 protected:
  void SetUp() override {
    M62Run::SetUp();
    ResetLptCab();
    Board.Status = PanelStatus(Closed);
    LptConnectionFactory = [this] { return std::make_unique<TFakeLpt>(Board, true); };
  }
  void TearDown() override {
    LptConnectionFactory = nullptr;
    ResetLptCab();
    M62Run::TearDown();
  }

  // The lamps as the port shows them after one tick: bit 3 of the data register lamp A, bit 4
  // lamp B.
  struct TLamps {
    int A = 0, B = 0;
  };
  TLamps Lamps() { return {(Board.Registers[0x20] >> 3) & 1, (Board.Registers[0x20] >> 4) & 1}; }

  // N ticks with Keys held on cab-signal code Code; the lamps after each tick.
  std::vector<TLamps> Panel(int N, int Code = 3, std::set<int32_t> Keys = {}) {
    std::vector<TLamps> lamps;
    held = Keys;
    for (int i = 0; i < N; ++i) {
      World.AlsnCode = Code;
      Ticks(1);
      lamps.push_back(Lamps());
    }
    held.clear();
    return lamps;
  }

  size_t Count(char Kind, uint8_t Code) const {
    return static_cast<size_t>(std::count_if(Board.Ops.begin(), Board.Ops.end(),
                                             [&](const TLptOp& op) { return op.Kind == Kind && op.Code == Code; }));
  }

  TFakeLptBoard Board;
  std::set<int> Closed;  // the panel's closed switches, by input number
};

TEST_F(M62PanelRun, F6PanelDrivesDieselReverserControllerAndBrakeWithBlinkingLampsThenF7HandsBack) {
  StartM62();
  Drive({VkCtrl, 0x2E}, 1);  // Ctrl+Delete: ready to run, hand brakes off
  Drive({}, 15);
  Drive({VkShift, 'P'}, 1);  // fuel pump on, for the keys after F7
  Drive({}, 15);
  ASSERT_EQ(Board.Created, 0);

  // F6 with the diesel switch on, the reverser forward and all six traction cut-outs closed: the
  // start writes 0 to the data then the control register; from the next scan on the controls read
  // the panel.
  Closed = {18, 2, 0, 1, 3, 4, 5, 19};
  Panel(1, 3, {VkF(6)});
  EXPECT_EQ(CabControls.LptCabActive, 1);
  ASSERT_EQ(Board.Created, 1);
  ASSERT_GE(Board.Ops.size(), 2u);
  EXPECT_EQ(Board.Ops[0], (TLptOp{'w', 0x20, 0}));
  EXPECT_EQ(Board.Ops[1], (TLptOp{'w', 0x22, 0}));
  Panel(8);
  EXPECT_EQ(M62.DieselState, 1.0f);
  EXPECT_EQ(Gear.Bogies[1].Direction, 1);
  EXPECT_EQ(Gear.Bogies[2].Direction, 1);
  EXPECT_EQ(Gear.Sections[1].TapPosition, 0.0f);  // all six cut out
  for (const TWheelset& w : Gear.Wheelsets) EXPECT_EQ(w.MotorElement, 0);

  // Standing: lamp A by the code over a whole cycle of 20 calls, 0, 3, 5, 8 lit; lamp B dark.
  // Each lamp change is one write of the data register, on top of each scan's 24 (a scan reads
  // the status 9 times; one scan every fourth tick).
  const struct {
    int Code, LitA;
  } codes[] = {{0, 0}, {1, 3}, {2, 5}, {3, 8}};
  for (const auto& c : codes) {
    SCOPED_TRACE(c.Code);
    Board.Ops.clear();
    TLamps last = Lamps();
    int litA = 0, litB = 0, changes = 0;
    for (const TLamps& l : Panel(20, c.Code)) {
      litA += l.A, litB += l.B;
      changes += (l.A != last.A) + (l.B != last.B);
      last = l;
    }
    EXPECT_EQ(litA, c.LitA);
    EXPECT_EQ(litB, 0);
    EXPECT_EQ(Count('r', 0x21), 5u * 9);
    EXPECT_EQ(Count('w', 0x20), 5u * 24 + static_cast<size_t>(changes));
  }
  EXPECT_EQ(Train.SpeedKmh, 0.0);

  // Controller code k = 4 (input 22) with input 20: 2 x 4 + 1 - 1 = position 8; no cut-outs.
  Closed = {18, 2, 20, 22};
  Panel(8);
  EXPECT_EQ(Gear.Sections[1].TapPosition, 8.0f);
  for (const TWheelset& w : Gear.Wheelsets) EXPECT_EQ(w.MotorElement, 1);
  Panel(40 * 60);
  EXPECT_GT(Train.SpeedKmh, 10.0);
  // Running above 10 km/h with the controller above 0, lamp B lights at least as much of each
  // second as at 10 km/h: m = 10 + (25 - 10) x 6 / 25 + 4 = 17.6, lit while calls / 10 <=
  // 0.03333 x 17.6 = 0.587, calls 0..5: 6 of 40.
  int litB = 0;
  for (const TLamps& l : Panel(40)) litB += l.B;
  EXPECT_GE(litB, 6);
  EXPECT_LT(litB, 40);

  // Cut-outs: inputs 0 and 19 take the traction of wheelsets 1 and 6; the controller code stays.
  const int32_t motors[] = {0, 1, 1, 1, 1, 0};
  Closed = {18, 2, 20, 22, 0, 19};
  Panel(8);
  for (int32_t w = 1; w <= 6; ++w) EXPECT_EQ(Gear.Wheelsets[w].MotorElement, motors[w - 1]) << w;
  EXPECT_EQ(Gear.Sections[1].TapPosition, 8.0f);
  // The diesel switch off stops the diesel and sets the controller to 0; the cut-outs stay.
  Closed = {2, 20, 22};
  Panel(8);
  EXPECT_EQ(M62.DieselState, 0.0f);
  EXPECT_EQ(Gear.Sections[1].TapPosition, 0.0f);
  for (int32_t w = 1; w <= 6; ++w) EXPECT_EQ(Gear.Wheelsets[w].MotorElement, motors[w - 1]) << w;

  // The auxiliary brake, row by row (later rows win), with all six cut out: controller 0.
  const struct {
    std::set<int> Brake;
    float Pressure;
  } rows[] = {{{}, 0.0f}, {{10}, 1.2f}, {{14}, 2.4f}, {{10, 14}, 2.4f}, {{8, 10}, 1.2f}, {{8, 10, 14}, 3.5f}};
  for (const auto& r : rows) {
    Closed = {18, 2, 0, 1, 3, 4, 5, 19};
    Closed.insert(r.Brake.begin(), r.Brake.end());
    Panel(8);
    EXPECT_EQ(Gear.Sections[1].TapPosition, 0.0f);
    EXPECT_EQ(Air.TrainAirDistributor.BrakeCylinder.Pressure, r.Pressure) << r.Brake.size();
  }
  const double braking = Train.SpeedKmh;
  Panel(40 * 20);
  EXPECT_LT(Train.SpeedKmh, braking - 5.0);

  // Backward wins over forward; code k = 1 (input 17): 2 x 1 + 1 = position 3.
  Closed = {18, 2, 6, 17};
  Panel(8);
  EXPECT_EQ(M62.DieselState, 1.0f);
  EXPECT_EQ(Gear.Bogies[1].Direction, -1);
  EXPECT_EQ(Gear.Bogies[2].Direction, -1);
  EXPECT_EQ(Gear.Sections[1].TapPosition, 3.0f);

  // F7: the keys go on from the panel's state; the port is no longer scanned.
  Panel(1, 3, {VkF(7)});
  EXPECT_EQ(CabControls.LptCabActive, 0);
  const size_t reads = Count('r', 0x21);
  Closed = {};
  Panel(15);
  Panel(1, 3, {'D'});
  EXPECT_EQ(Gear.Sections[1].TapPosition, 2.0f);
  Panel(15);
  Panel(1, 3, {'W'});
  EXPECT_EQ(Gear.Bogies[1].Direction, 0);
  EXPECT_EQ(Gear.Bogies[2].Direction, 0);
  Panel(45);
  EXPECT_EQ(M62.DieselState, 1.0f);  // the fuel pump is on: the diesel keeps running
  EXPECT_EQ(Count('r', 0x21), reads);
  EXPECT_EQ(LoadErrorList(), std::vector<std::string>{});
  FreeProc();
  EXPECT_EQ(Board.Destroyed, 1);  // the connection is released at the exit
}
#endif

#if defined(CABSIM_SAMPLE_WORLD_TOOL) && defined(CABSIM_HEADLESS_ENGINE)
// A driver's run with the M62's own keys on the headless engine, by the M62's driver
// (tests/drivers/m62_driver.h): signals opened, ready to run, cock 1, fuel pump, start, key,
// reverser, notch up, run, notch down, brake to a stop with both brake valves by their keys, pump
// off.
class M62DrivenRun : public HeadlessRun {};

struct TM62Seen {
  float Controller = -1.0f;
  int Reverser = 0;
  double Top = 0.0;
  float BrakePipeAtLap = 0.0f, BrakeCylinderAtLap = 0.0f;
  double SpeedStanding = -1.0;
};

TEST_F(M62DrivenRun, DriverRunsWithTheKeysNotchesUpRunsAndBrakesToAStop) {
  StartOnSample(1462, slM62);
  drivers::TDriver d;
  d.Vigilance('Z', 40 * 10);
  // The cars' brake pipe left shut off at the end cock: the compressor has the locomotive's
  // reservoirs alone to charge.
  drivers::M62ReadyToRun(d, false);
  drivers::M62NotchUpTo(d, 8);
  d.Mark("running").Wait(40 * 60).Mark("top");
  drivers::M62BrakeToAStop(d);
  drivers::M62StopDiesel(d);

  static TM62Seen seen;
  seen = TM62Seen{};
  AfterTick = [&d](int64_t) {
    if (d.ReachedNow("running")) {
      seen.Controller = Gear.Sections[1].TapPosition;
      seen.Reverser = Gear.Bogies[2].Direction;
    }
    if (d.ReachedNow("top")) seen.Top = Train.SpeedKmh;
    // After the service reduction the pipe has followed the equalising reservoir down and brakes
    // the locomotive through its distributor.
    if (d.ReachedNow("lap")) {
      seen.BrakePipeAtLap = Gear.Sections[1].AirDistributor.BrakePipe.Pressure;
      seen.BrakeCylinderAtLap = Gear.Sections[1].AirDistributor.BrakeCylinder.Pressure;
    }
  };
  DriveEngine(d, 40 * 60 * 10);
  ExpectDrivenThrough(d);

  EXPECT_EQ(seen.Controller, 8.0f);
  EXPECT_EQ(seen.Reverser, 1);
  EXPECT_GT(seen.Top, 10.0);
  EXPECT_LT(seen.BrakePipeAtLap, 4.2f);
  EXPECT_GT(seen.BrakeCylinderAtLap, 0.5f);
  EXPECT_LT(Train.SpeedKmh, 0.5);
  EXPECT_GT(VolumeById(91).Pressure, 0.5f);
  EXPECT_EQ(VolumeById(92).Pressure, VolumeById(91).Pressure);
  EXPECT_GT(VolumeById(8).Pressure, 8.5f);  // charged toward the governor's 9.0
  EXPECT_EQ(M62.DieselState, 0.0f);
  ExpectStripRoseAndFell(Root, 10);
  EXPECT_EQ(ReadBytes(Root / "errors.log"), "");
  ExpectAllFinite();
}
#endif

}  // namespace
}  // namespace run_test
