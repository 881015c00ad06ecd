/*
 * Fills the global cab tables through their Add functions and checks what each new record holds.
 * Records are counted from 1 inside Cab, and lookups such as SwitchById lead from an id back to
 * the record; an unknown id gives the shared zero record, so some tests check that nothing was
 * written there. Doors and breakers also change circuit elements, which are therefore registered
 * first. Picture loads go to a fake engine that lists them. The exact counts expected here hold
 * only if each test starts with empty tables.
 */
#include "core/cab_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "core/air_tables.h"
#include "core/circuit_tables.h"
#include "model_tables_fixture.h"

namespace {

using CabTables = ModelTablesTest;

TEST_F(CabTables, SwitchPositionIsCutOnlyToAPositiveMaximum) {
  const struct {
    int8_t Position;
    int8_t MaxPosition;
    int8_t Stored;
  } cases[] = {
      {5, 3, 3},                           // a ranged control
      {5, 0, 5},                           // a push button keeps the given position
      {5, -4, 5},                          // a wrapping control too
      {2, 3, 2},  {3, 3, 3}, {-1, 4, -1},  // a reverser below zero is left alone
  };
  // Raised before each use, so the cases get ids 101 to 106 and never collide; after the loop it
  // still names the last switch, which the checks below read.
  int32_t id = 100;
  for (const auto& c : cases) {
    const TSwitch& s = AddSwitch(++id, c.Position, 'A', c.MaxPosition, 2, 10, 20, 0.5f);
    EXPECT_EQ(s.Position, c.Stored) << int(c.Position) << " max " << int(c.MaxPosition);
    EXPECT_EQ(s.MaxPosition, c.MaxPosition) << "widened keeping its sign";
    EXPECT_EQ(s.RepeatDelay, 0);
    // Compares addresses: the lookup has to return the stored record itself, not a copy, or
    // changes made through it would be lost.
    EXPECT_EQ(&SwitchById(id), &s);
  }
  EXPECT_EQ(SwitchById(id).HotKey, 'A');
  EXPECT_EQ(SwitchById(id).Page, 2);
  EXPECT_EQ(SwitchById(99999).Id, 0) << "an unknown control reads the zero record";
}

TEST_F(CabTables, SwitchPicturesOutsideZeroToNineAreNone) {
  TSwitch& s = AddSwitch(1212, -1, 0, 4, 3, 0, 0, 1.0f);
  s.Pictures[0] = 7;
  s.Pictures[9] = 8;
  s.Pictures[-1] = 9;  // dropped: the table has no such place
  // Position -1 is below the maximum 4 and stays uncut, so this reads index -1: the result is 0
  // although 9 was assigned there.
  EXPECT_EQ(s.Pictures[s.Position], 0);
  EXPECT_EQ(s.Pictures[0], 7);
  EXPECT_EQ(s.Pictures[9], 8);
  EXPECT_EQ(s.Pictures[10], 0);
}

// Each registry with a map refuses ids outside it and records beyond its capacity: a load error,
// no record, no map entry.
TEST_F(CabTables, RegistriesRefuseIdsOutsideTheirMaps) {
  const struct {
    const char* Registry;
    void (*Register)(int32_t Id);
    int32_t (*Count)();
    // Compares the id in the record found, because a failed lookup still returns a record, the
    // zero one, whose id differs from the one asked for.
    bool (*Found)(int32_t Id);
    int32_t Highest;
  } cases[] = {
      {"AddSwitch", [](int32_t id) { AddSwitch(id, 0, 0, 1, 1, 0, 0, 1.0f); },
       [] { return Cab.Switches.Count(); }, [](int32_t id) { return SwitchById(id).Id == id; },
       MaxControlId},
      {"AddBreaker", [](int32_t id) { AddBreaker(id, 0, 0, 1, 1, 0, 1.0f); },
       [] { return Cab.Breakers.Count(); },
       [](int32_t id) { return BreakerById(id).ElementId == id; }, MaxBreakerElementId},
      {"AddMachine", [](int32_t id) { AddMachine(1, 0, 0, 9, 9, 1.0f, 1.0f, id, 0); },
       [] { return Cab.Machines.Count(); },
       [](int32_t id) { return MachineById(id).ElementId == id; }, MaxMachineElementId},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Registry);
    ResetModelTables();
    ClearLoadErrors();
    c.Register(c.Highest);
    EXPECT_TRUE(c.Found(c.Highest));
    // One past the highest id and one below zero: both are refused, which leaves the count at 1
    // and adds two load errors.
    c.Register(c.Highest + 1);
    c.Register(-1);
    EXPECT_EQ(c.Count(), 1);
    EXPECT_FALSE(c.Found(c.Highest + 1));
    EXPECT_EQ(LoadErrorCount(), 2u);
  }
}

