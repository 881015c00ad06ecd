// The VL82's load: the records it registers with their fields, the pictures records take over,
// the random starts in their order, the air system, the cab folder by LocNum and the file rule.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/load_errors.h"
#include "base/pascal.h"
#include "base/settings.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/resources.h"
#include "core/view_state.h"
#include "core/cab_controls.h"
#include "devices/sound.h"
#include "locos/common/load_files.h"
#include "locos/vl82/vl82_netlist.h"
#include "tests/locos/vl82_fixture.h"
#include "tests/world/temp_data_root.h"

namespace vl82_test {
namespace {

// The counts come first because later tests address records by number, such as indicator 45, gauge
// 12 or cock record 15. A record added or dropped in the load shifts those numbers, and this test
// then fails along with them.
TEST_F(Vl82LoadTest, CountsSectionsAndRunningGear) {
  // Set before the load because the section bodies and their texture are expected under the folder
  // 001 below.
  SetLocNum("001");
  Load();
  EXPECT_EQ(Cab.WalkPages.Count(), 13);
  EXPECT_EQ(Cab.AuxMachines.Count(), 8);
  EXPECT_EQ(Cab.Switches.Count(), 46);
  EXPECT_EQ(Cab.Indicators.Count(), 45);
  EXPECT_EQ(Air.AirVolumes.Count(), 14);  // 12 and the two pipes' own
  EXPECT_EQ(Air.Cocks.Count(), 21);
  EXPECT_EQ(Air.AirPipes.Count(), 2);
  EXPECT_EQ(Cab.Gauges.Count(), 12);
  EXPECT_EQ(Res.CabModels.Count(), 15);
  EXPECT_EQ(Res.CabTextures.Count(), 1);
  EXPECT_EQ(Gear.Sections.Count(), 2);
  EXPECT_EQ(Gear.Bogies.Count(), 4);
  EXPECT_EQ(Gear.Wheelsets.Count(), 8);
  EXPECT_EQ(Gear.HandBrakes.Count(), 2);
  EXPECT_EQ(Cab.Machines.Count(), 0);
  EXPECT_EQ(Cab.Doors.Count(), 0);

  // Empty cab-model slots are kept, so the cab's numbers hold.
  for (int32_t k : {4, 5, 6, 11, 13}) EXPECT_EQ(Res.CabModels[k], 0) << k;
  // With the five empty slots above, these ten account for all 15 model numbers; 0 is the handle
  // of a slot without a model.
  for (int32_t k : {1, 2, 3, 7, 8, 9, 10, 12, 14, 15}) EXPECT_NE(Res.CabModels[k], 0) << k;

  // Only the values that differ between the two sections stand in the table; what they share is
  // checked as constants in the loop.
  const struct {
    int32_t Battery, Charger, Pantograph, Volume;
    int16_t X, Y;
    const char* Body;
  } sections[] = {{15011, 142101, 11, 24501, 237, 99, "data\\vl82\\001\\vl82a.dmd"},
                  {15012, 142102, 12, 24502, 716, 483, "data\\vl82\\001\\vl82b.dmd"}};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k + 1);
    // Records are numbered from 1, so k = 0 reads section 1.
    const TSection& s = Gear.Sections[k + 1];
    EXPECT_EQ(s.EnergyDivisor, 2);
    EXPECT_EQ(s.FeedElement, 0);
    EXPECT_EQ(s.BatteryElement, sections[k].Battery);
    EXPECT_EQ(s.ChargerElement, sections[k].Charger);
    EXPECT_EQ(s.BatteryCapacity, 5760000.0f);
    EXPECT_EQ(s.Pantograph1, sections[k].Pantograph);
    EXPECT_EQ(s.Pantograph2, 0);
    EXPECT_EQ(s.Pantograph1Volume, sections[k].Volume);
    EXPECT_EQ(s.Pantograph1X, sections[k].X);
    EXPECT_EQ(s.Pantograph1Y, sections[k].Y);
    EXPECT_EQ(s.Pantograph1Scale, 1.75f);
    EXPECT_EQ(s.AirDistributor.AuxReservoir.Volume, 78.0f);
    EXPECT_EQ(s.AirDistributor.BrakeCylinder.Volume, 23.0f);
    EXPECT_EQ(s.AirDistributor.BrakePipe.Volume, 15.0f);
    EXPECT_EQ(s.AirDistributor.WorkingChamber.Volume, 1.5f);
    EXPECT_EQ(s.TapPosition, 20.0f);
    EXPECT_EQ(s.ConnectionMode, 0);
    // Stops the test on a zero handle: the line below subtracts 1 from it as a size_t, which would
    // wrap to the largest index. A handle h names the file Loaded[h - 1].
    ASSERT_NE(s.BodyModel, 0);
    EXPECT_EQ(Loaded[static_cast<size_t>(s.BodyModel) - 1], sections[k].Body);
  }
  // One body texture, loaded once, shared by section 2.
  EXPECT_NE(Gear.Sections[1].BodyTexture, 0);
  // Equal handles alone would also hold if both were 0, hence the check for nonzero before this
  // one. The count after it shows that the file was asked for once and not a second time for
  // section 2.
  EXPECT_EQ(Gear.Sections[2].BodyTexture, Gear.Sections[1].BodyTexture);
  EXPECT_EQ(std::count(Loaded.begin(), Loaded.end(), "data\\vl82\\001\\kuzov.tga"), 1);

