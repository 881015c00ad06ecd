// A whole run on the headless engine, driven by a key script: the engine runs init, the ticks with
// their frames and free in its own loop, and the console's lines arrive as a user would type them.
#ifdef CABSIM_HEADLESS_ENGINE

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "base/run_values.h"
#include "headless_fixture.h"

namespace run_test {
namespace {

// What the hand-over build wrote for the lockstep strip script below.
constexpr size_t LockstepStripRows = 14;
constexpr uint64_t LockstepStripHash = 8616450623197728256ull;

TEST_F(HeadlessRun, ConsoleCommandsDriveTheRunAndQuitEndsIt) {
  WriteWorld({30, 0.0, {{20, "750"}}});
  ReadRunSettings("IsWriteStrip=1\r\n");
  const int64_t ticks = RunEngine(
      "2 console speed 36\n"      // 10 m/s at once
      "3 console goto 20000\n"    // outside the console's range: refused
      "4 console goto 99\n"       // outside the route's 30 segments: ignored
      "100 console goto 20\n"
      "120 console hour 7\n"
      "200 console quit\n",
      1000);
  EXPECT_EQ(ticks, 200);  // quit ends the loop at the tick it was typed
  EXPECT_EQ(Train.TrackPos, 20);
  EXPECT_EQ(RunValues.ClockHour, 7);
  // 10 m/s from tick 3 on, slowing by about 0.02 m/s² (the jump moves the train, not the odometer).
  EXPECT_GT(Train.Distance, 48.0);
  EXPECT_LT(Train.Distance, 49.5);
  // The exit wrote the strip's trailer and errors.log. This world has the route, its sky and
  // signal-lamp files, but none of the common and font files: each is named once as not found,
  // and nothing else is there.
  std::vector<std::filesystem::path> strips;
  for (const auto& e : std::filesystem::directory_iterator(Root / "strips")) strips.push_back(e.path());
  ASSERT_EQ(strips.size(), 1u);
  const std::string strip = ReadBytes(strips[0]);
  EXPECT_NE(strip.find(Utf8ToCp1251("\r\nНеисправности: Перемычки:")), std::string::npos);
  const std::string errors = Cp1251ToUtf8(ReadBytes(Root / "errors.log"));
  std::set<std::string> named;
  for (size_t at = 0; at < errors.size();) {
    const size_t end = errors.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    const std::string line = errors.substr(at, end - at);
    EXPECT_EQ(line.rfind("не найден файл ", 0), 0u) << line;
    EXPECT_TRUE(named.insert(line).second) << line;
    at = end + 2;
  }
  for (const char* file : {"Data\\font.dft", "Data\\loc\\ls.dmd", "data\\loc\\kran.jpg"})
    EXPECT_EQ(named.count(std::string("не найден файл ") + file), 1u) << file;
}

// A kilometre post beside the line, as the headless engine's draw log has it: its transform,
// texture, model and frame, then its two inscriptions (the back one the next kilometre), the same
// in each frame. A post beyond the draw distance does not appear.
TEST_F(HeadlessRun, APlacedPostDrawsAsASceneTableInTheDrawLog) {
  WriteWorld({30, 0.0, {}});
  WriteText("routes/t/objects.ref", "stolbik\tpost.dmd\tpost.bmp\r\n");
  WriteText("routes/t/post.dmd", "o post\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n");
  WriteText("routes/t/post.bmp", "BM");  // not a picture: texture 0
  // The head starts at x = 890 (segment 10, 10 m back); the second post is 1000 m away.
  WriteText("routes/t/route1.map", "stolbik,950,-4,100,0,0,90,\r\n108\r\nstolbik,1890,-4,100,0,0,90,\r\n109\r\n");
  ReadRunSettings("WagonsAmount=0\r\n");
  Export<void (*)(int32_t)>("HeadlessRecordDraws")(1);
  RunEngine("3 console quit\n", 100);
  const std::string log = Export<const char* (*)()>("HeadlessDrawLog")();
  Export<void (*)(int32_t)>("HeadlessRecordDraws")(0);
  std::vector<std::string> lines;
  for (size_t at = 0; at < log.size();) {
    const size_t end = log.find('\n', at);
    lines.push_back(log.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? log.size() : end + 1;
  }
  const std::vector<std::string> post = {
      "BeginObj3D", "Position3D 950 -4 100", "RotateZ 90", "RotateX 0", "RotateY 0", "Color3D 0xFFFFFF 254",
      "SetTexture 0", "DrawModel " + std::to_string(World.WorldObjects[0].Model) + " 1 0",
      "BeginObj3D", "Position3D 0 -0.2 1.55", "RotateX -90", "Color3D 0x000000 255", "Scale3D 0.45",
      "Write3D " + std::to_string(Res.Font3D) + " \"108\"", "EndObj3D",
      "BeginObj3D", "Position3D 0 0.2 1.55", "RotateX -90", "RotateY 180", "Color3D 0x000000 255", "Scale3D 0.45",
      "Write3D " + std::to_string(Res.Font3D) + " \"109\"", "EndObj3D",
      "DeactiveLight -1", "EndObj3D"};
  int frames = 0;
  for (size_t i = 0; i + post.size() <= lines.size(); ++i) {
    if (lines[i + 1] != post[1]) continue;
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(i),
                                       lines.begin() + static_cast<std::ptrdiff_t>(i + post.size())),
              post);
    ++frames;
  }
  EXPECT_EQ(frames, 2);  // the frames after ticks 1 and 2; quit ends the loop at tick 3
  EXPECT_NE(World.WorldObjects[0].Model, 0);
  EXPECT_EQ(log.find("Position3D 1890"), std::string::npos);
}

// The strip's rows hashed with FNV-1a, one line end after each.
uint64_t StripRowsHash(const std::vector<std::string>& Rows) {
  uint64_t hash = 14695981039346656037ull;
  for (const std::string& row : Rows) {
    for (const char c : row + "\n") hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  return hash;
}

// Lockstep runs the stages on the ticking thread; before, it handed them to the simulation thread
// and waited. The same key script must write the same strip either way: the hash is the one the
// hand-over build wrote for this script.
TEST_F(HeadlessRun, LockstepRunWritesTheSameStripAsTheHandOverDid) {
  WriteWorld({30, 2.0, {{12, "600"}}});
  ReadRunSettings("IsWriteStrip=1\r\n");
  // A wheelset for the recorder to read, so the strip follows the speed.
  LocoModels[slChs4].Hooks.Load = [] {
    AddSection(2, 0, 0, 0, 0, 0, 0);
    Gear.Wheelsets.Append({});
  };
  const int64_t ticks = RunEngine(
      "2 console speed 60\n"
      "300-301 key 3 5\n"  // 3+5: a slow brake-pipe leak
      "500 console speed 30\n"
      "700 console speed 75\n"
      "900 console speed 40\n"
      "1100 console speed 90\n"
      "1300 console speed 20\n"
      "1500 console hour 12\n"
      "1700 console speed 55\n"
      "1900 console goto 5\n"
      "2100 console speed 70\n"
      "2400 console quit\n",
      3000);
  EXPECT_EQ(ticks, 2400);
  const std::vector<std::string> rows = StripRows(Root);
  EXPECT_EQ(rows.size(), LockstepStripRows);
  EXPECT_EQ(StripRowsHash(rows), LockstepStripHash);
}

#ifdef CABSIM_SAMPLE_WORLD_TOOL
// The bundled sample world, written into Root by its generator.
void WriteSampleWorld(const std::filesystem::path& Root) {
  const std::string command = std::string(CABSIM_SAMPLE_WORLD_TOOL) + " " + Root.string() + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

// Overwrites File of the world under Root, which must be there, with Bytes.
void ReplaceWorldFile(const std::filesystem::path& Root, const char* File, const std::string& Bytes) {
  ASSERT_TRUE(std::filesystem::exists(Root / File)) << File;
  std::ofstream(Root / File, std::ios::binary | std::ios::trunc) << Bytes;
}

// The bundled sample world as the README runs it, on the headless engine: the world and the cars
// are drawn from the first frame, an instructor's board is placed ahead, and errors.log stays empty.
TEST_F(HeadlessRun, SampleWorldRunsWholeWithAnEmptyErrorsLog) {
  WriteSampleWorld(Root);
  ASSERT_TRUE(ReadSettings(Root / "Settings.ini"));
  Export<void (*)(int32_t)>("HeadlessRecordDraws")(1);
  const int64_t ticks = RunEngine(
      "20-21 key 1 0\n"  // 1+0: a yellow board 1000 m beyond the train
      "60 console speed 40\n"
      "400 console quit\n",
      1000);
  EXPECT_EQ(ticks, 400);
  const std::string log = Export<const char* (*)()>("HeadlessDrawLog")();
  Export<void (*)(int32_t)>("HeadlessRecordDraws")(0);
  size_t models = 0;
  for (size_t at = log.find("DrawModel"); at != std::string::npos; at = log.find("DrawModel", at + 1)) ++models;
  EXPECT_GT(models, 400u * 50);  // the sky, dozens of objects and 12 cars in each of the 400 frames
  bool board = false;
  for (const TWorldObject& o : World.WorldObjects) board = board || o.Name == "yellow_board";
  EXPECT_TRUE(board);
  EXPECT_EQ(InstructorEventState(12), 0);
  EXPECT_GT(Train.Distance, 80.0);  // 40 km/h for 340 ticks is 94 m, less what rolling takes
  EXPECT_EQ(ReadBytes(Root / "errors.log"), "");
}

// The view's turn about the vertical in the last frame of a draw log: the world is drawn turned by
// the camera's heading right after the turn by the view's own angles (RotateX, RotateZ, RotateZ,
// then the eye's move); NaN when no frame drew the world.
double LastViewYaw(const std::string& Log) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < Log.size();) {
    const size_t end = Log.find('\n', at);
    lines.push_back(Log.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? Log.size() : end + 1;
  }
  double yaw = std::nan("");
  for (size_t i = 0; i + 3 < lines.size(); ++i) {
    double x, z1, z2, p;
    if (std::sscanf(lines[i].c_str(), "RotateX %lf", &x) == 1 && std::sscanf(lines[i + 1].c_str(), "RotateZ %lf", &z1) == 1 &&
        std::sscanf(lines[i + 2].c_str(), "RotateZ %lf", &z2) == 1 &&
        std::sscanf(lines[i + 3].c_str(), "Position3D %lf", &p) == 1)
      yaw = z2;
  }
  return yaw;
}

// A console goto while the train stands: the next frames look along the track at the new place
// (the sample route's segment 170 lies beyond two curves, its track some 74 degrees from the start's),
// not over the field along the old heading until the train moves.
TEST_F(HeadlessRun, GotoWhileStandingTurnsTheViewToTheNewPlace) {
  WriteSampleWorld(Root);
  ASSERT_TRUE(ReadSettings(Root / "Settings.ini"));
  const double start = Gear.Sections[1].Heading;
  Export<void (*)(int32_t)>("HeadlessRecordDraws")(1);
  RunEngine("20 console goto 170\n40 console quit\n", 100);
  const std::string log = Export<const char* (*)()>("HeadlessDrawLog")();
  Export<void (*)(int32_t)>("HeadlessRecordDraws")(0);
  EXPECT_LT(std::fabs(Train.SpeedKmh), 1.0);  // standing, or barely moving off on the grade there
  const double heading = Gear.Sections[1].Heading;
  EXPECT_GT(std::fabs(std::remainder(heading - start, 360.0)), 20.0) << start << " then " << heading;
  const double yaw = LastViewYaw(log);
  ASSERT_FALSE(std::isnan(yaw));
  EXPECT_NEAR(std::remainder(yaw - heading, 360.0), 0.0, 1.0) << "the view at " << yaw << ", the track at " << heading;
}

// The sample world with one model that is no OBJ (a cut PLY header), one picture whose header claims
// 8192 x 8192 pixels in 18 bytes, and one track line with a coordinate beyond single precision:
// the run starts, errors.log names all three, and the train runs on.
TEST_F(HeadlessRun, ABrokenModelPictureAndTrackLineAreLoadErrorsAndTheRunGoesOn) {
  WriteSampleWorld(Root);
  auto replace = [&](const char* file, const std::string& bytes) { ReplaceWorldFile(Root, file, bytes); };
  replace("routes/sample/models/house.dmd", "ply\nformat ascii");
  std::string tga(18, '\0');
  tga[2] = 2, tga[12] = 0x00, tga[13] = 0x20, tga[14] = 0x00, tga[15] = 0x20, tga[16] = 32;  // 8192 x 8192
  replace("routes/sample/textures/tree.bmp", tga);
  std::string track = ReadBytes(Root / "routes/sample/route1.trk");
  size_t line300 = 0;
  for (int n = 1; n < 300; ++n) line300 = track.find('\n', line300) + 1;
  track.replace(line300, track.find(',', line300) - line300, "1e39");
  replace("routes/sample/route1.trk", track);

  ASSERT_TRUE(ReadSettings(Root / "Settings.ini"));
  const int64_t ticks = RunEngine("2 console speed 36\n", 200);
  EXPECT_EQ(ticks, 200);
  EXPECT_GT(Train.Distance, 45.0);  // 200 ticks of 25 ms at about 10 m/s: close to 50 m

  const std::string errors = Cp1251ToUtf8(ReadBytes(Root / "errors.log"));
  for (const char* expected : {"не удалось загрузить модель routes\\sample\\models\\house.dmd\r\n",
                               "не удалось загрузить текстуру routes\\sample\\textures\\tree.bmp\r\n",
                               "routes\\sample\\route1.trk, строка 300: неверное поле 1\r\n"})
    EXPECT_NE(errors.find(expected), std::string::npos) << expected << " in\n" << errors;
}

// Broken common, signal-lamp and font files and a height typed as 4600 instead of 46: none
// stops the start, each is one line of errors.log naming its file and what is wrong with it (a
// file that is there is never "not found"), every line is in the file from the first tick on, and
// the train runs on.
TEST_F(HeadlessRun, BrokenCommonSignalAndFontFilesAreNamedFromTheStart) {
  WriteSampleWorld(Root);
  auto replace = [&](const char* file, const std::string& bytes) { ReplaceWorldFile(Root, file, bytes); };
  replace("Data/loc/kran.jpg", "");
  replace("Data/font.dft", "garbage, not a font");
  std::filesystem::remove(Root / "Data/loc/ls.dmd");
  std::filesystem::remove(Root / "routes/sample/models/siglight.dmd");
  std::string track = ReadBytes(Root / "routes/sample/route1.trk");
  const std::string line40 = "1950.000,0.000,46.400,2000.000,0.000,46.000,";
  ASSERT_NE(track.find(line40), std::string::npos);
  track.replace(track.find(line40), line40.size(), "1950.000,0.000,46.400,2000.000,0.000,4600.0,");
  replace("routes/sample/route1.trk", track);

  ASSERT_TRUE(ReadSettings(Root / "Settings.ini"));
  std::string atFirstTick;
  AfterTick = [&](int64_t Tick) {
    if (Tick == 1) atFirstTick = Cp1251ToUtf8(ReadBytes(Root / "errors.log"));
  };
  const int64_t ticks = RunEngine("2 console speed 36\n", 200);
  EXPECT_EQ(ticks, 200);
  EXPECT_GT(Train.Distance, 45.0);

  const std::string errors = Cp1251ToUtf8(ReadBytes(Root / "errors.log"));
  for (const char* expected : {"не удалось загрузить шрифт Data\\font.dft\r\n",
                               "не найден файл Data\\loc\\ls.dmd\r\n",
                               "не удалось загрузить текстуру data\\loc\\kran.jpg\r\n",
                               "не найден файл routes\\sample\\models\\siglight.dmd\r\n",
                               "routes\\sample\\route1.trk, строка 40: уклон отрезка больше 1000 ‰\r\n"}) {
    EXPECT_NE(errors.find(expected), std::string::npos) << expected << " in\n" << errors;
    EXPECT_NE(atFirstTick.find(expected), std::string::npos) << expected << " at the first tick";
  }
}
#endif

}  // namespace
}  // namespace run_test

#endif
