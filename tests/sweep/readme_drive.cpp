#include "tests/sweep/readme_drive.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "tools/sample/cab_boards.h"
#include "tools/sample/pages.h"

namespace sweep {

namespace {

constexpr int TicksPerSecond = 40;
constexpr int TapTicks = 6;            // 0.15 s
constexpr int AfterPressTicks = 10;    // 0.25 s
constexpr int AfterClickTicks = 16;    // 0.4 s
constexpr int VigilanceHoldTicks = 4;  // so that a stage-B step sees it
constexpr int LookEveryTicks = 20;     // how often a wait looks at the run: twice a second
constexpr double MovedDegrees = 0.5;   // a needle drawn turned by more than this has moved (still@)
constexpr double HiddenShade = 0.5;    // a point of a page the night leaves under half its light is not seen
constexpr int PointTicks = 12;         // the cursor moved over a point of a dark page and looked at: 0.3 s
constexpr int DefaultUntilSeconds = 120;
constexpr int DefaultMaxRounds = 50;
constexpr int DefaultMaxWaysBack = 10;
// Lines longer than this are a broken answer, not a frame.
constexpr size_t MaxFrameLines = 200000;

int SecondsToTicks(double Seconds) { return static_cast<int>(std::lround(Seconds * TicksPerSecond)); }

bool ParseNumber(const std::string& Text, double& Value) {
  if (Text.empty()) return false;
  char* end = nullptr;
  Value = std::strtod(Text.c_str(), &end);
  return end == Text.c_str() + Text.size() && std::isfinite(Value);
}

bool ParseInt(const std::string& Text, int32_t& Value) {
  double v = 0.0;
  if (!ParseNumber(Text, v) || v != std::floor(v) || std::fabs(v) > 100000) return false;
  Value = static_cast<int32_t>(v);
  return true;
}

bool ParseSeconds(const std::string& Text, int& Ticks) {
  double s = 0.0;
  if (!ParseNumber(Text, s) || s < 0.0 || s > 3600.0) return false;
  Ticks = SecondsToTicks(s);
  return true;
}

std::vector<std::string> SplitKeys(const std::string& Text) {
  std::vector<std::string> keys;
  std::string key;
  std::istringstream in(Text);
  while (std::getline(in, key, '+'))
    if (!key.empty()) keys.push_back(key);
  return keys;
}

bool ParseNumbers(const std::string& Text, std::vector<double>& Values) {
  Values.clear();
  std::istringstream in(Text);
  std::string item;
  while (std::getline(in, item, ',')) {
    double v = 0.0;
    if (!ParseNumber(item, v)) return false;
    Values.push_back(v);
  }
  return true;
}

// "tripped@X,Y" and "lit@", "frame@", "turn@", "still@" with X,Y,Z: the point of a drawn thing.
bool ParseDrawnPoint(const std::string& What, TCondition& C) {
  std::vector<double> v;
  if (What.rfind("tripped@", 0) == 0) {
    C.What = TCondition::Tripped;
    const size_t comma = What.find(',');
    return comma != std::string::npos && ParseInt(What.substr(8, comma - 8), C.X) && ParseInt(What.substr(comma + 1), C.Y);
  }
  for (const auto& [name, what] : {std::pair{"lit@", TCondition::Lit}, std::pair{"frame@", TCondition::Frame},
                                   std::pair{"turn@", TCondition::Turn}, std::pair{"still@", TCondition::Still}}) {
    const std::string prefix = name;
    if (What.rfind(prefix, 0) != 0) continue;
    C.What = what;
    if (!ParseNumbers(What.substr(prefix.size()), v) || v.size() != 3) return false;
    C.PartX = v[0], C.PartY = v[1], C.PartZ = v[2];
    return true;
  }
  return false;
}

bool ParseCondition(const std::string& Text, TCondition& C) {
  static const char* const Ops[] = {">=", "<=", "==", "!=", ">", "<"};
  if (Text.find_first_of("<>=!") == std::string::npos) {  // a drawn thing alone: it shows so
    C.Op = "!=";
    C.Value = 0.0;
    return ParseDrawnPoint(Text, C);
  }
  for (const char* op : Ops) {
    const size_t at = Text.find(op);
    if (at == std::string::npos) continue;
    const std::string what = Text.substr(0, at);
    C.Op = op;
    if (!ParseNumber(Text.substr(at + C.Op.size()), C.Value)) return false;
    if (what == "speed") {
      C.What = TCondition::Speed;
      return true;
    }
    if (what == "pipe") {
      C.What = TCondition::Pipe;
      return true;
    }
    if (what == "stall") {
      C.What = TCondition::Stall;
      return true;
    }
    if (what.rfind("gauge@", 0) == 0) {
      C.What = TCondition::Gauge;
      C.Face = what.substr(6);
      return !C.Face.empty();
    }
    if (what.rfind("angle@", 0) == 0 || what.rfind("number@", 0) == 0) {
      C.What = what[0] == 'a' ? TCondition::Angle : TCondition::Number;
      const std::string at = what.substr(what.find('@') + 1);
      const size_t comma = at.find(',');
      return comma != std::string::npos && ParseInt(at.substr(0, comma), C.X) && ParseInt(at.substr(comma + 1), C.Y);
    }
    return ParseDrawnPoint(what, C);
  }
  return false;
}

// One line into Step; Opens: it starts a nested list ("repeat", "if").
bool ParseLine(const std::vector<std::string>& W, TStep& S, bool& Opens) {
  Opens = false;
  const std::string& verb = W[0];
  const size_t n = W.size();
  if (verb == "press" && (n == 2 || n == 3)) {
    S.Kind = TStep::Press;
    S.Keys = SplitKeys(W[1]);
    S.Ticks = TapTicks;
    return !S.Keys.empty() && (n == 2 || (ParseSeconds(W[2], S.Ticks) && S.Ticks > 0));
  }
  if (verb == "click" && (n == 3 || n == 4) && W[1] == "tripped") {
    S.Kind = TStep::ClickTripped;
    S.Button = W[2];
    S.Ticks = TapTicks;
    return (S.Button == "left" || S.Button == "right") && (n == 3 || (ParseSeconds(W[3], S.Ticks) && S.Ticks > 0));
  }
  if (verb == "click" && (n == 4 || n == 5)) {
    S.Kind = TStep::Click;
    S.Button = W[3];
    S.Ticks = TapTicks;
    return ParseInt(W[1], S.X) && ParseInt(W[2], S.Y) && S.X >= 0 && S.Y >= 0 &&
           (S.Button == "left" || S.Button == "right") && (n == 4 || (ParseSeconds(W[4], S.Ticks) && S.Ticks > 0));
  }
  if (verb == "wait" && n == 2) {
    S.Kind = TStep::Wait;
    return ParseSeconds(W[1], S.Ticks);
  }
  if (verb == "vigilance" && n == 3) {
    S.Kind = TStep::Vigilance;
    S.Keys = SplitKeys(W[1]);
    return !S.Keys.empty() && ParseSeconds(W[2], S.Ticks) && S.Ticks > VigilanceHoldTicks;
  }
  if (verb == "until" && (n == 2 || n == 4)) {
    S.Kind = TStep::Until;
    S.Ticks = DefaultUntilSeconds * TicksPerSecond;
    return ParseCondition(W[1], S.Condition) && (n == 2 || (W[2] == "within" && ParseSeconds(W[3], S.Ticks)));
  }
  if (verb == "repeat" && n >= 3 && W[1] == "until" && (n == 3 || n == 5)) {
    S.Kind = TStep::Repeat;
    S.MaxRounds = DefaultMaxRounds;
    Opens = true;
    return ParseCondition(W[2], S.Condition) &&
           (n == 3 || (W[3] == "max" && ParseInt(W[4], S.MaxRounds) && S.MaxRounds > 0));
  }
  if (verb == "if" && n == 2) {
    S.Kind = TStep::If;
    Opens = true;
    return ParseCondition(W[1], S.Condition);
  }
  if (verb == "on" && (n == 2 || n == 4)) {
    S.Kind = TStep::On;
    S.MaxRounds = DefaultMaxWaysBack;
    Opens = true;
    return ParseCondition(W[1], S.Condition) &&
           (n == 2 || (W[2] == "max" && ParseInt(W[3], S.MaxRounds) && S.MaxRounds > 0));
  }
  if (verb == "brake" && n == 4 && W[1] == "stop" && W[2] == "within") {
    S.Kind = TStep::BrakeStop;
    return ParseNumber(W[3], S.Metres) && S.Metres > 0.0;
  }
  return false;
}

}  // namespace

bool ParseDriveSteps(const std::string& Text, std::vector<TStep>& Steps, std::string& Error) {
  Steps.clear();
  std::vector<std::vector<TStep>*> open{&Steps};
  std::istringstream in(Text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string text = line.substr(0, line.find('#'));
    std::istringstream words(text);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    if (w.size() == 1 && w[0] == "end") {
      if (open.size() == 1) {
        Error = "line " + std::to_string(number) + ": \"end\" without \"repeat\", \"if\" or \"on\"";
        return false;
      }
      open.pop_back();
      continue;
    }
    TStep s;
    s.Line = number;
    s.Text = line;
    bool opens = false;
    if (!ParseLine(w, s, opens)) {
      Error = "line " + std::to_string(number) + ": " + line;
      return false;
    }
    open.back()->push_back(std::move(s));
    if (opens) open.push_back(&open.back()->back().Inner);
  }
  if (open.size() != 1) {
    Error = "a \"repeat\", \"if\" or \"on\" without its \"end\"";
    return false;
  }
  return true;
}

bool ReadmeDriveScripts(const std::string& Readme, std::map<int32_t, std::vector<TStep>>& Scripts,
                        std::string& Error) {
  Scripts.clear();
  static const std::string Fence = "```drive-";
  size_t at = 0;
  while ((at = Readme.find(Fence, at)) != std::string::npos) {
    const size_t lineEnd = Readme.find('\n', at);
    const size_t close = Readme.find("\n```", lineEnd);
    int32_t type = 0;
    std::string typeText = Readme.substr(at + Fence.size(), lineEnd - at - Fence.size());
    if (!typeText.empty() && typeText.back() == '\r') typeText.pop_back();
    if (lineEnd == std::string::npos || close == std::string::npos || !ParseInt(typeText, type) || type <= 0) {
      Error = "a drive block that does not open or close: " + Readme.substr(at, 40);
      return false;
    }
    std::vector<TStep> steps;
    std::string error;
    if (!ParseDriveSteps(Readme.substr(lineEnd + 1, close - lineEnd), steps, error) ||
        !ResolveGauges(steps, type, error)) {
      Error = "drive-" + std::to_string(type) + ", " + error;
      return false;
    }
    if (!Scripts.emplace(type, std::move(steps)).second) {
      Error = "two drive blocks for " + std::to_string(type);
      return false;
    }
    at = close + 4;
  }
  return true;
}

namespace {

// The breaker pictures a trainee reads as tripped: the mark laid over a breaker whose handle stays
// on, and the handle down of each kind.
bool TrippedPicture(const std::string& File) {
  std::string name = File.substr(File.find_last_of("\\/") + 1);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* tripped : {"azv2c.bmp", "azv1a.bmp", "azv2a.bmp", "azv3a.bmp"})
    if (name == tripped) return true;
  return false;
}

// The last value Read takes from a line drawn while the cab part placed at (X, Y, Z) is the one
// placed (from its Position3D to the next place or object bracket); Missing when none.
template <class F>
double OfPart(const TCondition& C, const std::vector<std::string>& Frame, double Missing, F Read) {
  constexpr double Near = 1e-4;
  bool there = false;
  double value = Missing;
  for (const std::string& line : Frame) {
    double x = 0, y = 0, z = 0;
    if (std::sscanf(line.c_str(), "Position3D %lf %lf %lf", &x, &y, &z) == 3)
      there = std::fabs(x - C.PartX) < Near && std::fabs(y - C.PartY) < Near && std::fabs(z - C.PartZ) < Near;
    else if (line.rfind("BeginObj3D", 0) == 0 || line.rfind("EndObj3D", 0) == 0)
      there = false;
    else if (there)
      Read(line, value);
  }
  return value;
}

// The alpha the part placed at (X, Y, Z) is drawn with (its Color3D after the place); -1: none.
double PartAlpha(const TCondition& C, const std::vector<std::string>& Frame) {
  return OfPart(C, Frame, -1.0, [](const std::string& Line, double& Alpha) {
    unsigned colour = 0;
    int a = 0;
    if (std::sscanf(Line.c_str(), "Color3D %x %d", &colour, &a) == 2) Alpha = a;
  });
}

// The first number of the text drawn last starting at (X, Y), give or take 2 pixels; 1000: none.
double TextNumber(const TCondition& C, const std::vector<std::string>& Frame) {
  constexpr double Near = 2.0;
  double value = 1000.0;
  for (const std::string& line : Frame) {
    unsigned font = 0;
    double x = 0, y = 0;
    if (line.rfind("DrawText2D ", 0) != 0 || std::sscanf(line.c_str(), "DrawText2D %u %lf %lf", &font, &x, &y) != 3) continue;
    if (std::fabs(x - C.X) > Near || std::fabs(y - C.Y) > Near) continue;
    const size_t quote = line.find('"');
    value = 1000.0;
    for (size_t i = quote == std::string::npos ? line.size() : quote + 1; i < line.size(); ++i) {
      const bool sign = line[i] == '-' && i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1]));
      if (sign || std::isdigit(static_cast<unsigned char>(line[i]))) {
        value = std::strtod(line.c_str() + i, nullptr);
        break;
      }
    }
  }
  return value;
}