  // Columns are X, Y and the section: two bogies belong to each section, and both sections use the
  // same picture handle.
  const int16_t bogies[][3] = {{174, 283, 1}, {584, 283, 1}, {191, 667, 2}, {601, 667, 2}};
  for (int k = 0; k < 4; ++k) {
    const TBogie& b = Gear.Bogies[k + 1];
    EXPECT_EQ(b.X, bogies[k][0]);
    EXPECT_EQ(b.Y, bogies[k][1]);
    EXPECT_EQ(b.Section, bogies[k][2]);
    EXPECT_EQ(b.AxleCount, 2);
    EXPECT_EQ(b.Threshold, 0);
    EXPECT_EQ(b.VoltageRelay, 0);
    EXPECT_EQ(b.Picture, Gear.Bogies[1].Picture);
  }
  // Section 2's wheelsets from the far end; the overload relays in the inverse sense.
  const int32_t wheelsets[][3] = {{14101, -1817111, 1}, {14201, -1817111, 1}, {14301, -1817211, 2},
                                  {14401, -1817211, 2}, {14402, -1817221, 3}, {14302, -1817221, 3},
                                  {14202, -1817121, 4}, {14102, -1817121, 4}};
  // Columns are motor element, overload element and bogie. The two wheelsets of a bogie share one
  // overload relay: wheelsets 1 and 2 both carry -1817111 on bogie 1, while 7 and 8 carry -1817121
  // on bogie 4.
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k + 1);
    const TWheelset& w = Gear.Wheelsets[k + 1];
    EXPECT_EQ(w.MotorElement, wheelsets[k][0]);
    EXPECT_EQ(w.OverloadElement, wheelsets[k][1]);
    EXPECT_EQ(w.Bogie, wheelsets[k][2]);
    EXPECT_EQ(w.MotorType, 882);
    EXPECT_EQ(w.OverloadCurrent, 600);
    EXPECT_EQ(w.BrakeCylinder, 17);
    EXPECT_EQ(w.Scale, 0.5f);
    EXPECT_EQ(w.Picture, Gear.Wheelsets[1].Picture);
  }
  EXPECT_EQ(Loaded[Gear.Wheelsets[1].Picture - 1u], "data\\chs8\\koleso.bmp");
  for (int k = 1; k <= 2; ++k) {
    // The hand brakes start applied; the ready-to-run preset is what releases them.
    EXPECT_EQ(Gear.HandBrakes[k].Applied, 1) << k;
    EXPECT_EQ(Gear.HandBrakes[k].Page, 1);
  }
  // These literals are doubles, without the f used for the float fields above. A float holding
  // 0.15 would not compare equal to the double 0.15.
  EXPECT_EQ(View.DefaultEyeX, -0.02);
  EXPECT_EQ(View.DefaultEyeXWide, 0.15);
  EXPECT_EQ(View.DefaultViewYaw, -294);
  EXPECT_EQ(CabControls.ReturnToCabArea.Left, 110);
  EXPECT_EQ(CabControls.ReturnToCabArea.Bottom, 180);
  EXPECT_EQ(CabControls.StepOutArea.Left, 197);
  EXPECT_EQ(CabControls.StepOutArea.Bottom, 243);
}

