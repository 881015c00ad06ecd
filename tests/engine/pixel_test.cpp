// The real library draws a known 2D and 3D scene into a window (an offscreen one, or under Xvfb);
// the frame is read back and checked pixel by pixel.
#include <GL/gl.h>
#include <SDL.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "tests/engine/engine_fixture.h"
#include "tests/engine/frame_pixels.h"
#include "tests/engine/shown_pixels.h"

namespace {

constexpr int Width = 800, Height = 600;

struct TScene {
  uint32_t Keyed = 0, Model = 0, Font = 0;
  std::string GlVersion;
  int Frames = 0;
  pixel_test::TFramePixels Frame;
  int32_t TextWidth = 0, TextHeight = 0;
  std::vector<std::string> Calls;
};

TScene Scene;

void Init() {
  Scene.Calls.push_back("init");
  const auto* version = glGetString(GL_VERSION);  // the context exists before init
  Scene.GlVersion = version != nullptr ? reinterpret_cast<const char*>(version) : "";
  Scene.Keyed = LoadTextureFromFile("Data\\keyed.png", 0, 0xFF0000);
  Scene.Model = LoadModel("Data\\boxes.dmd", 0, 0);
  Scene.Font = LoadFontFromFile("Data\\font.dft");
  Scene.TextWidth = GetTextWidth(Scene.Font, "Щука", 2.0);
  Scene.TextHeight = GetTextHeight(Scene.Font, "Щука", 2.0);
}

void Process() {
  if (Scene.Calls.empty() || Scene.Calls.back() != "process") Scene.Calls.push_back("process");
  if (Scene.Frames >= 1) QuitEngine();
}

void Draw() {
  Scene.Calls.push_back("draw");
  // 3D: the first box in green in front of the eye, the second in red to its right, and the
  // second again in blue turned by RotateZ(90): clockwise, so it lands below the centre. Turned
  // half round, left of the centre, it is drawn once more without a colour of its own: a colour
  // applies to one DrawModel only, so this one is white.
  BeginObj3D();
  Position3D(0, 0, -5);
  Color3D(0x00FF00, 255, 0, 0);
  SetTexture(0);
  DrawModel(Scene.Model, 0, 0);
  Color3D(0x0000FF, 255, 0, 0);
  DrawModel(Scene.Model, 1, 0);
  BeginObj3D();
  RotateZ(90);
  Color3D(0xFF0000, 255, 0, 0);
  DrawModel(Scene.Model, 1, 0);
  RotateZ(90);
  DrawModel(Scene.Model, 1, 0);
  EndObj3D();
  EndObj3D();

  Begin2D();
  DrawRectangle2D(10, 10, 50, 40, 0x0000FF, 255, 1);       // red
  DrawRectangle2D(100, 10, 80, 80, 0x00FFFF, 255, 1);      // yellow under the keyed picture
  DrawTexture2D(Scene.Keyed, 100, 10, 80, 80, 0, 255, 0xFFFFFF, 0, 0, 0);
  DrawRectangle2D(200, 10, 40, 40, 0xFFFFFF, 128, 1);      // half-transparent white over black
  DrawText2D(Scene.Font, 560, 450, "Щука", 0xFFFFFF, 255, 2.0);
  End2D();

  Scene.Frame = pixel_test::ReadFramePixels(Width, Height);
  ++Scene.Frames;
}

// A PNG file's bytes for a picture of Columns x Rows RGB pixels, top row first.
std::string Png(int Columns, int Rows, const std::vector<uint8_t>& Rgb) {
  std::string png;
  stbi_write_png_to_func([](void* c, void* d, int n) { static_cast<std::string*>(c)->append(static_cast<char*>(d), n); },
                         &png, Columns, Rows, 3, Rgb.data(), 3 * Columns);
  return png;
}

class RealEngine : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    BindEngineOnce(REAL_ENGINE);
    // 4 x 4: the left half green, the right half the key colour (blue).
    std::vector<uint8_t> picture;
    for (int i = 0; i < 16; ++i) {
      const bool left = i % 4 < 2;
      picture.insert(picture.end(), {0, static_cast<uint8_t>(left ? 255 : 0), static_cast<uint8_t>(left ? 0 : 255)});
    }
    Write("Data/keyed.png", Png(4, 4, picture));
    Write("Data/boxes.dmd",
          "o centre\nv -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nf 1 2 3 4\n"
          "o right\nv 1.5 -0.5 0\nv 2.5 -0.5 0\nv 2.5 0.5 0\nv 1.5 0.5 0\nf 5 6 7 8\n");
    std::ifstream font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    Write("Data/font.dft", std::string(std::istreambuf_iterator<char>(font), {}));
  }
};

bool Near(std::array<int, 3> got, std::array<int, 3> want, int tolerance = 8) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(got[i] - want[i]) > tolerance) return false;
  return true;
}

std::string Show(std::array<int, 3> c) {
  char s[32];
  std::snprintf(s, sizeof s, "(%d, %d, %d)", c[0], c[1], c[2]);
  return s;
}

// The frames of a scene drawn two ways: the first the engine's way, the second as called
// (TESSAROTH_PLAIN_DRAW=1). A draw procedure adds each frame it reads back, until it has two.
std::vector<pixel_test::TFramePixels> TwoWays;

void TwoWaysProcess() {
  if (TwoWays.size() == 1) setenv("TESSAROTH_PLAIN_DRAW", "1", 1);
  if (TwoWays.size() >= 2) QuitEngine();
}

// Runs the engine with the procedures registered, for the two frames.
void RunBothWays() {
  TwoWays.clear();
  RegProcedure(1, TwoWaysProcess);
  RegProcedure(3, nullptr);
  unsetenv("TESSAROTH_PLAIN_DRAW");
  SetEngineInitParametrs(Width, Height, 16, 60, 0, 0, 0, 1);
  StartEngine();
  unsetenv("TESSAROTH_PLAIN_DRAW");
}