// The frame the model placed at (X, Y, Z) is drawn in (its DrawModel's second number); 1000: none.
double PartFrame(const TCondition& C, const std::vector<std::string>& Frame) {
  return OfPart(C, Frame, 1000.0, [](const std::string& Line, double& Frame) {
    unsigned model = 0;
    int f = 0;
    if (std::sscanf(Line.c_str(), "DrawModel %u %d", &model, &f) == 2) Frame = f;
  });
}

// The turn the part placed at (X, Y, Z) is drawn with about its axle (its RotateX after the
// place, or its RotateY for a needle tilted about Y); 1000: none.
double PartTurn(const TCondition& C, const std::vector<std::string>& Frame, bool AboutY = false) {
  const char* axis = AboutY ? "RotateY %lf" : "RotateX %lf";
  return OfPart(C, Frame, 1000.0, [axis](const std::string& Line, double& Turn) {
    double degrees = 0;
    if (std::sscanf(Line.c_str(), axis, &degrees) == 1) Turn = degrees;
  });
}

// What the dial a gauge@ condition found reads: the needle placed at its pivot, turned about X
// (or about Y after its tilt), read on the face's printed scale; 1000: not found or not drawn.
double GaugeReading(const TCondition& C, const std::vector<std::string>& Frame) {
  if (!C.Found) return 1000.0;
  const double turn = PartTurn(C, Frame, C.TurnsAboutY);
  return turn == 1000.0 ? 1000.0 : sample::DialReading(C.Scale, turn);
}

