#include "tests/core/test_locomotive.h"

#include <algorithm>

#include "core/air.h"
#include "core/air_tables.h"
#include "core/brake_valves.h"
#include "core/breakers.h"
#include "core/cab_tables.h"
#include "core/circuit_solver.h"
#include "core/circuit_tables.h"
#include "core/fault_tables.h"
#include "core/gear_tables.h"
#include "app/sim_thread.h"
#include "core/stage_requests.h"
#include "base/tessaroth_header.h"
#include "core/train_state.h"
#include "core/view_state.h"
#include "core/world_state.h"

namespace test_loco {
namespace {

double ReadSum = 0.0;

// The one-per-press keys, as seen at the last tick.
struct TKeysSeen {
  bool JumperPlace = false, JumperFinish = false, JumperRemove = false, Page = false;
};
TKeysSeen Seen;

bool Held(uint8_t Key) { return IsKeyPressed && IsKeyPressed(Key) != 0; }

// A key that acts once per press.
bool Pressed(uint8_t Key, bool& Was) {
  const bool now = Held(Key);
  const bool pressed = now && !Was;
  Was = now;
  return pressed;
}

void BuildNetlist() {
  Circuit.GroundId = Ground;
  AddCircuitElement(Battery, Battery, 0, 1, 0, 0, 0, 0);
  AddCircuitElement(ControlContact, Battery, 0, 0, 0, 0, 0, ControlSwitch).PositionMask[1] = 1;
  AddCircuitElement(RelayCoil, ControlContact, 5, 1, 0, 0, 0, 0);
  AddCircuitElement(Ground, Ground, 0, 1, 0, 0, 0, 0);
  AddCircuitLink(RelayCoil, Ground, 1);
  AddCircuitElement(RelayContact, Battery, 0, 0, RelayCoil, 0, 5, 0);
  SetRelayTimer(RelayCoil, 3, 0);
  AddCircuitElement(Breaker, RelayContact, 0, 1, 0, 0, 0, 0);
  AddCircuitElement(Lamp, Breaker, 3, 1, 0, 0, 0, 0);
  AddCircuitLink(Lamp, Ground, 0);
  AddCircuitElement(OverloadRelay, Battery, 0, 1, 0, 0, 0, 0);
  // The contact wire (element 100, appended after the load) through the pantograph and the main
  // switch, which the relay closes, to the motors and the charger.
  AddCircuitElement(Pantograph, CatenaryElement, 0, 0, 0, 0, 0, 0);
  AddCircuitElement(MainSwitch, Pantograph, 0, 0, RelayCoil, 0, 5, 0);
  AddCircuitElement(Motor, MainSwitch, 10, 1, 0, 0, 0, 0);
  AddCircuitLink(Motor, Ground, 1);
  AddCircuitElement(Charger, MainSwitch, 0, 1, 0, 0, 0, 0);
  AddCircuitElement(FarLoad, FarLoad, 4, 1, 0, 0, 0, 0);
  AddCircuitLink(FarLoad, Ground, 1);
  AddElementRange(1, 4);
  AddFaultCandidate(RelayContact, tkBreak);
  AddFaultCandidate(MainReservoir, tkLeak);
}

void BuildRunningGear() {
  for (int s = 1; s <= 2; ++s) {
    TSection& section = AddSection(2, MainSwitch, Battery, Charger, 5'760'000, Pantograph, 0);
    section.Pantograph1Volume = MainReservoir;
    AddBogie(0, 0, 2, static_cast<uint8_t>(s), "", 1.0f, 680, 0);
  }
  for (int w = 1; w <= 4; ++w) {
    AddWheelset(0, 0, MotorType202, 800, Motor, OverloadRelay, BrakeCylinder,
                static_cast<uint8_t>((w + 1) / 2), "", 1.0);
  }
}

void BuildAirAndCab() {
  AddAirVolume(MainReservoir, 1000.0f, 8.0f);
  AddAirVolume(BrakeCylinder, 10.0f, 0.0f);
  AddCock(EndCock, 0, 0, 1, 0, 1, 1.0, 1);
  AddCock(ValveCock, 0, 0, 1, 0, 1, 1.0, 1);
  AddAirPipe(RelayCoil, MainReservoir, ValveCock, 1, 0, 0, 0, 1.0);
  AddSwitch(ControlSwitch, 0, KeySwitchOn, 1, 1, 0, 0, 1.0f);
  AddWalkPage(0, 0, 0, 10, 10, "", "план");
  AddIndicator(RelayContact, 1, 1, 1, 0, 0, 0, 1.0f);
  AddTerminal(10, 10, RelayContact, 1, 5);
  AddTerminal(20, 20, FarLoad, 1, 5);
  AddBreaker(Breaker, 100, 100, 1, 1, 0, 1.0f);
  AddMachine(1, 0, 0, 50, 50, 5.0f, 1.0f, Motor, 0);
  AddGauge(&VolumeById(MainReservoir).Pressure, 2, 1, 0, 0, 1.0f, 5);
  AddGauge(&Gear.Bogies[1].Current, 0, 0, 0, 0, 1.0f, 3);
}

void Load() {
  BuildNetlist();
  BuildRunningGear();
  BuildAirAndCab();
}

// Stage B, before the solve.
void StepApparatus() {
  for (TBogie& b : Gear.Bogies) b.Direction = SwitchById(ControlSwitch).Position == 1 ? 1 : -1;
}

// Stage B: the main reservoir feeds the train's brake pipe and the locomotive's cylinder, the air
// distributors follow.
void StepPneumatics() {
  TAirVolume& reservoir = VolumeById(MainReservoir);
  if (ElementById(Motor).Potential == 1 && reservoir.Pressure < 9.0f) reservoir.Pressure = reservoir.Pressure + 0.05f;
  if (TrainEndCock().Position == 1) TransferAir(reservoir, Air.TrainAirDistributor.BrakePipe, 1.0);
  TransferAir(reservoir, VolumeById(BrakeCylinder), 0.5);
  VentVolume(VolumeById(BrakeCylinder), 1.0);
  StepAirDistributor(0, View.EptCommand, Air.TrainAirDistributor);
  for (TSection& s : Gear.Sections) StepAirDistributor(0, View.EptCommand, s.AirDistributor);
}

// Stage C: the lamp level, only while the circuits are ready.
void StepPerTick() {
  if (Stages.CircuitsReady.load(std::memory_order_acquire))
    Cab.CabLampLevels[0] = ElementById(Lamp).Potential * Gear.Sections[1].BatteryVoltage;
}

// Stage A.
void StepPerSecond() { Cab.CabLampLevels[1] = World.Night * 255.0 + Train.SpeedKmh; }

// Engine thread: the key script's controls.
void ProcessControls() {
  if (Held(KeySwitchOn)) SwitchById(ControlSwitch).Position = 1;
  if (Held(KeySwitchOff)) SwitchById(ControlSwitch).Position = 0;
  for (TSection& s : Gear.Sections) {
    if (Held(KeyTapUp)) s.TapPosition = std::min(32.0f, s.TapPosition + 0.25f);
    if (Held(KeyTapDown)) s.TapPosition = std::max(0.0f, s.TapPosition - 0.25f);
  }
  if (Pressed(KeyJumperPlace, Seen.JumperPlace)) RequestAddJumper(TerminalNear, 0, 1);
  if (Pressed(KeyJumperFinish, Seen.JumperFinish)) RequestLastJumperEnd(TerminalFar);
  if (Pressed(KeyJumperRemove, Seen.JumperRemove)) RequestRemoveLastJumper();
  if (Pressed(KeyPage, Seen.Page)) View.CurrentPage = View.CurrentPage == 1 ? 0 : 1;
  Air.AirPipes[1].Manual = Held('M') ? 1 : 0;
}

// Engine thread: the ready-to-run preset, one batch for stage B.
void PrepareToRun() {
  SwitchById(ControlSwitch).Position = 1;
  PostStageRequest(TStageQueue::B, [] {
    for (TBreaker& b : Cab.Breakers) b.On = b.Latched = 1;
    ElementById(RelayContact).Closed = 1;
    Air.TrainAirDistributor.BrakePipe.Pressure = 5.0f;
  });
}

// Engine thread: what a cab drawing reads of the stages' results.
void DrawCab(int32_t, int32_t) {
  double sum = 0.0;
  if (Stages.CircuitsReady.load(std::memory_order_acquire)) {
    for (const TCircuitElement& e : Circuit.Elements) sum += e.Potential + e.ReturnState + e.Closed;
  }
  for (const TAirVolume& v : Air.AirVolumes) sum += v.Pressure;
  for (const TAirPipe& p : Air.AirPipes) sum += p.Active;
  for (const TSection& s : Gear.Sections)
    sum += s.BatteryVoltageShown + s.BatteryCurrentShown + s.LineVoltage + s.Energy + s.Pantograph1Position;
  for (const TBogie& b : Gear.Bogies) sum += b.Current + b.MotorVoltage;
  for (const TWheelset& w : Gear.Wheelsets) sum += w.MotorCurrent + w.MotorForce + w.BrakeForce + w.Angle;
  for (const TBreaker& b : Cab.Breakers) sum += b.On + b.Latched + b.Heat;
  for (const TMachine& m : Cab.Machines) sum += m.FireState + m.Heat;
  for (const TJumper& j : Cab.Jumpers) sum += j.FromTerminal + j.ToTerminal;
  for (const auto& level : Cab.CabLampLevels) sum += level;
  for (const TGauge& g : Cab.Gauges) sum += g.Shown;
  sum += CircuitState.LoadSum + FireState.SmokeLevel + View.AlsnLamp + Safety.EpkHold + World.AlsnCode;
  ReadSum += sum;
}

void DrawRunningGear(uint8_t Section) {
  ReadSum += Gear.Sections[Section].Pantograph1Position + Gear.Wheelsets[1].Angle;
}

}  // namespace

void InstallTestLocomotive(TLocoSlot Slot) {
  TLocoHooks& h = LocoModels[Slot].Hooks;
  h = TLocoHooks{};
  h.Load = Load;
  h.PrepareToRun = PrepareToRun;
  h.ProcessControls = ProcessControls;
  h.StepPerSecond = StepPerSecond;
  h.StepApparatus = StepApparatus;
  h.StepPneumatics = StepPneumatics;
  h.StepPerTick = StepPerTick;
  h.DrawRunningGear = DrawRunningGear;
  h.DrawCab = DrawCab;
  ReadSum = 0.0;
  Seen = TKeysSeen{};
}

double EngineReadSum() { return ReadSum; }

}  // namespace test_loco