// Model's first mesh at (X, Y, Z), scaled, in the colour at the alpha.
void DrawWall(uint32_t Model, double X, double Y, double Z, double Scale, uint32_t Colour, int32_t Alpha) {
  BeginObj3D();
  Position3D(X, Y, Z);
  Scale3D(Scale);
  Color3D(Colour, Alpha, 0, 0);
  DrawModel(Model, 0, 0);
  EndObj3D();
}

// A frame drawn the engine's way (Quick) and as called (Plain) agree to a step in every channel;
// when the test has failed, both are saved in Folder as Name_quick.png and Name_plain.png.
void ExpectSameEitherWay(const pixel_test::TFramePixels& Quick, const pixel_test::TFramePixels& Plain,
                         const std::filesystem::path& Folder, const std::string& Name) {
  int differing = 0;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const std::array<int, 3> a = Quick.At(x, y), b = Plain.At(x, y);
      for (int c = 0; c < 3; ++c) differing += std::abs(a[c] - b[c]) > 1 ? 1 : 0;
    }
  EXPECT_EQ(differing, 0);
  if (::testing::Test::HasFailure()) {
    pixel_test::SaveFramePng(Quick, Folder / (Name + "_quick.png"));
    pixel_test::SaveFramePng(Plain, Folder / (Name + "_plain.png"));
  }
}

TEST_F(RealEngine, DrawsAKnownSceneThatReadsBackPixelExact) {
  Scene = {};
  RegProcedure(0, Draw);
  RegProcedure(1, Process);
  RegProcedure(2, Init);
  RegProcedure(3, [] { Scene.Calls.push_back("free"); });
  SetViewAngle(57.0);
  SetCutingPlanes(0.1, 1500.0);
  SetGameProcessInterval(25);
  SetEngineInitParametrs(Width, Height, 16, 60, 0, 0, 0, 1);
  StartEngine();

  ASSERT_EQ(Scene.Calls, (std::vector<std::string>{"init", "process", "draw", "process", "free"}));
  ASSERT_FALSE(Scene.GlVersion.empty());
  ASSERT_NE(Scene.Keyed, 0u);
  ASSERT_NE(Scene.Model, 0u);
  ASSERT_NE(Scene.Font, 0u);
  ASSERT_EQ(Scene.Frames, 1);
  const pixel_test::TFramePixels& f = Scene.Frame;

  const struct {
    const char* What;
    int X, Y;
    std::array<int, 3> Colour;
  } expected[] = {
      {"3D frame 0 at the centre", 400, 300, {0, 255, 0}},
      {"3D frame 1 to the right", 400 + 221, 300, {255, 0, 0}},
      {"3D frame 1 turned clockwise", 400, 300 + 221, {0, 0, 255}},
      {"3D frame 1 turned half round, no colour of its own: white", 400 - 221, 300, {255, 255, 255}},
      {"nothing above the centre", 400, 300 - 221, {0, 0, 0}},
      {"filled rectangle", 30, 30, {255, 0, 0}},
      {"keyed picture, kept half", 120, 50, {0, 255, 0}},
      {"keyed picture, transparent half", 160, 50, {255, 255, 0}},
      {"half-transparent white", 220, 30, {128, 128, 128}},
      {"black background", 700, 100, {0, 0, 0}},
  };
  for (const auto& e : expected)
    EXPECT_TRUE(Near(f.At(e.X, e.Y), e.Colour)) << e.What << ": " << Show(f.At(e.X, e.Y));

  // The text: lit pixels inside its box (below its top margin), none beside it.
  ASSERT_GT(Scene.TextWidth, 0);
  const int left = 560, top = 450 + 7, bottom = top + Scene.TextHeight;
  int inside = 0, outside = 0;
  for (int y = 440; y < bottom + 10; ++y)
    for (int x = left - 10; x < left + Scene.TextWidth + 10; ++x) {
      if (f.At(x, y)[0] <= 128) continue;
      const bool inBox = x >= left && x < left + Scene.TextWidth + 2 && y >= top && y < bottom;
      ++(inBox ? inside : outside);
    }
  EXPECT_GT(inside, 200);
  EXPECT_EQ(outside, 0);

  // A look at the frame when something is off.
  if (HasFailure())
    pixel_test::SaveFramePng(f, Previous / "pixel_test_frame.png");
}

// Keys and console lines reach the engine as SDL events, pushed here the way the window would.
void PushKey(SDL_Scancode key, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = key;
  SDL_PushEvent(&e);
}

void PushText(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
  SDL_PushEvent(&e);
}

int Tick = 0, Step = 0;
int32_t ConsoleValue = 0;
std::vector<std::string> Seen;

// Each step waits for the engine to show the effect of the last, since several ticks may pass
// between two event pumps: A and Shift held and seen; the console opened, which hides the keys from
// the cab; a value typed and entered; "quit" typed and entered.
void TypeIntoConsole() {
  ProcessConsole();
  const bool keys = IsKeyPressed('A') && IsKeyPressed(0x10);
  if (++Tick == 400) QuitEngine();  // the console failed to end the run
  if (Step == 0) {
    PushKey(SDL_SCANCODE_A, true);
    PushKey(SDL_SCANCODE_LSHIFT, true);
  } else if (Step == 1 && keys) {
    Seen.push_back("keys held");
    PushKey(SDL_SCANCODE_GRAVE, true);
    PushKey(SDL_SCANCODE_GRAVE, false);
  } else if (Step == 2 && !keys) {
    Seen.push_back("keys hidden by the console");
    PushText("value 42");
    PushKey(SDL_SCANCODE_RETURN, true);
  } else if (Step == 3 && ConsoleValue == 42) {
    Seen.push_back("value set");
    PushText("quit");
    PushKey(SDL_SCANCODE_RETURN, true);
  } else {
    return;
  }
  ++Step;
}

