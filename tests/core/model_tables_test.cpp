/*
 * Fills the circuit, cab, running-gear, air and fault tables through their Add functions, sets a
 * few plain fields by hand, then calls ResetModelTables once and checks that none of it is left.
 * The checks work in three ways: by a table's count, by looking up an id, and by reading a record
 * or field directly. The filling has to come first, since on tables that are already empty the
 * checks would pass whatever the reset did.
 */
#include "core/model_tables.h"

#include <gtest/gtest.h>

#include "model_tables_fixture.h"

namespace {

using ModelTables = ModelTablesTest;

TEST_F(ModelTables, ResetReturnsEveryTableToTheStartOfARun) {
  AddCircuitElement(35, 35, 0, 1, 0, 0, 0, 0);
  AddCircuitLink(35, 999, 0);
  SetRelayTimer(35, 3, 0);
  AddElementRange(1, 1);
  AddSchemePage("s.bmp", "s");
  AddSchemeLine0(35, 1, 0, 0, 1, 1);
  AddHoverArea(1, 0, 0, 1, 1, "x");
  Circuit.GroundId = 999;
  AddSwitch(368, 1, 0, 3, 0, 0, 0, 1.0f);
  AddWalkPage(0, 0, 0, 1, 1, "p.bmp", "p");
  AddDoor(1, 1, 0, 0, 1, 1, 0, 0);
  AddIndicator(35, 1, 0, 0, 0, 0, 0, 1.0f);
  AddTerminal(0, 0, 35, 1, 5);
  AddJumper(1, 1, 1);
  AddBreaker(35, 0, 0, 1, 1, 1, 1.0f);
  AddAuxMachine(35, 0, 0, 1, "", 1.0f, 255);
  AddMachine(1, 0, 0, 1, 1, 1.0f, 1.0f, 35, 0);
  AddGauge(nullptr, 0, 0, 0, 0, 1.0f, 1);
  // Set directly and to a nonzero value, so the check for 0.0 after the reset can fail.
  Cab.CabLampLevels[3] = 7.0;
  AddSection(2, 0, 0, 0, 1, 0, 0);
  AddBogie(0, 0, 2, 1, "", 1.0f, 0, 0);
  AddWheelset(0, 0, MotorType202, 0, 50, 0, 0, 1, "", 1.0);
  AddHandBrake(0, 6, 0, 0, 1.0f, 1);
  AddAirVolume(8, 1.0f, 9.0f);
  AddAirPipe(2401, 8, 0, 1, 0, 0, 0, 1.0);
  AddCock(9712, 0, 0, 1, 0, 1, 1.0, 1);
  Air.TrainAirDistributor.BrakePipe.Pressure = 5.0f;
  AddFaultCandidate(35, tkBreak);
  AddTrouble(35, tkBreak, 0);

  ResetModelTables();

  EXPECT_EQ(Circuit.Elements.Count(), 0);
  EXPECT_FALSE(ElementExists(35));
  EXPECT_EQ(Circuit.Links.Count(), 0);
  EXPECT_EQ(Circuit.RelayTable[35].Delay, 0);
  EXPECT_EQ(Circuit.Ranges.Count(), 0);
  EXPECT_EQ(Circuit.SchemePages.Count(), 0);
  EXPECT_EQ(Circuit.SchemeLines.Count(), 0);
  EXPECT_EQ(Circuit.HoverAreas.Count(), 0);
  EXPECT_EQ(Circuit.GroundId, 0);
  EXPECT_EQ(Cab.Switches.Count(), 0);
  // An id without a record is expected to give one whose Id is 0. The count alone would not show a
  // lookup that still leads from 368 to the old switch.
  EXPECT_EQ(SwitchById(368).Id, 0);
  EXPECT_EQ(Cab.WalkPages.Count(), 0);
  EXPECT_EQ(Cab.Doors.Count(), 0);
  EXPECT_EQ(Cab.Indicators.Count(), 0);
  EXPECT_EQ(Cab.Terminals.Count(), 0);
  EXPECT_EQ(Cab.Jumpers.Count(), 0);
  EXPECT_EQ(Cab.Breakers.Count(), 0);
  EXPECT_EQ(BreakerById(35).ElementId, 0);
  EXPECT_EQ(Cab.AuxMachines.Count(), 0);
  EXPECT_EQ(Cab.Machines.Count(), 0);
  EXPECT_EQ(MachineById(35).ElementId, 0);
  EXPECT_EQ(Cab.Gauges.Count(), 0);
  EXPECT_EQ(Cab.CabLampLevels[3], 0.0);
  EXPECT_EQ(Gear.Sections.Count(), 0);
  // Slot 1 is read although the count is 0, so the record's contents must be cleared too.
  EXPECT_EQ(Gear.Sections[1].AirDistributor.BrakePipe.Volume, 0.0f);
  EXPECT_EQ(Gear.Bogies.Count(), 0);
  EXPECT_EQ(Gear.Wheelsets.Count(), 0);
  EXPECT_EQ(Gear.HandBrakes.Count(), 0);
  // Index 6 matches the 6 given to AddHandBrake; the count of hand brakes says nothing about this
  // array.
  EXPECT_EQ(Gear.WheelsetHandBrake[6], 0);
  EXPECT_EQ(Air.AirVolumes.Count(), 0);
  EXPECT_EQ(VolumeById(8).Id, 0);
  EXPECT_EQ(Air.AirPipes.Count(), 0);
  EXPECT_EQ(Air.Cocks.Count(), 0);
  EXPECT_EQ(CockById(9712).Id, 0);
  EXPECT_EQ(Air.TrainAirDistributor.BrakePipe.Pressure, 0.0f);
  EXPECT_EQ(Faults.FaultCandidates.Count(), 0);
  EXPECT_EQ(Faults.Troubles.Count(), 0);
}

}  // namespace
