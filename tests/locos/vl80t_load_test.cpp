// The VL80t's load on the no-op engine: the records the steps, the cab and the core rely on, its
// random starts against the draw log, the cab folder by LocNum, the file rule; then the
// ready-to-run preset and the free hook.
#include "locos/vl80t/vl80t_load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "base/load_errors.h"
#include "base/pascal.h"
#include "base/settings.h"
#include "cab/input.h"
#include "core/air_tables.h"
#include "core/cab_boxes.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/registry_support.h"
#include "core/resources.h"
#include "core/view_state.h"
#include "core/cab_controls.h"
#include "devices/sound.h"
#include "locos/common/load_files.h"
#include "locos/vl80t/vl80t_hooks.h"
#include "tests/app/run_fixture.h"
#include "tests/devices/sound_recorder.h"
#include "tests/locos/model_fixture.h"

namespace {

using loco_test::Loaded;

// Runs the VL80t's load and compares the records it leaves with the values written out in the
// tests. TVl80t plugs the model into two fixtures: one for tests that look at the load's result,
// one for those that go on to run the cab buttons or the preset. Loaded lists the requested files
// in order, and a handle is a place in that list counted from 1, which is how FileOf turns a
// handle back into a name. Settings such as LocNum and the seeds have to be set before Load, and a
// test that loads repeatedly calls ResetAll before each load.
struct TVl80t : loco_test::TTestedModel {
  static void Load() { Vl80tLoad(); }
  // Empty because no test here runs the model's steps, so there is no step state to put back.
  static void ResetState() {}
};
using Vl80tLoadTest = loco_test::TModelLoadTest<TVl80t>;
using Vl80tPresetTest = loco_test::TModelStepTest<TVl80t>;

// The file a handle of the recorded loads names; "" for handle 0.
std::string FileOf(uint32_t Handle) { return Handle == 0 ? std::string() : Loaded[Handle - 1u]; }

TEST_F(Vl80tLoadTest, RecordsTheOtherPartsRelyOn) {
  // Set before the load, since the folder becomes part of the cab file names checked below.
  SetLocNum("001");
  Load();
  EXPECT_EQ(Gear.Sections.Count(), 2);
  EXPECT_EQ(Gear.Bogies.Count(), 4);
  EXPECT_EQ(Gear.Wheelsets.Count(), 8);
  EXPECT_EQ(Gear.HandBrakes.Count(), 2);
  EXPECT_EQ(Cab.WalkPages.Count(), 17);
  EXPECT_EQ(Circuit.SchemePages.Count(), 4);
  EXPECT_EQ(Cab.AuxMachines.Count(), 14);
  EXPECT_EQ(Cab.Switches.Count(), 41);
  EXPECT_EQ(Cab.Indicators.Count(), 1);
  EXPECT_EQ(Res.CabModels.Count(), 8);
  EXPECT_EQ(Res.CabTextures.Count(), 2);

  // Cab models 1..8 and textures 1, 2 in their order; then the two bodies and the one body texture.
  const char* models[] = {"vl80t_pult.dmd",        "vl80t_okna.dmd",        "vl80t_kontroller.dmd",
                          "vl80t_reversivka.dmd",  "vl80t_tumbler.dmd",     "vl80t_strelka_amp.dmd",
                          "vl80t_strelka_man.dmd", "vl80t_lamp.dmd"};
  for (int k = 1; k <= 8; ++k)
    EXPECT_EQ(FileOf(Res.CabModels[k]), std::string("data\\vl80t\\001\\") + models[k - 1]) << k;
  EXPECT_EQ(FileOf(Res.CabTextures[1]), "data\\vl80t\\001\\cab_pult.bmp");
  EXPECT_EQ(FileOf(Res.CabTextures[2]), "data\\vl80t\\001\\okna.tga");
  // One request serves both sections: the loop below finds this same name behind each section's
  // texture handle.
  EXPECT_EQ(std::count(Loaded.begin(), Loaded.end(), "data\\vl80t\\001\\kuzov.bmp"), 1);

  const struct {
    int32_t Feed, Battery, Charger, Pantograph, Volume;
    int16_t X, Y;
    const char* Body;
  } sections[] = {{41, 1501, 181111, 11, 24501, 167, 138, "data\\vl80t\\001\\vl80t_a.dmd"},
                  {42, 1502, 181112, 12, 24502, 1734, 138, "data\\vl80t\\001\\vl80t_b.dmd"}};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k + 1);
    const TSection& s = Gear.Sections[k + 1];
    EXPECT_EQ(s.EnergyDivisor, 2);  // kind 2
    EXPECT_EQ(s.FeedElement, sections[k].Feed);
    EXPECT_EQ(s.BatteryElement, sections[k].Battery);
    EXPECT_EQ(s.ChargerElement, sections[k].Charger);
    EXPECT_EQ(s.BatteryCapacity, 5'760'000.0f);
    EXPECT_EQ(s.Pantograph1, sections[k].Pantograph);
    EXPECT_EQ(s.Pantograph1Volume, sections[k].Volume);
    EXPECT_EQ(s.Pantograph1X, sections[k].X);
    EXPECT_EQ(s.Pantograph1Y, sections[k].Y);
    EXPECT_EQ(s.Pantograph1Scale, 1.4f);
    // The section has one pantograph, so the fields of the second stay at zero.
    EXPECT_EQ(s.Pantograph2, 0);
    EXPECT_EQ(s.Pantograph2Volume, 0);
    EXPECT_EQ(s.Pantograph2X, 0);
    EXPECT_EQ(s.Pantograph2Scale, 0.0f);
    EXPECT_EQ(s.AirDistributor.BrakePipe.Volume, 15.0f);
    EXPECT_EQ(s.AirDistributor.AuxReservoir.Volume, 78.0f);
    EXPECT_EQ(s.AirDistributor.WorkingChamber.Volume, 1.5f);
    EXPECT_EQ(s.AirDistributor.BrakeCylinder.Volume, 23.0f);
    EXPECT_EQ(s.TapPosition, 0.0f);
    EXPECT_EQ(FileOf(static_cast<uint32_t>(s.BodyModel)), sections[k].Body);
    EXPECT_EQ(FileOf(static_cast<uint32_t>(s.BodyTexture)), "data\\vl80t\\001\\kuzov.bmp");
  }

  const int16_t bogies[][2] = {{151, 1}, {587, 1}, {1090, 2}, {1526, 2}};
  for (int b = 1; b <= 4; ++b) {
    const TBogie& bogie = Gear.Bogies[b];
    EXPECT_EQ(bogie.X, bogies[b - 1][0]);
    EXPECT_EQ(bogie.Y, 319);
    EXPECT_EQ(bogie.Section, bogies[b - 1][1]);
    EXPECT_EQ(bogie.AxleCount, 2);
    // The load leaves 1 here although the reverser starts at 0. The controls hook copies the
    // reverser's position over it at its first tick.
    EXPECT_EQ(bogie.Direction, 1);
    EXPECT_EQ(bogie.VoltageRelay, 0);
    // The same handle, not just the same name: the four bogies share one loaded picture.
    EXPECT_EQ(bogie.Picture, Gear.Bogies[1].Picture);
  }
  EXPECT_EQ(FileOf(Gear.Bogies[1].Picture), "data\\vl80t\\bogie.bmp");
  // Section 2's wheelsets from its far end; every overload relay negated.
  const int32_t wheelsets[][4] = {{203, 14101, -1871112, 1},  {379, 14201, -1872112, 1}, {639, 14301, -1873112, 2},
                                  {816, 14401, -1874112, 2},  {1141, 14402, -1874212, 3}, {1318, 14302, -1873212, 3},
                                  {1578, 14202, -1872212, 4}, {1755, 14102, -1871212, 4}};
  // Two wheelsets go to each bogie in turn. The motor numbers rise in section 1, from 14101 to
  // 14401, and fall in section 2, so wheelset 5 has 14402 and wheelset 8 has 14102.
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k + 1);
    const TWheelset& w = Gear.Wheelsets[k + 1];
    EXPECT_EQ(w.X, wheelsets[k][0]);
    EXPECT_EQ(w.Y, 367);
    EXPECT_EQ(w.MotorElement, wheelsets[k][1]);
    EXPECT_EQ(w.OverloadElement, wheelsets[k][2]);
    EXPECT_EQ(w.Bogie, wheelsets[k][3]);
    EXPECT_EQ(w.MotorType, 880);
    EXPECT_EQ(w.BrakeCylinder, 17);
    EXPECT_EQ(w.Scale, 0.6f);
    EXPECT_EQ(w.Picture, Gear.Wheelsets[1].Picture);
  }
  EXPECT_EQ(FileOf(Gear.Wheelsets[1].Picture), "data\\vl80t\\koleso.bmp");
  // The hand brakes act on wheelsets 1 and 8 with the VL82's pictures.
  EXPECT_EQ(Gear.WheelsetHandBrake[1], 1);
  // The table is indexed by wheelset and holds the number of the hand brake, so wheelset 8 gives
  // brake 2, not 8.
  EXPECT_EQ(Gear.WheelsetHandBrake[8], 2);
  const char* brakes[][2] = {{"data\\vl82\\handbrake1_0.bmp", "data\\vl82\\handbrake1_1.bmp"},
                             {"data\\vl82\\handbrake2_0.bmp", "data\\vl82\\handbrake2_1.bmp"}};
  for (int h = 1; h <= 2; ++h) {
    const THandBrake& brake = Gear.HandBrakes[h];
    EXPECT_EQ(brake.X, h == 1 ? 155 : 1770);
    EXPECT_EQ(brake.Y, 264);
    EXPECT_EQ(brake.Page, 1);
    EXPECT_EQ(FileOf(brake.Pictures[0]), brakes[h - 1][0]);
    EXPECT_EQ(FileOf(brake.Pictures[1]), brakes[h - 1][1]);
  }

  EXPECT_EQ(View.DefaultEyeX, -0.02);
  EXPECT_EQ(View.DefaultEyeXWide, 0.08);
  EXPECT_EQ(View.DefaultViewYaw, -300);
  // The edges are copied into arrays so that one comparison covers all four and a failure prints
  // them together.
  const TPageArea cab = CabControls.ReturnToCabArea, out = CabControls.StepOutArea;
  EXPECT_EQ((std::array<int, 4>{cab.Left, cab.Top, cab.Right, cab.Bottom}), (std::array<int, 4>{36, 141, 120, 196}));
  EXPECT_EQ((std::array<int, 4>{out.Left, out.Top, out.Right, out.Bottom}), (std::array<int, 4>{190, 190, 207, 297}));

  // Pages: the plan from the cab, then pairs naming one picture (each page asks for it), entered
  // from the plan; sheets 2 and 4 take the picture of the sheet before.
  EXPECT_EQ(Cab.WalkPages[1].ParentPage, 0);
  EXPECT_EQ(FileOf(Cab.WalkPages[1].Picture), "data\\vl80t\\machinnoe.bmp");
  // Takes p = 2, 4 and so on to 16 and looks at p + 1 as well, so the eight pairs reach page 17.
  for (int32_t p = 2; p <= 17; p += 2) {
    SCOPED_TRACE(p);
    EXPECT_EQ(Cab.WalkPages[p].ParentPage, 1);
    EXPECT_EQ(Cab.WalkPages[p + 1].ParentPage, 1);
    // Compares names, not handles, because each page of a pair makes its own request and gets its
    // own handle.
    EXPECT_EQ(FileOf(Cab.WalkPages[p].Picture), FileOf(Cab.WalkPages[p + 1].Picture));
    EXPECT_EQ(Cab.WalkPages[p].Title, Cab.WalkPages[p + 1].Title);
  }
  EXPECT_EQ(Cab.WalkPages[2].Title, "Панель АЗВ 215");
  EXPECT_EQ(Cab.WalkPages[4].Title, "");
  EXPECT_EQ(FileOf(Cab.WalkPages[17].Picture), "data\\vl80t\\pneumo.bmp");
  EXPECT_EQ(Cab.WalkPages[9].HotX1, 1460);
  EXPECT_EQ(Cab.WalkPages[9].HotY2, 298);
  EXPECT_EQ(FileOf(Circuit.SchemePages[1].Picture), "data\\vl80t\\sch_vl80t_silov.bmp");
  EXPECT_EQ(FileOf(Circuit.SchemePages[3].Picture), "data\\vl80t\\sch_vl80t_cu.bmp");
  // Here the handles themselves are equal: sheet 2 reuses the picture of sheet 1 without a second
  // request.
  EXPECT_EQ(Circuit.SchemePages[2].Picture, Circuit.SchemePages[1].Picture);
  EXPECT_EQ(Circuit.SchemePages[4].Picture, Circuit.SchemePages[3].Picture);
  EXPECT_EQ(Circuit.SchemePages[4].Title, "2 секция");

  // Machine pictures: three frame sets, each later machine taking the frames before it.
  const struct {
    int32_t Element;
    int Page;
    const char* Frames;
    float Scale;
    int Alpha;
  } machines[] = {{143101, 1, "vent", 1.0f, 128},  {143102, 1, "vent", 1.0f, 128},  {143301, 1, "vent", 1.0f, 128},
                  {143302, 1, "vent", 1.0f, 128},  {143401, 1, "vent", 1.0f, 128},  {143402, 1, "vent", 1.0f, 128},
                  {143201, 1, "vent", 1.0f, 128},  {143202, 1, "vent", 1.0f, 128},  {141201, 1, "compr", 0.85f, 255},
                  {141202, 1, "compr", 0.85f, 255}, {231801, 1, "vent", 0.5f, 160}, {231802, 1, "vent", 0.5f, 160},
                  {231801, 4, "fr", 1.0f, 255},    {231802, 5, "fr", 1.0f, 255}};
  for (int k = 0; k < 14; ++k) {
    SCOPED_TRACE(k + 1);
    const TAuxMachine& m = Cab.AuxMachines[k + 1];
    EXPECT_EQ(m.ElementId, machines[k].Element);
    EXPECT_EQ(m.Page, machines[k].Page);
    EXPECT_EQ(m.Scale, machines[k].Scale);
    EXPECT_EQ(m.Alpha, machines[k].Alpha);
    for (int f = 1; f <= 3; ++f)
      EXPECT_EQ(FileOf(m.Frames[f]), "data\\vl80t\\" + std::string(machines[k].Frames) + std::to_string(f) + ".bmp");
  }
  // Equal handles show that the frames were taken over and not loaded again. Machine 12 does the
  // same with the frames of machine 11.
  EXPECT_EQ(Cab.AuxMachines[2].Frames[1], Cab.AuxMachines[1].Frames[1]);
  EXPECT_EQ(Cab.AuxMachines[12].Frames[3], Cab.AuxMachines[11].Frames[3]);
  // Machines 9 and 10 use the compressor frames, so machine 11 cannot take the set before it and
  // has to request the fan frames again.
  EXPECT_EQ(std::count(Loaded.begin(), Loaded.end(), "data\\vl80t\\vent1.bmp"), 2);  // machines 1 and 11

  // The indicator: governor 230112 on page 2, reset on click, its closed and open pictures only.
  const TIndicator& governor = Cab.Indicators[1];
  EXPECT_EQ(governor.ElementId, 230112);
  EXPECT_EQ(governor.Page, 2);
  EXPECT_EQ(governor.X, 1299);
  EXPECT_EQ(governor.Y, 189);
  EXPECT_EQ(governor.Scale, 0.75f);
  EXPECT_EQ(governor.CanSetOn, 0);
  EXPECT_EQ(governor.CanSetOff, 0);
  EXPECT_EQ(governor.ResetOnClick, 1);
  EXPECT_EQ(FileOf(governor.Pictures[-1]), "data\\loc\\ak11b_1.bmp");
  EXPECT_EQ(FileOf(governor.Pictures[0]), "data\\loc\\ak11b_0.bmp");
  // The picture slots run from -2 to 2, with negative indexes allowed. A state without a picture
  // holds handle 0.
  for (int s : {-2, 1, 2}) EXPECT_EQ(governor.Pictures[s], 0) << s;
}

