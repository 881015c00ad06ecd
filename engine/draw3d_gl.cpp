// 3D drawing on the fixed-function pipeline: the transform stack, colour and texture for the next
// model, lights and fog, models and 3D text. The world is Z-up; a positive angle turns clockwise
// looking down the axis (RotateZ(90 - heading) lines a model's +Y up with a heading).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/exports.h"
#include "engine/gl_layer.h"
#include "engine/hidden_tiles.h"
#include "engine/loop.h"
#include "engine/models.h"
#include "engine/platform.h"
#include "engine/texel_steps.h"
#include "engine/textures.h"

namespace {

constexpr int MaxPushDepth = 30;  // the GL modelview stack holds at least 32
constexpr int LightCount = 8;
constexpr int32_t Text3DPixels = 64;

constexpr uint8_t Untinted[4] = {255, 255, 255, 255};

struct TState3D {
  int Depth = 0;
  uint32_t Texture = 0;
  // The colour of Color3D for the next DrawModel, which takes it and leaves white again; the
  // texture stays in effect until changed (the cabs set one texture for several parts).
  uint8_t Colour[4] = {255, 255, 255, 255};
  unsigned LightsOn = 0;
};

TState3D S;

// TESSAROTH_PLAIN_DRAW=1 (read at each frame's start) draws every model with the state as set, for
// the tests that compare the two ways.
bool PlainDraw = false;

// The state a model's draw can do without, switched off for the draw and on again after it. A draw
// whose fragments all come out at full alpha (colour alpha 255 and a picture without see-through
// texels, or none) comes out the same without blending; one at alpha 254 (the world's objects and
// signals) within a step of a channel: blended, it takes a 255th of what lies behind it, which
// moves a channel by less than one step, and the blend is a read of the frame and a sum per pixel
// that the rasterizer spares. One whose fragments all pass the alpha test comes out the same
// without the test, and then the rasterizer leaves out the fragments behind what is already drawn
// before it shades them. The fragment's alpha is the colour's (lighting and the picture keep it),
// give or take the interpolation's rounding: the test keeps a margin of a step.
struct TSkippedState {
  bool Blend = false, AlphaTest = false;
};

TSkippedState SkipNeedlessState(uint8_t Alpha, bool OpaquePicture) {
  TSkippedState skipped;
  if (PlainDraw || !OpaquePicture) return skipped;
  if (Alpha >= 254 && glIsEnabled(GL_BLEND)) {
    glDisable(GL_BLEND);
    skipped.Blend = true;
  }
  if (glIsEnabled(GL_ALPHA_TEST)) {
    GLint func = GL_ALWAYS;
    GLfloat reference = 0;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &func);
    glGetFloatv(GL_ALPHA_TEST_REF, &reference);
    const bool passes = func == GL_ALWAYS || ((func == GL_GREATER || func == GL_GEQUAL) &&
                                              (Alpha - 1) / 255.0f > reference);
    if (passes) {
      glDisable(GL_ALPHA_TEST);
      skipped.AlphaTest = true;
    }
  }
  return skipped;
}

// The current transform from a model's coordinates to clip space (projection after modelview).
void ClipMatrix(double (&M)[16]) {
  GLdouble mv[16], pr[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  glGetDoublev(GL_PROJECTION_MATRIX, pr);
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += pr[k * 4 + r] * mv[c * 4 + k];
      M[c * 4 + r] = sum;
    }
}

// Corner k (0..7) of the box Low..High in clip space.
void ClipCorner(const double (&M)[16], const float (&Low)[3], const float (&High)[3], int K, double (&Clip)[4]) {
  const double p[3] = {(K & 1) != 0 ? High[0] : Low[0], (K & 2) != 0 ? High[1] : Low[1], (K & 4) != 0 ? High[2] : Low[2]};
  for (int r = 0; r < 4; ++r) Clip[r] = M[r] * p[0] + M[4 + r] * p[1] + M[8 + r] * p[2] + M[12 + r];
}

// A box (a mesh's, a line of text's) that lies wholly beyond one side of the view volume (the
// screen's edges, the near and the far plane) leaves no pixel, so it is not handed to the
// rasterizer. Its corners are taken to clip space by M (from ClipMatrix) as the pipeline does; a
// corner on the edge counts as inside.
bool OutsideView(const double (&M)[16], const float (&Low)[3], const float (&High)[3]) {
  unsigned outside = 0x3F;  // the sides every corner so far lies beyond
  for (int corner = 0; corner < 8 && outside != 0; ++corner) {
    double clip[4];
    ClipCorner(M, Low, High, corner, clip);
    // A margin for the rasterizer's own single-precision sums.
    const double w = clip[3], margin = 1e-4 * std::abs(w) + 1e-6;
    unsigned sides = 0;
    for (int a = 0; a < 3; ++a) {
      if (clip[a] < -w - margin) sides |= 1u << (2 * a);
      if (clip[a] > w + margin) sides |= 2u << (2 * a);
    }
    outside &= sides;
  }
  return outside != 0;
}

// The window rectangle (x, y, width, height) a box covers under the clip transform M, a few
// pixels wide of it; false when a corner lies behind the eye (then it may cover any pixel).
bool ScreenRect(const double (&M)[16], const float (&Low)[3], const float (&High)[3], GLint (&Rect)[4]) {
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  double x0 = 1, y0 = 1, x1 = -1, y1 = -1;
  for (int corner = 0; corner < 8; ++corner) {
    double clip[4];
    ClipCorner(M, Low, High, corner, clip);
    if (!(clip[3] >= 1e-6) || !std::isfinite(clip[0]) || !std::isfinite(clip[1]) || !std::isfinite(clip[3])) return false;
    x0 = std::min(x0, clip[0] / clip[3]), x1 = std::max(x1, clip[0] / clip[3]);
    y0 = std::min(y0, clip[1] / clip[3]), y1 = std::max(y1, clip[1] / clip[3]);
  }
  const auto window = [](double Ndc, GLint From, GLint Size) { return From + (std::clamp(Ndc, -1.0, 1.0) + 1) * 0.5 * Size; };
  const double left = std::floor(window(x0, viewport[0], viewport[2])) - 2, right = std::ceil(window(x1, viewport[0], viewport[2])) + 2;
  const double bottom = std::floor(window(y0, viewport[1], viewport[3])) - 2, top = std::ceil(window(y1, viewport[1], viewport[3])) + 2;
  Rect[0] = static_cast<GLint>(left);
  Rect[1] = static_cast<GLint>(bottom);
  Rect[2] = static_cast<GLint>(right - left);
  Rect[3] = static_cast<GLint>(top - bottom);
  return true;
}

void RestoreState(const TSkippedState& Skipped) {
  if (Skipped.Blend) glEnable(GL_BLEND);
  if (Skipped.AlphaTest) glEnable(GL_ALPHA_TEST);
}

void SetColour(uint8_t (&out)[4], uint32_t colour, int32_t alpha) {
  out[0] = colour & 0xFF;
  out[1] = (colour >> 8) & 0xFF;
  out[2] = (colour >> 16) & 0xFF;
  out[3] = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
}

// Binds the texture; false for none (drawn untextured).
bool Bind(uint32_t texture, bool repeat) {
  const GLuint id = TextureForDraw(texture, repeat);
  if (id != 0) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, id);
  } else {
    glDisable(GL_TEXTURE_2D);
  }
  return id != 0;
}

// Where a draw's picture steps less than a texel from each pixel to the next, every pixel reads
// the picture's full-size level through the mipmaps too, and reading that level alone is cheaper
// (no level chosen per pixel). A mesh of a few large triangles that much of the window shows (a
// window's glass, a sky, a panel of the cab) is measured triangle by triangle before it is drawn.
constexpr size_t MostMeasuredTriangles = 256;
constexpr double LeastMeasuredPixels = 256 * 256;  // the box's rectangle in the window
constexpr double FullSizeStep = 0.9;  // a texel, less a margin for the rasterizer's rounding

// The last mesh measured this frame, and how: a background laid under several draws is drawn
// again as it was.
struct TMeasured {
  const TMesh* Mesh = nullptr;
  TTexelView View{};
  bool Culled = false, FrontCcw = true;
  bool FullSize = false;
};

TMeasured LastMeasured;

