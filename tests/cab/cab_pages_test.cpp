// What the pages, the sheet, the overlays and the sway hand the engine, read from the draw log.
#include <gtest/gtest.h>

#include "base/run_values.h"
#include "cab_fixture.h"
#include "core/breakers.h"
#include "cab/cab_pages.h"
#include "core/cab_controls.h"
#include "core/view_state.h"
#include "locos/common/cab_sway.h"
#include "core/circuit_tables.h"
#include "cab/overlays.h"
#include "cab/scheme_sheets.h"
#include "app/sim_thread.h"
#include "world/scenario.h"
#include "world/traffic.h"
#include "base/sound_slots.h"
#include "core/brake_valves.h"
#include "devices/message_log.h"
#include "core/draw_label.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace cab_test {
namespace {

class CabDraw : public CabRun {
 protected:
  void DrawPage(int Page) {
    CabControls.CurrentPage = Page;
    DrawLog.clear();
    DrawCabView();
  }
  // The handle the engine gave a picture file of the test world.
  static uint32_t Handle(const std::string& RelPath) { return FakeLoadTexture(RelPath.c_str(), 0, 0); }
  static std::string Tex(uint32_t Handle) { return Fmt("Tex %u ", Handle); }
  static int Count(const std::string& Prefix) { return static_cast<int>(Drawn(Prefix).size()); }
};

TEST_F(CabDraw, SubPageDarkensThePlanUnderIt) {
  const std::string dark = "Rect 0 0 1024 768 c000000 al100 f1";
  DrawPage(1);
  EXPECT_FALSE(WasDrawn(dark));
  EXPECT_EQ(DrawLog.front(), Fmt("Tex %u 0 0 1200 600 a0 al255 cFFFFFF f0", Handle("Data\\test\\plan.bmp")));
  DrawPage(2);
  EXPECT_TRUE(WasDrawn(dark));
  EXPECT_TRUE(WasDrawn(Fmt("Tex %u 0 0 800 1000 a0 al255 cFFFFFF f0", Handle("Data\\test\\room.bmp"))));
  // The plan keeps its own scroll under the room.
  Cab.WalkPages[1].OffsetX = -40;
  DrawPage(2);
  EXPECT_EQ(DrawLog.front(), Fmt("Tex %u -40 0 1200 600 a0 al255 cFFFFFF f0", Handle("Data\\test\\plan.bmp")));
}

TEST_F(CabDraw, IndicatorShowsCurrentAndFreezesWhileTheSolverRuns) {
  TCircuitElement& lamp = ElementById(ElementLamp);
  lamp.Closed = 1;
  lamp.ReturnState = 1;
  DrawPage(2);
  EXPECT_EQ(Cab.Indicators[1].DisplayState, -2);  // closed, current through it, a -2 picture exists
  Stages.CircuitsReady = 0;
  lamp.Closed = 0;
  DrawPage(2);
  EXPECT_EQ(Cab.Indicators[1].DisplayState, -2);  // kept while the solver runs
  Stages.CircuitsReady = 1;
  DrawPage(2);
  EXPECT_EQ(Cab.Indicators[1].DisplayState, 0);
  Cab.Indicators[1].UserState = 2;
  DrawPage(2);
  EXPECT_EQ(Cab.Indicators[1].DisplayState, 2);
  // Without a -2 picture, -1.
  Cab.Indicators[1].UserState = 0;
  Cab.Indicators[1].Pictures[-2] = 0;
  lamp.Closed = 1;
  DrawPage(2);
  EXPECT_EQ(Cab.Indicators[1].DisplayState, -1);
}

TEST_F(CabDraw, AuxMachineFramesRunWhilePowered) {
  const uint32_t f1 = Handle("Data\\test\\fan1.bmp"), f2 = Handle("Data\\test\\fan2.bmp"),
                 f3 = Handle("Data\\test\\fan3.bmp");
  ElementById(ElementLamp).Potential = 1;
  std::vector<uint32_t> frames;
  for (int i = 0; i < 8; ++i) {
    DrawPage(2);
    for (uint32_t f : {f1, f2, f3})
      if (!Drawn(Tex(f) + "400 500 36 36").empty()) frames.push_back(f);
  }
  // Counter 10, 13, ... 28, then 10 again: Round(x / 10) with ties to even.
  EXPECT_EQ(frames, (std::vector<uint32_t>{f1, f1, f2, f2, f2, f2, f3, f1}));
  ElementById(ElementLamp).Potential = 0;
  const uint8_t counter = Cab.AuxMachines[1].AnimCounter;
  DrawPage(2);
  EXPECT_EQ(Cab.AuxMachines[1].AnimCounter, counter);
}

TEST_F(CabDraw, GaugeNeedleBreakersTerminalsAndJumpers) {
  const uint32_t needle = Handle("Data\\loc\\manometr_str.bmp");
  Cab.Gauges[1].Shown = 0;
  DrawPage(2);
  EXPECT_FALSE(Drawn(Tex(needle) + "650 700 60 60 a-130 ").empty());
  Cab.Gauges[1].Shown = 10;
  DrawPage(2);
  EXPECT_FALSE(Drawn(Tex(needle) + "650 700 60 60 a130 ").empty());

  // Breakers 64 x 159 at scale 0.5 are drawn 32 x 80 (79.5 to even): kind 1 on, kind 2 on, kind 3
  // off; a kind 2 on and not latched also shows the tripped mark.
  Cab.Breakers[2].Latched = 0;
  DrawPage(2);
  EXPECT_TRUE(WasDrawn(Tex(Handle("Data\\loc\\azv1b.bmp")) + "100 500 32 80 a0 al255 cFFFFFF f0"));
  EXPECT_TRUE(WasDrawn(Tex(Handle("Data\\loc\\azv2b.bmp")) + "200 500 32 80 a0 al255 cFFFFFF f0"));
  EXPECT_TRUE(WasDrawn(Tex(Handle("Data\\loc\\azv2c.bmp")) + "200 500 32 80 a0 al255 cFFFFFF f0"));
  EXPECT_TRUE(WasDrawn(Tex(Handle("Data\\loc\\azv3a.bmp")) + "300 500 32 80 a0 al255 cFFFFFF f0"));

  // Terminals are invisible until hovered; in debug mode the wire number.
  EXPECT_EQ(Count("Disc"), 0);
  Input.X = 708, Input.Y = 92;  // on the square's corner: borders included
  DrawPage(2);
  EXPECT_TRUE(WasDrawn("Disc 700 100 8 c0000FF al150"));
  EXPECT_EQ(Count("Text"), 0);
  View.DebugMode = 1;
  DrawPage(2);
  EXPECT_TRUE(WasDrawn("Text 713 97 c000000 al255 s0.5 1"));

  // Jumpers: the last red, the others dark grey with a white core; an unfinished one to the cursor.
  AddJumper(1, 2, 2);
  AddJumper(2, 0, 2);
  AddJumper(1, 2, 1);  // on another page: not drawn here
  Input.X = 500, Input.Y = 600;
  DrawPage(2);
  EXPECT_EQ(Drawn("Line"), (std::vector<std::string>{"Line 700 100 700 200 c555555 al255 w5",
                                                     "Line 700 100 700 200 cFFFFFF al255 w2",
                                                     "Line 700 200 500 600 c555555 al255 w5"}));
}

TEST_F(CabDraw, RunningGearAndPantograph) {
  // Wheelset at (120, 330) with radius 20; shoes 10 x 20; released: a 4-pixel gap.
  const uint32_t shoe = Handle("Data\\loc\\kolodka.bmp");
  DrawPage(1);
  EXPECT_TRUE(WasDrawn(Tex(shoe) + "90 320 10 20 a0 al255 c323232 f0"));
  EXPECT_TRUE(WasDrawn(Tex(shoe) + "140 320 10 20 a180 al255 c323232 f0"));
  Gear.HandBrakes[1].Applied = 1;  // the hand brake acts on wheelset 1
  Gear.Wheelsets[1].BrakeHeat = 50;
  DrawPage(1);
  EXPECT_TRUE(WasDrawn(Tex(shoe) + "94 320 10 20 a0 al255 c323296 f0"));  // 0x323232 + 100
  EXPECT_TRUE(WasDrawn(Tex(shoe) + "136 320 10 20 a180 al255 c323296 f0"));
  // The pantograph down (raise 0) at (600, 100), scale 1: the knees at y 90, the head at 80/85.
  EXPECT_EQ(Drawn("Poly"), (std::vector<std::string>{
                               "Poly c0000BB al255 605,100 600,105 570,90 575,90",
                               "Poly c0000BB al255 575,90 570,90 620,80 620,85",
                               "Poly c0000BB al255 620,80 620,85 665,90 670,90",
                               "Poly c0000BB al255 665,90 670,90 640,105 635,100",
                               "Poly c0000BB al255 615,80 625,80 620,95 620,95",
                           }));
}

TEST_F(CabDraw, HoverHintsOfButtonsAndHotSpots) {
  Input.X = 350, Input.Y = 150;  // inside the room's hot spot on the plan
  DrawPage(1);
  EXPECT_TRUE(WasDrawn("Rect 300 100 100 100 c00FFFF al100 f1"));
  EXPECT_FALSE(Drawn("Text 360 160 c000000 al255 s0.5 Машинное отделение").empty());
  Input.X = 60, Input.Y = 540;
  DrawPage(1);
  EXPECT_TRUE(WasDrawn("Rect 10 500 100 80 c00FFFF al100 f1"));
  EXPECT_FALSE(Drawn("Text 70 550 c000000 al255 s0.5 Вернуться в кабину").empty());
  Input.X = 10, Input.Y = 10;
  DrawPage(2);
  EXPECT_TRUE(WasDrawn(Tex(Handle("Data\\loc\\add_jumper.bmp")) + "0 0 32 24 a0 al255 c00FFFF f0"));
  EXPECT_TRUE(WasDrawn(Tex(Handle("Data\\loc\\del_jumper.bmp")) + "32 0 48 24 a0 al196 cFFFFFF f0"));
  EXPECT_FALSE(Drawn("Text 20 0 c000000 al255 s0.5 Поставить перемычку").empty());
  // Nothing of a page in the cab.
  DrawPage(0);
  EXPECT_TRUE(DrawLog.empty());
}

TEST_F(CabDraw, SchemeSheetColoursShapesTitleAndHover) {
  CabControls.CurrentSheet = 1;
  TCircuitElement& door = ElementById(ElementDoor);
  TCircuitElement& source = ElementById(ElementSource);
  TCircuitElement& lamp = ElementById(ElementLamp);
  door.Closed = 0, door.Potential = 1, door.ReturnState = 0;      // powered: light blue
  source.Closed = 1, source.Potential = 1, source.ReturnState = 1;  // load current wins: red
  lamp.Potential = 1, lamp.ReturnState = 2;                         // return side wins: green
  auto draw = [] {
    DrawLog.clear();
    DrawSchemeSheet();
  };
  Input.X = 900, Input.Y = 600;
  draw();
  // Debug off: the picture and the title only.
  EXPECT_EQ(DrawLog, (std::vector<std::string>{Fmt("Simple %u 0 0 1200 900", Handle("Data\\test\\sheet.bmp")),
                                               "Text 10 10 c000000 al255 s1 Тестовая схема"}));
  View.DebugMode = 1;
  Circuit.SchemePages[1].OffsetX = -20;
  draw();
  const std::vector<std::string> expected = {
      Fmt("Simple %u -20 0 1200 900", Handle("Data\\test\\sheet.bmp")),
      "Line 80 100 180 100 cFF5555 al255 w2",  // kind 0: the door is open
      "Line 30 100 80 100 c0000FF al255 w2",   // kind 2, the source
      "Line 280 80 320 80 c00AA00 al255 w2",   // kind 3: four edges and the diagonal
      "Line 320 80 320 120 c00AA00 al255 w2",
      "Line 320 120 280 120 c00AA00 al255 w2",
      "Line 280 120 280 80 c00AA00 al255 w2",
      "Line 280 120 320 80 c00AA00 al255 w2",
      // kind 4: centre (400 + 441) div 2 = 420 - 20, 100, r = 41 div 2 = 20, k = 14.14
      "Circle 400 100 20 c00AA00 al255", "Circle 400 100 21 c00AA00 al255", "Circle 400 100 19 c00AA00 al255",
      "Line 386 86 414 114 c00AA00 al255 w2", "Line 414 86 386 114 c00AA00 al255 w2",
      "Line 480 80 520 80 c00AA00 al255 w2",  // kind 5
      "Line 520 80 520 120 c00AA00 al255 w2", "Line 520 120 480 120 c00AA00 al255 w2",
      "Line 480 120 480 80 c00AA00 al255 w2",
      "Circle 600 100 19 c00AA00 al255", "Circle 600 100 20 c00AA00 al255",  // kind 6
      "Circle 600 100 21 c00AA00 al255",
      "Text 10 10 c000000 al255 s1 Тестовая схема",
  };
  EXPECT_EQ(DrawLog, expected);
  // Closed: the kind 1 segment instead of kind 0.
  door.Closed = 1;
  draw();
  EXPECT_TRUE(WasDrawn("Line 80 100 180 120 cFF5555 al255 w2"));
  EXPECT_FALSE(WasDrawn("Line 80 100 180 100 cFF5555 al255 w2"));
  // While the solver runs, the last colour stays.
  Stages.CircuitsReady = 0;
  door.Potential = 0;
  draw();
  EXPECT_TRUE(WasDrawn("Line 80 100 180 120 cFF5555 al255 w2"));
  Stages.CircuitsReady = 1;
  // Two overlapping areas (290..350 and 330..460, shifted by -20): both labels, in table order; the
  // border counts.
  Input.X = 330, Input.Y = 100;
  draw();
  const auto labels = Drawn("Text 335 105");
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_NE(labels[0].find("Лампа"), std::string::npos);
  EXPECT_NE(labels[1].find("Катушка"), std::string::npos);
}

TEST_F(CabDraw, OverlayBlocks) {
  struct TCase {
    int Debug, Info, Page, Sheet;
    bool Band, Status, InfoLines;
  };
  // The force band only in the cab with no sheet; the status line where the band is not and only in
  // the cab without the information lines; the information lines wherever they are on.
  const TCase cases[] = {
      {0, 0, 0, 0, false, true, false}, {0, 0, 0, 1, false, true, false},  {0, 0, 2, 0, false, false, false},
      {0, 0, 2, 1, false, false, false}, {0, 1, 0, 0, false, false, true}, {0, 1, 0, 1, false, false, true},
      {0, 1, 2, 0, false, false, true}, {0, 1, 2, 1, false, false, true},  {1, 0, 0, 0, true, false, false},
      {1, 0, 0, 1, false, true, false}, {1, 0, 2, 0, false, false, false}, {1, 0, 2, 1, false, false, false},
      {1, 1, 0, 0, true, false, true},  {1, 1, 0, 1, false, false, true},  {1, 1, 2, 0, false, false, true},
      {1, 1, 2, 1, false, false, true},
  };
  RunValues.WagonsAmount = 2;
  for (const TCase& c : cases) {
    View.DebugMode = c.Debug;
    View.InfoMode = static_cast<uint8_t>(c.Info);
    CabControls.CurrentPage = c.Page;
    CabControls.CurrentSheet = c.Sheet;
    DrawLog.clear();
    DrawOverlay();
    SCOPED_TRACE(Fmt("debug %d info %d page %d sheet %d", c.Debug, c.Info, c.Page, c.Sheet));
    // The band leaves the top line (y 0 to 20) to the cab's own texts drawn before it.
    EXPECT_EQ(WasDrawn("Rect 0 20 1024 130 c000000 al128 f1"), c.Band);
    EXPECT_EQ(!Drawn("Text 2 2 cFFFFFF al250 s0.75 FPS:").empty(), c.Status);
    // The information lines start at 20, or below the band (at 155) where it is drawn, so the two
    // never overlap.
    const int top = c.Band ? 155 : 20;
    EXPECT_EQ(!Drawn(Fmt("Text 5 %d cFFFFFF al255 s1 Данные ВР поезда:", top + 40)).empty(), c.InfoLines);
    // The wagon pressures start 280 below the top with two wagons.
    EXPECT_EQ(!Drawn(Fmt("Text 5 %d cFFFFFF al255 s1 0.000", top + 300)).empty(), c.InfoLines);
  }
  // The force table's rows: the tractive force of 123.4 kN is written whole, its bar to the right.
  View.DebugMode = 1, View.InfoMode = 0, CabControls.CurrentPage = 0, CabControls.CurrentSheet = 0;
  Train.TractionForce = 123.4;
  DrawLog.clear();
  DrawOverlay();
  EXPECT_TRUE(WasDrawn("Line 512 110 635 110 c0000FF al200 w2"));
  // Each row in its own colour over a black shadow drawn first, one pixel down and right.
  const auto at = [](const std::string& Line) {
    return static_cast<size_t>(std::find(DrawLog.begin(), DrawLog.end(), Line) - DrawLog.begin());
  };
  const size_t shadow = at("Text 513 91 c000000 al200 s0.5 Сила тяги:123кН");
  const size_t text = at("Text 512 90 c0000FF al200 s0.5 Сила тяги:123кН");
  EXPECT_LT(text, DrawLog.size());
  EXPECT_LT(shadow, text);
  EXPECT_EQ(Count("Text 513 "), 6);  // a shadow for each of the six rows
  // The shadows all come first: each row's text is followed by its own bar, as without them.
  EXPECT_EQ(DrawLog[text + 1], "Line 512 110 635 110 c0000FF al200 w2");
}

// The vigilance cue is shown whenever the cab would sound the safety device, with or without a
// sound device (this run has none): the EPK's whistle, else the alarm; in the cab and on a page
// alike; and drawing it changes neither the device's state nor the slots'.
TEST_F(CabDraw, VigilanceCueFollowsTheAlarmAndTheWhistle) {
  struct TCase {
    int16_t Alarm;
    int32_t EpkMode;  // as the safety device sets its sound
    int32_t Page;
    uint8_t CannotHold;  // as the safety device notes it
    TVigilanceCue Cue;
    const char* Shown;  // the start of the line drawn, "" for none
    const char* Asks;   // what it tells the driver to do
  };
  const TCase cases[] = {
      {0, 0, 0, 0, TVigilanceCue::None, "", ""},
      {1, 0, 0, 0, TVigilanceCue::Alarm, "Проверка бдительности", "ажмите Z"},
      {1, 0, 2, 0, TVigilanceCue::Alarm, "Проверка бдительности", "ажмите Z"},
      {0, 1, 0, 0, TVigilanceCue::Whistle, "ЭПК свистит", "ажмите Z"},
      {1, 1, 2, 0, TVigilanceCue::Whistle, "ЭПК свистит", "ажмите Z"},
      {1, 2, 0, 0, TVigilanceCue::Alarm, "Проверка бдительности", "ажмите Z"},  // venting: the whistle is over
      // Where Z cannot bring the hold back the line says why and never asks for Z, whistling or
      // not, in the cab and on the page where the breaker is.
      {0, 1, 0, 1, TVigilanceCue::NoSupply, "ЭПК без питания", "сработавший автомат"},
      {1, 2, 4, 1, TVigilanceCue::NoSupply, "ЭПК без питания", "сработавший автомат"},
      {0, 0, 0, 1, TVigilanceCue::NoSupply, "ЭПК без питания", "сработавший автомат"},
      {0, 1, 0, 2, TVigilanceCue::ChamberSpent, "ЭПК сработал", "Shift+N и сразу M"},
      {1, 0, 0, 2, TVigilanceCue::ChamberSpent, "ЭПК сработал", "Shift+N и сразу M"},
      {0, 1, 0, 3, TVigilanceCue::OnlyM, "красно-жёлтый", "нажмите M"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Fmt("alarm %d mode %d page %d cannot hold %d", c.Alarm, c.EpkMode, c.Page, c.CannotHold));
    Safety.VigilanceAlarm = c.Alarm;
    Safety.CannotHold = c.CannotHold;
    SetEpkSound(c.EpkMode, 0.5);
    CabControls.CurrentPage = c.Page;
    EXPECT_EQ(VigilanceCue(), c.Cue);
    DrawLog.clear();
    DrawVigilanceCue();
    const std::vector<std::string> texts = Drawn("Text ");
    if (*c.Shown == 0) {
      EXPECT_TRUE(DrawLog.empty());
      continue;
    }
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find(c.Shown), std::string::npos);
    EXPECT_NE(texts[0].find(c.Asks), std::string::npos);
    if (c.CannotHold != 0) EXPECT_EQ(texts[0].find("ажмите Z"), std::string::npos);
    EXPECT_EQ(Safety.VigilanceAlarm, c.Alarm);
    EXPECT_EQ(Sounds.SoundState[SlotEpkWhistle], c.EpkMode);
  }
  Safety.CannotHold = 0;
  // At the top, where it is without the debug band, while that is shown too.
  CabControls.CurrentPage = 0, CabControls.CurrentSheet = 0;
  std::vector<std::string> shown;
  for (const int debug : {0, 1}) {
    View.DebugMode = debug;
    DrawLog.clear();
    DrawVigilanceCue();
    ASSERT_EQ(Drawn("Text ").size(), 1u);
    shown.push_back(Drawn("Text ")[0]);
  }
  EXPECT_EQ(shown[0], shown[1]);
  double x = 0, y = 0;
  ASSERT_EQ(std::sscanf(shown[1].c_str(), "Text %lf %lf", &x, &y), 2);
  EXPECT_LT(y, 50);
  SetEpkSound(0, 0);
  Safety.VigilanceAlarm = 0;
}

