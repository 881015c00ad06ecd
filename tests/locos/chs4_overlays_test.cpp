// The ChS4's page overlays on recorded 2D calls: the drive picture by phase, the tap text, the
// hand-drive hints, the thermometer, the open main switch, the relay dots and the energy counter.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/cab_controls.h"
#include "locos/chs4/chs4_hooks.h"
#include "locos/chs4/chs4_state.h"
#include "tests/app/run_fixture.h"

namespace {

// The engine stubs below are lambdas that capture nothing, so the log they write and the mouse
// position they read have to live at namespace scope.
std::vector<std::string> Calls;
int32_t MouseX = 0, MouseY = 0;

// Formats up to four numbers; a format with fewer leaves the last ones unused.
std::string Text(const char* Format, double A, double B, double C, double D = 0) {
  char s[128];
  // %g drops trailing zeros, so a whole coordinate is logged as "50" and the expected strings can
  // stay short.
  std::snprintf(s, sizeof s, Format, A, B, C, D);
  return s;
}

class Chs4OverlaysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_test::ResetEverything();
    // The recording stubs must be assigned after this call, since they replace some of the no-op
    // functions it binds.
    run_test::BindNoOpEngine();
    Calls.clear();
    // Both globals outlive a test. The hint test ends with the mouse at 135, 656, inside a zone;
    // left there, it would add a label to the page 9 texts that other tests count exactly. The
    // point 0, 0 lies outside both zones.
    MouseX = MouseY = 0;
    // Cab texture k gets the engine number 100 + k, so "Picture 104" in the log means cab texture
    // 4.
    for (int k = 1; k <= 8; ++k) Res.CabTextures.Append() = static_cast<uint16_t>(100 + k);
    Res.Font2D = 7;
    AddSection(2, 6, 809, 80312, 0, 1, 2);
    AddMachine(1, 0, 0, 0, 0, 0, 0, 15, 15);
    // Every other texture reports 1 x 1, so a picture sized by its own texture instead of cab
    // texture 1 would be logged with "1 1" and fail.
    GetTextureInfo = [](TTextureInfo* Info, uint32_t T) {
      Info->Width = T == 101 ? 160 : 1;  // the size of cab texture 1 for every phase
      Info->Height = T == 101 ? 120 : 1;
    };
    DrawTexture2D = [](uint32_t T, double X, double Y, double W, double H, double, int32_t A, uint32_t,
                       int32_t, int32_t, int32_t) {
      Calls.push_back("Picture " + std::to_string(T) + Text(" %g %g %g %g", X, Y, W, H) + " " +
                      std::to_string(A));
    };
    DrawText2D = [](uint32_t, double X, double Y, const char* T, uint32_t, int32_t, double S) {
      Calls.push_back("Text " + std::string(T) + Text(" %g %g %g", X, Y, S));
    };
    // Ten units for each byte, whatever the scale: "12" is 20 wide and "1234" is 40.
    GetTextWidth = [](uint32_t, const char* T, double) { return static_cast<int32_t>(10 * std::strlen(T)); };
    DrawRectangle2D = [](double X, double Y, double W, double H, uint32_t C, int32_t A, int32_t) {
      Calls.push_back("Rect" + Text(" %g %g %g %g", X, Y, W, H) + " " + std::to_string(C) + " " +
                      std::to_string(A));
    };
    DrawLine2D = [](double X1, double Y1, double X2, double Y2, uint32_t, int32_t, double, int32_t) {
      Calls.push_back("Line" + Text(" %g %g %g %g", X1, Y1, X2, Y2));
    };
    DrawCircle2D_Fill = [](double X, double Y, double R, uint32_t, int32_t) {
      Calls.push_back("Dot" + Text(" %g %g %g", X, Y, R));
    };
    GetMousePos = [](int32_t* X, int32_t* Y) {
      *X = MouseX;
      *Y = MouseY;
    };
  }
  void TearDown() override {
    run_test::UnbindEngine();
    run_test::ResetEverything();
    ResetChs4State();
  }
  // Draws the page once from the current state and returns, in drawing order, the logged calls
  // that begin with Prefix. Each use redraws, so a state change between two uses shows in the
  // second.
  static std::vector<std::string> Draw(int Page, const std::string& Prefix) {
    CabControls.CurrentPage = Page;
    Calls.clear();
    Chs4DrawPageOverlays();
    std::vector<std::string> out;
    for (const std::string& c : Calls)
      if (c.rfind(Prefix, 0) == 0) out.push_back(c);
    return out;
  }
};

using V = std::vector<std::string>;