// The mesh drawn with the texture under the current transform and state reads its picture at
// less than a texel a pixel wherever it leaves pixels (false when measuring it would not pay).
bool FullSizeEverywhere(const TMesh& Mesh, uint32_t Texture) {
  int32_t wide = 0, high = 0;
  GpuTextureSize(Texture, wide, high);
  if (PlainDraw || wide <= 0 || high <= 0 || Mesh.Indices.size() > 3 * MostMeasuredTriangles) return false;
  TMeasured now;
  now.Mesh = &Mesh;
  TTexelView& view = now.View;
  ClipMatrix(view.Clip);
  GLint rect[4];
  if (ScreenRect(view.Clip, Mesh.Low, Mesh.High, rect) && static_cast<double>(rect[2]) * rect[3] < LeastMeasuredPixels)
    return false;
  GLint viewport[4], cullMode = GL_BACK, frontFace = GL_CCW;
  glGetIntegerv(GL_VIEWPORT, viewport);
  for (int k = 0; k < 4; ++k) view.Viewport[k] = viewport[k];
  view.Wide = wide;
  view.High = high;
  glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
  glGetIntegerv(GL_FRONT_FACE, &frontFace);
  now.Culled = glIsEnabled(GL_CULL_FACE) == GL_TRUE && cullMode == GL_BACK;
  now.FrontCcw = frontFace == GL_CCW;
  const auto same = [](const TMeasured& a, const TMeasured& b) {
    return a.Mesh == b.Mesh && a.Culled == b.Culled && a.FrontCcw == b.FrontCcw && a.View.Wide == b.View.Wide &&
           a.View.High == b.View.High && std::equal(std::begin(a.View.Clip), std::end(a.View.Clip), b.View.Clip) &&
           std::equal(std::begin(a.View.Viewport), std::end(a.View.Viewport), b.View.Viewport);
  };
  if (same(now, LastMeasured)) return LastMeasured.FullSize;
  bool drawn = false, fullSize = true;
  for (size_t i = 0; i + 2 < Mesh.Indices.size() && fullSize; i += 3) {
    const TTriangleTexels t = TriangleTexels(Mesh, i, view, now.Culled, now.FrontCcw);
    fullSize = !t.Drawn || t.Step <= FullSizeStep;
    drawn = drawn || t.Drawn;
  }
  now.FullSize = fullSize && drawn;
  LastMeasured = now;
  return now.FullSize;
}

// ---- Tiles hidden behind the near models ------------------------------------------------------
// Once the near models that go first have laid their depth (below), the depth only comes nearer
// until the held draws are out: each passes only where it is not beyond what is laid. The depth
// is read back then and kept per tile at its farthest; a later draw is sent only to the tiles where
// its own nearest depth (from its triangles, for a mesh of a few; from its box otherwise) is not
// beyond that, and not at all where it reaches none. The pixels it leaves out would all have
// failed the depth test, and with no stencil in use such a pixel changes nothing.

// A mesh of more triangles, or over a smaller rectangle, takes its nearest depth from its box.
constexpr size_t MostBoundTriangles = 256;
constexpr double LeastBoundPixels = 4 * HiddenTileSize * HiddenTileSize;
// Between the depth taken here and the rasterizer's own single-precision sums (the depth buffer
// steps 6e-8): a tile counts as hidden only where the draw lies beyond by more.
constexpr float HiddenMargin = 1e-5f;
// A draw sent to several rectangles runs its triangles through the pipeline once for each: more
// than this many triangles in all, and it goes once under the rectangle round them all.
constexpr size_t MostSplitTriangles = 4096;
// A mesh of more triangles lays none into the tiles: a ground square is two, a sky's many are far.
constexpr size_t MostCoverTriangles = 16;

TDepthTiles DepthTiles;
bool TilesTaken = false;  // DepthTiles holds the depth as laid, or nearer than what is laid now
std::vector<uint32_t> DepthRead;
TNearestDepths DrawNearest;

// Reads the depth laid over the viewport into DepthTiles.
void TakeDepthTiles() {
  GLint viewport[4], depthBits = 0;
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  if (viewport[2] <= 0 || viewport[3] <= 0 || depthBits <= 0) return;  // no depth, nothing hidden
  const TWindowRect area{viewport[0], viewport[1], viewport[2], viewport[3]};
  DepthRead.resize(static_cast<size_t>(area.Wide) * area.High);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  // As unsigned integers the depth comes back as it is held, without a conversion per pixel.
  glReadPixels(area.X, area.Y, area.Wide, area.High, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, DepthRead.data());
  glPopClientAttrib();
  DepthTiles.Take(area, DepthRead.data());
  TilesTaken = true;
}

// The rectangle round all of them.
TWindowRect RoundAll(const std::vector<TWindowRect>& Rects) {
  TWindowRect round = Rects.front();
  for (const TWindowRect& r : Rects) {
    const int x1 = std::max(round.X + round.Wide, r.X + r.Wide), y1 = std::max(round.Y + round.High, r.Y + r.High);
    round.X = std::min(round.X, r.X), round.Y = std::min(round.Y, r.Y);
    round.Wide = x1 - round.X, round.High = y1 - round.Y;
  }
  return round;
}

// The state a mesh's draw is sent in, taken once for it while the tiles hold (no stencil in use).
struct TTileDraw {
  double Clip[16];
  bool DepthTest = false;
  GLint DepthFunc = GL_LEQUAL;
  bool Culled = false, FrontCcw = true;  // faces turned away left out; which way is the front
};

// The mesh's triangles, with the arrays set, under the current transform and state: only to the
// tiles where the depth laid does not hide them. Its box decides first; where that leaves it
// pixels over a few tiles or more, a mesh of few triangles is bounded triangle by triangle.
void SendTriangles(const TMesh& Mesh, const TTileDraw& Draw) {
  const size_t triangles = Mesh.Indices.size() / 3;
  const auto whole = [&] {
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(Mesh.Indices.size()), GL_UNSIGNED_INT, Mesh.Indices.data());
  };
  if (!Draw.DepthTest || (Draw.DepthFunc != GL_LEQUAL && Draw.DepthFunc != GL_LESS && Draw.DepthFunc != GL_EQUAL))
    return whole();
  const double(&clip)[16] = Draw.Clip;
  GLint rect[4];
  if (!ScreenRect(clip, Mesh.Low, Mesh.High, rect)) glGetIntegerv(GL_VIEWPORT, rect);
  TWindowRect within{rect[0], rect[1], rect[2], rect[3]};
  const bool scissored = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
  GLint scissor[4] = {};
  glGetIntegerv(GL_SCISSOR_BOX, scissor);
  if (scissored) {
    const int x0 = std::max(within.X, scissor[0]), y0 = std::max(within.Y, scissor[1]);
    const int x1 = std::min(within.X + within.Wide, scissor[0] + scissor[2]);
    const int y1 = std::min(within.Y + within.High, scissor[1] + scissor[3]);
    within = {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
  }
  DrawNearest.Reset(DepthTiles);
  DrawNearest.AddBox(DepthTiles, clip, Mesh.Low, Mesh.High, within);
  std::vector<TWindowRect> rects = ReachedRects(DepthTiles, DrawNearest, within, HiddenMargin);
  if (rects.empty()) return;
  const auto reachesAll = [&] {
    return rects.size() == 1 && rects[0].X <= within.X && rects[0].Y <= within.Y &&
           rects[0].X + rects[0].Wide >= within.X + within.Wide && rects[0].Y + rects[0].High >= within.Y + within.High;
  };
  if (triangles <= MostBoundTriangles && static_cast<double>(within.Wide) * within.High >= LeastBoundPixels) {
    DrawNearest.Reset(DepthTiles);
    DrawNearest.AddTriangles(DepthTiles, Mesh, clip, Draw.Culled, Draw.FrontCcw, within);
    rects = ReachedRects(DepthTiles, DrawNearest, within, HiddenMargin);
    if (rects.empty()) return;
  }
  if (reachesAll()) return whole();
  if (rects.size() * triangles > MostSplitTriangles) rects.assign(1, RoundAll(rects));
  glEnable(GL_SCISSOR_TEST);
  for (const TWindowRect& r : rects) {
    glScissor(r.X, r.Y, r.Wide, r.High);
    whole();
  }
  glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
  if (!scissored) glDisable(GL_SCISSOR_TEST);
}