TEST_F(Vl80tLoadTest, ControlsTheirKeysRangesAndPictures) {
  Load();
  const struct {
    int32_t Id;
    uint16_t Key;
    int8_t Max;
  } desk[] = {{1501, 'N', 1},  {2235, 'U', 1},  {2237, 'I', 1},  {2239, 'O', 1}, {2231, 'P', 1},  {2233, 'K', 0},
              {22311, 'J', 1}, {22315, 'H', 2}, {2241, 'T', 1},  {2243, 'C', 1}, {2245, 'F', 1},  {2247, 'R', 1},
              {2249, '6', 1},  {22411, 'Y', 1}, {22413, '5', 1}, {2281, 'B', 0}, {2283, 32, 0},   {2285, 'X', 0},
              {1212, 0, 0},    {1213, 0, 0},    {1214, 0, 0}};
  // The 21 desk controls fill switch records 1 to 21 and the 20 room controls records 22 to 41.
  // The order matters, because other tests here go through the desk controls by record number.
  for (int k = 0; k < 21; ++k) {
    SCOPED_TRACE(desk[k].Id);
    const TSwitch& s = Cab.Switches[k + 1];
    EXPECT_EQ(s.Id, desk[k].Id);
    // Letters and digits can stand for their keys because their virtual-key codes equal the
    // character codes. A 0 means that the control has no key.
    EXPECT_EQ(s.HotKey, desk[k].Key);
    // A maximum of 0 does not mean that the control cannot move: 2233 has it too, and as a push
    // button it still goes to 1 when its key is held.
    EXPECT_EQ(s.MaxPosition, desk[k].Max);
    EXPECT_EQ(s.Position, 0);
    EXPECT_EQ(s.Page, 0);
    EXPECT_EQ(s.Scale, 1.0f);
  }
  const struct {
    int32_t Id;
    int Page, X, Y;
    float Scale;
    const char* Off;  // its own pictures, or nullptr: those of the control before it
    const char* On;
  } room[] = {{1101, 1, 316, 178, 1.0f, "data\\vl80t\\blok_shtor0.bmp", "data\\vl80t\\blok_shtor1.bmp"},
              {1102, 1, 1572, 178, 1.0f, nullptr, nullptr},
              {22711, 8, 1609, 1696, 1.0f, "data\\vl80t\\tumb0.bmp", "data\\vl80t\\tumb1.bmp"},
              {22721, 9, 1609, 1696, 1.0f, nullptr, nullptr},
              {22713, 8, 1502, 1696, 1.0f, nullptr, nullptr},
              {22723, 9, 1502, 1696, 1.0f, nullptr, nullptr},
              {22715, 8, 1389, 1696, 1.0f, nullptr, nullptr},
              {22725, 9, 1389, 1696, 1.0f, nullptr, nullptr},
              {22717, 8, 1292, 1696, 1.0f, nullptr, nullptr},
              {22727, 9, 1292, 1696, 1.0f, nullptr, nullptr},
              {22719, 8, 1188, 1696, 1.0f, nullptr, nullptr},
              {22729, 9, 1188, 1696, 1.0f, nullptr, nullptr},
              {22611, 12, 1141, 533, 0.85f, "data\\vl80t\\tumb0a.bmp", "data\\vl80t\\tumb1a.bmp"},
              {22621, 13, 1141, 533, 0.85f, nullptr, nullptr},
              {22613, 12, 1141, 627, 0.85f, nullptr, nullptr},
              {22623, 13, 1141, 627, 0.85f, nullptr, nullptr},
              {22615, 12, 1141, 717, 0.85f, nullptr, nullptr},
              {22625, 13, 1141, 717, 0.85f, nullptr, nullptr},
              {151, 8, 1074, 878, 1.0f, "data\\vl80t\\rub_ab_0.bmp", "data\\vl80t\\rub_ab_1.bmp"},
              {152, 9, 1074, 878, 1.0f, nullptr, nullptr}};
  for (int k = 0; k < 20; ++k) {
    SCOPED_TRACE(room[k].Id);
    const TSwitch& s = Cab.Switches[22 + k];
    // For the first room control this is the last desk control, which has no pictures. That row
    // names its own files, so the two are not compared.
    const TSwitch& before = Cab.Switches[21 + k];
    EXPECT_EQ(s.Id, room[k].Id);
    EXPECT_EQ(s.Page, room[k].Page);
    EXPECT_EQ(s.X, room[k].X);
    EXPECT_EQ(s.Y, room[k].Y);
    EXPECT_EQ(s.Scale, room[k].Scale);
    EXPECT_EQ(s.HotKey, 0);
    EXPECT_EQ(s.MaxPosition, 1);
    if (room[k].Off != nullptr) {
      EXPECT_EQ(FileOf(s.Pictures[0]), room[k].Off);
      EXPECT_EQ(FileOf(s.Pictures[1]), room[k].On);
    } else {
      // The handles pass from one control to the next, so 22729 still shows the pair that 22711
      // loaded eight rows or more before it. Putting a control with other pictures in between
      // would change all those after it.
      EXPECT_EQ(s.Pictures[0], before.Pictures[0]);
      EXPECT_EQ(s.Pictures[1], before.Pictures[1]);
    }
    EXPECT_EQ(s.Pictures[2], 0);
  }
  // The ten controls from 22711 to 22729 share one load of each picture.
  EXPECT_EQ(std::count(Loaded.begin(), Loaded.end(), "data\\vl80t\\tumb1.bmp"), 1);
}

