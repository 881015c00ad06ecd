// The sample world through the real engine, in a real window (under Xvfb): the start view ahead by
// day (the exit signal's lamp red, then forced green and yellow) and by night, leaning out looking
// back at the cars, a view from outside, and the shared instruments in a few states each. Every
// picture is saved as a PNG (to look at) and checked coarsely, so a blank or missing world fails:
// track and ground colours ahead, the signal lamp's colour where the lamp is drawn, the cars' colour
// behind, the instruments' moving parts where their state puts them, the cab-signal unit on the
// console, the ChS4KVR's cab lit like the ChS4's, the M62's day sky and its cab-signal unit whole in
// its start view. The sample cab models' labels are checked to read from the driver's seat by their
// texture coordinates.
#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "base/engine_procs.h"
#include "core/cab_tables.h"
#include "core/gear_tables.h"
#include "core/instructor_event_states.h"
#include "core/model_tables.h"
#include "core/resources.h"
#include "base/load_errors.h"
#include "engine/paths.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "core/sim_state.h"
#include "base/tessaroth_header.h"
#include "core/train_state.h"
#include "core/view_state.h"
#include "core/cab_controls.h"
#include "world/exterior_parts.h"
#include "world/instructor_events.h"
#include "world/signals.h"
#include "core/world_state.h"
#include "locos/loco_models.h"
#include "tests/engine/frame_pixels.h"
#include "tests/locos/sample_files.h"

namespace {

constexpr int Width = 1024, Height = 768;

struct TPicture : pixel_test::TFramePixels {
  // Share of the pixels in the rectangle for which Test holds.
  double Share(int X0, int Y0, int X1, int Y1, const std::function<bool(int, int, int)>& Test) const {
    int64_t hit = 0, all = 0;
    for (int y = Y0; y < Y1; y += 2)
      for (int x = X0; x < X1; x += 2) {
        const auto c = At(x, y);
        hit += Test(c[0], c[1], c[2]) ? 1 : 0;
        ++all;
      }
    return all == 0 ? 0.0 : static_cast<double>(hit) / static_cast<double>(all);
  }
  double Brightness(int X0, int Y0, int X1, int Y1) const {
    double sum = 0;
    int64_t n = 0;
    for (int y = Y0; y < Y1; y += 4)
      for (int x = X0; x < X1; x += 4) {
        const auto c = At(x, y);
        sum += (c[0] + c[1] + c[2]) / 3.0;
        ++n;
      }
    return n == 0 ? 0 : sum / static_cast<double>(n);
  }
  // Width and height of the box round the pixels for which Test holds.
  std::array<int, 2> Extent(const std::function<bool(int, int, int)>& Test) const {
    int x0 = Width, x1 = -1, y0 = Height, y1 = -1;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) {
        const auto c = At(x, y);
        if (!Test(c[0], c[1], c[2])) continue;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    return {x1 - x0 + 1, y1 - y0 + 1};
  }
  // The mean column and row of the pixels for which Test holds, -1 when none.
  std::array<double, 2> Centre(const std::function<bool(int, int, int)>& Test) const {
    double sx = 0, sy = 0;
    int64_t n = 0;
    for (int y = 0; y < Height; y += 2)
      for (int x = 0; x < Width; x += 2) {
        const auto c = At(x, y);
        if (!Test(c[0], c[1], c[2])) continue;
        sx += x, sy += y, ++n;
      }
    return n == 0 ? std::array<double, 2>{-1, -1} : std::array<double, 2>{sx / n, sy / n};
  }
};

TPicture ReadFrame() { return {pixel_test::ReadFramePixels(Width, Height)}; }

// A scene: what to set before its frames, how to draw them (the simulator's own frame, or one
// instrument in front of the eye), and how many frames to let pass before the picture is taken.
struct TScene {
  std::string Name;
  std::function<void()> Set;
  std::function<void()> Draw;  // empty: the simulator's frame
  int Frames = 3;
};

// Where the signal lamps of a frame land on the screen. The lamp model's DrawModel goes through a
// spy that projects the model's origin (the centre of its lens) with the transform the engine
// holds at that moment, and notes which lamp picture was set for it.
struct TLampSeen {
  int32_t Lamp = 0;     // 1 red, 2 yellow, 3 green, 4 white; 0 another picture
  double X = 0, Y = 0;  // column and row in the picture (row 0 at the top)
};

std::vector<TLampSeen> LampsDrawn;  // in the frame being drawn
decltype(DrawModel) EngineDrawModel = nullptr;
decltype(SetTexture) EngineSetTexture = nullptr;
uint32_t TextureSet = 0;

void SpySetTexture(uint32_t Texture) {
  TextureSet = Texture;
  EngineSetTexture(Texture);
}

// Column and row in the picture (row 0 at the top) of the model-space point (X, Y, Z) through the
// transform the engine holds at this moment; clip[3] <= 0 (behind the eye) gives row -1.
std::array<double, 2> ProjectedNow(double X, double Y, double Z) {
  GLdouble modelView[16], projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  // The point through both matrices (column-major).
  const double point[4] = {X, Y, Z, 1};
  double eye[4] = {}, clip[4] = {};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) eye[r] += modelView[c * 4 + r] * point[c];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) clip[r] += projection[c * 4 + r] * eye[c];
  if (clip[3] <= 0) return {-1, -1};
  return {viewport[0] + (clip[0] / clip[3] + 1) / 2 * viewport[2],
          Height - (viewport[1] + (clip[1] / clip[3] + 1) / 2 * viewport[3])};
}