// The 2D pictures of a frame's draw log, in drawing order.
struct TPicture {
  unsigned Texture = 0;
  double X = 0, Y = 0, W = 0, H = 0, Angle = 0;
  int Alpha = 255;
  bool Covers(double PointX, double PointY) const { return PointX >= X && PointX < X + W && PointY >= Y && PointY < Y + H; }
};
std::vector<TPicture> Pictures2D(const std::vector<std::string>& Frame) {
  std::vector<TPicture> pictures;
  for (const std::string& line : Frame) {
    if (line.rfind("DrawTexture2D ", 0) != 0) continue;
    TPicture p;
    if (std::sscanf(line.c_str(), "DrawTexture2D %u %lf %lf %lf %lf %lf %d", &p.Texture, &p.X, &p.Y, &p.W, &p.H,
                    &p.Angle, &p.Alpha) >= 6)
      pictures.push_back(p);
  }
  return pictures;
}

std::string PictureName(const TPictureFiles& Pictures, unsigned Texture) {
  const auto file = Pictures.find(Texture);
  if (file == Pictures.end()) return "";
  std::string name = file->second.substr(file->second.find_last_of("\\/") + 1);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// The picture the cab lays over a page at night, its middle on the cursor.
bool NightPicture(const TPictureFiles& Pictures, unsigned Texture) { return PictureName(Pictures, Texture) == "dark.tga"; }

// How dark the night picture P leaves the point (X, Y): its shade there (the sample's own) at the
// alpha it is drawn with; 0 clear, 1 black.
double ShadeUnder(const TPicture& P, double X, double Y) {
  const double half = P.W / 2;
  if (half <= 0) return 0.0;
  return sample::NightShade(std::hypot(X - (P.X + half), Y - (P.Y + P.H / 2)) / half) * P.Alpha / 255.0;
}

}  // namespace