// Labelled loads show the colour keys: the controls' pictures keyed -1, the governor's blue.
struct TVl80tLabelled : TVl80t {
  // A labelled entry holds the kind of load and the file, and for a texture also its colour key,
  // so the entries are no longer bare file names.
  static constexpr loco_test::TLoadLog Loads{.Labelled = true};
};
using Vl80tLabelledLoadTest = loco_test::TModelLoadTest<TVl80tLabelled>;
TEST_F(Vl80tLabelledLoadTest, PicturesTakeTheirColourKeys) {
  Load();
  // 16711680 is 255 * 65536, the blue key. The bogie and the "fr" frames take it as well as the
  // governor, while the plan, the body texture and the hand brakes take -1. The cab files have a
  // doubled backslash because no LocNum folder stands between the two.
  for (const char* loaded : {"texture data\\vl80t\\tumb0a.bmp -1", "texture data\\loc\\ak11b_0.bmp 16711680",
                             "texture data\\vl82\\handbrake2_1.bmp -1", "texture data\\vl80t\\bogie.bmp 16711680",
                             "texture data\\vl80t\\fr3.bmp 16711680", "texture data\\vl80t\\machinnoe.bmp -1",
                             "texture data\\vl80t\\\\kuzov.bmp -1", "model data\\vl80t\\\\vl80t_b.dmd",
                             "tga data\\vl80t\\\\okna.tga"})
    EXPECT_EQ(std::count(Loaded.begin(), Loaded.end(), loaded), 1) << loaded;
}