// The cab-signal unit's body: the mean of its model's corners (read from the generated world), and
// where the frame being drawn put it on the screen.
constexpr int32_t LocoSignalModel = 9;  // its index among the common models
std::array<double, 3> LocoSignalCentre{};
std::vector<std::array<double, 2>> LocoSignalsDrawn;
// The corners of the unit's bounding box, and the screen box round them as each unit was drawn
// (left, top, right, bottom).
std::vector<std::array<double, 3>> LocoSignalCorners;
std::vector<std::array<double, 4>> LocoSignalBoxesDrawn;

std::array<double, 3> MeanVertex(const std::filesystem::path& ObjFile) {
  std::ifstream in(ObjFile);
  std::array<double, 3> sum{};
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    double x = 0, y = 0, z = 0;
    if (std::sscanf(line.c_str(), "v %lf %lf %lf", &x, &y, &z) != 3) continue;
    sum[0] += x, sum[1] += y, sum[2] += z, ++n;
  }
  return n == 0 ? sum : std::array<double, 3>{sum[0] / n, sum[1] / n, sum[2] / n};
}

std::vector<std::array<double, 3>> BoxCorners(const std::filesystem::path& ObjFile) {
  std::ifstream in(ObjFile);
  std::array<double, 3> low{1e9, 1e9, 1e9}, high{-1e9, -1e9, -1e9};
  for (std::string line; std::getline(in, line);) {
    double v[3] = {};
    if (std::sscanf(line.c_str(), "v %lf %lf %lf", &v[0], &v[1], &v[2]) != 3) continue;
    for (int k = 0; k < 3; ++k) low[k] = std::min(low[k], v[k]), high[k] = std::max(high[k], v[k]);
  }
  std::vector<std::array<double, 3>> corners;
  for (int c = 0; c < 8; ++c)
    corners.push_back({(c & 1) ? high[0] : low[0], (c & 2) ? high[1] : low[1], (c & 4) ? high[2] : low[2]});
  return corners;
}

void SpyDrawModel(uint32_t Model, int32_t Frame, int32_t Flag) {
  if (Model != 0 && Model == Res.CommonModels[LocoSignalModel]) {
    LocoSignalsDrawn.push_back(ProjectedNow(LocoSignalCentre[0], LocoSignalCentre[1], LocoSignalCentre[2]));
    std::array<double, 4> box{1e9, 1e9, -1e9, -1e9};
    for (const auto& c : LocoSignalCorners) {
      const auto at = ProjectedNow(c[0], c[1], c[2]);
      box = {std::min(box[0], at[0]), std::min(box[1], at[1]), std::max(box[2], at[0]), std::max(box[3], at[1])};
    }
    LocoSignalBoxesDrawn.push_back(box);
  }
  if (Model != 0 && Model == static_cast<uint32_t>(Res.SignalLampModel)) {
    TLampSeen seen;
    for (int32_t lamp = 1; lamp <= 4; ++lamp)
      if (TextureSet == static_cast<uint32_t>(Res.SignalLampTextures[static_cast<size_t>(lamp)])) seen.Lamp = lamp;
    // The lamp model's origin is the centre of its lens.
    const auto at = ProjectedNow(0, 0, 0);
    seen.X = at[0];
    seen.Y = at[1];
    LampsDrawn.push_back(seen);
  }
  EngineDrawModel(Model, Frame, Flag);
}

// While set, the engine's process ticks do nothing: the world and the cab stand still, so that
// frames drawn one after the other show the same state.
bool Frozen = false;
void TickUnlessFrozen() {
  if (!Frozen) ProcessProc();
}

std::vector<TScene> Scenes;
std::vector<TPicture> Pictures;
std::vector<std::vector<TLampSeen>> LampsSeen;  // the lamps of each picture
std::vector<std::vector<std::array<double, 2>>> LocoSignalsSeen;  // the cab-signal units of each picture
std::vector<std::vector<std::array<double, 4>>> LocoSignalBoxesSeen;  // their screen boxes
size_t SceneIndex = 0;
int SceneFrame = 0;

void ShotDraw() {
  if (SceneIndex >= Scenes.size()) return;
  TScene& s = Scenes[SceneIndex];
  if (SceneFrame == 0 && s.Set) s.Set();
  LampsDrawn.clear();
  LocoSignalsDrawn.clear();
  LocoSignalBoxesDrawn.clear();
  if (s.Draw) {
    s.Draw();
  } else {
    DrawProc();
  }
  if (++SceneFrame < s.Frames) return;
  Pictures.push_back(ReadFrame());
  LampsSeen.push_back(LampsDrawn);
  LocoSignalsSeen.push_back(LocoSignalsDrawn);
  LocoSignalBoxesSeen.push_back(LocoSignalBoxesDrawn);
  SceneFrame = 0;
  if (++SceneIndex == Scenes.size()) QuitEngine();
}

// One instrument Distance metres in front of the eye, its face (towards -Y) turned to the eye;
// Side turns it further so that its +X side faces the eye.
std::function<void()> Instrument(double Distance, bool Side, std::function<void()> Draw) {
  return [=] {
    BeginObj3D();
    Position3D(0, 0, -Distance);
    RotateX(90);
    if (Side) RotateZ(90);
    Color3D(0xFFFFFF, 255, 0, 0);
    Draw();
    EndObj3D();
  };
}