// The page tree is one level deep: page 1 is the root with parent 0, and pages 2 to 13 hang
// directly from it.
TEST_F(Vl82LoadTest, PagesTheirPicturesAndMachines) {
  Load();
  for (int32_t p = 2; p <= 13; ++p) EXPECT_EQ(Cab.WalkPages[p].ParentPage, 1) << p;
  EXPECT_EQ(Cab.WalkPages[1].ParentPage, 0);
  EXPECT_EQ(Cab.WalkPages[2].Title, "кабина №1, АЗВ");
  EXPECT_EQ(Cab.WalkPages[11].Title, "малая пневматика");
  // Each picture of a pair is one file, asked for once per page record.
  EXPECT_EQ(Loaded[Cab.WalkPages[4].Picture - 1u], "data\\vl82\\tambur.bmp");
  EXPECT_EQ(Loaded[Cab.WalkPages[5].Picture - 1u], "data\\vl82\\tambur.bmp");
  EXPECT_EQ(Cab.AuxMachines[7].Scale, 0.44f);
  EXPECT_EQ(Loaded[Cab.AuxMachines[5].Frames[3] - 1u], "data\\vl82\\compr3.bmp");
}

// With WeakComputer set no sheet is registered; without it the four sheets are.
TEST_F(Vl82LoadTest, WeakComputerDropsTheSheetsOnly) {
  // The setting has to be in place before the load it is meant to steer, and below it is made
  // after the reset so that the reset cannot undo it.
  Cfg.WeakComputer = 0;
  Load();
  EXPECT_EQ(Circuit.SchemePages.Count(), 4);
  // Kept as a plain number, since the tables are reset before the second load. Comparing against
  // it shows that dropping the sheets takes no indicator with them.
  const int32_t indicators = Cab.Indicators.Count();
  run_test::ResetEverything();
  Cfg.WeakComputer = 1;
  Load();
  EXPECT_EQ(Circuit.SchemePages.Count(), 0);
  EXPECT_EQ(Cab.Indicators.Count(), indicators);
}

// The zero element record is the return node: no write of the load lands there.
TEST_F(Vl82LoadTest, TheZeroElementRecordIsUntouched) {
  // Both fields are marked with 1 so that a stray write of 0 shows. After the load the record is
  // looked up afresh instead of through this reference, which holds even if the table has moved.
  TCircuitElement& zero = Circuit.Elements[0];
  zero.Closed = 1;
  zero.Potential = 1;
  Load();
  EXPECT_EQ(Circuit.Elements[0].Closed, 1);
  EXPECT_EQ(Circuit.Elements[0].Potential, 1);
  EXPECT_EQ(Circuit.Elements[0].Id, 0);
}

// The rows are in registration order and cover switch records 1 to 25. The last two, the reverser
// handle 340 and the field-weakening handle 341, have no hot key of their own because the controls
// hook moves them with W and S, Q and E. The reverser starts at 1, the middle of its range 0 to 2.
TEST_F(Vl82LoadTest, DeskControlsTheirKeysAndMaxPositions) {
  Load();
  const struct {
    int32_t Id;
    uint16_t Key;
    int16_t Max;
    int8_t Start;
  } desk[] = {
      {22314, 'U', 1, 0}, {22312, 'I', 1, 0}, {22310, 'O', 1, 0}, {1501, 'N', 1, 0},   {22316, 'K', 0, 0},
      {22318, 'P', 1, 0}, {22414, 'C', 1, 0}, {22412, 'F', 1, 0}, {22410, 'R', 1, 0},  {22418, 'T', 1, 0},
      {22416, 'Y', 0, 0}, {2238, 'J', 1, 0},  {2248, 'G', 1, 0},  {2244, '5', 1, 0},   {2282, 'X', 0, 0},
      {2284, 0x20, 0, 0}, {2286, 'B', 0, 0},  {12158, '1', 1, 0}, {12159, '2', 1, 0},  {121511, '3', 1, 0},
      {121510, '4', 1, 0}, {2234, 'H', 2, 0}, {8192, 'V', 2, 0},  {340, 0, 2, 1},      {341, 0, 4, 0},
  };
  for (size_t k = 0; k < std::size(desk); ++k) {
    SCOPED_TRACE(desk[k].Id);
    // Read by record number and not by id, so a change of order fails as well as a wrong field.
    const TSwitch& s = Cab.Switches[static_cast<int32_t>(k) + 1];
    EXPECT_EQ(s.Id, desk[k].Id);
    EXPECT_EQ(s.HotKey, desk[k].Key);
    EXPECT_EQ(s.MaxPosition, desk[k].Max);
    EXPECT_EQ(s.Position, desk[k].Start);
    // Page 0 is none of the walk pages, which are numbered 1 to 13, and these controls carry no
    // first picture.
    EXPECT_EQ(s.Page, 0);
    EXPECT_EQ(s.Pictures[0], 0);
  }
}

