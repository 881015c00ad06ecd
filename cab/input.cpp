#include "cab/input.h"

#include "core/air_tables.h"
#include "core/cab_boxes.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/key_presses.h"
#include "core/fault_tables.h"
#include "core/gear_tables.h"
#include "core/loco_hooks.h"
#include "base/pascal.h"
#include "core/resources.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "core/stage_requests.h"
#include "core/strip_state.h"
#include "base/tessaroth_header.h"
#include "core/train_state.h"
#include "core/view_state.h"
#include "core/cab_controls.h"
#include "devices/lpt_cab.h"
#include "devices/message_log.h"
#include "devices/network.h"
#include "locos/vl82/vl82_console.h"
#include "world/instructor_events.h"
#include "world/obstacles.h"
#include "core/world_state.h"

TCabInputState CabInput;

void ResetCabInput() {
  CabInput = TCabInputState{};
  ResetKeyPresses();
}

TCabDeviceSeam CabDevices{InitLptCab, SwitchConsoleOn, SwitchConsoleOff};

void ResetCabDevices() { CabDevices = TCabDeviceSeam{InitLptCab, SwitchConsoleOn, SwitchConsoleOff}; }

namespace {

constexpr int32_t ScrollStep = 20;

bool Held(int32_t Key) { return IsKeyPressed && IsKeyPressed(Key) != 0; }

// The shared key countdown has run out: a key may act this tick.
bool KeyCountdownOver() { return CabControls.KeyRepeatDelay == 0; }

void RandomFault(bool Now) {
  CabControls.KeyRepeatDelay = 10;
  const int32_t count = Faults.FaultCandidates.Count();
  // The last candidate is picked only when it is the only one.
  const int32_t i = 1 + Random(count - 1);
  if (count == 0) return;
  const TFaultCandidate& c = Faults.FaultCandidates[i];
  AddTrouble(c.Id, c.Kind, static_cast<int16_t>(Now ? 0 : Random(1200)));
}

// The eight scroll tests of a sheet or a page, each made on its own: the arrow keys and the cursor
// at the screen's edges.
template <class TPicture>
void Scroll(TPicture& P, TCursor M) {
  const int32_t w = Cfg.ScreenWidth, h = Cfg.ScreenHeight;
  auto move = [](auto& Offset, int32_t By) { Offset = static_cast<int16_t>(Offset + By); };
  if (Held(VkLeft) && P.OffsetX < 0) move(P.OffsetX, ScrollStep);
  if (Held(VkRight) && P.OffsetX > w + 10 - P.Width) move(P.OffsetX, -ScrollStep);
  if (Held(VkUp) && P.OffsetY < 0) move(P.OffsetY, ScrollStep);
  if (Held(VkDown) && P.OffsetY > h + 20 - P.Height) move(P.OffsetY, -ScrollStep);
  if (M.X < 10 && P.OffsetX < 0) move(P.OffsetX, ScrollStep);
  if (M.X > w - 10 && P.OffsetX > w + 10 - P.Width) move(P.OffsetX, -ScrollStep);
  if (M.Y < 10 && P.OffsetY < 0) move(P.OffsetY, ScrollStep);
  if (M.Y > h - 10 && P.OffsetY > h + 10 - P.Height) move(P.OffsetY, -ScrollStep);
}

// Recovery after an accident.
void RecoverFromAccident() {
  Train.Crashed = 0;
  Train.Derailed = 0;
  Obstacles.ObstacleX = 0;
  Obstacles.ObstacleY = 0;
  Obstacles.ObstacleSegment = 0;
  Obstacles.ObstaclePlaced = 0;  // the recovered obstacle is no longer on the line
  const uint8_t catenary = World.Track1[Train.TrackPos].CatenaryType;
  if (catenary == 1 || catenary == 25 || catenary == 3) {
    const double voltage = catenary == 3 ? 3.0 : 29.0;
    PostStageRequest(TStageQueue::A, [voltage] { World.ContactVoltage = voltage; });
  }
  for (TWorldObject& o : World.WorldObjects)
    if (o.Name == "bad_track" || o.Name == "prep_wagon" || o.Name == "puteez" || o.Name == "kamaz") o.Z -= 20.0f;
  if (InstructorEventState(EventRunawayWagons) > 0) InstructorEventState(EventRunawayWagons) = 0;
  Train.CameraYaw = Gear.Sections[1].Heading;
  const float charging = Cfg.ChargingPressure;
  PostStageRequest(TStageQueue::B, [charging] {
    for (TSection& s : Gear.Sections) {
      if (s.Pantograph1Target < 0) s.Pantograph1Target = 0;
      if (s.Pantograph2Target < 0) s.Pantograph2Target = 0;
      s.Pantograph1Distance = 0;
      s.Pantograph2Distance = 0;
      s.AirDistributor.BrakePipe.Pressure = charging;
      s.AirDistributor.AuxReservoir.Pressure = charging;
    }
    Air.TrainAirDistributor.BrakePipe.Pressure = charging;
    Air.TrainAirDistributor.AuxReservoir.Pressure = charging;
  });
}

// F6: the panel (or, on the VL82, its console) on; once per press. A panel connection already held
// is reused by the start; a panel that is not ready leaves LptCabActive at 0 and says so in the
// message log.
void SwitchDevicesOn() {
  bool ready = CabControls.LptCabActive == 1;
  if (!ready) ready = CabDevices.StartPanel && CabDevices.StartPanel();
  if (Cfg.LocomotiveType == LocoVl82) {
    if (Vl82Console.ConsoleActive == 0 && CabDevices.ConsoleOn) CabDevices.ConsoleOn();
  } else if (ready) {
    CabControls.LptCabActive = 1;
  } else {
    AddMessage(LptCab.LptReadyError);
  }
  View.ShowCabInterior = Held(VkCtrl) ? 0 : 1;
}

// F7: both off; the panel's connection is kept until the exit, the console's port is freed.
void SwitchDevicesOff() {
  CabControls.LptCabActive = 0;
  if (Cfg.LocomotiveType == LocoVl82 && Vl82Console.ConsoleActive != 0 && CabDevices.ConsoleOff)
    CabDevices.ConsoleOff();
  Vl82Console.ConsoleActive = 0;
}

// F1, F2 and F9 toggle once per press, however short or long (a press within the countdown of
// another waits for it): a trainee who holds F1 a little long must not see the band come and go.
bool FunctionKeyActs(int32_t Key) {
  if (!PressWaits(Key) || CabInput.FunctionKeyDelay != 0) return false;
  CabInput.FunctionKeyDelay = 10;
  TakePress(Key);
  return true;
}

void FunctionKeys() {
  if (FunctionKeyActs(VkF(1))) {
    View.DebugMode = 1 - View.DebugMode;
  } else if (FunctionKeyActs(VkF(2))) {
    CabControls.BriefingShown = CabControls.BriefingShown ? 0 : 1;
  } else if (FunctionKeyActs(VkF(9))) {
    View.InfoMode = View.InfoMode ? 0 : 1;
  } else if (CabInput.FunctionKeyDelay > 0) {
    --CabInput.FunctionKeyDelay;
  }
}

double DefaultEye() { return DefaultEyeX(Cfg.ScreenWidth, Cfg.ScreenHeight); }

void CabCamera() {
  const bool shift = Held(VkShift);
  if (Held(VkLeft) && KeyCountdownOver() && View.EyeX < 12.2) {
    CabControls.KeyRepeatDelay = 2;
    if (shift) {
      View.ViewAngleX -= 2;
    } else {
      View.EyeX += 0.05;
    }
  }
  if (Held(VkRight) && KeyCountdownOver() && View.EyeX > -11.1) {
    CabControls.KeyRepeatDelay = 2;
    if (shift) {
      View.ViewAngleX += 2;
    } else {
      View.EyeX -= 0.05;
    }
  }
  if (Held(VkDown)) View.EyeX = DefaultEye();
}

void FreeCursorCamera(TCursor M) {
  const bool shift = Held(VkShift);
  if (M.X < 2 && View.EyeX < 2.7) {
    if (shift) {
      View.ViewAngleX -= 2;
    } else {
      View.EyeX += 0.05;
    }
  }
  if (M.X > Cfg.ScreenWidth - 2 && View.EyeX > -1.5) {
    if (shift) {
      View.ViewAngleX += 2;
    } else {
      View.EyeX -= 0.05;
    }
  }
  if (IsLeftMouseButtonPressed && IsLeftMouseButtonPressed()) {
    View.EyeX = DefaultEye();
    View.ViewAngleY = View.DefaultViewYaw;
    View.EyeY = 0;
    View.EyeZ = View.DefaultEyeZ;
  }
  // Leaning out of the side window looks back along the train.
  if (!shift) View.ViewAngleX = View.EyeX >= 2.5 || View.EyeX <= -1.3 ? 315 : 135;
  if (M.Y < 2) View.ViewAngleY += 1;
  if (M.Y > Cfg.ScreenHeight - 2) View.ViewAngleY -= 1;
}

void OutsideView() {
  if (Held(VkLeft) && KeyCountdownOver()) {
    CabControls.KeyRepeatDelay = 2;
    View.EyeY += 0.05;
  }
  if (Held(VkRight) && KeyCountdownOver()) {
    CabControls.KeyRepeatDelay = 2;
    View.EyeY -= 0.05;
  }
  View.EyeX = -2.5;
  View.EyeZ = 2.25;
  if (Train.SpeedKmh > 10) {
    CabControls.CurrentPage = 0;
    View.EyeX = 0;
    View.EyeY = 0;
    View.EyeZ = View.DefaultEyeZ;
  }
}

void Valve254() {
  if (CabControls.LptCabActive == 1) {
    CabControls.Valve254Position = 0;
    return;
  }
  // The console drives the valve from its first frame since F6; the keys do until then.
  const TConsoleValves console = DecodeConsoleValves();
  if (console.Live) {
    if (console.Has254) CabControls.Valve254Position = console.Valve254Position;
    return;
  }
  const int32_t p = CabControls.Valve254Position;
  if (KeyDown(VkCloseBracket) && p < 4 && KeyCountdownOver()) {
    CabControls.Valve254Position = p + 1;
    CabControls.KeyRepeatDelay = 6;
    TakePress(VkCloseBracket);
  } else if (KeyDown(VkOpenBracket) && p > -1 && KeyCountdownOver()) {
    CabControls.Valve254Position = p - 1;
    CabControls.KeyRepeatDelay = 6;
    TakePress(VkOpenBracket);
  }
  // -1 is a position the handle springs back from.
  if (!KeyDown(VkOpenBracket) && CabControls.Valve254Position == -1) CabControls.Valve254Position = 0;
  if (Held(VkApps)) {
    const int32_t keys[] = {'0', VkMinus, VkEquals, VkBackslash, VkBackspace};
    for (int32_t k = 0; k < 5; ++k)
      if (Held(keys[k])) CabControls.Valve254Position = k;
  }
}

// Panel inputs 17, 21, 19 -> handle; -1 for a combination that leaves the handle where it is.
int32_t PanelHandle() {
  const int32_t a = LptCab.LptInputs[17], b = LptCab.LptInputs[21], c = LptCab.LptInputs[19];
  if (a > 1 || b > 1 || c > 1) return -1;
  constexpr int32_t handles[8] = {0, 1, 6, 5, 3, 2, -1, 4};  // by a b c as a binary number
  return handles[a * 4 + b * 2 + c];
}

void Valve395() {
  if (CabControls.LptCabActive == 1) {
    const int32_t h = PanelHandle();
    if (h >= 0) CabControls.Valve395Handle = h;
  } else if (const TConsoleValves console = DecodeConsoleValves(); console.Live) {
    if (console.Has395) CabControls.Valve395Handle = console.Valve395Handle;
  } else {
    const int32_t h = CabControls.Valve395Handle;
    if (KeyDown(VkQuote) && h < 6 && KeyCountdownOver()) {
      CabControls.Valve395Handle = h + 1;
      CabControls.KeyRepeatDelay = 7;
      TakePress(VkQuote);
    } else if (KeyDown(VkSemicolon) && h > 0 && KeyCountdownOver()) {
      CabControls.Valve395Handle = h - 1;
      CabControls.KeyRepeatDelay = 7;
      TakePress(VkSemicolon);
    }
    if (Held(VkApps)) {
      const int32_t keys[] = {'1', '2', '3', '4', '7', '8', '9'};
      for (int32_t k = 0; k < 7; ++k)
        if (Held(keys[k])) CabControls.Valve395Handle = k;
    }
  }
  constexpr int32_t positions[7] = {1, 2, 3, 4, 50, 5, 6};
  const int32_t h = CabControls.Valve395Handle;
  if (h >= 0 && h <= 6) CabControls.Valve395Position = positions[h];
}

void QuitDialog(TCursor M) {
  if (KeyDown(VkEscape) && KeyCountdownOver()) {
    CabControls.KeyRepeatDelay = 10;
    TakePress(VkEscape);
    CabControls.QuitDialogState = CabControls.QuitDialogState >= 1 ? 0 : 1;
  }
  if (CabControls.QuitDialogState != 1) return;
  if (Held(VkEnter)) CabControls.QuitDialogState = 2;
  if (IsRightMouseButtonPressed && IsRightMouseButtonPressed()) CabControls.QuitDialogState = 0;
  if (CabControls.QuitDialogState == 1 && IsLeftMouseButtonPressed && IsLeftMouseButtonPressed()) {
    TTextureInfo info{};
    if (GetTextureInfo) GetTextureInfo(&info, Res.CommonTextures[TexQuitDialog]);
    const double w = info.Width, h = info.Height;
    const double l = Cfg.ScreenWidth / 2.0 - w / 2, t = Cfg.ScreenHeight / 2.0 - h / 2;
    const bool lower = M.Y > t + h / 2 && M.Y < t + h;
    if (lower && M.X > l && M.X < l + w / 2) CabControls.QuitDialogState = 2;  // "Да"
    if (lower && M.X > l + w / 2 && M.X < l + w) CabControls.QuitDialogState = 0;  // "Нет"
  }
}

}  // namespace

