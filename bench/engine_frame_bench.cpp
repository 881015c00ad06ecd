// Frames per second of the real engine drawing a schematic-sheet load: a sheet picture, about
// 4,600 coloured wire lines, 150 textured pictures with a label each, and 60 model draws. Runs in
// an offscreen window when there is no display.
#include <GL/gl.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/tessaroth_header.h"

namespace {

constexpr int Width = 1024, Height = 768;
// Engine handles filled by RunInsideEngine and read by DrawSheetFrame. Zero means not loaded, so
// they are checked before a frame is drawn.
uint32_t Sheet = 0, Lamp = 0, Model = 0, Font = 0;

// A small uncompressed TGA in memory: no encoder needed.
std::string Tga(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  // The 18 header bytes start at zero, so only the type, size and depth are set. Sizes go low byte
  // first: a width of 1024 is stored as 0, then 4.
  std::string out(18, '\0');
  out[2] = 2;
  out[12] = static_cast<char>(w & 0xFF);
  out[13] = static_cast<char>(w >> 8);
  out[14] = static_cast<char>(h & 0xFF);
  out[15] = static_cast<char>(h >> 8);
  out[16] = 24;
  // Pixels are stored blue, green, red, hence the reversed order.
  for (int i = 0; i < w * h; ++i) out += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
  return out;
}

void WriteAssets(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "sheet.tga", std::ios::binary) << Tga(1024, 768, 240, 240, 230);
  std::ofstream(folder / "lamp.tga", std::ios::binary) << Tga(64, 64, 200, 40, 40);
  std::ofstream(folder / "box.dmd", std::ios::binary)
      << "o box\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
         "f 1 2 3 4\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";
  std::ifstream font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  std::ofstream(folder / "font.dft", std::ios::binary) << font.rdbuf();
}

void DrawSheetFrame() {
  glViewport(0, 0, Width, Height);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // At depth 12 this view reaches 0.075 * 12 / 0.1 = 9 units to each side and about 6.5 up and
  // down, which holds the model positions below, from -5 to 4 across and -3 to 2 in height.
  glFrustum(-0.075, 0.075, -0.054, 0.054, 0.1, 1500);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  SetTexture(Lamp);
  Color3D(0xFFFFFF, 255, 0, 0);
  for (int i = 0; i < 60; ++i) {
    BeginObj3D();
    Position3D((i % 10) - 5.0, (i / 10) - 3.0, -12.0);
    RotateZ(i * 6.0);
    DrawModel(Model, 0, 1);
    EndObj3D();
  }
  Begin2D();
  DrawTexture2D_Simple(Sheet, 0, 0, Width, Height, 0, 0);
  // Positions come from the index alone, so each frame carries the same load. Wire 100 starts at x
  // = 3700 % 1024 = 628 and y = 5300 % 768 = 692.
  for (int i = 0; i < 4600; ++i) {
    const double x = (i * 37) % Width, y = (i * 53) % Height;
    const uint32_t colour = i % 3 == 0 ? 0xFF : i % 3 == 1 ? 0xFF00 : 0;
    DrawLine2D(x, y, x + 20 + i % 40, y + (i % 2 ? 0 : 15), colour, 255, 2.0, 0);
  }
  for (int i = 0; i < 150; ++i) {
    // Fifteen columns by ten rows; the last picture spans 924, 675 to 972, 723, inside the window.
    const double x = (i % 15) * 66.0, y = (i / 15) * 75.0;
    DrawTexture2D(Lamp, x, y, 48, 48, 0, 255, 0xFFFFFF, 0, 0, 0);
    DrawText2D(Font, x, y + 40, "Реле РП1", 0, 255, 0.5);
  }
  End2D();
}

void BM_SchematicSheetFrame(benchmark::State& state) {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  SDL_GL_SetSwapInterval(0);  // count frames, not display refreshes
  for (auto _ : state) {
    DrawSheetFrame();
    SDL_GL_SwapWindow(window);
  }
  glFinish();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall time is used because waiting on the buffer swap takes little processor time and would
// otherwise inflate the rate.
BENCHMARK(BM_SchematicSheetFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The benchmarks run inside the engine's init procedure, where its window and context exist.
void RunInsideEngine() {
  Sheet = LoadTextureFromFile("sheet.tga", 0, -1);
  Lamp = LoadTextureFromFile("lamp.tga", 0, -1);
  Model = LoadModel("box.dmd", 0, 0);
  Font = LoadFontFromFile("font.dft");
  if (Sheet == 0 || Lamp == 0 || Model == 0 || Font == 0) {
    std::fprintf(stderr, "engine_frame_bench: the test pictures did not load\n");
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  QuitEngine();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Must come before the engine starts, as SDL reads the variable when its video comes up. A
  // driver already chosen by the caller is kept.
  if (std::getenv("DISPLAY") == nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr)
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  const auto folder = std::filesystem::temp_directory_path() / ("engine_frame_bench_" + std::to_string(getpid()));
  WriteAssets(folder);
  const auto previous = std::filesystem::current_path();
  // RunInsideEngine loads by bare file name, so this must be the working directory while the
  // engine runs.
  std::filesystem::current_path(folder);
  if (!LoadEngineFile(REAL_ENGINE)) return 1;
  RegProcedure(2, RunInsideEngine);
  SetEngineInitParametrs(Width, Height, 16, 60, 0, 0, 0, 1);
  StartEngine();
  // Leave the folder before deleting it, so the process does not stay in a directory that is gone.
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
  benchmark::Shutdown();
}