// The controls of the 3D cab have no picture, so no box on any page; 1212, 1213 and 1214 have no
// key, so no key moves them (the keys handling does, 1212 and 1214 only), not even as a push button.
TEST_F(Vl80tPresetTest, CabControlsHaveNoPictureAndTheHandlesNoKey) {
  Load();
  // Handle 0 has no size, which is why the boxes worked out from it below come out with no width
  // or height.
  EXPECT_EQ(TablePictureSize(0).Width, 0);
  EXPECT_EQ(TablePictureSize(0).Height, 0);
  for (int32_t k = 1; k <= 21; ++k) {
    const TSwitch& s = Cab.Switches[k];
    SCOPED_TRACE(s.Id);
    for (int p = 0; p <= 9; ++p) EXPECT_EQ(s.Pictures[p], 0) << p;
    const TBox box = SwitchBox(s, {});
    EXPECT_EQ(box.W, 0.0);
    EXPECT_EQ(box.H, 0.0);
  }
  for (int32_t id : {1212, 1213, 1214}) EXPECT_EQ(SwitchById(id).HotKey, 0) << id;
  // Holds down all the keys from 1 to 255. Key 0 is left out because it is the mark of a control
  // without a key.
  for (int32_t key = 1; key < 256; ++key) loco_test::HeldKeys.insert(key);
  for (int tick = 0; tick < 3; ++tick) ProcessCabButtons();
  for (int32_t id : {1212, 1213, 1214}) EXPECT_EQ(SwitchById(id).Position, 0) << id;
  EXPECT_EQ(SwitchById(2233).Position, 1);  // a push button with its key does follow it
}