// The mesh's triangles as SendTriangles sends them. A mesh of few triangles that writes its depth
// wherever it leaves a fragment then lays its large triangles' depth into the tiles too (the
// ground under the sky laid later).
void DrawTriangles(const TMesh& Mesh) {
  if (!TilesTaken || glIsEnabled(GL_STENCIL_TEST) == GL_TRUE) {
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(Mesh.Indices.size()), GL_UNSIGNED_INT, Mesh.Indices.data());
    return;
  }
  TTileDraw draw;
  ClipMatrix(draw.Clip);
  draw.DepthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
  glGetIntegerv(GL_DEPTH_FUNC, &draw.DepthFunc);
  GLint cullMode = GL_BACK, frontFace = GL_CCW;
  glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
  glGetIntegerv(GL_FRONT_FACE, &frontFace);
  draw.Culled = glIsEnabled(GL_CULL_FACE) == GL_TRUE && cullMode == GL_BACK;
  draw.FrontCcw = frontFace == GL_CCW;
  SendTriangles(Mesh, draw);
  if (Mesh.Indices.size() > 3 * MostCoverTriangles) return;
  // A mesh narrower or lower on screen than a tile covers none whole (most of the world's small
  // objects): its triangles are not cut to the window for nothing.
  GLint rect[4];
  if (ScreenRect(draw.Clip, Mesh.Low, Mesh.High, rect) && (rect[2] < HiddenTileSize || rect[3] < HiddenTileSize)) return;
  GLint alphaFunc = GL_ALWAYS;
  GLboolean depthMask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunc);
  if (draw.DepthTest && depthMask == GL_TRUE && (draw.DepthFunc == GL_LEQUAL || draw.DepthFunc == GL_LESS) &&
      (glIsEnabled(GL_ALPHA_TEST) != GL_TRUE || alphaFunc == GL_ALWAYS))
    DepthTiles.Cover(Mesh, draw.Clip, draw.Culled, draw.FrontCcw);
}

// The mesh in the colour with the texture, under the current transform and state.
void DrawMesh(const TMesh& Mesh, uint32_t Texture, const uint8_t (&Colour)[4]) {
  const bool textured = Bind(Texture, true);
  if (textured && FullSizeEverywhere(Mesh, Texture)) TextureForDraw(Texture, true, true);
  const TSkippedState skipped = SkipNeedlessState(Colour[3], !textured || GpuTextureOpaque(Texture));
  glColor4ubv(Colour);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, Mesh.Positions.data());
  glNormalPointer(GL_FLOAT, 0, Mesh.Normals.data());
  glTexCoordPointer(2, GL_FLOAT, 0, Mesh.TexCoords.data());
  DrawTriangles(Mesh);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  RestoreState(skipped);
}

// ---- The frame's background -------------------------------------------------------------------
// A frame's first model, drawn into the cleared picture round the eye at full alpha with an
// opaque picture (a sky), is shaded only where nothing in front of it covers it: it is laid later,
// colour and depth, on the pixels where nothing nearer than it has been drawn since (the depth
// test passing there as it would have failed for anything beyond it, which it then covers). What
// is drawn over it in between at alpha 254 or 255 with an opaque picture covers it (such a model
// at 254 takes a 255th of what lies behind it: one step of a channel at most); before anything
// that would let more of it through (a see-through picture, a lower alpha, text, a draw that
// leaves the depth alone) it is laid under that thing's rectangle, and all of it before any 2D and
// at the frame's end. Further draws of the same model under the same transform right after it
// (its layers) go with it, in their order.

struct TLayer {
  const TMesh* Mesh = nullptr;
  uint32_t Texture = 0;
  uint8_t Colour[4] = {};
  bool Blend = false, AlphaTest = false;
  GLint AlphaFunc = GL_ALWAYS;
  GLfloat AlphaRef = 0;
};

struct TLightCopy {
  bool On = false;
  GLfloat Position[4] = {}, Diffuse[4] = {}, Ambient[4] = {}, Specular[4] = {};
  GLfloat Constant = 1, Linear = 0, Quadratic = 0;
};

// The lights as set (positions in eye space, as GL keeps them) and the fog.
struct TLightSet {
  bool Lighting = false;
  TLightCopy Lights[LightCount];
};

struct TFogSet {
  bool On = false;
  GLint Mode = GL_LINEAR;
  GLfloat Colour[4] = {}, Start = 0, End = 1;
};

void TakeLights(TLightSet& Set) {
  Set.Lighting = glIsEnabled(GL_LIGHTING) == GL_TRUE;
  for (int i = 0; i < LightCount; ++i) {
    TLightCopy& l = Set.Lights[i];
    const GLenum light = GL_LIGHT0 + i;
    l.On = glIsEnabled(light) == GL_TRUE;
    if (!l.On) continue;
    glGetLightfv(light, GL_POSITION, l.Position);
    glGetLightfv(light, GL_DIFFUSE, l.Diffuse);
    glGetLightfv(light, GL_AMBIENT, l.Ambient);
    glGetLightfv(light, GL_SPECULAR, l.Specular);
    glGetLightfv(light, GL_CONSTANT_ATTENUATION, &l.Constant);
    glGetLightfv(light, GL_LINEAR_ATTENUATION, &l.Linear);
    glGetLightfv(light, GL_QUADRATIC_ATTENUATION, &l.Quadratic);
  }
}

// Sets the lights back; the modelview must be the identity (the positions are in eye space).
void PutLights(const TLightSet& Set) {
  for (int i = 0; i < LightCount; ++i) {
    const TLightCopy& l = Set.Lights[i];
    const GLenum light = GL_LIGHT0 + i;
    if (!l.On) {
      glDisable(light);
      continue;
    }
    glLightfv(light, GL_POSITION, l.Position);
    glLightfv(light, GL_DIFFUSE, l.Diffuse);
    glLightfv(light, GL_AMBIENT, l.Ambient);
    glLightfv(light, GL_SPECULAR, l.Specular);
    glLightf(light, GL_CONSTANT_ATTENUATION, l.Constant);
    glLightf(light, GL_LINEAR_ATTENUATION, l.Linear);
    glLightf(light, GL_QUADRATIC_ATTENUATION, l.Quadratic);
    glEnable(light);
  }
  if (Set.Lighting) glEnable(GL_LIGHTING); else glDisable(GL_LIGHTING);
}

void TakeFog(TFogSet& Set) {
  Set.On = glIsEnabled(GL_FOG) == GL_TRUE;
  glGetIntegerv(GL_FOG_MODE, &Set.Mode);
  glGetFloatv(GL_FOG_COLOR, Set.Colour);
  glGetFloatv(GL_FOG_START, &Set.Start);
  glGetFloatv(GL_FOG_END, &Set.End);
}

void PutFog(const TFogSet& Set) {
  glFogi(GL_FOG_MODE, Set.Mode);
  glFogfv(GL_FOG_COLOR, Set.Colour);
  glFogf(GL_FOG_START, Set.Start);
  glFogf(GL_FOG_END, Set.End);
  if (Set.On) glEnable(GL_FOG); else glDisable(GL_FOG);
}

struct TBackground {
  bool Pending = false;  // its colour is still to be laid
  bool Open = false;     // a further layer may join
  GLdouble Modelview[16] = {}, Projection[16] = {};
  TLightSet Lights;
  TFogSet Fog;
  std::vector<TLayer> Layers;
};

TBackground Background;
bool Replaying = false;  // the held draws are going out over the near models' depth
bool DrawnThisFrame = false;  // anything but the background reached the picture
bool Untouched = false;  // the picture holds the frame's clear and nothing else
uint64_t BackgroundLays = 0;  // the background laid (a part of it or the rest)
GLfloat ClearColour[4] = {};  // the frame's clear
GLfloat ClearDepth = 1;

// The frame's clear waits for the first draw into the drawable: a frame whose near layer is copied
// over the whole drawable needs none. It clears as it would have at the frame's start, with the
// masks and the scissor as they were then.
struct TFrameClear {
  bool Pending = false;
  GLboolean ColourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
  GLboolean DepthMask = GL_TRUE;
  GLboolean Scissored = GL_FALSE;
  GLint Box[4] = {};
};

TFrameClear FrameClear;

TLayer LayerOf(const TMesh& Mesh, const uint8_t (&Colour)[4]) {
  TLayer layer;
  layer.Mesh = &Mesh;
  layer.Texture = S.Texture;
  std::copy(std::begin(Colour), std::end(Colour), layer.Colour);
  layer.Blend = glIsEnabled(GL_BLEND) == GL_TRUE;
  layer.AlphaTest = glIsEnabled(GL_ALPHA_TEST) == GL_TRUE;
  glGetIntegerv(GL_ALPHA_TEST_FUNC, &layer.AlphaFunc);
  glGetFloatv(GL_ALPHA_TEST_REF, &layer.AlphaRef);
  return layer;
}

bool DepthWritten() {
  GLboolean mask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  return glIsEnabled(GL_DEPTH_TEST) == GL_TRUE && mask == GL_TRUE;
}

// The eye lies inside the mesh's box.
bool RoundTheEye(const TMesh& Mesh, const GLdouble (&Modelview)[16]) {
  double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
  for (int corner = 0; corner < 8; ++corner) {
    const double p[3] = {(corner & 1) != 0 ? Mesh.High[0] : Mesh.Low[0], (corner & 2) != 0 ? Mesh.High[1] : Mesh.Low[1],
                         (corner & 4) != 0 ? Mesh.High[2] : Mesh.Low[2]};
    for (int r = 0; r < 3; ++r) {
      const double e = Modelview[r] * p[0] + Modelview[4 + r] * p[1] + Modelview[8 + r] * p[2] + Modelview[12 + r];
      low[r] = std::min(low[r], e), high[r] = std::max(high[r], e);
    }
  }
  return low[0] < 0 && high[0] > 0 && low[1] < 0 && high[1] > 0 && low[2] < 0 && high[2] > 0;
}

