// The drawing calls of the headless library: nothing is drawn; while recording, each call is one
// line of the draw log, its name followed by its arguments.
#include <string>

#include "engine/exports.h"
#include "engine/gpu.h"
#include "engine/headless.h"
#include "engine/textures.h"

// Nothing here draws pixels: a picture keeps its size and lets its pixels go at load.
void HandOverPixels(TTexture& texture) { texture.Pending = {}; }
// There is no GPU copy to free, since HandOverPixels drops the pixels instead of uploading them.
void ReleaseGpuTexture(uint32_t) {}

TESSAROTH_EXPORT void BeginObj3D() { RecordDraw("BeginObj3D"); }
TESSAROTH_EXPORT void EndObj3D() { RecordDraw("EndObj3D"); }
// %g keeps six significant digits, so 1234.5678 is logged as 1234.57 and positions that differ
// only beyond that give the same line.
TESSAROTH_EXPORT void Position3D(double X, double Y, double Z) { RecordDraw("Position3D %g %g %g", X, Y, Z); }
TESSAROTH_EXPORT void RotateX(double Degrees) { RecordDraw("RotateX %g", Degrees); }
TESSAROTH_EXPORT void RotateY(double Degrees) { RecordDraw("RotateY %g", Degrees); }
TESSAROTH_EXPORT void RotateZ(double Degrees) { RecordDraw("RotateZ %g", Degrees); }
TESSAROTH_EXPORT void Scale3D(double Scale) { RecordDraw("Scale3D %g", Scale); }

// The two unnamed arguments are left out of the line. The mask keeps the low 24 bits, so
// 0xFF102030 is logged as 0x102030 and the top byte of a colour does not show.
TESSAROTH_EXPORT void Color3D(uint32_t Colour, int32_t Alpha, int32_t, int32_t) {
  RecordDraw("Color3D 0x%06X %d", Colour & 0xFFFFFF, Alpha);
}

TESSAROTH_EXPORT void SetTexture(uint32_t Texture) { RecordDraw("SetTexture %u", Texture); }

TESSAROTH_EXPORT void DrawModel(uint32_t Model, int32_t Frame, int32_t Flag) {
  RecordDraw("DrawModel %u %d %d", Model, Frame, Flag);
}

// The seventh argument is not logged: Attenuation follows Range directly, so a line has seven
// values for eight arguments.
TESSAROTH_EXPORT void SetLight(int32_t Light, double X, double Y, double Z, uint32_t Colour,
                               double Range, int32_t, double Attenuation) {
  RecordDraw("SetLight %d %g %g %g 0x%06X %g %g", Light, X, Y, Z, Colour & 0xFFFFFF, Range, Attenuation);
}

TESSAROTH_EXPORT void DeactiveLight(int32_t Light) { RecordDraw("DeactiveLight %d", Light); }

TESSAROTH_EXPORT void SetFog(uint32_t Colour, double Start, double Distance) {
  RecordDraw("SetFog 0x%06X %g %g", Colour & 0xFFFFFF, Start, Distance);
  // Runs on every call, without a look at RecordingDraws, and gets the same masked colour as the
  // log line.
  NoteFog(true, Colour & 0xFFFFFF, Start, Distance);
}

TESSAROTH_EXPORT void DeactiveFog() {
  RecordDraw("DeactiveFog");
  NoteFog(false);
}

// A null pointer must not reach %s, where it is undefined behaviour, so null text is logged as ""
// just like empty text.
TESSAROTH_EXPORT void Write3D(uint32_t Font, const char* Text) {
  RecordDraw("Write3D %u \"%s\"", Font, Text != nullptr ? Text : "");
}

TESSAROTH_EXPORT void Begin2D() { RecordDraw("Begin2D"); }
TESSAROTH_EXPORT void End2D() { RecordDraw("End2D"); }

// The two unnamed arguments between Colour and Flag are not logged, so Flag stands right after the
// colour in the line.
TESSAROTH_EXPORT void DrawTexture2D(uint32_t Texture, double X, double Y, double Width, double Height,
                                    double Angle, int32_t Alpha, uint32_t Colour, int32_t, int32_t,
                                    int32_t Flag) {
  RecordDraw("DrawTexture2D %u %g %g %g %g %g %d 0x%06X %d", Texture, X, Y, Width, Height, Angle, Alpha,
             Colour & 0xFFFFFF, Flag);
}

TESSAROTH_EXPORT void DrawTexture2D_Simple(uint32_t Texture, double X, double Y, double Width,
                                           double Height, int32_t, int32_t) {
  RecordDraw("DrawTexture2D_Simple %u %g %g %g %g", Texture, X, Y, Width, Height);
}

TESSAROTH_EXPORT void DrawRectangle2D(double X, double Y, double Width, double Height, uint32_t Colour,
                                      int32_t Alpha, int32_t Filled) {
  RecordDraw("DrawRectangle2D %g %g %g %g 0x%06X %d %d", X, Y, Width, Height, Colour & 0xFFFFFF, Alpha, Filled);
}

TESSAROTH_EXPORT void DrawLine2D(double X1, double Y1, double X2, double Y2, uint32_t Colour,
                                 int32_t Alpha, double Width, int32_t) {
  RecordDraw("DrawLine2D %g %g %g %g 0x%06X %d %g", X1, Y1, X2, Y2, Colour & 0xFFFFFF, Alpha, Width);
}

TESSAROTH_EXPORT void DrawCircle2D(double X, double Y, double Radius, uint32_t Colour, int32_t Alpha) {
  RecordDraw("DrawCircle2D %g %g %g 0x%06X %d", X, Y, Radius, Colour & 0xFFFFFF, Alpha);
}

TESSAROTH_EXPORT void DrawCircle2D_Fill(double X, double Y, double Radius, uint32_t Colour, int32_t Alpha) {
  RecordDraw("DrawCircle2D_Fill %g %g %g 0x%06X %d", X, Y, Radius, Colour & 0xFFFFFF, Alpha);
}

// LastIndex is inclusive: 2 logs three corners. The loop stops after 64, so 100 logs 64 corners,
// and a null Points or a negative LastIndex gives a line with colour and alpha alone.
TESSAROTH_EXPORT void DrawPolygon2D(const TPoint2D* Points, int32_t LastIndex, uint32_t Colour, int32_t Alpha) {
  // The corners are put together before RecordDraw is reached, so this check spares that work when
  // nothing is recorded.
  if (!RecordingDraws()) return;
  std::string corners;
  for (int32_t i = 0; Points != nullptr && i <= LastIndex && i < 64; ++i)
    corners += " " + std::to_string(Points[i].X) + "," + std::to_string(Points[i].Y);
  RecordDraw("DrawPolygon2D 0x%06X %d%s", Colour & 0xFFFFFF, Alpha, corners.c_str());
}

// Text is logged last, after Scale, though it is the fourth argument.
TESSAROTH_EXPORT void DrawText2D(uint32_t Font, double X, double Y, const char* Text, uint32_t Colour,
                                 int32_t Alpha, double Scale) {
  RecordDraw("DrawText2D %u %g %g 0x%06X %d %g \"%s\"", Font, X, Y, Colour & 0xFFFFFF, Alpha, Scale,
             Text != nullptr ? Text : "");
}