// --- Random starts ----------------------------------------------------------------------------

// The first ten draws of the run come from the generator's start state (seed 0 at program start):
// the overload currents, then the hand brakes, with no reseed before them; the sixteen random
// controls follow one reseed from the clock.
TEST_F(Vl80tLoadTest, FirstTenDrawsAreTheGeneratorsStartAndTheControlsFollowOneReseed) {
  // Each current is 1200 plus the draw of the same place: draws 0, 3 and 86 give 1200, 1203 and
  // 1286.
  const int16_t overloads[] = {1200, 1203, 1286, 1220, 1227, 1267, 1231, 1216};
  std::vector<int32_t> first;
  for (uint32_t seed : {11u, 90210u}) {
    SCOPED_TRACE(seed);
    ResetAll();
    // Puts the generator back to its start state, since the load of the previous round has moved
    // it on. Without this the second round would not draw the same ten numbers.
    SetRandSeed(0);
    // Fixes the value the reseed would take from the clock. The two seeds differ, so a reseed
    // placed before the first ten draws would change them and fail the test.
    SetRandomizeFixedSeed(true, seed);
    SetRandomLog(true);
    Load();
    const std::vector<TRandomLogEntry> log = TakeRandomLog();
    // Eight overload currents and two hand brakes, then the reseed, which has an entry of its own,
    // then sixteen controls: 27 entries.
    ASSERT_EQ(log.size(), 10u + 1u + 16u);
    std::vector<int32_t> results;
    for (size_t k = 0; k < 10; ++k) {
      EXPECT_FALSE(log[k].Reseed) << k;
      EXPECT_EQ(log[k].N, k < 8 ? 100 : 3) << k;
      results.push_back(log[k].Result);
    }
    EXPECT_EQ(results, (std::vector<int32_t>{0, 3, 86, 20, 27, 67, 31, 16, 1, 1}));
    if (first.empty()) first = results;
    EXPECT_EQ(results, first);
    for (int w = 1; w <= 8; ++w) EXPECT_EQ(Gear.Wheelsets[w].OverloadCurrent, overloads[w - 1]) << w;
    // Both hand brakes drew 1 out of 0 to 2, and that draw leaves them released.
    EXPECT_EQ(Gear.HandBrakes[1].Applied, 0);
    EXPECT_EQ(Gear.HandBrakes[2].Applied, 0);
    EXPECT_TRUE(log[10].Reseed);
    EXPECT_EQ(log[10].Seed, seed);
    for (size_t k = 11; k < log.size(); ++k) EXPECT_EQ(log[k].N, 10) << k;
  }
}

