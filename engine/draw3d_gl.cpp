// 3D drawing on the fixed-function pipeline: the transform stack, colour and texture for the next
// model, lights and fog, models and 3D text. The world is Z-up; a positive angle turns clockwise
// looking down the axis (RotateZ(90 - heading) lines a model's +Y up with a heading).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "engine/exports.h"
#include "engine/gl_layer.h"
#include "engine/loop.h"
#include "engine/models.h"
#include "engine/platform.h"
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
// texels, or none) comes out the same without blending; one whose fragments all pass the alpha
// test the same without the test, and then the rasterizer leaves out the fragments behind what is
// already drawn before it shades them. The fragment's alpha is the colour's (lighting and the
// picture keep it), give or take the interpolation's rounding: the test keeps a margin of a step.
struct TSkippedState {
  bool Blend = false, AlphaTest = false;
};

TSkippedState SkipNeedlessState(uint8_t Alpha, bool OpaquePicture) {
  TSkippedState skipped;
  if (PlainDraw || !OpaquePicture) return skipped;
  if (Alpha == 255 && glIsEnabled(GL_BLEND)) {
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

}  // namespace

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
  glViewport(0, 0, drawableWidth, drawableHeight);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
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
  Flush2D();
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
  // Blended at alpha 0 the model shows nothing (a dark cab lamp), and it hides nothing either, as
  // under the world's alpha test: it is not drawn.
  if (!PlainDraw && colour[3] == 0 && glIsEnabled(GL_BLEND)) return;
  Flush2D();
  const bool textured = Bind(S.Texture, true);
  const TSkippedState skipped = SkipNeedlessState(colour[3], !textured || GpuTextureOpaque(S.Texture));
  glColor4ubv(colour);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, mesh->Positions.data());
  glNormalPointer(GL_FLOAT, 0, mesh->Normals.data());
  glTexCoordPointer(2, GL_FLOAT, 0, mesh->TexCoords.data());
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh->Indices.size()), GL_UNSIGNED_INT, mesh->Indices.data());
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  RestoreState(skipped);
}

// A point light at (X, Y, Z) of the current transform. Its reach: at Range the light has fallen
// to about a tenth when Attenuation is 0.1.
TESSAROTH_EXPORT void SetLight(int32_t Light, double X, double Y, double Z, uint32_t Colour, double Range,
                               int32_t, double Attenuation) {
  if (Light < 0 || Light >= LightCount) return;
  Flush2D();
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
  glDisable(GL_FOG);
}

// Text in the XY plane of the current transform, one unit to the em, centred on the origin, in
// the colour of Color3D and unlit.
TESSAROTH_EXPORT void Write3D(uint32_t Font, const char* Text) {
  TFontSize* size = FontSize(Font, Text3DPixels);
  if (size == nullptr || Text == nullptr) return;
  Flush2D();
  const std::u32string text = DecodeUtf8(Text);
  const float unit = 1.0f / Text3DPixels;
  float pen = -0.5f * MeasureText(Font, *size, text);
  const float baseline = 0.5f * size->LineHeight - size->Ascender;
  glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT);
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glColor4ubv(S.Colour);
  for (char32_t c : text) {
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
