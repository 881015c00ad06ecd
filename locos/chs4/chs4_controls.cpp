// The ChS4 family's controls hook and ready-to-run preset, both on the engine thread.
//
// `Chs4ProcessControls` runs once per process tick, called by the cab input after the cab mouse and
// the cab buttons, so within a tick it has the last word on the controls it sets: the brake-valve
// cock, the controller, reverser and main-switch control from the keys, or every panel-driven
// control from the parallel-port panel's inputs while that panel is in use, and the hand drive of
// the tap changer on walk page 9. `Chs4PrepareToRun` is the instructor's Ctrl+Delete.
//
// Control positions, their repeat delays, cock positions set by keys and the cab's control
// countdown are the engine thread's own and are written here directly. What a running stage B also
// writes (element contacts, the tap changer's position and phase, the preset's records) is posted
// as a request that stage B applies at its start.
#include <cstdint>

#include "base/tessaroth_header.h"
#include "base/virtual_keys.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/key_presses.h"
#include "core/stage_requests.h"
#include "core/stage_states.h"
#include "core/cab_controls.h"
#include "devices/lpt_cab.h"
#include "locos/chs4/chs4_family.h"
#include "locos/common/cab_keys.h"
#include "locos/common/ready_to_run.h"

namespace {

// Cab controls.
constexpr int32_t ControllerId = 34021;      // -2..2 notching, 5..9 field weakening
constexpr int32_t ReverserId = 3401;         // 0, 1 neutral, 2
constexpr int32_t MainSwitchControlId = 368;  // 0 off, 1 on, 2 switch-on (springs back to 1)
constexpr int32_t NotchUpButtonId = 344, NotchDownButtonId = 346;
constexpr int32_t TyphonButtonId = 538;
constexpr int32_t PacketSwitchId = 331;
constexpr int32_t ProtectiveResetButtonId = 860;

// Elements.
constexpr int32_t FieldWeakeningContact = 340134;  // made in the field-weakening positions
constexpr int32_t ReverserLatch = 3403;            // the reverser's electromagnetic latch
constexpr int32_t ProtectiveRelay = 860212, EarthMeasuringRelay = 861212;

// Cocks.
constexpr int32_t BrakeValveCock = 9721;
constexpr int32_t TapChangerAirCock = 996;  // air of the tap changer's pneumatic motor

constexpr int32_t FirstFieldWeakening = 5;
constexpr uint8_t MainSwitchRepeatTicks = 8;

constexpr int32_t HandDriveRepeatTicks = 10;

// Sanding, whistle (and the variant's typhon right after it), headlight, four-position switch.
constexpr TPanelControl PanelButtonsBeforeTyphon[] = {
    {458, 0, {{8, 1}, {-1, 0}, {-1, 0}}},
    {536, 0, {{10, 1}, {-1, 0}, {-1, 0}}},
};
constexpr TPanelControl PanelButtonsAfterTyphon[] = {
    {608, 0, {{26, 1}, {25, 2}, {-1, 0}}},
    {456, 1, {{24, 0}, {-1, 0}, {-1, 0}}},
};
constexpr TPanelControl PanelMainSwitchControl = {MainSwitchControlId, 0, {{5, 1}, {1, 2}, {-1, 0}}};
// Input 3 wins over input 6.
constexpr TPanelControl PanelReverser = {ReverserId, 1, {{6, 2}, {3, 0}, {-1, 0}}};
// Pantographs, compressors, fans, safety device, electro-pneumatic brake.
constexpr TPanelControl PanelSwitches[] = {
    {396, 0, {{18, 1}, {-1, 0}, {-1, 0}}},  {402, 0, {{28, 1}, {-1, 0}, {-1, 0}}},
    {420, 0, {{16, 1}, {12, 2}, {-1, 0}}},  {418, 0, {{27, 1}, {29, 2}, {-1, 0}}},
    {414, 0, {{11, 1}, {9, 2}, {13, 6}}},   {1505, 0, {{20, 1}, {-1, 0}, {-1, 0}}},
    {8192, 0, {{14, 1}, {-1, 0}, {-1, 0}}},
};

// The controller's panel code: inputs 35, 30, 15 select the field-weakening steps; any other
// pattern of those falls through to inputs 0, 2, 4; a pattern in neither table leaves it.
constexpr int32_t FieldInputs[3] = {35, 30, 15};
constexpr TControllerCode FieldCodes[] = {
    {{1, 0, 0}, 5}, {{0, 1, 0}, 6}, {{0, 0, 1}, 7}, {{1, 0, 1}, 8}, {{0, 1, 1}, 9},
};

// The cab panel's buttons and switches set their controls while the panel is active; the typhon
// button among them where the model has one.
void PanelButtons(const TChs4Model& M) {
  for (const TPanelControl& row : PanelButtonsBeforeTyphon) SetFromPanel(row);
  const int32_t typhon = M.Variant.Steps.TyphonPanelInput;
  if (typhon >= 0) SwitchById(TyphonButtonId).Position = PanelInputSet(typhon) ? 1 : 0;
  for (const TPanelControl& row : PanelButtonsAfterTyphon) SetFromPanel(row);
}

// The panel's controller inputs set the controller when they form a known code.
void PanelController() {
  int8_t position = 0;
  if (MatchPanelCode(FieldInputs, FieldCodes, position) || MatchPanelCode(NotchInputs, NotchCodes, position))
    SwitchById(ControllerId).Position = position;
}

// The contact stage B's solver reads, posted every tick.
void FieldWeakeningContactFollows() {
  const uint8_t closed = SwitchById(ControllerId).Position >= FirstFieldWeakening ? 1 : 0;
  PostStageRequest(TStageQueue::B, [closed] { SetElementClosed(FieldWeakeningContact, closed); });
}

// Shift+P steps the main-switch control up to 2, P down to 0; 2 springs back to 1 once P
// is released and the delay has run out.
void MainSwitchControlKeys() {
  TSwitch& s = SwitchById(MainSwitchControlId);
  if (KeyDown('P') && ShiftWith('P') && s.RepeatDelay == 0) {
    s.RepeatDelay = MainSwitchRepeatTicks;
    if (s.Position < 2) s.Position = static_cast<int8_t>(s.Position + 1);
    TakePress('P');
  } else if (KeyDown('P') && s.RepeatDelay == 0) {
    s.RepeatDelay = MainSwitchRepeatTicks;
    if (s.Position > 0) s.Position = static_cast<int8_t>(s.Position - 1);
    TakePress('P');
  }
  if (s.RepeatDelay == 0 && s.Position == 2 && !KeyDown('P')) s.Position = 1;
}

// The emergency-notching packet switch from inputs 34 and 36.
void PanelPacketSwitch() {
  const bool a = PanelInputSet(34), b = PanelInputSet(36);
  SwitchById(PacketSwitchId).Position = a ? (b ? 2 : 1) : (b ? 3 : 0);
}

// The hand drive of the tap changer: a turn per ten ticks while the button is held on a zone and the drive's air is shut.
void HandDrive(const TChs4Model& M, int32_t X, int32_t Y) {
  if (CabControls.CurrentPage != Chs4HandDrivePage) return;
  const int32_t direction = HandDriveDirection(Chs4HandDrive, X, Y);
  if (direction == 0 || CabControls.ControlRepeatDelay != 0 || CockById(TapChangerAirCock).Position != 0) return;
  CabControls.ControlRepeatDelay = HandDriveRepeatTicks;
  PostTapChangerStep(Gear.Sections[1].TapPosition, M.State.DrivePhase, direction);
}

// Button 860 resets the protective relay and the earth measuring relay.
void ProtectiveRelayReset() {
  if (SwitchById(ProtectiveResetButtonId).Position != 1) return;
  PostStageRequest(TStageQueue::B, [] {
    SetElementClosed(ProtectiveRelay, 0);
    SetElementClosed(EarthMeasuringRelay, 0);
  });
}

// --- The ready-to-run preset -------------------------------------------------------------------

// Kept as they are: the brake-valve cock and the train-line cock.
constexpr int32_t KeptCocks[] = {BrakeValveCock, 9712};
constexpr int32_t ClosedCocks[] = {9713, 9991, 9993, 99913, 99911, 1002, 1021, 9932, 9931, 99912};
// Safety-device valve, emergency-notching changeover normal, pantograph disconnectors connected,
// rectifier shunts in, auxiliary-machine changeover in position 1.
constexpr TPresetControl PresetControls[] = {{1503, 1}, {330, 0}, {31, 1}, {32, 1}, {35, 1}, {36, 1}, {201, 1}};
// The six traction-motor disconnector pictures.
constexpr int32_t DisconnectorPictures[] = {710212, 710112, 710312, 1710212, 1710112, 1710312};
constexpr TReadyToRun Preset = {902, 9.0f, KeptCocks, ClosedCocks, PresetControls, DisconnectorPictures};

}  // namespace