TEST_F(RealEngine, TypedConsoleLinesSetValuesAndQuitAndKeysReachTheQueries) {
  RegProcedure(0, nullptr);
  RegProcedure(1, TypeIntoConsole);
  RegProcedure(2, [] {
    CreateConsole(0, 0.5, 0);
    RegisterCommandProcedure("quit", QuitEngine);
    RegisterCommandValue("value", &ConsoleValue, 100, 0);
  });
  RegProcedure(3, [] { Seen.push_back("free"); });
  SetEngineInitParametrs(320, 240, 16, 60, 0, 0, 0, 1);
  StartEngine();
  EXPECT_EQ(Seen, (std::vector<std::string>{"keys held", "keys hidden by the console", "value set", "free"}));
  EXPECT_LT(Tick, 400);
}

// Esc closes the console; the cab must not see that press as its own Esc (the quit dialog).
int EscTick = 0, EscStep = 0;
std::vector<std::string> EscSeen;

void CloseConsoleWithEsc() {
  const bool a = IsKeyPressed('A') != 0;
  if (++EscTick == 400) QuitEngine();
  if (EscStep == 0) {
    PushKey(SDL_SCANCODE_A, true);
  } else if (EscStep == 1 && a) {
    PushKey(SDL_SCANCODE_GRAVE, true);
    PushKey(SDL_SCANCODE_GRAVE, false);
  } else if (EscStep == 2 && !a) {
    PushKey(SDL_SCANCODE_ESCAPE, true);  // held on
  } else if (EscStep == 3 && a) {
    EscSeen.push_back(IsKeyPressed(0x1B) ? "Esc reached the cab" : "Esc kept by the console");
    PushKey(SDL_SCANCODE_ESCAPE, false);
    PushKey(SDL_SCANCODE_ESCAPE, true);
  } else if (EscStep == 4 && IsKeyPressed(0x1B)) {
    EscSeen.push_back("a later Esc reaches the cab");
    QuitEngine();
  } else {
    return;
  }
  ++EscStep;
}

TEST_F(RealEngine, KeysThatWorkTheConsoleNeverReachTheCab) {
  RegProcedure(0, nullptr);
  RegProcedure(1, CloseConsoleWithEsc);
  RegProcedure(2, [] { CreateConsole(0, 0.5, 0); });
  RegProcedure(3, nullptr);
  SetEngineInitParametrs(320, 240, 16, 60, 0, 0, 0, 1);
  StartEngine();
  EXPECT_EQ(EscSeen, (std::vector<std::string>{"Esc kept by the console", "a later Esc reaches the cab"}));
  EXPECT_LT(EscTick, 400);
}

// Taps shorter than a tick: a key, and a left click, pressed and let go between two event pumps
// (both events already queued when the pump runs) are held for the one tick their time falls in,
// once each, however many ticks the pump runs; a press held across pumps stays held as before.
struct TTapRun {
  int Tick = 0;
  std::vector<int> KeyRuns, ClickRuns;  // ticks each press was seen held, one entry per press
  bool KeyWas = false, ClickWas = false;
};
TTapRun Tap;

void PushButton(bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 10;
  e.button.y = 10;
  SDL_PushEvent(&e);
}

void CountRun(bool held, bool& was, std::vector<int>& runs) {
  if (held && !was) runs.push_back(0);
  if (held) ++runs.back();
  was = held;
}

void TapBetweenPumps() {
  CountRun(IsKeyPressed(0x78) != 0, Tap.KeyWas, Tap.KeyRuns);  // F9
  CountRun(IsLeftMouseButtonPressed() != 0, Tap.ClickWas, Tap.ClickRuns);
  ++Tap.Tick;
  if (Tap.Tick == 5 || Tap.Tick == 40) {
    PushKey(SDL_SCANCODE_F9, true);
    PushKey(SDL_SCANCODE_F9, false);
  }
  if (Tap.Tick == 20) {
    PushButton(true);
    PushButton(false);
  }
  if (Tap.Tick == 60) PushKey(SDL_SCANCODE_F9, true);  // held on: seen until let go
  if (Tap.Tick == 90) PushKey(SDL_SCANCODE_F9, false);
  if (Tap.Tick == 120) QuitEngine();
}

TEST_F(RealEngine, KeyAndClickTappedBetweenTwoPumpsAreHeldForOneTick) {
  Tap = {};
  RegProcedure(0, nullptr);
  RegProcedure(1, TapBetweenPumps);
  RegProcedure(2, nullptr);
  RegProcedure(3, nullptr);
  SetEngineInitParametrs(320, 240, 16, 60, 0, 0, 0, 1);
  StartEngine();
  ASSERT_EQ(Tap.KeyRuns.size(), 3u);
  EXPECT_EQ(Tap.KeyRuns[0], 1);
  EXPECT_EQ(Tap.KeyRuns[1], 1);
  EXPECT_GE(Tap.KeyRuns[2], 20);  // held from tick 60 to 90
  ASSERT_EQ(Tap.ClickRuns.size(), 1u);
  EXPECT_EQ(Tap.ClickRuns[0], 1);
}

// Full screen takes the display (under Xvfb its one 1024 x 768 mode); the callers' 800 x 600
// screen is stretched over whatever the window got.
std::array<int, 3> InsideQuarter{}, OutsideQuarter{};
void DrawQuarter() {
  Begin2D();
  DrawRectangle2D(0, 0, 400, 300, 0xFF, 255, 1);
  End2D();
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &w, &h);
  const pixel_test::TFramePixels f = pixel_test::ReadFramePixels(w, h);
  InsideQuarter = f.At(w * 45 / 100, h * 45 / 100);
  OutsideQuarter = f.At(w * 55 / 100, h * 55 / 100);
  QuitEngine();
}

TEST_F(RealEngine, FullScreenStretchesTheCallersScreenOverTheWindow) {
  RegProcedure(0, DrawQuarter);
  RegProcedure(1, nullptr);
  RegProcedure(2, nullptr);
  RegProcedure(3, nullptr);
  SetEngineInitParametrs(800, 600, 16, 60, 1, 0, 0, 1);
  StartEngine();
  EXPECT_TRUE(Near(InsideQuarter, {255, 0, 0})) << Show(InsideQuarter);
  EXPECT_TRUE(Near(OutsideQuarter, {0, 0, 0})) << Show(OutsideQuarter);
}

