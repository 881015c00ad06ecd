// 2D drawing in screen pixels (origin top left) between Begin2D and End2D. Every primitive becomes
// triangles in one batch, cut into runs where the texture changes and drawn when the 2D layer ends
// (or a 3D call comes), one draw call a run: a schematic sheet of thousands of lines costs one. Three
// savings keep the pixels exactly as drawing call by call gives them: what lies under an opaque
// picture or rectangle covering the whole screen is dropped before it is drawn; an opaque picture
// at full alpha is drawn without blending; a long opaque run of lines and shapes that comes
// unchanged frame after frame (a sheet's wires, with the sheet's picture under them) is kept as a
// picture (run_layer_gl). A call outside Begin2D/End2D brackets itself.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/exports.h"
#include "engine/gl_layer.h"
#include "engine/platform.h"

namespace {

struct TVertex {
  GLfloat X, Y, U, V;
  GLubyte Colour[4];
};

struct TRun {
  GLuint Texture = 0;
  bool Opaque = false;  // an opaque picture at full alpha: blending would change nothing
  bool Nearest = false;  // a picture laid texel on pixel: its plain filter gives the same pixels
  size_t First = 0;     // its first vertex
};

struct TBatch {
  std::vector<TVertex> Vertices;
  std::vector<TRun> Runs;  // in drawing order; the last one takes the next vertices
  bool Covered = false;    // the first run starts with an opaque quad over the whole screen
  int Depth = 0;           // Begin2D nesting
};

TBatch B;
// A whole sheet's run fits in one batch, so that it can be kept as one picture.
constexpr size_t MaxBatchVertices = 6 * 100000;
// Runs shorter than this are drawn straight: laying the kept picture costs about what a thousand
// thin quads do.
constexpr size_t KeptRunMinVertices = 6 * 1000;

struct TRgba {
  GLubyte C[4];
};

TRgba Rgba(uint32_t colour, int32_t alpha) {
  return {{static_cast<GLubyte>(colour & 0xFF), static_cast<GLubyte>((colour >> 8) & 0xFF),
           static_cast<GLubyte>((colour >> 16) & 0xFF), static_cast<GLubyte>(std::clamp(alpha, 0, 255))}};
}

void UseTexture(GLuint texture, bool opaque = false, bool nearest = false) {
  if (!B.Runs.empty() && B.Runs.back().Texture == texture && B.Runs.back().Opaque == opaque &&
      B.Runs.back().Nearest == nearest)
    return;
  if (!B.Runs.empty() && B.Runs.back().First == B.Vertices.size()) B.Runs.pop_back();  // took nothing
  B.Runs.push_back({texture, opaque, nearest, B.Vertices.size()});
}

// A picture drawn unturned at its own size from a whole pixel: each pixel's centre is a texel's.
bool TexelOnPixel(uint32_t texture, double x, double y, double width, double height) {
  int32_t w = 0, h = 0;
  GpuTextureSize(texture, w, h);
  return w > 0 && width == w && height == h && x == std::floor(x) && y == std::floor(y);
}

// The quad just added covers the whole screen and hides what is under it: nothing pending is drawn.
void DropHidden(float x0, float y0, float x1, float y1, bool opaque) {
  if (!opaque || x0 > 0 || y0 > 0 || x1 < static_cast<float>(ScreenWidth()) || y1 < static_cast<float>(ScreenHeight()))
    return;
  if (B.Vertices.size() < 6) return;  // the batch was just drawn: nothing is pending
  B.Vertices.erase(B.Vertices.begin(), B.Vertices.end() - 6);
  const TRun last = B.Runs.back();
  B.Runs.assign(1, {last.Texture, last.Opaque, last.Nearest, 0});
  B.Covered = true;
}

void Vertex(float x, float y, float u, float v, const TRgba& c) {
  B.Vertices.push_back({x, y, u, v, {c.C[0], c.C[1], c.C[2], c.C[3]}});
}

void Triangle(float x0, float y0, float x1, float y1, float x2, float y2, const TRgba& c) {
  Vertex(x0, y0, 0, 0, c);
  Vertex(x1, y1, 0, 0, c);
  Vertex(x2, y2, 0, 0, c);
}

// A quad given by its corners in order, with texture coordinates for a whole picture.
void Quad(const float (&x)[4], const float (&y)[4], const TRgba& c, float u0 = 0, float v0 = 0, float u1 = 1,
          float v1 = 1) {
  const float u[4] = {u0, u1, u1, u0}, v[4] = {v0, v0, v1, v1};
  for (int i : {0, 1, 2, 0, 2, 3}) Vertex(x[i], y[i], u[i], v[i], c);
  if (B.Vertices.size() >= MaxBatchVertices) Flush2D();
}

void Rect(float x, float y, float w, float h, const TRgba& c) {
  Quad({x, x + w, x + w, x}, {y, y, y + h, y + h}, c);
}

void Segment(float x1, float y1, float x2, float y2, float width, const TRgba& c) {
  const float dx = x2 - x1, dy = y2 - y1, length = std::hypot(dx, dy);
  if (length <= 0.0f) return;
  const float half = std::max(width, 1.0f) / 2, nx = -dy / length * half, ny = dx / length * half;
  Quad({x1 + nx, x2 + nx, x2 - nx, x1 - nx}, {y1 + ny, y2 + ny, y2 - ny, y1 - ny}, c);
}

int CircleSteps(double radius) { return std::clamp(static_cast<int>(radius * 0.75), 12, 256); }

// Brackets a call made outside Begin2D/End2D.
struct TScope2D {
  bool Own = B.Depth == 0;
  TScope2D() {
    if (Own) Begin2D();
  }
  ~TScope2D() {
    if (Own) End2D();
  }
};

bool Finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// The run, or the two runs, DrawStraight draws.
struct TDrawn {
  const TRun* Run[2] = {nullptr, nullptr};
  size_t First[2] = {0, 0}, Count[2] = {0, 0};
};
TDrawn Drawn;

// What identifies an untextured run with the screen it is drawn on: a hash of its vertices; 0 when it
// must be drawn straight (short, or not opaque: a kept picture gives exact pixels only for full alpha).
uint64_t RunKey(const TRun& run, size_t first, size_t count) {
  if (run.Texture != 0 || count < KeptRunMinVertices) return 0;
  const TVertex* v = &B.Vertices[first];
  bool opaque = true;
  for (size_t i = 0; i < count; ++i) opaque &= v[i].Colour[3] == 255;
  if (!opaque) return 0;
  // Four independent lanes over the run's bytes, folded at the end.
  const auto* bytes = reinterpret_cast<const unsigned char*>(v);
  const size_t words = count * sizeof(TVertex) / 8;
  uint64_t lane[4] = {0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(ScreenWidth()),
                      0xC2B2AE3D27D4EB4Full ^ static_cast<uint64_t>(ScreenHeight()), 0x165667B19E3779F9ull ^ count,
                      0x27D4EB2F165667C5ull};
  size_t i = 0;
  for (; i + 4 <= words; i += 4)
    for (int k = 0; k < 4; ++k) {
      uint64_t w;
      std::memcpy(&w, bytes + (i + k) * 8, 8);
      lane[k] = (lane[k] ^ w) * 0x9E3779B97F4A7C15ull;
      lane[k] ^= lane[k] >> 31;
    }
  uint64_t h = lane[0] ^ (lane[1] * 3) ^ (lane[2] * 5) ^ (lane[3] * 7);
  for (size_t b = i * 8; b < count * sizeof(TVertex); ++b) h = (h ^ bytes[b]) * 0x100000001B3ull;
  return h == 0 ? 1 : h;
}

void DrawPlain(const TRun& run, size_t first, size_t count) {
  if (run.Texture != 0) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, run.Texture);
  } else {
    glDisable(GL_TEXTURE_2D);
  }
  if (run.Opaque) glDisable(GL_BLEND);
  if (run.Nearest) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
  if (run.Nearest) {  // back to how 2D pictures are set up
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  if (run.Opaque) glEnable(GL_BLEND);
}

