#include "tests/drivers/driver.h"

#include <algorithm>
#include <bitset>
#include <cctype>
#include <memory>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <utility>

#include "base/tessaroth_header.h"
#include "tests/drivers/drawn_cab.h"

namespace drivers {

namespace {

// The engine's virtual-key codes of the mouse buttons.
constexpr int32_t VkLeftButton = 0x01, VkRightButton = 0x02;
constexpr int VigilanceHoldTicks = 4;

std::atomic<TDriver*> Bound{nullptr};
// Used on the engine thread only: bound before the run, read by its steps.
TDrawnFrames Drawn;
// Whether frames are being recorded, and a count of the ticks before which they were.
bool Recording = false;
int64_t RecordedSerial = 0;

void Record(bool On) {
  Recording = On;
  ++RecordedSerial;
  if (Drawn.Record) Drawn.Record(On);
  if (On && Drawn.Clear) Drawn.Clear();
}

int32_t DriverKeyPressed(int32_t VirtualKey) {
  const TDriver* d = Bound.load(std::memory_order_acquire);
  return d != nullptr && d->KeyHeld(VirtualKey) ? 1 : 0;
}
void DriverMousePos(int32_t* X, int32_t* Y) {
  const TDriver* d = Bound.load(std::memory_order_acquire);
  int32_t x = 0, y = 0;
  if (d != nullptr) d->Cursor(&x, &y);
  if (X != nullptr) *X = x;
  if (Y != nullptr) *Y = y;
}
int32_t DriverLeftButton() {
  const TDriver* d = Bound.load(std::memory_order_acquire);
  return d != nullptr && d->ButtonHeld(TButton::Left) ? 1 : 0;
}
int32_t DriverRightButton() {
  const TDriver* d = Bound.load(std::memory_order_acquire);
  return d != nullptr && d->ButtonHeld(TButton::Right) ? 1 : 0;
}

}  // namespace

TDriver& TDriver::Hold(std::vector<uint8_t> Keys, int Ticks) {
  TStep s;
  s.Keys = std::move(Keys);
  s.Ticks = Ticks;
  Steps.push_back(std::move(s));
  return *this;
}

TDriver& TDriver::HoldUntil(std::vector<uint8_t> Keys, TState Reached, int MaxTicks, std::string What) {
  TStep s;
  s.Keys = std::move(Keys);
  s.Ticks = MaxTicks;
  s.Reached = std::move(Reached);
  s.What = std::move(What);
  Steps.push_back(std::move(s));
  return *this;
}

TDriver& TDriver::Click(int32_t X, int32_t Y, TButton Button, int Ticks) {
  TStep s;
  s.Ticks = Ticks;
  s.X = X;
  s.Y = Y;
  s.Button = Button;
  Steps.push_back(std::move(s));
  return *this;
}

TDriver& TDriver::ClickIf(int32_t X, int32_t Y, TButton Button, TState Only, int Ticks) {
  Click(X, Y, Button, Ticks);
  Steps.back().Only = std::move(Only);
  return *this;
}

TDriver& TDriver::HoldIf(std::vector<uint8_t> Keys, TState Only, int Ticks) {
  Hold(std::move(Keys), Ticks);
  Steps.back().Only = std::move(Only);
  return *this;
}

TDriver& TDriver::ClickEach(TPoints Points, TButton Button, int Ticks, int Gap) {
  TStep s;
  s.PointsOf = std::move(Points);
  s.Button = Button;
  s.ClickTicks = std::max(Ticks, 1);
  s.Gap = std::max(Gap, 0);
  Steps.push_back(std::move(s));
  return *this;
}

TDriver& TDriver::Look() {
  return Do([this] {
           Looking = true;
           Record(true);
         })
      .WaitUntil([] { return DrawnLog().find("frame ") != std::string::npos; }, 40, "a frame seen");
}

TDriver& TDriver::StopLooking() {
  return Do([this] {
    Looking = false;
    if (Drawn.Clear) Drawn.Clear();
    Record(false);
  });
}

void BindDrawnFrames(TDrawnFrames Frames) {
  Drawn = std::move(Frames);
  Recording = false;
  ++RecordedSerial;
}

std::string DrawnLog() { return Drawn.Log ? Drawn.Log() : std::string(); }
int64_t DrawnLogSerial() { return RecordedSerial; }

double DrawnAngleAt(int32_t X, int32_t Y) {
  double angle = std::numeric_limits<double>::quiet_NaN();
  if (!Drawn.Log) return angle;
  const std::string log = Drawn.Log();
  const size_t last = log.rfind("frame ");
  if (last == std::string::npos) return angle;
  std::istringstream frame(log.substr(last));
  for (std::string line; std::getline(frame, line);) {
    double x = 0, y = 0, w = 0, h = 0, a = 0;
    unsigned texture = 0;
    if (std::sscanf(line.c_str(), "DrawTexture2D %u %lf %lf %lf %lf %lf", &texture, &x, &y, &w, &h, &a) != 6) continue;
    if (X >= x && X < x + w && Y >= y && Y < y + h) angle = a;
  }
  return angle;
}

bool DrawnTrippedAt(int32_t X, int32_t Y) {
  if (!Drawn.Log || !Drawn.PictureFile) return false;
  const std::string log = Drawn.Log();
  const size_t last = log.rfind("frame ");
  if (last == std::string::npos) return false;
  std::istringstream frame(log.substr(last));
  unsigned shown = 0;
  for (std::string line; std::getline(frame, line);) {
    double x = 0, y = 0, w = 0, h = 0;
    unsigned texture = 0;
    if (std::sscanf(line.c_str(), "DrawTexture2D %u %lf %lf %lf %lf", &texture, &x, &y, &w, &h) != 5) continue;
    if (X >= x && X < x + w && Y >= y && Y < y + h) shown = texture;
  }
  std::string name = Drawn.PictureFile(shown);
  name = name.substr(name.find_last_of("\\/") + 1);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name == "azv2c.bmp" || name == "azv1a.bmp" || name == "azv2a.bmp" || name == "azv3a.bmp";
}

TDriver& TDriver::Do(std::function<void()> Action) {
  TStep s;
  s.Action = std::move(Action);
  Steps.push_back(std::move(s));
  return *this;
}

TDriver& TDriver::Mark(std::string Name) {
  TStep s;
  s.Mark = std::move(Name);
  Steps.push_back(std::move(s));
  return *this;
}

int64_t TDriver::MarkTick(const std::string& Name) const {
  for (const auto& [name, tick] : Marks)
    if (name == Name) return tick;
  return -1;
}

TDriver& TDriver::Vigilance(uint8_t Key, int Period) {
  VigilanceKey = Key;
  VigilancePeriod = Period;
  return *this;
}

TDriver& TDriver::Glance(int Period) {
  return Do([this, Period] { GlancePeriod = Period; });
}

TDriver& TDriver::Then(TPolicy P) {
  Policy = std::move(P);
  return *this;
}

TDriver& TDriver::WayBack(TState When, std::function<void(TDriver&)> Steps, int MaxTimes) {
  WayBackWhen = std::move(When);
  WayBackSteps = std::move(Steps);
  WayBackMax = MaxTimes;
  return *this;
}

void TDriver::Tick() {
  ++TickCount;
  if (Recording) ++RecordedSerial;  // a frame was drawn since the last tick, and recorded
  if (Finished() && Policy && WayBackWhen && WaysBack < WayBackMax && WayBackWhen()) {
    ++WaysBack;
    WayBackSteps(*this);
  }
  const TStep* current = nullptr;
  while (current == nullptr && (InStep || Next < Steps.size())) {
    TStep& s = Steps[Next];
    if (!InStep) {
      InStep = true;
      StepTicks = 0;
      if (s.Action) s.Action();
      if (!s.Mark.empty()) Marks.emplace_back(s.Mark, TickCount);
      s.Skipped = s.Only && !s.Only();
      if (s.PointsOf) {
        s.Points = s.PointsOf();
        s.Ticks = static_cast<int>(s.Points.size()) * (s.ClickTicks + s.Gap);
      }
    }
    bool done = StepTicks >= s.Ticks;
    if (s.Reached) {
      const bool reached = s.Reached();
      if (!reached && done) MissedStates.push_back(s.What);
      done = done || reached;
    }
    if (done) {
      InStep = false;
      ++Next;
      continue;
    }
    ++StepTicks;
    current = &s;
  }
  Publish(current);
  // The glance: the next frame recorded, read at the next tick, then the eyes back on the road.
  if (!Looking) {
    const bool glanceNext = GlancePeriod > 0 && (TickCount + 1) % GlancePeriod == 0;
    if (glanceNext != Recording) Record(glanceNext);
  }
}

void TDriver::Publish(const TStep* Step) {
  std::bitset<256> held;
  if (Step != nullptr) {
    if (!Step->Skipped)
      for (uint8_t k : Step->Keys) held.set(k);
  } else if (Policy)
    for (uint8_t k : Policy(TickCount)) held.set(k);
  if (VigilancePeriod > 0 && (TickCount - 1) % VigilancePeriod < VigilanceHoldTicks) held.set(VigilanceKey);
  uint8_t buttons = 0;
  if (Step != nullptr && Step->X >= 0 && !Step->Skipped) {
    X.store(Step->X, std::memory_order_relaxed);
    Y.store(Step->Y, std::memory_order_relaxed);
    buttons = static_cast<uint8_t>(Step->Button);
  }
  if (Step != nullptr && !Step->Points.empty()) {
    // The click under way: its point, the button held for its first ticks, then the gap.
    const int period = Step->ClickTicks + Step->Gap;
    const size_t k = static_cast<size_t>((StepTicks - 1) / period);
    if (k < Step->Points.size()) {
      X.store(Step->Points[k].first, std::memory_order_relaxed);
      Y.store(Step->Points[k].second, std::memory_order_relaxed);
      if ((StepTicks - 1) % period < Step->ClickTicks) buttons = static_cast<uint8_t>(Step->Button);
    }
  }
  if (buttons & static_cast<uint8_t>(TButton::Left)) held.set(VkLeftButton);
  if (buttons & static_cast<uint8_t>(TButton::Right)) held.set(VkRightButton);
  Buttons.store(buttons, std::memory_order_relaxed);
  for (size_t k = 0; k < Keys.size(); ++k)
    if (Keys[k].load(std::memory_order_relaxed) != held[k]) Keys[k].store(held[k], std::memory_order_relaxed);
}

bool TDriver::KeyHeld(int32_t VirtualKey) const {
  return VirtualKey >= 0 && VirtualKey < 256 && Keys[static_cast<size_t>(VirtualKey)].load(std::memory_order_relaxed) != 0;
}

void TDriver::Cursor(int32_t* CursorX, int32_t* CursorY) const {
  *CursorX = X.load(std::memory_order_relaxed);
  *CursorY = Y.load(std::memory_order_relaxed);
}

bool TDriver::ButtonHeld(TButton Button) const {
  return (Buttons.load(std::memory_order_relaxed) & static_cast<uint8_t>(Button)) != 0;
}

namespace {

constexpr int TicksPerSecond = 40;
// The driver's brake valve No. 395's handle moves a step every 0.175 s while its key is held: 0.6 s
// takes it the four steps from the train position to service, 0.2 s the two back to lap (one step
// leaves it at slow service, which goes on braking).
constexpr int ToServiceTicks = 24, BackToLapTicks = 8;
// The motor ammeter's gentle and high currents, A, for keeping the speed.
constexpr float GentleCurrent = 900.0f, HighCurrent = 1400.0f;
// Where the plan is clicked into and out of (screen pixels).
constexpr int32_t PlanX = 500, PlanY = 300;

}  // namespace

void OpenSignalsAndReadyToRun(TDriver& D) {
  D.Wait(80).Hold({'2', '6'}, 1).Wait(10).Hold({VkCtrl, VkDelete}, 1).Mark("ready to run");
}

void LocomotiveBrakeReleased(TDriver& D) { D.Press({VkLeftBracket}, TicksPerSecond); }

void ServiceReductionThenLap(TDriver& D, int ServiceSeconds) {
  // A quarter second first, as after any key the guide presses: the handle does not move while the
  // cab's repeat delay of the key before runs.
  D.Wait(10)
      .Hold({VkQuote}, ToServiceTicks)
      .Mark("service")
      .Wait(TicksPerSecond * ServiceSeconds)
      .Hold({VkSemicolon}, BackToLapTicks)
      .Mark("lap");
}

void CoupleTrainBrakePipe(TDriver& D, int32_t EndCockX, int32_t EndCockY, int ScrollTicks) {
  const auto shows = [EndCockX, EndCockY](bool Open) {
    return [EndCockX, EndCockY, Open] { return (DrawnAngleAt(EndCockX, EndCockY) == 0.0) == Open; };
  };
  D.Click(PlanX, PlanY, TButton::Right).Wait(15);  // out of the cab onto the plan
  if (ScrollTicks > 0) D.Hold({VkRight}, ScrollTicks).Wait(5);
  D.Look()
      .ClickIf(EndCockX, EndCockY, TButton::Left, shows(false)).Wait(15)  // the end cock, when closed
      .Look()
      .WaitUntil(shows(true), TicksPerSecond, "end cock shows open")
      .StopLooking()
      .Click(PlanX, PlanY, TButton::Right).Wait(15);  // back into the cab
}

void BrakesCutIn(TDriver& D) {
  D.Press({VkShift, 'L'}).Press({VkShift, 'N'}).Wait(20);
  LocomotiveBrakeReleased(D);
}

void PantographsUp(TDriver& D, TDriver::TState Up) {
  D.Press({VkShift, 'I'}).Press({VkShift, 'O'}).WaitUntil(std::move(Up), TicksPerSecond * 15, "pantographs up");
}

void PantographsUp(TDriver& D, int RiseSeconds) {
  D.Press({VkShift, 'I'}).Press({VkShift, 'O'}).Wait(TicksPerSecond * RiseSeconds);
}

void ReadyToMoveOff(TDriver& D, TDriver::TState BrakePipeCharged) {
  // Below its pressure switch traction is cut.
  D.WaitUntil(std::move(BrakePipeCharged), TicksPerSecond * 60, "brake pipe charged")
      .Press({'W'})
      .Hold({'Z'}, 4)
      .Wait(30);
}

TDriver::TPolicy KeepSpeedWithTheTapChanger(double LowKmh, double HighKmh, TDriver::TState MainSwitchOn,
                                            TDriver::TState TapAtZero, TReading SpeedKmh, TReading MotorCurrent,
                                            std::vector<uint8_t> SwitchOn, int SwitchOnTicks, int DecideTicks,
                                            uint8_t NotchKey, int NotchTicks) {
  // What was decided at the last look: the keys, the tick, and whether the main switch was off.
  struct TDecided {
    std::vector<uint8_t> Keys;
    int64_t Tick = 0;
    bool Off = false;
  };
  auto decided = std::make_shared<TDecided>();
  const int holdTicks = std::min(DecideTicks, TicksPerSecond);
  return [=](int64_t Tick) -> std::vector<uint8_t> {
    TDecided& d = *decided;
    if (Tick % DecideTicks == 0) {
      d = {{}, Tick, !MainSwitchOn()};
      const auto speed = SpeedKmh();
      const auto current = MotorCurrent();
      if (d.Off) d.Keys = TapAtZero() ? SwitchOn : std::vector<uint8_t>{'E'};
      else if (!speed || !current) d.Keys.clear();  // nothing seen: nothing done
      else if (*speed < LowKmh && *current < GentleCurrent) d.Keys = {NotchKey};
      else if (*speed > HighKmh || *current > HighCurrent) d.Keys = {'E'};
    }
    // Switch-on for the first ticks of every second and E until the next look while the switch is
    // off; the notch key for NotchTicks and E otherwise for at most a second.
    if (d.Off && d.Keys == SwitchOn) return Tick % TicksPerSecond < SwitchOnTicks ? d.Keys : std::vector<uint8_t>{};
    const bool notching = d.Keys.size() == 1 && d.Keys.front() == NotchKey;
    if (d.Off || Tick - d.Tick < (notching ? std::min(NotchTicks, holdTicks) : holdTicks)) return d.Keys;
    return {};
  };
}

void WaitStanding(TDriver& D) {
  D.WaitUntil([] { return DrawnStanding(DrawnParts()); }, TicksPerSecond * 150, "standing")
      .Mark("standing")
      .Wait(TicksPerSecond * 10);
}

void BindDriverInput(TDriver* Driver) {
  Bound.store(Driver, std::memory_order_release);
  // Written only when they change, so a running simulation thread that asks for keys never sees
  // them written.
  if (IsKeyPressed != DriverKeyPressed) IsKeyPressed = DriverKeyPressed;
  if (GetMousePos != DriverMousePos) GetMousePos = DriverMousePos;
  if (IsLeftMouseButtonPressed != DriverLeftButton) IsLeftMouseButtonPressed = DriverLeftButton;
  if (IsRightMouseButtonPressed != DriverRightButton) IsRightMouseButtonPressed = DriverRightButton;
}

}  // namespace drivers