// The engine holds a frame's models back and lays the depth of the near opaque ones first, so that
// what lies behind them is not shaded; the frame must come out as drawn in the program's order. The
// scene: a far green wall; red glass at half alpha on the left, two metres off; then, three metres
// off, a near blue wall behind the glass's right edge, a near white one on the right with nothing
// in front of it, and below that a near wall of the keyed picture in dark green (its right half
// the key colour), whose see-through half shows the far wall. Laid first, the blue wall would
// keep the green out from behind the glass. The first frame is drawn the engine's way, the second
// as called (TESSAROTH_PLAIN_DRAW=1).
struct THeldScene {
  uint32_t Model = 0, Keyed = 0, KeyedModel = 0;
} Held;

void DrawHeldScene() {
  if (TwoWays.size() >= 2) return;
  SetTexture(0);
  const auto wall = [](double X, double Z, double Scale, uint32_t Colour, int32_t Alpha) {
    DrawWall(Held.Model, X, 0, Z, Scale, Colour, Alpha);
  };
  wall(0, -20, 20, 0x00FF00, 255);
  wall(-1, -2, 1, 0x0000FF, 128);
  wall(0, -3, 1, 0xFF0000, 255);
  wall(2.2, -3, 1, 0xFFFFFF, 255);
  wall(std::nan(""), -3, 1, 0xFFFFFF, 255);  // a place gone to NaN: nothing drawn, either way
  BeginObj3D();
  Position3D(1.6, -1.8, -3);
  Scale3D(0.6);
  SetTexture(Held.Keyed);
  Color3D(0x008000, 255, 0, 0);
  DrawModel(Held.KeyedModel, 0, 0);
  SetTexture(0);
  EndObj3D();
  TwoWays.push_back(pixel_test::ReadFramePixels(Width, Height));
}

TEST_F(RealEngine, NearOpaqueModelsLaidFirstLeaveTheFrameAsDrawnInOrder) {
  Held = {};
  RegProcedure(0, DrawHeldScene);
  RegProcedure(2, [] {
    Held.Model = LoadModel("Data\\boxes.dmd", 0, 0);
    Held.Keyed = LoadTextureFromFile("Data\\keyed.png", 0, 0xFF0000);
    Held.KeyedModel = LoadModel("Data\\keyed.dmd", 0, 0);
  });
  Write("Data/keyed.dmd",
        "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3 4/4\n");
  RunBothWays();
  ASSERT_EQ(TwoWays.size(), 2u);
  const pixel_test::TFramePixels &quick = TwoWays[0], &plain = TwoWays[1];
  // Where the glass lies over the blue wall: the glass over the far green, as the program drew it.
  const std::array<int, 3> overlap = plain.At(Width / 2 - 20, Height / 2);
  EXPECT_TRUE(Near(overlap, {128, 127, 0})) << Show(overlap);
  EXPECT_TRUE(Near(plain.At(Width / 2 + 60, Height / 2), {0, 0, 255}));
  EXPECT_TRUE(Near(plain.At(Width - 40, Height / 2), {255, 255, 255}));
  // The keyed wall: dark green on its left, the far green through its see-through right half.
  EXPECT_TRUE(Near(plain.At(640, Height - 10), {0, 128, 0}));
  EXPECT_TRUE(Near(plain.At(750, Height - 10), {0, 255, 0}));
  ExpectSameEitherWay(quick, plain, Previous, "held_scene");
}

// The world's models come at alpha 254 with opaque pictures: blended, each takes a 255th of what
// lies behind it; the engine draws them without blending, which leaves every channel within a step.
// The scene, beyond the near models' reach: a far black wall; on the left a white wall at 254 over
// it, and over that a grey one at 254 (one such model over another); on the right a white wall at
// 255 with a black one at 254 over it.
uint32_t AlmostOpaqueWall = 0;

void DrawAlmostOpaqueScene() {
  if (TwoWays.size() >= 2) return;
  SetTexture(0);
  DrawWall(AlmostOpaqueWall, 0, 0, -40, 40, 0x000000, 255);
  DrawWall(AlmostOpaqueWall, -4, 0, -12, 3, 0xFFFFFF, 254);
  DrawWall(AlmostOpaqueWall, -4, -1.5, -10, 1, 0x808080, 254);
  DrawWall(AlmostOpaqueWall, 4, 0, -12, 3, 0xFFFFFF, 255);
  DrawWall(AlmostOpaqueWall, 4, 0, -10, 1.5, 0x000000, 254);
  TwoWays.push_back(pixel_test::ReadFramePixels(Width, Height));
}

TEST_F(RealEngine, ModelsAtAlpha254ComeOutWithinAStepOfBlended) {
  RegProcedure(0, DrawAlmostOpaqueScene);
  RegProcedure(2, [] { AlmostOpaqueWall = LoadModel("Data\\boxes.dmd", 0, 0); });
  RunBothWays();
  ASSERT_EQ(TwoWays.size(), 2u);
  const pixel_test::TFramePixels &quick = TwoWays[0], &plain = TwoWays[1];
  // Where each lies, as the program drew it: white over black, grey over white, black over white.
  const std::array<int, 3> white = plain.At(Width / 2 - 250, Height / 2 - 60),
                           grey = plain.At(Width / 2 - 256, Height / 2 + 80),
                           black = plain.At(Width / 2 + 256, Height / 2);
  EXPECT_TRUE(Near(white, {254, 254, 254}, 1)) << Show(white);
  EXPECT_TRUE(Near(grey, {128, 128, 128}, 1)) << Show(grey);
  EXPECT_TRUE(Near(black, {1, 1, 1}, 1)) << Show(black);
  ExpectSameEitherWay(quick, plain, Previous, "almost_opaque");
}

