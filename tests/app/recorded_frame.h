// A frame of the in-process run as the headless engine's draw log writes it: the calls that place,
// turn and draw the 3D parts, one a line, so that the drawn-cab helpers (tests/drivers/drawn_cab.h)
// read it as they read the headless program's log.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

#include "base/engine_procs.h"
#include "base/tessaroth_header.h"

namespace run_test {

// The calls of the latest recorded frame, in the draw log's lines.
inline std::string RecordedFrame;

inline void RecordLine(const char* Name, double A, double B = NAN, double C = NAN) {
  char buffer[128];
  if (std::isnan(B)) std::snprintf(buffer, sizeof buffer, "%s %.6g\n", Name, A);
  else std::snprintf(buffer, sizeof buffer, "%s %.6g %.6g %.6g\n", Name, A, B, C);
  RecordedFrame += buffer;
}

// Draws one frame of the run with the 3D calls recorded.
inline const std::string& DrawRecordedFrame() {
  BeginObj3D = [] { RecordedFrame += "BeginObj3D\n"; };
  EndObj3D = [] { RecordedFrame += "EndObj3D\n"; };
  Position3D = [](double X, double Y, double Z) { RecordLine("Position3D", X, Y, Z); };
  RotateX = [](double D) { RecordLine("RotateX", D); };
  RotateY = [](double D) { RecordLine("RotateY", D); };
  RotateZ = [](double D) { RecordLine("RotateZ", D); };
  Scale3D = [](double S) { RecordLine("Scale3D", S); };
  SetTexture = [](uint32_t T) { RecordLine("SetTexture", T); };
  DrawModel = [](uint32_t M, int32_t F, int32_t Flag) { RecordLine("DrawModel", M, F, Flag); };
  RecordedFrame = "frame 1\n";
  DrawProc();
  return RecordedFrame;
}

}  // namespace run_test