// Takes the draw into the frame's background (true), or leaves it to be drawn now (false).
bool TakeIntoBackground(const TMesh& Mesh, const uint8_t (&Colour)[4]) {
  GLdouble modelview[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  if (Background.Open) {
    if (&Mesh == Background.Layers.front().Mesh && std::equal(std::begin(modelview), std::end(modelview), Background.Modelview) &&
        DepthWritten()) {
      Background.Layers.push_back(LayerOf(Mesh, Colour));
      return true;
    }
    Background.Open = false;
  }
  if (DrawnThisFrame || Background.Pending) return false;
  // The first draw of the frame, round the eye, opaque, every fragment passing, depth as usual.
  GLint depthFunc = GL_LEQUAL;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  GLboolean colourMask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
  glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
  const bool textured = TextureForDraw(S.Texture, true) != 0;
  const TLayer layer = LayerOf(Mesh, Colour);
  const bool allPass = !layer.AlphaTest || layer.AlphaFunc == GL_ALWAYS ||
                       ((layer.AlphaFunc == GL_GREATER || layer.AlphaFunc == GL_GEQUAL) && layer.AlphaRef < 254 / 255.0f);
  if (Colour[3] != 255 || (textured && !GpuTextureOpaque(S.Texture)) || !allPass || !DepthWritten() ||
      (depthFunc != GL_LEQUAL && depthFunc != GL_LESS) || std::count(colourMask, colourMask + 4, GL_TRUE) != 4 ||
      !RoundTheEye(Mesh, modelview))
    return false;

  Background.Pending = Background.Open = true;
  std::copy(std::begin(modelview), std::end(modelview), Background.Modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, Background.Projection);
  Background.Layers.assign(1, layer);
  TakeLights(Background.Lights);
  TakeFog(Background.Fog);
  return true;
}

// The background on the pixels where nothing nearer than it lies yet, inside Rect (x, y, width,
// height) or everywhere (nullptr; then it is done for the frame). Its first layer writes its depth
// (passing again where it was laid before, so that the layers over it are blended once); the
// others follow on the pixels that hold that depth.
void LayBackgroundIn(const GLint* Rect) {
  Background.Open = false;
  if (!Background.Pending) return;
  ClearDrawableIfPending();
  ++BackgroundLays;
  Untouched = false;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadMatrixd(Background.Projection);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  PutLights(Background.Lights);
  PutFog(Background.Fog);
  glLoadMatrixd(Background.Modelview);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (Rect != nullptr) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(Rect[0], Rect[1], std::max(Rect[2], 0), std::max(Rect[3], 0));
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  for (const TLayer& layer : Background.Layers) {
    const bool first = &layer == &Background.Layers.front();
    glDepthFunc(first ? GL_LEQUAL : GL_EQUAL);
    glDepthMask(first ? GL_TRUE : GL_FALSE);
    if (layer.Blend) glEnable(GL_BLEND); else glDisable(GL_BLEND);
    if (layer.AlphaTest) glEnable(GL_ALPHA_TEST); else glDisable(GL_ALPHA_TEST);
    glAlphaFunc(layer.AlphaFunc, layer.AlphaRef);
    DrawMesh(*layer.Mesh, layer.Texture, layer.Colour);
  }
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopAttrib();
  if (Rect == nullptr) Background = {};
}

// Before a draw that shows what lies behind it within the box Low..High under the current
// transform: the background there first. Among the held draws, where the near models' depth is
// laid, a draw over an eighth of the screen or more has it laid whole: laying it under such a
// rectangle costs about as much, and every later draw then needs none of its own.
void LayBackgroundUnder(const float (&Low)[3], const float (&High)[3]) {
  if (!Background.Pending) return;
  GLint rect[4];
  double m[16];
  ClipMatrix(m);
  if (!ScreenRect(m, Low, High, rect)) return LayBackgroundIn(nullptr);
  if (Replaying) {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (8.0 * rect[2] * rect[3] >= static_cast<double>(viewport[2]) * viewport[3]) return LayBackgroundIn(nullptr);
  }
  LayBackgroundIn(rect);
}

// A draw in the colour with the texture, in the current state, covers the background wholly (alpha 254
// at most lets a 255th through).
bool CoversBackground(uint32_t Texture, const uint8_t (&Colour)[4]) {
  if (!DepthWritten()) return false;
  if (glIsEnabled(GL_BLEND) != GL_TRUE) return true;
  return Colour[3] >= 254 && (TextureForDraw(Texture, true) == 0 || GpuTextureOpaque(Texture));
}

// The model drawn now, as called in the current state.
void DrawModelNow(const TMesh& Mesh, uint32_t Texture, const uint8_t (&Colour)[4]) {
  ClearDrawableIfPending();
  if (!PlainDraw && !CoversBackground(Texture, Colour)) LayBackgroundUnder(Mesh.Low, Mesh.High);
  DrawnThisFrame = true;
  Untouched = false;
  DrawMesh(Mesh, Texture, Colour);
}

// A line of 3D text drawn now in the colour; Low..High is the box round its glyphs.
void DrawTextNow(uint32_t Font, const std::u32string& Text, const uint8_t (&Colour)[4], const float (&Low)[3],
                 const float (&High)[3]) {
  TFontSize* size = FontSize(Font, Text3DPixels);
  if (size == nullptr) return;
  ClearDrawableIfPending();
  if (!PlainDraw) LayBackgroundUnder(Low, High);
  DrawnThisFrame = true;
  Untouched = false;
  const float unit = 1.0f / Text3DPixels;
  float pen = -0.5f * MeasureText(Font, *size, Text);
  const float baseline = 0.5f * size->LineHeight - size->Ascender;
  glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT);
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glColor4ubv(Colour);
  for (char32_t c : Text) {
    const TGlyph* g = AtlasGlyph(Font, *size, c);
    if (g != nullptr) {
      glBindTexture(GL_TEXTURE_2D, AtlasPage(*size, g->Page));
      const float x0 = (pen + g->Left) * unit, x1 = x0 + g->Width * unit;
      const float y1 = (baseline + g->Top) * unit, y0 = y1 - g->Height * unit;
      glBegin(GL_QUADS);
      glTexCoord2f(g->U0, g->V1); glVertex2f(x0, y0);
      glTexCoord2f(g->U1, g->V1); glVertex2f(x1, y0);
      glTexCoord2f(g->U1, g->V0); glVertex2f(x1, y1);
      glTexCoord2f(g->U0, g->V0); glVertex2f(x0, y1);
      glEnd();
    }
    pen += FontGlyph(Font, *size, c).Advance;
  }
  glPopAttrib();
}

// ---- The frame's draws held back --------------------------------------------------------------
// The program draws the world first and the cab round the eye last, and the cab's walls and desk
// cover much of the screen: every world pixel behind them was shaded for nothing. So the frame's
// models and 3D text are held, in their order, each with the state it was called in, until
// something needs the picture as it stands (2D, the background laid whole, the frame's end, a draw
// in a state not kept here). Then the near opaque models that cover much of the screen go first,
// drawn whole in their order, and every other held draw follows in its order, tested against their
// depth. What lies behind such a model is then left out instead of drawn and covered; where the
// model is at alpha 254 it takes its 255th from what lies further back (one step of a channel at
// most). A model goes first only when nothing held before it that lets what lies behind it show
// through (blended at a lower alpha or with a see-through picture, alpha-tested with holes, text)
// and writes its depth may lie in front of it: such a draw, in front, keeps what is behind it,
// which the model gone first would have hidden. Whether one may lie in front is judged on their
// boxes: the rectangles they cover on screen meet and the nearer's nearest eye depth is short of
// the model's farthest. Two kinds of model go first by their depth alone, and are drawn in their
// order with the others: one with a see-through picture (keyed, below), whose clear texels must
// show what is drawn behind them after it; and one that a draw held before it and leaving the
// depth alone may lie in front of (or cover whatever its depth, with the depth test off): drawn
// first, the model would lie under that draw instead of over it.

// The rasterizer shades what it has been sent while more is being set up: the later draws go to
// it in batches as they are sent, and the last batch before what follows them (the background, the
// 2D), instead of all at once when the frame is shown. Sending a batch costs little, but each is a
// pass of its own over the screen's tiles.
constexpr size_t DrawsPerBatch = 8;

