// GPU copies of the resources: textures uploaded on first use (halved until the GPU takes them),
// glyph atlases packed row by row as text meets new characters, and pictures of whole lines of
// text, per string and size, packed the same way once a line is drawn a second time.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>

#include <SDL.h>

#include "engine/gl_layer.h"
#include "engine/gpu.h"
#include "engine/textures.h"

namespace {

constexpr int32_t AtlasSize = 1024;
// The text pictures: at most this many pages and lines; past either, all are dropped and made anew.
constexpr size_t MaxTextPages = 4, MaxTextLines = 4096;

// A line of text as the text atlas knows it: seen once, or its picture (Picture.Page 0: none can be
// made, drawn glyph by glyph).
struct TTextLine {
  bool Made = false;
  TTextPicture Picture;
};

struct TTextAtlas {
  std::unordered_map<std::string, TTextLine> Lines;  // by font, pixel size and text
  std::vector<GLuint> Pages;
  int32_t PenX = 0, PenY = 0, RowHeight = 0;
};

TTextAtlas TextAtlas;

void DropTextPictures() {
  Flush2D();  // the batch may still name the pages
  for (GLuint id : TextAtlas.Pages) glDeleteTextures(1, &id);
  TextAtlas = {};
}

// Each 2 x 2 block becomes one pixel, its average.
TImage Halve(const TImage& in) {
  TImage out;
  out.Width = std::max(1, in.Width / 2);
  out.Height = std::max(1, in.Height / 2);
  out.Rgba.resize(static_cast<size_t>(out.Width) * out.Height * 4);
  for (int32_t y = 0; y < out.Height; ++y)
    for (int32_t x = 0; x < out.Width; ++x)
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) {
            const int32_t sx = std::min(2 * x + dx, in.Width - 1), sy = std::min(2 * y + dy, in.Height - 1);
            sum += in.Rgba[(static_cast<size_t>(sy) * in.Width + sx) * 4 + c];
          }
        out.Rgba[(static_cast<size_t>(y) * out.Width + x) * 4 + c] = static_cast<uint8_t>(sum / 4);
      }
  return out;
}

GLuint Upload(TImage& image) {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  while (maxSize > 0 && (image.Width > maxSize || image.Height > maxSize)) image = Halve(image);
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.Width, image.Height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.Rgba.data());
  return id;
}

GLuint NewAtlasPage() {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  const std::vector<uint8_t> blank(static_cast<size_t>(AtlasSize) * AtlasSize, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, AtlasSize, AtlasSize, 0, GL_ALPHA, GL_UNSIGNED_BYTE, blank.data());
  return id;
}

// Where a picture went on an atlas: the page (its place in the list) and its corners.
struct TAtlasPlace {
  size_t Page;
  float U0, V0, U1, V1;
};

// The shelf packing of both atlases: a Width x Height coverage goes right of the last picture on
// the current shelf, on a new shelf below when the shelf is full, on a new page when the page is.
// Uploads it there; false, with nothing uploaded, when it needs a new page and MaxPages are in use.
bool PlaceOnShelves(std::vector<GLuint>& Pages, int32_t& PenX, int32_t& PenY, int32_t& RowHeight,
                    int32_t Width, int32_t Height, const uint8_t* Coverage, size_t MaxPages,
                    TAtlasPlace& Out) {
  if (Pages.empty() || PenX + Width > AtlasSize) {
    PenX = 0;
    PenY += RowHeight + 1;
    RowHeight = 0;
  }
  if (Pages.empty() || PenY + Height > AtlasSize) {
    if (Pages.size() >= MaxPages) return false;
    Pages.push_back(NewAtlasPage());
    PenX = PenY = RowHeight = 0;
  }
  glBindTexture(GL_TEXTURE_2D, Pages.back());
  glTexSubImage2D(GL_TEXTURE_2D, 0, PenX, PenY, Width, Height, GL_ALPHA, GL_UNSIGNED_BYTE, Coverage);
  Out = {Pages.size() - 1, static_cast<float>(PenX) / AtlasSize, static_cast<float>(PenY) / AtlasSize,
         static_cast<float>(PenX + Width) / AtlasSize, static_cast<float>(PenY + Height) / AtlasSize};
  PenX += Width + 1;
  RowHeight = std::max(RowHeight, Height);
  return true;
}

}  // namespace