double ConditionValue(const TCondition& C, const TShown& Strip, const std::vector<std::string>& Frame,
                      const TPictureFiles& Pictures) {
  switch (C.What) {
    case TCondition::Speed:
      return Strip.SpeedKmh;
    case TCondition::Pipe:
      return Strip.PipeBar;
    case TCondition::Lit:
      return PartAlpha(C, Frame) > 127 ? 1.0 : 0.0;
    case TCondition::Number:
      return TextNumber(C, Frame);
    case TCondition::Stall:
    case TCondition::Still:
      return 0.0;  // the run's own counts (TPlayer)
    case TCondition::Turn:
      return PartTurn(C, Frame);
    case TCondition::Frame:
      return PartFrame(C, Frame);
    case TCondition::Gauge:
      return GaugeReading(C, Frame);
    case TCondition::Angle:
    case TCondition::Tripped:
      break;
  }
  // The picture drawn last over the point; at night one the darkness hides there is not seen, and
  // the darkness itself is no picture to read.
  double angle = 1000.0;
  unsigned last = 0;
  for (const TPicture& p : Pictures2D(Frame)) {
    if (!p.Covers(C.X, C.Y)) continue;
    if (NightPicture(Pictures, p.Texture)) {
      if (ShadeUnder(p, C.X, C.Y) > HiddenShade) angle = 1000.0, last = 0;
      continue;
    }
    angle = p.Angle, last = p.Texture;
  }
  if (C.What == TCondition::Angle) return angle;
  const auto file = Pictures.find(last);
  return file != Pictures.end() && TrippedPicture(file->second) ? 1.0 : 0.0;
}

bool HiddenByNight(const std::vector<std::string>& Frame, const TPictureFiles& Pictures, int32_t X, int32_t Y) {
  bool hidden = false;
  for (const TPicture& p : Pictures2D(Frame))
    if (p.Covers(X, Y) && NightPicture(Pictures, p.Texture)) hidden = ShadeUnder(p, X, Y) > HiddenShade;
  return hidden;
}

std::vector<std::pair<int32_t, int32_t>> BreakerMiddles(const std::vector<std::string>& Frame,
                                                        const TPictureFiles& Pictures) {
  std::vector<std::pair<int32_t, int32_t>> points;
  for (const TPicture& p : Pictures2D(Frame)) {
    const std::string name = PictureName(Pictures, p.Texture);
    if (name.rfind("azv", 0) != 0 || name.size() < 4 || name.substr(name.size() - 4) != ".bmp") continue;
    const std::pair<int32_t, int32_t> centre{static_cast<int32_t>(p.X + p.W / 2), static_cast<int32_t>(p.Y + p.H / 2)};
    if (std::find(points.begin(), points.end(), centre) == points.end()) points.push_back(centre);
  }
  return points;
}

std::vector<std::pair<int32_t, int32_t>> TrippedBreakers(const std::vector<std::string>& Frame,
                                                         const TPictureFiles& Pictures) {
  std::vector<std::pair<int32_t, int32_t>> points;
  for (const TPicture& p : Pictures2D(Frame)) {
    const auto file = Pictures.find(p.Texture);
    if (file == Pictures.end() || !TrippedPicture(file->second)) continue;
    const std::pair<int32_t, int32_t> centre{static_cast<int32_t>(p.X + p.W / 2), static_cast<int32_t>(p.Y + p.H / 2)};
    if (std::find(points.begin(), points.end(), centre) != points.end()) continue;
    // Only where the tripped picture is the one drawn last: a mark covered by another page's
    // picture is not seen.
    TCondition at;
    at.What = TCondition::Tripped;
    at.X = centre.first, at.Y = centre.second;
    if (ConditionValue(at, {}, Frame, Pictures) != 0.0) points.push_back(centre);
  }
  return points;
}

namespace {

// A face's printed name as a block writes it: the name before its comma (or whole), "_" for a space.
bool FaceNamed(const std::string& Printed, const std::string& Written) {
  std::string name = Written;
  std::replace(name.begin(), name.end(), '_', ' ');
  return Printed == name || Printed.substr(0, Printed.find(',')) == name;
}

bool ResolveIn(std::vector<TStep>& Steps, const std::vector<sample::TBoardItem>& Board, std::string& Error) {
  for (TStep& s : Steps) {
    TCondition& c = s.Condition;
    if (c.What == TCondition::Gauge) {
      const sample::TBoardItem* face = nullptr;
      for (const sample::TBoardItem& item : Board)
        if (!item.Text && item.Scale.PerUnit != 0 && FaceNamed(item.Name, c.Face)) face = &item;
      if (face == nullptr) {
        Error = "line " + std::to_string(s.Line) + ": no dial face printed \"" + c.Face + "\": " + s.Text;
        return false;
      }
      c.Found = true;
      c.Scale = face->Scale;
      c.TurnsAboutY = face->TurnsAboutY;
      c.PartX = face->Placed.X, c.PartY = face->Placed.Y, c.PartZ = face->Placed.Z;
    }
    if (!ResolveIn(s.Inner, Board, Error)) return false;
  }
  return true;
}

}  // namespace

