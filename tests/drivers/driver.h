// A driver at the cab: a script of held keys and mouse clicks, each step lasting a number of ticks
// or until a state the run reaches (with a bound, so a run never waits forever), the vigilance key
// answered throughout, and after the script a policy that keeps the train going. Each model writes
// its drive once (chs4_driver.h, m62_driver.h); the whole runs on the headless engine, the
// real-time ThreadSanitizer rows and the hour benchmark play it through the program's own input
// entry points.
//
// `Tick` runs on the engine thread before each process tick: it moves the script on and publishes
// what is held. The keys and the mouse are read from any thread (the simulation thread asks for
// keys too), each value whole. A wait's state is read on the engine thread, so it reads only what
// that thread may read while the stages run (`TShared` fields, the engine thread's own state).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace drivers {

// Windows virtual-key codes the drivers press, besides letters and digits.
inline constexpr uint8_t VkShift = 0x10, VkCtrl = 0x11, VkDelete = 0x2E, VkRight = 0x27;
inline constexpr uint8_t VkSemicolon = 0xBA, VkLeftBracket = 0xDB, VkRightBracket = 0xDD, VkQuote = 0xDE;

enum class TButton : uint8_t { None = 0, Left = 1, Right = 2 };

class TDriver {
 public:
  using TState = std::function<bool()>;
  // After the script: the keys held at this tick (ticks counted from 1), on the engine thread.
  using TPolicy = std::function<std::vector<uint8_t>(int64_t Tick)>;

  // Keys held for Ticks ticks (no keys: the driver waits).
  TDriver& Hold(std::vector<uint8_t> Keys, int Ticks);
  TDriver& Wait(int Ticks) { return Hold({}, Ticks); }
  // Keys pressed and let go as the trainee's guide has it: held Ticks ticks (0.15 s unless given),
  // then a quarter second with nothing held.
  TDriver& Press(std::vector<uint8_t> Keys, int Ticks = 6) { return Hold(std::move(Keys), Ticks).Wait(10); }
  // Keys held until Reached (checked before each tick), at most MaxTicks; a state not reached by
  // then is recorded under What (`Missed`) and the script goes on.
  TDriver& HoldUntil(std::vector<uint8_t> Keys, TState Reached, int MaxTicks, std::string What);
  TDriver& WaitUntil(TState Reached, int MaxTicks, std::string What) {
    return HoldUntil({}, std::move(Reached), MaxTicks, std::move(What));
  }
  // The cursor at (X, Y) screen pixels with Button held for Ticks ticks, then released.
  TDriver& Click(int32_t X, int32_t Y, TButton Button, int Ticks = 1);
  // The same, only when Only holds as the step begins (read then, on the engine thread): else the
  // step's ticks pass with nothing held, as a driver who looked and saw nothing to do.
  TDriver& ClickIf(int32_t X, int32_t Y, TButton Button, TState Only, int Ticks = 1);
  // Keys held for Ticks ticks only when Only holds as the step begins; else the ticks pass.
  TDriver& HoldIf(std::vector<uint8_t> Keys, TState Only, int Ticks);
  // A click, as Click, at each point Points gives as the step begins (read on the engine thread),
  // one after the other, each followed by Gap ticks with nothing held; none: no tick passes, as a
  // driver who glanced at a page and saw nothing to click there.
  using TPoints = std::function<std::vector<std::pair<int32_t, int32_t>>()>;
  TDriver& ClickEach(TPoints Points, TButton Button, int Ticks, int Gap);
  // Runs Action once on the engine thread when the script reaches it, taking no tick (the driver
  // turning his eyes on or off, or a test's look at the run).
  TDriver& Do(std::function<void()> Action);
  // From here until StopLooking the frames drawn are kept, so that DrawnAngleAt reads what the
  // screen shows; waits until a frame has been drawn (at most a second).
  TDriver& Look();
  TDriver& StopLooking();
  // Names this point of the script: MarkTick gives the tick at which the script reached it.
  TDriver& Mark(std::string Name);
  // Key pressed for four ticks every Period ticks over the whole run, script and policy alike (four,
  // so that a stage-B step sees it), as a driver answers the vigilance alarm.
  TDriver& Vigilance(uint8_t Key, int Period);
  // From here on a glance at the cab every Period ticks (every second unless set): the frame drawn
  // before each such tick is recorded, and what the waits and the policy read of the cab
  // (drawn_cab.h) is that frame until the next glance. 0: no glances (only Look records). A step
  // of the script, taking no tick: it holds from where the script reaches it.
  TDriver& Glance(int Period);
  // The keys held once the script is done, for as long as the run goes on.
  TDriver& Then(TPolicy Policy);
  // A way back while the policy drives: whenever When holds (read before each tick on the engine
  // thread, from what the driver last saw), Steps appends the steps of the way back to the script,
  // which plays them before the policy drives again. At most MaxTimes over the run.
  TDriver& WayBack(TState When, std::function<void(TDriver&)> Steps, int MaxTimes = 20);
  // How many times a way back was taken.
  int WaysBackTaken() const { return WaysBack; }