TEST_F(CabTables, DoorCreatedOpenOpensItsInterlock) {
  AddCircuitElement(1234, 1234, 0, 1, 0, 0, 0, 0);
  AddCircuitElement(1235, 1235, 0, 1, 0, 0, 0, 0);

  // State 0 means open: the door's Closed becomes 0 and the same call clears Closed on element
  // 1234, which was registered with 1.
  const TDoor& open = AddDoor(0, 4, 10, 20, 110, 220, 1234, 1);
  EXPECT_EQ(open.Closed, 0);
  EXPECT_EQ(ElementById(1234).Closed, 0);

  const TDoor& closed = AddDoor(2, 4, 0, 0, 1, 1, 1235, 0);
  EXPECT_EQ(closed.Closed, 1) << "State above 1 is stored as 1";
  EXPECT_EQ(ElementById(1235).Closed, 1);

  EXPECT_EQ(Cab.Doors.Count(), 2);
  EXPECT_EQ(Cab.Doors[1].InterlockElement, 1234);
  EXPECT_EQ(Cab.Doors[1].HingeSide, 1);
  EXPECT_EQ(Cab.Doors[1].X2, 110);
}

TEST_F(CabTables, OpenDoorWithAnUnregisteredInterlockLeavesTheReturnNodeAlone) {
  // For the models without an element 999 the zero record is the return node.
  Circuit.Elements.Zero().Closed = 1;
  // Element 4242 is not registered, so its lookup ends at the zero record. Closed was set to 1
  // there beforehand so that a stray write of 0 would show.
  AddDoor(0, 4, 0, 0, 1, 1, 4242, 0);
  EXPECT_EQ(Circuit.Elements.Zero().Closed, 1);
}

TEST_F(CabTables, IndicatorWithNegativeIdIsInverted) {
  const TIndicator& inverted = AddIndicator(-851212, 5, 1, 0, 1, 30, 40, 0.75f);
  EXPECT_EQ(inverted.ElementId, 851212);
  EXPECT_EQ(inverted.Inverted, 1);
  EXPECT_EQ(inverted.CanSetOn, 1);
  EXPECT_EQ(inverted.CanSetOff, 0);
  EXPECT_EQ(inverted.ResetOnClick, 1);
  EXPECT_EQ(inverted.UserState, 0);
  EXPECT_EQ(inverted.DisplayState, 0);
  for (int i = -2; i <= 2; ++i) EXPECT_EQ(inverted.Pictures[i], 0);

  EXPECT_EQ(AddIndicator(851212, 5, 0, 0, 0, 0, 0, 1.0f).Inverted, 0);
  // INT32_MIN has no positive counterpart in 32 bits, as negating it gives 2147483648, one above
  // INT32_MAX; the id is held at INT32_MAX instead of overflowing.
  EXPECT_EQ(AddIndicator(INT32_MIN, 5, 0, 0, 0, 0, 0, 1.0f).ElementId, INT32_MAX);
}