bool ResolveGauges(std::vector<TStep>& Steps, int32_t LocomotiveType, std::string& Error) {
  return ResolveIn(Steps, sample::CabBoardItems(LocomotiveType), Error);
}

bool ConditionHolds(const TCondition& C, double V) {
  constexpr double Eps = 1e-6;
  if (C.Op == ">=") return V >= C.Value - Eps;
  if (C.Op == "<=") return V <= C.Value + Eps;
  if (C.Op == ">") return V > C.Value + Eps;
  if (C.Op == "<") return V < C.Value - Eps;
  if (C.Op == "==") return std::fabs(V - C.Value) <= Eps;
  return std::fabs(V - C.Value) > Eps;
}

void TStripTail::Update(const std::filesystem::path& StripsFolder) {
  if (File.empty()) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(StripsFolder, ec)) File = e.path();
    if (File.empty()) return;
  }
  std::ifstream in(File, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(Offset));
  std::string line;
  while (std::getline(in, line)) {
    if (in.eof() || line.empty() || line.back() != '\r') break;  // a row being written: read it next time
    Offset += line.size() + 1;
    if (Lines++ < 6) continue;  // the header
    const auto first = static_cast<unsigned char>(line[0]);
    if (first == 0xD0 || first == 0xCD) continue;  // the trailer
    // "Distance;Speed;EpkHold;AlsnLamp;Time;Pressure;Mark;SpeedLimit;", the distance in metres.
    double distance = 0, pressure = 0;
    int speed = 0, epk = 0, lamp = 0, mark = 0;
    char time[32] = {};
    if (std::sscanf(line.c_str(), "%lf;%d;%d;%d;%31[^;];%lf;%d;", &distance, &speed, &epk, &lamp, time, &pressure,
                    &mark) < 6)
      continue;
    Rows.push_back({distance, speed, pressure, std::atoi(time), epk, mark});
  }
}

std::vector<TStripRow> ReadStripRows(const std::filesystem::path& StripsFolder) {
  TStripTail tail;
  tail.Update(StripsFolder);
  return tail.Rows;
}

namespace {

// The headless program in a live run: its script lines go in on its descriptor 3, its frames come
// back on its descriptor 4.
class TLiveProgram {
 public:
  bool Start(const std::string& Program, const std::filesystem::path& Root, int Seed, int64_t MaxTicks,
             const std::string& Trip) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0) return false;
    if (pipe(fromChild) != 0) return false;
    Pid = fork();
    if (Pid < 0) return false;
    if (Pid == 0) {
      // Moved out of the way first: a pipe end may itself be 3 or 4.
      const int in = fcntl(toChild[0], F_DUPFD, 10), out = fcntl(fromChild[1], F_DUPFD, 10);
      if (chdir(Root.c_str()) != 0) _exit(126);
      const int log = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0 || log < 0 || dup2(in, 3) < 0 || dup2(out, 4) < 0 || dup2(log, 1) < 0 || dup2(log, 2) < 0)
        _exit(126);
      for (int fd = 5; fd < 1024; ++fd) close(fd);
      setenv("TESSAROTH_LIVE", "1", 1);
      setenv("TESSAROTH_SEED", std::to_string(Seed).c_str(), 1);
      setenv("TESSAROTH_TICKS", std::to_string(MaxTicks).c_str(), 1);
      if (Trip.empty())
        unsetenv("TESSAROTH_TRIP");
      else
        setenv("TESSAROTH_TRIP", Trip.c_str(), 1);
      unsetenv("TESSAROTH_REALTIME");
      unsetenv("TESSAROTH_WALL_CLOCK");
      unsetenv("TESSAROTH_SCRIPT");
      unsetenv("DISPLAY");
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      execl(Program.c_str(), Program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    In = fdopen(toChild[1], "w");
    Out = fdopen(fromChild[0], "r");
    return In != nullptr && Out != nullptr && ReadFrame();
  }

  // Sends the lines and runs up to tick Bound; false: the program ended.
  bool RunTo(int64_t Bound, const std::string& Lines, bool Look) {
    if (Ended) return false;
    std::fputs(Lines.c_str(), In);
    std::fprintf(In, "%s %lld\n", Look ? "look" : "run", static_cast<long long>(Bound));
    if (std::fflush(In) != 0) return Fail("the program stopped reading");
    return ReadFrame();
  }

