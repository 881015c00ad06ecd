// The ChS4KVR's 3D cab and page overlays on the recorded engine calls: the shared cab code with
// the KVR's figures (its body and wheelsets, no tap scale, the console under a fresh light, the
// EPT ammeter, the slow-rotation lamp on level 13) and the overlays' relay dots on page 4 and the
// counter from 100000.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/pascal.h"
#include "core/cab_controls.h"
#include "locos/chs4kvr/chs4kvr_hooks.h"
#include "locos/chs4kvr/chs4kvr_state.h"
#include "tests/locos/chs4_fixture.h"
#include "tests/world/draw_recorder.h"

namespace {

using draw_recorder::Num;

std::vector<std::string> Calls2D;

using Chs4kvrCabTest = chs4_test::TFamilyCabTest<chs4_test::TChs4kvr>;

using cab_draw_log::Last;
using cab_draw_log::Model;
using cab_draw_log::Part;

bool Has(const std::vector<std::string>& Calls, const std::string& Call) {
  return std::find(Calls.begin(), Calls.end(), Call) != Calls.end();
}

TEST_F(Chs4kvrCabTest, BodyWheelsetsAndConsoleStandWhereTheKvrHasThem) {
  const std::vector<std::string> calls = Frame();
  const auto body = std::find(calls.begin(), calls.end(), "Position3D -7.8 0.6 -3.45");
  ASSERT_NE(body, calls.end());
  // The six wheelsets right after the body, in order.
  const double xs[] = {-0.7, -3.0, -5.3, -10.3, -12.6, -14.9};
  auto at = body;
  for (double x : xs) {
    at = std::find(at, calls.end(), "Position3D " + Num(x) + " 0.6 -2.825");
    ASSERT_NE(at, calls.end()) << x;
  }
  EXPECT_LT(at - calls.begin(), std::find(calls.begin(), calls.end(), Model(Chs4kvrCabModels.Walls) + "0 1") - calls.begin());
  // Step 10: colour, console texture, the light off, then the cab light; no tap scale.
  const auto colour = std::find(calls.begin(), calls.end(), "Color3D 0xFFFFFFFF 254");
  ASSERT_NE(colour, calls.end());
  EXPECT_EQ(*(colour + 1), "SetTexture " + std::to_string(Chs4kvrCabModels.ConsoleTexture));
  EXPECT_EQ(*(colour + 2), "DeactiveLight -1");
  EXPECT_EQ(std::vector<std::string>(colour + 3, colour + 7),
            (std::vector<std::string>{Model(Chs4kvrCabModels.PacketSwitch) + "0 1",
                                      Model(Chs4kvrCabModels.ReverserHandle) + "1 1",
                                      Model(Chs4kvrCabModels.Console) + "1 1", "BeginObj3D"}));
  EXPECT_EQ(Chs4kvrCabModels.TapScale, 0u);
  // The tap-position pointer at Y 0.601.
  EXPECT_TRUE(Has(Part(calls, Chs4kvrCabModels.TapPointer, 0), "Position3D 1.035 0.601 -0.457"));
}

TEST_F(Chs4kvrCabTest, EptAmmeterStandsAt120AtZeroAndAt0AtFive) {
  const uint32_t meter = Chs4kvrCabModels.AmmeterNeedle;
  const struct {
    double Current, Angle;
  } cases[] = {{0, 120}, {5, 0}, {2.5, 60}};  // 120 - 24 x current
  for (const auto& c : cases) {
    Train.EptCurrent = c.Current;
    const std::vector<std::string> part = Part(Frame(), meter, 2);  // after the two motor ammeters
    EXPECT_TRUE(Has(part, "Position3D 1.034 0.195 -0.454")) << c.Current;
    EXPECT_DOUBLE_EQ(Last(part, "RotateY"), -20);
    EXPECT_DOUBLE_EQ(Last(part, "RotateX"), c.Angle) << c.Current;
  }
  // Nine meters: the ChS4's eight and the EPT ammeter; the kilovoltmeter turns 5.8 a unit.
  Cab.Gauges[10].Shown = 10;  // 115 - 5.8 x 10 = 57
  const std::vector<std::string> calls = Frame();
  EXPECT_DOUBLE_EQ(Last(Part(calls, meter, 3), "RotateX"), 57);
  EXPECT_TRUE(Has(Part(calls, meter, 3), "Position3D 1.034 0.758 -0.455"));
  EXPECT_TRUE(Part(calls, meter, 9).empty());
}

TEST_F(Chs4kvrCabTest, SlowRotationLampShowsLevel13FromRelay8740) {
  const uint32_t lamp = Chs4kvrCabModels.Lamp;
  // The twelfth lamp part, after the ChS4's lamps up to the oil-pump lamp.
  std::vector<std::string> part = Part(Frame(), lamp, 11);
  EXPECT_TRUE(Has(part, "SetTexture " + std::to_string(Chs4kvrCabModels.LampTextures[15])));
  EXPECT_TRUE(Has(part, "Position3D 0 0.32 0"));
  EXPECT_TRUE(Has(part, "Color3D 0xFFFFFF 0"));
  ElementById(8740).ReturnState = rsLoad;
  part = Part(Frame(), lamp, 11);
  EXPECT_DOUBLE_EQ(Cab.CabLampLevels[13], 255);
  EXPECT_TRUE(Has(part, "Color3D 0xFFFFFF 255"));
  // Held while the solver runs.
  Stages.CircuitsReady = 0;
  ElementById(8740).ReturnState = rsNone;
  Frame();
  EXPECT_DOUBLE_EQ(Cab.CabLampLevels[13], 255);
}

class Chs4kvrOverlaysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_test::ResetEverything();
    run_test::BindNoOpEngine();
    Calls2D.clear();
    Res.Font2D = 7;
    AddSection(2, 6, 809, 80312, 0, 1, 2);
    AddMachine(1, 0, 0, 0, 0, 0, 0, 15, 15);
    AddCircuitElement(6, 0, 0, 1, 0, 0, 0, 0);
    AddCircuitElement(860212, 0, 0, 1, 0, 0, 0, 0);
    AddCircuitElement(861212, 0, 0, 1, 0, 0, 0, 0);
    DrawText2D = [](uint32_t, double X, double, const char* T, uint32_t, int32_t, double) {
      Calls2D.push_back("Text " + std::string(T) + " " + Num(X));
    };
    GetTextWidth = [](uint32_t, const char* T, double) { return static_cast<int32_t>(10 * std::strlen(T)); };
    DrawCircle2D_Fill = [](double X, double Y, double, uint32_t, int32_t) {
      Calls2D.push_back("Dot " + Num(X) + " " + Num(Y));
    };
  }
  void TearDown() override {
    run_test::UnbindEngine();
    run_test::ResetEverything();
    ResetChs4State(Chs4kvrState);
  }
  static std::vector<std::string> Draw(int Page) {
    CabControls.CurrentPage = Page;
    Calls2D.clear();
    Chs4kvrDrawPageOverlays();
    return Calls2D;
  }
};

using V = std::vector<std::string>;

TEST_F(Chs4kvrOverlaysTest, RelayDotsOnPage4NotOn3AndTheCounterFrom100000) {
  EXPECT_EQ(Draw(4), (V{"Dot 86 15", "Dot 204 15"}));
  EXPECT_EQ(Draw(3), V{});
  const struct {
    float Energy;
    const char* Text;
  } counters[] = {
      {12.5f, "Text 100012 785"},  // 100012.5 to the even 100012; 845 - 10 x 6
      {13.5f, "Text 100014 785"},  // 100013.5 to the even 100014
      {0.0f, "Text 100000 785"},
      {1234.4f, "Text 101234 785"},
  };
  for (const auto& c : counters) {
    Gear.Sections[1].Energy = c.Energy;
    EXPECT_EQ(Draw(21), V{c.Text}) << c.Energy;
  }
}

}  // namespace