// A hover label asked for near the bottom right corner is drawn whole inside the window.
TEST_F(CabDraw, HoverLabelStaysInsideTheWindow) {
  DrawLog.clear();
  DrawLabel("Вернуться в кабину", 1000, 760, 0, 0.5);
  const std::vector<std::string> boxes = Drawn("Rect ");
  ASSERT_EQ(boxes.size(), 2u);
  for (const std::string& b : boxes) {
    double x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(std::sscanf(b.c_str(), "Rect %lf %lf %lf %lf", &x, &y, &w, &h), 4);
    EXPECT_GE(x, 0) << b;
    EXPECT_LE(x + w, 1024) << b;
    EXPECT_LE(y + h, 768) << b;
  }
  // Away from the edges it stays where it was asked.
  DrawLog.clear();
  DrawLabel("Вернуться в кабину", 100, 100, 0, 0.5);
  EXPECT_TRUE(WasDrawn("Text 100 100 c000000 al255 s0.5 Вернуться в кабину"));
}

// Text wrapped to a column: every line fits, the words keep their order, and a word wider than the
// column is cut between its characters (the fake font: 8 pixels a byte, so 16 a Cyrillic letter).
TEST(WrapToWidth, LinesFitAndKeepEveryWord) {
  BindFakeEngine();
  struct TCase {
    std::string Line;
    double Width;
    std::vector<std::string> Lines;
  };
  const TCase cases[] = {
      {"", 100, {""}},
      {"short", 100, {"short"}},
      {"one two three four", 80, {"one two", "three four"}},
      {"one two three four", 72, {"one two", "three", "four"}},
      {"  spaced   words ", 200, {"spaced words"}},
      {"abcdefghijkl", 40, {"abcde", "fghij", "kl"}},
      {"Ошибка связи", 100, {"Ошибка", "связи"}},
      {"Соединение", 50, {"Сое", "дин", "ени", "е"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    const std::vector<std::string> lines = WrapToWidth(c.Line, c.Width, 0.75);
    EXPECT_EQ(lines, c.Lines);
    for (const std::string& l : lines) EXPECT_LE(static_cast<double>(l.size() * 8), c.Width);
  }
}

// The message log's lines stay inside the window: a long message goes on over more lines, the
// next message below them.
TEST_F(CabDraw, MessageLogWrapsInsideTheWindow) {
  ResetMessageLog();
  AddMessage("Сервер не отвечает, игра по сети продолжается без второго поезда и светофоров");
  AddMessage("next");
  DrawLog.clear();
  DrawMessageLog();
  const std::vector<std::string> texts = Drawn("Text ");
  ASSERT_GE(texts.size(), 4u);
  double lastY = 0;
  for (const std::string& t : texts) {
    double x = 0, y = 0;
    char text[512] = {};
    // An empty line of the log has no text.
    ASSERT_GE(std::sscanf(t.c_str(), "Text %lf %lf c%*s al%*d s%*s %511[^\n]", &x, &y, text), 2) << t;
    EXPECT_EQ(x, 1024 - 300);
    EXPECT_LE(x + 8.0 * std::strlen(text), 1024) << t;
    EXPECT_GT(y, lastY);
    lastY = y;
  }
  EXPECT_NE(texts[0].find("Сервер"), std::string::npos);
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t.ends_with(" next"); }), 1);
  ResetMessageLog();
}

