// The 2D layer's batching on the real library (an offscreen window, or under Xvfb): a sheet-like
// frame (a page picture hidden under a sheet picture, 2,400 wires, boxes and circles in four
// colours and two widths crossing each other, text, a half-transparent box) is drawn call by call,
// each call in its own Begin2D/End2D so each is drawn at once and alone, and then batched in one
// bracket on three frames in a row (the run drawn straight, kept, laid from what was kept). The
// frames read back must be identical to the last bit, before and after one wire changes colour, and
// with the sheet's picture one row short of the screen (the page shows under it, the wires are kept
// alone).
#include <GL/gl.h>

#include <array>
#include <functional>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "tests/engine/engine_fixture.h"

namespace {

constexpr int W = 640, H = 480;

struct TBatchScene {
  uint32_t Page = 0, Sheet = 0, Font = 0;
  int Frames = 0;
  std::vector<std::vector<uint8_t>> Shots;
};

TBatchScene S;

// Frames 0, 4 and 8 call by call, the three after each batched; from frame 4 on wire 100 is
// yellow; from frame 8 on the sheet's picture is one row short.
constexpr int ShotCount = 12;

void DrawSheetLike(bool callByCall, bool changed, bool short_) {
  auto call = [&](const std::function<void()>& draw) {
    if (callByCall) Begin2D();
    draw();
    if (callByCall) End2D();
  };
  if (!callByCall) Begin2D();
  call([] { DrawTexture2D_Simple(S.Page, 0, 0, W, H, 0, 0); });
  call([] { DrawText2D(S.Font, 20, 20, "Под листом", 0xFFFFFF, 255, 1.0); });
  call([=] { DrawTexture2D_Simple(S.Sheet, 0, 0, W, short_ ? H - 1 : H, 0, 0); });
  constexpr uint32_t colours[] = {0x000000, 0x5555FF, 0xFF0000, 0x00AA00};
  for (int i = 0; i < 2400; ++i) {
    const double x = 10 + (i * 37) % (W - 60), y = 10 + (i * 53) % (H - 40);
    const uint32_t c = changed && i == 100 ? 0x00FFFF : colours[i % 4];
    const double width = i % 5 == 0 ? 1.0 : 2.0;
    switch (i % 6) {
      case 0:  // a slanted wire
        call([=] { DrawLine2D(x, y, x + 31, y + 17, c, 255, width, 0); });
        break;
      case 1:  // a box
        call([=] {
          DrawLine2D(x, y, x + 30, y, c, 255, 2.0, 0);
          DrawLine2D(x + 30, y, x + 30, y + 20, c, 255, 2.0, 0);
          DrawLine2D(x + 30, y + 20, x, y + 20, c, 255, 2.0, 0);
          DrawLine2D(x, y + 20, x, y, c, 255, 2.0, 0);
        });
        break;
      case 2:  // a thick circle
        call([=] {
          DrawCircle2D(x + 15, y + 15, 14, c, 255);
          DrawCircle2D(x + 15, y + 15, 15, c, 255);
        });
        break;
      default:  // straight wires
        call([=] { DrawLine2D(x, y, x + 40, y, c, 255, width, 0); });
        call([=] { DrawLine2D(x + 40, y, x + 40, y + 25, c, 255, width, 0); });
    }
  }
  call([] { DrawText2D(S.Font, 10, 10, "Схема 1: цепи управления", 0x000000, 255, 1.0); });
  call([] { DrawRectangle2D(300, 200, 120, 80, 0xFF00FF, 128, 1); });
  call([] { DrawText2D(S.Font, 305, 230, "Реле РП1", 0x0000FF, 255, 0.5); });
  if (!callByCall) End2D();
}

void Draw() {
  const int f = S.Frames;
  if (f >= ShotCount) return;
  DrawSheetLike(f % 4 == 0, f >= 4, f >= 8);
  std::vector<uint8_t> shot(static_cast<size_t>(W) * H * 4);
  glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, shot.data());
  S.Shots.push_back(std::move(shot));
  ++S.Frames;
}

void Process() {
  if (S.Frames >= ShotCount) QuitEngine();
}

// Pixel (x, y) from the top of a shot, RGB.
std::array<int, 3> At(const std::vector<uint8_t>& shot, int x, int y) {
  const size_t i = (static_cast<size_t>(H - 1 - y) * W + x) * 4;
  return {shot[i], shot[i + 1], shot[i + 2]};
}

