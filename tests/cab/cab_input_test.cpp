// The cab's keyboard on the test locomotive: sequences of held keys, state after the ticks.
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "cab_fixture.h"
#include "core/cab_controls.h"
#include "core/fault_tables.h"
#include "core/circuit_tables.h"
#include "core/view_state.h"
#include "devices/lpt_cab.h"
#include "devices/message_log.h"
#include "locos/vl82/vl82_console.h"
#include "world/scenario.h"

namespace cab_test {
namespace {

struct TStep {
  std::set<int32_t> Keys;
  int Ticks;
};

struct TKeyCase {
  const char* Name;
  std::function<void()> Before;
  std::vector<TStep> Steps;
  std::function<void()> Check;
};

const std::set<int32_t> None{};

class CabKeys : public CabRun {
 protected:
  // The texts of the column F9 draws beside the information lines.
  static std::vector<std::string> F9Column() {
    std::vector<std::string> texts;
    for (const std::string& line : Drawn("Text 330 ")) texts.push_back(line.substr(line.find(" s1 ") + 4));
    return texts;
  }

  void Run(const TKeyCase& C) {
    SCOPED_TRACE(C.Name);
    if (C.Before) C.Before();
    for (const TStep& s : C.Steps) {
      Input.Keys = s.Keys;
      Tick(s.Ticks);
    }
    Input.Keys.clear();
    C.Check();
  }
};

TEST_F(CabKeys, StartState) {
  // A free cursor at start, the 395 handle in train position (index 1 = position 2), valve 254 at 4.
  EXPECT_EQ(CabControls.CursorMode, 1);
  EXPECT_EQ(CabControls.Valve395Handle, 1);
  EXPECT_EQ(CabControls.Valve254Position, 4);
  EXPECT_EQ(View.ShowCabInterior, 1);
  Tick();
  EXPECT_EQ(CabControls.Valve395Position, 2);
  EXPECT_FALSE(Drawn("Poly c0000FF").empty());  // the cursor is drawn in the cab
  // The status line: frame rate and energy.
  EXPECT_FALSE(Drawn("Text 2 2 cFFFFFF al250 s0.75 FPS: 60  Эн.0кВт").empty());
}

TEST_F(CabKeys, FunctionKeysAndCountdowns) {
  const std::vector<TKeyCase> cases = {
      {"F1 toggles debug once per press: held 11 ticks", nullptr, {{{VkF(1)}, 11}},
       [] { EXPECT_EQ(View.DebugMode, 1); }},
      {"F1 held 40 ticks still toggles once", nullptr, {{{VkF(1)}, 40}}, [] { EXPECT_EQ(View.DebugMode, 1); }},
      {"F1 pressed twice toggles back", nullptr, {{{VkF(1)}, 6}, {None, 6}, {{VkF(1)}, 6}},
       [] { EXPECT_EQ(View.DebugMode, 0); }},
      {"F9 info", nullptr, {{{VkF(9)}, 1}}, [] { EXPECT_EQ(View.InfoMode, 1); }},
      {"F2 briefing", nullptr, {{{VkF(2)}, 1}}, [] { EXPECT_EQ(CabControls.BriefingShown, 1); }},
      {"F5 right after F1 does nothing", [] { Train.Crashed = 1; },
       {{{VkF(1)}, 1}, {{VkF(5)}, 9}}, [] { EXPECT_EQ(Train.Crashed, 1); }},
      {"F5 once the countdown has run out", [] { Train.Crashed = 1; },
       {{{VkF(1)}, 1}, {None, 10}, {{VkF(5)}, 1}}, [] { EXPECT_EQ(Train.Crashed, 0); }},
      {"F3 from the last sheet goes to none", nullptr, {{{VkF(3)}, 1}, {None, 10}, {{VkF(3)}, 1}},
       [] { EXPECT_EQ(CabControls.CurrentSheet, 0); }},
      {"F4 from none goes to the last sheet", nullptr, {{{VkF(4)}, 1}}, [] { EXPECT_EQ(CabControls.CurrentSheet, 1); }},
      {"F8: mouse look, view reset, back to the cab", [] { CabControls.CurrentPage = 2; },
       {{{VkF(8)}, 1}},
       [] {
         EXPECT_EQ(CabControls.CursorMode, 0);
         EXPECT_EQ(View.ViewAngleX, 495);
         EXPECT_EQ(View.ViewAngleY, -10);  // the test locomotive's default yaw
         EXPECT_EQ(CabControls.CurrentPage, 0);
       }},
      {"Tab: strip distance +500 and a forced row", nullptr, {{{VkTab}, 11}},
       [] {
         EXPECT_EQ(Strip.StripDistanceOffset, 1000);  // ticks 1 and 11
         EXPECT_EQ(Strip.StripForceRow, 1);
       }},
      {"Esc held toggles the dialog every 10 ticks", nullptr, {{{VkEscape}, 11}},
       [] { EXPECT_EQ(CabControls.QuitDialogState, 0); }},
      {"Esc once opens it", nullptr, {{{VkEscape}, 1}}, [] { EXPECT_EQ(CabControls.QuitDialogState, 1); }},
      {"Enter without the dialog does nothing", nullptr, {{{VkEnter}, 3}},
       [] {
         EXPECT_EQ(CabControls.QuitDialogState, 0);
         EXPECT_EQ(Input.Quits, 0);
       }},
      {"Esc then Enter quits", nullptr, {{{VkEscape}, 1}, {{VkEnter}, 1}},
       [] {
         EXPECT_EQ(CabControls.QuitDialogState, 2);
         EXPECT_EQ(Input.Quits, 1);
       }},
  };
  for (const TKeyCase& c : cases) {
    TearDown();
    SetUp();
    Run(c);
  }
}

TEST_F(CabKeys, F5RecoversFromAnAccident) {
  Train.Crashed = 1;
  Train.Derailed = 1;
  Obstacles.ObstaclePlaced = 1;
  Obstacles.ObstacleX = 50;
  for (const char* name : {"kamaz", "house"}) {
    TWorldObject o;
    o.Name = name;
    o.Z = 30;
    World.WorldObjects.push_back(o);
  }
  Gear.Sections[1].Pantograph1Target = -1;
  Gear.Sections[1].Pantograph1Distance = 300;
  InstructorEventState(68) = 1;
  Press(VkF(5));
  Tick(4);  // stage B applies the request
  EXPECT_EQ(Train.Crashed, 0);
  EXPECT_EQ(Train.Derailed, 0);
  EXPECT_EQ(Obstacles.ObstaclePlaced, 0);
  EXPECT_EQ(Obstacles.ObstacleX, 0);
  EXPECT_FLOAT_EQ(World.WorldObjects[0].Z, 10.0f);  // lowered by 20 m
  EXPECT_FLOAT_EQ(World.WorldObjects[1].Z, 30.0f);
  EXPECT_EQ(Gear.Sections[1].Pantograph1Target, 0.0);
  EXPECT_EQ(Gear.Sections[1].Pantograph1Distance, 0.0f);
  EXPECT_EQ(InstructorEventState(68), 0);
}

TEST_F(CabKeys, ClockFastForward) {
  const double before = ::Run.TimeOfDay;
  Input.Keys = {VkCtrl, VkUp};
  Tick(4);
  // 10 s a tick, plus the clock's own 0.1 s of the four ticks.
  EXPECT_NEAR(::Run.TimeOfDay - before, 40.1, 1e-6);
}

TEST_F(CabKeys, RandomFaultsByCandidateCount) {
  struct TCase {
    int Candidates;
    std::set<int32_t> Keys;
    int Ticks;
    int Troubles;
    int Delay0;  // 1: the first trouble acts at once
  };
  const TCase cases[] = {
      {3, {VkCtrl, VkInsert}, 1, 1, 1},   // now; Insert does not add a second one in the same tick
      {3, {VkCtrl, VkInsert}, 11, 2, 1},  // ticks 1 and 11
      {3, {VkInsert}, 1, 1, 0},
      {1, {VkInsert}, 1, 1, 0},
      {0, {VkCtrl, VkInsert}, 11, 0, 0},  // nothing but the countdown
  };
  for (const TCase& c : cases) {
    TearDown();
    SetUp();
    SCOPED_TRACE(c.Candidates);
    if (c.Candidates < 3) {
      Faults.FaultCandidates.Reset();
      if (c.Candidates == 1) AddFaultCandidate(2, 0);
    }
    const auto before = Faults.Troubles.Count();
    Input.Keys = c.Keys;
    Tick(c.Ticks);
    const auto troubles = Faults.Troubles.Snapshot();
    ASSERT_EQ(static_cast<int>(troubles.size()) - before, c.Troubles);
    if (c.Troubles > 0 && c.Delay0) {
      EXPECT_EQ(troubles.back().Delay, 0);
    }
    if (c.Candidates == 1) {
      EXPECT_EQ(troubles.back().Id, 2);
    }
  }
}

// The instructor's fault keys and F2 by the length of the press (40 ticks a second): a tap acts
// once, however short, and also when it comes within a countdown another key started; held, a key
// acts again at each end of its countdown (10 ticks for Insert, 11 for F2).
TEST_F(CabKeys, TapsActOnceByPressLength) {
  struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
    int Faults;    // troubles added
    int Now;       // of them acting at once (delay 0)
    int Briefing;  // F2's display at the end
  };
  const std::set<int32_t> ctrlInsert{VkCtrl, VkInsert}, insert{VkInsert}, f2{VkF(2)};
  const TCase cases[] = {
      {"Ctrl+Insert for one tick", {{ctrlInsert, 1}}, 1, 1, 0},
      {"Ctrl+Insert 0.1 s", {{ctrlInsert, 4}}, 1, 1, 0},
      {"Ctrl+Insert 0.2 s", {{ctrlInsert, 8}}, 1, 1, 0},
      {"Ctrl+Insert 0.3 s: held past its countdown", {{ctrlInsert, 12}}, 2, 2, 0},
      {"Ctrl+Insert 0.5 s: at 0 and 0.25 s", {{ctrlInsert, 20}}, 2, 2, 0},
      {"Ctrl+Insert a tick longer: at 0.5 s too", {{ctrlInsert, 21}}, 3, 3, 0},
      {"Ctrl+Insert 0.1 s right after F3 (its countdown)", {{{VkF(3)}, 1}, {ctrlInsert, 4}}, 1, 1, 0},
      {"Ctrl+Insert within the brake valve's countdown, Ctrl let go first",
       {{{VkQuote}, 1}, {ctrlInsert, 1}, {insert, 1}}, 1, 1, 0},
      {"Insert for one tick", {{insert, 1}}, 1, -1, 0},
      {"Insert 0.1 s within the brake valve's countdown", {{{VkQuote}, 1}, {insert, 4}}, 1, -1, 0},
      {"Insert 0.3 s", {{insert, 12}}, 2, -1, 0},
      {"F2 for one tick", {{f2, 1}}, 0, 0, 1},
      {"F2 0.1 s", {{f2, 4}}, 0, 0, 1},
      {"F2 0.25 s", {{f2, 10}}, 0, 0, 1},
      {"F2 0.3 s: held past its countdown, still once", {{f2, 12}}, 0, 0, 1},
      {"F2 pressed twice, 0.3 s each: back off", {{f2, 12}, {{}, 8}, {f2, 12}}, 0, 0, 0},
      {"F2 0.1 s right after F9 (their shared countdown)", {{{VkF(9)}, 1}, {f2, 4}}, 0, 0, 1},
  };
  for (const TCase& c : cases) {
    TearDown();
    SetUp();
    SCOPED_TRACE(c.Name);
    Scenario.BriefingLines = {"Поезд № 1"};
    for (const TStep& s : c.Steps) {
      Input.Keys = s.Keys;
      Tick(s.Ticks);
    }
    Input.Keys.clear();
    Tick(20);  // a waiting press has acted; nothing more comes
    EXPECT_EQ(WasDrawn("Text 5 0 c000000 al255 s0.75 Поезд № 1"), c.Briefing == 1);
    View.InfoMode = 1;  // the faults as F9 lists them
    Tick();
    const std::vector<std::string> column = F9Column();
    const auto events = std::find(column.begin(), column.end(), "События: нет");
    ASSERT_NE(events, column.end());
    // A line a fault under the header.
    const auto faults = std::distance(column.begin(), events) - 1;
    EXPECT_EQ(faults, c.Faults);
    if (c.Now >= 0) {
      const auto waiting = std::count_if(column.begin(), events, [](const std::string& l) { return l.ends_with(" с"); });
      EXPECT_EQ(faults - waiting, c.Now);
    }
    Scenario.BriefingLines.clear();
  }
}

// What the instructor set, as F9 draws it beside the information lines: the faults by kind and
// element, one still waiting with its seconds; the events switched on by name; Delete clears the
// faults from the list as from the locomotive.
TEST_F(CabKeys, F9ShowsWhatTheInstructorSet) {
  Faults.FaultCandidates.Reset();
  AddFaultCandidate(2, 0);
  Tick();
  EXPECT_TRUE(F9Column().empty());  // only with the information lines
  Press(VkF(9));
  Tick(12);
  EXPECT_EQ(F9Column(), (std::vector<std::string>{"Неисправности: нет", "События: нет"}));
  Input.Keys = {VkCtrl, VkInsert};
  Tick();
  Input.Keys = {'3', '9'};  // the cars' brakes drag
  Tick();
  Input.Keys.clear();
  Tick();
  EXPECT_EQ(F9Column(), (std::vector<std::string>{"Неисправности:", "разрыв 2", "События:", "brake_wags"}));
  Faults.Troubles.TakeAll();
  AddTrouble(7, tkLeak, 300);  // as Insert sets one: acting within its delay
  Tick();
  ASSERT_GE(F9Column().size(), 2u);
  EXPECT_TRUE(F9Column()[1] == "утечка 7 через 300 с" || F9Column()[1] == "утечка 7 через 299 с") << F9Column()[1];
  Input.Keys = {0x2E};  // Delete
  Tick(4);  // stage B clears them
  Input.Keys.clear();
  Tick();
  EXPECT_EQ(F9Column().front(), "Неисправности: нет");
}

TEST_F(CabKeys, BrakeValveKeys) {
  const std::vector<TKeyCase> cases = {
      {"] at 4 stays", nullptr, {{{VkCloseBracket}, 3}}, [] { EXPECT_EQ(CabControls.Valve254Position, 4); }},
      // '[' acts at ticks 1, 7, 13, 19, 25: 3, 2, 1, 0, -1; let go, -1 springs back to 0.
      {"[ held to -1", nullptr, {{{VkOpenBracket}, 25}}, [] { EXPECT_EQ(CabControls.Valve254Position, -1); }},
      {"[ released at -1", nullptr, {{{VkOpenBracket}, 25}, {None, 1}}, [] { EXPECT_EQ(CabControls.Valve254Position, 0); }},
      {"[ for 7 ticks", nullptr, {{{VkOpenBracket}, 7}}, [] { EXPECT_EQ(CabControls.Valve254Position, 2); }},
      {"Apps+- sets 1", nullptr, {{{VkApps, VkMinus}, 1}}, [] { EXPECT_EQ(CabControls.Valve254Position, 1); }},
      {"Apps+0 and Backspace: the later wins", nullptr, {{{VkApps, '0', VkBackspace}, 1}},
       [] { EXPECT_EQ(CabControls.Valve254Position, 4); }},
      // quote acts at ticks 1 and 8 (countdown 7): handle 1 -> 2 -> 3, position 4.
      {"quote held 8 ticks", nullptr, {{{VkQuote}, 8}},
       [] {
         EXPECT_EQ(CabControls.Valve395Handle, 3);
         EXPECT_EQ(CabControls.Valve395Position, 4);
       }},
      {"; to release", nullptr, {{{VkSemicolon}, 20}},
       [] {
         EXPECT_EQ(CabControls.Valve395Handle, 0);
         EXPECT_EQ(CabControls.Valve395Position, 1);
       }},
      {"Apps+7 is 5A", nullptr, {{{VkApps, '7'}, 1}}, [] { EXPECT_EQ(CabControls.Valve395Position, 50); }},
      {"Apps+9 is emergency", nullptr, {{{VkApps, '9'}, 1}},
       [] {
         EXPECT_EQ(CabControls.Valve395Handle, 6);
         EXPECT_EQ(CabControls.Valve395Position, 6);
       }},
      {"Z and M", nullptr, {{{'Z', 'M'}, 1}},
       [] {
         EXPECT_EQ(CabControls.VigilanceKeyZ, 1);
         EXPECT_EQ(CabControls.VigilanceKeyM, 1);
       }},
  };
  for (const TKeyCase& c : cases) {
    TearDown();
    SetUp();
    Run(c);
  }
}

// A press as short as one tick acts once, even when it falls within a running repeat countdown: it
// waits for the countdown; and a key the stages read stays down for more than a stage-B period.
TEST_F(CabKeys, ShortPressesActOnce) {
  const std::vector<TKeyCase> cases = {
      // The quote steps at tick 1 and sets the countdown (7); ';' at tick 2 waits for it.
      {"; tapped within the quote's countdown", nullptr, {{{VkQuote}, 1}, {{VkSemicolon}, 1}, {None, 12}},
       [] { EXPECT_EQ(CabControls.Valve395Handle, 1); }},
      {"quote tapped twice within its countdown: two steps", nullptr,
       {{{VkQuote}, 1}, {None, 2}, {{VkQuote}, 1}, {None, 12}}, [] { EXPECT_EQ(CabControls.Valve395Handle, 3); }},
      {"quote tapped once and waited on: one step", nullptr, {{{VkQuote}, 1}, {None, 30}},
       [] { EXPECT_EQ(CabControls.Valve395Handle, 2); }},
      {"] tapped within ['s countdown", nullptr, {{{VkOpenBracket}, 1}, {{VkCloseBracket}, 1}, {None, 12}},
       [] { EXPECT_EQ(CabControls.Valve254Position, 4); }},
      {"Z tapped for one tick is still down a stage-B period later", nullptr, {{{'Z'}, 1}, {None, 4}},
       [] { EXPECT_EQ(CabControls.VigilanceKeyZ, 1); }},
      {"and let go once its press has waited", nullptr, {{{'Z'}, 1}, {None, 12}},
       [] { EXPECT_EQ(CabControls.VigilanceKeyZ, 0); }},
  };
  for (const TKeyCase& c : cases) {
    TearDown();
    SetUp();
    Run(c);
  }
}

TEST_F(CabKeys, ScrollingStopsAtItsLimits) {
  struct TCase {
    int Page, Sheet;
    std::set<int32_t> Keys;
    int X, Y;
    int PageX, PageY, SheetX, SheetY;
  };
  // Room 800 x 1000: down to the first offset not above 768 + 20 - 1000 = -212, i.e. -220; its width
  // is below the screen's, so it never scrolls right. Plan 1200 wide: right to -180 (limit -166).
  // Sheet 1200 x 900: down to -120 (limit -112). The cursor at the bottom edge uses 768 + 10 - H.
  const TCase cases[] = {
      {2, 0, {VkDown, VkRight}, 512, 384, 0, -220, 0, 0},
      {1, 0, {VkRight}, 512, 384, -180, 0, 0, 0},
      {2, 0, {}, 512, 760, 0, -240, 0, 0},
      {2, 1, {VkDown}, 512, 384, 0, -220, 0, -120},  // a sheet over a page: both scroll
  };
  for (const TCase& c : cases) {
    TearDown();
    SetUp();
    CabControls.CurrentPage = c.Page;
    CabControls.CurrentSheet = c.Sheet;
    Input.X = c.X;
    Input.Y = c.Y;
    Input.Keys = c.Keys;
    Tick(30);
    EXPECT_EQ(Cab.WalkPages[c.Page].OffsetX, c.PageX);
    EXPECT_EQ(Cab.WalkPages[c.Page].OffsetY, c.PageY);
    if (c.Sheet) {
      EXPECT_EQ(Circuit.SchemePages[1].OffsetY, c.SheetY);
      EXPECT_EQ(Circuit.SchemePages[1].OffsetX, c.SheetX);
    }
    // And back to 0 on the left and top.
    Input.Keys = {VkUp, VkLeft};
    Input.Y = 384;
    Tick(30);
    EXPECT_EQ(Cab.WalkPages[c.Page].OffsetX, 0);
    EXPECT_EQ(Cab.WalkPages[c.Page].OffsetY, 0);
  }
}

TEST_F(CabKeys, CameraInTheCabAndOutside) {
  // Free cursor: the left key moves the eye 0.05 every 2 ticks up to 12.2 (and the cursor mode
  // then looks back once the eye is past 2.5).
  Input.Keys = {VkLeft};
  Tick(600);
  EXPECT_NEAR(View.EyeX, 12.2, 0.051);
  EXPECT_EQ(View.ViewAngleX, 315);
  Input.Keys = {VkDown};
  Tick();
  EXPECT_DOUBLE_EQ(View.EyeX, 0.25);  // 1024 / 768 is not wider than 1.5
  EXPECT_EQ(View.ViewAngleX, 135);
  // The free cursor at the left edge moves the eye 0.05 a tick up to 2.7; the right edge down to -1.5.
  Input.Keys.clear();
  Input.X = 0;
  Tick(80);
  EXPECT_NEAR(View.EyeX, 2.7, 0.051);
  Input.X = 1023;
  Tick(120);
  EXPECT_NEAR(View.EyeX, -1.5, 0.051);
  EXPECT_EQ(View.ViewAngleX, 315);  // leaning out of the other side looks back too
  Input.X = 512;
  // Mouse look only in mouse-look mode: the free cursor leaves the pitch alone.
  Input.Keys.clear();
  Input.Moving = true;
  Input.X = 100;
  Input.Y = 200;
  const int32_t pitch = View.ViewAngleY;
  Tick();
  EXPECT_EQ(View.ViewAngleY, pitch);
  CabControls.CursorMode = 0;
  Tick();
  EXPECT_EQ(View.ViewAngleX, 190);
  EXPECT_EQ(View.ViewAngleY, -20);
  CabControls.CurrentPage = 2;
  Input.X = 300;
  Tick();
  EXPECT_EQ(View.ViewAngleX, 190);
  // The outside view: eye out at (-2.5, y, 2.25); above 10 km/h back to the cab.
  Input.Moving = false;
  CabControls.CurrentPage = -1;
  Input.Keys = {VkLeft};
  Tick(3);  // ticks 1 and 3
  EXPECT_DOUBLE_EQ(View.EyeX, -2.5);
  EXPECT_NEAR(View.EyeY, 0.1, 1e-9);
  Input.Keys.clear();
  Sim.ConsoleSpeed = 18;  // km/h, as the console sets it
  Tick(3);
  EXPECT_EQ(CabControls.CurrentPage, 0);
  EXPECT_EQ(View.EyeX, 0.0);
}

// The panel stands in through the device seam.
int PanelStarts = 0, ConsoleOns = 0, ConsoleOffs = 0;
bool PanelReady = true;

class CabDevicesRun : public CabKeys {
 protected:
  void SetUp() override {
    CabKeys::SetUp();
    PanelStarts = ConsoleOns = ConsoleOffs = 0;
    PanelReady = true;
    CabDevices.StartPanel = [] {
      ++PanelStarts;
      return PanelReady;
    };
    CabDevices.ConsoleOn = [] {
      ++ConsoleOns;
      Vl82Console.ConsoleActive = 1;
    };
    CabDevices.ConsoleOff = [] { ++ConsoleOffs; };
    ResetMessageLog();
    for (auto& i : LptCab.LptInputs) i = 0;
  }
  void TearDown() override {
    ResetVl82Console();
    CabKeys::TearDown();
  }
};

TEST_F(CabDevicesRun, F6HeldStartsThePanelOnce) {
  Press(VkF(6), 100);
  EXPECT_EQ(PanelStarts, 1);
  EXPECT_EQ(CabControls.LptCabActive, 1);
  Press(VkF(6));  // a second press reuses the running panel
  EXPECT_EQ(PanelStarts, 1);
  Press(VkF(7));
  EXPECT_EQ(CabControls.LptCabActive, 0);
  Input.Keys = {VkCtrl};
  Press(VkF(6));
  EXPECT_EQ(View.ShowCabInterior, 0);  // Ctrl+F6 hides the cab interior
  EXPECT_EQ(PanelStarts, 2);
}

TEST_F(CabDevicesRun, F6WithoutAPanelSaysSoOncePerPress) {
  CabDevices.StartPanel = [] {
    ++PanelStarts;
    LptCab.LptReadyError = "Error! LPT port isn't ready!";
    return false;
  };
  Press(VkF(6), 50);
  Tick();
  Press(VkF(6), 50);
  EXPECT_EQ(CabControls.LptCabActive, 0);
  EXPECT_EQ(PanelStarts, 2);
  int logged = 0;
  for (const std::string& l : MessageLines())
    if (l.find("Error! LPT port isn't ready!") != std::string::npos) ++logged;
  EXPECT_EQ(logged, 2);
  // The keys still drive the valves: nothing was thrown to release.
  EXPECT_EQ(CabControls.Valve254Position, 4);
  EXPECT_EQ(CabControls.Valve395Handle, 1);
}

TEST_F(CabDevicesRun, PanelInputsSelectThe395Handle) {
  Press(VkF(6));
  ASSERT_EQ(CabControls.LptCabActive, 1);
  struct TCase {
    int In17, In21, In19, Handle;
  };
  // A combination outside the table (1,1,0 or a value other than 0/1) keeps the handle: start at 5.
  const TCase cases[] = {{0, 0, 0, 0}, {0, 0, 1, 1}, {0, 1, 0, 6}, {0, 1, 1, 5}, {1, 0, 0, 3},
                         {1, 0, 1, 2}, {1, 1, 1, 4}, {1, 1, 0, 5}, {2, 0, 0, 5}};
  for (const TCase& c : cases) {
    CabControls.Valve395Handle = 5;
    LptCab.LptInputs[17] = static_cast<uint8_t>(c.In17);
    LptCab.LptInputs[21] = static_cast<uint8_t>(c.In21);
    LptCab.LptInputs[19] = static_cast<uint8_t>(c.In19);
    Tick();
    EXPECT_EQ(CabControls.Valve395Handle, c.Handle) << c.In17 << c.In21 << c.In19;
  }
  // The panel holds valve 254 at 0 whatever the keys do, and drives the vigilance keys.
  Input.Keys = {VkCloseBracket, 'Z'};
  LptCab.LptInputs[33] = 1;
  Tick(3);
  EXPECT_EQ(CabControls.Valve254Position, 0);
  EXPECT_EQ(CabControls.VigilanceKeyZ, 0);
  EXPECT_EQ(CabControls.VigilanceKeyM, 1);
}

TEST_F(CabDevicesRun, ConsoleDrivesTheValvesFromItsFirstValidFrame) {
  Cfg.LocomotiveType = LocoVl82;
  Press(VkF(6), 20);
  EXPECT_EQ(ConsoleOns, 1);
  EXPECT_EQ(CabControls.LptCabActive, 0);
  Tick();
  // Before the first frame all bytes are 0: the handles stay where they were, and the keys still
  // move them.
  EXPECT_EQ(CabControls.Valve254Position, 4);
  EXPECT_EQ(CabControls.Valve395Handle, 1);
  Input.Keys = {VkQuote};
  Tick();
  Input.Keys.clear();
  EXPECT_EQ(CabControls.Valve395Handle, 2);
  struct TCase {
    uint8_t B5, B6;
    int V254, Handle;
  };
  const TCase cases[] = {
      {0x80 | 3, 7, 1, 6},  // bit 7 is a separate flag; 3 - 2 = 1; 7 - 1 = 6
      {1, 1, -1, 0},
      {0, 0, -1, 0},        // out of range: the last good values stay
      {7, 8, -1, 0},
      {6, 4, 4, 3},
  };
  for (const TCase& c : cases) {
    TConsoleBytes frame{};
    frame[5] = c.B5;
    frame[6] = c.B6;
    frame[10] = ConsoleMarker;
    AcceptConsoleFrame(frame);
    Tick();
    EXPECT_EQ(CabControls.Valve254Position, c.V254);
    EXPECT_EQ(CabControls.Valve395Handle, c.Handle);
  }
  Press(VkF(7), 5);
  EXPECT_EQ(ConsoleOffs, 1);
  EXPECT_EQ(Vl82Console.ConsoleActive, 0);
}

}  // namespace
}  // namespace cab_test
