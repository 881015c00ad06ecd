// Damaged and hostile model and picture files, each the smallest form of a case once seen to crash,
// hang or bloat a run: every one is refused with handle 0, before the engine allocates for it.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "base/load_errors.h"
#include "core/resources.h"
#include "tests/engine/engine_fixture.h"

namespace {

void AppendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
}

// An 8 x 8 JPEG of a gradient, good as it is.
std::string SmallJpeg() {
  uint8_t rgb[8 * 8 * 3];
  for (int i = 0; i < 8 * 8 * 3; ++i) rgb[i] = static_cast<uint8_t>(i * 5);
  std::string out;
  stbi_write_jpg_to_func(AppendBytes, &out, 8, 8, 3, rgb, 90);
  return out;
}

// The first marker segment of the given kind (0xC4 Huffman table, 0xC0 frame header), or npos.
size_t Segment(const std::string& jpeg, uint8_t marker) {
  for (size_t i = 2; i + 1 < jpeg.size(); ++i)
    if (static_cast<uint8_t>(jpeg[i]) == 0xFF && static_cast<uint8_t>(jpeg[i + 1]) == marker) return i;
  return std::string::npos;
}

// An 18-byte TGA header of an uncompressed true-colour picture Width x Height, 32 bits a pixel.
std::string TgaHeader(uint16_t width, uint16_t height, uint8_t type = 2) {
  std::string h(18, '\0');
  h[2] = static_cast<char>(type);
  h[12] = static_cast<char>(width & 0xFF), h[13] = static_cast<char>(width >> 8);
  h[14] = static_cast<char>(height & 0xFF), h[15] = static_cast<char>(height >> 8);
  h[16] = 32;
  h[17] = 0x28;  // top-left origin, 8 alpha bits
  return h;
}

class HostileFiles : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    BindEngineOnce(HEADLESS_ENGINE);
    PicturesDecoded = EngineExtra<uint64_t (*)()>("HeadlessPicturesDecoded");
    ASSERT_NE(PicturesDecoded, nullptr);
  }
  uint64_t (*PicturesDecoded)() = nullptr;
};

TEST_F(HostileFiles, ModelsThatAreNotObjAreRefusedUnread) {
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      // A Collada file whose float array has count 0: crashed the former importer.
      {"collada_count0.dmd",
       "<?xml version=\"1.0\"?>\n<COLLADA version=\"1.4.1\"><library_geometries><geometry id=\"g\"><mesh>"
       "<source id=\"p\"><float_array id=\"a\" count=\"0\"></float_array></source></mesh></geometry>"
       "</library_geometries></COLLADA>\n"},
      // 16 bytes of a PLY header without its end: hung it for ever.
      {"ply_cut.dmd", "ply\nformat ascii"},
      // A Collada triangle list with a bad index: 30 s and 12 GB before it was refused.
      {"collada_bad_index.dmd",
       "<COLLADA><library_geometries><geometry><mesh><triangles count=\"1\"><p>0 x</p></triangles>"
       "</mesh></geometry></library_geometries></COLLADA>\n"},
      // OBJ text with binary bytes in it.
      {"binary.dmd", std::string("v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n\x01\x7f", 33)},
      // A material library is not opened, whatever it names; the model still loads.
      {"mtllib.dmd", "mtllib ../../../../etc/passwd\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Write(std::string("Data/") + c.Name, c.Bytes);
    const uint32_t model = LoadModel((std::string("Data\\") + c.Name).c_str(), 0, 0);
    EXPECT_EQ(model != 0, std::string(c.Name) == "mtllib.dmd");
    FreeModel(model);
  }
}