size_t DifferentPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.size(); i += 4)
    if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++n;
  return n;
}

class BatchedPixels : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    BindEngineOnce(REAL_ENGINE);
    // The page: plain grey; the sheet: a pattern of its own, so that a misplaced texel shows.
    std::vector<uint8_t> page(static_cast<size_t>(W) * H * 3, 90), sheet(static_cast<size_t>(W) * H * 3);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        uint8_t* p = &sheet[(static_cast<size_t>(y) * W + x) * 3];
        p[0] = static_cast<uint8_t>(200 + x % 50);
        p[1] = static_cast<uint8_t>(200 + y % 50);
        p[2] = static_cast<uint8_t>(180 + (x + y) % 70);
      }
    auto png = [](const std::vector<uint8_t>& rgb) {
      std::string out;
      stbi_write_png_to_func(
          [](void* c, void* d, int n) { static_cast<std::string*>(c)->append(static_cast<char*>(d), n); }, &out,
          W, H, 3, rgb.data(), W * 3);
      return out;
    };
    Write("Data/page.png", png(page));
    Write("Data/sheet.png", png(sheet));
    std::ifstream font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    Write("Data/font.dft", std::string(std::istreambuf_iterator<char>(font), {}));
  }
};

TEST_F(BatchedPixels, ASheetBatchedAndKeptLandsOnTheSamePixelsAsDrawnCallByCall) {
  S = {};
  RegProcedure(0, Draw);
  RegProcedure(1, Process);
  RegProcedure(2, [] {
    S.Page = LoadTextureFromFile("Data\\page.png", 0, -1);
    S.Sheet = LoadTextureFromFile("Data\\sheet.png", 0, -1);
    S.Font = LoadFontFromFile("Data\\font.dft");
  });
  RegProcedure(3, nullptr);
  SetGameProcessInterval(10);
  SetEngineInitParametrs(W, H, 16, 60, 0, 0, 0, 1);
  StartEngine();
  ASSERT_NE(S.Page, 0u);
  ASSERT_NE(S.Sheet, 0u);
  ASSERT_NE(S.Font, 0u);
  ASSERT_EQ(S.Shots.size(), static_cast<size_t>(ShotCount));
  for (int f : {1, 2, 3}) EXPECT_EQ(DifferentPixels(S.Shots[0], S.Shots[f]), 0u) << "frame " << f;
  for (int f : {5, 6, 7}) EXPECT_EQ(DifferentPixels(S.Shots[4], S.Shots[f]), 0u) << "frame " << f;
  for (int f : {9, 10, 11}) EXPECT_EQ(DifferentPixels(S.Shots[8], S.Shots[f]), 0u) << "frame " << f;

  // The references themselves are right: the changed wire shows, the sheet's texels land 1:1 where
  // nothing is drawn over them, a 2-pixel horizontal wire has its own colour, and the page is hidden.
  EXPECT_GT(DifferentPixels(S.Shots[0], S.Shots[4]), 10u);
  // At (x, y) the sheet is (200 + x % 50, 200 + y % 50, 180 + (x + y) % 70).
  for (int f : {0, 1, 3}) {
    EXPECT_EQ(At(S.Shots[f], 2, 3), (std::array<int, 3>{202, 203, 185}));
    EXPECT_EQ(At(S.Shots[f], 3, 400), (std::array<int, 3>{203, 200, 233}));
    EXPECT_EQ(At(S.Shots[f], 635, 5), (std::array<int, 3>{235, 205, 190}));
    EXPECT_EQ(At(S.Shots[f], 636, 477), (std::array<int, 3>{236, 227, 243}));
  }
  // Wire 3 (i % 6 == 3, colour 0x00AA00): from (121, 169) to (161, 169), width 2: rows 168 and 169.
  EXPECT_EQ(At(S.Shots[0], 140, 168), (std::array<int, 3>{0, 170, 0}));
  EXPECT_EQ(At(S.Shots[0], 140, 169), (std::array<int, 3>{0, 170, 0}));
  for (int f = 0; f < ShotCount; ++f)
    for (int x = 0; x < W; x += 7) EXPECT_EQ(At(S.Shots[f], x, H - 1) == (std::array<int, 3>{90, 90, 90}), f >= 8);
}

}  // namespace