// Across seeds each random control starts at its draw cut to 1, the others at 0; a draw of 0 leaves
// it in 0, so each starts there now and then.
TEST_F(Vl80tLoadTest, RandomControlsStartAtTheirDrawCutToOne) {
  int zeros = 0;
  // Gives 40 seeds: 1, 7920 and so on up to 308842. The next, 316761, is just past the limit of
  // 316760.
  for (uint32_t seed = 1; seed <= 40 * 7919; seed += 7919) {
    SCOPED_TRACE(seed);
    ResetAll();
    SetRandomizeFixedSeed(true, seed);
    SetRandomLog(true);
    Load();
    const std::vector<TRandomLogEntry> log = TakeRandomLog();
    ASSERT_EQ(log.size(), 27u);
    for (size_t k = 0; k < Vl80tRandomControls.size(); ++k) {
      const int32_t id = Vl80tRandomControls[k];
      // Entries 0 to 9 are the early draws and entry 10 is the reseed, so the first control's draw
      // is entry 11. The controls draw in the order of Vl80tRandomControls.
      const int32_t drawn = log[11 + k].Result;
      // Draws run from 0 to 9, so 1 to 9 all give position 1: a draw of 7 is cut to 1.
      EXPECT_EQ(SwitchById(id).Position, drawn > 0 ? 1 : 0) << id;
      zeros += SwitchById(id).Position == 0 ? 1 : 0;
    }
    // These four start at 0 without a draw: the sixteen entries after the reseed are used up by
    // the random controls.
    for (int32_t id : {22711, 22713, 22721, 22723}) EXPECT_EQ(SwitchById(id).Position, 0) << id;
    for (int32_t k = 1; k <= 21; ++k) EXPECT_EQ(Cab.Switches[k].Position, 0) << Cab.Switches[k].Id;
  }
  EXPECT_GT(zeros, 0);
  // There are 640 starts and one draw in ten is 0, so about 64 zeros are expected. The limit of
  // 160 leaves room for chance but still fails if the controls were mostly off.
  EXPECT_LT(zeros, 40 * 16 / 4);
}

// --- Settings and files -------------------------------------------------------------------------

TEST_F(Vl80tLoadTest, WeakComputerDropsTheSheetsOnly) {
  for (uint8_t weak : {0, 1}) {
    SCOPED_TRACE(weak);
    ResetAll();
    Cfg.WeakComputer = weak;
    Load();
    EXPECT_EQ(Circuit.SchemePages.Count(), weak != 0 ? 0 : 4);
    // The lines of the schemes are registered whatever the setting, even when there is no sheet.
    EXPECT_GT(Circuit.SchemeLines.Count(), 0);
    EXPECT_EQ(Cab.WalkPages.Count(), 17);
    EXPECT_EQ(Cab.Switches.Count(), 41);
    EXPECT_EQ(Cab.Indicators.Count(), 1);
  }
}