TEST_F(CabTables, BreakerIsOnLatchedAndLoadsARegisteredElement) {
  AddCircuitElement(2121, 2121, 0, 1, 0, 0, 0, 0);

  const TBreaker& b = AddBreaker(2121, 100, 200, 2, 6, 2, 0.5f);
  EXPECT_EQ(b.On, 1) << "any State above 0 is on";
  EXPECT_EQ(b.Latched, 1);
  EXPECT_EQ(b.Heat, 0);
  EXPECT_EQ(b.Kind, 2);
  EXPECT_EQ(ElementById(2121).LoadWeight, 100);
  EXPECT_EQ(&BreakerById(2121), &b);

  EXPECT_EQ(AddBreaker(2122, 0, 0, 0, 6, 1, 0.5f).On, 0);
  // Element 2122 was never added, so a weight written without checking would land on the zero
  // record. The breaker itself is still stored, hence the count of 2 below.
  EXPECT_EQ(Circuit.Elements.Zero().LoadWeight, 0) << "no load weight for an unknown element";
  EXPECT_EQ(Cab.Breakers.Count(), 2);
}

TEST_F(CabTables, AuxMachineFramesAreLoadedByPrefix) {
  // With no earlier machine to take frames from, an empty prefix leaves the frames at 0.
  AddAuxMachine(21, 0, 0, 1, "", 1.0f, 255);
  AddAuxMachine(22, 50, 60, 1, "data\\vl82\\vent", 0.5f, 200);
  AddAuxMachine(23, 0, 0, 1, "", 0.5f, 200);

  EXPECT_EQ(Cab.AuxMachines[1].Frames[1], 0) << "an empty prefix as the first machine";
  // Only the middle machine names a prefix, so three loads cover all three machines. Loads is
  // indexed from 0 but frames from 1, hence the i - 1 below.
  ASSERT_EQ(TFakeEngine::Loads.size(), 3u);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(TFakeEngine::Loads[i - 1].FileName, "data\\vl82\\vent" + std::to_string(i) + ".bmp");
    EXPECT_EQ(TFakeEngine::Loads[i - 1].ColourKey, 0xFF0000);
    EXPECT_EQ(Cab.AuxMachines[2].Frames[i], i);
    EXPECT_EQ(Cab.AuxMachines[3].Frames[i], i) << "an empty prefix reuses the previous frames";
  }
  EXPECT_EQ(Cab.AuxMachines[2].AnimCounter, 10);
  EXPECT_EQ(Cab.AuxMachines[2].Alpha, 200);
}

TEST_F(CabTables, AtMostFifteenAuxMachines) {
  for (int32_t i = 1; i <= 16; ++i) AddAuxMachine(i, 0, 0, 1, "", 1.0f, 255);
  EXPECT_EQ(Cab.AuxMachines.Count(), MaxAuxMachines);
  EXPECT_EQ(Cab.AuxMachines[15].ElementId, 15);
  EXPECT_EQ(LoadErrorCount(), 1u);
}

TEST_F(CabTables, WalkPagePicturesTitlesAndSizes) {
  // Gives a size to picture 1, the handle the fake engine hands out for its first load, so both
  // pages can report it.
  TFakeEngine::Sizes[1] = {1600, 900};
  AddWalkPage(0, 1, 2, 3, 4, "data\\chs4\\plan.bmp", std::string(60, 'x'));
  AddWalkPage(1, 5, 6, 7, 8, "", "Машинное отделение");

  ASSERT_EQ(TFakeEngine::Loads.size(), 1u);
  EXPECT_EQ(TFakeEngine::Loads[0].ColourKey, -1);
  // The 60 characters given are cut to 50.
  EXPECT_EQ(Cab.WalkPages[1].Title, std::string(50, 'x'));
  // The second page has an empty file name and takes over the previous page's picture and size,
  // which is why only one load was listed.
  EXPECT_EQ(Cab.WalkPages[2].Picture, 1);
  EXPECT_EQ(Cab.WalkPages[2].Width, 1600);
  EXPECT_EQ(Cab.WalkPages[2].Height, 900);
  EXPECT_EQ(Cab.WalkPages[2].ParentPage, 1);
  EXPECT_EQ(Cab.WalkPages[2].HotX2, 7);
  EXPECT_EQ(Cab.WalkPages[2].Title, "Машинное отделение");
}