// A number the parser would read only in part (a decimal comma, trailing letters) once loaded a bent
// model without a word. Such a file is refused, and the refusal names its line; the cab's slot is
// still taken, so the indexes of the models after it hold.
TEST_F(HostileFiles, ModelsWhoseNumbersDoNotReadAreRefusedNamingTheLine) {
  const std::string face = "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n";
  const struct {
    const char* Name;
    std::string Bytes;
    int32_t Line;  // 0: loads
  } cases[] = {
      {"comma.dmd", "v 0,5 0 0\n" + face, 1},
      {"junk.dmd", "# a box\r\no box\r\nv 0.5x 0 0\r\n" + face, 3},  // CR LF is one line end
      {"two.dmd", face + "v 1 1\n", 5},
      {"normal.dmd", face + "vn 0 0 1 1\n", 5},
      {"texcoord.dmd", face + "vt 0,5 0\n", 5},
      {"corner.dmd", face + "f 1 2 3a\n", 5},
      {"slashes.dmd", face + "f 1/ 2 3\n", 5},
      {"word.dmd", face + "v one 0 0\n", 5},
      // The forms OBJ writers use still load.
      {"forms.dmd",
       "o a\nv 1e-3 -2 +3\nv 1 0 0 1\nv 1 1 0 0.5 0.5 0.5\nvt 0.5\nvt 0 1\nvn 0 0 1\n"
       "f 1/1/1 2/2/1 3/1/1\nf 1//1 2//1 3//1\nf -3/1 -2/2 -1/1\n",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Write(std::string("Data/") + c.Name, c.Bytes);
    const std::string name = std::string("Data\\") + c.Name;
    for (int load = 0; load < 2; ++load) {  // the second load of a refused file says the same
      const uint32_t model = LoadModel(name.c_str(), 0, 0);
      EXPECT_EQ(model != 0, c.Line == 0);
      EXPECT_EQ(GetLoadFault(), c.Line == 0 ? LoadFaultNone : LoadFaultRefused);
      EXPECT_EQ(GetLoadFaultLine(), c.Line);
      FreeModel(model);
    }
  }
  EXPECT_EQ(LoadModel("Data\\missing.dmd", 0, 0), 0u);
  EXPECT_EQ(GetLoadFaultLine(), 0);  // a refusal of another kind has no line

  ClearLoadErrors();
  ResetResources();
  LoadCabModel("Data\\comma.dmd");
  LoadCabModel("Data\\forms.dmd");
  ASSERT_EQ(Res.CabModels.Count(), 2);
  EXPECT_EQ(Res.CabModels[1], 0);
  EXPECT_NE(Res.CabModels[2], 0);
  EXPECT_EQ(LoadErrorList(),
            std::vector<std::string>{"модель Data\\comma.dmd не загружена: строка 1 не по формату OBJ (числа "
                                     "пишутся через точку, без лишних знаков)"});
  FreeModel(Res.CabModels[2]);
  ResetResources();
  ClearLoadErrors();
}

TEST_F(HostileFiles, ModelsBeyondTheirCapsAreRefused) {
  // One vertex, mesh or polygon corner over each cap (1,000,000 vertices, 1024 `o` groups, 255
  // corners a face); the same file one under the cap loads.
  auto vertices = [](int n) {
    std::string s;
    s.reserve(static_cast<size_t>(n) * 8);
    for (int i = 0; i < n; ++i) s += "v 0 0 0\n";
    return s + "v 1 0 0\nv 1 1 0\nf 1 2 3\n";
  };
  auto meshes = [](int n) {
    std::string s = "v 0 0 0\nv 1 0 0\nv 1 1 0\n";
    for (int i = 0; i < n; ++i) s += "o m\nf 1 2 3\n";
    return s;
  };
  auto polygon = [](int corners) {
    std::string s = "v 0 0 0\nf";
    for (int i = 0; i < corners; ++i) s += " 1";
    return s + "\n";
  };
  const struct {
    const char* Name;
    std::string Bytes;
    bool Loads;
  } cases[] = {
      {"vertices_at_cap.dmd", vertices(1'000'000 - 2), true},
      {"vertices_over_cap.dmd", vertices(1'000'000 - 1), false},
      // The same with CR line ends only, which the parser also takes as lines.
      {"vertices_over_cap_cr.dmd", [&] { auto s = vertices(1'000'000 - 1); std::replace(s.begin(), s.end(), '\n', '\r'); return s; }(), false},
      {"meshes_at_cap.dmd", meshes(1024), true},
      {"meshes_over_cap.dmd", meshes(1025), false},
      {"corners_at_cap.dmd", polygon(255), true},
      {"corners_over_cap.dmd", polygon(256), false},
      {"oversized.dmd", std::string((32u << 20) + 1, '#'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Write(std::string("Data/") + c.Name, c.Bytes);
    const uint32_t model = LoadModel((std::string("Data\\") + c.Name).c_str(), 0, 0);
    EXPECT_EQ(model != 0, c.Loads);
    FreeModel(model);
  }
}

TEST_F(HostileFiles, PicturesWhoseHeadersClaimMoreThanTheFileHoldsAreRefused) {
  std::string tga16 = TgaHeader(4, 4);  // a good 4 x 4 picture for contrast
  tga16.append(4 * 4 * 4, '\x7f');
  const struct {
    const char* Name;
    std::string Bytes;
    bool Loads;
  } cases[] = {
      // 18 bytes claiming 8192 x 8192: was accepted, filled with zeros, 256 MB a texture.
      {"huge.tga", TgaHeader(8192, 8192), false},
      // The same as run-length data: at least one packet per 128 pixels must be there.
      {"huge_rle.tga", TgaHeader(8192, 8192, 10) + std::string(64, '\0'), false},
      // A size within the file but beyond 16 Mpixel (4097 x 4096).
      {"over_cap.tga", TgaHeader(4097, 4096, 10) + std::string(4097 * 4096 / 128 * 5 + 5, '\0'), false},
      {"good.tga", tga16, true},
      {"cut.tga", tga16.substr(0, tga16.size() - 1), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Write(std::string("Data/") + c.Name, c.Bytes);
    const uint32_t texture = LoadTextureFromFile((std::string("Data\\") + c.Name).c_str(), 0, -1);
    TTextureInfo info{};
    GetTextureInfo(&info, texture);
    EXPECT_EQ(texture != 0, c.Loads);
    EXPECT_EQ(info.Width, c.Loads ? 4 : 0);
    FreeTexture(texture);
  }
}

TEST_F(HostileFiles, DamagedJpegsAreRefusedWithoutHarm) {
  const std::string good = SmallJpeg();
  const size_t dht = Segment(good, 0xC4), sof = Segment(good, 0xC0);
  ASSERT_NE(dht, std::string::npos);
  ASSERT_NE(sof, std::string::npos);
  // A Huffman table whose class and index byte names table 15 of class 1.
  std::string badTable = good;
  badTable[dht + 4] = '\x1F';
  // A Huffman table whose code counts add up to far more codes than the segment holds.
  std::string overfull = good;
  for (size_t i = 0; i < 16; ++i) overfull[dht + 5 + i] = '\xFF';
  // A frame header with 37-bit samples.
  std::string precision = good;
  precision[sof + 4] = 37;
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      // 9 bytes: start of image and a Huffman table cut off after its index byte.
      {"nine.jpg", std::string("\xFF\xD8\xFF\xC4\x00\x13\x1F\xFF\xFF", 9)},
      {"bad_table.jpg", badTable},
      {"overfull_table.jpg", overfull},
      {"precision.jpg", precision},
      {"cut_after_header.jpg", good.substr(0, Segment(good, 0xDA) + 20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Write(std::string("Data/") + c.Name, c.Bytes);
    EXPECT_EQ(LoadTextureFromFile((std::string("Data\\") + c.Name).c_str(), 0, -1), 0u);
  }
  Write("Data/good.jpg", good);
  const uint32_t texture = LoadTextureFromFile("Data\\good.jpg", 0, -1);
  TTextureInfo info{};
  GetTextureInfo(&info, texture);
  EXPECT_EQ(info.Width, 8);
  FreeTexture(texture);
}

TEST_F(HostileFiles, AFileNamedByManyIsDecodedOncePerColourKey) {
  std::string tga = TgaHeader(4, 4);
  tga.append(4 * 4 * 4, '\x40');
  Write("Data/Loc/shared.tga", tga);
  Write("Data/Loc/broken.tga", TgaHeader(8192, 8192));
  const uint64_t before = PicturesDecoded();
  std::vector<uint32_t> handles;
  // Four kinds name the file, spelled as the data spells it; a fifth with another colour key.
  for (const char* name : {"Data\\Loc\\shared.tga", "data\\loc\\SHARED.tga", "Data\\\\Loc\\shared.tga",
                           "DATA\\LOC\\shared.TGA"})
    handles.push_back(LoadTextureFromFile(name, 0, -1));
  EXPECT_EQ(PicturesDecoded() - before, 1u);
  handles.push_back(LoadTextureFromFile("Data\\Loc\\shared.tga", 0, 0x404040));
  EXPECT_EQ(PicturesDecoded() - before, 2u);
  // Every load has its own handle; freeing one leaves the others whole.
  for (size_t i = 0; i < handles.size(); ++i)
    for (size_t j = i + 1; j < handles.size(); ++j) EXPECT_NE(handles[i], handles[j]);
  FreeTexture(handles[0]);
  TTextureInfo info{};
  GetTextureInfo(&info, handles[1]);
  EXPECT_EQ(info.Width, 4);
  // A refused file is not decoded again either.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(LoadTextureFromFile("Data\\Loc\\broken.tga", 0, -1), 0u);
  EXPECT_EQ(PicturesDecoded() - before, 3u);
  for (size_t i = 1; i < handles.size(); ++i) FreeTexture(handles[i]);
}

const char* const OneTriangle = "o t\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n";
// What OneTriangle holds: 3 corners of position, normal (3 floats each) and texture coordinates
// (2 floats), and 3 indices, 4 bytes each.
constexpr int64_t TriangleBytes = 3 * (3 + 3 + 2) * 4 + 3 * 4;

// One hostile route's 25 MB model named by ten kinds was read ten times: now a file is read once
// while any handle holds it, and every kind still has a handle of its own.
TEST_F(HostileFiles, AModelNamedByManyIsReadOnce) {
  const auto modelsRead = EngineExtra<uint64_t (*)()>("HeadlessModelsRead");
  ASSERT_NE(modelsRead, nullptr);
  Write("routes/r/models/board.dmd", OneTriangle);
  const uint64_t before = modelsRead();
  std::vector<uint32_t> handles;
  for (int kind = 0; kind < 10; ++kind) handles.push_back(LoadModel("routes\\r\\models\\board.dmd", 0, 0));
  EXPECT_EQ(modelsRead() - before, 1u);
  for (size_t i = 0; i < handles.size(); ++i) {
    ASSERT_NE(handles[i], 0u);
    for (size_t j = i + 1; j < handles.size(); ++j) EXPECT_NE(handles[i], handles[j]);
  }
  for (const uint32_t h : handles) FreeModel(h);
}

// Decoded pictures and model data each have one budget for the run: a file that would pass it is
// not loaded and the engine says why; what shares a file already held costs nothing more, and what
// is freed is given back.
TEST_F(HostileFiles, FilesPastABudgetAreRefusedAndSaySo) {
  std::string tga = TgaHeader(4, 4);  // 64 bytes decoded
  tga.append(4 * 4 * 4, '\x40');
  Write("Data/a.tga", tga);
  Write("Data/b.tga", tga);
  Write("Data/c.tga", tga);
  Write("Data/a.dmd", OneTriangle);
  Write("Data/b.dmd", OneTriangle);
  SetLoadBudgets(100, TriangleBytes + 10);
  const uint32_t a = LoadTextureFromFile("Data\\a.tga", 0, -1);
  ASSERT_NE(a, 0u);
  EXPECT_EQ(GetLoadFault(), LoadFaultNone);
  const uint32_t again = LoadTextureFromFile("Data\\a.tga", 0, -1);
  EXPECT_NE(again, 0u);
  EXPECT_EQ(LoadTextureFromFile("Data\\b.tga", 0, -1), 0u);
  EXPECT_EQ(GetLoadFault(), LoadFaultPictureBudget);
  FreeTexture(a);
  FreeTexture(again);
  const uint32_t c = LoadTextureFromFile("Data\\c.tga", 0, -1);  // the budget was given back
  EXPECT_NE(c, 0u);
  FreeTexture(c);

  const uint32_t m = LoadModel("Data\\a.dmd", 0, 0);
  ASSERT_NE(m, 0u);
  EXPECT_EQ(LoadModel("Data\\b.dmd", 0, 0), 0u);
  EXPECT_EQ(GetLoadFault(), LoadFaultModelBudget);
  FreeModel(m);
  SetLoadBudgets(DefaultPictureBudgetBytes, DefaultModelBudgetBytes);
}

TEST_F(HostileFiles, EveryFailedLoadSaysWhy) {
  Write("Data/empty.jpg", "");
  Write("Data/garbage.dft", "not a font at all");
  Write("Data/bad.dmd", "solid ply\n");
  EXPECT_EQ(LoadTextureFromFile("Data\\missing.bmp", 0, -1), 0u);
  EXPECT_EQ(GetLoadFault(), LoadFaultMissing);
  EXPECT_EQ(LoadTextureFromFile("Data\\empty.jpg", 0, -1), 0u);
  EXPECT_EQ(GetLoadFault(), LoadFaultRefused);
  EXPECT_EQ(LoadFontFromFile("Data\\garbage.dft"), 0u);
  EXPECT_EQ(GetLoadFault(), LoadFaultRefused);
  EXPECT_EQ(LoadModel("Data\\bad.dmd", 0, 0), 0u);
  EXPECT_EQ(GetLoadFault(), LoadFaultRefused);
  EXPECT_EQ(LoadModel("Data\\missing.dmd", 0, 0), 0u);
  EXPECT_EQ(GetLoadFault(), LoadFaultMissing);
  if (geteuid() != 0) {  // root reads every file
    Write("Data/locked.bmp", "BM");
    std::filesystem::permissions(Root / "Data/locked.bmp", std::filesystem::perms::none);
    EXPECT_EQ(LoadTextureFromFile("Data\\locked.bmp", 0, -1), 0u);
    EXPECT_EQ(GetLoadFault(), LoadFaultUnreadable);
  }
}

// 70,000 object kinds once ran the handles out with a linear search on every load, and the error
// blamed a good file. A full table is said to be full; a freed handle is taken again at once.
TEST_F(HostileFiles, AFullTableSaysSoAndFreedHandlesComeBack) {
  std::string tga = TgaHeader(1, 1);
  tga.append(4, '\x40');
  Write("Data/dot.tga", tga);
  std::vector<uint32_t> handles;
  for (;;) {
    const uint32_t h = LoadTextureFromFile("Data\\dot.tga", 0, -1);
    if (h == 0) break;
    handles.push_back(h);
    ASSERT_LE(handles.size(), 65535u);
  }
  EXPECT_EQ(GetLoadFault(), LoadFaultTableFull);
  EXPECT_EQ(PicturesDecoded() > 0, true);
  const uint32_t freed = handles[handles.size() / 2];
  FreeTexture(freed);
  EXPECT_EQ(LoadTextureFromFile("Data\\dot.tga", 0, -1), freed);
  EXPECT_EQ(GetLoadFault(), LoadFaultNone);
  for (const uint32_t h : handles) FreeTexture(h);
}

}  // namespace
