// What the cab shows in the latest frame the driver looked at (the draw log of TDrawnFrames, as
// the headless engine or the no-op engine's recorder writes it): the 3D parts with their place,
// turns, colour and model frame, so that a driver reads a needle's angle, a lamp's brightness or a
// dial's frame where the cab code puts them, and turns an angle into a reading through the same
// dial table the cab draws with. Nothing seen (no frame, or no part there): nullopt.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace drivers {

// One 3D part of a frame: the calls between its BeginObj3D and EndObj3D, without those of the
// brackets inside it (each of which is a part of its own).
struct TDrawnPart {
  struct TCall {
    std::string Name;  // "Position3D", "RotateX", "DrawModel", ...
    std::vector<double> Args;
    std::string Text;  // a quoted text (Write3D's), "" without
  };
  std::vector<TCall> Calls;
};

// The 3D parts of the latest frame in the draw log Log, in drawing order; empty: no frame.
std::vector<TDrawnPart> DrawnParts(const std::string& Log);
// The same for the frames the driver sees (TDrawnFrames bound by the run).
const std::vector<TDrawnPart>& DrawnParts();

// The part placed at (X, Y, Z) (its last Position3D there, to a tenth of a millimetre): the turn
// about X after that place (a needle), its alpha (a lamp), its model frame (a dial or a switch).
std::optional<double> DrawnTurnXAt(const std::vector<TDrawnPart>& Parts, double X, double Y, double Z);
// The same about Z (a dial turned in its own plane), and the text written after the place (a
// readout's digits).
std::optional<double> DrawnTurnZAt(const std::vector<TDrawnPart>& Parts, double X, double Y, double Z);
std::optional<std::string> DrawnTextAt(const std::vector<TDrawnPart>& Parts, double X, double Y, double Z);
// The same about Y: a needle tilted about X and turned about Y (the M62's desk gauges), a toggle
// lever thrown one way or the other (the VL80t's).
std::optional<double> DrawnTurnYAt(const std::vector<TDrawnPart>& Parts, double X, double Y, double Z);
// What the needle placed at (X, Y, Z) reads on a dial whose needle turns to AngleX = Base - PerUnit x
// the reading (the form of every cab's needle tables).
std::optional<double> DrawnDialReading(const std::vector<TDrawnPart>& Parts, double X, double Y, double Z, double Base,
                                       double PerUnit);
std::optional<int32_t> DrawnAlphaAt(const std::vector<TDrawnPart>& Parts, double X, double Y, double Z);
std::optional<int32_t> DrawnFrameAt(const std::vector<TDrawnPart>& Parts, double X, double Y, double Z);

// The speed recorder's needle as drawn (its turn about Y), found by the recorder's shape: the
// needle's own bracket (a turn and the model) followed by the two clock hands' brackets (a place,
// a scale, a turn, a texture and the model each).
std::optional<double> DrawnSpeedRecorderTurn(const std::vector<TDrawnPart>& Parts);
// The speed the recorder shows, km/h, through its dial (world/exterior_parts.h) for its Kind.
std::optional<double> DrawnSpeedKmh(const std::vector<TDrawnPart>& Parts, uint8_t Kind);
// The recorder's needle at its rest (below half a km/h on either dial): the train stands.
bool DrawnStanding(const std::vector<TDrawnPart>& Parts);

// The engine's transform at a moment of the frame: a point (X, Y, Z) is seen at Rotation x point +
// Offset in the eye's frame (looking along -Z, Y up), every bracket around it composed as the
// engine composes them.
struct TDrawnTransform {
  double Rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double Offset[3] = {0, 0, 0};
};
// The transform right after the last Position3D at (X, Y, Z) in the latest frame of the draw log
// Log (a part placed there); nullopt: nothing placed there.
std::optional<TDrawnTransform> DrawnTransformAt(const std::string& Log, double X, double Y, double Z);
// The transform the speed recorder's body is drawn with (the bracket round its needle's).
std::optional<TDrawnTransform> DrawnSpeedRecorderTransform(const std::string& Log);
// The transform of the first model drawn with the picture Texture set; nullopt: none.
std::optional<TDrawnTransform> DrawnTransformOfTexture(const std::string& Log, uint32_t Texture);
// Every model drawn in the latest frame of Log, in drawing order: its handle, its frame and the
// transform it is drawn with (a brake valve's handle, a desk lamp, a toggle lever).
struct TDrawnModel {
  uint32_t Model = 0;
  int32_t Frame = 0;
  TDrawnTransform Transform;
};
std::vector<TDrawnModel> DrawnModels(const std::string& Log);
// Where the point (X, Y, Z) under T lands on a Width x Height screen through the engine's view of
// ViewAngle degrees from bottom to top: pixels, Y down; nullopt: at or behind the eye.
std::optional<std::array<double, 2>> ScreenPoint(const TDrawnTransform& T, double X, double Y, double Z, int Width,
                                                 int Height, double ViewAngle);

// The text written on the screen at (X, Y) pixels (DrawText2D's, a readout over the cab view) in
// the latest frame of the draw log Log; nullopt: nothing written there.
std::optional<std::string> DrawnScreenTextAt(const std::string& Log, double X, double Y);
// The same for the frames the driver sees.
std::optional<std::string> DrawnScreenTextAt(double X, double Y);

}  // namespace drivers
