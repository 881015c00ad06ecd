// A stand-in for the engine's 3D calls that writes each call as a line of text, numbers rounded to
// three decimals ("Position3D 10 -2.5 0", "DrawModel 7 1 0"), so a scene reads as a table.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/tessaroth_header.h"

namespace draw_recorder {

// Being inline, this is one list for all sources that include the header; it grows until a test or
// Bind clears it.
inline std::vector<std::string> Calls;

// Rounding -0.0004 gives a negative zero, which would print as "-0"; the test against 0 makes it
// "0". %g then keeps six significant digits, so 1234.5678 becomes 1234.57.
inline std::string Num(double V) {
  const double r = std::round(V * 1000) / 1000;
  char s[64];
  std::snprintf(s, sizeof s, "%g", r == 0 ? 0.0 : r);
  return s;
}

inline void Add(std::string Line) { Calls.push_back(std::move(Line)); }

// Call before the drawing code under test. Tests compare these texts whole, so a changed format
// changes their expected lines; unnamed parameters are left out of the text.
inline void Bind() {
  Calls.clear();
  BeginObj3D = [] { Add("BeginObj3D"); };
  EndObj3D = [] { Add("EndObj3D"); };
  Position3D = [](double X, double Y, double Z) { Add("Position3D " + Num(X) + " " + Num(Y) + " " + Num(Z)); };
  RotateX = [](double D) { Add("RotateX " + Num(D)); };
  RotateY = [](double D) { Add("RotateY " + Num(D)); };
  RotateZ = [](double D) { Add("RotateZ " + Num(D)); };
  Scale3D = [](double S) { Add("Scale3D " + Num(S)); };
  Color3D = [](uint32_t C, int32_t A, int32_t, int32_t) {
    char s[64];
    // The hex has no leading zeros: 0x0000FF is written as 0xFF.
    std::snprintf(s, sizeof s, "Color3D 0x%X %d", C, A);
    Add(s);
  };
  SetTexture = [](uint32_t T) { Add("SetTexture " + std::to_string(T)); };
  DrawModel = [](uint32_t M, int32_t F, int32_t Flag) {
    Add("DrawModel " + std::to_string(M) + " " + std::to_string(F) + " " + std::to_string(Flag));
  };
  SetLight = [](int32_t I, double X, double Y, double Z, uint32_t C, double Range, int32_t, double Att) {
    char s[64];
    std::snprintf(s, sizeof s, "0x%X", C);
    Add("SetLight " + std::to_string(I) + " " + Num(X) + " " + Num(Y) + " " + Num(Z) + " " + s + " " +
        Num(Range) + " " + Num(Att));
  };
  DeactiveLight = [](int32_t I) { Add("DeactiveLight " + std::to_string(I)); };
  Write3D = [](uint32_t Font, const char* Text) { Add("Write3D " + std::to_string(Font) + " " + Text); };
}

// Calls keeps its lines. A call bound in Bind needs its reset here, or it would go on recording
// after the test.
inline void Unbind() {
  BeginObj3D = nullptr;
  EndObj3D = nullptr;
  Position3D = nullptr;
  RotateX = nullptr;
  RotateY = nullptr;
  RotateZ = nullptr;
  Scale3D = nullptr;
  Color3D = nullptr;
  SetTexture = nullptr;
  DrawModel = nullptr;
  SetLight = nullptr;
  DeactiveLight = nullptr;
  Write3D = nullptr;
}

// The calls whose text starts with Prefix.
inline std::vector<std::string> Only(const std::string& Prefix) {
  std::vector<std::string> out;
  // rfind from position 0 can match only at the start. Prefix is plain text, so "DrawModel 22"
  // finds models 220 and 227 alike.
  for (const std::string& c : Calls)
    if (c.rfind(Prefix, 0) == 0) out.push_back(c);
  return out;
}

}  // namespace draw_recorder