  int Finish() {
    if (In != nullptr) std::fclose(In);
    In = nullptr;
    if (Out != nullptr) {
      char buffer[4096];
      while (std::fgets(buffer, sizeof buffer, Out) != nullptr) {
      }
      std::fclose(Out);
      Out = nullptr;
    }
    int status = 0;
    if (Pid > 0) waitpid(Pid, &status, 0);
    Pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  ~TLiveProgram() {
    if (Pid > 0) kill(Pid, SIGKILL);
    Finish();
  }

  std::vector<std::string> Frame;
  TPictureFiles Pictures;  // filled by a "pictures" line's answer
  std::vector<std::string> Errors;
  bool Ended = false;

 private:
  bool Fail(const std::string& Why) {
    Errors.push_back(Why);
    Ended = true;
    return false;
  }
  bool ReadFrame() {
    Frame.clear();
    char buffer[2048];
    while (std::fgets(buffer, sizeof buffer, Out) != nullptr) {
      std::string line(buffer);
      if (!line.empty() && line.back() == '\n') line.pop_back();
      if (line.rfind("end ", 0) == 0) return true;
      unsigned handle = 0;
      char file[1024] = {};
      if (line.rfind("error ", 0) == 0) Errors.push_back("the program refused a script line: " + line.substr(6));
      else if (std::sscanf(line.c_str(), "picture %u %1023[^\n]", &handle, file) == 2) Pictures[handle] = file;
      else if (Frame.size() < MaxFrameLines) Frame.push_back(std::move(line));
    }
    Ended = true;
    return false;
  }

  pid_t Pid = -1;
  std::FILE* In = nullptr;
  std::FILE* Out = nullptr;
};

// Plays the steps: timed steps only append script lines; the run is moved on and looked at where a
// condition or a distance is read, and, once a way back ("on") is armed, before every step and every
// half second of a wait.
class TPlayer {
 public:
  TPlayer(TLiveProgram& P, const std::filesystem::path& Root, int64_t MaxTicks, const TDriveOptions& O,
          TDriveResult& R)
      : Program(P), Strips(Root / "strips"), Limit(MaxTicks), Options(O), Pace(O.PaceSeed), Result(R) {}

  void Play(const std::vector<TStep>& Steps) {
    for (const TStep& s : Steps) {
      if (Program.Ended || Planned >= Limit) return;
      if (!WayBack()) return;
      PlayStep(s);
    }
  }

  // Runs what is planned; Frame: with the frame drawn at its end.
  bool Look(bool Frame) {
    std::string lines = Pending.str();
    Pending.str("");
    // Looked at this tick already (two conditions one after the other): what was seen stands, as
    // no tick runs, and no frame is drawn, until the next.
    if (lines.empty() && Planned == LookedAt && (!Frame || FrameSeen)) return !Program.Ended;
    // A frame asked for at a tick looked at without one: the program draws a frame only after a
    // tick has run, so one more runs (else the frame read would be empty).
    if (Frame && Planned == LookedAt) ++Planned;
    if (VigilancePeriod > 0)
      for (; NextVigilance <= Planned; NextVigilance += VigilancePeriod)
        lines += std::to_string(NextVigilance) + "-" + std::to_string(NextVigilance + VigilanceHoldTicks - 1) +
                 " key " + VigilanceKeys + "\n";
    Result.Script += lines;
    if (Frame && Program.Pictures.empty()) lines += "pictures\n";  // once, for tripped@
    Result.Ticks = std::min(Planned, Limit);
    const bool ran = Program.RunTo(std::min(Planned, Limit), lines, Frame);
    LookedAt = Planned;
    FrameSeen = Frame;
    Strip.Update(Strips);
    if (!Strip.Rows.empty()) {
      const TStripRow& last = Strip.Rows.back();
      Shown = {static_cast<double>(last.SpeedKmh), last.PipeBar, last.DistanceMetres};
    }
    if (Shown.SpeedKmh > HighSpeed) HighSpeed = Shown.SpeedKmh, HighAt = Planned;
    return ran;
  }

 private:
  struct THandler {
    const TStep* Step;
    int Held = 0;
  };

  // A time as the trainee takes it: stretched at the run's pace.
  int Paced(int Ticks) {
    if (Options.PaceSeed == 0 || Ticks <= 0) return Ticks;
    std::uniform_real_distribution<double> factor(Options.PaceLow, Options.PaceHigh);
    return std::max(1, static_cast<int>(std::lround(Ticks * factor(Pace))));
  }
  void Hold(const std::vector<std::string>& Keys, int Ticks) {
    Pending << Planned + 1 << "-" << Planned + Ticks << " key";
    for (const std::string& k : Keys) Pending << " " << k;
    Pending << "\n";
    Planned += Ticks;
  }
  static bool Drawn(const TCondition& C) {
    return C.What != TCondition::Speed && C.What != TCondition::Pipe && C.What != TCondition::Stall &&
           C.What != TCondition::Still;
  }
  // The cursor moved to (X, Y) and left there a moment, then the frame looked at: at night, how a
  // trainee sees a point of a dark page, by the light round the cursor.
  bool LookWithTheCursorAt(int32_t X, int32_t Y) {
    const int ticks = Paced(PointTicks);
    Pending << Planned + 1 << "-" << Planned + ticks << " mouse " << X << " " << Y << "\n";
    Planned += ticks;
    return Look(true);
  }
  bool Holds(const TCondition& C) {
    if ((C.What == TCondition::Angle || C.What == TCondition::Tripped) &&
        HiddenByNight(Program.Frame, Program.Pictures, C.X, C.Y))
      LookWithTheCursorAt(C.X, C.Y);
    if (C.What == TCondition::Stall) return ConditionHolds(C, static_cast<double>(Planned - HighAt) / TicksPerSecond);
    if (C.What == TCondition::Still) {
      const auto count = Still.find(&C);
      return ConditionHolds(C, count == Still.end() ? 0.0 : count->second.Seconds);
    }
    return ConditionHolds(C, ConditionValue(C, Shown, Program.Frame, Program.Pictures));
  }
  // The speed's high counted afresh from now (stall), and the needles' standing (still).
  void RestartStall() {
    HighSpeed = Shown.SpeedKmh, HighAt = Planned;
    Still.clear();
  }
  // As a press ends (its keys still held at the tick looked at), each armed way back that watches
  // a needle standing looks at it: turned since the last press, its count starts over; else the
  // press's seconds are added.
  void WatchStill(int HeldTicks) {
    if (InWayBack) return;
    bool watched = false;
    for (const THandler& h : Handlers) watched = watched || h.Step->Condition.What == TCondition::Still;
    if (!watched || !Look(true)) return;
    for (const THandler& h : Handlers) {
      const TCondition& c = h.Step->Condition;
      if (c.What != TCondition::Still) continue;
      TStillCount& count = Still[&c];
      const double turn = PartTurn(c, Program.Frame);
      const bool moved = !count.Seen || std::fabs(turn - count.Turn) > MovedDegrees;
      count.Seconds = moved ? 0.0 : count.Seconds + static_cast<double>(HeldTicks) / TicksPerSecond;
      count.Turn = turn;
      count.Seen = true;
    }
  }
  void Missed(const TStep& S, const std::string& Why) {
    Result.Failures.push_back("line " + std::to_string(S.Line) + " \"" + S.Text + "\": " + Why + " (tick " +
                              std::to_string(Planned) + ", " + std::to_string(static_cast<int>(Shown.SpeedKmh)) +
                              " km/h)");
  }