void ReleaseGpuTexture(uint32_t glTexture) {
  Flush2D();
  ForgetKeptRun();  // its name may come again for another picture
  const GLuint id = glTexture;
  glDeleteTextures(1, &id);
}

namespace {

void UploadPending(TTexture& t) {
  size_t full = 0, covering = 0;
  for (size_t i = 3; i < t.Pending.Rgba.size(); i += 4) {
    full += t.Pending.Rgba[i] == 255 ? 1 : 0;
    covering += t.Pending.Rgba[i] >= 254 ? 1 : 0;
  }
  const size_t pixels = t.Pending.Rgba.size() / 4;
  t.Opaque = full == pixels;
  t.Covering = pixels > 0 ? static_cast<float>(covering) / static_cast<float>(pixels) : 0.0f;
  t.GpuId = Upload(t.Pending);
  t.GpuWidth = t.Pending.Width;
  t.GpuHeight = t.Pending.Height;
  t.Pending = {};
  t.GpuUse = 0;
}

}  // namespace

// With a window (the init procedure runs after it exists) the pixels go to the GPU at once;
// before it they wait for the first draw.
void HandOverPixels(TTexture& texture) {
  if (SDL_GL_GetCurrentContext() != nullptr && texture.GpuId == 0 && !texture.Pending.Rgba.empty())
    UploadPending(texture);
}

namespace {

// A model's picture seen from afar is read from the one mipmap level nearest its size (bilinear):
// blending the two nearest levels (trilinear) costs the software rasterizer about a third of a
// moving frame, for a softer change from one level to the next on surfaces running into the
// distance. TESSAROTH_TRILINEAR=1 brings the blend back (read once, at the first model drawn).
GLint ModelMinFilter() {
  static const GLint filter = [] {
    const char* v = std::getenv("TESSAROTH_TRILINEAR");
    return v != nullptr && std::string_view(v) == "1" ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
  }();
  return filter;
}

}  // namespace

GLuint TextureForDraw(uint32_t handle, bool repeat, bool FullSizeOnly) {
  TTexture* t = TextureOf(handle);
  if (t == nullptr) return 0;
  if (t->GpuId == 0) {
    if (t->Pending.Rgba.empty()) return 0;  // its pixels went with an earlier window
    UploadPending(*t);
  }
  glBindTexture(GL_TEXTURE_2D, t->GpuId);
  // Models tile their pictures and see them from afar (mipmaps); 2D pictures are drawn at about
  // their own size and stop at their edges, where plain filtering is both right and much cheaper.
  const uint8_t use = !repeat ? 1 : FullSizeOnly ? 3 : 2;
  if (t->GpuUse == 0 || (t->GpuUse == 1) != (use == 1)) {
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  }
  if (t->GpuUse != use) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, use == 2 ? ModelMinFilter() : GL_LINEAR);
    t->GpuUse = use;
  }
  return t->GpuId;
}

bool GpuTextureOpaque(uint32_t handle) {
  const TTexture* t = TextureOf(handle);
  return t != nullptr && t->GpuId != 0 && t->Opaque;
}

float GpuTextureCovering(uint32_t handle) {
  const TTexture* t = TextureOf(handle);
  return t != nullptr && t->GpuId != 0 ? t->Covering : 0.0f;
}

void GpuTextureSize(uint32_t handle, int32_t& width, int32_t& height) {
  const TTexture* t = TextureOf(handle);
  const bool up = t != nullptr && t->GpuId != 0;
  width = up ? t->GpuWidth : 0;
  height = up ? t->GpuHeight : 0;
}

const TGlyph* AtlasGlyph(uint32_t font, TFontSize& size, char32_t codePoint) {
  TGlyph& g = const_cast<TGlyph&>(FontGlyph(font, size, codePoint));
  if (g.Width == 0 || g.Height == 0 || g.Width > AtlasSize || g.Height > AtlasSize) return nullptr;
  if (g.Page >= 0) return &g;
  TAtlasPlace at{};
  PlaceOnShelves(size.Pages, size.PenX, size.PenY, size.RowHeight, g.Width, g.Height, g.Coverage.data(),
                 SIZE_MAX, at);
  g.Page = static_cast<int32_t>(at.Page);
  g.U0 = at.U0;
  g.V0 = at.V0;
  g.U1 = at.U1;
  g.V1 = at.V1;
  return &g;
}