constexpr double FirstReach = 5.0;            // the farthest eye depth, metres, of a model laid first
constexpr double FirstCover = 64.0 * 64.0;    // and the fewest pixels its rectangle covers
constexpr size_t MostHeld = 65536;            // a frame of more draws is drawn in pieces
// A see-through picture is tested texel by texel to lay its depth first, which costs about what
// drawing it does: worth it where at least this share of it covers (a wall with a window in it),
// not for a picture mostly clear (a windscreen: glass in a frame).
constexpr float KeyedCover = 0.5f;

// A box under the current transform: outside the view, and if not, the rectangle it covers on
// screen (the whole viewport when a corner lies behind the eye) and its eye depths.
struct TBoxReach {
  bool Outside = false;
  GLint Rect[4] = {};
  double NearW = 0, FarW = 0;
};

TBoxReach BoxReach(const float (&Low)[3], const float (&High)[3]) {
  TBoxReach reach;
  double m[16];
  ClipMatrix(m);
  reach.Outside = OutsideView(m, Low, High);
  if (reach.Outside) return reach;
  reach.NearW = 1e300, reach.FarW = -1e300;
  for (int corner = 0; corner < 8; ++corner) {
    double clip[4];
    ClipCorner(m, Low, High, corner, clip);
    // A transform gone to NaN or infinity places nothing the rasterizer would draw.
    if (!std::isfinite(clip[0]) || !std::isfinite(clip[1]) || !std::isfinite(clip[2]) || !std::isfinite(clip[3])) {
      reach.Outside = true;
      return reach;
    }
    reach.NearW = std::min(reach.NearW, clip[3]), reach.FarW = std::max(reach.FarW, clip[3]);
  }
  if (!ScreenRect(m, Low, High, reach.Rect)) glGetIntegerv(GL_VIEWPORT, reach.Rect);
  return reach;
}

bool RectsMeet(const GLint (&A)[4], const GLint (&B)[4]) {
  return A[0] < B[0] + B[2] && B[0] < A[0] + A[2] && A[1] < B[1] + B[3] && B[1] < A[1] + A[3];
}

struct THeldDraw {
  uint32_t Model = 0;  // 0: a line of text
  int32_t Frame = 0;
  uint32_t Texture = 0, Font = 0;
  size_t Text = 0;  // its line among the frame's held texts
  float TextLow[3] = {}, TextHigh[3] = {};
  uint8_t Colour[4] = {};
  GLdouble Modelview[16] = {};
  size_t Projection = 0, Lights = 0, Fog = 0;  // among the frame's held ones
  bool Blend = false, AlphaTest = false, DepthTest = false, DepthMask = false;
  GLint AlphaFunc = GL_ALWAYS, DepthFunc = GL_LEQUAL;
  GLfloat AlphaRef = 0;
  TBoxReach Reach;
  bool Opaque = false;  // every fragment covers what lies behind (to a step), depth written
  // A model with a see-through picture at alpha 254 or 255, depth written, at least KeyedCover of
  // it covering: its fragments that come out at alpha 254 or more cover what lies behind as an
  // opaque one does (to a step), and only those lay their depth first. 0: not such a model.
  GLfloat CoveringAlpha = 0;
  bool First = false;      // goes before the others: drawn whole or its depth laid
  bool DrawnFirst = false; // drawn whole before the others (else only its depth goes first)
};

struct THeldFrame {
  std::vector<THeldDraw> Draws;
  std::vector<std::u32string> Texts;
  size_t TextCount = 0;
  std::vector<std::array<GLdouble, 16>> Projections;
  std::vector<TLightSet> Lights;
  std::vector<TFogSet> Fog;
  bool LightsChanged = true, FogChanged = true;
};

THeldFrame Held;

// The state a draw may be held in: outside the 2D layer, the depth test off or passing nearer and
// equal depths, the colour written whole, the usual blend and no scissor. Other draws go out at
// once, after what is held.
bool HoldableState() {
  if (PlainDraw || Inside2D()) return false;
  GLboolean colourMask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
  glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
  if (std::count(colourMask, colourMask + 4, GL_TRUE) != 4 || glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE ||
      glIsEnabled(GL_CULL_FACE) == GL_TRUE || glIsEnabled(GL_STENCIL_TEST) == GL_TRUE)
    return false;
  GLint source = GL_SRC_ALPHA, destination = GL_ONE_MINUS_SRC_ALPHA;
  glGetIntegerv(GL_BLEND_SRC, &source);
  glGetIntegerv(GL_BLEND_DST, &destination);
  if (source != GL_SRC_ALPHA || destination != GL_ONE_MINUS_SRC_ALPHA) return false;
  if (glIsEnabled(GL_DEPTH_TEST) != GL_TRUE) return true;
  GLint depthFunc = GL_LEQUAL;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  return depthFunc == GL_LEQUAL || depthFunc == GL_LESS;
}

void DrawHeld(bool AndBackground = false);

// A new held draw in the current state.
THeldDraw& Hold() {
  if (Held.Draws.size() >= MostHeld) DrawHeld();
  THeldDraw& d = Held.Draws.emplace_back();
  glGetDoublev(GL_MODELVIEW_MATRIX, d.Modelview);
  std::array<GLdouble, 16> projection;
  glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
  if (Held.Projections.empty() || Held.Projections.back() != projection) Held.Projections.push_back(projection);
  d.Projection = Held.Projections.size() - 1;
  if (Held.LightsChanged) TakeLights(Held.Lights.emplace_back());
  Held.LightsChanged = false;
  d.Lights = Held.Lights.size() - 1;
  if (Held.FogChanged) TakeFog(Held.Fog.emplace_back());
  Held.FogChanged = false;
  d.Fog = Held.Fog.size() - 1;
  d.Blend = glIsEnabled(GL_BLEND) == GL_TRUE;
  d.AlphaTest = glIsEnabled(GL_ALPHA_TEST) == GL_TRUE;
  glGetIntegerv(GL_ALPHA_TEST_FUNC, &d.AlphaFunc);
  glGetFloatv(GL_ALPHA_TEST_REF, &d.AlphaRef);
  d.DepthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
  GLboolean mask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  d.DepthMask = mask == GL_TRUE;
  glGetIntegerv(GL_DEPTH_FUNC, &d.DepthFunc);
  DrawnThisFrame = true;
  return d;
}

void HoldModel(uint32_t Model, int32_t Frame, const uint8_t (&Colour)[4], const TBoxReach& Reach) {
  THeldDraw& d = Hold();
  d.Model = Model;
  d.Frame = Frame;
  d.Texture = S.Texture;
  std::copy(std::begin(Colour), std::end(Colour), d.Colour);
  d.Reach = Reach;
  const bool textured = TextureForDraw(S.Texture, true) != 0;
  const bool seeThrough = d.Blend && (Colour[3] < 254 || (textured && !GpuTextureOpaque(S.Texture)));
  const bool holes = d.AlphaTest && !(d.AlphaFunc == GL_ALWAYS ||
                                      ((d.AlphaFunc == GL_GREATER || d.AlphaFunc == GL_GEQUAL) &&
                                       (Colour[3] - 1) / 255.0f > d.AlphaRef && (!textured || GpuTextureOpaque(S.Texture))));
  const bool depthAsUsual = d.DepthTest && d.DepthMask && d.DepthFunc == GL_LEQUAL;
  d.Opaque = depthAsUsual && !seeThrough && !holes;
  const bool testedUpwards = !d.AlphaTest || d.AlphaFunc == GL_ALWAYS || d.AlphaFunc == GL_GREATER || d.AlphaFunc == GL_GEQUAL;
  if (depthAsUsual && !d.Opaque && textured && Colour[3] >= 254 && testedUpwards &&
      GpuTextureCovering(S.Texture) >= KeyedCover)
    d.CoveringAlpha = std::max(253.5f / 255.0f, d.AlphaTest && d.AlphaFunc != GL_ALWAYS ? d.AlphaRef : 0.0f);
}

void HoldText(uint32_t Font, const std::u32string& Text, const float (&Low)[3], const float (&High)[3],
              const TBoxReach& Reach) {
  THeldDraw& d = Hold();
  d.Font = Font;
  if (Held.TextCount == Held.Texts.size()) Held.Texts.emplace_back();
  Held.Texts[Held.TextCount] = Text;
  d.Text = Held.TextCount++;
  std::copy(std::begin(Low), std::end(Low), d.TextLow);
  std::copy(std::begin(High), std::end(High), d.TextHigh);
  std::copy(std::begin(S.Colour), std::end(S.Colour), d.Colour);
  d.Reach = Reach;
}

void ForgetHeld() {
  Held.Draws.clear();
  Held.TextCount = 0;
  Held.Projections.clear();
  Held.Lights.clear();
  Held.Fog.clear();
  Held.LightsChanged = Held.FogChanged = true;
}