void DrawUnitBodyAtOrigin(int32_t Lamp) {
  const auto& c = LocoSignalCentre;
  DrawLocoSignal(Lamp, static_cast<float>(-c[0]), static_cast<float>(-c[1]), static_cast<float>(-c[2]), 0, 0, 1);
}

bool Ground(int R, int G, int B) { return G > R + 15 && G > B + 15; }
bool Ballast(int R, int G, int B) { return R > 80 && R < 200 && R >= G && G >= B && R - B < 70; }
bool Coupe(int R, int G, int B) { return B > 100 && R < 70 && G < 110 && B > G + 30; }  // the cars' blue
bool Needle(int R, int G, int B) { return R > 150 && G < 80 && B < 80; }
bool LampGreen(int R, int G, int B) { return G > 150 && R < 90 && B < 120; }
bool LampRed(int R, int G, int B) { return R > 180 && G < 80 && B < 80; }
// A far signal lamp, a few pixels across: its colour plainly dominant.
bool FarRed(int R, int G, int B) { return R > 110 && R > G + 60 && R > B + 60; }
bool FarGreen(int R, int G, int B) { return G > 90 && G > R + 50 && G > B + 30; }
bool FarYellow(int R, int G, int B) { return R > 110 && G > 90 && B + 60 < std::min(R, G); }
bool Metal(int R, int G, int B) { return std::abs(R - G) < 20 && std::abs(G - B) < 25 && R > 40 && R < 200; }

class SampleView : public ::testing::Test {
 protected:
  void SetUp() override {
    Root = std::filesystem::temp_directory_path() / ("cabsim_sample_view_" + std::to_string(getpid()));
    std::filesystem::remove_all(Root);
    const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + Root.string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    Previous = std::filesystem::current_path();
    std::filesystem::current_path(Root);
    SetDataRoot(".");
    ASSERT_TRUE(LoadEngineFile(REAL_ENGINE));
    LocoSignalCentre = MeanVertex(Root / "Data" / "loc" / "ls.dmd");
    LocoSignalCorners = BoxCorners(Root / "Data" / "loc" / "ls.dmd");
    EngineDrawModel = DrawModel;
    EngineSetTexture = SetTexture;
    DrawModel = SpyDrawModel;
    SetTexture = SpySetTexture;
  }
  void TearDown() override {
    std::filesystem::current_path(Previous);
    std::filesystem::remove_all(Root);
  }
  // Runs the engine through Scenes with Settings added to the world's settings, and saves every
  // picture as a PNG.
  void RunScenes(const std::string& Settings) {
    Pictures.clear();
    LampsSeen.clear();
    LocoSignalsSeen.clear();
    LocoSignalBoxesSeen.clear();
    SceneIndex = 0;
    SceneFrame = 0;
    // A run loads one locomotive into empty tables; a test before this one in the process left its
    // model's records there.
    ResetModelTables();
    InstallLocoHooks();  // as the program main does
    if (!Settings.empty()) std::ofstream(Root / "Settings.ini", std::ios::app) << Settings;
    ASSERT_TRUE(ReadSettings(Root / "Settings.ini"));
    SetViewAngle(57.0);
    SetCutingPlanes(0.1, 1500.0);
    SetGameProcessInterval(25);
    RegProcedure(0, ShotDraw);
    Frozen = false;
    RegProcedure(1, TickUnlessFrozen);
    RegProcedure(2, InitProc);
    RegProcedure(3, FreeProc);
    SetEngineInitParametrs(Width, Height, 16, 60, 0, 0, 0, 1);
    StartEngine();
    ASSERT_EQ(Pictures.size(), Scenes.size());
    const std::filesystem::path saved = SAMPLE_VIEW_PICTURES;
    std::filesystem::create_directories(saved);
    for (size_t i = 0; i < Scenes.size(); ++i) pixel_test::SaveFramePng(Pictures[i], saved / (Scenes[i].Name + ".png"));
  }
  // The picture of the scene Name (the first one when there is none).
  const TPicture& Picture(const std::string& Name) const {
    for (size_t i = 0; i < Scenes.size(); ++i)
      if (Scenes[i].Name == Name) return Pictures[i];
    return Pictures[0];
  }
  // Each built model's start view drawn the quick way (the engine's shortcuts on) and the plain way
  // (every model drawn as called, in the state as set), with the world and the cab standing still.
  // They differ by at most one step of a channel, where a blend's rounding changes, but for a few
  // pixels on the outlines of closed models: there a face turned away from the eye may tie in
  // depth with the face in front of it, and drawn as called it may come out on top, while the
  // engine's way leaves it out.
  void ExpectSameStartViewEitherWay(const std::string& Model, const std::string& Settings) {
    const auto plain = [](bool Plain) {
      if (Plain) {
        setenv("TESSAROTH_PLAIN_DRAW", "1", 1);
      } else {
        unsetenv("TESSAROTH_PLAIN_DRAW");
      }
    };
    // The engine reads the way at a frame's start: each plain picture is its scene's second frame.
    // The quick one is its eighth: by then the cab's near layer, steady, is kept and put back.
    Scenes = {
        {Model + "_start_settled", nullptr, nullptr, 120},
        {Model + "_start_plain",
         [&] {
           Frozen = true;
           plain(true);
         },
         nullptr, 2},
        {Model + "_start_quick", [&] { plain(false); }, nullptr, 8},
        {Model + "_start_plain_again", [&] { plain(true); }, nullptr, 2},
    };
    RunScenes(Settings);
    plain(false);
    if (::testing::Test::HasFatalFailure()) return;
    const TPicture &first = Picture(Model + "_start_plain"), &quick = Picture(Model + "_start_quick"),
                   &again = Picture(Model + "_start_plain_again");
    // Pixels that differ between the two plain frames (the frame rate in the status line, a needle
    // still settling by a fraction of a pixel) are left out of the comparison; there are few.
    const auto difference = [](const TPicture& A, const TPicture& B, int X, int Y) {
      const auto a = A.At(X, Y), b = B.At(X, Y);
      return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
    };
    int64_t unsteady = 0, differing = 0, beyondAStep = 0;
    int largest = 0;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) {
        if (difference(first, again, x, y) != 0) {
          ++unsteady;
          continue;
        }
        const int d = difference(first, quick, x, y);
        differing += d > 0 ? 1 : 0;
        beyondAStep += d > 1 ? 1 : 0;
        largest = std::max(largest, d);
      }
    std::printf("%s start view: %lld of %d pixels differ, by at most %d, %lld of them by more than a step (%lld "
                "unsteady left out)\n",
                Model.c_str(), static_cast<long long>(differing), Width * Height, largest,
                static_cast<long long>(beyondAStep), static_cast<long long>(unsteady));
    EXPECT_LT(unsteady, Width * Height / 1000);
    EXPECT_LE(beyondAStep, Width * Height / 10000);
    EXPECT_EQ(LoadErrorList(), std::vector<std::string>{});
  }
  std::filesystem::path Root, Previous;
};