// A frame's first model round the eye (a sky: here a room of two layers, the second blended over
// the first) is laid late, only where nothing nearer covers it, and under what lets it show
// through. The scene: the room; a red wall beyond it, which the room hides; a near white wall
// (laid first); a small blue glass over the room, under which the room is laid in its rectangle;
// then a large green glass in front of all, over which the room is laid whole. Both layers must
// be blended once where the room was laid twice. The first frame is drawn the engine's way, the
// second as called.
struct TRoomScene {
  uint32_t Room = 0, Wall = 0;
} RoomScene;

void DrawRoomScene() {
  if (TwoWays.size() >= 2) return;
  SetTexture(0);
  Color3D(0x3060C0, 255, 0, 0);
  DrawModel(RoomScene.Room, 0, 0);
  Color3D(0xFFFF00, 128, 0, 0);
  DrawModel(RoomScene.Room, 0, 0);
  DrawWall(RoomScene.Wall, -40, 30, -80, 10, 0x0000FF, 255);
  DrawWall(RoomScene.Wall, -1.2, 0, -3, 1, 0xFFFFFF, 255);
  DrawWall(RoomScene.Wall, 1.5, 1, -4, 0.3, 0xFF0000, 128);
  DrawWall(RoomScene.Wall, 0.6, 0, -2.5, 1, 0x00FF00, 128);
  TwoWays.push_back(pixel_test::ReadFramePixels(Width, Height));
}

TEST_F(RealEngine, BackgroundLaidLateComesOutAsDrawnFirst) {
  RoomScene = {};
  Write("Data/room.dmd",
        "v -50 -50 -50\nv 50 -50 -50\nv 50 50 -50\nv -50 50 -50\n"
        "v -50 -50 50\nv 50 -50 50\nv 50 50 50\nv -50 50 50\n"
        "f 1 2 3 4\nf 5 6 7 8\nf 1 2 6 5\nf 4 3 7 8\nf 1 4 8 5\nf 2 3 7 6\n");
  RegProcedure(0, DrawRoomScene);
  RegProcedure(2, [] {
    RoomScene.Room = LoadModel("Data\\room.dmd", 0, 0);
    RoomScene.Wall = LoadModel("Data\\boxes.dmd", 0, 0);
  });
  RunBothWays();
  ASSERT_EQ(TwoWays.size(), 2u);
  const pixel_test::TFramePixels &quick = TwoWays[0], &plain = TwoWays[1];
  // The room's two layers (Color3D takes blue, green, red from the top byte down), where nothing
  // covers it and where the red wall beyond it lies.
  const std::array<int, 3> room{96, 176, 152};
  EXPECT_TRUE(Near(plain.At(Width - 20, 20), room)) << Show(plain.At(Width - 20, 20));
  EXPECT_TRUE(Near(plain.At(120, 60), room)) << Show(plain.At(120, 60));
  ExpectSameEitherWay(quick, plain, Previous, "room_scene");
}

// Closed models are drawn with the faces turned away from the eye left out. Four cubes whose faces
// each take their own colour of a six-colour picture, turned to show three faces: one near the eye
// (gone first), one beyond it turned inside out by a mirroring scale, one open on the side
// towards the eye (its inside shows: nothing left out) and one with a face wound against the
// others (not closed: nothing left out). Each cube lists the faces it turns away first, so that
// where a face turned away ties in depth with one turned towards the eye, the plain way also ends
// on the latter. The first frame is drawn the engine's way, the second as called.
struct TCubeScene {
  uint32_t Picture = 0, Cube = 0, Reversed = 0, Open = 0, Miswound = 0;
} Cubes;

void DrawCubeScene() {
  if (TwoWays.size() >= 2) return;
  SetTexture(Cubes.Picture);
  const auto cube = [](uint32_t Model, double X, double Y, double Z, double Scale) {
    BeginObj3D();
    Position3D(X, Y, Z);
    RotateY(30);
    RotateX(-25);
    Scale3D(Scale);
    DrawModel(Model, 0, 0);
    EndObj3D();
  };
  cube(Cubes.Cube, -1.0, -0.2, -3.5, 0.5);
  cube(Cubes.Reversed, 2.0, 0, -7, -0.7);
  cube(Cubes.Open, 0.3, 1.6, -7, 0.7);
  cube(Cubes.Miswound, 0.3, -1.8, -7, 0.7);
  SetTexture(0);
  TwoWays.push_back(pixel_test::ReadFramePixels(Width, Height));
}

TEST_F(RealEngine, ClosedModelsShowTheSameFacesWithThoseTurnedAwayLeftOut) {
  Cubes = {};
  Write("Data/six.png", Png(6, 1, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 0, 255, 255, 255, 0, 255}));
  // Corners 1-8 of the cube -1..1; face k takes colour k. The faces towards -z, -x, -y first.
  const std::string corners =
      "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\nv -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
      "vt 0.0833 0.5\nvt 0.25 0.5\nvt 0.4167 0.5\nvt 0.5833 0.5\nvt 0.75 0.5\nvt 0.9167 0.5\n";
  const std::string away = "f 5/1 8/1 7/1 6/1\nf 1/2 4/2 8/2 5/2\nf 1/3 5/3 6/3 2/3\n";
  const std::string towards = "f 1/4 2/4 3/4 4/4\nf 2/5 6/5 7/5 3/5\nf 4/6 3/6 7/6 8/6\n";
  Write("Data/cube.dmd", corners + away + towards);
  Write("Data/reversed.dmd", corners + towards + away);  // mirrored, the faces turned away swap
  Write("Data/open.dmd", corners + away + "f 2/5 6/5 7/5 3/5\nf 4/6 3/6 7/6 8/6\n");
  Write("Data/miswound.dmd", corners + away + "f 4/4 3/4 2/4 1/4\nf 2/5 6/5 7/5 3/5\nf 4/6 3/6 7/6 8/6\n");
  RegProcedure(0, DrawCubeScene);
  RegProcedure(2, [] {
    Cubes.Picture = LoadTextureFromFile("Data\\six.png", 0, -1);
    Cubes.Cube = LoadModel("Data\\cube.dmd", 0, 0);
    Cubes.Reversed = LoadModel("Data\\reversed.dmd", 0, 0);
    Cubes.Open = LoadModel("Data\\open.dmd", 0, 0);
    Cubes.Miswound = LoadModel("Data\\miswound.dmd", 0, 0);
  });
  RunBothWays();
  ASSERT_EQ(TwoWays.size(), 2u);
  const pixel_test::TFramePixels &quick = TwoWays[0], &plain = TwoWays[1];
  // The near cube shows its face towards the eye (yellow), the mirrored one the face opposite
  // (red); the open one its inside (its far face, red too), the miswound one its face towards the
  // eye, wound the other way but drawn (yellow).
  const struct {
    int X, Y;
    std::array<int, 3> Colour;
  } faces[] = {{180, 380, {255, 255, 0}}, {540, 320, {255, 0, 0}}, {425, 160, {255, 0, 0}}, {390, 470, {255, 255, 0}}};
  for (const auto& f : faces)
    EXPECT_TRUE(Near(plain.At(f.X, f.Y), f.Colour)) << f.X << ", " << f.Y << ": " << Show(plain.At(f.X, f.Y));
  ExpectSameEitherWay(quick, plain, Previous, "cube_scene");
}

