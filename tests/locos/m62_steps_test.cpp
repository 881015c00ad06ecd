// The M62's diesel (per second, apparatus, per tick) and air system, step by step.
#include <cmath>
#include <cstdio>

#include "base/run_values.h"
#include "core/cab_controls.h"
#include "core/instructor_event_states.h"
#include "core/sim_state.h"
#include "m62_fixture.h"

namespace m62_test {
namespace {

// Presses, releases or turns a cab control by writing its position directly. The tests use 1 for
// the fuel pump, 2 for the start button, 3 and 4 for whistle and typhon, and 1505 for the key.
void SetControl(int32_t Id, int8_t Position) { SwitchById(Id).Position = Position; }
float Diesel() { return M62.DieselState; }

using sound_recorder::Count;
using sound_recorder::LastGain;

class M62Diesel : public M62Test {
 protected:
  void SetUp() override {
    M62Test::SetUp();
    Load();
  }
  // Runs the per-second steps with the start button held for the first one.
  void StartDiesel() {
    // 9.5 is above the 9 that a start has to exceed, so no pump steps are needed first. The start
    // uses this pressure up, and the caller gets a diesel at 0.4 with control 1 still on.
    M62.M62FuelPressure = 9.5f;
    SetControl(1, 1);
    SetControl(2, 1);
    M62StepPerSecond();
    SetControl(2, 0);
  }
};

// The pump adds about 0.1 a step, so 90 steps come to about 9 and 100 to about 10. Float rounding
// decides on which side of the limit a sum falls, hence the checks on both neighbouring steps.
// Index 0 of the array is unused.
TEST_F(M62Diesel, FuelPumpPassesNineAtStep91AndStopsJustAboveTen) {
  SetControl(1, 1);
  float pressure[102] = {};
  for (int step = 1; step <= 101; ++step) {
    M62StepApparatus();
    pressure[step] = M62.M62FuelPressure;
  }
  EXPECT_LE(pressure[90], 9.0f);
  EXPECT_GT(pressure[91], 9.0f);
  EXPECT_LE(pressure[99], 10.0f);
  EXPECT_GT(pressure[100], 10.0f);
  EXPECT_LT(pressure[100], 10.01f);
  EXPECT_EQ(pressure[101], pressure[100]);  // the pump has stopped
  EXPECT_EQ(Sounds.SoundState[21], 0);
}

TEST_F(M62Diesel, StartNeedsMoreThanNineThenRunsUpToExactlyOne) {
  SetControl(1, 1);
  SetControl(2, 1);
  // Exactly 9 must not start the diesel, as the comparison is strict; the single pump step below
  // then tips it over.
  M62.M62FuelPressure = 9.0f;
  M62StepPerSecond();
  EXPECT_EQ(Diesel(), 0.0f);
  M62StepApparatus();  // one more pump step
  EXPECT_GT(M62.M62FuelPressure, 9.0f);
  // Emptied here and read again at the end of the test, so the single "play 22" covers the start
  // and the whole run-up.
  TakeSoundLog();
  M62StepPerSecond();
  // The expected value repeats the step's own arithmetic, a double 0.2 added to a float and
  // narrowed again, because the comparison is exact.
  EXPECT_EQ(Diesel(), static_cast<float>(0.2f + 0.2));  // start and first run-up step in one call
  EXPECT_EQ(M62.M62FuelPressure, 0.0f);
  SetControl(2, 0);
  // From 0.4 these two steps give 0.6 and 0.8, and the third reaches 1. The value has to land on 1
  // exactly, since the compressor is tested to run at 1 and not at 0.4.
  M62StepPerSecond();
  M62StepPerSecond();
  EXPECT_LT(Diesel(), 1.0f);
  M62StepPerSecond();
  EXPECT_EQ(Diesel(), 1.0f);
  M62StepPerSecond();
  EXPECT_EQ(Diesel(), 1.0f);
  EXPECT_EQ(Count(TakeSoundLog(), "play 22"), 1);
}

// Stopping from 0.6, still running up, gives no stop sound, while stopping from 1 plays sound 23.
TEST_F(M62Diesel, PumpOffStopsWithTheStopSoundOnlyWhenRunning) {
  StartDiesel();
  M62StepPerSecond();  // 0.6
  TakeSoundLog();
  SetControl(1, 0);
  M62StepApparatus();
  EXPECT_EQ(Diesel(), 0.0f);
  EXPECT_EQ(Count(TakeSoundLog(), "play 23"), 0);

  M62.DieselState = 1.0f;
  M62StepApparatus();
  // The second step finds the diesel already at 0 and must not play the stop sound again.
  M62StepApparatus();
  EXPECT_EQ(Diesel(), 0.0f);
  EXPECT_EQ(Count(TakeSoundLog(), "play 23"), 1);
}

TEST_F(M62Diesel, PumpOffSeenByThePerSecondStepStopsSilently) {
  StartDiesel();
  // No apparatus step runs between this and the check, so the per-second step has to notice the
  // switch by itself and take the diesel from 0.4 to 0.
  SetControl(1, 0);
  M62StepPerSecond();
  EXPECT_EQ(Diesel(), 0.0f);
  EXPECT_EQ(M62.M62FuelPressure, 0.0f);
}

// With enough fuel pressure, a held button throws a running diesel back to 0.2, and the run-up in
// the same call makes it 0.4.
TEST_F(M62Diesel, HeldStartRestartsARunningDieselWithoutTheStartSound) {
  SetControl(1, 1);
  M62.DieselState = 1.0f;
  M62.M62FuelPressure = 9.5f;
  SetControl(2, 1);
  M62StepPerSecond();
  EXPECT_EQ(Diesel(), static_cast<float>(0.2f + 0.2));
  EXPECT_EQ(Count(TakeSoundLog(), "play 22"), 0);
}

TEST_F(M62Diesel, TractionNeedsTheDieselRunningAndTheKey) {
  struct {
    float Diesel;
    int8_t Key;
    int32_t Traction;
  } cases[] = {{1.0f, 1, 1}, {1.0f, 0, 0}, {0.6f, 1, 0}, {0.0f, 1, 0}};  // 0.6 runs up to 0.8 first
  // The pump has to stay on, or the per-second step would stop the diesel before traction is
  // decided.
  SetControl(1, 1);
  for (const auto& c : cases) {
    M62.DieselState = c.Diesel;
    SetControl(1505, c.Key);
    M62StepPerSecond();
    for (const TWheelset& w : Gear.Wheelsets) EXPECT_EQ(w.MotorElement, c.Traction) << c.Diesel << " " << int(c.Key);
  }
}

// Controller positions share the sound slots in bands: 0 uses 17, 1 to 5 use 18, 6 to 10 use 19
// and 11 to 15 use 24. The cases sit on the band edges, and the gain rises across the bands
// without starting afresh in each.
TEST_F(M62Diesel, RunningSoundSlotAndGainByController) {
  // gain 0.5 / (16 - S) + 0.5: 1 -> 0.533, 5 -> 0.545, 6 -> 0.55, 10 -> 0.583, 11 -> 0.6, 15 -> 1.
  struct {
    float S;
    int32_t Slot;
    const char* Gain;
  } cases[] = {{0, 17, "1"},     {1, 18, "0.533"}, {5, 18, "0.545"}, {6, 19, "0.55"},
               {10, 19, "0.583"}, {11, 24, "0.6"},  {15, 24, "1"}};
  M62.DieselState = 1.0f;
  SetControl(1, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.S);
    Gear.Sections[1].TapPosition = c.S;
    TakeSoundLog();
    M62StepApparatus();
    const std::vector<std::string> log = TakeSoundLog();
    for (int32_t slot : {17, 18, 19, 24}) EXPECT_EQ(Sounds.SoundState[slot], slot == c.Slot ? 1 : 0) << slot;
    EXPECT_EQ(LastGain(log, c.Slot), c.Gain);
    for (int32_t slot : {17, 18, 19, 24})
      if (slot != c.Slot) { EXPECT_EQ(LastGain(log, slot), ""); }  // the others keep their gains
  }
}

TEST_F(M62Diesel, CompressorOnlyWithTheDieselRunning) {
  // Set by hand, because the governor that switches this flag belongs to the pneumatics step,
  // which this test does not run.
  M62.M62CompressorOn = 1;
  SetControl(1, 1);
  for (float d : {0.0f, static_cast<float>(0.2f + 0.2), 1.0f}) {
    M62.DieselState = d;
    VolumeById(8).Pressure = 7.0f;
    M62StepApparatus();
    const bool running = d == 1.0f;
    EXPECT_EQ(Sounds.SoundState[20], running ? 1 : 0) << d;
    EXPECT_EQ(VolumeById(8).Pressure, running ? static_cast<float>(7.0f + 0.01) : 7.0f) << d;
  }
}

TEST_F(M62Diesel, WhistleAndTyphonFollowTheirButtons) {
  SetControl(3, 1);
  M62StepApparatus();
  EXPECT_EQ(Train.WhistleOn, 1);
  EXPECT_EQ(Train.TyphonOn, 0);
  EXPECT_EQ(Sounds.SoundState[25], 1);
  SetControl(3, 0);
  // One control is released and the other pressed before a single step, so that step has to clear
  // the whistle and raise the typhon together.
  SetControl(4, 1);
  M62StepApparatus();
  EXPECT_EQ(Train.WhistleOn, 0);
  EXPECT_EQ(Train.TyphonOn, 1);
  EXPECT_EQ(Sounds.SoundState[25], 0);
  EXPECT_EQ(Sounds.SoundState[26], 1);
}

TEST_F(M62Diesel, ShudderOnlyAtTheRunUpValuesAboveSixTenths) {
  // The run-up's own values: 0, 0.2, 0.4, 0.6, 0.8 and 1 as the per-second step stores them.
  std::vector<float> values{0.0f, 0.2f};
  while (values.back() < 1.0f) values.push_back(static_cast<float>(values.back() + 0.2));
  // Guards the list itself: if rounding made the sums miss 1, there would be a seventh value and
  // the cases below would no longer be the run-up's.
  ASSERT_EQ(values.size(), 6u);
  for (float d : values) {
    M62.DieselState = d;
    Gear.Sections[1].Pitch = 0.01;
    // Logging the random draws lets the test rebuild the expected pitch from the number actually
    // drawn. A draw of 0 at 0.8, for example, gives 0.01 - 1.5 / 80 = -0.00875.
    SetRandomLog(true);
    M62StepPerTick();
    const std::vector<TRandomLogEntry> log = TakeRandomLog();
    SetRandomLog(false);
    const bool shakes = d > 0.5f && d < 0.9f;
    // An assertion that ends the test, since log[0] is read next. Outside the shaking range no
    // number may be drawn at all.
    ASSERT_EQ(log.size(), shakes ? 1u : 0u) << d;
    if (shakes) {
      EXPECT_EQ(log[0].N, 3);
      EXPECT_DOUBLE_EQ(Gear.Sections[1].Pitch, 0.01 + (log[0].Result - 1.5) / (100 * static_cast<double>(d)));
    } else {
      EXPECT_EQ(Gear.Sections[1].Pitch, 0.01);
    }
  }
}

// A stopped diesel gives 48 and a fully running one 56, while values in between give 40. Without
// ready circuits the level is 40 even at diesel 0, which would otherwise give 48.
TEST_F(M62Diesel, CabLampLevelByDieselStateWhileCircuitsReady) {
  struct {
    float D;
    double Level;
  } cases[] = {{0.0f, 48}, {1.0f, 56}, {0.4f, 40}, {0.8f, 40}};
  for (const auto& c : cases) {
    M62.DieselState = c.D;
    M62StepPerTick();
    EXPECT_EQ(Cab.CabLampLevels[0], c.Level) << c.D;
  }
  Stages.CircuitsReady = 0;
  M62.DieselState = 0.0f;
  M62StepPerTick();
  EXPECT_EQ(Cab.CabLampLevels[0], 40);
}

TEST_F(M62Diesel, PanelModeOnlyKeepsThreeRunningSounds) {
  CabControls.LptCabActive = 1;
  M62.DieselState = 1.0f;
  M62.M62FuelPressure = 9.5f;
  // Each of these settings would act outside panel mode: pump off stops the diesel, start with 9.5
  // restarts it, and control 3 sounds the whistle. The checks below show that all three are
  // ignored.
  SetControl(1, 0);
  SetControl(2, 1);
  SetControl(3, 1);
  M62StepPerSecond();
  TakeSoundLog();
  M62StepApparatus();
  const std::vector<std::string> log = TakeSoundLog();
  EXPECT_EQ(Diesel(), 1.0f);
  EXPECT_EQ(M62.M62FuelPressure, 9.5f);
  for (int32_t slot : {18, 19, 24}) {
    EXPECT_EQ(Sounds.SoundState[slot], 1);
    EXPECT_EQ(LastGain(log, slot), "1");
  }
  EXPECT_EQ(Sounds.SoundState[17], 0);
  EXPECT_EQ(Train.WhistleOn, 0);
}

// ------------------------------------------------------------------------------------------------
// Air system

class M62Air : public M62Test {
 protected:
  void SetUp() override {
    M62Test::SetUp();
    Load();
    // Closed because an open cock 2 bleeds the brake pipe in the pneumatics step and would shift
    // the pressures these tests compare.
    Air.Cocks[2].Position = 0;
  }
  TAirDistributor& Ad() { return Gear.Sections[1].AirDistributor; }
  // One vent by the core's law: p - sqrt(p x 6e-6) x d x d x 20 / V.
  static float Vented(float P, double DD, double V) {
    // DD is the diameter already squared. For 1.0 with DD 36 and V 40 the drop is 0.00245 x 36 x
    // 20 / 40, about 0.044, leaving 0.956.
    return static_cast<float>(P - std::sqrt(P * 6e-6) * DD * 20 / V);
  }
};

// The set pressure is 2. From 2.5 the cylinder vents to about 2.469, 1.9 is close enough to be
// left alone, and 1.5 is filled.
TEST_F(M62Air, FeedValveWorksTheCylinderTowardTheAuxiliaryBrake) {
  CabControls.Valve254Position = 2;
  Ad().BrakeCylinder.Pressure = 0.5f;  // below the handle: the handle's 2 is the set pressure
  struct {
    float Start;
    int Direction;  // -1 vents, 0 stays, +1 fills
  } cases[] = {{2.0f, 0}, {2.5f, -1}, {1.9f, 0}, {1.5f, +1}};
  for (const auto& c : cases) {
    VolumeById(17).Pressure = c.Start;
    // Restored for each case, so that a fall below 8 shows the filling air came from this volume.
    VolumeById(8).Pressure = 8.0f;
    M62StepPneumatics();
    const float p = VolumeById(17).Pressure;
    if (c.Direction == 0) { EXPECT_EQ(p, c.Start); }
    if (c.Direction < 0) { EXPECT_FLOAT_EQ(p, Vented(c.Start, 16, 40)); }  // d = 6 - 2
    if (c.Direction > 0) {
      EXPECT_GT(p, c.Start);
      EXPECT_LT(VolumeById(8).Pressure, 8.0f);
    }
    EXPECT_EQ(VolumeById(91).Pressure, p);  // the bogie cylinders follow in the same step
    EXPECT_EQ(VolumeById(92).Pressure, p);
  }
}

TEST_F(M62Air, ReleasePositionVentsBothCylinders) {
  CabControls.Valve254Position = -1;  // set pressure max(-1, 0) = 0: d = 6
  VolumeById(17).Pressure = 1.0f;
  M62StepPneumatics();
  EXPECT_FLOAT_EQ(VolumeById(17).Pressure, Vented(1.0f, 36, 40));
  // The distributor's cylinder vents too (d x d = 16), beyond what the handle at 0 leaves it.
  CabControls.Valve254Position = 0;
  Ad().BrakeCylinder.Pressure = 1.0f;
  M62StepPneumatics();
  // The baseline: what one step with the handle at 0 leaves from the same 1.0. Comparing against
  // it isolates the extra venting of the release position.
  const float held = Ad().BrakeCylinder.Pressure;
  CabControls.Valve254Position = -1;
  Ad().BrakeCylinder.Pressure = 1.0f;
  M62StepPneumatics();
  EXPECT_LT(Ad().BrakeCylinder.Pressure, held - 0.01f);
}

TEST_F(M62Air, CouplingOfThePipesByCarsCockAndPlug) {
  // The plug is read as event state 70, so that many events must exist before the cases write to
  // it.
  for (int i = 0; i < 70; ++i) World.InstructorEvents.Append();
  struct {
    int32_t Cars;
    int8_t Cock3;
    int8_t Plug;
    double Volume;
  } cases[] = {{0, 1, 0, 0}, {1, 1, 0, 10}, {3, 1, 0, 30}, {3, 0, 0, 10}, {3, 1, 1, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Cars);
    RunValues.WagonsAmount = c.Cars;
    Air.Cocks[3].Position = c.Cock3;
    InstructorEventState(70) = c.Plug;
    Ad().BrakePipe.Pressure = 5.0f;
    Air.TrainAirDistributor.BrakePipe.Pressure = 3.5f;
    M62StepPneumatics();
    EXPECT_EQ(Sim.TrainPipeVolume, c.Volume);
    const float loco = Ad().BrakePipe.Pressure, train = Air.TrainAirDistributor.BrakePipe.Pressure;
    // Tested before the number of cars, because the closed-cock and plugged cases also have 3
    // cars. Their volume is 10, not the 30 of a coupled train.
    if (c.Cock3 == 0 || c.Plug == 1) {
      EXPECT_NEAR(train, 3.5f, 0.05);  // not coupled
      EXPECT_NEAR(loco, 5.0f, 0.05);
    } else if (c.Cars == 3) {
      EXPECT_NEAR(loco, 4.25f, 0.05);  // (15 x 3.5 + 15 x 5.0) / 30
      EXPECT_NEAR(train, 4.25f, 0.05);
    } else if (c.Cars == 1) {
      // A single car simply takes the locomotive's pressure, with no averaging as for 3 cars.
      EXPECT_NEAR(train, 5.0f, 0.05);
    } else {
      EXPECT_LT(loco, 4.9f);  // an open cock with nothing behind: d x d = 625 on 15 litres
    }
  }
}

TEST_F(M62Air, VentCockLeaksTheBrakePipe) {
  Ad().BrakePipe.Pressure = 5.0f;
  M62StepPneumatics();
  // The same step with the cock closed serves as the reference, so other changes to the pipe are
  // not counted as the leak.
  const float closed = Ad().BrakePipe.Pressure;
  Ad().BrakePipe.Pressure = 5.0f;
  Air.Cocks[2].Position = 1;
  M62StepPneumatics();
  EXPECT_LT(Ad().BrakePipe.Pressure, closed - 0.05f);  // d x d = 225 on 15 litres: about 0.98 a step
}

// The governor has hysteresis, so the order of the rows matters: 8.0 keeps the compressor on after
// 7.0 but off after 9.2. It switches off somewhere above 8.5 and up to 9.2, and on again below
// 7.6, by 7.3 at the latest.
TEST_F(M62Air, GovernorOverAPressureSequence) {
  struct {
    float P;
    uint8_t On;
  } steps[] = {{7.0f, 1}, {8.0f, 1}, {9.2f, 0}, {8.0f, 0}, {7.6f, 0}, {7.3f, 1}, {8.5f, 1}};
  for (const auto& s : steps) {
    VolumeById(8).Pressure = s.P;
    M62StepPneumatics();
    EXPECT_EQ(M62.M62CompressorOn, s.On) << s.P;
  }
}

TEST_F(M62Air, GaugeCopyFollowsTheBrakePipe) {
  Ad().BrakePipe.Pressure = 4.5f;
  M62StepPneumatics();
  // Compared with the pipe after the step, not with 4.5, because the step may move the pipe
  // pressure itself.
  EXPECT_EQ(VolumeById(2).Pressure, Ad().BrakePipe.Pressure);
}

TEST_F(M62Air, PanelModeChangesNothing) {
  CabControls.LptCabActive = 1;
  CabControls.Valve254Position = 3;
  Air.Cocks[2].Position = 1;
  Air.Cocks[3].Position = 1;
  // Low enough for the governor to switch the compressor on outside panel mode, so the flag
  // staying 0 shows that it was skipped too.
  VolumeById(8).Pressure = 6.0f;
  std::vector<float> before;
  for (const TAirVolume& v : Air.AirVolumes) before.push_back(v.Pressure);
  const float pipe = Ad().BrakePipe.Pressure;
  M62StepPneumatics();
  std::vector<float> after;
  for (const TAirVolume& v : Air.AirVolumes) after.push_back(v.Pressure);
  EXPECT_EQ(after, before);
  EXPECT_EQ(Ad().BrakePipe.Pressure, pipe);
  EXPECT_EQ(M62.M62CompressorOn, 0);
}

}  // namespace
}  // namespace m62_test