TEST_F(SampleView, StartViewCarsAndInstruments) {
  auto eye = [](double X, int AngleX, int AngleY) {
    View.EyeX = X;
    View.ViewAngleX = AngleX;
    View.ViewAngleY = AngleY;
  };
  Scenes = {
      {"forward_day", nullptr, nullptr, 5},
      // The instructor forces the route's signals green, then yellow; the signal update (every
      // five seconds in a run) is made at once.
      {"signal_green",
       [] {
         InstructorEventState(EventNoSignal + 3) = 1;
         UpdateSignalAspects();
       },
       nullptr, 3},
      {"signal_yellow",
       [] {
         InstructorEventState(EventNoSignal + 3) = 0;
         InstructorEventState(EventNoSignal + 2) = 1;
         UpdateSignalAspects();
       },
       nullptr, 3},
      {"forward_night",
       [] {
         InstructorEventState(EventNoSignal + 2) = 0;  // the automatic block again
         Sim.ConsoleHour = 23;  // as the console's "hour 23"
         CabIndications.HeadlightTarget = 1;
         Train.HeadlightLevel = 1;
       },
       nullptr, 90},
      {"back_at_the_cars",
       [&] {
         Sim.ConsoleHour = 10;
         eye(2.6, 315, View.DefaultViewYaw);
       },
       nullptr, 90},
      {"outside", [&] { eye(12.0, 315 - 40, View.DefaultViewYaw - 10); }, nullptr, 3},
      // The instructor's yellow board, two track workers and a signalman, 1000 m beyond the 12
      // cars; then the train put 40 m short of them.
      {"instructor_objects",
       [&] {
         eye(View.DefaultEyeX, 495, View.DefaultViewYaw);
         for (int e : {12, 9, 48}) InstructorEventState(e) = 1;
       },
       nullptr, 3},
      {"instructor_objects_ahead", [] { Sim.ConsoleGoto = 45; }, nullptr, 5},
      {"recorder_0", nullptr, Instrument(0.6, false, [] { DrawSpeedRecorder(0, 0, 0, 0, 0, 0, 1); }), 3},
      // The ChS4's wheelsets run in the traction step on the simulation thread, which sets their
      // speed every tick: the scene stops the ticks (the stages run only as a tick asks for them)
      // and holds wheelset 1 at 100 km/h in every frame it draws, so that the recorder's sample,
      // taken in one of those frames, cannot read a speed the thread wrote in between.
      {"recorder_100", [] { Frozen = true; },
       Instrument(0.6, false, [] {
         Gear.Wheelsets[1].WheelSpeedKmh = 100;
         DrawSpeedRecorder(0, 0, 0, 0, 0, 0, 1);
       }), 120},
      // The cab-signal unit drawn with its body (not its mounting point) 0.4 m from the eye.
      {"loco_signal_green", nullptr, Instrument(0.4, false, [] { DrawUnitBodyAtOrigin(5); })},
      {"loco_signal_red", nullptr, Instrument(0.4, false, [] { DrawUnitBodyAtOrigin(2); })},
      {"valve395_release", nullptr, Instrument(0.9, false, [] {
         RotateX(-60);  // from above, as the driver sees it
         DrawBrakeValve395(1, 1, 0, 0, 0, 0, 0, 1);
       })},
      {"valve395_emergency", nullptr, Instrument(0.9, false, [] {
         RotateX(-60);
         DrawBrakeValve395(1, 1, 0, 0, 0, 0, 6, 1);
       })},
      {"epk_held", nullptr, Instrument(1.0, false, [] { DrawEpk(0, 1, 1, 0, 0, 0.3f, 0, 1); })},
      {"epk_turned", nullptr, Instrument(1.0, false, [] { DrawEpk(1, 1, 1, 0, 0, 0.3f, 0, 1); })},
      {"wheelset_released", nullptr, Instrument(3.0, true, [] { DrawWheelset(0, 0, 0, 0, 0); })},
      {"pantograph_low", nullptr, Instrument(7.0, true, [] { DrawPantograph(0, 0, -1.5f, 0, 0.3f, 1); })},
      {"pantograph_high", nullptr, Instrument(7.0, true, [] { DrawPantograph(0, 0, -1.5f, 0, 2.0f, 1); })},
      {"pantograph_l13u", nullptr, Instrument(7.0, true, [] { DrawPantographL13u(0, 0, -1.5f, 0, 1.2f, 1); })},
  };
  RunScenes("");
  if (HasFatalFailure()) return;
  auto picture = [&](const std::string& Name) -> const TPicture& { return Picture(Name); };

  // Ahead by day: ground and ballast in the lower half, a lighter sky above.
  const TPicture& day = picture("forward_day");
  EXPECT_GT(day.Share(0, Height / 2, Width, Height, Ground), 0.10);
  EXPECT_GT(day.Share(Width / 3, Height / 2, 2 * Width / 3, Height, Ballast), 0.03);
  EXPECT_GT(day.Brightness(0, 0, Width, Height / 4), 120);
  // By night the sky is dark, and the head light still shows the line ahead.
  const TPicture& night = picture("forward_night");
  EXPECT_LT(night.Brightness(0, 0, Width, Height / 4), 60);
  EXPECT_GT(night.Brightness(Width / 3, Height / 2, 2 * Width / 3, Height), 15);
  // The cab-signal unit stands on the console ahead and left of the driver: once in the frame, its
  // body in the lower half left of the middle (it hung in the air above the line ahead, up left),
  // dark there, and no unit-sized dark patch left in the upper left.
  const auto& units = LocoSignalsSeen[0];  // forward_day
  ASSERT_EQ(units.size(), 1u);
  EXPECT_GT(units[0][1], Height / 2.0);
  EXPECT_LT(units[0][1], Height);
  EXPECT_GT(units[0][0], 0);
  EXPECT_LT(units[0][0], Width / 2.0);
  const int ux = static_cast<int>(units[0][0]), uy = static_cast<int>(units[0][1]);
  EXPECT_LT(day.Brightness(ux - 20, uy - 10, ux + 20, uy + 10), 90);
  const auto darkBody = [](int R, int G, int B) { return R < 80 && G < 80 && B < 90; };
  EXPECT_LT(day.Share(0, 0, Width / 2, Height / 2, darkBody), 0.03);
  // Leaning out, looking back: the first cars' blue.
  EXPECT_GT(picture("back_at_the_cars").Share(0, 0, Width, Height, Coupe), 0.005);
  EXPECT_GT(picture("outside").Share(0, Height / 2, Width, Height, Ground), 0.05);

  // The exit signal Н1 ahead (segment 23, 150 m from the start), its one lamp lit in each picture:
  // red at the start, as the signals are loaded, then green and yellow as the instructor forces them.
  auto lampOf = [&](const std::string& Name) {
    for (size_t i = 0; i < Scenes.size(); ++i)
      if (Scenes[i].Name == Name) {
        EXPECT_EQ(LampsSeen[i].size(), 1u) << Name;
        if (LampsSeen[i].size() == 1) return LampsSeen[i][0];
      }
    return TLampSeen{};
  };
  const TLampSeen red = lampOf("forward_day"), green = lampOf("signal_green"), yellow = lampOf("signal_yellow");
  EXPECT_EQ(red.Lamp, 1);
  EXPECT_EQ(green.Lamp, 3);
  EXPECT_EQ(yellow.Lamp, 2);
  // Ahead, above the horizon, and each lamp at its own height on the tall exit mast: yellow (6.7 m)
  // above red (6.4 m) above green (5.5 m).
  for (const TLampSeen& l : {red, green, yellow}) {
    EXPECT_GT(l.X, Width / 3.0);
    EXPECT_LT(l.X, 2 * Width / 3.0);
    EXPECT_GT(l.Y, 0);
    EXPECT_LT(l.Y, Height / 2.0);
  }
  EXPECT_LT(yellow.Y, red.Y);
  EXPECT_LT(red.Y, green.Y);
  // The pixels round a lamp's centre (7 x 7; the lamp is about 4 x 4 at 150 m) that show a colour.
  auto around = [](const TPicture& P, const TLampSeen& L, bool (*Test)(int, int, int)) {
    int n = 0;
    for (int y = static_cast<int>(L.Y) - 3; y <= static_cast<int>(L.Y) + 3; ++y)
      for (int x = static_cast<int>(L.X) - 3; x <= static_cast<int>(L.X) + 3; ++x) {
        if (x < 0 || y < 0 || x >= Width || y >= Height) continue;
        const auto c = P.At(x, y);
        n += Test(c[0], c[1], c[2]) ? 1 : 0;
      }
    return n;
  };
  const TPicture &greenView = picture("signal_green"), &yellowView = picture("signal_yellow");
  EXPECT_GE(around(day, red, FarRed), 6);
  EXPECT_EQ(around(day, red, FarGreen) + around(day, red, FarYellow), 0);
  EXPECT_GE(around(greenView, green, FarGreen), 6);
  EXPECT_EQ(around(greenView, red, FarRed), 0);  // the red lamp is out
  EXPECT_GE(around(yellowView, yellow, FarYellow), 6);
  EXPECT_EQ(around(yellowView, red, FarRed) + around(yellowView, green, FarGreen), 0);

  // The workers' orange vests ahead, once the train has come near them.
  const auto vest = [](int R, int G, int B) { return R > 200 && G > 90 && G < 150 && B < 60; };
  EXPECT_LT(picture("instructor_objects").Share(0, 0, Width, Height, vest), 0.0001);
  EXPECT_GT(picture("instructor_objects_ahead").Share(0, 0, Width, Height, vest), 0.0001);

  // The recorder's red needle moves from the left of the dial towards its top and right.
  const auto n0 = picture("recorder_0").Centre(Needle), n100 = picture("recorder_100").Centre(Needle);
  ASSERT_GE(n0[0], 0);
  ASSERT_GE(n100[0], 0);
  EXPECT_LT(n0[0], Width / 2.0);
  EXPECT_GT(n100[0], n0[0] + 20);
  // The cab-signal unit lights the window of its lamp.
  EXPECT_GT(picture("loco_signal_green").Share(0, 0, Width, Height, LampGreen), 0.002);
  EXPECT_LT(picture("loco_signal_green").Share(0, 0, Width, Height, LampRed), 0.0005);
  EXPECT_GT(picture("loco_signal_red").Share(0, 0, Width, Height, LampRed), 0.002);
  // The valve handle (red) turns with the handle position.
  const auto h1 = picture("valve395_release").Centre(LampRed), h6 = picture("valve395_emergency").Centre(LampRed);
  ASSERT_GE(h1[0], 0);
  ASSERT_GE(h6[0], 0);
  EXPECT_GT(std::abs(h1[0] - h6[0]) + std::abs(h1[1] - h6[1]), 10);
  // The EPK's key stands upright while held and lies across when turned.
  const auto isKey = [](int R, int G, int B) { return R > 200 && G > 160 && B < 90; };
  const auto held = picture("epk_held").Extent(isKey), turned = picture("epk_turned").Extent(isKey);
  EXPECT_GT(held[1], held[0]);
  EXPECT_GT(turned[0], turned[1]);
  EXPECT_GT(picture("wheelset_released").Share(0, 0, Width, Height, Metal), 0.02);
  // The raised pantograph reaches higher on the screen than the lowered one.
  const auto top = [](const TPicture& P) {
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; x += 2)
        if (P.At(x, y)[0] + P.At(x, y)[1] + P.At(x, y)[2] > 60) return y;
    return Height;
  };
  EXPECT_LT(top(picture("pantograph_high")), top(picture("pantograph_low")) - 40);
  EXPECT_LT(top(picture("pantograph_l13u")), Height);

  // The run itself had nothing to report.
  EXPECT_EQ(LoadErrorList(), std::vector<std::string>{});
}

}  // namespace

