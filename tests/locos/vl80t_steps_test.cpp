// The VL80t's apparatus step on the loaded model, element states set by hand as a solve would
// leave them: the tap changers position by position, the latching relays, the line voltmeter, the
// auxiliary machines with their contacts, interlocks and sounds, the headlight, the whistle and
// the typhon.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdint>
#include <string>
#include <vector>

#include "base/sound_slots.h"
#include "core/air_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "core/vl80t_running.h"
#include "locos/vl80t/vl80t_steps.h"
#include "tests/devices/sound_recorder.h"
#include "tests/locos/vl80t_fixture.h"

namespace vl80t_test {
namespace {

void SetPotential(int32_t Id, uint8_t P) { ElementById(Id).Potential = P; }
void SetReturn(int32_t Id, uint8_t R) { ElementById(Id).ReturnState = R; }
uint8_t Closed(int32_t Id) { return ElementById(Id).Closed; }
float Tap(int Section) { return Gear.Sections[Section].TapPosition; }

// --- Tap changers ----------------------------------------------------------------------------

enum TDrive { dNone, dUp, dDown, dBoth };

// Both sections' drives fed the same way: the direction pairs and the drive-current elements.
void SetDrive(TDrive D) {
  const int32_t up[] = {2061910, 206178, 2062910, 206278};
  const int32_t down[] = {206156, 2061111, 206256, 2062111};
  for (int32_t id : up) SetPotential(id, D == dUp || D == dBoth ? 1 : 0);
  for (int32_t id : down) SetPotential(id, D == dDown || D == dBoth ? 1 : 0);
  SetReturn(191411, D == dNone ? 0 : 1);
  SetReturn(191412, D == dNone ? 0 : 1);
}

void Drive(TDrive D, int Steps) {
  SetDrive(D);
  for (int s = 0; s < Steps; ++s) Vl80tStepApparatus();
}

// The contact groups of a section, in the order the step sets them.
const std::vector<std::vector<int32_t>> TapGroups[2] = {
    {{4161112, 4162112, 4162134},
     {4178112, 4178134},
     {4170112, 4170134, 4170156, 4170178},
     {4171321},
     {417031},
     {4170321},
     {4171331},
     {4177112, 4177134},
     {4170191},
     {4174112, 4172112, 4172134},
     {4171112, 4171134},
     {4173112, 4173134}},
    {{4161212, 4162212, 4162234},
     {4178212, 4178234},
     {4170212, 4170234, 4170256, 4170278},
     {4171322},
     {417032},
     {4170322},
     {4171332},
     {4177212, 4177234},
     {4170291},
     {4174212, 4172212, 4172234},
     {4171212, 4171234},
     {4173212, 4173234}},
};

// "1" for each group whose contacts are all closed, "0" for all open, "?" for a mixed group.
std::string GroupStates(int Section) {
  std::string out;
  for (const std::vector<int32_t>& g : TapGroups[Section - 1]) {
    int closed = 0;
    for (int32_t id : g) closed += Closed(id);
    out += closed == 0 ? '0' : closed == static_cast<int>(g.size()) ? '1' : '?';
  }
  return out;
}

// The groups' letters below, in order: whole-ish fraction (F < 0.33 or F > 0.66), middle fraction
// (0.3..0.8), R = 0, 0 < P < 38, 0 <= P < 5, 0 <= P < 38, 0 < P <= 38, R = 1 or 19 <= P <= 22,
// the cam, R - 1, R and R + 1 multiples of 3.
TEST_F(Vl80tStepTest, TapChangerPositionsFromEitherSide) {
  struct {
    const char* Name;
    int Ups, Downs;  // from 0: steps up, then steps down
    TDrive Last;     // one more step with these inputs
    float Position, Running;
    const char* Groups;
  } cases[] = {
      {"at 0 driven down", 0, 0, dDown, 0.0f, 0.0f, "101011001010"},
      {"one step up from 0", 0, 0, dUp, 0.200000003f, -0.8f, "101111101010"},
      // Back down from 0.2 the single leaves a few 1e-9 above 0: R = 0, but P > 0.
      {"back down to 0", 1, 0, dDown, 2.98023228e-09f, -1.0f, "101111101010"},
      {"at 0 undriven", 0, 0, dNone, 0.0f, 0.0f, "101011001010"},
      {"five steps up", 4, 0, dUp, 1.0f, 0.0f, "100111110100"},
      {"12.4 from below", 62, 0, dNone, 12.3999929f, 11.3999929f, "010101100010"},
      {"12.4 driven both ways", 62, 0, dBoth, 12.3999929f, 11.3999929f, "010101100010"},
      {"12.4 on to 12.6", 62, 0, dUp, 12.5999928f, 11.5999928f, "010101100100"},
      {"12.4 from above", 190, 128, dNone, 12.3999205f, 11.3999205f, "010101100010"},
      // Reached from below x.8 is stored just under .8: both fraction groups close.
      {"18.8 from below", 94, 0, dNone, 18.7999992f, 17.0f, "110101100100"},
      {"19 from below", 94, 0, dUp, 19.0f, 17.0f, "100101110100"},
      {"19 from above", 190, 94, dDown, 18.9999275f, 17.0f, "100101100100"},
      {"21.8 from below", 109, 0, dNone, 21.8000107f, 17.0f, "100101110100"},
      {"22 from below", 109, 0, dUp, 22.0000114f, 17.0000114f, "100101100100"},
      {"22.2 from below", 111, 0, dNone, 22.2000122f, 17.2000122f, "100101100100"},
      {"22 from above", 190, 79, dDown, 21.999939f, 17.0f, "100101110100"},
      {"37.8 from below", 189, 0, dNone, 37.8000717f, 32.8000717f, "100101101001"},
      {"38 from below, clamped", 189, 0, dUp, 38.0f, 33.0f, "100000101001"},
      {"at 38 driven up", 190, 0, dUp, 38.0f, 33.0f, "100000101001"},
      {"37.8 from above", 190, 0, dDown, 37.7999992f, 32.7999992f, "110101101001"},
      {"0 from above, clamped", 190, 190, dDown, 0.0f, 0.0f, "101011001010"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetAll();
    Load();
    Drive(dUp, c.Ups);
    Drive(dDown, c.Downs);
    Drive(c.Last, 1);
    for (int section : {1, 2}) {
      SCOPED_TRACE(section);
      EXPECT_EQ(Tap(section), c.Position);
      EXPECT_FLOAT_EQ(Vl80tRunningPosition(Tap(section)), c.Running);
      EXPECT_EQ(GroupStates(section), c.Groups);
    }
  }
}

// Each section moves by its own drive, and only while its drive current flows; both direction
// elements are needed.
TEST_F(Vl80tStepTest, TapChangerNeedsBothElementsAndItsOwnDriveCurrent) {
  Load();
  SetPotential(2061910, 1);
  SetPotential(206178, 1);
  SetPotential(2062910, 1);
  SetPotential(206278, 1);
  SetReturn(191411, 1);
  Vl80tStepApparatus();
  EXPECT_EQ(Tap(1), 0.2f);
  EXPECT_EQ(Tap(2), 0.0f);  // no drive current in section 2
  SetReturn(191412, 2);     // the return side is no drive current
  SetPotential(206178, 0);
  Vl80tStepApparatus();
  EXPECT_EQ(Tap(1), 0.2f);
  EXPECT_EQ(Tap(2), 0.0f);
  SetReturn(191412, 1);
  Vl80tStepApparatus();
  EXPECT_EQ(Tap(2), 0.2f);
}

// --- Latching relays and the voltmeter -------------------------------------------------------

TEST_F(Vl80tStepTest, LatchingRelaysSetCoilWins) {
  struct {
    uint8_t Release, Set, Before, After;
  } rows[] = {
      {0, 0, 1, 0}, {0, 0, 0, 0},  // neither: released
      {1, 0, 1, 1}, {1, 0, 0, 0},  // the release coil fed: stays as it was
      {2, 0, 1, 1},                // current on the return side is current
      {0, 1, 0, 1}, {1, 1, 0, 1}, {1, 1, 1, 1},  // the set coil wins
      {1, 2, 0, 0},                // the return side is no load current
  };
  struct {
    int32_t Relay, Release, Set;
    std::vector<int32_t> WhenSet, WhenReleased;
  } relays[] = {{41, 4101, 4201, {44125, 44178}, {44112, 44134, 44169}},
                {42, 4102, 4202, {44225, 44278}, {44212, 44234, 44269}}};
  Load();
  for (const auto& r : rows) {
    for (const auto& relay : relays) {
      SCOPED_TRACE(std::to_string(relay.Relay) + ": release " + std::to_string(r.Release) + ", set " +
                   std::to_string(r.Set) + ", before " + std::to_string(r.Before));
      ElementById(relay.Relay).Closed = r.Before;
      SetReturn(relay.Release, r.Release);
      SetReturn(relay.Set, r.Set);
      Vl80tStepApparatus();
      EXPECT_EQ(Closed(relay.Relay), r.After);
      for (int32_t id : relay.WhenSet) EXPECT_EQ(Closed(id), r.After) << id;
      for (int32_t id : relay.WhenReleased) EXPECT_EQ(Closed(id), 1 - r.After) << id;
    }
  }
}

TEST_F(Vl80tStepTest, LineVoltmeterByItsCircuitsState) {
  Load();
  Gear.Sections[1].LineVoltage = 25.0;
  Gear.Sections[2].LineVoltage = 7.0;  // not read
  for (uint8_t state : {0, 1, 2}) {
    SetReturn(9701, state);
    Vl80tStepApparatus();
    EXPECT_EQ(Vl80tLineVoltmeter.Load(), 25.0f * state) << int{state};
  }
}

// --- Auxiliary machines ----------------------------------------------------------------------

// Motor-fan 2 of section 1: index 4, supply 182081 x 181101 x 1831, contact 143201.
TEST_F(Vl80tStepTest, MachineRunsUpAndDownStepByStep) {
  Load();
  for (int32_t id : {182081, 181101, 1831}) SetPotential(id, 1);
  struct {
    float Speed;
    uint8_t Contact;
    int Starts;
  } up[] = {{0.200000003f, 0, 1}, {0.400000006f, 0, 1}, {0.600000024f, 1, 1}, {0.800000012f, 1, 1}, {1.0f, 1, 0},
            {1.0f, 1, 0}};
  for (size_t k = 0; k < std::size(up); ++k) {
    SCOPED_TRACE("up, step " + std::to_string(k + 1));
    TakeSoundLog();
    Vl80tStepApparatus();
    EXPECT_EQ(Vl80tAuxMachineSpeed[4], up[k].Speed);
    EXPECT_EQ(Closed(143201), up[k].Contact);
    EXPECT_EQ(sound_recorder::Count(TakeSoundLog(), "play 21"), up[k].Starts);
  }
  // Its middle supply element lost: the start elements still fed, the start sound goes on while it
  // runs down. The single's residual after the fifth step reaches 0 one step later.
  SetPotential(181101, 0);
  struct {
    float Speed;
    uint8_t Contact;
    int Starts;
  } down[] = {{0.800000012f, 1, 1}, {0.600000024f, 1, 1}, {0.400000036f, 0, 1},
              {0.200000033f, 0, 1}, {3.27825553e-08f, 0, 1}, {0.0f, 0, 0}};
  for (size_t k = 0; k < std::size(down); ++k) {
    SCOPED_TRACE("down, step " + std::to_string(k + 1));
    TakeSoundLog();
    Vl80tStepApparatus();
    EXPECT_EQ(Vl80tAuxMachineSpeed[4], down[k].Speed);
    EXPECT_EQ(Closed(143201), down[k].Contact);
    EXPECT_EQ(sound_recorder::Count(TakeSoundLog(), "play 21"), down[k].Starts);
  }
  // A start element lost: no start sound while it runs.
  SetPotential(181101, 1);
  SetPotential(182081, 0);
  Vl80tAuxMachineSpeed[4] = 0.6f;
  TakeSoundLog();
  Vl80tStepApparatus();
  EXPECT_FLOAT_EQ(Vl80tAuxMachineSpeed[4], 0.4f);
  EXPECT_EQ(sound_recorder::Count(TakeSoundLog(), "play 21"), 0);
}

// Each machine works with its own elements and contact; 141501 and 141502 copy 1831 and 1832.
TEST_F(Vl80tStepTest, EveryMachineByItsOwnSupplyAndContact) {
  const struct {
    int Index;
    int32_t Supply[3], Contact;
  } machines[] = {
      {0, {182061, 181061, 1831}, 141201}, {1, {182062, 181062, 1832}, 141202},
      {2, {182071, 181091, 1831}, 143101}, {3, {182072, 181092, 1832}, 143102},
      {4, {182081, 181101, 1831}, 143201}, {5, {182082, 181102, 1832}, 143202},
      {6, {182131, 181131, 1831}, 143301}, {7, {182132, 181132, 1832}, 143302},
      {8, {182141, 181141, 1831}, 143401}, {9, {182142, 181142, 1832}, 143402},
  };
  for (const auto& m : machines) {
    SCOPED_TRACE(m.Index);
    ResetAll();
    Load();
    for (int32_t id : m.Supply) SetPotential(id, 1);
    for (int s = 0; s < 3; ++s) Vl80tStepApparatus();
    for (const auto& other : machines) {
      EXPECT_EQ(Vl80tAuxMachineSpeed[static_cast<size_t>(other.Index)], other.Index == m.Index ? 0.600000024f : 0.0f);
      EXPECT_EQ(Closed(other.Contact), other.Index == m.Index ? 1 : 0) << other.Contact;
    }
    EXPECT_EQ(Closed(141501), m.Supply[2] == 1831 ? 1 : 0);
    EXPECT_EQ(Closed(141502), m.Supply[2] == 1832 ? 1 : 0);
  }
}

// Three fans of section 1 at once: 0.6 in the first step, 1.2 in the second opens the interlock,
// which closes again once they run at full speed. Section 2's stays closed.
TEST_F(Vl80tStepTest, ThreeFansAtOnceOpenTheStartingInterlock) {
  Load();
  for (int32_t id : {182071, 181091, 182081, 181101, 182131, 181131, 1831}) SetPotential(id, 1);
  const uint8_t expected[] = {1, 0, 0, 0, 1, 1};
  for (size_t k = 0; k < std::size(expected); ++k) {
    Vl80tStepApparatus();
    EXPECT_EQ(Closed(113112), expected[k]) << "step " << k + 1;
    EXPECT_EQ(Closed(113212), 1) << "step " << k + 1;
  }
  // Running up without the first supply element's potential adds nothing.
  ResetAll();
  Load();
  Vl80tAuxMachineSpeed[3] = Vl80tAuxMachineSpeed[5] = 0.6f;  // section 2, supply not fed: run down
  for (int32_t id : {181092, 181102, 1832}) SetPotential(id, 1);
  Vl80tStepApparatus();
  EXPECT_EQ(Closed(113212), 1);
}

// --- Headlight, sounds, horns ----------------------------------------------------------------

// Switch 22315 off, dimmed (30001 loaded) and full (151521 live as well).
TEST_F(Vl80tStepTest, HeadlightBySwitchPosition) {
  Load();
  Gear.Sections[1].BatteryVoltage = 50.0;
  const struct {
    int Position;
    uint8_t Lamp, Full;
    double Target;
  } rows[] = {{0, 0, 0, 0.0},
              {1, 1, 0, (50.0 / 56) * (50.0 / 56) * 0.25},
              {2, 1, 1, (50.0 / 56) * (50.0 / 56)},
              {0, 0, 1, 0.0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Position);
    SetReturn(30001, r.Lamp);
    SetPotential(151521, r.Full);
    Vl80tStepApparatus();
    EXPECT_DOUBLE_EQ(CabIndications.HeadlightTarget.Load(), r.Target);
  }
}

TEST_F(Vl80tStepTest, MachineSoundsStatesAndGains) {
  Load();
  // Fans 1 of both sections at full speed: 0.18 + 0.07 = 0.25, gain 0.6 x 0.25.
  for (int32_t id : {182071, 181091, 1831, 182072, 181092, 1832}) SetPotential(id, 1);
  Vl80tAuxMachineSpeed[2] = Vl80tAuxMachineSpeed[3] = 1.0f;
  SetReturn(231801, 1);
  SetReturn(231802, 1);
  SetPotential(141201, 1);
  TakeSoundLog();
  Vl80tStepApparatus();
  std::vector<std::string> log = TakeSoundLog();
  EXPECT_EQ(sound_recorder::LastGain(log, 19), "0.15");
  EXPECT_EQ(sound_recorder::Count(log, "play 19"), 1);
  EXPECT_EQ(sound_recorder::LastGain(log, 24), "0.3");
  EXPECT_EQ(sound_recorder::Count(log, "play 24"), 1);
  EXPECT_EQ(sound_recorder::LastGain(log, 18), "0.3");
  EXPECT_EQ(sound_recorder::Count(log, "play 18"), 1);

  // Section 2 alone: only its fan, its phase splitter and its compressor.
  SetPotential(182071, 0);
  SetReturn(231801, 0);
  SetPotential(141201, 0);
  SetPotential(141202, 1);
  for (int s = 0; s < 6; ++s) Vl80tStepApparatus();  // fan 1 of section 1 run down
  TakeSoundLog();
  Vl80tStepApparatus();
  log = TakeSoundLog();
  EXPECT_EQ(sound_recorder::LastGain(log, 19), "0.042");
  EXPECT_EQ(sound_recorder::LastGain(log, 24), "0.1");
  EXPECT_EQ(sound_recorder::LastGain(log, 18), "0.1");
  EXPECT_EQ(sound_recorder::Count(log, "play 18"), 0);  // still playing

  // Nothing running: all three stop, gains 0.
  SetPotential(182072, 0);
  SetReturn(231802, 0);
  SetPotential(141202, 0);
  for (int s = 0; s < 6; ++s) Vl80tStepApparatus();
  TakeSoundLog();
  Vl80tStepApparatus();
  log = TakeSoundLog();
  EXPECT_EQ(sound_recorder::LastGain(log, 19), "0");
  EXPECT_EQ(sound_recorder::LastGain(log, 24), "0");
  EXPECT_EQ(sound_recorder::LastGain(log, 18), "0");
  EXPECT_EQ(Sounds.SoundState[19], 0);
  EXPECT_EQ(Sounds.SoundState[24], 0);
  EXPECT_EQ(Sounds.SoundState[18], 0);
}

// Whistle and typhon together: both at the gain of the pressure before either vented, two vents
// of orifice 2 per step.
TEST_F(Vl80tStepTest, WhistleAndTyphonTogether) {
  const auto vent = [](double p) { return std::max(0.0, p - std::sqrt(p * 6e-6) * 4 * 20 / 1800); };
  for (float start : {9.0f, 0.0f, 2.5f}) {
    SCOPED_TRACE(start);
    ResetAll();
    Load();
    TAirVolume& reservoir = VolumeById(MainReservoir);
    reservoir.Pressure = start;
    SetReturn(24301, 1);
    SetReturn(24401, 1);
    TakeSoundLog();
    Vl80tStepApparatus();
    const std::vector<std::string> log = TakeSoundLog();
    const float once = static_cast<float>(vent(start));
    EXPECT_EQ(reservoir.Pressure.Load(), static_cast<float>(vent(once)));
    const std::string gain = start == 9.0f ? "1" : start == 2.5f ? "0.5" : "0";
    EXPECT_EQ(sound_recorder::LastGain(log, 22), gain);
    EXPECT_EQ(sound_recorder::LastGain(log, 23), gain);
    EXPECT_EQ(sound_recorder::Count(log, "play 22"), 1);
    EXPECT_EQ(sound_recorder::Count(log, "play 23"), 1);
    EXPECT_EQ(Train.WhistleOn, 1);
    EXPECT_EQ(Train.TyphonOn, 1);
  }
  // Released: both flags down, both stopped, no air used.
  VolumeById(MainReservoir).Pressure = 9.0f;
  SetReturn(24301, 0);
  SetReturn(24401, 2);  // the return side does not blow it
  TakeSoundLog();
  Vl80tStepApparatus();
  const std::vector<std::string> log = TakeSoundLog();
  EXPECT_EQ(VolumeById(MainReservoir).Pressure, 9.0f);
  EXPECT_EQ(Train.WhistleOn, 0);
  EXPECT_EQ(Train.TyphonOn, 0);
  EXPECT_EQ(sound_recorder::Count(log, "stop 22"), 1);
  EXPECT_EQ(sound_recorder::Count(log, "stop 23"), 1);
}

}  // namespace
}  // namespace vl80t_test