// A switch or indicator without names of its own takes the previous record's pictures.
TEST_F(Vl82LoadTest, PicturesTakenOverFromThePreviousRecord) {
  Load();
  // Turns a picture handle into the file it was loaded from. Handle 0 gives an empty string, since
  // subtracting 1 from it would index far outside the list.
  const auto file = [](uint16_t Handle) { return Handle == 0 ? std::string() : Loaded[Handle - 1u]; };
  for (int32_t id : {22722, 22714, 22724, 22716, 22726, 22718, 22728, 227110, 227210}) {
    // Handles are compared, not file names, so a record that loaded the same file again under a
    // new handle would fail. Two zero handles would pass, which is why the name behind 22712 is
    // checked after the loop.
    EXPECT_EQ(SwitchById(id).Pictures[0], SwitchById(22712).Pictures[0]) << id;
    EXPECT_EQ(SwitchById(id).Pictures[1], SwitchById(22712).Pictures[1]) << id;
  }
  EXPECT_EQ(file(SwitchById(22712).Pictures[1]), "data\\vl82\\tumb1.bmp");
  EXPECT_EQ(SwitchById(462).Pictures[1], SwitchById(461).Pictures[1]);
  EXPECT_EQ(SwitchById(15012).Pictures[0], SwitchById(15011).Pictures[0]);
  EXPECT_EQ(file(SwitchById(17182).Pictures[0]), "data\\vl82\\pr_otkl.bmp");
  EXPECT_EQ(std::count(Loaded.begin(), Loaded.end(), "data\\vl82\\tumb0.bmp"), 1);

  // Finds the first indicator with this element id by scanning the table in order.
  const auto indicator = [](int32_t Element) -> const TIndicator& {
    for (const TIndicator& i : Cab.Indicators)
      if (i.ElementId == Element) return i;
    // With no match record 0 is returned, so the reference still points at an existing record.
    return Cab.Indicators[0];
  };
  // The picture index starts at -1, so Pictures[-1] is a regular entry here and not a read before
  // the array.
  EXPECT_EQ(file(indicator(7212).Pictures[-1]), "data\\vl82\\prt_perem.bmp");
  EXPECT_EQ(file(indicator(7213).Pictures[-1]), "data\\vl82\\prt_post.bmp");
  EXPECT_EQ(file(indicator(70212).Pictures[-1]), "data\\vl82\\prt_0.bmp");
  EXPECT_EQ(indicator(70212).Pictures[0], 0);
  // Relay flags: set A on 205112..1834212, set B from 272112; 271112 and 271134 share a spot.
  const TIndicator& a = indicator(1834212);
  // Set B maps each index to the file of the same number. Set A swaps them in pairs: index -1
  // shows relay1_0 and 0 shows relay1_-1, index 1 shows relay1_2 and 2 shows relay1_1.
  const TIndicator& b = indicator(1834256);
  EXPECT_EQ(file(a.Pictures[-1]), "data\\vl82\\relay1_0.bmp");
  EXPECT_EQ(file(a.Pictures[0]), "data\\vl82\\relay1_-1.bmp");
  EXPECT_EQ(file(a.Pictures[1]), "data\\vl82\\relay1_2.bmp");
  EXPECT_EQ(file(a.Pictures[2]), "data\\vl82\\relay1_1.bmp");
  EXPECT_EQ(file(b.Pictures[-1]), "data\\vl82\\relay1_-1.bmp");
  EXPECT_EQ(file(b.Pictures[0]), "data\\vl82\\relay1_0.bmp");
  EXPECT_EQ(file(b.Pictures[1]), "data\\vl82\\relay1_1.bmp");
  EXPECT_EQ(file(b.Pictures[2]), "data\\vl82\\relay1_2.bmp");
  EXPECT_EQ(a.CanSetOn, 1);
  EXPECT_EQ(a.CanSetOff, 1);
  EXPECT_EQ(indicator(271112).X, indicator(271134).X);
  EXPECT_EQ(indicator(271112).Y, indicator(271134).Y);
  // Two records at the same spot can only be told apart by their pictures, so neither may have
  // taken over the other's.
  EXPECT_NE(indicator(271112).Pictures[-1], indicator(271134).Pictures[-1]);
  // The governor is the last of the 45 indicators and is fetched by number, which also fixes its
  // place in the order.
  const TIndicator& governor = Cab.Indicators[45];
  EXPECT_EQ(governor.ElementId, 23012);
  EXPECT_EQ(governor.ResetOnClick, 1);
  EXPECT_EQ(governor.Page, 2);
  EXPECT_EQ(file(governor.Pictures[-1]), "data\\loc\\ak11b_1.bmp");
  EXPECT_EQ(file(governor.Pictures[0]), "data\\loc\\ak11b_0.bmp");
}

