/*
 * Checks how the air tables register and look up volumes, cocks and valves. Each test fills the
 * tables through the Add functions, then reads rows back by id or by index, because an id can move
 * to a newer row while the old one stays in place.
 */
#include "core/air_tables.h"

#include <gtest/gtest.h>

#include "model_tables_fixture.h"

namespace {

using AirTables = ModelTablesTest;

TEST_F(AirTables, VolumesAreFoundByIdAndALaterRegistrationTakesTheIdOver) {
  AddAirVolume(8, 1000.0f, 9.0f).SwitchElement = 4301;
  AddAirVolume(902, 500.0f, 0.0f);
  AddAirVolume(8, 20.0f, 1.0f);

  EXPECT_EQ(Air.AirVolumes.Count(), 3);
  EXPECT_EQ(VolumeById(8).Volume, 20.0f);
  // Index 1 still holds the first volume 8, although its id now leads to row 3.
  EXPECT_EQ(Air.AirVolumes[1].SwitchElement, 4301);
  EXPECT_EQ(VolumeById(902).Volume, 500.0f);
  // Comparing addresses proves that an unknown id gives the shared zero row itself, not a copy.
  EXPECT_EQ(&VolumeById(77), &Air.AirVolumes.Zero());
}

TEST_F(AirTables, IdsOutsideTheirMapsAreRefused) {
  const struct {
    const char* Registry;
    void (*Register)(int32_t Id);
    int32_t (*Count)();
    int32_t Highest;
  } cases[] = {
      {"AddAirVolume", [](int32_t id) { AddAirVolume(id, 1.0f, 0.0f); },
       [] { return Air.AirVolumes.Count(); }, MaxVolumeId},
      {"AddCock", [](int32_t id) { AddCock(id, 0, 0, 1, 0, 1, 1.0, 1); },
       [] { return Air.Cocks.Count(); }, MaxCockId},
      {"AddAirPipe", [](int32_t id) { AddAirPipe(-id, 8, 0, 1, 0, 0, 0, 1.0); },
       [] { return Air.AirPipes.Count(); }, MaxVolumeId},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Registry);
    // Without the reset, rows and errors of the previous case would add to the counts below.
    ResetModelTables();
    ClearLoadErrors();
    c.Register(c.Highest);
    // One above the highest id and zero are both refused, which makes the two errors; the highest
    // itself is the single row.
    c.Register(c.Highest + 1);
    c.Register(0);
    EXPECT_EQ(c.Count(), 1);
    EXPECT_EQ(LoadErrorCount(), 2u);
  }
  // Relies on the AddAirPipe case being last: the one volume left belongs to its accepted valve.
  EXPECT_EQ(Air.AirVolumes.Count(), 1) << "a refused valve creates no volume";
}

TEST_F(AirTables, AirPipeCreatesItsOwnOneLitreVolume) {
  const TAirPipe& p = AddAirPipe(-2401, 902, 0, 3, 10, 20, 90, 0.5);
  EXPECT_EQ(p.Id, -2401) << "open while coil 2401 has no current";
  EXPECT_EQ(p.SourceVolume, 902);
  EXPECT_EQ(p.CockId, 0);
  EXPECT_EQ(p.Active, 0);
  EXPECT_EQ(p.Angle, 90);
  EXPECT_FLOAT_EQ(p.Scale, 0.5f);
  EXPECT_EQ(VolumeById(2401).Volume, 1.0f);
  EXPECT_EQ(VolumeById(2401).Pressure, 0.0f);
}

TEST_F(AirTables, AirPipeTakesAnExistingVolumeIdOver) {
  AddAirVolume(2401, 50.0f, 5.0f);
  AddAirPipe(2401, 902, 9712, 3, 0, 0, 0, 1.0);
  EXPECT_EQ(VolumeById(2401).Volume, 1.0f);
  EXPECT_EQ(Air.AirVolumes.Count(), 2);
}

// The stored position is the lowest bit of the given one: 3 gives 1 and -2 gives 0, even though
// MaxPosition is 3 here.
TEST_F(AirTables, CockPositionIsNormalised) {
  const struct {
    int8_t Given;
    int8_t Stored;
  } cases[] = {{3, 1}, {-1, 1}, {-2, 0}, {-128, 0}, {0, 0}, {1, 1}};
  // Incremented before use, so the first cock is 9701.
  int32_t id = 9700;
  for (const auto& c : cases) {
    AddCock(++id, 5, 6, c.Given, 2, 4, 0.5, 3);
    EXPECT_EQ(CockById(id).Position, c.Stored) << int(c.Given);
  }
  EXPECT_EQ(&TrainEndCock(), &CockById(9701)) << "the first cock registered";
  EXPECT_EQ(CockById(9701).MaxPosition, 3);
  EXPECT_EQ(CockById(9701).Kind, 2);
  EXPECT_EQ(CockById(9701).Page, 4);
  EXPECT_EQ(CockById(42).Id, 0);
}

}  // namespace