// Which near opaque models go first.
void ChooseFirst() {
  std::vector<const THeldDraw*> showThrough;  // held so far, letting what is behind show, depth written
  std::vector<const THeldDraw*> depthless;    // held so far, leaving the depth as it is
  for (THeldDraw& d : Held.Draws) {
    const GLint* r = d.Reach.Rect;
    d.First = (d.Opaque || d.CoveringAlpha > 0) && d.Model != 0 && d.Reach.FarW < FirstReach &&
              static_cast<double>(r[2]) * r[3] >= FirstCover;
    for (size_t k = 0; d.First && k < showThrough.size(); ++k)
      if (RectsMeet(showThrough[k]->Reach.Rect, d.Reach.Rect) && showThrough[k]->Reach.NearW < d.Reach.FarW)
        d.First = false;
    d.DrawnFirst = d.First && d.CoveringAlpha == 0;
    for (size_t k = 0; d.DrawnFirst && k < depthless.size(); ++k)
      if (RectsMeet(depthless[k]->Reach.Rect, d.Reach.Rect) &&
          (!depthless[k]->DepthTest || depthless[k]->Reach.NearW < d.Reach.FarW))
        d.DrawnFirst = false;
    if (!d.Opaque && d.DepthTest && d.DepthMask) showThrough.push_back(&d);
    if (!d.DepthTest || !d.DepthMask) depthless.push_back(&d);
  }
}

const TMesh* HeldMesh(const THeldDraw& D) {
  const TModel* model = ModelOf(D.Model);
  const TMesh* mesh = model != nullptr ? model->Frame(D.Frame) : nullptr;
  return mesh != nullptr && !mesh->Indices.empty() ? mesh : nullptr;
}

// A held draw of a closed mesh wholly beyond the near plane that covers what lies behind it: every
// face of it turned away from the eye lies behind one turned towards it, so those are left out
// (culled) instead of drawn and covered. Which way its faces turn shows in the window as their
// winding, mirrored by a transform that turns the model inside out. True when culling is on (the
// caller switches it off after the draw).
bool CullHiddenFaces(const THeldDraw& D, const TMesh& Mesh) {
  if (!D.Opaque || Mesh.Outward == 0 || !(D.Reach.NearW > EngineSetup.NearPlane * 1.001)) return false;
  const GLdouble* m = D.Modelview;
  const double det = m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
                     m[8] * (m[1] * m[6] - m[5] * m[2]);
  glFrontFace((Mesh.Outward > 0) == (det > 0) ? GL_CCW : GL_CW);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  return true;
}

// Lays the depth of the held draws chosen to go first but not drawn first.
void LayFirstDepths() {
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT);
  for (const GLenum off : {GL_TEXTURE_2D, GL_LIGHTING, GL_FOG, GL_ALPHA_TEST, GL_BLEND}) glDisable(off);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnableClientState(GL_VERTEX_ARRAY);
  size_t projection = SIZE_MAX;
  for (const THeldDraw& d : Held.Draws) {
    const TMesh* mesh = d.First && !d.DrawnFirst ? HeldMesh(d) : nullptr;
    if (mesh == nullptr) continue;
    if (d.Projection != projection) {
      glMatrixMode(GL_PROJECTION);
      glLoadMatrixd(Held.Projections[d.Projection].data());
      glMatrixMode(GL_MODELVIEW);
      projection = d.Projection;
    }
    glLoadMatrixd(d.Modelview);
    glVertexPointer(3, GL_FLOAT, 0, mesh->Positions.data());
    // A see-through picture: its fragments' alpha as they will be drawn (the colour's, times the
    // picture's; lighting and fog keep it), and only those that cover.
    const bool keyed = d.CoveringAlpha > 0;
    if (keyed) {
      Bind(d.Texture, true);
      glColor4ubv(d.Colour);
      glEnable(GL_ALPHA_TEST);
      glAlphaFunc(GL_GEQUAL, d.CoveringAlpha);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_FLOAT, 0, mesh->TexCoords.data());
    }
    const bool culled = CullHiddenFaces(d, *mesh);  // not a keyed one: that is not opaque
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh->Indices.size()), GL_UNSIGNED_INT, mesh->Indices.data());
    if (culled) glDisable(GL_CULL_FACE);
    if (keyed) {
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      glDisable(GL_ALPHA_TEST);
      glDisable(GL_TEXTURE_2D);
    }
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glPopAttrib();
}

// ---- The near layer kept ----------------------------------------------------------------------
// While the eye stays put in the cab, the near models drawn first leave the same colour and depth
// over the cleared frame frame after frame; on the move they stay alike between the process ticks.
// So they are drawn into near layers (kept_near_gl) that are copied over the frame, and a layer
// that comes again is copied instead of drawn. What a layer comes from is its key, compared byte
// for byte: the drawable and its clear, the layers' buffers, which models and pictures the handles
// name, the state the draws inherit, the depth laid first, then each model drawn first in its order
// with its transforms, lights, fog and state. There are two layers. The whole layer holds them all
// as last drawn, and serves a frame whose key is the same. A lever or a needle among them that
// moves changes its own draw and those after it only: the steady layer holds them up to the last
// draw before it that has come the same in the last three frames, and then the whole layer is drawn
// over a copy of it with the rest. A layer that holds them all keeps the tiles its depth was read
// into too, and a frame that copies it reads none.
constexpr uint32_t SteadyFrames = 2;

// A near layer's key (empty: what it holds serves no other frame) and its tiles.
struct TKeptLayer {
  std::vector<uint8_t> Key;
  bool TilesKept = false;
  TDepthTiles Tiles;
};

struct TNearLayer {
  std::vector<uint8_t> Key, Last;  // this frame's key, the last frame's
  std::vector<size_t> Ends;     // where the part of each model drawn first ends in Key
  std::vector<uint32_t> Steady;  // frames in a row the key has come as before up to each one's end
  bool HaveLast = false;        // the last frame offered a layer
  TKeptLayer Kept[2];           // by SteadyNearLayer, WholeNearLayer
};

TNearLayer Near;
int32_t DrawableWide = 0, DrawableHigh = 0;

template <typename T>
void Put(std::vector<uint8_t>& Key, const T& Value) {
  static_assert(std::is_arithmetic_v<T>);
  const size_t at = Key.size();
  Key.resize(at + sizeof(T));
  std::memcpy(Key.data() + at, &Value, sizeof(T));
}

template <typename T, size_t Count>
void Put(std::vector<uint8_t>& Key, const T (&Values)[Count]) {
  for (const T& v : Values) Put(Key, v);
}

void KeyLights(std::vector<uint8_t>& Key, const TLightSet& Set) {
  Put(Key, Set.Lighting);
  for (const TLightCopy& l : Set.Lights) {
    Put(Key, l.On);
    if (!l.On) continue;
    Put(Key, l.Position), Put(Key, l.Diffuse), Put(Key, l.Ambient), Put(Key, l.Specular);
    Put(Key, l.Constant), Put(Key, l.Linear), Put(Key, l.Quadratic);
  }
}

void KeyFog(std::vector<uint8_t>& Key, const TFogSet& Set) {
  Put(Key, Set.On), Put(Key, Set.Mode), Put(Key, Set.Colour), Put(Key, Set.Start), Put(Key, Set.End);
}

void KeyDraw(std::vector<uint8_t>& Key, const THeldDraw& D) {
  Put(Key, D.Model), Put(Key, D.Frame), Put(Key, D.Texture), Put(Key, D.Colour), Put(Key, D.Modelview);
  for (const GLdouble v : Held.Projections[D.Projection]) Put(Key, v);
  KeyLights(Key, Held.Lights[D.Lights]);
  KeyFog(Key, Held.Fog[D.Fog]);
  Put(Key, D.Blend), Put(Key, D.AlphaTest), Put(Key, D.AlphaFunc), Put(Key, D.AlphaRef);
  Put(Key, D.DepthTest), Put(Key, D.DepthMask), Put(Key, D.DepthFunc);
  Put(Key, D.Opaque), Put(Key, D.CoveringAlpha);
}