// Labelled loads show the colour keys: the governor's pictures are keyed on red-blue 0xFF0000.
struct TVl82Labelled : TVl82 {
  // The log setting belongs to the model type, so the fixture built on this type gets entries of
  // kind, file and colour key, while Vl82LoadTest keeps bare file names.
  static constexpr loco_test::TLoadLog Loads{.Labelled = true};
};
using Vl82LabelledLoadTest = loco_test::TModelLoadTest<TVl82Labelled>;
TEST_F(Vl82LabelledLoadTest, GovernorPicturesTakeTheirColourKey) {
  Load();
  // The key is logged in decimal: 0xFF0000 is 255 * 65536 = 16711680.
  EXPECT_NE(std::find(Loaded.begin(), Loaded.end(), "texture data\\loc\\ak11b_1.bmp 16711680"), Loaded.end());
  // The relay picture logs -1 as its key, which shows that the governor's key is not passed to
  // every texture.
  EXPECT_NE(std::find(Loaded.begin(), Loaded.end(), "texture data\\vl82\\relay1_0.bmp -1"), Loaded.end());
}

// The 32 cab-panel breakers draw first, from the generator as it stands; after the reseed the random
// starts follow the draws in load order: the twelve cocks, then the nineteen switches.
TEST_F(Vl82LoadTest, RandomStartsFollowTheDrawsInLoadOrder) {
  // This list, the flags below it and the twelve cock draws in the log run in parallel: entry k of
  // each belongs to the same cock. Reordering the cocks in the load breaks that match.
  const int32_t drawnCocks[] = {22, 111, 112, 881, 882, 811, 812, 851, 852, 21, 9993, 9994};
  // True marks a cock that starts at 1 only on a draw of 1, one time in ten; false marks one that
  // starts at 1 on any draw above 0, nine times in ten.
  const bool minus[] = {true, false, false, true, true, false, false, false, false, true, true, true};
  const int32_t drawnSwitches[] = {22712, 22722, 22714, 22724, 22716, 22726, 227110, 227210, 17181, 17182,
                                   461,   462,   1101,  1102,  1512,  21,    22,     15011,  15012};
  int inverted = 0, plain = 0;
  // Forty seeds, 1, 7920 and so on up to 308842, spread the draws so that both outcomes of each
  // rule get exercised.
  for (uint32_t seed = 1; seed <= 40 * 7919; seed += 7919) {
    run_test::ResetEverything();
    SetRandomizeFixedSeed(true, seed);
    // Logging starts right before the load, after the reset, so the log holds the load's own
    // draws.
    SetRandomLog(true);
    Vl82Load();
    const std::vector<TRandomLogEntry> log = TakeRandomLog();
    constexpr size_t Breakers = 32, Reseed = Breakers;
    // 32 + 1 + 12 + 19 = 64 entries. An assertion is used because the indexing below relies on the
    // exact length.
    ASSERT_EQ(log.size(), Breakers + 1u + 12u + 19u) << seed;
    ASSERT_TRUE(log[Reseed].Reseed) << seed;
    ASSERT_EQ(std::count_if(log.begin(), log.end(), [](const auto& e) { return e.Reseed; }), 1);
    for (size_t k = 0; k < log.size(); ++k) {
      if (k != Reseed) {
        ASSERT_EQ(log[k].N, 10) << k;
      }
    }
    for (size_t k = 0; k < 12; ++k) {
      const int32_t r = log[Reseed + 1 + k].Result;
      // A draw of 5 puts cock 22 at 0 and cock 111 at 1; a draw of 1 puts both at 1, and a draw of
      // 0 puts both at 0.
      const int8_t expected = minus[k] ? (r == 1 ? 1 : 0) : (r > 0 ? 1 : 0);
      EXPECT_EQ(Air.Cocks[Air.CockIndex[drawnCocks[k]]].Position, expected) << drawnCocks[k] << " " << seed;
    }
    for (size_t k = 0; k < 19; ++k) {
      // The offset 13 skips the reseed entry and the twelve cocks, so the switches occupy entries
      // 45 to 63.
      const int32_t id = drawnSwitches[k], r = log[Reseed + 13 + k].Result;
      const bool inverse = id == 461 || id == 462;
      EXPECT_EQ(SwitchById(id).Position, inverse ? (r == 0 ? 1 : 0) : (r > 0 ? 1 : 0)) << id << " " << seed;
      (inverse ? inverted : plain) += SwitchById(id).Position;
    }
    // These two switches have no draw in the log and start at 0 with every seed.
    EXPECT_EQ(SwitchById(22718).Position, 0);
    EXPECT_EQ(SwitchById(22728).Position, 0);
  }
  // 461 and 462 start at 1 one time in ten, the others nine in ten.
  EXPECT_LT(inverted, 2 * 40 / 3);
  // Seventeen plain switches over 40 seeds give 680 starts, of which about 612 should be 1; the
  // bound is 17 * 40 * 2 / 3 = 453. The inverse pair gives 80 starts with about 8 expected and a
  // bound of 26. Both bounds leave wide room for chance yet fail if the two rules are exchanged.
  EXPECT_GT(plain, 17 * 40 * 2 / 3);
}

