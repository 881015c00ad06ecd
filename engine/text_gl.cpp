// GPU copies of the resources: textures uploaded on first use (halved until the GPU takes them),
// glyph atlases packed row by row as text meets new characters.
#include <algorithm>

#include "engine/gl_layer.h"
#include "engine/gpu.h"
#include "engine/textures.h"

namespace {

constexpr int32_t AtlasSize = 1024;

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

}  // namespace

void ReleaseGpuTexture(uint32_t glTexture) {
  Flush2D();
  const GLuint id = glTexture;
  glDeleteTextures(1, &id);
}

GLuint TextureForDraw(uint32_t handle, bool repeat) {
  TTexture* t = TextureOf(handle);
  if (t == nullptr) return 0;
  if (t->GpuId == 0) {
    if (t->Pending.Rgba.empty()) return 0;  // its pixels went with an earlier window
    t->Opaque = true;
    for (size_t i = 3; i < t->Pending.Rgba.size(); i += 4) t->Opaque &= t->Pending.Rgba[i] == 255;
    t->GpuId = Upload(t->Pending);
    t->Pending = {};
    t->GpuUse = 0;
  }
  glBindTexture(GL_TEXTURE_2D, t->GpuId);
  // Models tile their pictures and see them from afar (mipmaps); 2D pictures are drawn at about
  // their own size and stop at their edges, where plain filtering is both right and much cheaper.
  const uint8_t use = repeat ? 2 : 1;
  if (t->GpuUse != use) {
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, repeat ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    t->GpuUse = use;
  }
  return t->GpuId;
}

bool GpuTextureOpaque(uint32_t handle) {
  const TTexture* t = TextureOf(handle);
  return t != nullptr && t->GpuId != 0 && t->Opaque;
}

const TGlyph* AtlasGlyph(uint32_t font, TFontSize& size, char32_t codePoint) {
  TGlyph& g = const_cast<TGlyph&>(FontGlyph(font, size, codePoint));
  if (g.Width == 0 || g.Height == 0 || g.Width > AtlasSize || g.Height > AtlasSize) return nullptr;
  if (g.Page >= 0) return &g;
  if (size.Pages.empty() || size.PenX + g.Width > AtlasSize) {
    size.PenX = 0;
    size.PenY += size.RowHeight + 1;
    size.RowHeight = 0;
  }
  if (size.Pages.empty() || size.PenY + g.Height > AtlasSize) {
    size.Pages.push_back(NewAtlasPage());
    size.PenX = size.PenY = size.RowHeight = 0;
  }
  glBindTexture(GL_TEXTURE_2D, size.Pages.back());
  glTexSubImage2D(GL_TEXTURE_2D, 0, size.PenX, size.PenY, g.Width, g.Height, GL_ALPHA, GL_UNSIGNED_BYTE,
                  g.Coverage.data());
  g.Page = static_cast<int32_t>(size.Pages.size()) - 1;
  g.U0 = static_cast<float>(size.PenX) / AtlasSize;
  g.V0 = static_cast<float>(size.PenY) / AtlasSize;
  g.U1 = static_cast<float>(size.PenX + g.Width) / AtlasSize;
  g.V1 = static_cast<float>(size.PenY + g.Height) / AtlasSize;
  g.Coverage = {};
  size.PenX += g.Width + 1;
  size.RowHeight = std::max(size.RowHeight, g.Height);
  return &g;
}

GLuint AtlasPage(const TFontSize& size, int32_t page) {
  return page >= 0 && page < static_cast<int32_t>(size.Pages.size()) ? size.Pages[page] : 0;
}

void ReleaseGlResources() {
  Flush2D();
  ReleaseRunLayer();
  Textures.ForEach([](TTextureRef& ref) {
    TTexture& t = *ref.Texture;
    if (t.GpuId != 0) {
      const GLuint id = t.GpuId;
      glDeleteTextures(1, &id);
      t.GpuId = 0;
      t.GpuUse = 0;
    }
  });
  ForgetFontAtlases([](const std::vector<uint32_t>& pages) {
    for (GLuint id : pages) glDeleteTextures(1, &id);
  });
}