void DrawStraight() {
  for (int k = 0; k < 2; ++k)
    if (Drawn.Run[k] != nullptr) DrawPlain(*Drawn.Run[k], Drawn.First[k], Drawn.Count[k]);
}

// Runs i.. from the batch; returns how many were drawn. An untextured run that can be kept is kept;
// right after an opaque picture covering the screen (a sheet's picture, then its wires), the two are
// kept as one picture that hides everything under it.
size_t DrawRuns(size_t i) {
  auto end = [](size_t k) { return k + 1 < B.Runs.size() ? B.Runs[k + 1].First : B.Vertices.size(); };
  const TRun& run = B.Runs[i];
  const size_t first = run.First, count = end(i) - first;
  if (count == 0) return 1;
  if (i == 0 && B.Covered && count == 6 && run.Texture != 0 && B.Runs.size() > 1) {
    const TRun& next = B.Runs[1];
    const size_t nextCount = end(1) - next.First;
    if (uint64_t key = RunKey(next, next.First, nextCount); key != 0) {
      uint64_t picture[6 * sizeof(TVertex) / 8];
      std::memcpy(picture, &B.Vertices[0], sizeof(picture));
      key ^= 0xD6E8FEB86659FD93ull * (run.Texture + 2 * run.Nearest + 1);
      for (uint64_t w : picture) key = (key ^ w) * 0x9E3779B97F4A7C15ull + (key >> 27);
      Drawn = {{&run, &next}, {first, next.First}, {count, nextCount}};
      // Not kept yet: both drawn straight, so that the pair is what is seen again next frame.
      if (!DrawKeptRun(key == 0 ? 1 : key, DrawStraight, true)) DrawStraight();
      return 2;
    }
  }
  Drawn = {{&run, nullptr}, {first, 0}, {count, 0}};
  if (const uint64_t key = RunKey(run, first, count); key != 0 && DrawKeptRun(key, DrawStraight, false)) return 1;
  DrawStraight();
  return 1;
}

}  // namespace