// The cab folder: "data\vl80t\" + LocNum when that is one plain folder name, else "data\vl80t\"
// itself; the one load error for an unsafe value is the program start's, and the model adds none.
TEST_F(Vl80tLoadTest, LocNumPicksTheCabFolder) {
  // A value with a separator, a parent folder, a leading slash or a drive falls back to the common
  // folder and counts one error. An empty value falls back too, but is no error.
  const struct {
    const char* LocNum;
    const char* Folder;
    int Errors;
  } cases[] = {{"", "data\\vl80t\\\\", 0},        {"001", "data\\vl80t\\001\\", 0}, {"..\\x", "data\\vl80t\\\\", 1},
               {"a\\b", "data\\vl80t\\\\", 1},     {"/etc", "data\\vl80t\\\\", 1},  {"C:\\x", "data\\vl80t\\\\", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.LocNum);
    ResetAll();
    // Leaves only this round's requests in the list, as the count of cab files below needs.
    Loaded.clear();
    SetLocNum(c.LocNum);
    // Plays the part of the program start and reports a bad value once. If the load reported it
    // too, the count at the end of the round would be 2.
    ReportUnsafeLocNum();
    Load();
    EXPECT_EQ(FileOf(Res.CabModels[1]), std::string(c.Folder) + "vl80t_pult.dmd");
    EXPECT_EQ(FileOf(Res.CabTextures[2]), std::string(c.Folder) + "okna.tga");
    EXPECT_EQ(FileOf(static_cast<uint32_t>(Gear.Sections[2].BodyModel)), std::string(c.Folder) + "vl80t_b.dmd");
    // Thirteen files of the cab folder, none anywhere else.
    const auto inFolder = std::count_if(Loaded.begin(), Loaded.end(), [&](const std::string& f) {
      // The first test asks that the name begins with the folder, the second that no backslash
      // follows it, so the file lies directly inside. The common folder is written with two
      // backslashes, so "data\vl80t\bogie.bmp" does not match it and is not counted as a cab file.
      return f.rfind(c.Folder, 0) == 0 && f.find('\\', std::strlen(c.Folder)) == std::string::npos;
    });
    EXPECT_EQ(inFolder, 13);  // 8 cab models, 2 cab textures, 2 bodies and the one body texture
    for (const std::string& f : Loaded) {
      // No piece of a refused value may turn up in a requested path, not even for the files
      // outside the cab folder.
      EXPECT_EQ(f.find(".."), std::string::npos) << f;
      EXPECT_EQ(f.find("etc"), std::string::npos) << f;
    }
    const std::vector<std::string> errors = LoadErrorList();
    // The list also names the files missing from disk, so only the entries about LocNum are
    // counted.
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& e) { return e.find("LocNum") != std::string::npos; }),
              c.Errors);
  }
}

// On the no-op engine every file is missing from disk: each is named once, empty slots are not
// named, and every slot is kept.
TEST_F(Vl80tLoadTest, AMissingFileIsNamedOnceAndKeepsItsSlot) {
  SetLocNum("001");
  Load();
  const std::vector<std::string> errors = LoadErrorList();
  for (const char* file : {"data\\vl80t\\001\\vl80t_pult.dmd", "data\\vl80t\\001\\vl80t_lamp.dmd",
                           "data\\vl80t\\001\\cab_pult.bmp", "data\\vl80t\\001\\vl80t_a.dmd",
                           "data\\vl80t\\001\\kuzov.bmp", "data\\vl80t\\bogie.bmp", "data\\vl80t\\koleso.bmp",
                           "data\\vl82\\handbrake1_0.bmp", "data\\vl80t\\machinnoe.bmp", "data\\vl80t\\fr2.bmp",
                           "data\\vl80t\\rub_ab_1.bmp", "data\\loc\\ak11b_0.bmp", "data\\vl80t\\sch_vl80t_cu.bmp"})
    EXPECT_EQ(std::count(errors.begin(), errors.end(), std::string("не найден файл ") + file), 1) << file;
  // A message that ends without a name would come from a slot that has no file.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "не найден файл "), 0);
  // The records stay even though their files are missing, so the numbers by which models and pages
  // are found do not shift.
  EXPECT_EQ(Res.CabModels.Count(), 8);
  EXPECT_EQ(Res.CabTextures.Count(), 2);
  EXPECT_EQ(Cab.WalkPages.Count(), 17);
}

// Slots 17 to 24 at gain 1, all looping but the machine start (21).
TEST_F(Vl80tLoadTest, SoundsTakeSlots17To24) {
  const std::vector<std::string> log = LoadWithSoundDevice();
  const std::vector<std::string> gains = sound_recorder::Lines(log, "gain"), loops = sound_recorder::Lines(log, "loop");
  // One gain line for each slot, in slot order, so a sound left out or put in another place fails
  // here.
  EXPECT_EQ(gains, (std::vector<std::string>{"gain 17 1", "gain 18 1", "gain 19 1", "gain 20 1", "gain 21 1",
                                             "gain 22 1", "gain 23 1", "gain 24 1"}));
  EXPECT_EQ(loops, (std::vector<std::string>{"loop 17", "loop 18", "loop 19", "loop 20", "loop 22", "loop 23",
                                             "loop 24"}));
  for (const TSoundRow& s : Vl80tSounds) EXPECT_EQ(std::string(s.File).rfind("Data\\sound\\vl80t\\", 0), 0u);
}

// The zero element record is the return node: no write of the load lands there.
TEST_F(Vl80tLoadTest, TheZeroElementRecordIsUntouched) {
  TCircuitElement& zero = Circuit.Elements[0];
  // Values other than zero are put in before the load, so that a write of 0 to this record would
  // be noticed as well.
  zero.Closed = 1;
  zero.Potential = 1;
  zero.ReturnState = 2;
  // A copy, not a reference: it has to keep the values from before the load.
  const TCircuitElement before = zero;
  Load();
  const TCircuitElement& after = Circuit.Elements[0];
  EXPECT_EQ(after.Id, before.Id);
  EXPECT_EQ(after.Closed, before.Closed);
  EXPECT_EQ(after.Potential, before.Potential);
  EXPECT_EQ(after.ReturnState, before.ReturnState);
  EXPECT_EQ(after.LoadWeight, before.LoadWeight);
  EXPECT_EQ(after.Parent, before.Parent);
}

// --- Ready-to-run preset and free -----------------------------------------------------------------