namespace {

// The M62's cab from the driver's seat, by day and by night with the cab lamp on.
// The ChS4's high-voltage chamber (page 9) with its door closed: the page and its title show
// through the door's grille, and the door's steel stands only in its frame and bars.
TEST_F(SampleView, HighVoltageChamberShowsThroughItsClosedDoor) {
  Scenes = {
      {"chs4_page9_door_closed",
       [] {
         CabControls.CurrentPage = 9;
         for (TDoor& d : Cab.Doors)
           if (d.Page == 9) d.Closed = 1;
       },
       nullptr, 5},
  };
  RunScenes("");
  const TPicture& page = Picture("chs4_page9_door_closed");
  // The door's steel, or its yellow hover tint when the cursor is over the door.
  const auto door = [](int R, int G, int B) {
    const bool steel = std::abs(R - 150) < 12 && std::abs(G - 155) < 12 && std::abs(B - 160) < 12;
    return steel || (R > 120 && G > 120 && B < R - 50);
  };
  // The title's light ink where the pages write it; the grille's frame at the left edge; between
  // two bars the page's own picture, not the door.
  EXPECT_GT(page.Share(104, 10, 340, 34, [](int R, int G, int B) { return R + G + B > 600; }), 0.03);
  EXPECT_GT(page.Share(0, 100, 12, 700, door), 0.9);
  EXPECT_LT(page.Share(20, 100, 90, 700, door), 0.1);
}

TEST_F(SampleView, M62CabByDayAndNight) {
  Scenes = {
      {"m62_cab_day", nullptr, nullptr, 5},
      {"m62_cab_night", [] { Sim.ConsoleHour = 23; }, nullptr, 90},
  };
  RunScenes("LocomotiveType=1462\r\n");
  if (HasFatalFailure()) return;
  EXPECT_EQ(LoadErrorList(), std::vector<std::string>{});
  // By day the sky is a day sky: the colour the cab's last lamp left does not reach it.
  const TPicture& day = Picture("m62_cab_day");
  const auto skyBlue = [](int R, int G, int B) { return B > 150 && B > R + 20 && G > 100; };
  EXPECT_GT(day.Brightness(0, 0, Width, Height / 8), 120);
  EXPECT_GT(day.Share(0, 0, Width, Height / 8, skyBlue), 0.5);
  // The cab-signal unit stands whole inside the start view.
  ASSERT_EQ(LocoSignalBoxesSeen[0].size(), 1u);
  const auto& unit = LocoSignalBoxesSeen[0][0];
  EXPECT_GT(unit[0], 0);
  EXPECT_GT(unit[1], 0);
  EXPECT_LT(unit[2], Width);
  EXPECT_LT(unit[3], Height);
}

// The M62's machine room fills the screen down to its bottom, and scrolled to its end its title
// stays clear of the jumper buttons at the screen's top left.
TEST_F(SampleView, M62PlanFillsTheScreenWithItsTitleClear) {
  Scenes = {
      {"m62_plan", [] { CabControls.CurrentPage = 1; }, nullptr, 3},
      // Scrolled to the right end, as the driver does to reach the end cock.
      {"m62_plan_scrolled", [] { Cab.WalkPages[1].OffsetX = static_cast<int16_t>(Width + 10 - Cab.WalkPages[1].Width); },
       nullptr, 3},
  };
  RunScenes("LocomotiveType=1462\r\n");
  if (HasFatalFailure()) return;
  const auto black = [](int R, int G, int B) { return R + G + B < 30; };
  for (const char* name : {"m62_plan", "m62_plan_scrolled"})
    EXPECT_LT(Picture(name).Share(0, 720, Width, Height, black), 0.05) << name;
  EXPECT_LT(Picture("m62_plan_scrolled").Share(0, 0, 100, 50, black), 0.01);
}

// A model's schematic sheets 1 to Count in debug mode, each scene with Switch on first: the first
// sheet drawn after a second of solves, the others at once.
std::vector<TScene> SheetScenes(const std::string& Model, int32_t Count, std::function<void()> Switch) {
  std::vector<TScene> scenes;
  for (int32_t n = 1; n <= Count; ++n)
    scenes.push_back({Model + "_sheet" + std::to_string(n),
                      [n, Switch] {
                        View.DebugMode = 1;
                        CabControls.CurrentSheet = n;
                        Switch();
                      },
                      nullptr, n == 1 ? 90 : 4});
  return scenes;
}

// The live colours of the sheets: where the supply reaches, and where current flows.
bool LiveWire(int R, int G, int B) { return B > 200 && R > 60 && R < 120 && G > 60 && G < 120; }
bool CurrentWire(int R, int G, int B) { return R > 200 && G < 60 && B < 60; }
bool Ink(int R, int G, int B) { return R + G + B < 150; }

// The ChS8's schematic sheets in debug mode with both battery switches on: every drawn item stands
// on its printed symbol and the wires the batteries reach take the live colour.
TEST_F(SampleView, Chs8SheetsLiveOnTheBatteries) {
  Scenes = SheetScenes("chs8", 8, [] {
    SwitchById(8071).Position = 1;
    SwitchById(8072).Position = 1;
  });
  RunScenes("LocomotiveType=812\r\n");
  if (HasFatalFailure()) return;
  EXPECT_EQ(LoadErrorList(), std::vector<std::string>{});
  // Sheet 1: both batteries feed current (red), their buses are live (the live blue), the rest of
  // the sheet is printed ink.
  const TPicture& first = Picture("chs8_sheet1");
  EXPECT_GT(first.Share(0, 0, 200, 460, LiveWire), 0.002);
  EXPECT_GT(first.Share(0, 0, 40, 300, CurrentWire), 0.002);
  EXPECT_EQ(first.Share(200, 0, Width, Height, LiveWire), 0.0);
  // Every sheet shows its picture with the items drawn over it.
  for (int32_t n = 2; n <= 8; ++n) EXPECT_GT(Picture("chs8_sheet" + std::to_string(n)).Share(0, 0, Width, Height, Ink), 0.005) << n;
}

// The VL82's four sheets with both battery switches and every breaker on.
TEST_F(SampleView, Vl82SheetsLiveOnTheBatteries) {
  Scenes = SheetScenes("vl82", 4, [] {
    SwitchById(15011).Position = 1;
    SwitchById(15012).Position = 1;
    for (TBreaker& b : Cab.Breakers) b.On = 1;
  });
  RunScenes("LocomotiveType=882\r\n");
  if (HasFatalFailure()) return;
  EXPECT_EQ(LoadErrorList(), std::vector<std::string>{});
  for (int32_t n = 1; n <= 4; ++n) EXPECT_GT(Picture("vl82_sheet" + std::to_string(n)).Share(0, 0, Width, Height, Ink), 0.005) << n;
  // The control sheet: the batteries' wires live and carrying current; the title, at the top left,
  // has the sheet's first row below it.
  const TPicture& control = Picture("vl82_sheet3");
  EXPECT_GT(control.Share(0, 0, Width, Height, LiveWire), 0.002);
  EXPECT_GT(control.Share(0, 0, Width, Height, CurrentWire), 0.0);
  EXPECT_EQ(control.Share(100, 0, 200, 36, Ink), 0.0);
}

// The VL80t's four sheets with both battery switches and every breaker on.
TEST_F(SampleView, Vl80tSheetsLiveOnTheBatteries) {
  Scenes = SheetScenes("vl80t", 4, [] {
    SwitchById(151).Position = 1;
    SwitchById(152).Position = 1;
    for (TBreaker& b : Cab.Breakers) b.On = 1;
  });
  RunScenes("LocomotiveType=880\r\n");
  if (HasFatalFailure()) return;
  EXPECT_EQ(LoadErrorList(), std::vector<std::string>{});
  for (int32_t n = 1; n <= 4; ++n) EXPECT_GT(Picture("vl80t_sheet" + std::to_string(n)).Share(0, 0, Width, Height, Ink), 0.005) << n;
  // The control sheet: the batteries' wires live.
  EXPECT_GT(Picture("vl80t_sheet3").Share(0, 0, Width, Height, LiveWire), 0.001);
}

// The ChS4KVR's cab at the start, by day: its console lit like the ChS4's, not left dark by the
// colour its running gear was drawn in.
TEST_F(SampleView, Chs4KvrCabLitAtTheStart) {
  Scenes = {{"chs4kvr_cab_day", nullptr, nullptr, 5}};
  RunScenes("LocomotiveType=524\r\n");
  if (HasFatalFailure()) return;
  EXPECT_EQ(LoadErrorList(), std::vector<std::string>{});
  const TPicture& day = Picture("chs4kvr_cab_day");
  // The console's front strip and the speed recorder on the right, as bright as the ChS4's (about
  // 110 and 150); left dark they are about 40.
  EXPECT_GT(day.Brightness(0, 500, 780, 580), 90);
  EXPECT_GT(day.Brightness(780, 300, Width, 600), 120);
}

// The ChS4's meters in its start view: light dial faces along the board under the windscreen, each
// with ink on it (marks, numbers, names, the needle), where bare needles stood on the dark board.
TEST_F(SampleView, Chs4MetersStandOnDials) {
  Scenes = {{"chs4_dials", nullptr, nullptr, 30}};
  RunScenes("");
  if (HasFatalFailure()) return;
  const TPicture& view = Picture("chs4_dials");
  const auto face = [](int R, int G, int B) { return R > 200 && G > 200 && B > 190 && std::abs(R - B) < 30; };
  const auto ink = [](int R, int G, int B) { return R + G + B < 330; };
  // The board's band across the left two thirds of the screen (the recorder stands on the right).
  EXPECT_GT(view.Share(0, 510, 700, 600, face), 0.15);
  // Ink on the faces: in the band, dark pixels with face pixels around them.
  int marked = 0;
  for (int y = 512; y < 598; y += 2)
    for (int x = 2; x < 698; x += 2) {
      const auto c = view.At(x, y), l = view.At(x - 2, y), r = view.At(x + 2, y);
      marked += ink(c[0], c[1], c[2]) && (face(l[0], l[1], l[2]) || face(r[0], r[1], r[2])) ? 1 : 0;
    }
  EXPECT_GT(marked, 60);
  EXPECT_EQ(LoadErrorList(), std::vector<std::string>{});
}

// The start view of each built model is the same drawn the quick way and the plain way.
TEST_F(SampleView, Chs4StartViewSameEitherWay) { ExpectSameStartViewEitherWay("chs4", ""); }
TEST_F(SampleView, Chs4KvrStartViewSameEitherWay) { ExpectSameStartViewEitherWay("chs4kvr", "LocomotiveType=524\r\n"); }
TEST_F(SampleView, M62StartViewSameEitherWay) { ExpectSameStartViewEitherWay("m62", "LocomotiveType=1462\r\n"); }
TEST_F(SampleView, Chs8StartViewSameEitherWay) { ExpectSameStartViewEitherWay("chs8", "LocomotiveType=812\r\n"); }
TEST_F(SampleView, Vl82StartViewSameEitherWay) { ExpectSameStartViewEitherWay("vl82", "LocomotiveType=882\r\n"); }
TEST_F(SampleView, Vl80tStartViewSameEitherWay) { ExpectSameStartViewEitherWay("vl80t", "LocomotiveType=880\r\n"); }

// The ChS4's and ChS4KVR's console and gauge board, as the driver sees them from the seat (looking
// ahead along +X, +Y to the left, +Z up): the labels on the faces ahead that turn to the driver or
// up read left to right (u grows to the right, -Y) and stand upright (v grows up, or ahead on a top).
TEST_F(SampleView, Chs4ConsoleLabelsReadFromTheSeat) {
  const char* files[] = {"Data/chs4/001/cab_chs4_pult.dmd", "Data/chs4/001/cab_chs4_stenki.dmd",
                         "Data/chs4kvr/001/pult_only.dmd", "Data/chs4kvr/001/cab_stenki.dmd"};
  for (const char* file : files) {
    int seen = 0;
    for (const sample_files::TQuad& q : sample_files::Quads(Root / file)) {
      if (q.Centre[0] <= 0) continue;  // behind the driver
      const bool towards = q.Normal[0] < -0.5, top = q.Normal[2] > 0.5;
      if (!towards && !top) continue;
      ++seen;
      EXPECT_LT(q.URuns[1], 0) << file << (top ? " top" : " face");
      EXPECT_GT(top ? q.VRuns[0] : q.VRuns[2], 0) << file << (top ? " top" : " face");
    }
    EXPECT_GE(seen, 1) << file;
  }
}

}  // namespace