TEST_F(CabDraw, OverlayTimetable) {
  // A time of day h:m:s as a fraction of a day.
  auto at = [](int H, int M, int S) { return (H * 3600 + M * 60 + S) / 86400.0; };
  Scenario.Timetable.Reset();
  TTimetableEntry& a = Scenario.Timetable.Append();  // a point passed without stopping
  a.StationName = "Ст. А";
  a.Departure = at(9, 5, 0);
  a.ActualDeparture = at(9, 6, 0);
  TTimetableEntry& b = Scenario.Timetable.Append();  // the next stop: arrived, not yet departed
  b.StationName = "Ст. Б";
  b.Arrival = at(10, 30, 0);
  b.ActualArrival = at(10, 31, 0);
  b.Departure = at(23, 59, 59);
  Scenario.TimetableIndex = 2;
  View.DebugMode = 0, View.InfoMode = 0, CabControls.CurrentPage = 0, CabControls.CurrentSheet = 0;
  Cfg.Scenery = 4;
  DrawLog.clear();
  DrawOverlay();
  // Entry i at y 20 i; the columns 150/200/250/300 only for times above 0; the next stop at
  // alpha 240, the others 128; hours without a leading zero, "." between the fields.
  const std::vector<std::string> expected = {
      "Text 3 20 cFFFFFF al128 s0.75 Ст. А",       "Text 250 20 cFFFFFF al128 s0.75 9.05.00",
      "Text 300 20 cFFFFFF al128 s0.75 9.06.00",   "Text 3 40 cFFFFFF al240 s0.75 Ст. Б",
      "Text 150 40 cFFFFFF al240 s0.75 10.30.00",  "Text 200 40 cFFFFFF al240 s0.75 10.31.00",
      "Text 250 40 cFFFFFF al240 s0.75 23.59.59",
  };
  std::vector<std::string> texts = Drawn("Text ");
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front().rfind("Text 2 2 cFFFFFF al250 s0.75 FPS:", 0), 0u);  // the status line first
  EXPECT_EQ(std::vector<std::string>(texts.begin() + 1, texts.end()), expected);
  // No scenario file (a plain train kind), or the information lines on: no timetable.
  Cfg.Scenery = 3;
  DrawLog.clear();
  DrawOverlay();
  EXPECT_EQ(Drawn("Text ").size(), 1u);
  Cfg.Scenery = 4, View.InfoMode = 1;
  DrawLog.clear();
  DrawOverlay();
  EXPECT_FALSE(WasDrawn(expected.front()));
}