void MakeNearKey() {
  std::vector<uint8_t>& key = Near.Key;
  key.clear();
  Near.Ends.clear();
  Put(key, DrawableWide), Put(key, DrawableHigh), Put(key, ClearColour), Put(key, ClearDepth);
  Put(key, NearLayersMade()), Put(key, Models.Changes()), Put(key, Textures.Changes());
  Put(key, Background.Pending);
  GLint viewport[4], scissor[4], blend[2];
  GLboolean colourMask[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetIntegerv(GL_SCISSOR_BOX, scissor);
  glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
  glGetIntegerv(GL_BLEND_SRC, &blend[0]);
  glGetIntegerv(GL_BLEND_DST, &blend[1]);
  Put(key, viewport), Put(key, scissor), Put(key, colourMask), Put(key, blend);
  for (const GLenum cap : {GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_CULL_FACE}) Put(key, glIsEnabled(cap));
  for (const THeldDraw& d : Held.Draws)
    if (d.First && !d.DrawnFirst) KeyDraw(key, d);
  Put(key, uint8_t{0xFF});  // the depth laid first ends
  for (const THeldDraw& d : Held.Draws)
    if (d.DrawnFirst) {
      KeyDraw(key, d);
      Near.Ends.push_back(key.size());
    }
}

// How many of the models drawn first a key's first Length bytes hold whole (0: none, or a part).
size_t DrawsWithin(size_t Length) {
  return static_cast<size_t>(std::upper_bound(Near.Ends.begin(), Near.Ends.end(), Length) - Near.Ends.begin());
}

size_t SharedLength(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B) {
  const size_t most = std::min(A.size(), B.size());
  return static_cast<size_t>(std::mismatch(A.begin(), A.begin() + most, B.begin()).first - A.begin());
}

void SetEnabled(GLenum Cap, bool On) {
  if (On) glEnable(Cap); else glDisable(Cap);
}

// Every held draw: the near opaque models first (their depth, and those that may, whole), then the
// others in their order, and AndBackground the background after them (while the tiles hidden
// behind the near models still hold); the state and the transforms as they are now come back
// after.
void DrawHeld(bool AndBackground) {
  if (Held.Draws.empty()) return;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  ChooseFirst();
  Replaying = std::any_of(Held.Draws.begin(), Held.Draws.end(), [](const THeldDraw& d) { return d.First; });
  // The near layers take the models drawn first over the frame's clear; after anything else drawn
  // they do not. Of those models, `put` come from the steady layer as it holds them, and that
  // layer is drawn anew up to the `keep`th (more than that, and steady) and the whole layer with
  // the rest; or all come from the whole layer (`whole`).
  const bool layered = Replaying && Untouched && !PlainDraw &&
                       std::any_of(Held.Draws.begin(), Held.Draws.end(), [](const THeldDraw& d) { return d.DrawnFirst; }) &&
                       NearLayersReady(DrawableWide, DrawableHigh);
  // Layered, the drawable gets a layer copied over the whole of it, in place of the clear.
  if (layered) FrameClear.Pending = false;
  else ClearDrawableIfPending();
  TKeptLayer &steadyLayer = Near.Kept[SteadyNearLayer], &wholeLayer = Near.Kept[WholeNearLayer];
  size_t put = 0, keep = 0;
  bool whole = false;
  if (layered) {
    MakeNearKey();
    whole = Near.Key == wholeLayer.Key;
    const size_t kept = steadyLayer.Key.size();
    if (kept > 0 && SharedLength(Near.Key, steadyLayer.Key) == kept && DrawsWithin(kept) > 0 &&
        Near.Ends[DrawsWithin(kept) - 1] == kept)
      put = DrawsWithin(kept);
    const size_t shared = Near.HaveLast ? DrawsWithin(SharedLength(Near.Key, Near.Last)) : 0;
    Near.Steady.resize(Near.Ends.size());
    for (size_t i = 0; i < Near.Steady.size(); ++i) {
      Near.Steady[i] = i < shared ? Near.Steady[i] + 1 : 0;
      if (Near.Steady[i] >= SteadyFrames) keep = i + 1;
    }
    if (keep <= put || whole) keep = 0;
    std::swap(Near.Last, Near.Key);  // the key is Near.Last from here on
  }
  Near.HaveLast = layered || (Near.HaveLast && !Untouched);
  // The last frame is shown before the near layers are drawn (its swap waits for everything sent)
  // and before a layer is copied over the drawable, which bypasses ClearDrawableIfPending.
  ShowPendingFrame();
  size_t projection = SIZE_MAX, lights = SIZE_MAX, fog = SIZE_MAX;
  const auto draw = [&](const THeldDraw& d) {
    if (d.Projection != projection) {
      glMatrixMode(GL_PROJECTION);
      glLoadMatrixd(Held.Projections[d.Projection].data());
      glMatrixMode(GL_MODELVIEW);
      projection = d.Projection;
    }
    if (d.Lights != lights) {
      glLoadIdentity();
      PutLights(Held.Lights[d.Lights]);
      lights = d.Lights;
    }
    if (d.Fog != fog) {
      PutFog(Held.Fog[d.Fog]);
      fog = d.Fog;
    }
    glLoadMatrixd(d.Modelview);
    SetEnabled(GL_BLEND, d.Blend);
    SetEnabled(GL_ALPHA_TEST, d.AlphaTest);
    glAlphaFunc(d.AlphaFunc, d.AlphaRef);
    SetEnabled(GL_DEPTH_TEST, d.DepthTest);
    glDepthMask(d.DepthMask ? GL_TRUE : GL_FALSE);
    glDepthFunc(d.DepthFunc);
    if (d.Model == 0) {
      DrawTextNow(d.Font, Held.Texts[d.Text], d.Colour, d.TextLow, d.TextHigh);
    } else if (const TMesh* mesh = HeldMesh(d)) {
      const bool culled = CullHiddenFaces(d, *mesh);
      DrawModelNow(*mesh, d.Texture, d.Colour);
      if (culled) glDisable(GL_CULL_FACE);
    }
  };
  // A layer drawn is kept when nothing but its own draws made it: the background laid among them
  // comes from outside the key.
  const uint64_t lays = BackgroundLays;
  const size_t count = Near.Ends.size();
  TKeptLayer* holdsAll = nullptr;  // the layer that holds all the models drawn first under their key
  if (whole) {
    PutNearLayer(WholeNearLayer);
    holdsAll = &wholeLayer;
  } else {
    if (layered && keep > 0) {
      DrawIntoNearLayer(SteadyNearLayer, put == 0 ? TNearStart::Cleared : TNearStart::AsItHolds, ClearColour, ClearDepth);
    } else if (layered && put < count) {
      DrawIntoNearLayer(WholeNearLayer, put == 0 ? TNearStart::Cleared : TNearStart::SteadyCopied, ClearColour, ClearDepth);
    }
    if (put == 0) LayFirstDepths();
    size_t drawn = 0;
    for (const THeldDraw& d : Held.Draws) {
      if (!d.DrawnFirst || ++drawn <= put) continue;
      draw(d);
      if (layered && drawn == keep) {
        steadyLayer.Key.clear();
        steadyLayer.TilesKept = false;
        if (lays == BackgroundLays)
          steadyLayer.Key.assign(Near.Last.begin(), Near.Last.begin() + static_cast<std::ptrdiff_t>(Near.Ends[keep - 1]));
        if (keep < count) DrawIntoNearLayer(WholeNearLayer, TNearStart::SteadyCopied, ClearColour, ClearDepth);
      }
    }
    if (layered) {
      const bool steadyHoldsAll = std::max(put, keep) == count;
      if (steadyHoldsAll) {
        if (!steadyLayer.Key.empty()) holdsAll = &steadyLayer;
      } else {
        wholeLayer.Key.clear();
        wholeLayer.TilesKept = false;
        if (lays == BackgroundLays) {
          wholeLayer.Key = Near.Last;
          holdsAll = &wholeLayer;
        }
      }
      PutNearLayer(steadyHoldsAll ? SteadyNearLayer : WholeNearLayer);
    }
  }
  if (holdsAll != nullptr && holdsAll->TilesKept) {
    DepthTiles = holdsAll->Tiles;
    TilesTaken = true;
  } else if (Replaying) {
    TakeDepthTiles();
    if (holdsAll != nullptr && TilesTaken) {
      holdsAll->Tiles = DepthTiles;
      holdsAll->TilesKept = true;
    }
  }
  size_t sent = 0;
  for (const THeldDraw& d : Held.Draws)
    if (!d.DrawnFirst) {
      draw(d);
      if (++sent % DrawsPerBatch == 0) glFlush();
    }
  if (AndBackground) LayBackgroundIn(nullptr);
  glFlush();
  Replaying = TilesTaken = Untouched = false;
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopAttrib();
  ForgetHeld();
}

}  // namespace

void ClearDrawableIfPending() {
  ShowPendingFrame();
  if (!FrameClear.Pending) return;
  // Not into a framebuffer object that something else draws into for now (the 2D run layer).
  if (FramebufferProcs() != nullptr) {
    GLint bound = 0;
    glGetIntegerv(GlDrawFramebufferBinding, &bound);
    if (bound != 0) return;
  }
  FrameClear.Pending = false;
  const TFrameClear& c = FrameClear;
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_SCISSOR_BIT);
  glColorMask(c.ColourMask[0], c.ColourMask[1], c.ColourMask[2], c.ColourMask[3]);
  glDepthMask(c.DepthMask);
  if (c.Scissored == GL_TRUE) glEnable(GL_SCISSOR_TEST); else glDisable(GL_SCISSOR_TEST);
  glScissor(c.Box[0], c.Box[1], c.Box[2], c.Box[3]);
  glClearColor(ClearColour[0], ClearColour[1], ClearColour[2], ClearColour[3]);
  glClearDepth(ClearDepth);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glPopAttrib();
}

