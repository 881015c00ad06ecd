// The ChS4 family's apparatus step (stage B, first in every solve) and per-tick step (stage C), both
// on the simulation thread: the tap changer's pneumatic drive and the contacts that follow the tap
// position, the drive's phase, the reversers, the motor disconnectors and the main switch; the air
// the whistle, the typhon and the compressors take from and give to the main reservoir; the field
// weakening, the headlight, the cab lamp, the main-switch dial, the kilovoltmeter and the ammeter.
// The figures that differ within the family come from the variant's step figures. Nothing here
// allocates.
#include <cmath>
#include <cstdint>
#include <iterator>
#include <span>

#include "base/run_state.h"
#include "core/air.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_solver.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/stage_states.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "devices/sound.h"
#include "locos/chs4/chs4_family.h"
#include "locos/common/element_state.h"
#include "locos/common/headlight.h"
#include "locos/common/loco_sounds.h"
#include "locos/common/tap_drive.h"

namespace {

bool Returns(int32_t Id) { return ElementById(Id).ReturnState >= 1; }
// Only contacts the netlist has: an unknown id would reach the shared zero record.

// --- The pneumatic drive of the tap changer ---------------------------------------------------

void StepDrive(const TChs4Model& M) {
  StepTapDrive(VolumeById(1580).Pressure, VolumeById(1590).Pressure, M.State.DrivePhase,
               Gear.Sections[1].TapPosition);
}

// The hiss of the motor when it comes to rest at 20 or 40, once per arrival.
void StepDriveSound(const TChs4Model& M) { TapDriveHiss(M.State.DrivePhase, M.State.LastDrivePhase, 23); }

// Machine 153 (the ChS4KVR's train-heating winding) heats while the tap changer stands at 0.25.
void StepMachine153() {
  if (Cab.MachineIndex[153] <= 0) return;
  TShared<float>& heat = MachineById(153).Heat;
  if (Gear.Sections[1].TapPosition == 0.25f && Fed(153)) {
    if (heat < 100.0f) heat = static_cast<float>(heat + 10.0);
  } else if (heat > 0.0f) {
    heat = static_cast<float>(heat - 10.0);
  }
}

// --- Contacts that follow the tap changer, the bogies and the main switch ---------------------

struct TPositionContact {
  int32_t Element;
  bool (*ClosedWhen)(float P, int32_t Phase);
};
constexpr TPositionContact PositionContacts[] = {
    {151113, [](float P, int32_t) { return P == 0.0f; }},
    {1571516, [](float, int32_t Phase) { return Phase == 10; }},
    {1571718, [](float, int32_t Phase) { return Phase != 10 && Phase != 30; }},
    {151111, [](float P, int32_t) { return 0.0f <= P && P <= 0.25f; }},
    {151117, [](float P, int32_t) { return P >= 26.0f; }},
    {151123, [](float P, int32_t) { return P < 32.0f; }},
    {151178, [](float P, int32_t) { return P > 0.0f; }},
    {1511910, [](float P, int32_t) { return P != 0.0f; }},
    {151112, [](float P, int32_t) { return P > 0.0f; }},
    {151121, [](float P, int32_t) { return P > 1.0f; }},
    {151134, [](float P, int32_t) { return P >= 2.0f; }},
    {151115, [](float P, int32_t) { return P <= 1.0f; }},
};

// Two contact groups of a bogie's apparatus: the first closed and the second open while the
// apparatus stands at First, the other way round at Second; any other value leaves both.
enum TBogieApparatus : uint8_t { baReverser, baDisconnectors };
struct TBogieGroups {
  uint8_t Bogie;
  TBogieApparatus Apparatus;
  int32_t First, Second;
  std::span<const int32_t> ClosedAtFirst, ClosedAtSecond;
};
constexpr int32_t ReverserForward1[] = {310112, 310412, 310512, 310812, 310912, 311212, 31312};
constexpr int32_t ReverserBackward1[] = {310232, 310332, 310632, 310732, 311032, 311132, 31334};
constexpr int32_t ReverserForward2[] = {1310232, 1310332, 1310632, 1310732,
                                        1311032, 1311132, 131334};
constexpr int32_t ReverserBackward2[] = {1310112, 1310412, 1310512, 1310812,
                                         1310912, 1311212, 131312};
constexpr int32_t MotorsRun1[] = {710112, 710212, 710312, 710412, 710512, 710612, 7131314};
constexpr int32_t MotorsOff1[] = {7131920};
constexpr int32_t MotorsRun2[] = {1710112, 1710212, 1710312, 1710412, 1710512, 1710612, 171313};
constexpr int32_t MotorsOff2[] = {171319};
constexpr TBogieGroups BogieGroups[] = {
    {1, baReverser, 1, -1, ReverserForward1, ReverserBackward1},
    {2, baReverser, 1, -1, ReverserForward2, ReverserBackward2},
    {1, baDisconnectors, 1, 0, MotorsRun1, MotorsOff1},
    {2, baDisconnectors, 1, 0, MotorsRun2, MotorsOff2},
};
int32_t ApparatusValue(const TBogie& Bogie, TBogieApparatus Apparatus) {
  return Apparatus == baReverser ? int32_t{Bogie.Direction} : int32_t{Bogie.MotorsConnected};
}

// The main switch's auxiliary contacts: closed with the switch, or closed while it is open.
struct TFollowerContact {
  int32_t Element;
  bool ClosedWithSwitch;
};
constexpr TFollowerContact MainSwitchContacts[] = {
    {612, false}, {634, false}, {656, true}, {678, false}, {6910, true},
};

void SetFollowerContacts(const TChs4Model& M) {
  const float p = Gear.Sections[1].TapPosition;
  const int32_t phase = M.State.DrivePhase;
  for (const TPositionContact& c : PositionContacts) SetClosed(c.Element, c.ClosedWhen(p, phase));
  for (const TBogieGroups& g : BogieGroups) {
    const int32_t value = ApparatusValue(Gear.Bogies[g.Bogie], g.Apparatus);
    if (value != g.First && value != g.Second) continue;
    SetGroup(g.ClosedAtFirst, value == g.First);
    SetGroup(g.ClosedAtSecond, value == g.Second);
  }
  const uint8_t main = ClosedOf(6);
  if (main == 0 || main == 1) {
    for (const TFollowerContact& c : MainSwitchContacts)
      SetClosed(c.Element, (main == 1) == c.ClosedWithSwitch);
    if (M.Variant.Steps.MainSwitchFollower != 0) SetClosed(M.Variant.Steps.MainSwitchFollower, main == 1);
  }
}

// --- Air, lights and sounds -------------------------------------------------------------------

// The whistle or the typhon sounds while its valve carries current, the main reservoir holds air
// and the horns' cock 9951 is open; it vents the reservoir through orifice 1.
bool HornSounding(int32_t Valve) {
  return Returns(Valve) && VolumeById(902).Pressure > 0.0f && CockById(9951).Position == 1;
}
constexpr THornsRow Horns = {902, 1.0, HornSounding, 5400, 22, 5411, 27};

// Compressor 2, then compressor 1: each that runs fills the main reservoir and counts its energy;
// the sound's gain is that of the last one running.
struct TCompressor {
  int32_t Motor;
  uint8_t GainIndex;  // into the variant's compressor gains
};
constexpr TCompressor Compressors[] = {{2480, 0}, {2430, 1}};

void StepCompressors(const TChs4Model& M) {
  TSection& s = Gear.Sections[1];
  TAirVolume& reservoir = VolumeById(902);
  double gain = 0.0;
  for (const TCompressor& c : Compressors) {
    if (!Fed(c.Motor) || !(s.LineVoltage > 12.0)) continue;
    reservoir.Pressure = static_cast<float>(reservoir.Pressure + 0.00286);
    s.Energy = static_cast<float>(s.Energy + 2.83e-5);
    gain = M.Variant.Steps.CompressorGains[c.GainIndex];
  }
  SetSound(1, 26, gain);
}

// Full through 651, dimmed through 652 (the dimmed feed wins), and only while 6130 is live.
void StepHeadlight() {
  CabIndications.HeadlightTarget = HeadlightLevel(Fed(651) || Fed(652), Fed(652)) * PotentialOf(6130);
}

// The unequal-current relay of the two bogies, under the four motor-cutout switches all at run.
bool UnequalCurrents() {
  if (!(std::fabs(Gear.Bogies[1].Current - Gear.Bogies[2].Current) > 10.0f) || !Fed(210)) return false;
  for (int32_t id : {2701, 2702, 2703, 2704})
    if (ControlPosition(id) != 1) return false;
  return true;
}

// --- The drive's eight auxiliary contacts by phase --------------------------------------------

struct TPhaseContacts {
  int32_t Phase;
  uint8_t Closed[8];  // in the order of DriveContacts
};
constexpr int32_t DriveContacts[8] = {15712, 15734, 15756, 15778, 157910, 1571112, 1571314, 1571920};
constexpr TPhaseContacts PhaseContacts[] = {
    {10, {1, 0, 1, 0, 0, 1, 1, 1}}, {15, {1, 0, 0, 0, 0, 1, 0, 0}}, {20, {1, 1, 0, 0, 0, 1, 1, 1}},
    {25, {1, 1, 0, 1, 1, 0, 1, 0}}, {30, {0, 1, 0, 1, 1, 1, 1, 1}}, {35, {0, 1, 1, 1, 1, 1, 0, 0}},
    {40, {0, 0, 1, 0, 1, 1, 1, 1}}, {45, {0, 0, 1, 0, 1, 0, 1, 0}},
};

}  // namespace

