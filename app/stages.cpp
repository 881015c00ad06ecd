// The three stages of the simulation thread: A (`StepPerSecond`), B (the circuit solver followed by
// the traction step) and C (the per-tick step and the derived speeds).
#include "app/stages.h"

#include <cmath>

#include "core/breakers.h"
#include "core/circuit_solver.h"
#include "core/loco_hooks.h"
#include "core/model_tables.h"
#include "base/pascal.h"
#include "app/process.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "core/sim_state.h"
#include "app/sim_thread.h"
#include "core/stage_requests.h"
#include "core/traction.h"
#include "core/train_state.h"
#include "world/instructor_events.h"
#include "world/scenario_traffic.h"
#include "core/world_state.h"

namespace {

TSimThreadMode RunThreadMode = TSimThreadMode::RealTime;

// Runs once a second from stage A, so Delay counts seconds until a fault takes effect; 0 means it
// is in force, and StripFaultsLine lists just those. A delay drawn here is already counted down in
// the same pass: a draw of 10 leaves 9.
void CountDownTroubles() {
  Faults.Troubles.ForEach([](TTrouble& t) {
    if (t.Delay <= 0) {
      // A fault on an element whose indicator the user can reset comes back at a random time.
      for (const TIndicator& ind : Cab.Indicators)
        if (ind.ElementId == t.Id && ind.ResetOnClick) t.Delay = static_cast<int16_t>(Random(3600));
    }
    if (t.Delay > 0) --t.Delay;
  });
}

void RandomNetworkFault() {
  if (Random(4000) != 13) return;
  const int32_t count = Faults.FaultCandidates.Count();
  const int32_t i = Random(count - 1) + 1;
  if (count > 0) {
    const TFaultCandidate& c = Faults.FaultCandidates[i];
    AddTrouble(c.Id, c.Kind, static_cast<int16_t>(Random(2000)));
  }
}

// Acts when the type under the train changes, not every second, so between changes ContactVoltage
// is left alone. Types other than 1, 25 and 3 are remembered but keep the voltage of the stretch
// before.
void FollowCatenary() {
  const uint8_t type = World.Track1[Train.TrackPos].CatenaryType;
  if (type == Sim.LastCatenaryType) return;
  if (type == 1 || type == 25) World.ContactVoltage = 29.0;
  if (type == 3) World.ContactVoltage = 3.0;
  Sim.LastCatenaryType = type;
}

void StepWheelSlip() {
  // The flag alone is enough here, without ReadFinishedMotors: this runs on the same thread as the
  // traction step, so no step can be half done.
  if (!Stages.MotorsReady.load(std::memory_order_acquire)) return;
  const int32_t count = Gear.Wheelsets.Count();
  for (int32_t n = 1; n <= count; ++n) {
    TWheelset& w = Gear.Wheelsets[n];
    const double l = CurrentAdhesion(Cfg.Adhesion) * Sim.LocoMassPerSection * Gear.Sections.Count() * 10 / count;
    const double e = std::fabs(w.MotorForce) - w.BrakeForce;
    if (n + l < e) {
      w.SlipState = 2;
    } else if (l / 5 > e && Traction.WagonSkid != 1) {
      w.SlipState = 0;
    }
  }
}

void BreakPantographsAtSpeed() {
  if (Train.SpeedKmh <= 75) return;
  for (TSection& s : Gear.Sections) {
    // Catches a pantograph still low but told to rise: at position 0.1 with target 1.0, 1.0 > 0.4
    // holds and the target becomes -1.0. The new target fails the same test, so later passes leave
    // it.
    if (s.Pantograph1Position < 0.2 && s.Pantograph1Target > s.Pantograph1Position + 0.3) s.Pantograph1Target = -1.0;
    if (s.Pantograph2Position < 0.2 && s.Pantograph2Target > s.Pantograph2Position + 0.3) s.Pantograph2Target = -1.0;
  }
}

}  // namespace

void StepPerSecond() {
  ApplyStageRequests(TStageQueue::A);
  FireState.AlarmCount = 0;
  StepFires();
  LocoStepPerSecond();
  World.Night = (RunValues.ClockHour >= 22 && RunValues.ClockHour <= 24) || (RunValues.ClockHour >= 0 && RunValues.ClockHour <= 5) ? 1 : 0;
  // The instructor's event cuts the result to a third: 60 on 1000 gives 600 normally and 200 while
  // it is active.
  Sim.WagonBrakeMass = Cfg.BrakePressureOn100 * static_cast<double>(Sim.WagonsMass) /
                       (InstructorEventState(EventLowBrakePressure) == 1 ? 300 : 100);
  CountDownTroubles();
  TAirDistributor& cars = Air.TrainAirDistributor;
  if (cars.Mode == 2 && cars.AuxReservoir.Pressure > 0)
    cars.AuxReservoir.Pressure = std::max(0.0f, cars.AuxReservoir.Pressure - Cfg.TMdensity / 60);
  StepScenarioTraffic();
  if (RunValues.MultiPlayer) RandomNetworkFault();
  FollowCatenary();
  StepWheelSlip();
  Sim.CurrentCoordinate = World.Track1[Train.TrackPos].Coordinate;
  BreakPantographsAtSpeed();
  // The console's jump to a segment is applied by the process tick, on the engine thread.
}

void StepStageB() {
  ApplyStageRequests(TStageQueue::B);
  StepCircuits();
  // Without ready circuits the motors are not stepped and MotorsReady is not touched, so readers
  // keep the last finished result.
  if (Stages.CircuitsReady.load(std::memory_order_acquire)) {
    BeginMotorsStep();
    StepTractionMotors();
    EndMotorsStep();
  }
}

void StepStageC() {
  LocoStepPerTick();
  for (TSection& s : Gear.Sections) {
    // At 40 ticks a second a factor of 3 closes 3/40 of the gap per tick: a jump of 10 shows 0.75
    // after the first.
    SmoothTowards(s.BatteryCurrentShown, s.BatteryCurrent, 3);
    SmoothTowards(s.BatteryVoltageShown, s.BatteryVoltage, 3);
  }
  FireState.AlarmLevel = FireState.AlarmCount > 0 ? 100 : 0;
  Train.SpeedMs = std::fabs(Train.Velocity);
  // Keeps the sign, unlike the two speeds around it, and must come before SpeedKmh, which is taken
  // from it: -10 m/s gives SpeedMs 10, VelocityKmh -36 and SpeedKmh 36.
  Train.VelocityKmh = 3.6 * Train.Velocity;
  Train.SpeedKmh = std::fabs(Train.VelocityKmh);
}

TStageProcs SimulatorStages() { return {StepPerSecond, StepStageB, StepStageC}; }

void SetRunThreadMode(TSimThreadMode Mode) { RunThreadMode = Mode; }

void StartSimulationThread() { StartSimulationThread(RunThreadMode, SimulatorStages()); }
