/*
 * Checks how sections, bogies, wheelsets and hand brakes are registered in their fixed tables,
 * with records counted from 1 and a load error for each one refused. Bogies and wheelsets get
 * picture handles from the fake engine or take over the handle of the record before them. A
 * wheelset also derives its radius from the picture, and a hand brake enters its own index in
 * WheelsetHandBrake under its wheelset's number.
 */
#include "core/gear_tables.h"

#include <gtest/gtest.h>

#include "model_tables_fixture.h"

namespace {

using GearTables = ModelTablesTest;

TEST_F(GearTables, SectionGetsItsFieldsAndAnEmptyAirDistributor) {
  const TSection& s = AddSection(2, 8021, 8011, 8031, 5'760'000, 60001, 60002);

  EXPECT_EQ(Gear.Sections.Count(), 1);
  EXPECT_EQ(s.EnergyDivisor, 2);
  EXPECT_EQ(s.FeedElement, 8021);
  EXPECT_EQ(s.BatteryElement, 8011);
  EXPECT_EQ(s.ChargerElement, 8031);
  EXPECT_FLOAT_EQ(s.BatteryCapacity, 5'760'000.0f);
  EXPECT_EQ(s.Pantograph1, 60001);
  EXPECT_EQ(s.Pantograph2, 60002);
  EXPECT_EQ(s.TapPosition, 0.0f);

  const TAirDistributor& d = s.AirDistributor;
  // The rows hold references into the section, so the loop reads the stored volumes themselves.
  // The litre values are exact in binary, which allows a plain equality check.
  const struct {
    const TAirVolume& V;
    float Litres;
  } volumes[] = {{d.BrakePipe, 15.0f},   {d.AuxReservoir, 57.0f},  {d.ReferenceChamber, 1.0f},
                 {d.ValveChamber, 0.5f}, {d.WorkingChamber, 1.5f}, {d.BrakeCylinder, 19.0f}};
  for (const auto& v : volumes) {
    EXPECT_EQ(v.V.Volume, v.Litres);
    EXPECT_EQ(v.V.Pressure, 0.0f);
  }
  EXPECT_EQ(d.Mode, 0);
}

TEST_F(GearTables, FixedTablesRefuseRecordsBeyondTheirCapacity) {
  // Lambdas without captures convert to function pointers, so one loop can fill and count four
  // different tables. The hand brakes all name wheelset 1, so a repeated wheelset number is no
  // reason for refusal.
  const struct {
    const char* Registry;
    int32_t Capacity;
    void (*Register)();
    int32_t (*Count)();
  } cases[] = {
      {"AddSection", MaxSections, [] { AddSection(2, 0, 0, 0, 1, 0, 0); },
       [] { return Gear.Sections.Count(); }},
      {"AddBogie", MaxBogies, [] { AddBogie(0, 0, 2, 1, "", 1.0f, 0, 0); },
       [] { return Gear.Bogies.Count(); }},
      {"AddWheelset", MaxWheelsets,
       [] { AddWheelset(0, 0, MotorType202, 0, 50, 0, 0, 1, "", 1.0); },
       [] { return Gear.Wheelsets.Count(); }},
      {"AddHandBrake", MaxHandBrakes, [] { AddHandBrake(0, 1, 0, 0, 1.0f, 1); },
       [] { return Gear.HandBrakes.Count(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Registry);
    ResetModelTables();
    ClearLoadErrors();
    for (int32_t i = 0; i < c.Capacity; ++i) c.Register();
    // Checked before the extra call, so the single error below must come from the record beyond
    // capacity.
    EXPECT_EQ(LoadErrorCount(), 0u);
    c.Register();
    EXPECT_EQ(c.Count(), c.Capacity);
    EXPECT_EQ(LoadErrorCount(), 1u);
  }
}

TEST_F(GearTables, RefusedSectionTakesTheLoadersWritesElsewhere) {
  for (int i = 0; i < MaxSections; ++i) AddSection(2, 0, 0, 0, 1, 0, 0);
  // The loader gets a writable record even from a full table. Its write must reach neither a
  // stored section nor the zero record.
  AddSection(2, 0, 0, 0, 1, 0, 0).Pantograph1Volume = 123;
  for (const TSection& s : Gear.Sections) EXPECT_EQ(s.Pantograph1Volume, 0);
  EXPECT_EQ(Gear.Sections.Zero().Pantograph1Volume, 0);
}

TEST_F(GearTables, BogiePicturesReuseThePreviousOne) {
  AddBogie(0, 0, 3, 1, "", 1.0f, 700, 0);
  AddBogie(10, 20, 3, 1, "data\\chs4\\telega.bmp", 0.5f, 712, 4701);
  AddBogie(30, 40, 3, 2, "", 0.5f, 680, 4702);

  // Bogie 1 has no earlier picture to take over and keeps 0, bogie 2 loads handle 1, and bogie 3
  // takes that handle over without a second load.
  EXPECT_EQ(Gear.Bogies[1].Picture, 0);
  EXPECT_EQ(Gear.Bogies[2].Picture, 1);
  EXPECT_EQ(Gear.Bogies[3].Picture, 1);
  ASSERT_EQ(TFakeEngine::Loads.size(), 1u);
  EXPECT_EQ(TFakeEngine::Loads[0].ColourKey, 0xFF0000);
  for (const TBogie& b : Gear.Bogies) EXPECT_EQ(b.Direction, 1);
  EXPECT_EQ(Gear.Bogies[3].Section, 2);
  EXPECT_EQ(Gear.Bogies[3].AxleCount, 3);
  EXPECT_EQ(Gear.Bogies[2].Threshold, 712);
  EXPECT_EQ(Gear.Bogies[2].VoltageRelay, 4701);
}

TEST_F(GearTables, WheelsetRadiusIsHalfThePictureHeightScaledAndRounded) {
  // Set before registration, because the radius is worked out during the call. The width differs
  // from the height so that a mix-up shows: 96 x 0.625 / 2 would give 30.
  TFakeEngine::Sizes[1] = {96, 90};
  AddWheelset(1, 2, MotorType207, 900, 50, -4501, 930, 1, "data\\chs8\\koleso.bmp", 0.625);
  AddWheelset(3, 4, MotorType207, 900, 51, 4502, 930, 1, "", 1.0 / 9.0);

  const TWheelset& w = Gear.Wheelsets[1];
  EXPECT_EQ(w.Radius, 28) << "90 x 0.625 / 2 = 28.125";
  EXPECT_EQ(w.MotorType, MotorType207);
  EXPECT_EQ(w.OverloadCurrent, 900);
  EXPECT_EQ(w.MotorElement, 50);
  EXPECT_EQ(w.OverloadElement, -4501);
  EXPECT_EQ(w.BrakeCylinder, 930);
  EXPECT_EQ(w.Bogie, 1);
  EXPECT_FLOAT_EQ(w.Scale, 0.625f);
  EXPECT_EQ(Gear.Wheelsets[2].Picture, 1);
  EXPECT_EQ(Gear.Wheelsets[2].Radius, 5) << "90 / 9 / 2 = 5";
}

// Heights 5 and 7 at scale 1 give 2.5 and 3.5. Rounding halves up would make 3 and 4 and
// truncation 2 and 3; only halves to even gives 2 and 4.
TEST_F(GearTables, WheelsetRadiusRoundsHalvesToEven) {
  TFakeEngine::Sizes[1] = {10, 5};
  AddWheelset(0, 0, MotorType202, 0, 50, 0, 0, 1, "k.bmp", 1.0);  // 2.5
  // The same file name is loaded again and gets handle 2, so the second wheelset sees height 7,
  // not 5.
  TFakeEngine::Sizes[2] = {10, 7};
  AddWheelset(0, 0, MotorType202, 0, 50, 0, 0, 1, "k.bmp", 1.0);  // 3.5
  EXPECT_EQ(Gear.Wheelsets[1].Radius, 2);
  EXPECT_EQ(Gear.Wheelsets[2].Radius, 4);
}

TEST_F(GearTables, HandBrakeStateWheelsetAndPictures) {
  THandBrake& first = AddHandBrake(0, 1, 10, 20, 0.5f, 1);
  // The pictures are filled in after registration, and the next brake copies them when it is
  // added, so this has to come before the second call.
  first.Pictures[0] = 11;
  first.Pictures[1] = 12;
  const THandBrake& second = AddHandBrake(-1, 6, 30, 40, 0.5f, 1);

  EXPECT_EQ(first.Applied, 1);
  EXPECT_EQ(second.Applied, 0) << "a negative State leaves it released";
  // Indexed by wheelset number; the value is the brake's index, and 0 means the wheelset has none.
  EXPECT_EQ(Gear.WheelsetHandBrake[1], 1);
  EXPECT_EQ(Gear.WheelsetHandBrake[6], 2);
  EXPECT_EQ(Gear.WheelsetHandBrake[2], 0);
  EXPECT_EQ(second.Pictures[0], 11);
  EXPECT_EQ(second.Pictures[1], 12);
}

TEST_F(GearTables, HandBrakeOnAWheelsetNumberOutsideOneToEighteenIsRefused) {
  for (uint8_t wheelset : {uint8_t{0}, uint8_t{19}, uint8_t{255}})
    AddHandBrake(0, wheelset, 0, 0, 1, 1);
  AddHandBrake(0, 18, 0, 0, 1, 1);
  // Wheelset 18 gets brake index 1, so the three refused calls used up no record.
  EXPECT_EQ(Gear.HandBrakes.Count(), 1);
  EXPECT_EQ(Gear.WheelsetHandBrake[18], 1);
  EXPECT_EQ(LoadErrorCount(), 3u);
}

}  // namespace