  // The armed ways back looked at now; the steps of each that holds run. False: the run is over.
  bool WayBack() {
    if (Handlers.empty() || InWayBack) return !Program.Ended;
    bool frame = false;
    for (const THandler& h : Handlers) frame = frame || Drawn(h.Step->Condition);
    if (!Look(frame)) return false;
    for (THandler& h : Handlers) {
      if (h.Held > h.Step->MaxRounds || !Holds(h.Step->Condition)) continue;
      if (++h.Held > h.Step->MaxRounds) {
        // The run has failed; the steps go on without this way back, so that a run that looks at
        // what follows (an instructor's fault with no way back) still sees every step.
        Missed(*h.Step, "held more than " + std::to_string(h.Step->MaxRounds) + " times");
        continue;
      }
      ++Result.WaysBack;
      InWayBack = true;
      Play(h.Step->Inner);
      InWayBack = false;
      if (!Look(false)) return false;
      Result.WayBackEndRows.push_back(static_cast<int64_t>(Strip.Rows.size()));
      RestartStall();
    }
    return true;
  }

  // Nothing held for Ticks, the ways back looked at every half second.
  void Wait(int Ticks) {
    if (Handlers.empty() || InWayBack) {
      Planned += Ticks;
      return;
    }
    while (Ticks > 0 && !Program.Ended && Planned < Limit) {
      const int step = std::min(Ticks, LookEveryTicks);
      Planned += step;
      Ticks -= step;
      if (!WayBack()) return;
    }
  }

  void PlayStep(const TStep& S) {
    switch (S.Kind) {
      // A hold stays as written: it counts the positions a handle or a controller steps through,
      // which the guide names ("four steps", "to 8"), as a trainee watching them does.
      case TStep::Press:
        Hold(S.Keys, S.Ticks);
        WatchStill(S.Ticks);
        Wait(Paced(AfterPressTicks));
        return;
      case TStep::Click:
        Pending << Planned + 1 << "-" << Planned + S.Ticks << " mouse " << S.X << " " << S.Y << " " << S.Button << "\n";
        Planned += S.Ticks;
        Wait(Paced(AfterClickTicks));
        return;
      case TStep::ClickTripped: {
        if (!Look(true)) return;
        // At night the trainee passes the cursor over the page's breakers, each one the light
        // round it has not shown yet, and keeps those it shows tripped.
        std::vector<std::pair<int32_t, int32_t>> tripped = TrippedBreakers(Program.Frame, Program.Pictures);
        const auto all = BreakerMiddles(Program.Frame, Program.Pictures);
        std::vector<std::pair<int32_t, int32_t>> seen;
        for (const auto& [x, y] : all) {
          if (std::find(seen.begin(), seen.end(), std::pair{x, y}) != seen.end()) continue;
          if (HiddenByNight(Program.Frame, Program.Pictures, x, y) && !LookWithTheCursorAt(x, y)) return;
          for (const auto& b : all)
            if (!HiddenByNight(Program.Frame, Program.Pictures, b.first, b.second)) seen.push_back(b);
          for (const auto& t : TrippedBreakers(Program.Frame, Program.Pictures))
            if (std::find(tripped.begin(), tripped.end(), t) == tripped.end()) tripped.push_back(t);
        }
        for (const auto& [x, y] : tripped) {
          Pending << Planned + 1 << "-" << Planned + S.Ticks << " mouse " << x << " " << y << " " << S.Button << "\n";
          Planned += S.Ticks;
          Wait(Paced(AfterClickTicks));
        }
        return;
      }
      case TStep::Wait:
        Wait(Paced(S.Ticks));
        return;
      case TStep::Vigilance:
        VigilancePeriod = S.Ticks;
        NextVigilance = Planned + 1;
        VigilanceKeys.clear();
        for (const std::string& k : S.Keys) VigilanceKeys += (VigilanceKeys.empty() ? "" : " ") + k;
        return;
      case TStep::Until: {
        int64_t bound = Planned + S.Ticks;
        for (;;) {
          if (!Look(Drawn(S.Condition))) return;
          if (Holds(S.Condition)) return;
          if (Planned >= bound) {
            Missed(S, "not reached in time");
            return;
          }
          const int64_t before = Planned;
          Wait(LookEveryTicks);
          bound += Planned - before - LookEveryTicks;  // a way back's time does not count
        }
      }
      case TStep::Repeat:
        for (int round = 0;; ++round) {
          if (!Look(Drawn(S.Condition))) return;
          if (Holds(S.Condition)) return;
          if (round >= S.MaxRounds) {
            Missed(S, "not reached in " + std::to_string(S.MaxRounds) + " rounds");
            return;
          }
          const int waysBack = Result.WaysBack;
          Play(S.Inner);
          if (Program.Ended) return;
          if (Result.WaysBack != waysBack) round = -1;  // after a way back the train starts over
        }
      case TStep::If:
        if (!Look(Drawn(S.Condition))) return;
        if (Holds(S.Condition)) Play(S.Inner);
        return;
      case TStep::On:
        Handlers.push_back({&S});
        RestartStall();
        return;
      case TStep::BrakeStop:
        Handlers.clear();  // braking: a vented pipe only stops the train the sooner
        if (!Look(false)) return;
        Result.BrakeAtMetres = Shown.DistanceMetres;
        Result.BrakeAtSeconds = Strip.Rows.empty() ? -1 : Strip.Rows.back().Seconds;
        Result.BrakeAtKmh = static_cast<int>(Shown.SpeedKmh);
        Result.BrakeRow = static_cast<int64_t>(Strip.Rows.size());
        Result.BrakeWithinMetres = S.Metres;
        return;
      case TStep::Look:
        if (!Look(true)) return;
        Result.Looks.push_back({Planned, Shown, Program.Frame});
        return;
    }
  }

