// The ChS8's page overlays and running gear on recorded calls: both energy readings and the relay
// dots, the drive picture by phase with the tap text, the hand-drive hints at their borders, the
// rotary switches, the wheelsets of each section and section 2's pantograph.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/resources.h"
#include "core/cab_controls.h"
#include "locos/chs8/chs8_hooks.h"
#include "locos/chs8/chs8_state.h"
#include "tests/app/run_fixture.h"
#include "tests/world/draw_recorder.h"
#include "world/exterior_parts.h"

namespace {

std::vector<std::string> Calls;
int32_t MouseX = 0, MouseY = 0;
int32_t MouseAsks = 0;

// Formats with fewer than four conversions are fine, since printf ignores surplus arguments. %g
// drops trailing zeros, so 5.0 is logged as "5" and 0.55 as "0.55"; the expected strings depend on
// that.
std::string Text(const char* Format, double A, double B, double C, double D = 0) {
  char s[128];
  std::snprintf(s, sizeof s, Format, A, B, C, D);
  return s;
}

class Chs8OverlaysTest : public ::testing::Test {
 protected:
  // The recording functions are assigned after BindNoOpEngine so that they are the ones in force
  // when a page is drawn.
  void SetUp() override {
    run_test::ResetEverything();
    run_test::BindNoOpEngine();
    ResetChs8State();
    Calls.clear();
    MouseX = MouseY = MouseAsks = 0;
    // Cab textures 1 to 10 are the cab's own; 11 to 18 the drive pictures, 19 a lamp.
    for (int k = 1; k <= 19; ++k) Res.CabTextures.Append() = static_cast<uint16_t>(100 + k);
    Res.Font2D = 7;
    AddSection(2, 60001, 8021, 8211, 0, 11, 0);
    AddSection(2, 60002, 8022, 8061, 0, 12, 0);
    // 8602112 and 8612112 light the two dots of page 7, and 8612212 lights one on page 8. 8602212
    // stays open in every test here.
    for (int32_t id : {8602112, 8612112, 8602212, 8612212}) AddCircuitElement(id, 0, 0, 0, 0, 0, 0, 0);
    AddSwitch(5601, 0, 0, 7, 17, 13, 360, 1.0f);
    AddSwitch(5602, 0, 0, 7, 18, 13, 360, 1.0f);
    // Only handle 111, the eleventh cab texture, reports 86 by 80. A picture drawn at its own size
    // would be logged as 1 by 1 and fail the comparison.
    GetTextureInfo = [](TTextureInfo* Info, uint32_t T) {
      Info->Width = T == 111 ? 86 : 1;  // the size of the phase-10 picture serves every phase
      Info->Height = T == 111 ? 80 : 1;
    };
    // Parameters left unnamed are not logged, so the tests say nothing about them. The last number
    // is A.
    DrawTexture2D = [](uint32_t T, double X, double Y, double W, double H, double, int32_t A, uint32_t,
                       int32_t, int32_t, int32_t) {
      Calls.push_back("Picture " + std::to_string(T) + Text(" %g %g %g %g", X, Y, W, H) + " " +
                      std::to_string(A));
    };
    DrawText2D = [](uint32_t, double X, double Y, const char* T, uint32_t C, int32_t, double S) {
      Calls.push_back("Text " + std::string(T) + Text(" %g %g %g", X, Y, S) + " " + std::to_string(C));
    };
    // strlen counts bytes, so in UTF-8 a Cyrillic letter adds 20 to the width, not 10.
    GetTextWidth = [](uint32_t, const char* T, double) { return static_cast<int32_t>(10 * std::strlen(T)); };
    DrawRectangle2D = [](double X, double Y, double W, double H, uint32_t C, int32_t A, int32_t) {
      Calls.push_back("Rect" + Text(" %g %g %g %g", X, Y, W, H) + " " + std::to_string(C) + " " +
                      std::to_string(A));
    };
    DrawCircle2D_Fill = [](double X, double Y, double R, uint32_t C, int32_t) {
      Calls.push_back("Dot" + Text(" %g %g %g", X, Y, R) + " " + std::to_string(C));
    };
    GetMousePos = [](int32_t* X, int32_t* Y) {
      ++MouseAsks;
      *X = MouseX;
      *Y = MouseY;
    };
  }
  void TearDown() override {
    run_test::UnbindEngine();
    run_test::ResetEverything();
    ResetChs8State();
  }
  // Each call draws one whole frame and returns, in drawing order, the entries that start with
  // Prefix. Asking for "Rect" and then "Text" therefore draws the page twice.
  static std::vector<std::string> Draw(int Page, const std::string& Prefix) {
    CabControls.CurrentPage = Page;
    Calls.clear();
    Chs8DrawPageOverlays();
    std::vector<std::string> out;
    for (const std::string& c : Calls)
      if (c.rfind(Prefix, 0) == 0) out.push_back(c);
    return out;
  }
};

using V = std::vector<std::string>;

TEST_F(Chs8OverlaysTest, EnergyReadingsAndRelayDotsOfBothSections) {
  // The expected number is 100000 plus the energy, or plus ten times the energy on page 8, rounded
  // with ties to even: 3.5 gives 100003.5 and so 100004, while 2.5 gives 100002.5 and so 100002.
  const struct {
    float Energy;
    const char* Page7;
    const char* Page8;
  } cases[] = {
      {0.0f, "Text 100000 485 377 0.55 16777215", "Text 100000 432 382 0.55 0"},
      {0.4f, "Text 100000 485 377 0.55 16777215", "Text 100004 432 382 0.55 0"},  // x 10 on page 8
      {2.5f, "Text 100002 485 377 0.55 16777215", "Text 100025 432 382 0.55 0"},  // 100002.5: to even
      {3.5f, "Text 100004 485 377 0.55 16777215", "Text 100035 432 382 0.55 0"},
      {0.25f, "Text 100000 485 377 0.55 16777215", "Text 100002 432 382 0.55 0"},  // 100002.5: to even
  };
  for (const auto& c : cases) {
    Gear.Sections[1].Energy = c.Energy;
    Gear.Sections[2].Energy = c.Energy;
    EXPECT_EQ(Draw(7, "Text"), V{c.Page7}) << c.Energy;
    EXPECT_EQ(Draw(8, "Text"), V{c.Page8}) << c.Energy;
  }
  EXPECT_EQ(Draw(7, "Dot"), V{});
  // One element is closed for each page, so a page that also drew the other's relays would return
  // two dots.
  ElementById(8602112).Closed = 1;
  ElementById(8612212).Closed = 1;
  EXPECT_EQ(Draw(7, "Dot"), V{"Dot 68 156 5 255"});
  EXPECT_EQ(Draw(8, "Dot"), V{"Dot 185 155 5 255"});
  ElementById(8612112).Closed = 1;
  EXPECT_EQ(Draw(7, "Dot"), (V{"Dot 68 156 5 255", "Dot 185 155 5 255"}));
  EXPECT_EQ(Draw(9, "Dot"), V{});
}

TEST_F(Chs8OverlaysTest, DrivePictureByPhaseAndTapTextInItsGeneralForm) {
  // Phases 10 to 45 in steps of 5 pick handles 111 to 118: phase 25 is three steps past 10, hence
  // 114. Phase 12 must show nothing, so rounding down to the nearest step would fail.
  const struct {
    int32_t Phase;
    V Pictures;
  } cases[] = {
      {10, {"Picture 111 101 544 86 80 255"}},
      {25, {"Picture 114 101 544 86 80 255"}},  // the fourth picture at the first one's size
      {45, {"Picture 118 101 544 86 80 255"}},
      {0, {}}, {12, {}}, {50, {}}, {5, {}}, {-10, {}},
  };
  for (const auto& c : cases) {
    Chs8DrivePhase[1] = c.Phase;
    Chs8DrivePhase[2] = c.Phase;
    EXPECT_EQ(Draw(15, "Picture"), c.Pictures) << c.Phase;
    EXPECT_EQ(Draw(16, "Picture"), c.Pictures) << c.Phase;
    EXPECT_EQ(Draw(15, "Text").size(), 1u) << c.Phase;  // the tap text without a picture too
  }
  // Different phases tell the sections apart: page 15 follows section 1 and page 16 section 2.
  Chs8DrivePhase[1] = 20;
  Chs8DrivePhase[2] = 35;
  EXPECT_EQ(Draw(15, "Picture"), V{"Picture 113 101 544 86 80 255"});
  EXPECT_EQ(Draw(16, "Picture"), V{"Picture 116 101 544 86 80 255"});
  // These values are exact in binary, so the text shows no rounding, and 12 must appear without a
  // decimal point.
  const struct {
    float Tap;
    const char* Text;
  } taps[] = {{0.25f, "Text 0.25 189 607 0.75 0"}, {12, "Text 12 189 607 0.75 0"},
              {12.5f, "Text 12.5 189 607 0.75 0"}, {12.75f, "Text 12.75 189 607 0.75 0"},
              {-1.25f, "Text -1.25 189 607 0.75 0"}};
  for (const auto& t : taps) {
    Gear.Sections[1].TapPosition = t.Tap;
    EXPECT_EQ(Draw(15, "Text"), V{t.Text}) << t.Tap;
  }
  // Section 1 still holds -1.25 from the loop, so 3.5 can only come from section 2.
  Gear.Sections[2].TapPosition = 3.5f;
  EXPECT_EQ(Draw(16, "Text"), V{"Text 3.5 189 607 0.75 0"});
}

TEST_F(Chs8OverlaysTest, HandDriveHintsAtTheirBoundaries) {
  // The two hints halve the 86 wide picture: 101 to 144 and 144 to 187, both 80 high from 544.
  const char* back = "Rect 101 544 43 80 65535 75";
  const char* forward = "Rect 144 544 43 80 65535 75";
  // All borders are exclusive: X must lie strictly within 101 to 144 or 144 to 187, and Y strictly
  // within 544 to 624.
  const struct {
    int32_t X, Y;
    const char* Rect;
  } cases[] = {
      {143, 600, back}, {145, 600, forward}, {144, 600, nullptr},  // the border shows neither
      {101, 600, nullptr}, {102, 600, back}, {186, 600, forward}, {187, 600, nullptr},
      {120, 544, nullptr}, {120, 545, back}, {120, 623, back},   {120, 624, nullptr},
  };
  for (int page : {15, 16})
    for (const auto& c : cases) {
      MouseX = c.X;
      MouseY = c.Y;
      V zones;
      for (const std::string& r : Draw(page, "Rect"))
        if (r.find(" 65535 75") != std::string::npos) zones.push_back(r);
      EXPECT_EQ(zones, c.Rect ? V{c.Rect} : V{}) << page << ": " << c.X << "," << c.Y;
      // Comparing pointers is enough here, because the table stores back itself. Where no hint is
      // expected the label goes unused.
      const std::string label = c.Rect == back ? "Text вращать против часовой " : "Text вращать по часовой ";
      bool found = false;
      for (const std::string& t : Draw(page, "Text")) found = found || t.find("вращать") != std::string::npos;
      EXPECT_EQ(found, c.Rect != nullptr) << page << ": " << c.X << "," << c.Y;
      if (c.Rect != nullptr) {
        bool at = false;
        // The text sits 10 right of and 10 below the mouse, so 143,600 gives " 153 610". The final
        // 0 only fills Text's third parameter.
        const std::string place = Text(" %g %g", c.X + 10, c.Y + 10, 0);
        for (const std::string& t : Draw(page, "Text")) at = at || (t.rfind(label, 0) == 0 && t.find(place) != std::string::npos);
        EXPECT_TRUE(at) << c.X << "," << c.Y;
      }
    }
  // The mouse is asked once a frame, inside the band or not: it moves only between frames, so
  // every comparison of one frame sees the same place.
  MouseX = 10;
  MouseY = 10;
  MouseAsks = 0;
  Draw(15, "Rect");
  EXPECT_EQ(MouseAsks, 1);
  // X is still 10, so this frame has the mouse level with the picture but left of it.
  MouseY = 600;
  MouseAsks = 0;
  Draw(15, "Rect");
  EXPECT_EQ(MouseAsks, 1);
  EXPECT_EQ(Draw(14, "Rect"), V{});
}

TEST_F(Chs8OverlaysTest, RotarySwitchPositionsOnPages17And18) {
  // Unequal positions show that each page reads its own switch.
  SwitchById(5601).Position = 3;
  SwitchById(5602).Position = 7;
  EXPECT_EQ(Draw(17, "Text"), V{"Text 3 60 390 1 16777215"});
  EXPECT_EQ(Draw(18, "Text"), V{"Text 7 60 390 1 16777215"});
  EXPECT_EQ(Draw(19, "Text"), V{});
  EXPECT_EQ(Draw(1, "Text"), V{});
}

// The running gear on the recorded 3D calls: wheelsets 1-4 on section 1, section 2's pantograph
// (its height 1.1 x its drawn position) and wheelsets 5-8 on any other section number.
uint8_t Section = 0;
// Recorded takes a plain function pointer, which a capturing lambda cannot become, so the loop's
// values reach it through Section and Expected.
std::function<void()> Expected;

// The log is cleared first and returned by value, so two runs can be compared in one expression
// whichever is evaluated first.
std::vector<std::string> Recorded(void (*Draw)()) {
  draw_recorder::Calls.clear();
  Draw();
  return draw_recorder::Calls;
}

TEST(Chs8RunningGear, WheelsetsOfEachSectionAndSection2sPantograph) {
  run_test::ResetEverything();
  run_test::BindNoOpEngine();
  draw_recorder::Bind();
  AddSection(2, 60001, 8021, 8211, 0, 11, 0);
  AddSection(2, 60002, 8022, 8061, 0, 12, 0);
  // The expected side makes the drawing calls directly under the same recorder, so both their
  // arguments and their order must match.
  EXPECT_EQ(Recorded([] { Chs8DrawRunningGear(1); }), Recorded([] {
              DrawWheelset(1, 0, -0.9f, 0.925f, 0);
              DrawWheelset(2, 0, -3.85f, 0.925f, 0);
              DrawWheelset(3, 0, -8.9f, 0.925f, 0);
              DrawWheelset(4, 0, -11.85f, 0.925f, 0);
            }));
  const auto second = [](float Height) {
    DrawPantograph(0, -3.15f, 4.76f, 0, Height, 1.0f);
    DrawWheelset(5, 0, 5.35f, 0.925f, 0);
    DrawWheelset(6, 0, 2.4f, 0.925f, 0);
    DrawWheelset(7, 0, -2.65f, 0.925f, 0);
    DrawWheelset(8, 0, -5.6f, 0.925f, 0);
  };
  // Sections 3 and 0 stand for any number other than 1 and take the same path as 2. Position 0.5
  // gives a height of 0.55, and 0 gives 0.
  for (uint8_t section : {2, 3, 0}) {
    const double position = section == 2 ? 0.5 : 0.0;  // lowered: the pantograph folded
    Gear.Sections[2].Pantograph1Position = position;
    Section = section;
    // The lambda refers to this turn's position, so it may only be called before the turn ends.
    // Expected is emptied after the loop for the same reason.
    Expected = [&] { second(static_cast<float>(1.1 * position)); };
    // The plus sign promotes the uint8_t to int, so a failure prints a number and not a character.
    EXPECT_EQ(Recorded([] { Chs8DrawRunningGear(Section); }), Recorded([] { Expected(); })) << +section;
  }
  Expected = nullptr;
  draw_recorder::Unbind();
  run_test::UnbindEngine();
  run_test::ResetEverything();
}

}  // namespace
