// The loaders of textures, models and fonts, shared by both libraries: good files give a handle,
// anything else gives handle 0 and no crash.
#include <cstring>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "tests/engine/engine_fixture.h"

namespace {

// The stb writers may hand over one picture in many pieces, so each call appends to the string
// that context points to and must not replace what is there.
void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::string*>(context);
  out->append(static_cast<const char*>(data), size);
}

// A 3 x 2 picture in the format asked.
std::string Picture(const std::string& format) {
  // Top row red, green, blue; bottom row black, white, dark grey; three bytes a pixel.
  const uint8_t rgb[3 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 9, 9, 9};
  std::string out;
  // The 9 is the length of a row in bytes, 3 pixels of 3 bytes; the jpg writer's 90 is its
  // quality. A format not listed here gives an empty string.
  if (format == "png") stbi_write_png_to_func(AppendBytes, &out, 3, 2, 3, rgb, 9);
  if (format == "bmp") stbi_write_bmp_to_func(AppendBytes, &out, 3, 2, 3, rgb);
  if (format == "tga") stbi_write_tga_to_func(AppendBytes, &out, 3, 2, 3, rgb);
  if (format == "jpg") stbi_write_jpg_to_func(AppendBytes, &out, 3, 2, 3, rgb, 90);
  return out;
}

// A BMP header that claims 100000 x 100000 pixels.
std::string HugeBmp() {
  // Starts from a well-formed file and changes only the width at byte 18 and the height at byte
  // 22. The pixels stay those of 3 x 2, while the header asks for 100000 * 100000 * 3 =
  // 30,000,000,000 bytes, more than 32 bits can count.
  std::string bmp = Picture("bmp");
  const int32_t side = 100000;
  std::memcpy(&bmp[18], &side, 4);
  std::memcpy(&bmp[22], &side, 4);
  return bmp;
}

// OBJ text with a textured quad and a plain triangle. Indices start at 1 and run on through the
// whole file, so the second object's face says 5 6 7 for its own three vertices, after the four of
// the first.
const char* const TwoBoxes =
    "o first\n"
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "f 1/1 2/2 3/3 4/4\n"
    "o second\n"
    "v 0 0 1\nv 1 0 1\nv 1 1 1\n"
    "f 5 6 7\n";

class Loaders : public ScratchFolder {
 protected:
  // Only the most derived SetUp is run, so the base's must be called here, or the scratch folder
  // would not be prepared.
  void SetUp() override {
    ScratchFolder::SetUp();
    BindEngineOnce(HEADLESS_ENGINE);
  }
};

TEST_F(Loaders, TexturesLoadByContentAndBrokenOnesGiveHandleZero) {
  struct Case {
    std::string Name, Bytes;
    int32_t Width, Height;  // 0 x 0: the load must fail
  };
  const std::string png = Picture("png");
  // Half of the png keeps a valid start but loses its end. The first 33 bytes are the 8-byte
  // signature and the 25-byte IHDR chunk, so header_only still states a size of 3 x 2 but has no
  // pixel data.
  const std::vector<Case> cases = {
      {"data/loc/a.png", png, 3, 2},
      {"data/loc/b.bmp", Picture("bmp"), 3, 2},
      {"data/loc/c.tga", Picture("tga"), 3, 2},
      {"data/loc/d.jpg", Picture("jpg"), 3, 2},
      {"data/loc/png_named.bmp", png, 3, 2},  // the content decides, not the name
      {"data/loc/garbage.bmp", "this is no picture at all", 0, 0},
      {"data/loc/empty.png", "", 0, 0},
      {"data/loc/truncated.png", png.substr(0, png.size() / 2), 0, 0},
      {"data/loc/header_only.png", png.substr(0, 33), 0, 0},
      {"data/loc/huge.bmp", HugeBmp(), 0, 0},
  };
  for (const Case& c : cases) Write(c.Name, c.Bytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string name = c.Name;  // written as the program writes it
    for (char& ch : name)
      if (ch == '/') ch = '\\';
    const uint32_t texture = LoadTextureFromFile(name.c_str(), 0, -1);
    // Filled with -1 so that a refused file shows the call really writes 0 x 0 for handle 0,
    // rather than leaving the struct as it was.
    TTextureInfo info{-1, -1, -1, -1};
    GetTextureInfo(&info, texture);
    // Handle 0 and an expected width of 0 must come together: a good file that fails and a broken
    // one that loads both break this.
    EXPECT_EQ(texture == 0, c.Width == 0);
    // Handles must fit in 16 bits.
    EXPECT_LE(texture, 65535u);
    EXPECT_EQ(info.Width, c.Width);
    EXPECT_EQ(info.Height, c.Height);
    // Also reached with handle 0 for the refused files, which must do nothing.
    FreeTexture(texture);
  }
}

TEST_F(Loaders, TextureNamesResolveUnderTheDataRootOnly) {
  Write("Data/Loc/pic.png", Picture("png"));
  // A good picture that really is on disk, so the two names that point at it below are refused for
  // their form, one climbing with .. and one absolute, and not because nothing is there.
  Write("outside.png", Picture("png"));
  const std::string outside = (Root / "outside.png").string();
  const struct {
    const char* Name;
    bool Loads;
  } cases[] = {
      {"data\\loc\\PIC.png", true},  // the data mixes cases
      {"Data\\\\Loc\\pic.png", true},
      {"Data\\Loc\\..\\..\\outside.png", false},
      {outside.c_str(), false},
      {"Data\\Loc\\missing.png", false},
      {"", false},
      {nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name != nullptr ? c.Name : "(null)");
    const uint32_t texture = LoadTextureFromFile(c.Name, 0, -1);
    EXPECT_EQ(texture != 0, c.Loads);
    FreeTexture(texture);
  }
}