TEST_F(Vl80tPresetTest, PresetReadiesItsRecordsAndLeavesTheRest) {
  Load();
  // A mixed state: breakers on and off, tripped and heated; controls, hand brakes and pressures.
  for (int32_t k = 1; k <= Cab.Breakers.Count(); ++k) {
    TBreaker& b = Cab.Breakers[k];
    // Odd breakers are on and even ones off, and every third is tripped. That gives all the mixes:
    // 3 is on and tripped, 6 is off and tripped, 1 is on and latched, 2 is off and latched.
    b.On = static_cast<uint8_t>(k % 2);
    b.Latched = static_cast<uint8_t>(k % 3 == 0 ? 0 : 1);
    b.Heat = static_cast<int16_t>(k * 5);
  }
  // The main reservoir low, every other volume at a pressure of its own (one at least).
  if (Air.VolumeIndex[Vl80tMainReservoir] == 0) AddAirVolume(Vl80tMainReservoir, 1000.0f, 0.0f);
  if (Air.VolumeIndex[3] == 0) AddAirVolume(3, 10.0f, 0.0f);
  // Each volume gets a different pressure, 0.75 for the first and 1.0 for the second, so a write
  // to the wrong one can be told apart.
  for (int32_t k = 1; k <= Air.AirVolumes.Count(); ++k)
    Air.AirVolumes[k].Pressure = 0.5f + 0.25f * static_cast<float>(k);
  // Comes after the loop, which has given the main reservoir a pressure too.
  VolumeById(Vl80tMainReservoir).Pressure = 2.5f;
  for (int32_t id : Vl80tRandomControls) SwitchById(id).Position = 0;
  // One control outside the random ones is at 1 and another at 0, to show that the preset leaves
  // both positions alone.
  SwitchById(22711).Position = 1;
  SwitchById(22723).Position = 0;
  SwitchById(1214).Position = 3;
  SwitchById(1212).Position = -1;
  SwitchById(2235).Position = 1;
  Gear.HandBrakes[1].Applied = 1;
  Gear.HandBrakes[2].Applied = 0;
  Gear.Sections[1].TapPosition = 12.4f;
  Gear.Bogies[2].Direction = 3;

  Vl80tPrepareToRun();
  // Nothing the stages read changes until stage B takes the request.
  EXPECT_EQ(Cab.Breakers[2].On, 0);
  EXPECT_EQ(VolumeById(Vl80tMainReservoir).Pressure, 2.5f);
  EXPECT_EQ(SwitchById(151).Position, 0);
  EXPECT_EQ(Gear.HandBrakes[1].Applied, 1);
  // Carries out the request, so the records change here and not in the call to the preset.
  ApplyRequests();

  // Holds for the state after one preset and after two, so the same checks serve both times.
  const auto expectReady = [] {
    for (int32_t k = 1; k <= Cab.Breakers.Count(); ++k) {
      const TBreaker& b = Cab.Breakers[k];
      EXPECT_EQ(b.On, 1) << k;
      // The preset switches a tripped breaker on but does not latch it again, and its heat stays
      // as it was: breaker 3 ends on, tripped and at heat 15.
      EXPECT_EQ(b.Latched, k % 3 == 0 ? 0 : 1) << k;
      EXPECT_EQ(b.Heat, static_cast<int16_t>(k * 5)) << k;
    }
    EXPECT_EQ(Cab.Breakers.Count(), 28);
    EXPECT_EQ(VolumeById(Vl80tMainReservoir).Pressure, 9.0f);
    for (int32_t k = 1; k <= Air.AirVolumes.Count(); ++k) {
      if (Air.AirVolumes[k].Id != Vl80tMainReservoir) {
        EXPECT_EQ(Air.AirVolumes[k].Pressure, 0.5f + 0.25f * static_cast<float>(k)) << Air.AirVolumes[k].Id;
      }
    }
    for (int32_t id : Vl80tRandomControls) EXPECT_EQ(SwitchById(id).Position, 1) << id;
    EXPECT_EQ(SwitchById(22711).Position, 1);
    EXPECT_EQ(SwitchById(22713).Position, 0);
    EXPECT_EQ(SwitchById(22723).Position, 0);
    EXPECT_EQ(SwitchById(1214).Position, 3);
    EXPECT_EQ(SwitchById(1212).Position, -1);
    EXPECT_EQ(SwitchById(2235).Position, 1);
    // Not touched by the test, so this is still the position from the load.
    EXPECT_EQ(SwitchById(2237).Position, 0);
    EXPECT_EQ(Gear.HandBrakes[1].Applied, 0);
    EXPECT_EQ(Gear.HandBrakes[2].Applied, 0);
    EXPECT_EQ(Gear.Sections[1].TapPosition, 12.4f);
    EXPECT_EQ(Gear.Bogies[2].Direction, 3);
  };
  expectReady();
  // A second call in a row changes nothing.
  Vl80tPrepareToRun();
  ApplyRequests();
  expectReady();
}

TEST_F(Vl80tLoadTest, FreeLeavesTheTablesAsTheyAre) {
  Load();
  Vl80tFree();
  EXPECT_EQ(Res.CabModels.Count(), 8);
  EXPECT_EQ(Cab.Switches.Count(), 41);
  // The handle is kept as well, so the records still name their models after the free hook.
  EXPECT_NE(Gear.Sections[1].BodyModel, 0);
}

}  // namespace
