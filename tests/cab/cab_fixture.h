// Whole runs of the test locomotive (tests/core/test_locomotive.h) in lockstep with a scripted
// keyboard and mouse: the engine's input calls read the state a test sets, pictures load with the
// sizes of the files the test locomotive wrote, and the 2D and 3D draw calls of a frame are
// recorded as text lines.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cab/input.h"
#include "engine/paths.h"
#include "base/shared_value.h"
#include "tests/app/run_fixture.h"
#include "tests/core/test_locomotive.h"

namespace cab_test {

using namespace test_loco;

// The mouse is also read by the breaker step on the simulation thread: shared values. The keys are
// read on the engine thread only.
struct TFakeInput {
  std::set<int32_t> Keys;
  TShared<int32_t> X = 512, Y = 384;  // the cursor starts off every view-turning edge
  TShared<bool> Left = false, Right = false, Moving = false;
  int32_t Fps = 60;
  int Quits = 0;
};

inline TFakeInput Input;
inline std::vector<std::string> DrawLog;
inline std::vector<std::pair<int, int>> TextureSizes{{0, 0}};  // by handle
inline std::map<std::string, uint32_t> TextureFiles;           // resolved file -> handle

inline std::string Fmt(const char* Format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, Format);
  std::vsnprintf(buffer, sizeof buffer, Format, args);
  va_end(args);
  return buffer;
}

// Width and height from a BMP header; 0 x 0 for anything else.
inline std::pair<int, int> BmpSize(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary);
  unsigned char h[26] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  if (!in || h[0] != 'B' || h[1] != 'M') return {0, 0};
  auto i32 = [&](int at) { return h[at] | h[at + 1] << 8 | h[at + 2] << 16 | h[at + 3] << 24; };
  const int height = i32(22);
  return {i32(18), height < 0 ? -height : height};
}

inline uint32_t FakeLoadTexture(const char* Name, int32_t, int32_t) {
  const auto file = ResolvePath(Name);
  if (!file) return 0;
  const std::string key = file->string();
  if (auto it = TextureFiles.find(key); it != TextureFiles.end()) return it->second;
  TextureSizes.push_back(BmpSize(*file));
  const auto handle = static_cast<uint32_t>(TextureSizes.size() - 1);
  TextureFiles[key] = handle;
  return handle;
}