TEST_F(Vl82LoadTest, AirRecordsInOrderWithTheirSwitches) {
  Load();
  // The order is that of registration, with the volumes named by the sections' pantographs, 24501
  // and 24502, at the end.
  const int32_t ids[] = {1, 2, 3, 33, 4, 44, 5, 6, 71, 72, 8, 17, 24501, 24502};
  for (int32_t k = 0; k < 14; ++k) EXPECT_EQ(Air.AirVolumes[k + 1].Id, ids[k]) << k;
  EXPECT_EQ(VolumeById(8).Volume, 1800.0f);
  // The load starts this volume at 7; the ready-to-run preset raises it to 9.
  EXPECT_EQ(VolumeById(8).Pressure, 7.0f);
  EXPECT_EQ(VolumeById(1).Pressure, 5.0f);
  EXPECT_EQ(VolumeById(24501).Volume, 1.0f);
  // Volume 8 is registered right after 71 and 72, so its zeros also show that no switch element or
  // pressure is carried over from the record before.
  const struct {
    int32_t Id, Element;
    float On, Off;
  } switches[] = {{3, 51, 0, 2}, {4, 52, 0, 2}, {71, 43112, 6, 0}, {72, 43212, 6, 0}, {8, 0, 0, 0}};
  for (const auto& s : switches) {
    EXPECT_EQ(VolumeById(s.Id).SwitchElement, s.Element) << s.Id;
    EXPECT_EQ(VolumeById(s.Id).OnPressure, s.On) << s.Id;
    EXPECT_EQ(VolumeById(s.Id).OffPressure, s.Off) << s.Id;
  }
  EXPECT_EQ(Air.AirPipes[1].CockId, 811);
  EXPECT_EQ(Air.AirPipes[2].SourceVolume, 44);
}

TEST_F(Vl82LoadTest, NoAirEmptiesEveryVolumeThePipesIncluded) {
  for (uint8_t noAir : {0, 1}) {
    run_test::ResetEverything();
    // Set after the reset and before the load. The pass with 0 is the control case: it shows the
    // normal 7.0, so the zeros of the second pass come from the setting.
    Cfg.NoAir = noAir;
    // Looking up an id that is not registered yet must not add a record; the count at the end is
    // still 14.
    VolumeById(24501);  // nothing yet
    Load();
    if (noAir == 0) {
      EXPECT_EQ(VolumeById(8).Pressure, 7.0f);
      continue;
    }
    for (const TAirVolume& v : Air.AirVolumes) EXPECT_EQ(v.Pressure, 0.0f) << v.Id;
    EXPECT_EQ(Air.AirVolumes.Count(), 14);
  }
}

