// The VL82's controls hook and ready-to-run preset, both on the engine thread.
//
// `Vl82ProcessControls` runs once per process tick, after the cab mouse, the brake-valve keys and
// the hot keys of the desk, and moves what has no hot key of its own: the driver's controller, the
// field-weakening handle 341, the reverser handle 340, the cab cock 31 and the slash key. While the
// cab console is on and has sent a frame since it was switched on, that frame sets those and the
// desk toggles every tick, so a key's move of them is undone at the next tick; before that frame
// the keys drive them. A frame's field out of range leaves its control where it is.
// `Vl82PrepareToRun` is the instructor's Ctrl+Delete.
//
// The controller, the control positions and their repeat delays, the cab cock and the key flags
// are the engine thread's to write (the stages only read them). The preset's air, breakers, hand
// brakes, cocks and controls are posted as one request that stage B applies whole at its start.
#include <cstdint>

#include "base/tessaroth_header.h"
#include "base/virtual_keys.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/gear_tables.h"
#include "core/stage_requests.h"
#include "core/cab_controls.h"
#include "core/key_presses.h"
#include "locos/common/cab_keys.h"
#include "locos/common/ready_to_run.h"
#include "locos/vl82/vl82_console.h"
#include "locos/vl82/vl82_hooks.h"
#include "locos/vl82/vl82_state.h"

namespace {

constexpr int32_t FieldHandleId = 341;  // positions -1..4
constexpr int32_t ReverserHandleId = 340;  // positions 0..2
constexpr int32_t CabCock = 31;
constexpr int32_t VkSlash = 0xBF;

constexpr int32_t TopPosition = 38, SeriesEnd = 25;
constexpr int32_t ControllerRepeatTicks = 8, FieldHandleRepeatTicks = 8, ReverserRepeatTicks = 10;
constexpr int32_t FieldHandleTop = 4, ReverserTop = 2;


int32_t Controller() { return Vl82ControllerPosition(); }
void SetController(int32_t P) { Vl82.ControllerPos = static_cast<uint8_t>(static_cast<int8_t>(P)); }

// A and D step the controller every eight ticks; D at 0 holds it at -1 while D stays held;
// Shift+A and Shift+D jump between 1, 25 and 38. Each row acts on what the rows before it left.
// A short press that meets the countdown steps once it is out (core/key_presses.h).
void ControllerKeys() {
  const bool a = KeyDown('A'), d = KeyDown('D');
  const bool shiftA = a && ShiftWith('A'), shiftD = d && ShiftWith('D');
  int32_t& delay = CabControls.ControlRepeatDelay;
  const int32_t before = Controller();
  int32_t p = NotchControllerKeys(before, a && !shiftA, d && !shiftD, KeyHeld('D'), TopPosition, ControllerRepeatTicks);
  if (p > before) TakePress('A');
  if (p < before && p >= 0) TakePress('D');
  if (shiftA && delay == 0) {
    delay = ControllerRepeatTicks;
    p = p <= SeriesEnd ? SeriesEnd : TopPosition;
    TakePress('A');
  }
  if (shiftD && delay == 0) {
    delay = ControllerRepeatTicks;
    p = p <= SeriesEnd ? 1 : SeriesEnd;
    TakePress('D');
  }
  SetController(p);
}

// Moves a handle to a position and restarts the countdown that paces it.
template <class TDelay>
void StepHandle(TSwitch& S, int32_t To, TDelay& Delay, int32_t Ticks) {
  S.Position = static_cast<int8_t>(To);
  Delay = static_cast<TDelay>(Ticks);
}

// Q and E move the field-weakening handle only at controller positions 0, 25 and 38; E takes it
// below 0 only with the controller at 0. The rows act in this order on what the rows before left.
void FieldHandleKeys() {
  TSwitch& h = SwitchById(FieldHandleId);
  const int32_t p = Controller();
  if ((p != 0 && p != SeriesEnd && p != TopPosition) || h.RepeatDelay != 0) return;
  uint8_t& delay = h.RepeatDelay;
  if (KeyDown('Q') && h.Position < FieldHandleTop) {
    StepHandle(h, h.Position + 1, delay, FieldHandleRepeatTicks);
    TakePress('Q');
  }
  if (KeyDown('E') && h.Position > 0) {
    StepHandle(h, h.Position - 1, delay, FieldHandleRepeatTicks);
    TakePress('E');
  }
  if (KeyDown('E') && h.Position == 0 && p == 0) {
    StepHandle(h, -1, delay, FieldHandleRepeatTicks);
    TakePress('E');
  }
}

// W and S move the reverser handle only with the controller at 0.
void ReverserKeys() {
  TSwitch& r = SwitchById(ReverserHandleId);
  if (Controller() != 0 || CabControls.ControlRepeatDelay != 0) return;
  int32_t& delay = CabControls.ControlRepeatDelay;
  if (KeyDown('W') && r.Position < ReverserTop) {
    StepHandle(r, r.Position + 1, delay, ReverserRepeatTicks);
    TakePress('W');
  }
  if (KeyDown('S') && r.Position > 0) {
    StepHandle(r, r.Position - 1, delay, ReverserRepeatTicks);
    TakePress('S');
  }
}

void SetToggles(const TConsolePositions& P, size_t From, size_t To) {
  for (size_t i = From; i < To; ++i) SwitchById(P.Toggles[i].Id).Position = P.Toggles[i].Position;
}

// The toggles the frame sets before the slash and vigilance keys (2234 .. 8192), then after them.
constexpr size_t TogglesBeforeKeys = ConsoleToggleCount - 3;

}  // namespace