// A near model drawn after draws that leave the depth alone (its depth not written, or its depth
// test off) covers them, as it did drawn in order: it cannot go first drawn whole, only by its
// depth. The scene: a far green wall; a small red wall in front of the near white
// wall, its depth not written; a small blue wall behind it with the depth test off; the white
// wall; a yellow near wall beside, which nothing leaving the depth lies over (it goes first
// whole). The first frame is drawn the engine's way, the second as called.
uint32_t DepthlessWall = 0;

void DrawDepthlessScene() {
  if (TwoWays.size() >= 2) return;
  SetTexture(0);
  DrawWall(DepthlessWall, 0, 0, -20, 20, 0x00FF00, 255);
  glDepthMask(GL_FALSE);
  DrawWall(DepthlessWall, 0, 0, -2, 0.2, 0x0000FF, 255);
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  DrawWall(DepthlessWall, 0.6, 0, -4, 0.4, 0xFF0000, 255);
  glEnable(GL_DEPTH_TEST);
  DrawWall(DepthlessWall, 0, 0, -3, 1, 0xFFFFFF, 255);
  DrawWall(DepthlessWall, -2.4, 0, -3.5, 1, 0x00FFFF, 255);
  TwoWays.push_back(pixel_test::ReadFramePixels(Width, Height));
}

TEST_F(RealEngine, NearModelCoversTheDrawsBeforeItThatLeaveTheDepthAlone) {
  RegProcedure(0, DrawDepthlessScene);
  RegProcedure(2, [] { DepthlessWall = LoadModel("Data\\boxes.dmd", 0, 0); });
  RunBothWays();
  ASSERT_EQ(TwoWays.size(), 2u);
  const pixel_test::TFramePixels &quick = TwoWays[0], &plain = TwoWays[1];
  EXPECT_TRUE(Near(plain.At(Width / 2, Height / 2), {255, 255, 255})) << Show(plain.At(Width / 2, Height / 2));
  EXPECT_TRUE(Near(plain.At(Width / 2 + 60, Height / 2), {255, 255, 255}));
  EXPECT_TRUE(Near(plain.At(90, Height / 2), {255, 255, 0})) << Show(plain.At(90, Height / 2));
  ExpectSameEitherWay(quick, plain, Previous, "depthless_scene");
}

// A picture read from its full-size level alone where a draw takes less than a texel a pixel,
// through its mipmaps elsewhere, comes out exactly as drawn through the mipmaps everywhere. The
// scene: a floor of strips running away to the horizon (the near strips magnified, the far ones
// minified; a strip in between magnified at its near end only), a wall close to the eye, and a
// cube turned so that a face of it runs nearly edge-on; all in a one-texel checker. The first
// frame is drawn the engine's way, the second as called.
struct TCheckerScene {
  uint32_t Picture = 0, Floor = 0, Wall = 0, Cube = 0;
};
TCheckerScene Checker;

void DrawCheckerScene() {
  if (TwoWays.size() >= 2) return;
  SetTexture(Checker.Picture);
  BeginObj3D();
  Position3D(0, -1.5, 0);
  DrawModel(Checker.Floor, 0, 0);
  EndObj3D();
  BeginObj3D();
  Position3D(-1.2, 0.3, -2.5);
  DrawModel(Checker.Wall, 0, 0);
  EndObj3D();
  BeginObj3D();
  Position3D(1.3, 0.4, -3);
  RotateY(44);
  RotateX(20);
  Scale3D(0.5);
  DrawModel(Checker.Cube, 0, 0);
  EndObj3D();
  SetTexture(0);
  TwoWays.push_back(pixel_test::ReadFramePixels(Width, Height));
}