inline void BindFakeEngine() {
  TextureSizes.assign(1, {0, 0});
  TextureFiles.clear();
  DrawLog.clear();
  Input = TFakeInput{};
  LoadTextureFromFile = FakeLoadTexture;
  GetTextureInfo = [](TTextureInfo* Info, uint32_t T) {
    *Info = {};
    if (T < TextureSizes.size()) {
      Info->Handle = static_cast<int32_t>(T);
      Info->Width = TextureSizes[T].first;
      Info->Height = TextureSizes[T].second;
    }
  };
  IsKeyPressed = [](int32_t K) -> int32_t { return Input.Keys.count(K) ? 1 : 0; };
  GetMousePos = [](int32_t* X, int32_t* Y) {
    *X = Input.X;
    *Y = Input.Y;
  };
  IsLeftMouseButtonPressed = []() -> int32_t { return Input.Left; };
  IsRightMouseButtonPressed = []() -> int32_t { return Input.Right; };
  IsMouseMoveing = []() -> int32_t { return Input.Moving; };
  GetFPS = []() -> int32_t { return Input.Fps; };
  QuitEngine = [] { ++Input.Quits; };
  GetTextWidth = [](uint32_t, const char* T, double) -> int32_t { return static_cast<int32_t>(std::strlen(T)) * 8; };
  GetTextHeight = [](uint32_t, const char*, double) -> int32_t { return 16; };
  DrawTexture2D = [](uint32_t T, double X, double Y, double W, double H, double A, int32_t Al, uint32_t C, int32_t,
                     int32_t, int32_t F) {
    DrawLog.push_back(Fmt("Tex %u %g %g %g %g a%g al%d c%06X f%d", T, X, Y, W, H, A, Al, C, F));
  };
  DrawTexture2D_Simple = [](uint32_t T, double X, double Y, double W, double H, int32_t, int32_t) {
    DrawLog.push_back(Fmt("Simple %u %g %g %g %g", T, X, Y, W, H));
  };
  DrawRectangle2D = [](double X, double Y, double W, double H, uint32_t C, int32_t A, int32_t F) {
    DrawLog.push_back(Fmt("Rect %g %g %g %g c%06X al%d f%d", X, Y, W, H, C, A, F));
  };
  DrawLine2D = [](double X1, double Y1, double X2, double Y2, uint32_t C, int32_t A, double W, int32_t) {
    DrawLog.push_back(Fmt("Line %g %g %g %g c%06X al%d w%g", X1, Y1, X2, Y2, C, A, W));
  };
  DrawCircle2D = [](double X, double Y, double R, uint32_t C, int32_t A) {
    DrawLog.push_back(Fmt("Circle %g %g %g c%06X al%d", X, Y, R, C, A));
  };
  DrawCircle2D_Fill = [](double X, double Y, double R, uint32_t C, int32_t A) {
    DrawLog.push_back(Fmt("Disc %g %g %g c%06X al%d", X, Y, R, C, A));
  };
  DrawPolygon2D = [](const TPoint2D* P, int32_t Last, uint32_t C, int32_t A) {
    std::string s = Fmt("Poly c%06X al%d", C, A);
    for (int i = 0; i <= Last; ++i) s += Fmt(" %d,%d", P[i].X, P[i].Y);
    DrawLog.push_back(s);
  };
  DrawText2D = [](uint32_t, double X, double Y, const char* T, uint32_t C, int32_t A, double S) {
    DrawLog.push_back(Fmt("Text %g %g c%06X al%d s%g %s", X, Y, C, A, S, T));
  };
  RotateX = [](double D) { DrawLog.push_back(Fmt("RotateX %.4f", D)); };
  RotateY = [](double D) { DrawLog.push_back(Fmt("RotateY %.4f", D)); };
  RotateZ = [](double D) { DrawLog.push_back(Fmt("RotateZ %.4f", D)); };
}

class CabRun : public run_test::WholeRun {
 protected:
  void SetUp() override {
    WholeRun::SetUp();
    InstallTestLocomotive();
    ResetCabDevices();
    BindFakeEngine();
    WriteWorld({30, 0.0, {}});
    WriteTestLocomotivePictures(Root);
    SetRunThreadMode(ThreadMode());
    Start("WagonsAmount=2\r\nStartMeter=10\r\nChargingPressure=5.0\r\n" + ExtraSettings());
  }
  void TearDown() override {
    ResetCabDevices();
    WholeRun::TearDown();
  }
  virtual std::string ExtraSettings() { return ""; }
  // Lockstep: every tick's stages run before the next tick, so a run is the same every time.
  virtual TSimThreadMode ThreadMode() { return TSimThreadMode::Lockstep; }

  // N ticks of process and frame, the frame's draws recorded afresh.
  void Tick(int N = 1) {
    for (int i = 0; i < N; ++i) {
      DrawLog.clear();
      ProcessProc();
      DrawProc();
    }
  }
  // One tick with Key held, then released.
  void Press(int32_t Key, int N = 1) {
    Input.Keys.insert(Key);
    Tick(N);
    Input.Keys.erase(Key);
  }
  // A left click at (X, Y) held for one tick, then released for one tick.
  void ClickAt(int32_t X, int32_t Y) {
    Input.X = X;
    Input.Y = Y;
    Input.Left = true;
    Tick();
    Input.Left = false;
    Tick();
  }
  // Waits out the shared key countdown.
  void Settle() { Tick(12); }

  // Lines of the last frame that begin with Prefix.
  static std::vector<std::string> Drawn(const std::string& Prefix) {
    std::vector<std::string> out;
    for (const std::string& l : DrawLog)
      if (l.rfind(Prefix, 0) == 0) out.push_back(l);
    return out;
  }
  static bool WasDrawn(const std::string& Line) {
    for (const std::string& l : DrawLog)
      if (l == Line) return true;
    return false;
  }
};

}  // namespace cab_test
