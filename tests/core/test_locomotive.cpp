#include "tests/core/test_locomotive.h"

#include <algorithm>

#include "app/sim_thread.h"
#include "base/settings.h"
#include "base/tessaroth_header.h"
#include "core/air.h"
#include "core/air_tables.h"
#include "core/brake_valves.h"
#include "core/breakers.h"
#include "core/cab_tables.h"
#include "core/circuit_solver.h"
#include "core/circuit_tables.h"
#include "core/fault_tables.h"
#include "core/gear_tables.h"
#include "core/registry_support.h"
#include "core/stage_requests.h"
#include "core/train_state.h"
#include "core/view_state.h"
#include "core/cab_controls.h"
#include "core/world_state.h"
#include "locos/common/cab_sway.h"
#include "tools/sample/media.h"

namespace test_loco {

float GaugeValue = 5.0f;

namespace {

struct TPictureFile {
  const char* Path;
  int Width, Height;
  sample::Rgba Colour;
};

// Every picture at a size the tests work their boxes out from.
constexpr TPictureFile Pictures[] = {
    // The core's common textures the pages use.
    {"Data/loc/azv1a.bmp", 64, 159, {200, 0, 0}},      {"Data/loc/azv1b.bmp", 64, 159, {0, 200, 0}},
    {"Data/loc/add_jumper.bmp", 32, 24, {0, 0, 200}},  {"Data/loc/del_jumper.bmp", 48, 24, {0, 100, 200}},
    {"Data/loc/ventil0.bmp", 30, 20, {90, 90, 90}},    {"Data/loc/ventil1.bmp", 30, 20, {190, 190, 90}},
    {"Data/loc/manometr.bmp", 60, 60, {250, 250, 250}}, {"Data/loc/manometr_str.bmp", 60, 60, {20, 20, 20}},
    {"Data/loc/ognegas.bmp", 16, 16, {200, 30, 30}},   {"Data/loc/kolodka.bmp", 10, 20, {60, 60, 60}},
    {"Data/loc/azv2a.bmp", 64, 159, {200, 0, 0}},      {"Data/loc/azv2b.bmp", 64, 159, {0, 200, 0}},
    {"Data/loc/azv2c.bmp", 64, 159, {250, 250, 0}},    {"Data/loc/azv3a.bmp", 64, 159, {200, 0, 0}},
    {"Data/loc/azv3b.bmp", 64, 159, {0, 200, 0}},      {"Data/quit.bmp", 400, 200, {230, 230, 230}},
    {"data/loc/kran.jpg", 20, 20, {100, 100, 100}},
    // The test locomotive's own.
    {"Data/test/plan.bmp", PlanWidth, PlanHeight, {180, 200, 180}},
    {"Data/test/room.bmp", RoomWidth, RoomHeight, {180, 180, 200}},
    {"Data/test/sheet.bmp", SheetWidth, SheetHeight, {255, 255, 255}},
    {"Data/test/button0.bmp", 40, 40, {120, 120, 120}}, {"Data/test/button1.bmp", 40, 40, {220, 220, 220}},
    {"Data/test/brake0.bmp", 50, 60, {120, 60, 0}},    {"Data/test/brake1.bmp", 50, 60, {220, 60, 0}},
    {"Data/test/lamp.bmp", 30, 30, {250, 250, 120}},   {"Data/test/door.bmp", 100, 200, {100, 70, 40}},
    {"Data/test/fan1.bmp", 36, 36, {0, 150, 0}},       {"Data/test/fan2.bmp", 36, 36, {0, 170, 0}},
    {"Data/test/fan3.bmp", 36, 36, {0, 190, 0}},       {"Data/test/wheel.bmp", 40, 40, {40, 40, 40}},
    {"Data/test/bogie.bmp", 120, 30, {80, 80, 80}},
};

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

uint16_t Picture(const char* File) { return LoadTablePicture(File, -1); }

// The source, the door interlock and the lamp first (their shapes are on the sheet); then the
// control switch's relay, the breaker and the cab lamp, the overload relay, the contact wire
// (element 100, appended after the load) through the pantograph and the main switch, which the relay
// closes, to the motors and the charger, and the far circuit.
void BuildNetlist() {
  Circuit.GroundId = Ground;
  AddCircuitElement(ElementSource, ElementSource, 0, 1, 0, 0, 0, 0);
  AddCircuitElement(ElementDoor, ElementSource, 0, 1, 0, 0, 0, 0);
  AddCircuitElement(ElementLamp, ElementDoor, 1, 1, 0, 0, 0, 0);
  AddCircuitElement(ControlContact, ElementSource, 0, 0, 0, 0, 0, ControlSwitch).PositionMask[1] = 1;
  AddCircuitElement(RelayCoil, ControlContact, 5, 1, 0, 0, 0, 0);
  AddCircuitElement(Ground, Ground, 0, 1, 0, 0, 0, 0);
  AddCircuitLink(RelayCoil, Ground, 1);
  AddCircuitElement(RelayContact, ElementSource, 0, 0, RelayCoil, 0, 5, 0);
  SetRelayTimer(RelayCoil, 3, 0);
  AddCircuitElement(Breaker, RelayContact, 0, 1, 0, 0, 0, 0);
  AddCircuitElement(CabLamp, Breaker, 3, 1, 0, 0, 0, 0);
  AddCircuitLink(CabLamp, Ground, 0);
  AddCircuitElement(OverloadRelay, ElementSource, 0, 1, 0, 0, 0, 0);
  AddCircuitElement(Pantograph, CatenaryElement, 0, 0, 0, 0, 0, 0);
  AddCircuitElement(MainSwitch, Pantograph, 0, 0, RelayCoil, 0, 5, 0);
  AddCircuitElement(Motor, MainSwitch, 10, 1, 0, 0, 0, 0);
  AddCircuitLink(Motor, Ground, 1);
  AddCircuitElement(Charger, MainSwitch, 0, 1, 0, 0, 0, 0);
  AddCircuitElement(FarLoad, FarLoad, 4, 1, 0, 0, 0, 0);
  AddCircuitLink(FarLoad, Ground, 1);
  AddElementRange(1, 4);
}

// The source is the section's battery, which the run's start charges: the solver seeds it every
// solve, and it is large enough to stay live through a long run.
void BuildRunningGear() {
  TSection& s = AddSection(2, MainSwitch, ElementSource, Charger, 5'760'000, Pantograph, 0);
  s.Pantograph1X = 600;
  s.Pantograph1Y = 100;
  s.Pantograph1Scale = 1.0f;
  s.Pantograph1Volume = PantographReservoir;
  AddAirVolume(WheelBrakeCylinder, 19, 0);
  AddAirVolume(MainReservoir, 1000.0f, 8.0f);
  AddAirVolume(PantographReservoir, 5.0f, 0.0f);
  AddAirVolume(BrakeCylinder, 10.0f, 0.0f);
  AddBogie(100, 300, 2, 1, "Data\\test\\bogie.bmp", 1.0f, 680, 0);
  AddWheelset(120, 330, MotorType202, 800, Motor, OverloadRelay, WheelBrakeCylinder, 1, "Data\\test\\wheel.bmp",
              1.0);
  AddWheelset(200, 330, MotorType202, 800, Motor, OverloadRelay, BrakeCylinder, 1, "", 1.0);
}

// The plan is entered from the cab through (100, 100)-(200, 200); the room from the plan.
void BuildPages() {
  AddWalkPage(0, 100, 100, 200, 200, "Data\\test\\plan.bmp", "План");
  AddWalkPage(1, 300, 100, 400, 200, "Data\\test\\room.bmp", "Машинное отделение");
  CabControls.ReturnToCabArea = {10, 500, 110, 580};
  CabControls.StepOutArea = {150, 500, 250, 580};
}

// The room's items, each kind once, at the positions the cab's tests work their boxes out from.
void BuildRoom() {
  const uint16_t b0 = Picture("Data\\test\\button0.bmp"), b1 = Picture("Data\\test\\button1.bmp");
  TSwitch& push = AddSwitch(PushWithKey, 0, HotKeyPush, 0, 2, 100, 100, 1.0f);
  push.Pictures[0] = b0;
  push.Pictures[1] = b1;
  TSwitch& plain = AddSwitch(PushPlain, 0, 0, 0, 2, 200, 100, 1.0f);
  plain.Pictures[0] = b0;
  plain.Pictures[1] = b1;
  TSwitch& step = AddSwitch(Stepping, 0, HotKeyStep, 3, 2, 300, 100, 1.0f);
  step.Pictures[0] = b0;  // position 3 has no picture
  step.Pictures[1] = b1;
  step.Pictures[2] = b0;
  TSwitch& rotary = AddSwitch(Rotary, 0, HotKeyRotary, -3, 2, 400, 100, 1.0f);
  for (int i = 0; i <= 3; ++i) rotary.Pictures[i] = i % 2 ? b1 : b0;

  THandBrake& brake = AddHandBrake(-1, 1, 100, 300, 1.0f, 2);
  brake.Pictures[0] = Picture("Data\\test\\brake0.bmp");
  brake.Pictures[1] = Picture("Data\\test\\brake1.bmp");

  TIndicator& lamp = AddIndicator(ElementLamp, 2, 1, 1, 0, 200, 300, 1.0f);
  for (int i = -2; i <= 2; ++i) lamp.Pictures[i] = Picture("Data\\test\\lamp.bmp");

  TDoor& door = AddDoor(1, 2, 500, 300, 600, 500, ElementDoor, 1);
  door.Picture = Picture("Data\\test\\door.bmp");

  AddAirPipe(ElementLamp, WheelBrakeCylinder, 0, 2, 300, 300, 0, 1.0);
  AddTerminal(700, 100, ElementSource, 2, 8);
  AddTerminal(700, 200, ElementLamp, 2, 8);
  AddBreaker(11, 100, 500, 1, 2, 1, 0.5f);
  AddBreaker(12, 200, 500, 1, 2, 2, 0.5f);
  AddBreaker(13, 300, 500, 0, 2, 3, 0.5f);
  AddAuxMachine(ElementLamp, 400, 500, 2, "Data\\test\\fan", 1.0f, 255);
  AddMachine(1, 700, 300, 800, 400, 1.0f, 0.0f, 4, 0);  // on the plan, unpowered: a fire stays out
  AddGauge(&GaugeValue, 2, 2, 650, 700, 1.0f, 5);
  AddCock(EndCock, 750, 750, 1, 0, 2, 1.0, 1);
}

// The thread run's own items, on the plan right of everything the cab's tests click: the control
// switch and an indicator without pictures (no box, nothing drawn), the valve behind its cock, the
// near and far terminals, a breaker, the machine that burns, gauges on a pressure and a bogie current.
void BuildPlanExtras() {
  AddSwitch(ControlSwitch, 0, KeySwitchOn, 1, 1, 900, 120, 1.0f);
  AddIndicator(RelayContact, 1, 1, 1, 0, 900, 160, 1.0f);
  AddCock(ValveCock, 960, 350, 1, 0, 1, 1.0, 1);
  AddAirPipe(RelayCoil, MainReservoir, ValveCock, 1, 960, 200, 0, 1.0);
  AddTerminal(900, 250, RelayContact, 1, 5);
  AddTerminal(950, 250, FarLoad, 1, 5);
  AddBreaker(Breaker, 850, 420, 1, 1, 0, 1.0f);
  AddMachine(1, 1000, 450, 1050, 500, 5.0f, 1.0f, Motor, 0);
  AddGauge(&VolumeById(MainReservoir).Pressure, 2, 1, 950, 100, 1.0f, 5);
  AddGauge(&Gear.Bogies[1].Current, 0, 1, 1000, 300, 1.0f, 3);
}

// The sheet: one shape of each kind and two overlapping hover areas.
void BuildSheet() {
  AddSchemePage("Data\\test\\sheet.bmp", "Тестовая схема");
  AddSchemeLine(ElementDoor, 1, 100, 100, 200, 100, lkShownOpen);
  AddSchemeLine(ElementDoor, 1, 100, 100, 200, 120, lkShownClosed);
  AddSchemeLine(ElementSource, 1, 50, 100, 100, 100, lkWire);
  AddSchemeLine(ElementLamp, 1, 300, 80, 340, 120, lkCrossedBox);
  AddSchemeLine(ElementLamp, 1, 400, 80, 441, 120, lkCrossedCircle);
  AddSchemeLine(ElementLamp, 1, 500, 80, 540, 120, lkBox);
  AddSchemeLine(ElementLamp, 1, 600, 80, 640, 120, lkCircle);
  AddHoverArea(1, 290, 70, 350, 130, "Лампа");
  AddHoverArea(1, 330, 70, 460, 130, "Катушка");
}

// Stage B, before the solve.
void StepApparatus() {
  for (TBogie& b : Gear.Bogies) b.Direction = SwitchById(ControlSwitch).Position == 1 ? 1 : -1;
}

// Stage B: the main reservoir feeds the pantograph's reservoir while control 1 is on, the train's
// brake pipe and the second wheelset's cylinder; the air distributors follow.
void StepPneumatics() {
  TAirVolume& reservoir = VolumeById(MainReservoir);
  if (ElementById(Motor).Potential == 1 && reservoir.Pressure < 9.0f) reservoir.Pressure = reservoir.Pressure + 0.05f;
  if (SwitchById(ControlSwitch).Position == 1) TransferAir(reservoir, VolumeById(PantographReservoir), 1.0);
  if (TrainEndCock().Position == 1) TransferAir(reservoir, Air.TrainAirDistributor.BrakePipe, 1.0);
  TransferAir(reservoir, VolumeById(BrakeCylinder), 0.5);
  VentVolume(VolumeById(BrakeCylinder), 1.0);
  StepAirDistributor(0, CabIndications.EptCommand, Air.TrainAirDistributor);
  for (TSection& s : Gear.Sections) StepAirDistributor(0, CabIndications.EptCommand, s.AirDistributor);
}

// Stage C: the cab lamp's level, only while the circuits are ready.
void StepPerTick() {
  if (Stages.CircuitsReady.load(std::memory_order_acquire))
    Cab.CabLampLevels[0] = ElementById(CabLamp).Potential * Gear.Sections[1].BatteryVoltage;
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
  if (Pressed(KeyPage, Seen.Page)) CabControls.CurrentPage = CabControls.CurrentPage == 1 ? 0 : 1;
  Air.AirPipes[2].Manual = Held(KeyValve) ? 1 : 0;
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

// Engine thread: places the cab and sways it, and reads what a cab drawing reads of the stages'
// results.
void DrawCab(int32_t, int32_t) {
  Position3D(0, 0, 0);
  SwayCab(Cfg.LocomotiveType, Train.Distance, Train.SpeedMs);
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
  sum += CircuitState.LoadSum + FireState.SmokeLevel + CabIndications.AlsnLamp + Safety.EpkHold + World.AlsnCode;
  ReadSum += sum;
}

void DrawRunningGear(uint8_t Section) {
  ReadSum += Gear.Sections[Section].Pantograph1Position + Gear.Wheelsets[1].Angle;
}

}  // namespace

void WriteTestLocomotivePictures(const std::filesystem::path& Root) {
  for (const TPictureFile& p : Pictures) {
    sample::Canvas c(p.Width, p.Height, p.Colour);
    c.Frame(0, 0, p.Width, p.Height, 1, {0, 0, 0});
    const std::filesystem::path file = Root / p.Path;
    std::filesystem::create_directories(file.parent_path());
    if (file.extension() == ".jpg") {
      c.SaveJpg(file);
    } else {
      c.SaveBmp(file);
    }
  }
}

void LoadTestLocomotive() {
  BuildNetlist();
  BuildRunningGear();
  BuildPages();
  BuildRoom();
  BuildPlanExtras();
  BuildSheet();
  AddFaultCandidate(ElementDoor, tkBreak);
  AddFaultCandidate(ElementLamp, tkShort);
  AddFaultCandidate(WheelBrakeCylinder, tkLeak);
  View.DefaultEyeX = 0.25;
  View.DefaultEyeXWide = 0.5;
  View.DefaultViewYaw = -10;
}

void InstallTestLocomotive(TLocoSlot Slot) {
  TLocoHooks& h = LocoModels[Slot].Hooks;
  h = TLocoHooks{};
  h.Load = LoadTestLocomotive;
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