TEST_F(RealEngine, PicturesReadFromTheirFullSizeLevelWhereMagnifiedComeOutTheSame) {
  Checker = {};
  std::vector<uint8_t> checker;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) checker.insert(checker.end(), 3, (x + y) % 2 == 0 ? 255 : 0);
  Write("Data/checker.png", Png(64, 64, checker));
  // Twelve strips from 0.5 to about 130 away, each half as deep again as the one before; the
  // picture once over 8 x 8.
  std::string floor;
  double z = -0.5;
  for (int strip = 0; strip < 12; ++strip) {
    const double far = z * 1.5 - 0.5;
    char s[512];
    std::snprintf(s, sizeof s, "v -4 0 %g\nv 4 0 %g\nv 4 0 %g\nv -4 0 %g\nvt 0 %g\nvt 1 %g\nvt 1 %g\nvt 0 %g\n", z, z, far,
                  far, -z / 8, -z / 8, -far / 8, -far / 8);
    floor += s;
    std::snprintf(s, sizeof s, "f %d/%d %d/%d %d/%d %d/%d\n", 4 * strip + 1, 4 * strip + 1, 4 * strip + 2,
                  4 * strip + 2, 4 * strip + 3, 4 * strip + 3, 4 * strip + 4, 4 * strip + 4);
    floor += s;
    z = far;
  }
  Write("Data/floor.dmd", floor);
  Write("Data/wall.dmd", "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\nv -0.5 0.5 0\nvt 0 0\nvt 0.25 0\nvt 0.25 0.25\nvt 0 0.25\n"
                         "f 1/1 2/2 3/3 4/4\n");
  Write("Data/cube.dmd",
        "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\nv -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
        "vt 0 0\nvt 0.5 0\nvt 0.5 0.5\nvt 0 0.5\n"
        "f 5/1 8/2 7/3 6/4\nf 1/1 4/2 8/3 5/4\nf 1/1 5/2 6/3 2/4\nf 1/1 2/2 3/3 4/4\nf 2/1 6/2 7/3 3/4\nf 4/1 3/2 7/3 8/4\n");
  RegProcedure(0, DrawCheckerScene);
  RegProcedure(2, [] {
    Checker.Picture = LoadTextureFromFile("Data\\checker.png", 0, -1);
    Checker.Floor = LoadModel("Data\\floor.dmd", 0, 0);
    Checker.Wall = LoadModel("Data\\wall.dmd", 0, 0);
    Checker.Cube = LoadModel("Data\\cube.dmd", 0, 0);
  });
  RunBothWays();
  ASSERT_EQ(TwoWays.size(), 2u);
  const pixel_test::TFramePixels &quick = TwoWays[0], &plain = TwoWays[1];
  // The wall shows its checker a texel to many pixels, dark and light; far down the floor
  // the checker has blurred to grey through the mipmaps.
  int darkest = 255, lightest = 0;
  for (int x = 100; x < 160; ++x) darkest = std::min(darkest, plain.At(x, 250)[0]), lightest = std::max(lightest, plain.At(x, 250)[0]);
  EXPECT_GT(lightest - darkest, 80) << darkest << " to " << lightest;
  const std::array<int, 3> distance = plain.At(Width / 2, Height / 2 + 40);
  EXPECT_TRUE(Near(distance, {128, 128, 128}, 40)) << Show(distance);
  int differing = 0;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) differing += quick.At(x, y) != plain.At(x, y) ? 1 : 0;
  EXPECT_EQ(differing, 0);
  if (HasFailure()) {
    pixel_test::SaveFramePng(quick, Previous / "checker_scene_quick.png");
    pixel_test::SaveFramePng(plain, Previous / "checker_scene_plain.png");
  }
}

// The near models drawn first go into layers copied over the frame; while they come the same frame
// after frame the layer is copied instead of drawn, and a model among them that changes is drawn
// over a copy of what stays before it. The scene, over frames: a far green wall half hidden behind
// a near white one and a near red one (blue from frame 9 on), and a near yellow lever sliding to
// the right until frame 11, then still. Each frame is drawn the engine's way, then all of them
// again as called; frame by frame the two agree (all drawn, the first two walls kept steady while
// the lever moves over a copy of them, the white one alone when the red turns blue, then all
// copied with the tiles their depth gave).
constexpr int NearLayerFrames = 22;

struct TNearLayerScene {
  uint32_t Wall = 0;
  int Frame = 0;
  std::vector<pixel_test::TFramePixels> Quick, Plain;
} NearScene;

void DrawNearLayerScene() {
  const int f = NearScene.Frame % NearLayerFrames;
  SetTexture(0);
  DrawWall(NearScene.Wall, 0, 0, -20, 20, 0x00FF00, 255);
  DrawWall(NearScene.Wall, -1.2, 0, -3, 1, 0xFFFFFF, 255);
  DrawWall(NearScene.Wall, 1.2, 0, -3, 1, f < 9 ? 0x0000FF : 0xFF0000, 255);
  DrawWall(NearScene.Wall, -0.6 + 0.1 * std::min(f, 11), -0.9, -2.5, 0.5, 0x00FFFF, 255);
  auto& frames = NearScene.Frame < NearLayerFrames ? NearScene.Quick : NearScene.Plain;
  frames.push_back(pixel_test::ReadFramePixels(Width, Height));
  // The engine reads the way at a frame's start.
  if (++NearScene.Frame == NearLayerFrames) setenv("TESSAROTH_PLAIN_DRAW", "1", 1);
  if (NearScene.Frame == 2 * NearLayerFrames) QuitEngine();
}

// Runs the engine with Draw and Init as its procedures, the engine's way at the start.
void RunScene(void (*Draw)(), void (*Init)()) {
  RegProcedure(0, Draw);
  RegProcedure(1, nullptr);
  RegProcedure(2, Init);
  RegProcedure(3, nullptr);
  unsetenv("TESSAROTH_PLAIN_DRAW");
  SetEngineInitParametrs(Width, Height, 16, 60, 0, 0, 0, 1);
  StartEngine();
  unsetenv("TESSAROTH_PLAIN_DRAW");
}

TEST_F(RealEngine, NearLayerKeptAndPutBackComesOutAsDrawn) {
  NearScene = {};
  RunScene(DrawNearLayerScene, [] { NearScene.Wall = LoadModel("Data\\boxes.dmd", 0, 0); });
  ASSERT_EQ(NearScene.Plain.size(), static_cast<size_t>(NearLayerFrames));
  // The far wall between the near ones; the lever low on the left at the start, then over the gap;
  // the right wall red, then blue.
  const pixel_test::TFramePixels &start = NearScene.Plain[0], &end = NearScene.Plain[20];
  EXPECT_TRUE(Near(start.At(Width / 2, Height / 2), {0, 255, 0})) << Show(start.At(Width / 2, Height / 2));
  EXPECT_TRUE(Near(start.At(260, Height - 100), {255, 255, 0})) << Show(start.At(260, Height - 100));
  EXPECT_TRUE(Near(end.At(Width / 2 + 100, Height - 100), {255, 255, 0}))
      << Show(end.At(Width / 2 + 100, Height - 100));
  EXPECT_TRUE(Near(start.At(Width - 60, Height / 2), {255, 0, 0})) << Show(start.At(Width - 60, Height / 2));
  EXPECT_TRUE(Near(end.At(Width - 60, Height / 2), {0, 0, 255})) << Show(end.At(Width - 60, Height / 2));
  for (int f = 0; f < NearLayerFrames; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    ExpectSameEitherWay(NearScene.Quick[f], NearScene.Plain[f], Previous, "near_layer_" + std::to_string(f));
  }
}