TEST_F(Loaders, TgaLoaderReportsThroughItsResultAndHandle) {
  Write("Data/dark.tga", Picture("tga"));
  Write("Data/bad.tga", "no");
  uint32_t handle = 12345;
  EXPECT_EQ(LoadTGATexture("Data\\dark.tga", &handle, 0), 1);
  EXPECT_NE(handle, 0u);
  FreeTexture(handle);
  // The handle still holds a nonzero number here, so reading 0 afterwards shows that a failed load
  // overwrites it. The call after that passes no place for the handle at all.
  EXPECT_EQ(LoadTGATexture("Data\\bad.tga", &handle, 0), 0);
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(LoadTGATexture("Data\\bad.tga", nullptr, 0), 0);
}

TEST_F(Loaders, FreedTexturesAreGoneAndTheirHandlesReused) {
  Write("a.png", Picture("png"));
  const uint32_t first = LoadTextureFromFile("a.png", 0, -1);
  // The same file loaded twice gives two separate textures, so freeing one leaves the other's
  // handle valid.
  const uint32_t second = LoadTextureFromFile("a.png", 0, -1);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, first);
  FreeTexture(first);
  TTextureInfo info{};
  GetTextureInfo(&info, first);
  EXPECT_EQ(info.Width, 0);
  // The next load must take the number just freed, not a new one, even while the second texture is
  // still held.
  EXPECT_EQ(LoadTextureFromFile("a.png", 0, -1), first);
  FreeTexture(first);
  FreeTexture(second);
  FreeTexture(second);  // twice: harmless
  FreeTexture(0);
  GetTextureInfo(nullptr, 1);
}

TEST_F(Loaders, ModelsLoadByContentAndBrokenOnesGiveHandleZero) {
  // The extension does not matter, since the same text loads as .dmd and as .obj. An object
  // without faces is refused, and so is a face that names vertex 99 when the file has 3.
  const struct {
    const char* Name;
    std::string Bytes;
    bool Loads;
  } cases[] = {
      {"Data/loc/boxes.dmd", TwoBoxes, true},
      {"Data/loc/boxes.obj", TwoBoxes, true},
      {"Data/loc/garbage.dmd", std::string("\x01\x02garbage\xff\xfe not a model"), false},
      {"Data/loc/empty.dmd", "", false},
      {"Data/loc/no_faces.dmd", "o nothing\n", false},
      {"Data/loc/bad_index.dmd", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 99\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Write(c.Name, c.Bytes);
    std::string name = c.Name;
    for (char& ch : name)
      if (ch == '/') ch = '\\';
    const uint32_t model = LoadModel(name.c_str(), 0, 0);
    EXPECT_EQ(model != 0, c.Loads);
    FreeModel(model);
  }
  EXPECT_EQ(LoadModel("Data\\loc\\missing.dmd", 0, 0), 0u);
  EXPECT_EQ(LoadModel(nullptr, 0, 0), 0u);
}

TEST_F(Loaders, FontsFromFilesAndFamiliesMeasureCyrillicText) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  ASSERT_TRUE(in) << "fonts-dejavu-core is needed";
  // Copied under the scratch folder because the loader is given names relative to the data root,
  // and with the .dft extension although the bytes are a plain TrueType font.
  Write("Data/font.dft", std::string(std::istreambuf_iterator<char>(in), {}));
  Write("Data/broken.dft", "not a font");

  const uint32_t font = LoadFontFromFile("Data\\font.dft");
  ASSERT_NE(font, 0u);
  EXPECT_EQ(LoadFontFromFile("Data\\broken.dft"), 0u);
  EXPECT_EQ(LoadFontFromFile("Data\\missing.dft"), 0u);
  EXPECT_NE(CreateFont3D("Times New Roman"), 0u);  // any installed family stands in

  const int32_t width = GetTextWidth(font, "Скорость", 1.0);
  EXPECT_GT(width, 40);
  // Widths are whole numbers, so twice the scale need only come within 4 of twice the width.
  EXPECT_NEAR(GetTextWidth(font, "Скорость", 2.0), 2 * width, 4);
  EXPECT_GT(GetTextWidth(font, "ЩЩЩ", 1.0), GetTextWidth(font, "...", 1.0));
  EXPECT_GT(GetTextHeight(font, "Скорость", 1.0), 12);
  EXPECT_LT(GetTextHeight(font, "Скорость", 0.5), GetTextHeight(font, "Скорость", 1.0));
  // Text that is not proper UTF-8 still measures; nothing measures without a font or a scale.
  EXPECT_GT(GetTextWidth(font, "\xd0\xff\xfe", 1.0), 0);
  EXPECT_EQ(GetTextWidth(font, "", 1.0), 0);
  EXPECT_EQ(GetTextWidth(font, nullptr, 1.0), 0);
  EXPECT_EQ(GetTextWidth(font, "Скорость", 0.0), 0);
  EXPECT_EQ(GetTextWidth(0, "Скорость", 1.0), 0);
  EXPECT_EQ(GetTextHeight(0, "Скорость", 1.0), 0);
}

}  // namespace