void Vl82ProcessControls() {
  // One frame for the whole tick.
  TConsoleFrame frame;
  if (Vl82Console.ConsoleActive != 0) frame = TakeConsoleFrame();
  const bool console = frame.Live;
  const TConsolePositions fromConsole = console ? DecodeConsolePositions(frame.Bytes) : TConsolePositions{};

  Vl82.SlashKeyHeld = KeyHeld(VkSlash) ? 1 : 0;
  BrakeValveCockKeys(CabCock);  // Shift+L opens the cab cock, L alone closes it
  ControllerKeys();
  if (console && fromConsole.HasController) SetController(fromConsole.Controller);
  FieldHandleKeys();
  if (console && fromConsole.HasFieldHandle) SwitchById(FieldHandleId).Position = fromConsole.FieldHandle;
  ReverserKeys();
  if (console && fromConsole.HasReverser) SwitchById(ReverserHandleId).Position = fromConsole.Reverser;
  if (!console) return;
  SetToggles(fromConsole, 0, TogglesBeforeKeys);
  Vl82.SlashKeyHeld = fromConsole.SlashKey;
  CabControls.VigilanceKeyZ = fromConsole.VigilanceZ;
  CabControls.VigilanceKeyM = fromConsole.VigilanceM;
  SetToggles(fromConsole, TogglesBeforeKeys, ConsoleToggleCount);
}

// --- The ready-to-run preset ---------------------------------------------------------------------

namespace {

constexpr int32_t BreakersLeftOff[] = {21321, 21322};
// The cab cock and the end cock keep their positions (the page-10 record that also bears id 31 is
// not the one the id names, and opens with the rest).
constexpr int32_t KeptCocks[] = {CabCock, 22};
constexpr int32_t ClosedCocks[] = {21, 9993, 9994};
// Room switches of both sections, the blinds' interlocks, the section disconnector, the
// transformer disconnectors and the battery switches on; the 46 switches off.
constexpr TPresetControl PresetControls[] = {
    {22712, 1},  {22722, 1},  {22714, 1}, {22724, 1}, {22716, 1}, {22726, 1}, {227110, 1},
    {227210, 1}, {17181, 1},  {17182, 1}, {1101, 1},  {1102, 1},  {1512, 1},  {21, 1},
    {22, 1},     {15011, 1},  {15012, 1}, {461, 0},   {462, 0},
};

constexpr TReadyToRun Preset = {8, 9.0f, KeptCocks, ClosedCocks, PresetControls, {}, BreakersLeftOff};

}  // namespace

void Vl82PrepareToRun() { PrepareToRun(Preset); }
