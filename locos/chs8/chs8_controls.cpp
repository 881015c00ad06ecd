// The ChS8's controls hook and ready-to-run preset, both on the engine thread.
//
// `Chs8ProcessControls` runs once per process tick, called by the cab input after the cab mouse and
// the controls' hot keys, so within a tick it has the last word on the controls it sets: the
// brake-valve cock, the reverser, the controller and its push buttons and the three-position switch
// 3241 from the keys, or from the parallel-port panel's inputs while that panel is in use, and the
// hand drive of both tap changers on the high-voltage pages 15 and 16. `Chs8PrepareToRun` is the
// instructor's Ctrl+Delete.
//
// Control positions, their repeat delays, cock positions set by keys and the controls' countdown are the
// engine thread's own and are written here directly. What a running stage B also writes (the tap
// changers' positions and phases, the preset's records) is posted as a request that stage B
// applies at its start, before the apparatus step (locos/common/ready_to_run.h for the preset).
#include <cstdint>

#include "base/tessaroth_header.h"
#include "base/virtual_keys.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/stage_requests.h"
#include "core/stage_states.h"
#include "core/cab_controls.h"
#include "core/key_presses.h"
#include "devices/lpt_cab.h"
#include "locos/chs8/chs8_hooks.h"
#include "locos/chs8/chs8_load.h"
#include "locos/chs8/chs8_state.h"
#include "locos/common/cab_keys.h"
#include "locos/common/ready_to_run.h"