  // Engine thread, before each process tick.
  void Tick();
  // The script is done (a policy may still be driving).
  bool Finished() const { return Next >= Steps.size() && !InStep; }
  int64_t Ticks() const { return TickCount; }
  // The waits whose state was not reached within their bound, in order.
  const std::vector<std::string>& Missed() const { return MissedStates; }
  // The tick (counted from 1) before which the script reached the mark Name; -1: not yet.
  int64_t MarkTick(const std::string& Name) const;
  // The mark Name was reached by the last Tick: what the run shows now is the state there.
  bool ReachedNow(const std::string& Name) const { return MarkTick(Name) == TickCount; }

  // Any thread.
  bool KeyHeld(int32_t VirtualKey) const;
  void Cursor(int32_t* X, int32_t* Y) const;
  bool ButtonHeld(TButton Button) const;

 private:
  struct TStep {
    std::vector<uint8_t> Keys;
    int Ticks = 0;    // a timed step's length; a wait's bound
    TState Reached;   // empty: timed
    std::string What;
    int32_t X = -1, Y = -1;  // the cursor, -1: left where it is
    TButton Button = TButton::None;
    TState Only;  // a click's condition, read as the step begins
    bool Skipped = false;
    TPoints PointsOf;  // ClickEach: read as the step begins into Points
    std::vector<std::pair<int32_t, int32_t>> Points;
    int ClickTicks = 0, Gap = 0;
    std::function<void()> Action;
    std::string Mark;
  };
  void Publish(const TStep* Step);

  std::vector<TStep> Steps;
  size_t Next = 0;
  bool InStep = false;
  int StepTicks = 0;  // ticks the current step has run
  int64_t TickCount = 0;
  uint8_t VigilanceKey = 0;
  int VigilancePeriod = 0;
  int GlancePeriod = 40;
  bool Looking = false;  // between Look and StopLooking
  TPolicy Policy;
  TState WayBackWhen;
  std::function<void(TDriver&)> WayBackSteps;
  int WayBackMax = 0;
  int WaysBack = 0;
  std::vector<std::string> MissedStates;
  std::vector<std::pair<std::string, int64_t>> Marks;

  std::array<std::atomic<uint8_t>, 256> Keys{};
  // The cursor starts in the middle of the 1024 x 768 screen of every driven run, away from the
  // edges where the view turns.
  std::atomic<int32_t> X{512}, Y{384};
  std::atomic<uint8_t> Buttons{0};
};

// What the screen shows, for a driver who decides by looking: the engine's record of the draw calls
// of the frames (the headless engine's draw log), one line a call. Bound by the run that draws;
// unbound, nothing is seen.
struct TDrawnFrames {
  std::function<void(bool)> Record;  // recording on or off
  std::function<std::string()> Log;  // recorded since the last Clear
  std::function<void()> Clear;
  std::function<std::string(uint32_t)> PictureFile;  // the file a picture handle shows ("": unknown)
};
void BindDrawnFrames(TDrawnFrames Frames);
// The degrees by which the picture drawn last over the screen point (X, Y) in the latest recorded
// frame is turned (a cock's handle: 0 along the pipe, open); NaN: no such picture, or nothing seen.
double DrawnAngleAt(int32_t X, int32_t Y);
// The breaker drawn at the screen point (X, Y) in the latest recorded frame shows itself tripped:
// the picture drawn last there is the tripped mark laid over a handle that stays on, or a breaker's
// handle drawn down.
bool DrawnTrippedAt(int32_t X, int32_t Y);
// The draw log the driver sees ("" unbound), and a number that changes whenever a frame may have
// been recorded into it since it was last asked (what is read of it may be kept until then).
std::string DrawnLog();
int64_t DrawnLogSerial();

