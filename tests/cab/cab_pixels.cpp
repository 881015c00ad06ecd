// The cab's 2D layer on the real engine (under Xvfb or in an offscreen window): the sample world
// with the test locomotive; the frame is read back at four moments and checked pixel by pixel:
// the cursor at start, the quit dialog with its hovered answer, a hovered control drawn yellow, and
// a wire of the debug sheet in its live colour. The four pictures are saved beside the program
// (cab_pixels_*.png) to be looked at.
#include <SDL.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/circuit_tables.h"
#include "base/engine_procs.h"
#include "cab/input.h"
#include "core/loco_hooks.h"
#include "engine/paths.h"
#include "base/settings.h"
#include "base/tessaroth_header.h"
#include "core/view_state.h"
#include "core/cab_controls.h"
#include "devices/sound.h"
#include "tests/engine/frame_pixels.h"
#include "tests/core/test_locomotive.h"

namespace {

constexpr int Width = 1024, Height = 768;

std::vector<pixel_test::TFramePixels> Frames;
bool Capture = false;
std::array<int, 3> SheetWireExpected{};

const TSoundBackend NoAudio{
    [] { return false; }, [] {}, [](int32_t) {}, [] {}, [](int32_t, const char*) { return false; },
    [](int32_t) {},       [](int32_t, float) {}, [](int32_t) {}, [](int32_t, bool) {}, [](int32_t) {},
    [](int32_t) {}};

void MoveMouse(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
}

// The engine colour word's RGB.
std::array<int, 3> Rgb(uint32_t Colour) {
  return {static_cast<int>(Colour & 0xFF), static_cast<int>(Colour >> 8 & 0xFF), static_cast<int>(Colour >> 16 & 0xFF)};
}

// The four moments, each held for at least ten ticks and captured by the next frame drawn after
// them; the next one starts only then, whatever the engine's catch-up does with ticks and frames.
int Phase = 0, PhaseTicks = 0;

void EnterPhase() {
  switch (Phase) {
    case 0:
      MoveMouse(500, 400);
      break;
    case 1:  // the quit dialog, the cursor on "Да"
      CabControls.QuitDialogState = 1;
      MoveMouse(412, 434);
      break;
    case 2:  // the machine room, the cursor on the plain push button
      CabControls.QuitDialogState = 0;
      CabControls.CurrentPage = 2;
      MoveMouse(220, 115);
      break;
    case 3:  // the debug sheet over it
      CabControls.CurrentSheet = 1;
      View.DebugMode = 1;
      MoveMouse(900, 700);
      break;
    default:
      QuitEngine();
  }
}

void Process() {
  if (PhaseTicks == 0) EnterPhase();
  ++PhaseTicks;
  ProcessProc();
  if (PhaseTicks >= 10 && Phase < 4) Capture = true;
}

void Draw() {
  DrawProc();
  if (!Capture) return;
  Capture = false;
  if (Phase == 3) {
    // The colour the wire of element 1 (kind 2, (50, 100)-(100, 100)) was drawn in this frame.
    SheetWireExpected = Rgb(static_cast<uint32_t>(Circuit.SchemeLines[3].Colour));
  }
  Frames.push_back(pixel_test::ReadFramePixels(Width, Height));
  ++Phase;
  PhaseTicks = 0;
}

TEST(CabPixels, CursorQuitDialogHoverAndSheet) {
  const auto previous = std::filesystem::current_path();
  std::string pattern = (std::filesystem::temp_directory_path() / "cabsim-pixels-XXXXXX").string();
  const std::filesystem::path root = mkdtemp(pattern.data());
  const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + root.string() + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  test_loco::WriteTestLocomotivePictures(root);
  std::ofstream(root / "Settings.ini", std::ios::app)
      << "ScreenWidth=1024\r\nScreenHeight=768\r\nFullScreen=0\r\nIsWriteStrip=0\r\nLocomotiveType=523\r\n";
  std::filesystem::current_path(root);
  SetDataRoot(".");
  ASSERT_TRUE(ReadSettings(root / "Settings.ini"));
  ASSERT_TRUE(LoadEngineFile(REAL_ENGINE));
  test_loco::InstallTestLocomotive();
  SetSoundBackend(&NoAudio);
  RegProcedure(0, Draw);
  RegProcedure(1, Process);
  RegProcedure(2, InitProc);
  RegProcedure(3, FreeProc);
  SetViewAngle(57.0);
  SetGameProcessInterval(25);
  SetEngineInitParametrs(Width, Height, 16, 60, 0, 0, 0, 1);
  StartEngine();
  std::filesystem::current_path(previous);
  ASSERT_EQ(Frames.size(), 4u);
  const char* names[] = {"start", "quit", "hover", "sheet"};
  for (size_t i = 0; i < Frames.size(); ++i)
    pixel_test::SaveFramePng(Frames[i], "cab_pixels_" + std::string(names[i]) + ".png");

  // The cursor at start: a red triangle with its tip at (500, 400), its corners at (510, 410) and
  // (500, 410): red inside it, not red just beyond each of its three edges.
  const auto red = [&](int X, int Y) {
    const auto p = Frames[0].At(X, Y);
    return p[0] > 200 && p[1] < 60 && p[2] < 60;
  };
  for (const auto& [x, y] : {std::pair{502, 406}, {502, 408}, {506, 408}, {503, 405}})
    EXPECT_TRUE(red(x, y)) << "inside at " << x << ", " << y;
  for (const auto& [x, y] : {std::pair{496, 405}, {506, 401}, {504, 414}, {513, 408}, {500, 396}})
    EXPECT_FALSE(red(x, y)) << "outside at " << x << ", " << y;

  // The quit dialog: the picture (230, 230, 230) centred, left 312, top 284; the hovered lower-left
  // quarter is tinted yellow, the lower-right one is not.
  const auto yes = Frames[1].At(340, 470), no = Frames[1].At(690, 470);
  EXPECT_GT(yes[0], 180);
  EXPECT_GT(yes[1], 180);
  EXPECT_LT(yes[2], yes[0] - 40);
  EXPECT_NEAR(no[0], no[2], 12);
  EXPECT_GT(no[2], 150);

  // The hovered push button (120, 120, 120) is drawn yellow: blue taken out; its neighbour is not.
  const auto hovered = Frames[2].At(210, 130), plain = Frames[2].At(330, 130);
  EXPECT_NEAR(hovered[0], 120, 12);
  EXPECT_LT(hovered[2], 20);
  EXPECT_NEAR(plain[2], 120, 12);

  // The debug sheet: the wire of the source in the live colour the solver left.
  bool found = false;
  for (int y = 98; y <= 102; ++y) {
    const auto p = Frames[3].At(75, y);
    if (std::abs(p[0] - SheetWireExpected[0]) < 20 && std::abs(p[1] - SheetWireExpected[1]) < 20 &&
        std::abs(p[2] - SheetWireExpected[2]) < 20)
      found = true;
  }
  EXPECT_NE(SheetWireExpected, (std::array<int, 3>{0, 0, 0}));  // the battery is live
  EXPECT_TRUE(found) << SheetWireExpected[0] << " " << SheetWireExpected[1] << " " << SheetWireExpected[2];
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

}  // namespace