void LayBackground() {
  DrawHeld(true);
  LayBackgroundIn(nullptr);  // when nothing was held
  ClearDrawableIfPending();  // what follows (2D, a read) finds the frame as drawn, if only cleared
  Untouched = false;  // 2D follows
}

void InitGlState() {
  S = {};
  glClearColor(0, 0, 0, 1);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glEnable(GL_NORMALIZE);  // Scale3D must not darken or brighten lit models
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  const GLfloat ambient[] = {0.25f, 0.25f, 0.25f, 1.0f};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

void BeginFrameGl(int32_t drawableWidth, int32_t drawableHeight) {
  const char* plain = std::getenv("TESSAROTH_PLAIN_DRAW");
  PlainDraw = plain != nullptr && std::string_view(plain) == "1";
  Background = {};
  LastMeasured = {};  // a mesh freed since may leave its place to another
  TilesTaken = false;
  DrawnThisFrame = false;
  ForgetHeld();
  glViewport(0, 0, drawableWidth, drawableHeight);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, ClearColour);
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, &ClearDepth);
  FrameClear.Pending = true;
  glGetBooleanv(GL_COLOR_WRITEMASK, FrameClear.ColourMask);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &FrameClear.DepthMask);
  FrameClear.Scissored = glIsEnabled(GL_SCISSOR_TEST);
  glGetIntegerv(GL_SCISSOR_BOX, FrameClear.Box);
  DrawableWide = drawableWidth;
  DrawableHigh = drawableHeight;
  Untouched = true;
  const double aspect = ScreenHeight() > 0 ? static_cast<double>(ScreenWidth()) / ScreenHeight() : 1.0;
  const double n = EngineSetup.NearPlane, f = EngineSetup.FarPlane;
  const double top = n * std::tan(EngineSetup.ViewAngle * M_PI / 360.0);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-top * aspect, top * aspect, -top, top, n, f);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  S.Depth = 0;
}

void EndFrameGl() {
  LayBackground();
  Flush2D();
  ClearDrawableIfPending();  // a frame that drew nothing
  // Brackets left open by the frame are closed, so the stack never creeps.
  for (; S.Depth > 0; --S.Depth)
    if (S.Depth <= MaxPushDepth) glPopMatrix();
}

TESSAROTH_EXPORT void BeginObj3D() {
  Flush2D();
  if (++S.Depth <= MaxPushDepth) glPushMatrix();
}

TESSAROTH_EXPORT void EndObj3D() {
  if (S.Depth == 0) return;
  Flush2D();
  if (S.Depth-- <= MaxPushDepth) glPopMatrix();
}

TESSAROTH_EXPORT void Position3D(double X, double Y, double Z) {
  Flush2D();
  glTranslated(X, Y, Z);
}

TESSAROTH_EXPORT void RotateX(double Degrees) {
  Flush2D();
  glRotated(-Degrees, 1, 0, 0);
}

TESSAROTH_EXPORT void RotateY(double Degrees) {
  Flush2D();
  glRotated(-Degrees, 0, 1, 0);
}

TESSAROTH_EXPORT void RotateZ(double Degrees) {
  Flush2D();
  glRotated(-Degrees, 0, 0, 1);
}

TESSAROTH_EXPORT void Scale3D(double Scale) {
  Flush2D();
  glScaled(Scale, Scale, Scale);
}

TESSAROTH_EXPORT void Color3D(uint32_t Colour, int32_t Alpha, int32_t, int32_t) { SetColour(S.Colour, Colour, Alpha); }

TESSAROTH_EXPORT void SetTexture(uint32_t Texture) { S.Texture = Texture; }

TESSAROTH_EXPORT void DrawModel(uint32_t Model, int32_t Frame, int32_t) {
  uint8_t colour[4];
  std::copy(std::begin(S.Colour), std::end(S.Colour), colour);
  std::copy(std::begin(Untinted), std::end(Untinted), S.Colour);
  const TModel* model = ModelOf(Model);
  const TMesh* mesh = model != nullptr ? model->Frame(Frame) : nullptr;
  if (mesh == nullptr || mesh->Indices.empty()) return;
  Flush2D();
  if (PlainDraw) {
    DrawModelNow(*mesh, S.Texture, colour);
    return;
  }
  const TBoxReach reach = BoxReach(mesh->Low, mesh->High);
  if (reach.Outside || TakeIntoBackground(*mesh, colour)) return;
  if (HoldableState()) {
    HoldModel(Model, Frame, colour, reach);
    return;
  }
  DrawHeld();
  DrawModelNow(*mesh, S.Texture, colour);
}

// A point light at (X, Y, Z) of the current transform. Its reach: at Range the light has fallen
// to about a tenth when Attenuation is 0.1.
TESSAROTH_EXPORT void SetLight(int32_t Light, double X, double Y, double Z, uint32_t Colour, double Range,
                               int32_t, double Attenuation) {
  if (Light < 0 || Light >= LightCount) return;
  Flush2D();
  Background.Open = false;
  Held.LightsChanged = true;
  const GLenum light = GL_LIGHT0 + Light;
  uint8_t c[4];
  SetColour(c, Colour, 255);
  const bool reaches = Range > 0.0;
  const GLfloat diffuse[] = {reaches ? c[0] / 255.0f : 0, reaches ? c[1] / 255.0f : 0, reaches ? c[2] / 255.0f : 0, 1};
  const GLfloat black[] = {0, 0, 0, 1};
  const GLfloat position[] = {static_cast<GLfloat>(X), static_cast<GLfloat>(Y), static_cast<GLfloat>(Z), 1};
  glLightfv(light, GL_DIFFUSE, diffuse);
  glLightfv(light, GL_AMBIENT, black);
  glLightfv(light, GL_SPECULAR, black);
  glLightfv(light, GL_POSITION, position);
  glLightf(light, GL_CONSTANT_ATTENUATION, 1.0f);
  glLightf(light, GL_LINEAR_ATTENUATION,
           reaches ? static_cast<GLfloat>(std::max(0.0, Attenuation) * 100.0 / Range) : 0.0f);
  glEnable(light);
  glEnable(GL_LIGHTING);
  S.LightsOn |= 1u << Light;
}

// -1 switches every light off.
TESSAROTH_EXPORT void DeactiveLight(int32_t Light) {
  Flush2D();
  Background.Open = false;
  Held.LightsChanged = true;
  for (int i = 0; i < LightCount; ++i) {
    if (Light == -1 || Light == i) {
      glDisable(GL_LIGHT0 + i);
      S.LightsOn &= ~(1u << i);
    }
  }
  if (S.LightsOn == 0) glDisable(GL_LIGHTING);
}

TESSAROTH_EXPORT void SetFog(uint32_t Colour, double Start, double Distance) {
  Flush2D();
  Background.Open = false;
  Held.FogChanged = true;
  uint8_t c[4];
  SetColour(c, Colour, 255);
  const GLfloat colour[] = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1};
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glFogfv(GL_FOG_COLOR, colour);
  glFogf(GL_FOG_START, static_cast<GLfloat>(Start));
  glFogf(GL_FOG_END, static_cast<GLfloat>(std::max(Distance, Start + 0.001)));
  glEnable(GL_FOG);
}

TESSAROTH_EXPORT void DeactiveFog() {
  Flush2D();
  Background.Open = false;
  Held.FogChanged = true;
  glDisable(GL_FOG);
}

// Text in the XY plane of the current transform, one unit to the em, centred on the origin, in
// the colour of Color3D and unlit.
TESSAROTH_EXPORT void Write3D(uint32_t Font, const char* Text) {
  TFontSize* size = FontSize(Font, Text3DPixels);
  if (size == nullptr || Text == nullptr) return;
  Flush2D();
  const std::u32string text = DecodeUtf8(Text);
  // A box round its glyphs, whose edges show what lies behind them.
  const float unit = 1.0f / Text3DPixels;
  const float half = 0.5f * MeasureText(Font, *size, text) * unit + 1;
  const float tall = 2.0f * static_cast<float>(size->LineHeight) * unit + 1;
  const float low[3] = {-half, -tall, -0.01f}, high[3] = {half, tall, 0.01f};
  if (PlainDraw) {
    DrawTextNow(Font, text, S.Colour, low, high);
    return;
  }
  const TBoxReach reach = BoxReach(low, high);
  if (reach.Outside) return;
  if (HoldableState()) {
    HoldText(Font, text, low, high, reach);
    return;
  }
  DrawHeld();
  DrawTextNow(Font, text, S.Colour, low, high);
}
