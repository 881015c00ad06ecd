// Every key the README's driving steps tell the trainee to press and let go acts once for a press as
// short as one frame, at 60 and at 20 frames a second. The window hands a press to the process ticks
// whose times it covers, however many ticks a frame runs (and a press shorter than a tick to one): a
// press of one frame at 60 frames a second reaches one tick, at 20 two. Each model is driven from
// cold by its README steps on the sample world, the held keys held as the README says, every
// press-and-let-go key pressed for one frame only; after each press the one thing it does has
// happened, once: a switch one position, a valve handle one step, a notch.
#if defined(CABSIM_HEADLESS_ENGINE) && defined(CABSIM_SAMPLE_WORLD_TOOL)

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/air_tables.h"
#include "core/brake_valves.h"
#include "core/cab_controls.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "headless_fixture.h"
#include "locos/vl82/vl82_state.h"
#include "tests/drivers/driver.h"

namespace run_test {
namespace {

using drivers::TButton;
using drivers::TDriver;
using drivers::VkCtrl;
using drivers::VkDelete;
using drivers::VkLeftBracket;
using drivers::VkQuote;
using drivers::VkSemicolon;
using drivers::VkShift;

constexpr int Second = 40;  // ticks
constexpr int TickMs = 25;

// The fewest ticks a press one frame long is seen held: the ticks whose times it covers, at least
// one (engine/input_timeline.h).
int TicksOfOneFramePress(int Fps) { return std::max(1, 1000 / Fps / TickMs); }

// What a press does: the value it moves, and by how much one press moves it.
struct TPress {
  std::string What;
  std::vector<uint8_t> Keys;
  std::function<double()> Value;
  double Change;     // 0: the value rises, by what the press sets it to
  int Settle = 20;  // ticks after the press before its effect is looked at
  std::function<void()> Prepare = nullptr;  // before the press, where its effect would not show
};

int32_t SwitchPosition(int32_t Id) { return SwitchById(Id).Position; }

// The position of the control that the key steps (its hot key).
double HotKeyControl(uint8_t Key) {
  for (const TSwitch& s : Cab.Switches)
    if (s.HotKey == Key) return s.Position;
  return -100;
}

struct TModelCase {
  const char* Name;
  int32_t LocomotiveType;
  TLocoSlot Slot;
  void (*Drive)(TDriver& D, const std::function<void(const TPress&)>& Press);
};

struct TCase {
  TModelCase Model;
  int Fps;
};

// A switch the key steps up with Shift.
TPress ShiftUp(uint8_t Key) {
  return {std::string("Shift+") + static_cast<char>(Key), {VkShift, Key}, [Key] { return HotKeyControl(Key); }, 1};
}

TPress Control(std::string What, std::vector<uint8_t> Keys, int32_t Id, double Change, int Settle = 20) {
  return {std::move(What), std::move(Keys), [Id] { return SwitchPosition(Id); }, Change, Settle};
}

TPress CockOpened(int32_t Id) {
  return {"Shift+L", {VkShift, 'L'}, [Id] { return CockById(Id).Position; }, 1};
}

// Z answers the vigilance device: its countdown, run low first, starts afresh. (At a standstill it
// would not run; the run's regular answers come from M, the other vigilance key.)
TPress Vigilance() {
  return {"Z (vigilance)", {'Z'}, [] { return static_cast<double>(Safety.VigilanceTimer); }, 0, 4,
          [] { Safety.VigilanceTimer = 50; }};
}

TPress BrakeValveBackOneStep() {
  return {"; (brake valve No. 395 one step back)", {VkSemicolon}, [] { return CabControls.Valve395Handle.Load(); }, -1};
}

// The driver's brake valve to service (held), then one press back.
void ServiceThenBack(TDriver& D, const std::function<void(const TPress&)>& Press) {
  D.Hold({VkQuote}, 25).Wait(4 * Second);
  Press(BrakeValveBackOneStep());
}

// The ChS4 and the ChS4KVR: steps 1 to 7.
void Chs4Drive(TDriver& D, const std::function<void(const TPress&)>& Press) {
  drivers::OpenSignalsAndReadyToRun(D);
  D.Wait(20);
  drivers::CoupleTrainBrakePipe(D, 1010, 494);
  Press(CockOpened(9721));
  Press(ShiftUp('N'));
  D.Hold({VkLeftBracket}, Second).Wait(10);
  Press(ShiftUp('I'));
  Press(ShiftUp('O'));
  D.Wait(15 * Second);  // the tap changer runs down to zero (E does nothing in neutral)
  Press(ShiftUp('C'));
  Press(ShiftUp('R'));
  Press(ShiftUp('F'));
  Press(Control("Shift+P (main-switch control on)", {VkShift, 'P'}, 368, 1));
  Press({"Shift+P (switch-on: the main switch closes)", {VkShift, 'P'}, [] { return ElementById(6).Closed; }, 1,
         2 * Second});
  Press(Control("W (reverser forward)", {'W'}, 3401, -1));
  D.Wait(10 * Second);
  Press(Vigilance());
  Press(Control("E (controller to -2)", {'E'}, 34021, -2));
  ServiceThenBack(D, Press);
}

double Chs8Taps() { return Gear.Sections[1].TapPosition + Gear.Sections[2].TapPosition; }

// The ChS8: steps 1 to 8.
void Chs8Drive(TDriver& D, const std::function<void(const TPress&)>& Press) {
  drivers::OpenSignalsAndReadyToRun(D);
  D.Wait(20);
  drivers::CoupleTrainBrakePipe(D, 1016, 707);
  Press(CockOpened(9841));
  Press(ShiftUp('N'));
  D.Hold({VkLeftBracket}, Second).Wait(10);
  Press(ShiftUp('I'));
  Press(ShiftUp('O'));
  D.Wait(10 * Second);
  // Block 850 reset in both sections' cabinets.
  D.Click(500, 300, TButton::Right).Wait(15);
  for (const auto& [x, y] : {std::pair{770, 165}, std::pair{248, 560}})
    D.Click(x, y, TButton::Left).Wait(15).Click(272, 307, TButton::Left, 12).Wait(15).Click(500, 300, TButton::Right).Wait(15);
  D.Click(500, 300, TButton::Right).Wait(15);
  Press(ShiftUp('P'));
  D.Hold({'K'}, 6 * Second).Wait(10);
  Press(ShiftUp('R'));
  Press(ShiftUp('C'));
  D.Wait(20 * Second);
  Press(Control("W (reverser forward)", {'W'}, 34031, -1));
  Press(Vigilance());
  // One press, one position of both tap changers, in step.
  for (int notch = 0; notch < 3; ++notch) Press({"A (one notch)", {'A'}, Chs8Taps, 2, 4 * Second});
  Press(Control("E (controller to -2)", {'E'}, 340211, -2));
  D.Wait(10 * Second);
  ServiceThenBack(D, Press);
}

// The M62: steps 1 to 5.
void M62Drive(TDriver& D, const std::function<void(const TPress&)>& Press) {
  drivers::OpenSignalsAndReadyToRun(D);
  D.Wait(20);
  Press(CockOpened(1));
  Press(ShiftUp('P'));  // the fuel pump
  D.Wait(10 * Second).Hold({'K'}, 2 * Second).Wait(4 * Second);
  Press(ShiftUp('N'));
  Press({"W (reverser forward)", {'W'}, [] { return Gear.Bogies[1].Direction.Load(); }, 1});
  Press(Vigilance());
  D.Wait(30 * Second);
  for (int step = 0; step < 3; ++step)
    Press({"A (controller one position)", {'A'}, [] { return Gear.Sections[1].TapPosition.Load(); }, 1});
  D.Hold({'E'}, Second);
  ServiceThenBack(D, Press);
}

// The VL82: steps 1 to 7.
void Vl82Drive(TDriver& D, const std::function<void(const TPress&)>& Press) {
  drivers::OpenSignalsAndReadyToRun(D);
  D.Wait(20);
  drivers::CoupleTrainBrakePipe(D, 937, 682);
  Press(CockOpened(31));
  Press(ShiftUp('N'));
  Press(Vigilance());
  D.Hold({VkLeftBracket}, Second).Wait(10);
  Press(ShiftUp('U'));
  Press(ShiftUp('I'));
  Press(ShiftUp('O'));
  D.Wait(5 * Second);
  Press(ShiftUp('P'));
  Press(Control("W (reverser forward)", {'W'}, 340, 1));
  D.Hold({'K'}, 2 * Second).Wait(10);
  Press(ShiftUp('T'));
  D.Hold({'Y'}, 2 * Second).Wait(10);
  for (uint8_t key : {'F', 'R', 'C', 'J', '5'}) Press(ShiftUp(key));
  D.Wait(5 * Second);
  Press(Vigilance());
  for (int step = 0; step < 3; ++step)
    Press({"A (controller one position)", {'A'}, [] { return static_cast<double>(Vl82ControllerPosition()); }, 1,
           Second});
  D.Hold({'D'}, 2 * Second);
  ServiceThenBack(D, Press);
}

// The VL80t: steps 1 to 10.
void Vl80tDrive(TDriver& D, const std::function<void(const TPress&)>& Press) {
  drivers::OpenSignalsAndReadyToRun(D);
  D.Wait(20);
  for (uint8_t key : {'U', 'P', 'J', 'I', 'O'}) Press(ShiftUp(key));
  D.Wait(5 * Second).Hold({'K'}, Second).Wait(10);
  Press(ShiftUp('T'));
  D.Wait(5 * Second);
  for (uint8_t key : {'C', 'F', 'R', '6', 'Y'}) {
    Press(ShiftUp(key));
    D.Wait(2 * Second);
  }
  Press(CockOpened(31));
  Press(ShiftUp('N'));
  D.Hold({VkLeftBracket}, Second).Wait(20 * Second);
  Press(Control("W (reverser forward)", {'W'}, 1212, 1));
  Press(Vigilance());
  D.Hold({'A'}, 2 * Second).Wait(2 * Second);  // to 6, back to 5 when let go
  Press(Control("D once (to 4)", {'D'}, 1214, -1));
  Press(Control("A once (to 5)", {'A'}, 1214, 1));
  Press(Control("D back (to 4)", {'D'}, 1214, -1));
  D.Hold({'D'}, 2 * Second);
  ServiceThenBack(D, Press);
}

class ShortPress : public HeadlessRun, public ::testing::WithParamInterface<TCase> {};

TEST(ShortPressFrames, OneFrameIsOneTickAt60AndTwoAt20) {
  EXPECT_EQ(TicksOfOneFramePress(60), 1);
  EXPECT_EQ(TicksOfOneFramePress(20), 2);
}

TEST_P(ShortPress, EveryPressAndLetGoKeyActsOnce) {
  const TCase& c = GetParam();
  StartOnSample(c.Model.LocomotiveType, c.Model.Slot);
  const int frameTicks = TicksOfOneFramePress(c.Fps);
  TDriver d;
  d.Vigilance('M', 40 * 10);
  int looked = 0, pressed = 0;
  const auto press = [&](const TPress& p) {
    ++pressed;
    auto before = std::make_shared<double>(0.0);
    const TPress row = p;
    d.Wait(10)
        .Do([row, before] {
          if (row.Prepare) row.Prepare();
          *before = row.Value();
        })
        .Hold(row.Keys, frameTicks)
        .Wait(row.Settle)
        .Do([row, before, &looked] {
          ++looked;
          const double after = row.Value();
          if (row.Change == 0) {
            EXPECT_GT(after, *before) << row.What;
          } else {
            EXPECT_EQ(after - *before, row.Change) << row.What << ": " << *before << " -> " << after;
          }
        });
  };
  c.Model.Drive(d, press);
  DriveEngine(d, 40 * 60 * 6);
  EXPECT_TRUE(d.Finished());
  EXPECT_EQ(looked, pressed);
}

const TModelCase Models[] = {
    {"Chs4", 523, slChs4, Chs4Drive},    {"Chs4kvr", 524, slChs4kvr, Chs4Drive}, {"Chs8", 812, slChs8, Chs8Drive},
    {"M62", 1462, slM62, M62Drive},      {"Vl82", 882, slVl82, Vl82Drive},       {"Vl80t", 880, slVl80t, Vl80tDrive},
};

std::vector<TCase> Cases() {
  std::vector<TCase> cases;
  for (const TModelCase& m : Models)
    for (int fps : {60, 20}) cases.push_back({m, fps});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Models, ShortPress, ::testing::ValuesIn(Cases()), [](const auto& Info) {
  return std::string(Info.param.Model.Name) + "At" + std::to_string(Info.param.Fps);
});

}  // namespace
}  // namespace run_test

#endif