// Two records carry id 31: every lookup reaches the later, the cab cock on page 2.
TEST_F(Vl82LoadTest, Cock31LookupsReachTheCabCock) {
  Load();
  // The index holds one record number per id and the later registration replaces the earlier, so
  // id 31 leads to record 15. Record 4 bears the same id but can be reached only by its number or
  // by a scan, as the lines below do.
  EXPECT_EQ(Air.CockIndex[31], 15);
  EXPECT_EQ(CockById(31).Page, 2);
  EXPECT_EQ(CockById(31).MaxPosition, 1);
  EXPECT_EQ(CockById(31).X, 1735);
  EXPECT_EQ(Air.Cocks[4].Id, 31);
  EXPECT_EQ(Air.Cocks[4].Page, 10);
  EXPECT_EQ(Air.Cocks[4].MaxPosition, 2);
  EXPECT_EQ(Air.Cocks[1].Id, 22);  // the first cock is the train end cock
}

// Gauges hold the volume's record, not its address: they follow their values after the table
// grows; the meters follow the wheelsets and the voltmeters.
TEST_F(Vl82LoadTest, GaugesFollowTheirValuesAfterLaterRegistrations) {
  // Entry g - 1 is the volume that gauge g shows; 0 marks gauges 7 to 10, which read currents and
  // voltages instead and are checked separately.
  Load();
  const int32_t volumes[] = {1, 2, 8, 17, 5, 6, 0, 0, 0, 0, 71, 72};
  for (int32_t k = 0; k < 40; ++k) AddAirVolume(1000 + k, 1, 0);  // the table grows and moves
  for (int32_t g = 1; g <= 12; ++g) {
    if (volumes[g - 1] == 0) continue;
    // Each gauge gets a value of its own, such as 3.5 for gauge 3, so one tied to the wrong volume
    // reads a different number. Halves are exact in a float, which allows the equality test.
    VolumeById(volumes[g - 1]).Pressure = 0.5f + static_cast<float>(g);
    EXPECT_EQ(Cab.Gauges[g].Value.Read(), 0.5f + static_cast<float>(g)) << g;
  }
  Gear.Wheelsets[1].MotorCurrent = 410.0f;
  Gear.Wheelsets[8].MotorCurrent = 420.0f;
  Vl82.DcVoltmeter = 3.1f;
  Vl82.AcVoltmeter = 27.5f;
  EXPECT_EQ(Cab.Gauges[7].Value.Read(), 410.0f);
  EXPECT_EQ(Cab.Gauges[8].Value.Read(), 420.0f);
  EXPECT_EQ(Cab.Gauges[9].Value.Read(), 3.1f);
  EXPECT_EQ(Cab.Gauges[10].Value.Read(), 27.5f);
  EXPECT_EQ(Cab.Gauges[11].Page, 12);
  EXPECT_EQ(Cab.Gauges[11].Scale, 0.65f);
  EXPECT_EQ(Cab.Gauges[7].Rate, 3);
}

// Slots 17 to 23, each looping at gain 1, each file under "Data\sound\vl82\".
TEST_F(Vl82LoadTest, SoundsTakeSlots17To23) {
  const std::vector<std::string> log = LoadWithSoundDevice();
  const std::vector<std::string> gains = sound_recorder::Lines(log, "gain"), loops = sound_recorder::Lines(log, "loop");
  // Whole lists are compared, so an extra slot, a missing one or a different order fails too.
  EXPECT_EQ(gains, (std::vector<std::string>{"gain 17 1", "gain 18 1", "gain 19 1", "gain 20 1", "gain 21 1",
                                             "gain 22 1", "gain 23 1"}));
  EXPECT_EQ(loops, (std::vector<std::string>{"loop 17", "loop 18", "loop 19", "loop 20", "loop 21", "loop 22",
                                             "loop 23"}));
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  for (const TSoundRow& s : Vl82Sounds) EXPECT_EQ(std::string(s.File).rfind("Data\\sound\\vl82\\", 0), 0u);
}