// The frame's clear waits for its first draw, and a frame whose near layer is copied over the
// whole drawable needs none: whatever a frame draws, it comes out over its own clear (black), never
// over the frame before. Frames 0-5: the near walls (copied from their layer after the first few);
// frame 6 draws nothing; frame 7 a 2D rectangle only; frame 8 the walls again.
struct TClearScene {
  uint32_t Wall = 0;
  int Frame = 0;
  std::vector<pixel_test::TFramePixels> Frames;
} ClearScene;

void DrawClearScene() {
  const int f = ClearScene.Frame;
  SetTexture(0);
  if (f <= 5 || f == 8) {
    DrawWall(ClearScene.Wall, -1.2, 0, -3, 1, 0xFFFFFF, 255);
    DrawWall(ClearScene.Wall, 1.2, 0, -3, 1, 0x0000FF, 255);
  }
  if (f == 7) {
    Begin2D();
    DrawRectangle2D(100, 100, 50, 40, 0x00FF00, 255, 1);
    End2D();
  }
  ClearScene.Frames.push_back(pixel_test::ReadFramePixels(Width, Height));
  if (++ClearScene.Frame == 9) QuitEngine();
}

TEST_F(RealEngine, EveryFrameComesOutOverItsOwnClear) {
  ClearScene = {};
  RunScene(DrawClearScene, [] { ClearScene.Wall = LoadModel("Data\\boxes.dmd", 0, 0); });
  ASSERT_EQ(ClearScene.Frames.size(), 9u);
  const auto black = [](const pixel_test::TFramePixels& Frame, int X0, int Y0, int X1, int Y1) {
    int others = 0;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x)
        if (!(x >= X0 && x < X1 && y >= Y0 && y < Y1)) others += Frame.At(x, y) != std::array<int, 3>{0, 0, 0} ? 1 : 0;
    return others;
  };
  for (const int f : {5, 8}) {
    SCOPED_TRACE("frame " + std::to_string(f));
    const pixel_test::TFramePixels& frame = ClearScene.Frames[static_cast<size_t>(f)];
    EXPECT_TRUE(Near(frame.At(Width / 4, Height / 2), {255, 255, 255})) << Show(frame.At(Width / 4, Height / 2));
    EXPECT_TRUE(Near(frame.At(Width - 60, Height / 2), {255, 0, 0})) << Show(frame.At(Width - 60, Height / 2));
  }
  EXPECT_EQ(black(ClearScene.Frames[6], 0, 0, 0, 0), 0);
  EXPECT_TRUE(Near(ClearScene.Frames[7].At(120, 120), {0, 255, 0})) << Show(ClearScene.Frames[7].At(120, 120));
  EXPECT_EQ(black(ClearScene.Frames[7], 100, 100, 150, 140), 0);
}

// Running uncapped, a frame goes out unshown and is shown as the next frame first needs the
// drawable, while the rasterizer finishes it: never later than that, and never with any of the
// next frame's drawing in it. Frames 0-7 draw the near walls (the right one changing colour over
// frames 0-3, so the near layer is drawn anew, then the same, so it is copied whole), frame 8 none
// and frame 9 the walls in a new colour; each frame also draws a 2D rectangle of its own. Once a
// frame has drawn, the window shows the frame before it exactly as that one was drawn.
struct TShownScene {
  uint32_t Wall = 0;
  int Frame = 0;
  std::vector<pixel_test::TFramePixels> Drawn, Shown;
} ShownScene;

void DrawShownScene() {
  const int f = ShownScene.Frame;
  const uint32_t colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00};
  SetTexture(0);
  if (f != 8) {
    DrawWall(ShownScene.Wall, -1.2, 0, -3, 1, 0xFFFFFF, 255);
    DrawWall(ShownScene.Wall, 1.2, 0, -3, 1, f == 9 ? 0xFF00FF : colours[std::min(f, 3)], 255);
  }
  Begin2D();
  DrawRectangle2D(20 + 30 * f, 20, 20, 20, 0x00FFFF, 255, 1);
  End2D();
  if (std::optional<pixel_test::TFramePixels> shown = pixel_test::ReadShownPixels(Width, Height))
    ShownScene.Shown.push_back(std::move(*shown));
  ShownScene.Drawn.push_back(pixel_test::ReadFramePixels(Width, Height));
  if (++ShownScene.Frame == 10) QuitEngine();
}

TEST_F(RealEngine, AFrameIsShownWholeBeforeTheNextDrawsIntoTheWindow) {
  ShownScene = {};
  setenv("TESSAROTH_UNCAPPED", "1", 1);
  RunScene(DrawShownScene, [] { ShownScene.Wall = LoadModel("Data\\boxes.dmd", 0, 0); });
  unsetenv("TESSAROTH_UNCAPPED");
  ASSERT_EQ(ShownScene.Drawn.size(), 10u);
  if (ShownScene.Shown.empty()) GTEST_SKIP() << "the window is not an X11 one: what it shows cannot be read";
  ASSERT_EQ(ShownScene.Shown.size(), 10u);
  for (size_t f = 1; f < ShownScene.Shown.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    const pixel_test::TFramePixels &shown = ShownScene.Shown[f], &before = ShownScene.Drawn[f - 1];
    int differing = 0;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) differing += shown.At(x, y) != before.At(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
