#include "tests/drivers/drawn_cab.h"

#include <cmath>
#include <cstring>
#include <string_view>
#include <cstdlib>

#include "tests/drivers/driver.h"
#include "world/exterior_parts.h"

namespace drivers {

namespace {

// A place printed with six significant digits matches the cab code's to this, metres.
constexpr double PlaceTolerance = 1e-4;

// A call's name, its numbers up to a text, and the text (a readout's digits). By hand: a frame
// holds thousands of calls, parsed at every glance.
TDrawnPart::TCall ParseCall(std::string_view Line) {
  TDrawnPart::TCall call;
  size_t at = Line.find(' ');
  call.Name = std::string(Line.substr(0, at));
  while (at != std::string_view::npos && at < Line.size()) {
    const size_t start = at + 1;
    if (start >= Line.size()) break;
    if (Line[start] == '"') {
      const size_t end = Line.rfind('"');
      if (end > start) call.Text = std::string(Line.substr(start + 1, end - start - 1));
      break;
    }
    at = Line.find(' ', start);
    const std::string word(Line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (end != word.c_str()) call.Args.push_back(v);
  }
  return call;
}

bool Is(const TDrawnPart::TCall& Call, const char* Name, size_t Args) {
  return Call.Name == Name && Call.Args.size() >= Args;
}

// The index of the part's last Position3D at (X, Y, Z); -1: none.
long PlaceIndex(const TDrawnPart& Part, double X, double Y, double Z) {
  long at = -1;
  for (size_t i = 0; i < Part.Calls.size(); ++i) {
    const TDrawnPart::TCall& c = Part.Calls[i];
    if (Is(c, "Position3D", 3) && std::fabs(c.Args[0] - X) < PlaceTolerance && std::fabs(c.Args[1] - Y) < PlaceTolerance &&
        std::fabs(c.Args[2] - Z) < PlaceTolerance)
      at = static_cast<long>(i);
  }
  return at;
}

// The argument Arg of the first call Name after the part's place at (X, Y, Z), in the first part
// placed there.
std::optional<double> AfterPlace(const std::vector<TDrawnPart>& Parts, double X, double Y, double Z, const char* Name,
                                 size_t Arg) {
  for (const TDrawnPart& p : Parts) {
    const long at = PlaceIndex(p, X, Y, Z);
    if (at < 0) continue;
    for (size_t i = static_cast<size_t>(at) + 1; i < p.Calls.size(); ++i)
      if (Is(p.Calls[i], Name, Arg + 1)) return p.Calls[i].Args[Arg];
    return std::nullopt;
  }
  return std::nullopt;
}

bool Shaped(const TDrawnPart& Part, std::initializer_list<const char*> Names) {
  if (Part.Calls.size() != Names.size()) return false;
  size_t i = 0;
  for (const char* n : Names)
    if (Part.Calls[i++].Name != n) return false;
  return true;
}

}  // namespace

std::vector<TDrawnPart> DrawnParts(const std::string& Log) {
  std::vector<TDrawnPart> parts;
  const size_t last = Log.rfind("frame ");
  if (last == std::string::npos) return parts;
  std::vector<size_t> open;  // the parts whose brackets are open, innermost last
  size_t at = Log.find('\n', last);  // past the frame's own line
  while (at != std::string::npos && at + 1 < Log.size()) {
    const size_t start = at + 1;
    at = Log.find('\n', start);
    const std::string_view line(Log.data() + start, (at == std::string::npos ? Log.size() : at) - start);
    if (line == "BeginObj3D") {
      open.push_back(parts.size());
      parts.emplace_back();
    } else if (line == "EndObj3D") {
      if (!open.empty()) open.pop_back();
    } else if (!open.empty()) {
      parts[open.back()].Calls.push_back(ParseCall(line));
    }
  }
  return parts;
}

const std::vector<TDrawnPart>& DrawnParts() {
  // Parsed once for each frame recorded: the waits read it every tick.
  static int64_t parsedSerial = -1;
  static std::vector<TDrawnPart> parsed;
  if (DrawnLogSerial() != parsedSerial) {
    parsed = DrawnParts(DrawnLog());
    parsedSerial = DrawnLogSerial();
  }
  return parsed;
}

std::optional<double> DrawnTurnXAt(const std::vector<TDrawnPart>& Parts, double X, double Y, double Z) {
  return AfterPlace(Parts, X, Y, Z, "RotateX", 0);
}

std::optional<double> DrawnTurnZAt(const std::vector<TDrawnPart>& Parts, double X, double Y, double Z) {
  return AfterPlace(Parts, X, Y, Z, "RotateZ", 0);
}

std::optional<double> DrawnTurnYAt(const std::vector<TDrawnPart>& Parts, double X, double Y, double Z) {
  return AfterPlace(Parts, X, Y, Z, "RotateY", 0);
}

std::optional<std::string> DrawnTextAt(const std::vector<TDrawnPart>& Parts, double X, double Y, double Z) {
  for (const TDrawnPart& p : Parts) {
    const long at = PlaceIndex(p, X, Y, Z);
    if (at < 0) continue;
    for (size_t i = static_cast<size_t>(at) + 1; i < p.Calls.size(); ++i)
      if (p.Calls[i].Name == "Write3D") return p.Calls[i].Text;
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<double> DrawnDialReading(const std::vector<TDrawnPart>& Parts, double X, double Y, double Z, double Base,
                                       double PerUnit) {
  const auto turn = DrawnTurnXAt(Parts, X, Y, Z);
  if (!turn || PerUnit == 0) return std::nullopt;
  return (Base - *turn) / PerUnit;
}

std::optional<int32_t> DrawnAlphaAt(const std::vector<TDrawnPart>& Parts, double X, double Y, double Z) {
  const auto a = AfterPlace(Parts, X, Y, Z, "Color3D", 1);
  return a ? std::optional<int32_t>(static_cast<int32_t>(*a)) : std::nullopt;
}

std::optional<int32_t> DrawnFrameAt(const std::vector<TDrawnPart>& Parts, double X, double Y, double Z) {
  const auto f = AfterPlace(Parts, X, Y, Z, "DrawModel", 1);
  return f ? std::optional<int32_t>(static_cast<int32_t>(*f)) : std::nullopt;
}

namespace {

// The index of the speed recorder's needle among the parts, found by the recorder's shape.
std::optional<size_t> SpeedRecorderNeedle(const std::vector<TDrawnPart>& Parts) {
  for (size_t k = 0; k + 2 < Parts.size(); ++k) {
    if (!Shaped(Parts[k], {"RotateY", "DrawModel"}) || Parts[k].Calls[0].Args.empty()) continue;
    const auto hand = {"Position3D", "Scale3D", "RotateY", "SetTexture", "DrawModel"};
    if (Shaped(Parts[k + 1], hand) && Shaped(Parts[k + 2], hand)) return k;
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> DrawnSpeedRecorderTurn(const std::vector<TDrawnPart>& Parts) {
  const auto k = SpeedRecorderNeedle(Parts);
  if (!k) return std::nullopt;
  return Parts[*k].Calls[0].Args[0];
}

std::optional<double> DrawnSpeedKmh(const std::vector<TDrawnPart>& Parts, uint8_t Kind) {
  const auto turn = DrawnSpeedRecorderTurn(Parts);
  if (!turn) return std::nullopt;
  return (RecorderNeedleBase - *turn) / RecorderNeedlePerKmh[Kind == 0 ? 0 : 1];
}

bool DrawnStanding(const std::vector<TDrawnPart>& Parts) {
  const auto turn = DrawnSpeedRecorderTurn(Parts);
  return turn && RecorderNeedleBase - *turn < 0.5 * RecorderNeedlePerKmh[0] && RecorderNeedleBase - *turn < 0.5 * RecorderNeedlePerKmh[1];
}

namespace {

// The engine turns by -Degrees about each axis (draw3d_gl's glRotated), after what is there.
void Turn(TDrawnTransform& T, int Axis, double Degrees) {
  const double a = -Degrees * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
  double r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const int i = (Axis + 1) % 3, j = (Axis + 2) % 3;
  r[i][i] = c, r[i][j] = -s, r[j][i] = s, r[j][j] = c;
  double m[3][3];
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) m[row][col] = T.Rotation[row][0] * r[0][col] + T.Rotation[row][1] * r[1][col] + T.Rotation[row][2] * r[2][col];
  std::memcpy(T.Rotation, m, sizeof m);
}

// What a walk through the latest frame's calls saw: the transform after each Position3D, and for
// each part (in DrawnParts' order) the bracket it stands in and the transform of its first model.
struct TWalked {
  std::vector<std::pair<std::array<double, 3>, TDrawnTransform>> Placed;
  std::vector<std::pair<double, TDrawnTransform>> Textured;  // each model's picture (the last one set) and transform
  std::vector<long> Parent;
  std::vector<std::optional<TDrawnTransform>> ModelTransform;
  std::vector<TDrawnModel> Models;
};

TWalked WalkTransforms(const std::string& Log) {
  TWalked w;
  const size_t last = Log.rfind("frame ");
  if (last == std::string::npos) return w;
  std::vector<TDrawnTransform> stack(1);
  std::vector<long> open;
  double texture = -1;
  size_t at = Log.find('\n', last);
  while (at != std::string::npos && at + 1 < Log.size()) {
    const size_t start = at + 1;
    at = Log.find('\n', start);
    const std::string_view line(Log.data() + start, (at == std::string::npos ? Log.size() : at) - start);
    if (line == "BeginObj3D") {
      w.Parent.push_back(open.empty() ? -1 : open.back());
      open.push_back(static_cast<long>(w.ModelTransform.size()));
      w.ModelTransform.emplace_back();
      stack.push_back(stack.back());
      continue;
    }
    if (line == "EndObj3D") {
      if (!open.empty()) open.pop_back();
      if (stack.size() > 1) stack.pop_back();
      continue;
    }
    const TDrawnPart::TCall c = ParseCall(line);
    TDrawnTransform& t = stack.back();
    if (Is(c, "Position3D", 3)) {
      for (int r = 0; r < 3; ++r)
        t.Offset[r] += t.Rotation[r][0] * c.Args[0] + t.Rotation[r][1] * c.Args[1] + t.Rotation[r][2] * c.Args[2];
      w.Placed.push_back({{c.Args[0], c.Args[1], c.Args[2]}, t});
    } else if (Is(c, "RotateX", 1)) {
      Turn(t, 0, c.Args[0]);
    } else if (Is(c, "RotateY", 1)) {
      Turn(t, 1, c.Args[0]);
    } else if (Is(c, "RotateZ", 1)) {
      Turn(t, 2, c.Args[0]);
    } else if (Is(c, "Scale3D", 1)) {
      for (auto& row : t.Rotation)
        for (double& v : row) v *= c.Args[0];
    } else if (Is(c, "SetTexture", 1)) {
      texture = c.Args[0];
    } else if (Is(c, "DrawModel", 1)) {
      w.Textured.push_back({texture, t});
      w.Models.push_back({static_cast<uint32_t>(c.Args[0]), c.Args.size() > 1 ? static_cast<int32_t>(c.Args[1]) : 0, t});
      if (!open.empty() && !w.ModelTransform[static_cast<size_t>(open.back())])
        w.ModelTransform[static_cast<size_t>(open.back())] = t;
    }
  }
  return w;
}

}  // namespace

std::optional<TDrawnTransform> DrawnTransformAt(const std::string& Log, double X, double Y, double Z) {
  const TWalked w = WalkTransforms(Log);
  for (auto it = w.Placed.rbegin(); it != w.Placed.rend(); ++it)
    if (std::fabs(it->first[0] - X) < PlaceTolerance && std::fabs(it->first[1] - Y) < PlaceTolerance &&
        std::fabs(it->first[2] - Z) < PlaceTolerance)
      return it->second;
  return std::nullopt;
}

std::optional<TDrawnTransform> DrawnSpeedRecorderTransform(const std::string& Log) {
  const auto needle = SpeedRecorderNeedle(DrawnParts(Log));
  if (!needle) return std::nullopt;
  const TWalked w = WalkTransforms(Log);
  if (*needle >= w.Parent.size() || w.Parent[*needle] < 0) return std::nullopt;
  return w.ModelTransform[static_cast<size_t>(w.Parent[*needle])];
}

std::optional<TDrawnTransform> DrawnTransformOfTexture(const std::string& Log, uint32_t Texture) {
  for (const auto& [texture, t] : WalkTransforms(Log).Textured)
    if (texture == Texture) return t;
  return std::nullopt;
}

std::vector<TDrawnModel> DrawnModels(const std::string& Log) { return WalkTransforms(Log).Models; }

std::optional<std::array<double, 2>> ScreenPoint(const TDrawnTransform& T, double X, double Y, double Z, int Width,
                                                 int Height, double ViewAngle) {
  double eye[3];
  for (int r = 0; r < 3; ++r) eye[r] = T.Rotation[r][0] * X + T.Rotation[r][1] * Y + T.Rotation[r][2] * Z + T.Offset[r];
  if (eye[2] >= 0 || Height <= 0) return std::nullopt;
  // The engine's frustum: its top at tan(half the angle) of the depth, its side the aspect times that.
  const double top = std::tan(ViewAngle * 3.14159265358979323846 / 360), aspect = static_cast<double>(Width) / Height;
  const double x = eye[0] / -eye[2] / (top * aspect), y = eye[1] / -eye[2] / top;
  return std::array<double, 2>{(x + 1) / 2 * Width, (1 - y) / 2 * Height};
}

namespace {

// A screen text's place, as the draw log prints it, matches the caller's to this, pixels.
constexpr double ScreenPlaceTolerance = 0.01;

struct TScreenText {
  double X, Y;
  std::string Text;
};

// The screen texts of the latest frame in Log, in drawing order.
std::vector<TScreenText> ScreenTexts(const std::string& Log) {
  std::vector<TScreenText> texts;
  const size_t last = Log.rfind("frame ");
  if (last == std::string::npos) return texts;
  constexpr std::string_view Call = "DrawText2D ";
  for (size_t at = Log.find(Call, last); at != std::string::npos; at = Log.find(Call, at + 1)) {
    if (at > 0 && Log[at - 1] != '\n') continue;  // only a call's name at the start of its line
    const size_t end = Log.find('\n', at);
    const TDrawnPart::TCall call =
        ParseCall(std::string_view(Log.data() + at, (end == std::string::npos ? Log.size() : end) - at));
    // Font, X, Y, colour, alpha, scale, then the text.
    if (call.Args.size() >= 3) texts.push_back({call.Args[1], call.Args[2], call.Text});
  }
  return texts;
}

std::optional<std::string> TextAt(const std::vector<TScreenText>& Texts, double X, double Y) {
  for (const TScreenText& t : Texts)
    if (std::fabs(t.X - X) < ScreenPlaceTolerance && std::fabs(t.Y - Y) < ScreenPlaceTolerance) return t.Text;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> DrawnScreenTextAt(const std::string& Log, double X, double Y) {
  return TextAt(ScreenTexts(Log), X, Y);
}

std::optional<std::string> DrawnScreenTextAt(double X, double Y) {
  // Parsed once for each frame recorded, as DrawnParts: the waits read it every tick.
  static int64_t parsedSerial = -1;
  static std::vector<TScreenText> parsed;
  if (DrawnLogSerial() != parsedSerial) {
    parsed = ScreenTexts(DrawnLog());
    parsedSerial = DrawnLogSerial();
  }
  return TextAt(parsed, X, Y);
}

}  // namespace drivers