// The cab folder: "data\vl82\" + LocNum when that is one plain folder name, else "data\vl82\"
// itself; the one load error for an unsafe value is the program start's, and no file the load
// asks for lies outside the data.
TEST_F(Vl82LoadTest, LocNumPicksTheCabFolder) {
  // The folder name is put between two separators, so an empty or refused LocNum leaves a double
  // backslash in the expected path. Only "1" is a plain folder name here.
  const struct {
    const char* LocNum;
    const char* FirstModel;
  } cases[] = {
      {"", "data\\vl82\\\\cab_pult.dmd"},      {"1", "data\\vl82\\1\\cab_pult.dmd"},
      {"..\\x", "data\\vl82\\\\cab_pult.dmd"}, {"a\\b", "data\\vl82\\\\cab_pult.dmd"},
      {"/etc", "data\\vl82\\\\cab_pult.dmd"},  {"C:\\x", "data\\vl82\\\\cab_pult.dmd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.LocNum);
    run_test::ResetEverything();
    Settings.Reset();
    ClearLoadErrors();
    // Cleared for each case because the first entry is compared below and must come from this
    // load.
    Loaded.clear();
    SetLocNum(c.LocNum);
    // Plays the program start's part. The load itself must add no message about LocNum, since the
    // count below has to be exactly one for a refused value.
    ReportUnsafeLocNum();
    Load();
    ASSERT_FALSE(Loaded.empty());
    EXPECT_EQ(Loaded[0], c.FirstModel);
    const auto errors = LoadErrorList();
    const long aboutLocNum =
        std::count_if(errors.begin(), errors.end(), [](const std::string& e) { return e.find("LocNum") != e.npos; });
    // The right side is true, counted as 1, when the path fell back to the double backslash and
    // LocNum was not empty: 1 for "..\x", but 0 for "" and for "1".
    EXPECT_EQ(aboutLocNum, std::string(c.FirstModel).find("\\\\") != std::string::npos && c.LocNum[0] != '\0');
    for (const std::string& f : Loaded) {
      EXPECT_TRUE(f.rfind("data\\", 0) == 0 || f.rfind("Data\\", 0) == 0) << f;
      EXPECT_EQ(f.find(".."), std::string::npos) << f;
      EXPECT_EQ(f.find(':'), std::string::npos) << f;
      EXPECT_EQ(f.find('/'), std::string::npos) << f;
    }
  }
}

// A file that is missing is named once, its slot kept, and the load goes on.
TEST_F(Vl82LoadTest, AMissingFileIsNamedOnceAndTheLoadGoesOn) {
  const std::string prefix = "не найден файл ";
  // The temporary data root starts empty, so the first load reports the files it looks for, and
  // that list serves to create them for the second load.
  TempDataRoot data;
  SetLocNum("001");
  ClearLoadErrors();
  Load();
  std::set<std::string> files;
  for (const std::string& e : LoadErrorList())
    if (e.rfind(prefix, 0) == 0) files.insert(e.substr(prefix.size()));
  // Guards against an empty or very short list, with which the rest of the test would prove
  // little.
  ASSERT_GT(files.size(), 30u);
  const std::string missing = "data\\vl82\\001\\kontroller.dmd";
  ASSERT_EQ(files.count(missing), 1u);
  // Taken by copy because the separators are rewritten for the host file system; set elements
  // cannot be changed in place.
  for (std::string f : files) {
    if (f == missing) continue;
    std::replace(f.begin(), f.end(), '\\', '/');
    data.WriteBytes(f, "x");
  }
  run_test::ResetEverything();
  SetLocNum("001");
  ClearLoadErrors();
  Load();
  // A vector and not a set, so a file named twice would show up as two entries.
  std::vector<std::string> named;
  for (const std::string& e : LoadErrorList())
    if (e.rfind(prefix, 0) == 0) named.push_back(e.substr(prefix.size()));
  EXPECT_EQ(named, std::vector<std::string>{missing});
  // The same counts as a full load: the missing model keeps its slot, and the indicators are all
  // still registered.
  EXPECT_EQ(Res.CabModels.Count(), 15);
  EXPECT_EQ(Cab.Indicators.Count(), 45);
}

}  // namespace
}  // namespace vl82_test
