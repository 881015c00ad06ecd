// A train the safety device braked stays braked: one section and twelve cars (the shared train pipe),
// the driver's brake valve left in any position with the main reservoir on its governor (7.5-9), the
// EPK's chamber run out. Ten minutes on the cylinders stay applied and the pipe stays vented to about
// 2 bar; once the chamber has recharged (the way back) the valve recharges the pipe and they release.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/run_values.h"
#include "base/settings.h"
#include "core/air.h"
#include "core/brake_valves.h"
#include "locos/common/train_pipe.h"
#include "tests/core/physics_fixture.h"

namespace {

class TrainBrakeHold : public PhysicsTest {
 protected:
  TAirDistributor Loco = Distributor(15, 57, 19);
  TAirVolume Supply = Vol(1000, 9.0f);
  TAirVolume Equalizing = Vol(20, 5.0f);
  TShared<uint8_t> Hold = 1;
  int8_t Ept = 0;
  bool Compressor = false;
  bool CompressorStopped = false;  // no supply: the main reservoir only gives

  static TAirDistributor Distributor(float PipeVolume, float Reservoir, float Cylinder) {
    TAirDistributor d;
    d.BrakePipe = Vol(PipeVolume, 5.0f);
    d.AuxReservoir = Vol(Reservoir, 5.0f);
    d.ReferenceChamber = Vol(1, 5.0f);
    d.ValveChamber = Vol(0.5f, 5.0f);
    d.WorkingChamber = Vol(1.5f, 0);
    d.BrakeCylinder = Vol(Cylinder, 0);
    d.Mode = 2;
    return d;
  }
  void SetUp() override {
    PhysicsTest::SetUp();
    Cfg.ChargingPressure = 5.0f;
    RunValues.WagonsAmount = 12;
    ResetBrakeValveState();
    Air.TrainAirDistributor = Distributor(10, 78, 23);
  }
  // One stage B as the models step it: the pipes coupled, the brake valve, the safety device's
  // valve (key on), the distributors; the compressor on its governor.
  void Step(uint8_t Position) {
    if (Supply.Pressure < 7.5f) Compressor = true;
    if (Supply.Pressure > 9.0f) Compressor = false;
    if (Compressor && !CompressorStopped) Supply.Pressure = Supply.Pressure + 0.01f;
    CoupleTrainBrakePipe(true, Loco.BrakePipe);
    StepBrakeValve395(Position, 1, 1, Ept, Loco, Supply, Equalizing);
    StepEpkValve(1, Hold, Loco.BrakePipe, Supply, 0, 1);
    StepAirDistributor(0, 0, Loco);
    StepAirDistributor(0, Ept, Air.TrainAirDistributor);
  }
};

TEST_F(TrainBrakeHold, TheSafetyDevicesApplicationHoldsInEveryValvePositionUntilTheWayBack) {
  // Release: the feed straight from the main reservoir holds the pipe above 3 bar, the cylinders
  // applied all the same. The way back is read after train position and lap without feed: after
  // release and lap the equalizing reservoir stands off its charge (overcharged, or drained into the
  // pipe), and the way back overcharges the pipe, whose end brakes again.
  const struct {
    uint8_t Position;
    float Highest;  // the pipe's highest, bar
    bool WayBack;
  } cases[] = {{Valve395Release, 3.5f, false},
               {Valve395Train, 2.0f, true},
               {Valve395Lap, 2.0f, false},
               {Valve395LapNoFeed, 2.0f, true}};
  for (const auto& [position, highestPipe, wayBack] : cases) {
    SCOPED_TRACE(int(position));
    SetUp();
    Loco = Distributor(15, 57, 19);
    Supply = Vol(1000, 9.0f);
    Equalizing = Vol(20, 5.0f);
    Hold = 1;
    for (int i = 0; i < 300; ++i) Step(Valve395Train);  // charged and released
    const TAirVolume& cars = Air.TrainAirDistributor.BrakeCylinder;
    ASSERT_LT(cars.Pressure, 0.1f);
    Hold = 0;
    Safety.EpkChamberPressure = 1.0;  // the chamber has run out: the application, the handle left as it stands
    float lowest = 5.0f, highest = 0.0f, carsLow = 9.0f, locoLow = 9.0f;
    bool emergency = false;
    for (int i = 0; i < 6000; ++i) {
      Step(position);
      emergency = emergency || Air.TrainAirDistributor.Mode == 6;
      if (i < 300) continue;  // the first half minute: the pipe vents, the cylinders fill
      lowest = std::min(lowest, float(Air.TrainAirDistributor.BrakePipe.Pressure));
      highest = std::max(highest, float(Air.TrainAirDistributor.BrakePipe.Pressure));
      carsLow = std::min(carsLow, float(cars.Pressure));
      locoLow = std::min(locoLow, float(Loco.BrakeCylinder.Pressure));
    }
    EXPECT_GE(lowest, 1.5f);
    EXPECT_LE(highest, highestPipe);
    EXPECT_GE(carsLow, 3.5f);
    EXPECT_GE(locoLow, 3.5f);
    // Fed while it falls, the pipe falls as a service reduction, which the way back recharges.
    if (position == Valve395Train || position == Valve395Release) EXPECT_FALSE(emergency);
    // The way back: the key off, its chamber recharged from the main reservoir, the hold again;
    // the valve in train position.
    Safety.EpkChamberPressure = 5.0;
    Hold = 1;
    for (int i = 0; i < 900; ++i) Step(Valve395Train);
    if (!wayBack) continue;
    EXPECT_GT(Air.TrainAirDistributor.BrakePipe.Pressure, 4.5f);
    EXPECT_LT(cars.Pressure, 0.1f);
    EXPECT_LT(Loco.BrakeCylinder.Pressure, 0.1f);
  }
}

// With the compressors stopped (the ChS4's main switch opens as the pipe falls) the main reservoir
// falls as the brake valve feeds the EPK's vent, so the pipe never stops falling. Once the valve's
// own pipe was judged only before the venting, the feed went on while the train's pipe fell to some
// 1.4 bar; its last step, left unvented, released the locomotive's distributor (whose reference
// chamber had followed the pipe down, the first drop taken as a service reduction), its reservoir
// lifted the pipe above the cars' reference chambers, and their cylinders fell by some 2.4 bar
// before settling with the pipe near 1.9: the shape the ChS4 family and the ChS8 showed on the run.
TEST_F(TrainBrakeHold, WithTheCompressorsStoppedTheCylindersStayAppliedFromTheApplicationOn) {
  // Ten seconds in train position: the pipe not yet raised by the relay's aim above the charging
  // pressure, so that the locomotive's distributor takes the vent's first drop as a service one.
  for (int i = 0; i < 100; ++i) Step(Valve395Train);
  const TAirVolume& cars = Air.TrainAirDistributor.BrakeCylinder;
  ASSERT_LT(cars.Pressure, 0.1f);
  CompressorStopped = true;
  Supply.Pressure = 7.5f;
  Hold = 0;
  Safety.EpkChamberPressure = 1.0;
  float highest = 0.0f, fall = 0.0f, lowestPipe = 9.0f;
  for (int i = 0; i < 6000; ++i) {
    Step(Valve395Train);
    highest = std::max(highest, float(cars.Pressure));
    fall = std::max(fall, highest - float(cars.Pressure));
    lowestPipe = std::min(lowestPipe, float(Air.TrainAirDistributor.BrakePipe.Pressure));
  }
  EXPECT_GE(highest, 3.5f);
  EXPECT_LE(fall, 0.1f) << "the cylinders released after the application";
  EXPECT_GE(lowestPipe, 1.8f);  // the feed cut at 2 bar, not vented on to some 1.4
  EXPECT_LE(Air.TrainAirDistributor.BrakePipe.Pressure, 2.0f);
  EXPECT_GE(Supply.Pressure, 6.0f);  // and the main reservoir not drained into the vent
}

}  // namespace