bool Inside2D() { return B.Depth > 0; }

void Flush2D() {
  if (B.Vertices.empty()) return;
  ClearDrawableIfPending();
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(2, GL_FLOAT, sizeof(TVertex), &B.Vertices[0].X);
  glTexCoordPointer(2, GL_FLOAT, sizeof(TVertex), &B.Vertices[0].U);
  glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(TVertex), B.Vertices[0].Colour);
  for (size_t i = 0; i < B.Runs.size();) i += DrawRuns(i);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  const TRun last = B.Runs.back();
  B.Vertices.clear();
  B.Runs.assign(1, {last.Texture, last.Opaque, last.Nearest, 0});
  B.Covered = false;
}

TESSAROTH_EXPORT void Begin2D() {
  if (B.Depth++ > 0) return;
  LayBackground();
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, ScreenWidth(), ScreenHeight(), 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
  glDisable(GL_ALPHA_TEST);  // pictures fade in and out through their alpha
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  B.Runs.clear();
  B.Covered = false;
}

TESSAROTH_EXPORT void End2D() {
  if (B.Depth == 0 || --B.Depth > 0) return;
  Flush2D();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

// Texture 0 draws a plain quad in the colour. The picture turns about its centre, clockwise for a
// positive angle, and is tinted by the colour.
TESSAROTH_EXPORT void DrawTexture2D(uint32_t Texture, double X, double Y, double Width, double Height,
                                    double Angle, int32_t Alpha, uint32_t Colour, int32_t, int32_t, int32_t) {
  if (!Finite({X, Y, Width, Height, Angle})) return;
  TScope2D scope;
  UseTexture(TextureForDraw(Texture, false), Alpha >= 255 && GpuTextureOpaque(Texture),
             Angle == 0 && TexelOnPixel(Texture, X, Y, Width, Height));
  const double cx = X + Width / 2, cy = Y + Height / 2, a = Angle * M_PI / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  float x[4], y[4];
  const double dx[4] = {-Width / 2, Width / 2, Width / 2, -Width / 2};
  const double dy[4] = {-Height / 2, -Height / 2, Height / 2, Height / 2};
  for (int i = 0; i < 4; ++i) {
    x[i] = static_cast<float>(cx + dx[i] * c - dy[i] * s);
    y[i] = static_cast<float>(cy + dx[i] * s + dy[i] * c);
  }
  Quad(x, y, Rgba(Colour, Alpha));
  if (Angle == 0) DropHidden(x[0], y[0], x[2], y[2], B.Runs.back().Opaque);
}

TESSAROTH_EXPORT void DrawTexture2D_Simple(uint32_t Texture, double X, double Y, double Width, double Height,
                                           int32_t, int32_t) {
  if (!Finite({X, Y, Width, Height})) return;
  TScope2D scope;
  UseTexture(TextureForDraw(Texture, false), GpuTextureOpaque(Texture), TexelOnPixel(Texture, X, Y, Width, Height));
  const float x = static_cast<float>(X), y = static_cast<float>(Y);
  const float w = static_cast<float>(Width), h = static_cast<float>(Height);
  Quad({x, x + w, x + w, x}, {y, y, y + h, y + h}, Rgba(0xFFFFFF, 255));
  DropHidden(x, y, x + w, y + h, B.Runs.back().Opaque);
}

TESSAROTH_EXPORT void DrawRectangle2D(double X, double Y, double Width, double Height, uint32_t Colour,
                                      int32_t Alpha, int32_t Filled) {
  if (!Finite({X, Y, Width, Height})) return;
  TScope2D scope;
  UseTexture(0);
  const TRgba c = Rgba(Colour, Alpha);
  const float x = static_cast<float>(X), y = static_cast<float>(Y);
  const float w = static_cast<float>(Width), h = static_cast<float>(Height);
  if (Filled != 0) {
    Rect(x, y, w, h, c);
    DropHidden(x, y, x + w, y + h, c.C[3] == 255);
    return;
  }
  Rect(x, y, w, 1, c);
  Rect(x, y + h - 1, w, 1, c);
  Rect(x, y + 1, 1, h - 2, c);
  Rect(x + w - 1, y + 1, 1, h - 2, c);
}

TESSAROTH_EXPORT void DrawLine2D(double X1, double Y1, double X2, double Y2, uint32_t Colour, int32_t Alpha,
                                 double Width, int32_t) {
  if (!Finite({X1, Y1, X2, Y2, Width})) return;
  TScope2D scope;
  UseTexture(0);
  Segment(static_cast<float>(X1), static_cast<float>(Y1), static_cast<float>(X2), static_cast<float>(Y2),
          static_cast<float>(Width), Rgba(Colour, Alpha));
}

TESSAROTH_EXPORT void DrawCircle2D(double X, double Y, double Radius, uint32_t Colour, int32_t Alpha) {
  if (!Finite({X, Y, Radius}) || Radius <= 0) return;
  TScope2D scope;
  UseTexture(0);
  const TRgba c = Rgba(Colour, Alpha);
  const int steps = CircleSteps(Radius);
  const double inner = std::max(0.0, Radius - 0.5), outer = Radius + 0.5;
  for (int i = 0; i < steps; ++i) {
    const double a0 = 2 * M_PI * i / steps, a1 = 2 * M_PI * (i + 1) / steps;
    const float c0 = static_cast<float>(std::cos(a0)), s0 = static_cast<float>(std::sin(a0));
    const float c1 = static_cast<float>(std::cos(a1)), s1 = static_cast<float>(std::sin(a1));
    const float xi = static_cast<float>(X), yi = static_cast<float>(Y);
    const float r0 = static_cast<float>(inner), r1 = static_cast<float>(outer);
    Quad({xi + c0 * r0, xi + c0 * r1, xi + c1 * r1, xi + c1 * r0}, {yi + s0 * r0, yi + s0 * r1, yi + s1 * r1, yi + s1 * r0},
         c);
  }
}

TESSAROTH_EXPORT void DrawCircle2D_Fill(double X, double Y, double Radius, uint32_t Colour, int32_t Alpha) {
  if (!Finite({X, Y, Radius}) || Radius <= 0) return;
  TScope2D scope;
  UseTexture(0);
  const TRgba c = Rgba(Colour, Alpha);
  const int steps = CircleSteps(Radius);
  const float x = static_cast<float>(X), y = static_cast<float>(Y), r = static_cast<float>(Radius);
  for (int i = 0; i < steps; ++i) {
    const double a0 = 2 * M_PI * i / steps, a1 = 2 * M_PI * (i + 1) / steps;
    Triangle(x, y, x + r * static_cast<float>(std::cos(a0)), y + r * static_cast<float>(std::sin(a0)),
             x + r * static_cast<float>(std::cos(a1)), y + r * static_cast<float>(std::sin(a1)), c);
  }
}

// A filled convex polygon of the corners 0..LastIndex.
TESSAROTH_EXPORT void DrawPolygon2D(const TPoint2D* Points, int32_t LastIndex, uint32_t Colour, int32_t Alpha) {
  if (Points == nullptr || LastIndex < 2 || LastIndex > 65535) return;
  TScope2D scope;
  UseTexture(0);
  const TRgba c = Rgba(Colour, Alpha);
  for (int32_t i = 1; i < LastIndex; ++i)
    Triangle(static_cast<float>(Points[0].X), static_cast<float>(Points[0].Y), static_cast<float>(Points[i].X),
             static_cast<float>(Points[i].Y), static_cast<float>(Points[i + 1].X),
             static_cast<float>(Points[i + 1].Y), c);
}

// Text with its line's top TextTopMargin pixels below Y and its first pen position at X.
TESSAROTH_EXPORT void DrawText2D(uint32_t Font, double X, double Y, const char* Text, uint32_t Colour,
                                 int32_t Alpha, double Scale) {
  TFontSize* size = FontSize(Font, TextPixels(Scale));
  if (size == nullptr || Text == nullptr || !Finite({X, Y})) return;
  TScope2D scope;
  const TRgba c = Rgba(Colour, Alpha);
  const float baseline = static_cast<float>(std::round(Y + TextTopMargin) + size->Ascender);
  float pen = static_cast<float>(std::round(X));
  // The line's picture lands where its glyphs would: from a pen at a whole pixel not below 0 the
  // rounding of each glyph's position comes out the same.
  if (pen >= 0 && pen < 65536)
    if (const TTextPicture* t = TextPicture(Font, *size, Text)) {
      UseTexture(t->Page);
      const float x0 = pen + static_cast<float>(t->Left), y0 = baseline + static_cast<float>(t->Top);
      const float x1 = x0 + static_cast<float>(t->Width), y1 = y0 + static_cast<float>(t->Height);
      Quad({x0, x1, x1, x0}, {y0, y0, y1, y1}, c, t->U0, t->V0, t->U1, t->V1);
      return;
    }
  for (char32_t ch : DecodeUtf8(Text)) {
    if (const TGlyph* g = AtlasGlyph(Font, *size, ch)) {
      UseTexture(AtlasPage(*size, g->Page));
      const float x0 = std::round(pen) + g->Left, y0 = baseline - g->Top;
      const float x1 = x0 + g->Width, y1 = y0 + g->Height;
      Quad({x0, x1, x1, x0}, {y0, y0, y1, y1}, c, g->U0, g->V0, g->U1, g->V1);
    }
    pen += FontGlyph(Font, *size, ch).Advance;
  }
}