// The pictures fit texture = phase / 5 - 1: 10 gives 1, 25 gives 4, 45 gives 8. Phases 5 and 50
// would give 0 and 9, just outside the eight textures, and 12 is no multiple of 5.
TEST_F(Chs4OverlaysTest, DrivePictureByPhaseAndTapText) {
  const struct {
    int32_t Phase;
    V Pictures;
  } cases[] = {
      {10, {"Picture 101 50 578 160 120 255"}},
      {45, {"Picture 108 50 578 160 120 255"}},  // cab texture 8, at cab texture 1's size
      {25, {"Picture 104 50 578 160 120 255"}},
      {0, {}}, {12, {}}, {50, {}}, {5, {}},
  };
  for (const auto& c : cases) {
    Chs4DrivePhase = c.Phase;
    EXPECT_EQ(Draw(9, "Picture"), c.Pictures) << c.Phase;
    // The tap text is drawn in every phase, with or without a picture.
    EXPECT_EQ(Draw(9, "Text").size(), 1u);
  }
  EXPECT_EQ(Draw(8, "Picture"), V{});
  Gear.Sections[1].TapPosition = 0.25f;
  // "0.25" and "12" differ in width but both start at 140, so the text is aligned on its left.
  EXPECT_EQ(Draw(9, "Text"), V{"Text 0.25 140 635 0.75"});
  Gear.Sections[1].TapPosition = 12;
  EXPECT_EQ(Draw(9, "Text"), V{"Text 12 140 635 0.75"});
}

// The zones are 43 wide and 80 high, and their edges are outside: x runs between 50 and 93 or
// between 93 and 136, y between 577 and 657.
TEST_F(Chs4OverlaysTest, HandDriveHintsOnlyInsideTheirZones) {
  const struct {
    int32_t X, Y;
    V Rects;
  } cases[] = {
      {70, 600, {"Rect 50 577 43 80 65535 75"}},
      {100, 600, {"Rect 93 577 43 80 65535 75"}},
      {93, 600, {}},   // the border between the zones shows neither
      {50, 600, {}},   {136, 600, {}},  {70, 577, {}}, {70, 657, {}},
      {135, 656, {"Rect 93 577 43 80 65535 75"}},
  };
  for (const auto& c : cases) {
    MouseX = c.X;
    MouseY = c.Y;
    // The zone's yellow box (the label draws boxes of its own) and the label's text.
    V zones;
    for (const std::string& r : Draw(9, "Rect"))
      if (r.find(" 65535 75") != std::string::npos) zones.push_back(r);
    EXPECT_EQ(zones, c.Rects) << c.X << "," << c.Y;
    // Character 5 is the first digit of the box's x: '5' for 50, '9' for 93. The empty case is
    // tested first because there is no Rects[0] then.
    const std::string label = c.Rects.empty()            ? ""
                              : c.Rects[0][5] == '5'     ? "Text вращать против часовой"
                                                         : "Text вращать по часовой";
    bool found = false;
    for (const std::string& t : Draw(9, "Text")) found = found || t.rfind(label + " ", 0) == 0;
    EXPECT_EQ(found, !c.Rects.empty()) << c.X << "," << c.Y;
  }
}

// Only the x of the two ends moves; y stays at 565 and 588. The upper end goes 52 / 80 = 0.65 per
// degree up to 80 and 31 / 20 = 1.55 above. The rows for 79 and 80 show that the two scales join
// without a jump.
TEST_F(Chs4OverlaysTest, ThermometerMeetsAt80AndRunsFasterAbove) {
  const struct {
    float Heat;
    const char* Line;
  } cases[] = {
      {0, "Line 450 565 441 588"},
      {40, "Line 476 565 474 588"},   // 52 x 40 / 80 + 450 = 476; 67 x 40 / 80 + 441 = 474.5 -> 474
      {79, "Line 501 565 507 588"},   // 501.35 -> 501; 507.1625 -> 507
      {80, "Line 502 565 508 588"},
      {100, "Line 533 565 545 588"},  // 20 x 31 / 20 + 502; 20 x 37 / 20 + 508
  };
  for (const auto& c : cases) {
    MachineById(15).Heat = c.Heat;
    EXPECT_EQ(Draw(9, "Line"), V{c.Line}) << c.Heat;
  }
}

TEST_F(Chs4OverlaysTest, MainSwitchBarRelayDotsAndEnergyCounter) {
  AddCircuitElement(6, 0, 0, 0, 0, 0, 0, 0);
  AddCircuitElement(860212, 0, 0, 0, 0, 0, 0, 0);
  AddCircuitElement(861212, 0, 0, 1, 0, 0, 0, 0);
  EXPECT_EQ(Draw(1, "Rect"), V{"Rect 448 238 39 3 170 255"});  // main switch open
  // This dot is there while 860212 is open, and closing 860212 adds the one at 86, so 204 belongs
  // to 861212.
  EXPECT_EQ(Draw(3, "Dot"), V{"Dot 204 15 5"});
  ElementById(860212).Closed = 1;
  EXPECT_EQ(Draw(3, "Dot"), (V{"Dot 86 15 5", "Dot 204 15 5"}));
  EXPECT_EQ(Draw(1, "Dot"), V{});
  ElementById(6).Closed = 1;
  EXPECT_EQ(Draw(1, "Rect"), V{});
  // Halves round to the even number: 12.5 gives 12 and 13.5 gives 14. The text is aligned on its
  // right at 845: 825 + 20 for two digits, 805 + 40 for four.
  const struct {
    float Energy;
    const char* Text;
  } counters[] = {{12.5f, "Text 12 825 224 1.5"}, {13.5f, "Text 14 825 224 1.5"},
                  {1234.4f, "Text 1234 805 224 1.5"}};
  for (const auto& c : counters) {
    Gear.Sections[1].Energy = c.Energy;
    EXPECT_EQ(Draw(21, "Text"), V{c.Text}) << c.Energy;
  }
}

}  // namespace