void ProcessInput() {
  ReadKeyPresses();
  const TCursor m = CursorPosition();
  if (Held(VkCtrl) && Held(VkUp)) Run.TimeOfDay += 10.0;
  if (CabControls.KeyRepeatDelay > 0) --CabControls.KeyRepeatDelay;
  if (CabControls.ControlRepeatDelay > 0) --CabControls.ControlRepeatDelay;

  // Ctrl+Insert a fault now, Insert one within 20 minutes: one per press, however short; held,
  // another at each countdown.
  if (KeyDown(VkInsert) && KeyCountdownOver()) {
    RandomFault(CtrlWith(VkInsert));
    TakePress(VkInsert);
  }

  const int32_t sheets = Circuit.SchemePages.Count();
  if (KeyDown(VkF(3)) && KeyCountdownOver()) {
    CabControls.KeyRepeatDelay = 10;
    TakePress(VkF(3));
    CabControls.CurrentSheet = CabControls.CurrentSheet + 1 > sheets ? 0 : CabControls.CurrentSheet + 1;
  }
  if (KeyDown(VkF(4)) && KeyCountdownOver()) {
    CabControls.KeyRepeatDelay = 10;
    TakePress(VkF(4));
    CabControls.CurrentSheet = CabControls.CurrentSheet - 1 < 0 ? sheets : CabControls.CurrentSheet - 1;
  }
  if (CabControls.CurrentSheet > 0 && Circuit.SchemePages.Contains(CabControls.CurrentSheet))
    Scroll(Circuit.SchemePages[CabControls.CurrentSheet], m);
  if (CabControls.CurrentPage > 0 && Cab.WalkPages.Contains(CabControls.CurrentPage)) Scroll(Cab.WalkPages[CabControls.CurrentPage], m);

  if (Held(VkF(5)) && CabInput.FunctionKeyDelay == 0) RecoverFromAccident();

  // F6 and F7 act once per press, not every tick they are held.
  const bool f6 = Held(VkF(6)), f7 = Held(VkF(7));
  if (f6 && !CabInput.F6Held) SwitchDevicesOn();
  if (f7 && !CabInput.F7Held) SwitchDevicesOff();
  CabInput.F6Held = f6 ? 1 : 0;
  CabInput.F7Held = f7 ? 1 : 0;

  FunctionKeys();

  if (IsMouseMoveing && IsMouseMoveing() && (CabControls.CursorMode == 0 || CabControls.CurrentPage == -1) &&
      CabControls.CurrentPage <= 0 && CabControls.CurrentSheet == 0 && CabControls.QuitDialogState == 0) {
    View.ViewAngleX = m.X + 90;
    View.ViewAngleY = 80 - m.Y / 2;
  }

  if (KeyDown(VkF(8)) && KeyCountdownOver()) {
    CabControls.KeyRepeatDelay = 10;
    TakePress(VkF(8));
    CabControls.CursorMode = 1 - CabControls.CursorMode;
    View.ViewAngleX = 495;
    View.ViewAngleY = View.DefaultViewYaw;
    CabControls.CurrentPage = 0;
  }

  if (CabControls.LptCabActive == 1) {
    CabControls.VigilanceKeyZ = LptCab.LptInputs[22] == 1 ? 1 : 0;
    CabControls.VigilanceKeyM = LptCab.LptInputs[33] == 1 ? 1 : 0;
  } else {
    // A short press still reaches the safety device, which a stage reads.
    CabControls.VigilanceKeyZ = KeyDown('Z') ? 1 : 0;
    CabControls.VigilanceKeyM = KeyDown('M') ? 1 : 0;
  }

  ProcessCabMouse();
  ProcessCabButtons();
  LocoProcessControls();

  if (CabControls.CurrentPage == 0 && CabControls.CurrentSheet == 0) {
    CabCamera();
    if (CabControls.CursorMode == 1) FreeCursorCamera(m);
  }
  if (CabControls.CurrentPage == -1 && CabControls.QuitDialogState == 0) OutsideView();

  Valve254();
  Valve395();
  QuitDialog(m);

  if (KeyDown(VkTab) && KeyCountdownOver()) {
    CabControls.KeyRepeatDelay = 10;
    TakePress(VkTab);
    Strip.StripDistanceOffset += 500;
    Strip.StripForceRow = 1;
  }
  if (Held(VkF(11)) && KeyCountdownOver() && RunValues.MultiPlayer) {
    CabControls.KeyRepeatDelay = 10;
    NetConnect();
  }
  if (CabControls.QuitDialogState == 2 && QuitEngine) QuitEngine();
}
