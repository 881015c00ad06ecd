// The ChS4 and the ChS4KVR side by side on equal inputs where the KVR's steps differ: the typhon
// from panel input 35, element 61112 with the main switch, machine 153 heating at the first tap
// position, and the ready-to-run preset leaving both in the same state. The figures both share
// are in the family's own step tests, which run on both models.
#include <gtest/gtest.h>

#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "locos/chs4kvr/chs4kvr_state.h"
#include "tests/locos/chs4_fixture.h"

namespace chs4_test {
namespace {

struct TSide {
  const char* Name;
  TChs4Model (*Model)();
  bool Kvr;
};
void PrintTo(const TSide& S, std::ostream* Out) { *Out << S.Name; }
const TSide Sides[] = {{"Chs4", Chs4Model, false}, {"Chs4kvr", Chs4kvrModel, true}};

class Chs4SideBySide : public Chs4Test, public ::testing::WithParamInterface<TSide> {
 protected:
  void SetUp() override {
    Chs4Test::SetUp();
    Load(Model());
  }
  TChs4Model Model() const { return GetParam().Model(); }
};

// Input 35 alone selects the controller's first field-weakening step on both; on the KVR it also
// sounds the typhon (control 538) in the same tick.
TEST_P(Chs4SideBySide, PanelInput35SetsTheControllerAndOnTheKvrTheTyphon) {
  SwitchById(3401).Position = 0;
  SwitchById(538).Position = 0;
  SetPanelInputs({35});
  Chs4FamilyProcessControls(Model());
  EXPECT_EQ(SwitchById(34021).Position, 5);
  EXPECT_EQ(SwitchById(538).Position, GetParam().Kvr ? 1 : 0);
  SetPanelInputs({});
  Chs4FamilyProcessControls(Model());
  EXPECT_EQ(SwitchById(538).Position, 0);
}

// Element 61112 follows the main switch on the KVR after the next apparatus step; the ChS4 has no
// such element, and its step writes none.
TEST_P(Chs4SideBySide, Contact61112FollowsTheMainSwitchOnTheKvr) {
  ASSERT_EQ(ElementExists(61112), GetParam().Kvr);
  for (const uint8_t mainSwitch : {1, 0}) {
    ElementById(6).Closed = mainSwitch;
    Chs4FamilyStepApparatus(Model());
    if (GetParam().Kvr) { EXPECT_EQ(ElementById(61112).Closed, mainSwitch); }
  }
  EXPECT_EQ(Circuit.Elements[0].Closed, 0);  // the zero record untouched
}

// Machine 153 heats by 10 a step at tap position 0.25 while element 153 is fed, up to 100, and
// cools by 10 elsewhere; only the KVR registers it.
TEST_P(Chs4SideBySide, Machine153HeatsAtTheFirstTapPositionOnTheKvr) {
  ASSERT_EQ(ElementExists(153), GetParam().Kvr);
  if (!GetParam().Kvr) return;
  TMachine& machine = MachineById(153);
  machine.Heat = 0.0f;
  Gear.Sections[1].TapPosition = 0.25f;
  CockById(996).Position = 0;  // the drive rests
  ElementById(153).Potential = 1;
  for (int step = 0; step < 3; ++step) Chs4FamilyStepApparatus(Model());
  EXPECT_FLOAT_EQ(machine.Heat, 30.0f);
  Gear.Sections[1].TapPosition = 0.5f;
  Chs4FamilyStepApparatus(Model());
  EXPECT_FLOAT_EQ(machine.Heat, 20.0f);
}

// Ctrl+Delete gives both the same ready state by the same ids.
TEST_P(Chs4SideBySide, PresetGivesTheSameReadyState) {
  CockById(9721).Position = 0;
  CockById(9712).Position = 1;
  for (TBreaker& b : Cab.Breakers) b.On = b.Latched = 0;
  Chs4FamilyPrepareToRun(Model());
  ApplyRequests();
  EXPECT_FLOAT_EQ(VolumeById(902).Pressure, 9.0f);
  for (const TBreaker& b : Cab.Breakers) EXPECT_TRUE(b.On == 1 && b.Latched == 1);
  for (const TDoor& d : Cab.Doors) EXPECT_EQ(d.Closed, 1);
  for (const THandBrake& h : Gear.HandBrakes) EXPECT_EQ(h.Applied, 0);
  EXPECT_EQ(CockById(9721).Position, 0);
  EXPECT_EQ(CockById(9712).Position, 1);
  for (int32_t id : {9713, 9991, 9993, 99913, 99911, 1002, 1021, 9932, 9931, 99912})
    EXPECT_EQ(CockById(id).Position, 0) << id;
  for (int32_t id : {982, 985, 986, 996, 983}) EXPECT_EQ(CockById(id).Position, 1) << id;
  for (const auto& [id, position] : {std::pair{1503, 1}, {330, 0}, {31, 1}, {32, 1}, {35, 1}, {36, 1}, {201, 1}})
    EXPECT_EQ(SwitchById(id).Position, position) << id;
}

INSTANTIATE_TEST_SUITE_P(Family, Chs4SideBySide, ::testing::ValuesIn(Sides),
                         [](const ::testing::TestParamInfo<TSide>& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace chs4_test
