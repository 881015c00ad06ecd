// The cab mouse and the cab buttons on the test locomotive's pages. Page 2 (the machine room) is
// not scrolled, so its items' screen boxes are their page positions: push buttons at (100, 100) and
// (200, 100), the stepping control at (300, 100), the rotary one at (400, 100), all 40 x 40; the
// hand brake at (100, 300), 50 x 60; the lamp indicator at (200, 300), 30 x 30; the door
// (500, 300)-(600, 500), hinge at the right; the air valve at (300, 300), 30 x 20; terminals at
// (700, 100) and (700, 200) with radius 8; the jumper buttons at the screen's top left, 32 x 24
// and 48 x 24.
#include <gtest/gtest.h>

#include "cab_fixture.h"
#include "core/breakers.h"
#include "core/cab_boxes.h"
#include "cab/cab_pages.h"
#include "core/cab_controls.h"
#include "core/circuit_tables.h"

namespace cab_test {
namespace {

class CabMouse : public CabRun {
 protected:
  void OnRoom() {
    CabControls.CurrentPage = 2;
    Settle();
  }
};

TEST_F(CabMouse, PagesAndHotSpots) {
  // From the cab into the plan through its hot spot (100, 100)-(200, 200), then into the room.
  ClickAt(150, 150);
  EXPECT_EQ(CabControls.CurrentPage, 1);
  Settle();
  ClickAt(350, 150);
  EXPECT_EQ(CabControls.CurrentPage, 2);
  // A right click goes up a page, then back to the cab.
  Settle();
  Input.Right = true;
  Tick();
  Input.Right = false;
  EXPECT_EQ(CabControls.CurrentPage, 1);
  Settle();
  Input.Right = true;
  Tick();
  Input.Right = false;
  EXPECT_EQ(CabControls.CurrentPage, 0);

  // The cascade: a page whose parent was just entered and whose hot spot holds the cursor is
  // entered in the same tick.
  Settle();
  Cab.WalkPages[2].HotX1 = 120;
  Cab.WalkPages[2].HotY1 = 120;
  Cab.WalkPages[2].HotX2 = 180;
  Cab.WalkPages[2].HotY2 = 180;
  ClickAt(150, 150);
  EXPECT_EQ(CabControls.CurrentPage, 2);

  // Entering the plan with a click that also lies in the return area goes straight back.
  CabControls.CurrentPage = 0;
  Settle();
  CabControls.ReturnToCabArea = {100, 100, 200, 200};
  Cab.WalkPages[2].HotX1 = 300;
  ClickAt(110, 110);
  EXPECT_EQ(CabControls.CurrentPage, 0);
}

TEST_F(CabMouse, StepOutOnlyBelowTenKmh) {
  CabControls.CurrentPage = 1;
  Settle();
  Sim.ConsoleSpeed = 11;  // km/h
  Tick(2);
  ClickAt(200, 540);
  EXPECT_EQ(CabControls.CurrentPage, 1);
  Train.Velocity = 0.0;
  Train.SpeedKmh = 0.0;
  Settle();
  ClickAt(200, 540);
  EXPECT_EQ(CabControls.CurrentPage, -1);
  // The right click comes back to the plan with the eye inside.
  Settle();
  Input.Right = true;
  Tick();
  EXPECT_EQ(CabControls.CurrentPage, 1);
  EXPECT_EQ(View.EyeX, 0.0);
}

TEST_F(CabMouse, RightClickOpensThePlanAndDecidesTheWorldBehind) {
  for (int fps : {60, 61}) {
    CabControls.CurrentPage = 0;
    CabControls.CurrentSheet = 1;
    CabControls.BriefingShown = 1;
    Input.Fps = fps;
    Settle();
    Input.Right = true;
    Tick();
    Input.Right = false;
    EXPECT_EQ(CabControls.CurrentPage, 1);
    EXPECT_EQ(CabControls.CurrentSheet, 0);
    EXPECT_EQ(CabControls.BriefingShown, 0);
    EXPECT_EQ(View.DrawWorldBehindPages, fps > 60 ? 1 : 0);
  }
}

TEST_F(CabMouse, DoorOpensWholeAndClosesByItsStrip) {
  OnRoom();
  ClickAt(550, 400);
  EXPECT_EQ(Cab.Doors[1].Closed, 0);
  Tick(4);  // the interlock follows in stage B
  EXPECT_EQ(ElementById(ElementDoor).Closed, 0);
  Settle();
  ClickAt(550, 400);  // an open door is only its 20-pixel strip at the hinge: 580..600
  EXPECT_EQ(Cab.Doors[1].Closed, 0);
  Settle();
  ClickAt(590, 400);
  EXPECT_EQ(Cab.Doors[1].Closed, 1);
}

TEST_F(CabMouse, AClickStepDisablesTheLaterOnes) {
  OnRoom();
  // The door moved over the stepping control: the click toggles the door only.
  TDoor& d = Cab.Doors[1];
  d.X1 = 290, d.Y1 = 90, d.X2 = 360, d.Y2 = 150;
  d.HingeSide = 0;  // open, the strip 290..310 still covers the control's left edge
  ClickAt(305, 120);
  EXPECT_EQ(d.Closed, 0);
  EXPECT_EQ(SwitchById(Stepping).Position, 0);
  // Held, the click repeats every 10 ticks: ticks 1 and 11 toggle it back.
  Settle();
  Input.X = 305, Input.Y = 120, Input.Left = true;
  Tick(11);
  Input.Left = false;
  EXPECT_EQ(d.Closed, 0);
  EXPECT_EQ(SwitchById(Stepping).Position, 0);
}

TEST_F(CabMouse, ControlsHandBrakeIndicatorAndValve) {
  OnRoom();
  ClickAt(320, 120);
  EXPECT_EQ(SwitchById(Stepping).Position, 1);
  // Position 3 has no picture: no box, the click does nothing.
  SwitchById(Stepping).Position = 3;
  Settle();
  ClickAt(320, 120);
  EXPECT_EQ(SwitchById(Stepping).Position, 3);

  Settle();
  ClickAt(120, 330);
  EXPECT_EQ(Gear.HandBrakes[1].Applied, 1);

  // Both forcings allowed: 0 -> 1 -> 2 -> 0, and the element is operated by hand.
  for (int expected : {1, 2, 0}) {
    Settle();
    ClickAt(215, 315);
    EXPECT_EQ(Cab.Indicators[1].UserState, expected);
  }
  Tick(4);
  EXPECT_EQ(ElementById(ElementLamp).Manual, 1);
  // Not while the jumper tool is in use.
  CabInput.JumperMode = 1;
  Settle();
  ClickAt(215, 315);
  EXPECT_EQ(Cab.Indicators[1].UserState, 0);
  CabInput.JumperMode = 0;

  // The valve is held open while the button stays down over it.
  Input.X = 315, Input.Y = 310, Input.Left = true;
  Tick();
  EXPECT_EQ(Air.AirPipes[1].Manual, 1);
  Input.Left = false;
  Tick();
  EXPECT_EQ(Air.AirPipes[1].Manual, 0);
}

TEST_F(CabMouse, FireIsPutOutOnThePlan) {
  CabControls.CurrentPage = 1;
  Cab.Machines[1].FireState = 1;
  Settle();
  Input.X = 750, Input.Y = 350, Input.Left = true;
  Tick();
  Input.Left = false;
  Tick(45);  // stage A takes the request within a second
  EXPECT_EQ(Cab.Machines[1].FireState, 2);
}

// The tool's changes reach the table through stage B (every fourth tick): a row that changes the
// table holds its input four ticks.
TEST_F(CabMouse, JumperToolStateMachine) {
  OnRoom();
  struct TAction {
    const char* What;
    int X, Y;
    bool Left;
    int Ticks;
    int Mode, Count, To;  // To: ToTerminal of the last jumper, -1 not checked
  };
  const TAction actions[] = {
      {"arm with the add button", 10, 10, true, 1, 1, 0, -1},
      {"release", 10, 10, false, 11, 1, 0, -1},
      {"press on terminal 1", 700, 100, true, 4, 2, 1, 0},
      {"drag to terminal 2 and let go", 705, 205, false, 11, 0, 1, 2},
      {"arm again", 10, 10, true, 1, 1, 1, -1},
      {"release", 10, 10, false, 11, 1, 1, -1},
      {"press on terminal 2", 692, 208, true, 4, 2, 2, 0},
      {"let go away from every terminal: dropped", 600, 600, false, 11, 0, 1, 2},
      {"arm", 10, 10, true, 1, 1, 1, -1},
      {"release", 10, 10, false, 11, 1, 1, -1},
      {"disarm with the add button", 10, 10, true, 1, 0, 1, -1},
      {"release", 10, 10, false, 11, 0, 1, -1},
      {"remove button: the last jumper goes", 40, 10, true, 4, 0, 0, -1},
  };
  for (const TAction& a : actions) {
    SCOPED_TRACE(a.What);
    Input.X = a.X, Input.Y = a.Y, Input.Left = a.Left;
    Tick(a.Ticks);
    EXPECT_EQ(CabInput.JumperMode, a.Mode);
    EXPECT_EQ(Cab.Jumpers.Count(), a.Count);
    if (a.To >= 0) {
      EXPECT_EQ(Cab.Jumpers[Cab.Jumpers.Count()].ToTerminal, a.To);
    }
  }
  Input.Left = false;
  Settle();

  // The last jumper on another page: the button shows that page, a second use removes it.
  AddJumper(1, 2, 2);
  CabControls.CurrentPage = 1;
  ClickAt(40, 10);
  EXPECT_EQ(CabControls.CurrentPage, 2);
  EXPECT_EQ(Cab.Jumpers.Count(), 1);
  Settle();
  ClickAt(40, 10);
  Tick(4);
  EXPECT_EQ(Cab.Jumpers.Count(), 0);

  // A 31st jumper is refused and the 30 stay as they were.
  Settle();
  for (int i = 0; i < 30; ++i) AddJumper(1, 2, 2);
  ClickAt(10, 10);
  Input.X = 700, Input.Y = 100, Input.Left = true;
  Tick();
  Input.Left = false;
  EXPECT_EQ(Cab.Jumpers.Count(), 30);
  EXPECT_EQ(CabInput.JumperMode, 1);
  EXPECT_EQ(Cab.Jumpers[30].ToTerminal, 2);
}

TEST_F(CabMouse, ButtonsByMouseKeyAndPanel) {
  OnRoom();
  struct TCase {
    int Id;
    bool MouseOver, Left, Key, Panel;
    int Position;
  };
  const TCase cases[] = {
      {PushPlain, true, true, false, false, 1},
      {PushPlain, true, false, false, false, 0},
      {PushPlain, false, true, false, false, 0},
      {PushWithKey, true, true, false, false, 0},  // with a hot key and no panel, the key alone
      {PushWithKey, false, false, true, false, 1},
      {PushWithKey, true, true, false, true, 1},  // the panel on: the mouse works it
      {PushWithKey, false, false, true, true, 0},  // and its key does nothing here
  };
  for (const TCase& c : cases) {
    SwitchById(c.Id).Position = 0;
    CabControls.LptCabActive = c.Panel ? 1 : 0;
    CabControls.KeyRepeatDelay = 5;  // no click of the cab mouse in between
    const TSwitch& s = SwitchById(c.Id);
    Input.X = c.MouseOver ? s.X + 20 : 900;
    Input.Y = c.MouseOver ? s.Y + 20 : 700;
    Input.Left = c.Left;
    Input.Keys.clear();
    if (c.Key) Input.Keys.insert(HotKeyPush);
    ProcessCabButtons();
    EXPECT_EQ(SwitchById(c.Id).Position, c.Position) << c.Id << c.MouseOver << c.Left << c.Key << c.Panel;
  }
  CabControls.LptCabActive = 0;
  Input.Left = false;
  Input.X = 900;

  // Stepping: Shift+key up every 10 ticks, stops at 3; the key alone down to 0.
  Input.Keys = {VkShift, HotKeyStep, VkShift};
  Tick(31);
  EXPECT_EQ(SwitchById(Stepping).Position, 3);
  Input.Keys = {HotKeyStep};
  Tick(50);
  EXPECT_EQ(SwitchById(Stepping).Position, 0);
  // The panel does not take the stepping keys: Shift+key still steps up.
  CabControls.LptCabActive = 1;
  SwitchById(Stepping).RepeatDelay = 0;
  Input.Keys = {VkShift, HotKeyStep};
  Tick();
  EXPECT_EQ(SwitchById(Stepping).Position, 1);
  CabControls.LptCabActive = 0;
  // A mouse click sends a rotary control to 0 (its keys step it).
  SwitchById(Rotary).Position = 2;
  Input.Keys.clear();
  Settle();
  ClickAt(420, 120);
  EXPECT_EQ(SwitchById(Rotary).Position, 0);
  // Rotary (-3): up from 3 wraps to 0, down from 0 wraps to 3.
  SwitchById(Rotary).Position = 3;
  SwitchById(Rotary).RepeatDelay = 0;
  Input.Keys = {VkShift, HotKeyRotary};
  Tick();
  EXPECT_EQ(SwitchById(Rotary).Position, 0);
  Input.Keys = {HotKeyRotary};
  Tick(10);
  EXPECT_EQ(SwitchById(Rotary).Position, 3);
}

// Which items of the room the page drawing shows yellow with the cursor at (x, y), and which items
// a click there operates (by their top-left page positions); the state is put back afterwards.
struct TAtPoint {
  std::set<std::pair<int, int>> Yellow, Operated;
};

TAtPoint YellowAndOperated(int x, int y) {
  TAtPoint r;
  Input.X = x, Input.Y = y, Input.Left = false;
  DrawLog.clear();
  DrawCabView();
  for (const std::string& l : DrawLog) {
    unsigned t = 0;
    double px = 0, py = 0;
    if (l.rfind("Tex ", 0) == 0 && l.find("c00FFFF") != std::string::npos &&
        std::sscanf(l.c_str(), "Tex %u %lf %lf", &t, &px, &py) == 3)
      r.Yellow.insert({static_cast<int>(px), static_cast<int>(py)});
  }
  const auto switches = Cab.Switches;
  const auto indicators = Cab.Indicators;
  const auto doors = Cab.Doors;
  const auto breakers = Cab.Breakers;
  const auto brakes = Gear.HandBrakes[1].Applied;
  Input.Left = true;
  CabControls.KeyRepeatDelay = 0;
  ProcessCabMouse();
  ProcessCabButtons();
  StepBreakers();
  for (int i = 1; i <= Cab.Switches.Count(); ++i)
    if (Cab.Switches[i].Position != switches[i].Position) r.Operated.insert({Cab.Switches[i].X, Cab.Switches[i].Y});
  if (Gear.HandBrakes[1].Applied != brakes) r.Operated.insert({Gear.HandBrakes[1].X, Gear.HandBrakes[1].Y});
  for (int i = 1; i <= Cab.Indicators.Count(); ++i)
    if (Cab.Indicators[i].UserState != indicators[i].UserState)
      r.Operated.insert({Cab.Indicators[i].X, Cab.Indicators[i].Y});
  for (int i = 1; i <= Cab.Doors.Count(); ++i)
    if (Cab.Doors[i].Closed != doors[i].Closed) r.Operated.insert({Cab.Doors[i].X1, Cab.Doors[i].Y1});
  for (int i = 1; i <= Cab.Breakers.Count(); ++i)
    if (Cab.Breakers[i].On != breakers[i].On) r.Operated.insert({Cab.Breakers[i].X, Cab.Breakers[i].Y});
  for (const TAirPipe& v : Air.AirPipes)
    if (v.Manual == 1) r.Operated.insert({v.X, v.Y});
  Cab.Switches = switches;
  Cab.Indicators = indicators;
  Cab.Doors = doors;
  Cab.Breakers = breakers;
  Gear.HandBrakes[1].Applied = brakes;
  CabControls.CurrentPage = 2;
  CabInput.JumperMode = 0;
  for (TAirPipe& v : Air.AirPipes) v.Manual = 0;
  Input.Left = false;
  return r;
}

class CabBoxes : public CabMouse {
 protected:
  void SetUp() override {
    CabMouse::SetUp();
    OnRoom();
    CabControls.LptCabActive = 1;  // so that the mouse also holds the push button that has a hot key
    SwitchById(Rotary).Position = 2;  // a click sends a rotary control to 0
  }
};

// The yellow highlight is exactly what a click operates: over a grid of cursor points on the room,
// the items drawn yellow are the items whose state a click there changes.
TEST_F(CabBoxes, YellowIsWhatAClickOperatesOnAGrid) {
  int yellowPoints = 0;
  for (int y = 30; y < 620; y += 6) {
    for (int x = 0; x < 800; x += 6) {
      const TAtPoint at = YellowAndOperated(x, y);
      ASSERT_EQ(at.Yellow, at.Operated) << "at " << x << ", " << y;
      if (!at.Yellow.empty()) ++yellowPoints;
    }
  }
  EXPECT_GT(yellowPoints, 100);
}

// Every box is strict: a point on its border neither lights it nor is operated by a click.
TEST_F(CabBoxes, BordersPerItemKind) {
  struct TCase {
    const char* Kind;
    int X, Y;
    bool Hit;
    std::pair<int, int> Item;
  };
  const TCase cases[] = {
      {"control, left border", 300, 120, false, {300, 100}},     {"control, inside", 301, 120, true, {300, 100}},
      {"control, right border", 340, 120, false, {300, 100}},    {"control, inside", 339, 139, true, {300, 100}},
      {"hand brake, bottom border", 120, 360, false, {100, 300}}, {"hand brake", 149, 359, true, {100, 300}},
      {"indicator, top border", 215, 300, false, {200, 300}},    {"indicator", 229, 301, true, {200, 300}},
      {"valve, 30 x 20, bottom border", 315, 320, false, {300, 300}}, {"valve", 329, 319, true, {300, 300}},
      {"door, left border", 500, 400, false, {500, 300}},        {"door", 501, 499, true, {500, 300}},
      // Breakers at scale 0.5: 32 x 79.5.
      {"breaker, right border", 132, 540, false, {100, 500}},    {"breaker", 131, 579, true, {100, 500}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Kind);
    const TAtPoint at = YellowAndOperated(c.X, c.Y);
    EXPECT_EQ(at.Yellow.count(c.Item) == 1, c.Hit);
    EXPECT_EQ(at.Operated.count(c.Item) == 1, c.Hit);
  }
}

}  // namespace
}  // namespace cab_test