// Phases every model's drive shares (the cab's common keys and the instructor's).
// The instructor opens the signals ahead and makes the locomotive ready to run (mark "ready to
// run"), a little after the start.
void OpenSignalsAndReadyToRun(TDriver& D);
// The locomotive's brake valve No. 254's key held a second, down to its release position; let go,
// it springs back to the train position.
void LocomotiveBrakeReleased(TDriver& D);
// The driver's brake valve No. 395 by its keys: the quote key held 0.6 s, four steps from the
// train position to service (mark "service"), kept there for ServiceSeconds, then `;` held 0.2 s
// back to lap (mark "lap").
void ServiceReductionThenLap(TDriver& D, int ServiceSeconds);
// The train's brake pipe coupled: the plan opened (scrolled right for ScrollTicks ticks where the
// cock lies beyond the screen), the end cock at (EndCockX, EndCockY) looked at and clicked only
// when its handle is drawn across the pipe (closed), until it shows open, back into the cab.
void CoupleTrainBrakePipe(TDriver& D, int32_t EndCockX, int32_t EndCockY, int ScrollTicks = 0);
// Shift+L (the driver's brake valve cut in) and Shift+N (the safety device's key on) pressed,
// then the locomotive's brake valve to release.
void BrakesCutIn(TDriver& D);
// Shift+I and Shift+O (the pantograph switches) pressed, then until Up (what the cab shows of the
// line's voltage).
void PantographsUp(TDriver& D, TDriver::TState Up);
// The same where the cab shows nothing of the pantographs until the main switch closes: RiseSeconds
// waited after the switches, as the trainee's guide says.
void PantographsUp(TDriver& D, int RiseSeconds);
// The pantographs rise in about five seconds: the guide's wait for them where the cab shows nothing
// (the line's voltmeter reads only behind the main switch).
inline constexpr int PantographRiseSeconds = 6;
// Waits until BrakePipeCharged (as its gauge shows it), W pressed (the reverser forward), then the
// vigilance key before moving off.
void ReadyToMoveOff(TDriver& D, TDriver::TState BrakePipeCharged);
// A reading of the cab (a gauge, the speed recorder); nullopt: not seen.
using TReading = std::function<std::optional<double>()>;
// After a script, for a model with a tap changer: the speed (SpeedKmh) kept between LowKmh and
// HighKmh with the controller, decided every DecideTicks ticks from what the driver reads then:
// NotchKey (held NotchTicks, at most a second) while motor 1's current (MotorCurrent) is below
// 900 A, E above HighKmh or 1,400 A for at most a second, else nothing; while MainSwitchOn says the
// main switch is off, E until TapAtZero, then the keys SwitchOn for the first SwitchOnTicks ticks of
// every second.
TDriver::TPolicy KeepSpeedWithTheTapChanger(double LowKmh, double HighKmh, TDriver::TState MainSwitchOn,
                                            TDriver::TState TapAtZero, TReading SpeedKmh, TReading MotorCurrent,
                                            std::vector<uint8_t> SwitchOn, int SwitchOnTicks, int DecideTicks,
                                            uint8_t NotchKey = 'Q', int NotchTicks = 40);
// How often a driver keeping the speed over a long run looks at the cab: every ten seconds.
inline constexpr int KeepSpeedLookTicks = 40 * 10;
// Waits until the speed recorder's needle rests at zero (mark "standing"), then ten seconds more.
void WaitStanding(TDriver& D);

// Points the program's input entry points (IsKeyPressed, GetMousePos, the mouse buttons) at Driver;
// nullptr: nothing held. The first call comes before the simulation thread starts; later ones may
// change the driver while it runs (the driver is one pointer, read whole).
void BindDriverInput(TDriver* Driver);

}  // namespace drivers
