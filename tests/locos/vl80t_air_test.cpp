// The VL80t's air system on the loaded VL80t: what its loader registers, and its pneumatic step one
// stage B at a time. The step tests start from a quiet locomotive (every cock closed, the driver's
// brake valve on lap without feed, valve No. 254 at 0, the safety device's key off, the three
// distributors on lap with their pipes and chambers at 5.0, no cars, the main reservoir at 8.0), so
// a step moves only the air a case opens a way for. The figures follow the air law: venting V
// litres at p through d takes sqrt(p x 6e-6) x d x d x 20 / V.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/run_values.h"
#include "core/air_tables.h"
#include "core/brake_valves.h"
#include "core/cab_tables.h"
#include "core/circuit_solver.h"
#include "core/gear_tables.h"
#include "core/instructor_event_states.h"
#include "core/sim_state.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "core/world_state.h"
#include "locos/vl80t/vl80t_air.h"
#include "locos/vl80t/vl80t_steps.h"
#include "tests/locos/vl80t_fixture.h"

namespace vl80t_test {
namespace {

float P(int32_t Id) { return VolumeById(Id).Pressure; }
void SetP(int32_t Id, float Pressure) { VolumeById(Id).Pressure = Pressure; }
void SetCock(int32_t Id, int8_t Position) { CockById(Id).Position = Position; }
TAirDistributor& Section(int32_t S) { return Gear.Sections[S].AirDistributor; }
TAirDistributor& TrainAd() { return Air.TrainAirDistributor; }

class Vl80tAir : public Vl80tStepTest {
 protected:
  void SetUp() override {
    Vl80tStepTest::SetUp();
    Load();
    Quiet();
  }
  static void Quiet() {
    for (TCock& c : Air.Cocks) c.Position = 0;
    CabControls.Valve395Position = Valve395LapNoFeed;
    CabControls.Valve254Position = 0;
    CabIndications.EptCommand = 0;
    for (int32_t id : {1501, 1214}) SwitchById(id).Position = 0;
    for (TAirDistributor* ad : {&Section(1), &Section(2), &TrainAd()}) {
      ad->Mode = 3;
      ad->EptMode = 0;
      ad->BrakePipe.Pressure = ad->ReferenceChamber.Pressure = ad->AuxReservoir.Pressure = 5.0f;
      ad->BrakeCylinder.Pressure = 0.0f;
    }
    TrainAd().BrakePipe.Pressure = 4.0f;
    TrainAd().ReferenceChamber.Pressure = 4.0f;
    CircuitState.BrakeWaveRate = 0.0f;
    Train.SpeedKmh = 0.0;
    RunValues.WagonsAmount = 0;
    SetP(MainReservoir, 8.0f);
    SetP(Vl80tBrakeCylinders, 0.0f);
    while (World.InstructorEvents.Count() < EventBrakePipePlug) World.InstructorEvents.Append();
    InstructorEventState(EventBrakePipePlug) = 0;
  }
};

// Volumes in their order (the pantograph valves' own after them), the cocks with the train end
// cock first, the two valves and the seven gauges in the order the cab draws them.
TEST_F(Vl80tAir, LoadRegistersVolumesCocksValvesAndGaugesInOrder) {
  ResetAll();
  Vl80tLoad();

  const struct {
    int32_t Id;
    float Volume, Pressure;
  } volumes[] = {{1, 20, 5.0f}, {2, 10, 5.0f}, {8, 1800, 7.0f}, {17, 40, 0.0f}, {24501, 1, 0.0f}, {24502, 1, 0.0f}};
  ASSERT_EQ(Air.AirVolumes.Count(), 6);
  for (int32_t k = 1; k <= 6; ++k) {
    SCOPED_TRACE(k);
    const TAirVolume& v = Air.AirVolumes[k];
    EXPECT_EQ(v.Id, volumes[k - 1].Id);
    EXPECT_EQ(v.Volume, volumes[k - 1].Volume);
    EXPECT_EQ(v.Pressure, volumes[k - 1].Pressure);
    EXPECT_EQ(&VolumeById(v.Id), &v);
  }

  const struct {
    int32_t Id;
    int16_t X, Y;
    int8_t Position;
    uint8_t Kind, Page;
    float Scale;
  } cocks[] = {{22, 1894, 346, 0, 0, 1, 0.15f},
               {41, 0, 0, 1, 1, 0, 1.0f},
               {51, 0, 0, 1, 1, 0, 1.0f},
               {21, 63, 346, 0, 0, 1, 0.15f},
               {31, 1144, 402, 0, 1, 2, 1.1f}};
  ASSERT_EQ(Air.Cocks.Count(), 5);
  EXPECT_EQ(&TrainEndCock(), &CockById(22));
  for (int32_t k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    const TCock& c = Air.Cocks[k];
    EXPECT_EQ(c.Id, cocks[k - 1].Id);
    EXPECT_EQ(c.X, cocks[k - 1].X);
    EXPECT_EQ(c.Y, cocks[k - 1].Y);
    EXPECT_EQ(c.Position, cocks[k - 1].Position);
    EXPECT_EQ(c.Kind, cocks[k - 1].Kind);
    EXPECT_EQ(c.Page, cocks[k - 1].Page);
    EXPECT_EQ(c.Scale, cocks[k - 1].Scale);
    EXPECT_EQ(c.MaxPosition, 1);
  }

  ASSERT_EQ(Air.AirPipes.Count(), 2);
  for (int32_t k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    const TAirPipe& p = Air.AirPipes[k];
    EXPECT_EQ(p.Id, 24500 + k);
    EXPECT_EQ(p.SourceVolume, 8);
    EXPECT_EQ(p.CockId, 0);
    EXPECT_EQ(p.Page, 0);
    EXPECT_EQ(p.X, 0);
    EXPECT_EQ(p.Y, 0);
    EXPECT_EQ(p.Angle, 0);
    EXPECT_EQ(p.Scale, 1.0f);
    // the section's pantograph works on the valve's own volume
    EXPECT_EQ(Gear.Sections[k].Pantograph1Volume, p.Id);
  }

  // Each gauge shows its own quantity: give each a distinct value, the wheelsets registered after
  // the gauges included.
  SetP(1, 1.5f);
  SetP(2, 2.5f);
  SetP(8, 8.5f);
  SetP(17, 3.5f);
  Gear.Wheelsets[1].MotorCurrent = 410.0f;
  Gear.Wheelsets[8].MotorCurrent = 480.0f;
  Vl80tLineVoltmeter = 25.5f;
  const struct {
    float Value;
    uint8_t Kind;
    float Scale;
    int8_t Rate;
  } gauges[] = {{1.5f, 2, 0.5f, 15}, {2.5f, 2, 0.5f, 15}, {8.5f, 2, 0.5f, 15}, {3.5f, 2, 0.5f, 15},
                {410.0f, 1, 0.0f, 3}, {480.0f, 1, 0.0f, 3}, {25.5f, 1, 0.0f, 3}};
  ASSERT_EQ(Cab.Gauges.Count(), 7);
  for (int32_t k = 1; k <= 7; ++k) {
    SCOPED_TRACE(k);
    const TGauge& g = Cab.Gauges[k];
    EXPECT_EQ(g.Value.Read(), gauges[k - 1].Value);
    EXPECT_EQ(g.Kind, gauges[k - 1].Kind);
    EXPECT_EQ(g.Page, 0);
    EXPECT_EQ(g.X, 0);
    EXPECT_EQ(g.Y, 0);
    EXPECT_EQ(g.Scale, gauges[k - 1].Scale);
    EXPECT_EQ(g.Rate, gauges[k - 1].Rate);
  }
}

// What a case reads after its steps.
enum TProbe {
  pTrainPipe,   // the cars' brake pipe
  pPipe1,       // section 1's brake pipe
  pPipe2,       // section 2's
  pPipeVolume,  // TrainPipeVolume
  pGauge2,      // volume 2, the gauge's copy of section 1's pipe
  pCylinders,   // volume 17
  pCylinder1,   // section 1's distributor cylinder
  pMain,        // volume 8
  pSafetyValvePlays,
  pEpkChamber,
  pLatch,       // VigilanceLatch
  pEptCommand,
  pEptModes,    // each of the three distributors' EPT mode
  pWaveRate,
};

double Read(TProbe Probe, int32_t Plays) {
  switch (Probe) {
    case pTrainPipe: return TrainAd().BrakePipe.Pressure;
    case pPipe1: return Section(1).BrakePipe.Pressure;
    case pPipe2: return Section(2).BrakePipe.Pressure;
    case pPipeVolume: return Sim.TrainPipeVolume;
    case pGauge2: return P(Vl80tBrakePipeGauge);
    case pCylinders: return P(Vl80tBrakeCylinders);
    case pCylinder1: return Section(1).BrakeCylinder.Pressure;
    case pMain: return P(MainReservoir);
    case pSafetyValvePlays: return Plays;
    case pEpkChamber: return Safety.EpkChamberPressure;
    case pLatch: return Safety.VigilanceLatch;
    case pEptCommand: return CabIndications.EptCommand;
    case pEptModes: {
      const int32_t m = Section(1).EptMode;
      return m == Section(2).EptMode && m == TrainAd().EptMode ? m : -1;
    }
    case pWaveRate: return CircuitState.BrakeWaveRate;
  }
  return 0;
}

struct TExpect {
  TProbe Probe;
  double Value;
  double Tol = 1e-4;
};

struct TAirCase {
  const char* Name;
  void (*Set)();
  int32_t Steps;
  std::vector<TExpect> Expect;
};

// Train pipe 4.0, both sections' 5.0 unless a case says otherwise.
const TAirCase AirCases[] = {
    // --- coupling of the pipes by cars, cock 22 and the plug; cock 21 at the free end
    // no cars: the others follow section 1, whose open end then vents with factor 400, every step
    {"no cars, cock 22 open", [] { SetCock(22, 1); }, 1,
     {{pPipeVolume, 0}, {pTrainPipe, 5.0}, {pPipe1, 2.07881}, {pPipe2, 5.0}, {pGauge2, 2.07881}}},
    // the second step's vent leaves 0.19524; section 1's distributor, put on emergency by the first
    // drop, then vents the pipe through 4 as well
    {"no cars, cock 22 open, two steps", [] { SetCock(22, 1); }, 2, {{pPipe1, 0.17215}}},
    {"no cars, cock 22 closed", [] {}, 3,
     {{pPipeVolume, 10}, {pTrainPipe, 4.0}, {pPipe1, 5.0}, {pPipe2, 5.0}}},
    {"one car follows section 1", [] { RunValues.WagonsAmount = 1; SetCock(22, 1); }, 1,
     {{pPipeVolume, 10}, {pTrainPipe, 5.0}, {pPipe1, 5.0}, {pPipe2, 5.0}}},
    {"three cars follow section 1", [] { RunValues.WagonsAmount = 3; SetCock(22, 1); Section(2).BrakePipe.Pressure = 3.0f; },
     1, {{pPipeVolume, 30}, {pTrainPipe, 5.0}, {pPipe1, 5.0}, {pPipe2, 5.0}}},
    // (10 x 4.0 + 15 x 5.0 + 15 x 4.0) / 40
    {"four cars mix by volume", [] { RunValues.WagonsAmount = 4; SetCock(22, 1); Section(2).BrakePipe.Pressure = 4.0f; },
     1, {{pPipeVolume, 40}, {pTrainPipe, 4.375}, {pPipe1, 4.375}, {pPipe2, 4.375}, {pGauge2, 4.375}}},
    // (70 x 4.0 + 15 x 5.0 + 15 x 4.0) / 100
    {"ten cars", [] { RunValues.WagonsAmount = 10; SetCock(22, 1); Section(2).BrakePipe.Pressure = 4.0f; }, 1,
     {{pPipeVolume, 100}, {pTrainPipe, 4.15}, {pPipe1, 4.15}, {pPipe2, 4.15}}},
    {"ten cars, cock 22 closed", [] { RunValues.WagonsAmount = 10; Section(2).BrakePipe.Pressure = 3.0f; }, 1,
     {{pPipeVolume, 10}, {pTrainPipe, 4.0}, {pPipe1, 5.0}, {pPipe2, 5.0}}},
    {"ten cars, plug in the pipe",
     [] { RunValues.WagonsAmount = 10; SetCock(22, 1); InstructorEventState(EventBrakePipePlug) = 1; Section(2).BrakePipe.Pressure = 3.0f; },
     1, {{pPipeVolume, 10}, {pTrainPipe, 4.0}, {pPipe1, 5.0}, {pPipe2, 5.0}}},
    // after the coupling, factor 225: 5.0 - sqrt(5 x 6e-6) x 225 x 20 / 15
    {"cock 21 vents section 1 at the free end", [] { RunValues.WagonsAmount = 3; SetCock(22, 1); SetCock(21, 1); }, 1,
     {{pTrainPipe, 5.0}, {pPipe1, 3.35683}, {pPipe2, 5.0}, {pGauge2, 3.35683}}},

    // --- valve No. 254 against section 1's cylinder
    // set 3 over the distributor's 1.2: 17 (40 l) fills from 8 at 8.0 through 4
    {"handle 3 over section 1's cylinder", [] { CabControls.Valve254Position = 3; Section(1).BrakeCylinder.Pressure = 1.2f; },
     1, {{pCylinders, 0.05543}, {pCylinder1, 1.2}}},
    {"handle 2 fills towards 2", [] { CabControls.Valve254Position = 2; Section(1).BrakeCylinder.Pressure = 0.5f; }, 200,
     {{pCylinders, 1.9, 0.1}, {pCylinder1, 0.5}}},
    {"section 1's cylinder at 3 over handle 2", [] { CabControls.Valve254Position = 2; Section(1).BrakeCylinder.Pressure = 3.0f; },
     200, {{pCylinders, 2.9, 0.1}, {pCylinder1, 3.0}}},
    {"handle 2 under the cylinders vents them", [] { CabControls.Valve254Position = 2; SetP(17, 3.0f); }, 1,
     {{pCylinders, 2.96606}}},
    // release: section 1's cylinder (23 l) vents with factor 16 every step, 17 follows it down
    {"release, one step", [] { CabControls.Valve254Position = -1; Section(1).BrakeCylinder.Pressure = 2.0f; SetP(17, 2.0f); },
     1, {{pCylinder1, 1.95180}, {pCylinders, 2.0}}},
    {"release empties both", [] { CabControls.Valve254Position = -1; Section(1).BrakeCylinder.Pressure = 2.0f; SetP(17, 2.0f); },
     200, {{pCylinder1, 0.0, 0.01}, {pCylinders, 0.0, 0.01}}},

    // --- the main reservoir: the leak (factor 1), then the safety valve (factor 64) above 10.0
    {"leak", [] {}, 1, {{pMain, 7.99992, 1e-5}, {pSafetyValvePlays, 0}}},
    {"safety valve sounds at every step above 10", [] { SetP(MainReservoir, 10.5f); }, 3,
     {{pMain, 10.48281, 1e-5}, {pSafetyValvePlays, 3}}},
    {"safety valve stops at 10", [] { SetP(MainReservoir, 10.001f); }, 2,
     {{pMain, 9.99532, 1e-5}, {pSafetyValvePlays, 1}}},

    // --- the driver's brake valve behind cock 31; the distributors' EPT part stays released
    {"cock 31 closed keeps the valve off the pipe", [] { CabControls.Valve395Position = Valve395Release; Section(1).BrakePipe.Pressure = 4.0f; },
     1, {{pPipe1, 4.0}}},
    {"cock 31 open joins it", [] { CabControls.Valve395Position = Valve395Release; SetCock(31, 1); Section(1).BrakePipe.Pressure = 4.0f; },
     1, {{pPipe1, 5.10390}}},
    {"service braking commands the EPT, which no distributor takes", [] { CabControls.Valve395Position = Valve395Service; }, 1,
     {{pEptCommand, 2}, {pEptModes, 1}, {pWaveRate, 0.5}}},

    // --- the safety device: EPK cocks 41 (pipe) and 51 (chamber), the controller's byte
    // an empty chamber vents the pipe through 12 with cock 41 open, after the gauge's copy
    {"EPK chamber empty, cock 41 open", [] { Safety.EpkChamberPressure = 1.0; SetCock(41, 1); }, 1,
     {{pPipe1, 3.94837}, {pGauge2, 5.0}}},
    {"EPK chamber empty, cock 41 closed", [] { Safety.EpkChamberPressure = 1.0; }, 1, {{pPipe1, 5.0}}},
    {"cock 51 open: the chamber recovers from 8", [] { Safety.EpkChamberPressure = 5.0; SetCock(51, 1); }, 1,
     {{pEpkChamber, 5.07}}},
    {"cock 51 closed", [] { Safety.EpkChamberPressure = 5.0; }, 1, {{pEpkChamber, 5.0}}},
    // rolling at controller 0 sets the roll-away latch; any other position, -1 (byte 255) too, clears it
    {"controller 0 while rolling", [] { SwitchById(1501).Position = 1; Train.SpeedKmh = 10.0; }, 1, {{pLatch, 1}}},
    {"controller -1 while rolling",
     [] { SwitchById(1501).Position = 1; Train.SpeedKmh = 10.0; SwitchById(1214).Position = -1; }, 1, {{pLatch, 2}}},
    {"controller 6 while rolling",
     [] { SwitchById(1501).Position = 1; Train.SpeedKmh = 10.0; SwitchById(1214).Position = 6; }, 1, {{pLatch, 2}}},
};

TEST_F(Vl80tAir, StageBStepsByCase) {
  for (const TAirCase& c : AirCases) {
    SCOPED_TRACE(c.Name);
    ResetAll();
    Load();
    Quiet();
    c.Set();
    TakeSoundLog();
    for (int32_t s = 0; s < c.Steps; ++s) Vl80tStepPneumatics();
    int32_t plays = 0;
    for (const std::string& op : TakeSoundLog()) plays += op == "play 8" ? 1 : 0;
    for (const TExpect& e : c.Expect) EXPECT_NEAR(Read(e.Probe, plays), e.Value, e.Tol) << "probe " << e.Probe;
  }
}

TEST(Vl80tControllerByte, MomentaryBrakePositionArrivesAs255) {
  EXPECT_EQ(Vl80tControllerByte(-1), 255);
  EXPECT_EQ(Vl80tControllerByte(0), 0);
  EXPECT_EQ(Vl80tControllerByte(6), 6);
}

}  // namespace
}  // namespace vl80t_test