namespace {

// Cab controls.
constexpr int32_t ControllerId = 340211;  // -2..2 notching, 5..9 field weakening
constexpr int32_t ReverserId = 34031;     // 0, 1 neutral, 2
constexpr int32_t NotchUpButtonId = 3441, NotchDownButtonId = 3461;
constexpr int32_t ThreePositionSwitchId = 3241;  // 2 springs back to 1

// Elements and cocks.
constexpr int32_t ReverserLatch = 34031;  // the reverser handle's latch
constexpr int32_t BrakeValveCock = 9841;

constexpr int32_t VkComma = 188, VkPeriod = 190;
constexpr uint8_t SwitchRepeatTicks = 8;

// The hand drive's pages: 15 for section 1, 16 for section 2.
constexpr int32_t HandDrivePage1 = 15, HandDrivePage2 = 16;
constexpr int32_t HandDriveRepeatTicks = 10;


// The reverser from inputs 3 (0) and 6 (2); input 3 wins.
constexpr TPanelControl PanelReverser = {ReverserId, 1, {{6, 2}, {3, 0}, {-1, 0}}};

// The panel's buttons and switches, set every tick while it is in use.
constexpr TPanelControl PanelControls[] = {
    {3691, 0, {{1, 1}, {-1, 0}, {-1, 0}}},  {3681, 0, {{5, 1}, {-1, 0}, {-1, 0}}},
    {4571, 0, {{8, 1}, {-1, 0}, {-1, 0}}},  {5361, 0, {{10, 1}, {-1, 0}, {-1, 0}}},
    {8192, 0, {{14, 1}, {-1, 0}, {-1, 0}}}, {3961, 0, {{18, 1}, {-1, 0}, {-1, 0}}},
    {1505, 0, {{20, 1}, {-1, 0}, {-1, 0}}}, {4561, 0, {{24, 3}, {-1, 0}, {-1, 0}}},
    {6081, 0, {{25, 2}, {-1, 0}, {-1, 0}}}, {3971, 0, {{28, 1}, {-1, 0}, {-1, 0}}},
    {5401, 0, {{35, 1}, {-1, 0}, {-1, 0}}}, {4181, 0, {{16, 1}, {12, 2}, {-1, 0}}},
    {4191, 0, {{27, 1}, {29, 2}, {-1, 0}}}, {3471, 1, {{30, 0}, {38, 2}, {-1, 0}}},
};

// The panel's controller inputs set the controller when they form a known code.
void PanelController() {
  int8_t position = 0;
  if (MatchPanelCode(NotchInputs, NotchCodes, position)) SwitchById(ControllerId).Position = position;
}

// The comma key steps switch 3241 down, the full stop up, once per eight ticks; at 2 it springs
// back to 1 as soon as the full stop is let go.
void ThreePositionSwitchKeys() {
  TSwitch& s = SwitchById(ThreePositionSwitchId);
  const bool down = KeyDown(VkComma), up = KeyDown(VkPeriod);
  if (down && s.RepeatDelay == 0 && s.Position > 0) {
    s.Position = static_cast<int8_t>(s.Position - 1);
    s.RepeatDelay = SwitchRepeatTicks;
    TakePress(VkComma);
  } else if (up && s.RepeatDelay == 0 && s.Position < 2) {
    s.Position = static_cast<int8_t>(s.Position + 1);
    s.RepeatDelay = SwitchRepeatTicks;
    TakePress(VkPeriod);
  }
  if (!KeyHeld(VkPeriod) && s.Position == 2) s.Position = 1;
}

// The hand drive of a tap changer: a turn per ten ticks while the button is held on a zone of its
// section's page, whatever the drive's air. It counts on the controls hooks' own countdown: the
// shared key countdown is set by the cab mouse on every click before this hook runs, so a drive
// waiting for it would never turn.
void HandDrive(int32_t X, int32_t Y) {
  const int32_t page = CabControls.CurrentPage;
  if (page != HandDrivePage1 && page != HandDrivePage2) return;
  const int32_t direction = HandDriveDirection(Chs8HandDrive, X, Y);
  if (direction == 0 || CabControls.ControlRepeatDelay != 0) return;
  CabControls.ControlRepeatDelay = HandDriveRepeatTicks;
  const int32_t section = page == HandDrivePage1 ? 1 : 2;
  PostTapChangerStep(Gear.Sections[section].TapPosition,
                     Chs8State.DrivePhase[static_cast<size_t>(section)], direction);
}

// One press of A, one position. The controller at 1 starts a step of both drives where a section's
// enable relay is up, but their circuits carry it on by themselves only once a drive has run to
// mid-cycle (phase 25 or 45, where the enable relays drop); let go before that, the controller
// springs back and the drives fall back to the position they left. So a press of A that could start
// a step holds the controller at 1 after the key is let go until a drive has got there, at most
// NotchHoldLimit ticks (a drive without air never does). Where no step could start, the controller
// springs back at once. Element states are read only while no solve runs.
constexpr int32_t NotchHoldLimit = 40;
constexpr int32_t EnableRelay1 = 35301, EnableRelay2 = 35302;

bool DriveCarriesStep() {
  for (int32_t section = 1; section <= 2; ++section) {
    const int32_t phase = Chs8State.DrivePhase[static_cast<size_t>(section)];
    if (phase == 25 || phase == 45) return true;
  }
  return false;
}

void WatchNotch(TChs8State& S) {
  S.NotchCarried = S.NotchCarried || DriveCarriesStep();
  if (Stages.CircuitsReady.load(std::memory_order_acquire) != 0)
    S.NotchStarted = S.NotchStarted || ElementById(EnableRelay1).ReturnState == rsLoad ||
                     ElementById(EnableRelay2).ReturnState == rsLoad;
}

void HoldNotchUntilCarried(TSwitch& Controller) {
  TChs8State& s = Chs8State;
  if (KeyHeld('A') && !KeyHeld(VkShift) && !KeyHeld(VkCtrl) && Controller.Position == 1) {
    if (s.NotchHoldTicks == 0) s.NotchCarried = s.NotchStarted = false;  // a new press
    s.NotchHoldTicks = NotchHoldLimit;
    WatchNotch(s);
    return;
  }
  if (s.NotchHoldTicks == 0) return;
  WatchNotch(s);
  --s.NotchHoldTicks;
  // No step to carry, the step goes on by itself, or another key has moved the controller.
  if (!s.NotchStarted || s.NotchCarried || (Controller.Position != 0 && Controller.Position != 1))
    s.NotchHoldTicks = 0;
  if (s.NotchHoldTicks > 0) Controller.Position = 1;
}

// --- The ready-to-run preset -------------------------------------------------------------------

// Kept as they are: the brake-valve cock, the train-end cock and the speed valves' cocks.
constexpr int32_t KeptCocks[] = {BrakeValveCock, 9854, 10103, 10104};
// Drains and leaks closed, the brake pipe's far end and its feeds of the relays' reservoirs too.
constexpr int32_t ClosedCocks[] = {10038, 9993,  10036, 100317, 100321, 10021, 10022, 100310, 100313,
                                   10033, 100314, 10032, 100320, 10039, 100319, 9851, 9994};
constexpr TPresetControl PresetControls[] = {
    {1503, 1}, {8071, 2}, {8072, 2}, {3471, 1}, {22011, 1}, {22012, 1}, {2211, 2},
    {2212, 2}, {2011, 1}, {2012, 1}, {3301, 0}, {3302, 0},  {5601, 0},  {5602, 0},
};
// The eight motor-group handles' pictures.
constexpr int32_t MotorGroupPictures[] = {71011, 171011, 71012, 171012, 71071, 171071, 71072, 171072};
constexpr TReadyToRun Preset = {902, 9.0f, KeptCocks, ClosedCocks, PresetControls, MotorGroupPictures};

}  // namespace

void Chs8ProcessControls() {
  const bool panel = PanelInUse();
  BrakeValveCockKeys(BrakeValveCock);
  if (panel) {
    SetFromPanel(PanelReverser);
    PanelController();
  } else {
    ReverserKeys(SwitchById(ReverserId), SwitchById(ControllerId), ReverserLatch,
                 Chs8State.ReverserPress);
    ControllerKeys(SwitchById(ControllerId), SwitchById(ReverserId).Position != 1);
    HoldNotchUntilCarried(SwitchById(ControllerId));
    CtrlAAndCtrlDButtons(SwitchById(NotchUpButtonId), SwitchById(NotchDownButtonId));
  }
  ThreePositionSwitchKeys();
  if (IsLeftMouseButtonPressed && IsLeftMouseButtonPressed() != 0) {
    int32_t x = 0, y = 0;
    if (GetMousePos) GetMousePos(&x, &y);
    HandDrive(x, y);
  }
  if (panel)
    for (const TPanelControl& row : PanelControls) SetFromPanel(row);
}

void Chs8PrepareToRun() { PrepareToRun(Preset); }