namespace {

// The glyphs of a line laid out as DrawText2D lays them from a pen at 0, composed into one picture;
// false when two glyphs' pixels meet (blending them one over the other would not give the same
// pixels as one picture) or it is larger than a page.
bool ComposeLine(uint32_t font, TFontSize& size, const std::u32string& text, TTextPicture& out,
                 std::vector<uint8_t>& pixels) {
  struct TPlaced {
    const TGlyph* Glyph;
    int32_t X, Y;
  };
  std::vector<TPlaced> placed;
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float pen = 0;
  for (char32_t ch : text) {
    const TGlyph& g = FontGlyph(font, size, ch);
    if (g.Width > 0 && g.Height > 0 && g.Width <= AtlasSize && g.Height <= AtlasSize &&
        g.Coverage.size() == static_cast<size_t>(g.Width) * g.Height) {
      const int32_t x = static_cast<int32_t>(std::round(pen)) + g.Left, y = -g.Top;
      if (placed.empty()) {
        x0 = x, y0 = y, x1 = x + g.Width, y1 = y + g.Height;
      } else {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + g.Width), y1 = std::max(y1, y + g.Height);
      }
      placed.push_back({&g, x, y});
    } else if (g.Width > 0 && g.Height > 0) {
      return false;  // a glyph whose pixels are not at hand
    }
    pen += FontGlyph(font, size, ch).Advance;
  }
  if (placed.empty() || x1 - x0 > AtlasSize || y1 - y0 > AtlasSize) return false;
  out.Left = x0;
  out.Top = y0;
  out.Width = x1 - x0;
  out.Height = y1 - y0;
  pixels.assign(static_cast<size_t>(out.Width) * out.Height, 0);
  for (const TPlaced& p : placed)
    for (int32_t row = 0; row < p.Glyph->Height; ++row)
      for (int32_t col = 0; col < p.Glyph->Width; ++col) {
        const uint8_t c = p.Glyph->Coverage[static_cast<size_t>(row) * p.Glyph->Width + col];
        uint8_t& to = pixels[static_cast<size_t>(p.Y - y0 + row) * out.Width + (p.X - x0 + col)];
        if (c != 0 && to != 0) return false;
        to = std::max(to, c);
      }
  return true;
}

}  // namespace

const TTextPicture* TextPicture(uint32_t font, TFontSize& size, const char* text) {
  std::string key = std::to_string(font) + ' ' + std::to_string(size.Pixels) + ' ';
  key += text;
  auto found = TextAtlas.Lines.find(key);
  if (found == TextAtlas.Lines.end()) {
    // Seen once: drawn glyph by glyph; a line that never comes again costs no picture.
    if (TextAtlas.Lines.size() >= MaxTextLines) DropTextPictures();
    TextAtlas.Lines.emplace(std::move(key), TTextLine{});
    return nullptr;
  }
  TTextLine& line = found->second;
  if (line.Made) return line.Picture.Page != 0 ? &line.Picture : nullptr;
  line.Made = true;
  std::vector<uint8_t> pixels;
  TTextPicture picture;
  if (!ComposeLine(font, size, DecodeUtf8(text), picture, pixels)) return nullptr;
  TTextAtlas& a = TextAtlas;
  TAtlasPlace at{};
  if (!PlaceOnShelves(a.Pages, a.PenX, a.PenY, a.RowHeight, picture.Width, picture.Height, pixels.data(),
                      MaxTextPages, at)) {
    DropTextPictures();  // the line's entry went with them: it starts again as seen once
    return nullptr;
  }
  picture.Page = a.Pages[at.Page];
  picture.U0 = at.U0;
  picture.V0 = at.V0;
  picture.U1 = at.U1;
  picture.V1 = at.V1;
  line.Picture = picture;
  return &line.Picture;
}

GLuint AtlasPage(const TFontSize& size, int32_t page) {
  return page >= 0 && page < static_cast<int32_t>(size.Pages.size()) ? size.Pages[page] : 0;
}

void ReleaseGlResources() {
  Flush2D();
  ReleaseRunLayer();
  ReleaseNearLayer();
  Textures.ForEach([](TTextureRef& ref) {
    TTexture& t = *ref.Texture;
    if (t.GpuId != 0) {
      const GLuint id = t.GpuId;
      glDeleteTextures(1, &id);
      t.GpuId = 0;
      t.GpuUse = 0;
    }
  });
  DropTextPictures();
  ForgetFontAtlases([](const std::vector<uint32_t>& pages) {
    for (GLuint id : pages) glDeleteTextures(1, &id);
  });
}