void Chs4FamilyStepApparatus(const TChs4Model& M) {
  const TChs4StepFigures& f = M.Variant.Steps;
  TSection& s = Gear.Sections[1];
  const bool driveAir = CockById(996).Position == 1;
  if (driveAir) StepDrive(M);
  if (driveAir) StepDriveSound(M);
  StepMachine153();
  SetFollowerContacts(M);
  SetClosed(853112, Returns(8531) && s.LineVoltage > 24.0);
  StepHorns(Horns);
  SetClosed(25312, !(Fed(2600) && s.LineVoltage > 19.0));
  SetClosed(25412, !(Fed(2610) && s.LineVoltage > 19.0));
  const int32_t controller = ControlPosition(34021);
  s.FieldStep = Fed(428) && controller >= 5 ? static_cast<float>(controller - 4) : 0.0f;
  StepHeadlight();
  M.State.MainSwitchDialFrame = Returns(3782) ? 1 : Returns(3781) ? 2 : 0;
  const uint8_t main = ClosedOf(6);
  SetSound(main, 20, f.MainSwitchOnGain);
  SetSound(1 - main, 21, f.MainSwitchOffGain);
  SetSound(ElementById(8120).ReturnState, 24, f.AuxCompressorGain);
  StepCompressors(M);
  SetClosed(8511, s.LineVoltage > 19.0);
  SetClosed(27012, UnequalCurrents());
  CabIndications.CabLightOn = ElementById(667).Potential;
  M.State.KilovoltmeterValue = static_cast<float>(ClosedOf(20112) * s.LineVoltage);
}

void Chs4FamilyStepPerTick(const TChs4Model& M) {
  TSection& s = Gear.Sections[1];
  if (Stages.CircuitsReady.load(std::memory_order_acquire) != 0)
    Cab.CabLampLevels[0] = PotentialOf(660) * s.BatteryVoltage;
  const int32_t phase = M.State.DrivePhase;
  for (const TPhaseContacts& row : PhaseContacts) {
    if (row.Phase != phase) continue;
    for (size_t k = 0; k < std::size(DriveContacts); ++k) SetClosed(DriveContacts[k], row.Closed[k] == 1);
  }
  // The ammeter follows the circuits' load; on the ChS4 only while the battery is charging, and
  // back to 0 otherwise.
  const bool follows = !M.Variant.Steps.AmmeterNeedsCharging || s.BatteryCurrent > 0.0;
  const double target = follows ? static_cast<double>(CircuitState.LoadSum) : 0.0;
  TShared<double>& value = M.State.AmmeterValue;
  if (value != target) value = value + (target - value) * 3.0 / Run.TicksPerSecond;
}