  TLiveProgram& Program;
  std::filesystem::path Strips;
  int64_t Limit;
  const TDriveOptions& Options;
  std::mt19937 Pace;
  TDriveResult& Result;
  std::ostringstream Pending;
  int64_t Planned = 0;  // the last tick the steps so far fill
  int VigilancePeriod = 0;
  int64_t NextVigilance = 0;
  std::string VigilanceKeys;
  TShown Shown;
  TStripTail Strip;
  std::vector<THandler> Handlers;
  bool InWayBack = false;
  int64_t LookedAt = -1;   // the tick of the last look
  double HighSpeed = 0.0;  // the highest speed since the stall count began, and its tick
  int64_t HighAt = 0;
  bool FrameSeen = false;  // and it drew a frame
  struct TStillCount {
    double Turn = 0.0;
    bool Seen = false;
    double Seconds = 0.0;
  };
  std::map<const TCondition*, TStillCount> Still;  // by the "on" step's condition
};

}  // namespace

TDriveResult DriveProgram(const std::vector<TStep>& Steps, const std::string& Program,
                          const std::filesystem::path& Root, int Seed, int64_t MaxTicks,
                          const TDriveOptions& Options) {
  TDriveResult r;
  // A program that ends early closes its end of the pipe: the write then fails instead of killing
  // the test.
  std::signal(SIGPIPE, SIG_IGN);
  TLiveProgram live;
  if (!live.Start(Program, Root, Seed, MaxTicks, Options.Trip)) {
    r.Failures.push_back("the program did not start a live run");
  } else {
    TPlayer player(live, Root, MaxTicks, Options, r);
    player.Play(Steps);
    if (!live.Ended) player.Look(false);  // the last steps' ticks
    if (live.Ended) r.Failures.push_back("the program ended before the steps did");
  }
  const int exit = live.Finish();
  if (exit != 0) r.Failures.push_back("the program exited with " + std::to_string(exit));
  for (const std::string& e : live.Errors) r.Failures.push_back(e);

  const std::vector<TStripRow> rows = ReadStripRows(Root / "strips");
  // The recorder writes a row only when something it records changes: at a steady speed the last
  // row may lie far behind the brake step. The brake's first row (the pipe falling) marks it.
  if (r.BrakeRow >= 0 && static_cast<size_t>(r.BrakeRow) < rows.size()) {
    r.BrakeAtMetres = rows[static_cast<size_t>(r.BrakeRow)].DistanceMetres;
    r.BrakeAtSeconds = rows[static_cast<size_t>(r.BrakeRow)].Seconds;
  }
  bool charged = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    const TStripRow& row = rows[i];
    r.TopKmh = std::max(r.TopKmh, row.SpeedKmh);
    if (i % 20 == 0) r.Profile += std::to_string(row.SpeedKmh) + " ";
    if (r.MovedAtSeconds < 0 && row.SpeedKmh > 0) r.MovedAtSeconds = row.Seconds;
    if (r.FortyAtSeconds < 0 && row.SpeedKmh >= 40) r.FortyAtSeconds = row.Seconds;
    charged = charged || row.PipeBar >= 4.5;
    if (charged && (r.BrakeAtSeconds < 0 || row.Seconds < r.BrakeAtSeconds) &&
        (r.LowestPipeBar < 0 || row.PipeBar < r.LowestPipeBar))
      r.LowestPipeBar = row.PipeBar;
    if (r.StoppedAtSeconds < 0 && r.BrakeAtSeconds >= 0 && row.Seconds >= r.BrakeAtSeconds &&
        row.DistanceMetres >= r.BrakeAtMetres && row.SpeedKmh == 0)
      r.StoppedAtSeconds = row.Seconds;
  }
  for (const int64_t row : r.WayBackEndRows) {
    if (row < 0 || static_cast<size_t>(row) >= rows.size()) continue;
    const int ended = rows[static_cast<size_t>(row)].Seconds;
    if (r.FortyAtSeconds < 0 || ended <= r.FortyAtSeconds)
      r.WayBackBeforeFortyEndedAtSeconds = std::max(r.WayBackBeforeFortyEndedAtSeconds, ended);
  }
  if (!rows.empty()) {
    r.FinalKmh = rows.back().SpeedKmh;
    r.StopAtMetres = rows.back().DistanceMetres;
  }
  return r;
}

}  // namespace sweep
