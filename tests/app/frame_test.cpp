// The frame: which sky layers are drawn at which strength, the cab's sway, the quit dialog's
// fade and the cursor, as the engine receives them.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/run_values.h"
#include "core/cab_controls.h"
#include "run_fixture.h"
#include "world/traffic.h"

namespace run_test {
namespace {

// The engine calls of one frame that these tests look at, as text.
std::vector<std::string> Calls;

void Record(const std::string& Call) { Calls.push_back(Call); }

class Frame : public WholeRun {
 protected:
  void SetUp() override {
    WholeRun::SetUp();
    WriteWorld({30, 0.0, {}});
    Start("WagonsAmount=2\r\nStartMeter=10\r\n");
    // Distinct handles for the sky textures, so the drawn layers can be told apart.
    for (int32_t i = 1; i <= Res.CommonTextures.Count(); ++i) Res.CommonTextures[i] = static_cast<uint16_t>(i);
    Calls.clear();
    SetTexture = [](uint32_t t) { Record("SetTexture " + std::to_string(t)); };
    Color3D = [](uint32_t c, int32_t a, int32_t, int32_t) {
      Record("Color3D " + std::to_string(c) + " " + std::to_string(a));
    };
    DrawModel = [](uint32_t, int32_t, int32_t) { Record("DrawModel"); };
    RotateX = [](double d) { Record("RotateX " + std::to_string(static_cast<int>(d * 1000))); };
    DrawTexture2D = [](uint32_t t, double, double, double, double, double, int32_t a, uint32_t, int32_t, int32_t,
                       int32_t) { Record("Picture " + std::to_string(t) + " " + std::to_string(a)); };
    DrawPolygon2D = [](const TPoint2D*, int32_t, uint32_t, int32_t) { Record("Cursor"); };
    GetTextureInfo = [](TTextureInfo* info, uint32_t) {
      info->Width = 400;
      info->Height = 200;
    };
  }

  // The sky's texture and colour calls of one frame.
  std::vector<std::string> SkyAt(int Hour, int Minute) {
    RunValues.ClockHour = Hour;
    RunValues.ClockMinute = Minute;
    RunValues.WagonsAmount = 0;  // the cars' and the traffic train's textures belong to the world
    Traffic.TrafficTrain.VehicleCount = 0;
    Calls.clear();
    DrawProc();
    std::vector<std::string> sky;
    for (const std::string& c : Calls) {
      if (c.rfind("SetTexture", 0) == 0 || c.rfind("Color3D", 0) == 0) sky.push_back(c);
    }
    return sky;
  }
};

TEST_F(Frame, SkyLayersFadeByTheHour) {
  using V = std::vector<std::string>;
  // Textures: 1 night, 32 sunrise, 33 day, 34 sunset; fades are 2 alpha per minute.
  EXPECT_EQ(SkyAt(6, 30), V{"SetTexture 32"});
  EXPECT_EQ(SkyAt(4, 30), (V{"SetTexture 1", "Color3D 16777215 195", "SetTexture 32", "Color3D 16777215 60"}));
  EXPECT_EQ(SkyAt(12, 0), V{"SetTexture 33"});
  EXPECT_EQ(SkyAt(19, 59), (V{"SetTexture 33", "Color3D 16777215 17", "SetTexture 34", "Color3D 16777215 238"}));
  EXPECT_EQ(SkyAt(22, 0), (V{"SetTexture 34", "Color3D 16777215 135", "SetTexture 1", "Color3D 16777215 120"}));
  EXPECT_EQ(SkyAt(2, 0), V{"SetTexture 1"});
}

TEST_F(Frame, CabSwaysWithAccelerationUnlessCrashed) {
  Train.Acceleration = 0.2;
  Train.CouplerTension = Train.CouplerSlackMax;  // slack taken up: no extra sway
  DrawProc();
  // The first rotation of the frame is the sway: 2/40 of the way to 0.2 x 5 degrees.
  ASSERT_FALSE(Calls.empty());
  EXPECT_EQ(Calls[0], "RotateX 50");
  Calls.clear();
  Train.Crashed = 1;
  const double sway = View.SwayPitch;
  DrawProc();
  EXPECT_EQ(View.SwayPitch, sway);
}

TEST_F(Frame, QuitDialogFadesInAndShowsTheCursor) {
  CabControls.QuitDialogState = 1;
  const struct {
    int32_t Delay;
    int32_t Alpha;
  } steps[] = {{10, 0}, {6, 100}, {0, 250}};
  for (const auto& s : steps) {
    CabControls.KeyRepeatDelay = s.Delay;
    Calls.clear();
    DrawProc();
    EXPECT_NE(std::find(Calls.begin(), Calls.end(), "Picture 22 " + std::to_string(s.Alpha)), Calls.end()) << s.Delay;
    EXPECT_NE(std::find(Calls.begin(), Calls.end(), "Cursor"), Calls.end());
  }
  // In the cab with mouse look, no cursor.
  CabControls.QuitDialogState = 0;
  CabControls.CursorMode = 0;
  Calls.clear();
  DrawProc();
  EXPECT_EQ(std::find(Calls.begin(), Calls.end(), "Cursor"), Calls.end());
}

}  // namespace
}  // namespace run_test