TEST_F(CabDraw, OverlayOncomingTrafficLine) {
  TSceneryOncomingTraffic& t = Scenario.OncomingTraffic.Append();
  t.Speed = 20.0f;
  t.Elapsed = 12.5;
  Traffic.OncomingTrain.Segment = 57;
  Train.Distance = 1234.6;
  PublishOncomingState(OncomingReleased);
  View.DebugMode = 0, View.InfoMode = 1, CabControls.CurrentPage = 0, CabControls.CurrentSheet = 0;
  struct TCase {
    int8_t Index;
    bool Shown;
  };
  // Only while an entry is in force; an index past the table shows nothing.
  const TCase cases[] = {{0, false}, {1, true}, {2, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(Fmt("index %d", c.Index));
    Scenario.OncomingTrafficIndex = c.Index;
    DrawLog.clear();
    DrawOverlay();
    // Event 43 = 1, segment 57, Round(12.5 s x 20 m/s) = 250, Round(1234.6) = 1235.
    EXPECT_EQ(Drawn("Text 5 280 "),
              c.Shown ? std::vector<std::string>{"Text 5 280 cFFFFFF al255 s1 Встречный траффик 1 57 250 1235"}
                      : std::vector<std::string>{});
    // The wagon pressures stay at 300 and 320 either way.
    EXPECT_EQ(Drawn("Text 5 300 ").size(), 1u);
    EXPECT_EQ(Drawn("Text 5 320 ").size(), 1u);
  }
}

TEST_F(CabDraw, TrainDiagram) {
  // Two cars and one section on a 1024-pixel screen: cells of min(1024 div 6, 1024 div 12) = 85
  // pixels, bars 85 x 14 at x = 87 k + 10, y 30 (under the top line); the cars green, the section red.
  View.DebugMode = 1;
  CabControls.CurrentPage = 0;
  CabControls.CurrentSheet = 0;
  DrawLog.clear();
  DrawOverlay();
  EXPECT_EQ(Drawn("Tex 0 "), (std::vector<std::string>{"Tex 0 97 30 85 14 a0 al150 c00FF00 f0",
                                                       "Tex 0 184 30 85 14 a0 al150 c00FF00 f0",
                                                       "Tex 0 271 30 85 14 a0 al150 c3333FF f0"}));
  // A car on a grade: sin(14 p) x 85 lifts the chain from it on; p = 0.01 rad: Round(11.86) = 12,
  // the bar turned by -Round(0.573 x 20) = -Round(11.46) = -11 degrees.
  Traffic.Wagons[2].Pitch = 0.01;
  Overlay.TrainDiagramBaseY = 0;
  DrawLog.clear();
  DrawOverlay();
  EXPECT_EQ(Drawn("Tex 0 ").front(), "Tex 0 97 18 85 14 a-11 al150 c00FF00 f0");
  EXPECT_EQ(Overlay.TrainDiagramBaseY, 12);  // the chain's height change, carried to the next frame
}

TEST_F(CabDraw, SwayByLocomotiveTrackAndSpeed) {
  struct TCase {
    int Loco;
    const char* Radius;
    double Distance, Speed;
    std::vector<std::string> Rotations;
  };
  // D = 0: every cosine is 1. Straight: roll and yaw a / 250; a curve a / 150.
  const TCase cases[] = {
      {523, "0", 0, 10, {"RotateZ 0.0400", "RotateY 0.0400", "RotateX 0.1667"}},
      {523, "", 0, 10, {"RotateZ 0.0400", "RotateY 0.0400", "RotateX 0.1667"}},
      {523, "00", 0, 10, {"RotateZ 0.0667", "RotateY 0.0667", "RotateX 0.3333"}},
      {524, "0", 0, 10, {"RotateZ 0.0400", "RotateY 0.0400", "RotateX 0.1111"}},
      {882, "750", 0, 40, {"RotateZ 0.1467", "RotateY 0.1467", "RotateX 0.2750"}},  // a = 62 - 40 = 22
      // 812 at 20 m/s: w = 16.7 - 3.3 / 5 = 16.04, a = 20.
      {812, "0", 0, 20, {"RotateZ 0.0800", "RotateY 0.0800", "RotateY 0.2673", "RotateX 0.1667"}},
      {880, "0", 30, 0, {"RotateZ 0.0000", "RotateY 0.0000", "RotateX 0.0000"}},  // standstill
      // Along the track: the roll swings every 24 m within a swell of 180 m, the yaw every 16 m
      // within 120 m, the pitch every 20 m within 360 m. At 6 m the roll crosses zero; at 10 m the
      // pitch is at its trough; at 90 m the roll's and the yaw's swells are at zero; at 180 m the
      // roll and the pitch are whole again.
      {523, "0", 6, 10, {"RotateZ 0.0000", "RotateY -0.0269", "RotateX -0.0512"}},
      {523, "0", 10, 10, {"RotateZ -0.0326", "RotateY -0.0245", "RotateX -0.1641"}},
      {523, "0", 90, 10, {"RotateZ 0.0000", "RotateY 0.0000", "RotateX 0.0000"}},
      {523, "0", 180, 10, {"RotateZ -0.0400", "RotateY 0.0000", "RotateX 0.1667"}},
  };
  for (const TCase& c : cases) {
    World.Track1[Train.TrackPos].Radius = c.Radius;
    DrawLog.clear();
    SwayCab(c.Loco, c.Distance, c.Speed);
    std::vector<std::string> got = DrawLog;
    for (std::string& g : got)
      if (g.find("-0.0000") != std::string::npos) g.replace(g.find("-0.0000"), 7, "0.0000");
    EXPECT_EQ(got, c.Rotations) << c.Loco << " " << c.Radius;
  }
  // Route 2 still looks at track 1's segment.
  World.Track1[Train.TrackPos].Radius = "300";
  Cfg.Route = 2;
  DrawLog.clear();
  SwayCab(523, 0, 10);
  EXPECT_EQ(DrawLog.front(), "RotateZ 0.0667");
  // The test locomotive's cab drawing sways.
  World.Track1[Train.TrackPos].Radius = "0";
  DrawLog.clear();
  Tick();
  EXPECT_FALSE(Drawn("RotateZ").empty());
}

}  // namespace
}  // namespace cab_test