void Chs4FamilyProcessControls(const TChs4Model& M) {
  const bool panel = PanelInUse();
  BrakeValveCockKeys(BrakeValveCock);
  if (panel) PanelButtons(M);
  if (panel) PanelController();
  else ControllerKeys(SwitchById(ControllerId), SwitchById(ReverserId).Position != 1);
  FieldWeakeningContactFollows();
  CtrlAAndCtrlDButtons(SwitchById(NotchUpButtonId), SwitchById(NotchDownButtonId));
  if (panel) SetFromPanel(PanelMainSwitchControl);
  else MainSwitchControlKeys();
  if (panel) SetFromPanel(PanelReverser);
  else ReverserKeys(SwitchById(ReverserId), SwitchById(ControllerId), ReverserLatch, M.State.ReverserPress);
  if (panel) {
    for (const TPanelControl& row : PanelSwitches) SetFromPanel(row);
    PanelPacketSwitch();
  }
  if (IsLeftMouseButtonPressed && IsLeftMouseButtonPressed() != 0) {
    int32_t x = 0, y = 0;
    if (GetMousePos) GetMousePos(&x, &y);
    HandDrive(M, x, y);
    ProtectiveRelayReset();
  }
}

void Chs4FamilyPrepareToRun(const TChs4Model&) { PrepareToRun(Preset); }
