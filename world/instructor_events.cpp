#include "world/instructor_events.h"

#include <algorithm>
#include <charconv>

#include "core/air_tables.h"
#include "core/circuit_tables.h"
#include "base/cp1251.h"
#include "core/fault_tables.h"
#include "core/gear_tables.h"
#include "core/key_presses.h"
#include "core/loco_hooks.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "base/tessaroth_header.h"
#include "core/stage_requests.h"
#include "core/train_state.h"

TInstructorKeyState InstructorKeys;

void ResetInstructorKeys() { InstructorKeys = TInstructorKeyState{}; }

namespace {

// Windows virtual-key codes. Digits are those of the main keyboard.
constexpr uint8_t VkCtrl = 17;
constexpr uint8_t VkPageUp = 33;
constexpr uint8_t VkPageDown = 34;
constexpr uint8_t VkEnd = 35;
constexpr uint8_t VkHome = 36;
constexpr uint8_t VkDelete = 46;
constexpr uint8_t VkNumpad0 = 96;
constexpr uint8_t VkEquals = 187;
constexpr uint8_t VkMinus = 189;
constexpr uint8_t VkBackslash = 220;
constexpr uint8_t Vk(char Digit) { return static_cast<uint8_t>(Digit); }  // '0'..'9' are 48..57

// A key action locks every event key for this many ticks (a quarter of a second).
constexpr int32_t KeyActionDelay = 10;
// In a network game the delay is held above what one tick takes off, so no key ever acts.
constexpr int32_t NetworkKeyDelay = 20;

struct TEventRow {
  int32_t Number;  // the event's name in the code (core/instructor_event_states.h)
  const char* Name;
  uint8_t Key1;
  uint8_t Key2;
};

// Registered in this order; the position is the event's number everywhere.
constexpr TEventRow EventRows[] = {
    {EventStrelka, "strelka", Vk('1'), Vk('2')},
    {EventKsRock, "ks_rock", Vk('1'), Vk('3')},
    {EventRail1500, "rail_1500", Vk('1'), Vk('4')},
    {EventRail750, "rail_750", VkCtrl, Vk('4')},
    {EventVoltageDown, "V_KS_down", Vk('1'), Vk('5')},
    {EventVoltageUp, "V_KS_up", Vk('1'), Vk('6')},
    {EventAvto, "avto", Vk('1'), Vk('7')},
    {EventHuman, "human", Vk('1'), Vk('8')},
    {EventPuteec, "puteec", VkCtrl, Vk('8')},
    {EventWagon1500, "wagon_1500", Vk('1'), Vk('9')},
    {EventWagon750, "wagon_750", VkCtrl, Vk('9')},
    {EventYellowBoard, "yellow_board", Vk('1'), Vk('0')},
    {EventNachalo, "nachalo", Vk('1'), VkMinus},
    {EventKonec, "konec", Vk('1'), VkEquals},
    {EventPonab, "ponab", Vk('1'), VkBackslash},
    {EventNoSignal, "no_signal", 0, 0},
    {EventSignalRed, "signal_red", 0, 0},
    {EventSignalYellow, "signal_yellow", 0, 0},
    {EventSignalGreen, "signal_green", 0, 0},
    {EventEpk, "epk", Vk('2'), VkBackslash},
    {EventNoCode, "no_code", 0, 0},
    {EventCodeRed, "code_red", 0, 0},
    {EventCodeYellow, "code_yellow", 0, 0},
    {EventCodeGreen, "code_green", 0, 0},
    {EventKranOverPressure, "kran_over_pressure", Vk('3'), Vk('4')},
    {EventSlowLeak, "kran_slow_down_p", Vk('3'), Vk('5')},
    {EventQuickLeak, "kran_quick_down_p", Vk('3'), Vk('6')},
    {EventBrakeRelease, "brake_release", Vk('3'), Vk('7')},
    {EventEptDown, "ept_down", Vk('3'), Vk('8')},
    {EventBrakeWags, "brake_wags", Vk('3'), Vk('9')},
    {EventEndCock, "konc_kran", Vk('3'), Vk('0')},
    {EventLowBrakePressure, "low_brake_pressure", Vk('3'), VkMinus},
    {EventFogLess, "fog-", Vk('4'), Vk('6')},
    {EventFogMore, "fog+", Vk('4'), Vk('5')},
    {EventAdhesion, "adhesion", Vk('4'), Vk('7')},
    {EventPitchUp, "tolk_nz", Vk('4'), Vk('8')},
    {EventPitchDown, "tolk_vp", Vk('4'), Vk('9')},
    {EventTurn, "bok_tolk", Vk('4'), Vk('0')},
    {EventResetTraffic, "reset_traffic", Vk('5'), Vk('6')},
    {EventTrafficFaster, "traffic_speed+20", Vk('5'), Vk('7')},
    {EventTrafficSlower, "traffic_speed-20", Vk('5'), Vk('8')},
    {EventTrafIskrenie, "traf_iskrenie", Vk('5'), Vk('9')},
    {EventOncoming, "mvps_navstrechu", Vk('5'), Vk('0')},
    {EventTpDownUp, "td_prig_down_up", Vk('5'), VkMinus},
    {EventTpDown, "tp_down", Vk('5'), VkEquals},
    {EventTpUp, "tp_up", Vk('5'), VkBackslash},
    {EventPetarda, "petarda", Vk('6'), Vk('7')},
    {EventSignalistYellow, "signalist_yel_fl", Vk('6'), Vk('8')},
    {EventSignalistRed, "signalist_red_fl", Vk('6'), Vk('9')},
    {EventSignalistStop, "signalist_stop", Vk('6'), Vk('0')},
    {EventZaraza, "zaraza", Vk('6'), VkMinus},
    {EventPolzun, "polzun", Vk('6'), VkEquals},
    {EventPrivodSkor, "privod_skor", Vk('6'), VkBackslash},
    {EventUgolOgr, "ugol_ogr", Vk('7'), Vk('8')},
    {EventUgol, "ugol", Vk('7'), Vk('9')},
    {EventUgolSosed, "ugol_sosed", Vk('7'), Vk('0')},
    {EventEnterSignal, "enter_signal", Vk('7'), VkMinus},
    {EventExitSignal, "exit_signal", Vk('7'), VkEquals},
    {EventAbnormalSignal, "abnormal_signal", Vk('7'), VkBackslash},
    {EventTrainSparks, "poezd_iskren", Vk('8'), Vk('9')},
    {EventRainLess, "rain -", Vk('8'), Vk('0')},
    {EventRainMore, "rain +", Vk('8'), VkMinus},
    {EventPantograph1Burn, "tp1 propyl", Vk('8'), VkEquals},
    {EventPantograph2Burn, "tp2 propyl", Vk('8'), VkBackslash},
    {EventPerekosOpor, "perekos opor", Vk('9'), Vk('0')},
    {EventPriglasitelniy, "priglasitelniy", Vk('9'), VkMinus},
    {EventZnakSvistok, "znak_svistok", Vk('9'), VkEquals},
    {EventRunawayWagons, "runaway_wagons", Vk('9'), VkBackslash},
    {EventRemoveTraffic, "udalenie", Vk('0'), VkMinus},
    {EventBrakePipePlug, "probka_TM", Vk('0'), VkEquals},
};
static_assert(std::size(EventRows) == InstructorEventCount);

// Each row stands at the place its named number gives.
constexpr bool RowsInNumberOrder() {
  for (size_t i = 0; i < std::size(EventRows); ++i)
    if (EventRows[i].Number != static_cast<int32_t>(i) + 1) return false;
  return true;
}
static_assert(RowsInNumberOrder());

constexpr double ClearFogDistance = 2000.0;
constexpr double BurnThroughDistance = 2000.0;  // m run with a worn pantograph raised

bool Held(uint8_t Key) { return IsKeyPressed && IsKeyPressed(Key) != 0; }
bool BothHeld(uint8_t Key1, uint8_t Key2) { return Held(Key1) && Held(Key2); }

TShared<int8_t>& State(int32_t Number) { return InstructorEventState(Number); }

// The signal keys (2+3 .. 2+7) and the code keys (2+8 .. 2+=).
constexpr uint8_t SignalKeys[] = {Vk('3'), Vk('4'), Vk('5'), Vk('6'), Vk('7')};
constexpr uint8_t CodeKeys[] = {Vk('8'), Vk('9'), Vk('0'), VkMinus, VkEquals};

constexpr int32_t SignalKeySlot = InstructorEventCount + 1, CodeKeySlot = InstructorEventCount + 6;

// The press record of slot Slot (an event's number, or a signal or code key's slot); none for an
// event added beyond the table's 70.
TPairPress* PairSlot(int32_t Slot) {
  auto& presses = InstructorKeys.PairPresses;
  return Slot >= 1 && Slot < static_cast<int32_t>(presses.size()) ? &presses[static_cast<size_t>(Slot)] : nullptr;
}

// Notes the pair's press as it begins and ends its wait, as the process tick does for single keys.
void NotePairPress(int32_t Slot, uint8_t Key1, uint8_t Key2) {
  TPairPress* p = PairSlot(Slot);
  if (!p) return;
  const bool held = BothHeld(Key1, Key2);
  if (held && !p->Held) {
    p->Waiting = true;
    p->Age = 0;
  } else if (p->Waiting && ++p->Age >= PressWaitTicks) {
    p->Waiting = false;
  }
  p->Held = held;
}

void NotePairPresses() {
  for (int32_t i = 1; i <= std::min(World.InstructorEvents.Count(), InstructorEventCount); ++i) {
    const TInstructorEvent& e = World.InstructorEvents[i];
    if (e.Key1 != 0 && e.Key2 != 0) NotePairPress(i, e.Key1, e.Key2);
  }
  for (int32_t k = 0; k < 5; ++k) {
    NotePairPress(SignalKeySlot + k, Vk('2'), SignalKeys[k]);
    NotePairPress(CodeKeySlot + k, Vk('2'), CodeKeys[k]);
  }
}

// A pair acts when no key is locked and both keys are held, or were pressed together and let go
// while the keys were locked; then it locks them, and its press is spent.
bool KeyAction(int32_t Slot, uint8_t Key1, uint8_t Key2) {
  if (InstructorKeys.InstructorKeyDelay != 0) return false;
  TPairPress* p = PairSlot(Slot);
  if (!BothHeld(Key1, Key2) && !(p && p->Waiting)) return false;
  InstructorKeys.InstructorKeyDelay = KeyActionDelay;
  if (p) p->Waiting = false;
  return true;
}

// Sets the four consecutive events From..From+3: the one at On to 1 (none when On < 0), the
// others to 0.
void SetOneOfFour(int32_t From, int32_t On) {
  for (int32_t k = 0; k < 4; ++k) State(From + k) = k == On ? 1 : 0;
}

void StepCrossover() {
  const std::string& mark = World.Track1[Train.TrackPos].Radius;
  const bool onCrossover = (Cfg.Route == 1 && (mark == "1-2" || mark == "1+2")) ||
                           (Cfg.Route == 2 && (mark == "2-1" || mark == "2+1"));
  if (onCrossover) World.TrackCrossover = static_cast<uint8_t>(State(EventStrelka));
}

void StepToggles() {
  for (int32_t i = 1; i <= World.InstructorEvents.Count(); ++i) {
    TInstructorEvent& e = World.InstructorEvents[i];
    if (e.Key1 == 0 || e.Key2 == 0) continue;
    if (KeyAction(i, e.Key1, e.Key2)) {
      // 0 becomes 1; 1 and anything a reader stored above it become 0.
      e.State = e.State >= 1 ? 0 : static_cast<int8_t>(e.State + 1);
    }
  }
}

// Stage A also sets the voltage (the catenary type): the instructor's step is applied there.
void LowerContactVoltage() {
  TShared<double>& v = World.ContactVoltage;
  if (v > 10.0) {
    v -= 3.0;
  } else if (v > 0.0) {
    v -= 0.5;
  }
}

void RaiseContactVoltage() {
  TShared<double>& v = World.ContactVoltage;
  v += v > 10.0 ? 3.0 : 0.5;
}

void StepContactVoltage() {
  if (State(EventVoltageDown) == 1) {
    PostStageRequest(TStageQueue::A, LowerContactVoltage);
    State(EventVoltageDown) = 0;
  }
  if (State(EventVoltageUp) == 1) {
    PostStageRequest(TStageQueue::A, RaiseContactVoltage);
    State(EventVoltageUp) = 0;
  }
}

void StepSignalKeys() {
  // Forced aspects: none, red, yellow, green; 2+7 lifts the forcing. The first pair that acts
  // locks the others.
  for (int32_t k = 0; k < 5; ++k) {
    if (KeyAction(SignalKeySlot + k, Vk('2'), SignalKeys[k])) {
      SetOneOfFour(EventNoSignal, k < 4 ? k : -1);
      break;
    }
  }
  // Forced cab-signal codes: none, red-yellow, yellow, green; 2+= lifts the forcing.
  for (int32_t k = 0; k < 5; ++k) {
    if (KeyAction(CodeKeySlot + k, Vk('2'), CodeKeys[k])) {
      SetOneOfFour(EventNoCode, k < 4 ? k : -1);
      break;
    }
  }
}

// The weather's targets belong to stage A (the scenario's rain and fog set them there): the
// instructor's steps are applied at its start.
void FogLess() {
  TShared<double>& target = World.FogTarget;
  if (target < ClearFogDistance) target += 50.0;
}

void FogMore() {
  TShared<double>& target = World.FogTarget;
  if (target > 50.0) target -= 50.0;
}

void StepFogTarget() {
  if (State(EventFogLess) == 1) {
    PostStageRequest(TStageQueue::A, FogLess);
    State(EventFogLess) = 0;
  }
  if (State(EventFogMore) == 1) {
    PostStageRequest(TStageQueue::A, FogMore);
    State(EventFogMore) = 0;
  }
}

// The brake-pipe troubles stay on until switched off; a leak stops at an empty pipe. Stage B
// steps the same pressures, so each tick's change is applied at its start.
void LeakTrainPipe(float Step) {
  TShared<float>& pipe = Air.TrainAirDistributor.BrakePipe.Pressure;
  if (pipe > 0.0f) pipe = std::max(0.0f, pipe - Step);
}

void StepBrakePipe() {
  if (State(EventSlowLeak) == 1) PostStageRequest(TStageQueue::B, [] { LeakTrainPipe(0.005f); });
  if (State(EventQuickLeak) == 1) PostStageRequest(TStageQueue::B, [] { LeakTrainPipe(0.05f); });
  if (State(EventBrakeRelease) == 1)
    PostStageRequest(TStageQueue::B, [] { Air.TrainAirDistributor.BrakeCylinder.Pressure = 0.0f; });
}

void RainLess() {
  TShared<int16_t>& target = World.RainTarget;
  target = target > 0 ? static_cast<int16_t>(target - 40) : int16_t{0};
}

void RainMore() {
  TShared<int16_t>& target = World.RainTarget;
  if (target < 240) target = static_cast<int16_t>(target + 40);
}

void StepRainTarget() {
  if (State(EventRainLess) == 1) {
    PostStageRequest(TStageQueue::A, RainLess);
    State(EventRainLess) = 0;
  }
  if (State(EventRainMore) == 1) {
    PostStageRequest(TStageQueue::A, RainMore);
    State(EventRainMore) = 0;
  }
}

// The typed number as a fault id: an element id, or an air volume id for a leak. A number that
// is no such id (too many digits among them) adds nothing.
bool FaultIdFromText(const std::string& Text, uint8_t Kind, int32_t& Id) {
  int64_t n = 0;
  const char* end = Text.data() + Text.size();
  const auto [ptr, ec] = std::from_chars(Text.data(), end, n);
  if (ec != std::errc{} || ptr != end) return false;
  const int64_t limit = Kind == tkLeak ? MaxVolumeId : MaxElementId;
  if (n < 1 || n > limit) return false;
  Id = static_cast<int32_t>(n);
  return true;
}

// Home, Page Up, End or Page Down held: a break, short, earth fault or leak of the element or
// volume whose number is typed on the numpad meanwhile, added when the kind key is let go.
void StepFaultEntry() {
  TInstructorKeyState& k = InstructorKeys;
  const bool pageUp = Held(VkPageUp);
  const bool home = Held(VkHome);
  const bool end = Held(VkEnd);
  const bool pageDown = Held(VkPageDown);
  if (pageUp || home || end || pageDown) {
    // Tested in this order: the last held one wins.
    if (pageUp) k.FaultKindSelect = 1;
    if (home) k.FaultKindSelect = 10;
    if (end) k.FaultKindSelect = 2;
    if (pageDown) k.FaultKindSelect = 3;
    // Each press of a digit types it, however soon after the last (1100 is typed quickly); held,
    // it repeats once its countdown has run out.
    for (uint8_t d = 0; d < 10; ++d) {
      const bool held = Held(static_cast<uint8_t>(VkNumpad0 + d));
      const bool pressed = held && !k.FaultDigitHeld[d];
      k.FaultDigitHeld[d] = held;
      if (pressed || (held && k.FaultDigitDelay[d] == 0)) {
        k.FaultDigitDelay[d] = KeyActionDelay;
        k.FaultNumberText.push_back(static_cast<char>('0' + d));
      }
    }
  } else {
    if (!k.FaultNumberText.empty() && k.FaultKindSelect > 0) {
      const uint8_t kind = k.FaultKindSelect == 10 ? uint8_t{tkBreak} : k.FaultKindSelect;
      int32_t id = 0;
      if (FaultIdFromText(k.FaultNumberText, kind, id)) AddTrouble(id, kind, 0);
    }
    k.FaultKindSelect = 0;
    k.FaultNumberText.clear();
    k.FaultDigitHeld = {};
  }
  for (uint8_t& delay : k.FaultDigitDelay) {
    if (delay > 0) --delay;
  }
}

void StepResetKeys() {
  if (Held(VkDelete) && Held(VkCtrl)) {
    State(EventEptDown) = 0;
    LocoPrepareToRun();
  } else if (Held(VkDelete) && RunValues.MultiPlayer == 0 && World.NoTroubleReset == 0) {
    // The solver applies and clears faults on the same elements: cleared at the next solve.
    PostStageRequest(TStageQueue::B, ClearTroubles);
  }
}

void SetFogDistance() {
  if (SetFog) SetFog(World.Night == 1 ? 0x333333u : 0xAAAAAAu, 0.0, World.FogDistance);
}

void StepFog() {
  if (World.FogDistance < World.FogTarget) {
    World.FogDistance += 2.0;
    SetFogDistance();
    if (World.FogDistance >= ClearFogDistance && DeactiveFog) DeactiveFog();
  } else if (World.FogDistance > World.FogTarget) {
    World.FogDistance -= 2.0;
    SetFogDistance();
  }
}

// A worn pantograph burns through after 2000 m run raised, and drops. The traction step also
// writes the raise command, so the drop is applied at the start of stage B.
void WearPantograph(TShared<double>& RaiseCommand, float& Distance) {
  if (RaiseCommand <= 0.9) return;
  Distance += static_cast<float>(Train.SpeedMs / Run.TicksPerSecond);
  if (Distance > BurnThroughDistance) {
    TShared<double>* command = &RaiseCommand;
    PostStageRequest(TStageQueue::B, [command] { *command = -1.0; });
  }
}

void StepPantographWear() {
  if (State(EventPantograph1Burn) == 1) {
    TSection& s = Gear.Sections[1];
    WearPantograph(s.Pantograph1Target, s.Pantograph1Distance);
  }
  if (State(EventPantograph2Burn) == 1) {
    const int32_t count = Gear.Sections.Count();
    if (count > 1) {
      TSection& s = Gear.Sections[count];
      WearPantograph(s.Pantograph1Target, s.Pantograph1Distance);
    } else {
      TSection& s = Gear.Sections[1];
      WearPantograph(s.Pantograph2Target, s.Pantograph2Distance);
    }
  }
}

}  // namespace