TEST_F(CabTables, GaugeOnAnAirVolumeFollowsItWhileTheTableGrows) {
  AddAirVolume(8, 1000.0f, 0.0f);
  // The address given here lies inside the volume table. Adding 300 more volumes moves that table,
  // so a gauge that kept the bare address would read freed memory; it has to find volume 8 again
  // at each read.
  TGauge& g = AddGauge(&VolumeById(8).Pressure, 2, 3, 40, 50, 0.8f, 5);
  for (int32_t id = 100; id < 400; ++id) AddAirVolume(id, 1.0f, 0.0f);  // moves the table

  VolumeById(8).Pressure = 9.0f;
  EXPECT_FLOAT_EQ(Cab.Gauges[1].Value.Read(), 9.0f);
  EXPECT_EQ(g.Page, 3);
  EXPECT_EQ(g.Rate, 5);
  EXPECT_EQ(g.Shown, 0.0);
}

TEST_F(CabTables, GaugeOnStableStorageReadsIt) {
  // Static, because the gauge stays in the global table after this function returns and a local
  // variable's address would then dangle.
  static float ammeter = 0.0f;
  AddGauge(&ammeter, 0, 0, 0, 0, 1.0f, 3);
  ammeter = 420.0f;
  EXPECT_FLOAT_EQ(Cab.Gauges[1].Value.Read(), 420.0f);
  // A gauge value bound to no source reads 0.
  EXPECT_FLOAT_EQ(TGaugeValue().Read(), 0.0f);
}

TEST_F(CabTables, ThirtyFirstJumperIsRefusedAndTheOthersStay) {
  for (int32_t i = 1; i <= MaxJumpers; ++i) ASSERT_NE(AddJumper(i, i + 100, 7), nullptr);
  // A full table is reported by a null pointer, so callers have to test the result before using
  // it.
  EXPECT_EQ(AddJumper(31, 131, 7), nullptr);
  EXPECT_EQ(Cab.Jumpers.Count(), MaxJumpers);
  EXPECT_EQ(Cab.Jumpers[30].FromTerminal, 30);

  RemoveLastJumper();
  EXPECT_EQ(Cab.Jumpers.Count(), 29);
  // The freed place must read as zeros, or the removed jumper's terminals, 30 and 130, would still
  // show there.
  EXPECT_EQ(Cab.Jumpers[30].FromTerminal, 0);
  EXPECT_EQ(Cab.Jumpers[30].ToTerminal, 0);
}

TEST_F(CabTables, TerminalAndMachineRecords) {
  const TTerminal& t = AddTerminal(15, 25, 8021, 9, 6);
  EXPECT_EQ(t.WireId, 8021);
  EXPECT_EQ(t.Page, 9);
  EXPECT_EQ(t.Radius, 6);

  const TMachine& m = AddMachine(1, 10, 20, 30, 40, 0.5f, 1.5f, 50, 700);
  EXPECT_EQ(m.X1, 10);
  EXPECT_EQ(m.Y1, 20);
  EXPECT_EQ(m.X2, 30);
  EXPECT_EQ(m.Y2, 40);
  EXPECT_EQ(m.CoolingElement, 700);
  EXPECT_EQ(m.Heat, 0.0f);
  EXPECT_EQ(m.FireState, 0);
  // The lookup key is the machine's own element, 50, not its cooling element, 700.
  EXPECT_EQ(&MachineById(50), &m);
}

}  // namespace