void AddInstructorEvent(std::string_view Name, uint8_t Key1, uint8_t Key2) {
  TInstructorEvent& e = World.InstructorEvents.Append();
  e.Key1 = Key1;
  e.Key2 = Key2;
  e.State = 0;
  e.Name = Utf8Left(Name, 20);
}

void RegisterInstructorEvents() {
  for (const TEventRow& row : EventRows) AddInstructorEvent(row.Name, row.Key1, row.Key2);
}

void ProcessInstructorKeys() {
  TInstructorKeyState& k = InstructorKeys;
  StepCrossover();
  // The instructor's keys are locked in a network game (the ready-to-run preset and the fault
  // entry still work).
  if (RunValues.MultiPlayer) k.InstructorKeyDelay = NetworkKeyDelay;
  NotePairPresses();
  StepToggles();
  if (k.InstructorKeyDelay > 0) --k.InstructorKeyDelay;
  StepContactVoltage();
  StepSignalKeys();
  if (State(EventEndCock) == 1) {
    PostStageRequest(TStageQueue::B, [] { TrainEndCock().Position = 0; });
    State(EventEndCock) = 0;
  }
  StepFogTarget();
  StepBrakePipe();
  if (Train.SpeedKmh < 1.0) State(EventTrainSparks) = 0;
  std::erase_if(World.PlacedAhead, [](const TWorldState::TPlacedAhead& P) { return Train.Distance >= P.ReachedAt; });
  StepRainTarget();
  StepFaultEntry();
  StepResetKeys();
  StepFog();
  StepPantographWear();
}
