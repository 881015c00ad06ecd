#include "tools/sample/cab_dials.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/sample/model_pages.h"

namespace sample {

namespace fs = std::filesystem;

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Radians = Pi / 180;

// The picture: the walls' steel in the top-left cell, the board in a band below, then the dials in
// cells of DialSide.
constexpr int AtlasSide = 2048, DialSide = 256, BoardTopRow = 256;
// The board quad: where SaveCabWalls puts it, across the cab.
constexpr double BoardX = 1.075, BoardLeft = 1.12, BoardRight = -0.45;
// A dial's face stands just behind the needle (and behind the sample needles' later frames, each
// shifted 0.01 further along X).
constexpr double FaceBehind = 0.014;

const Rgba Steel{150, 155, 160, 255}, BoardGrey{58, 60, 64, 255}, Face{240, 238, 228, 255}, Ink{20, 20, 24, 255},
    Rim{30, 30, 34, 255}, Socket{22, 22, 24, 255}, LabelInk{235, 235, 225, 255};

// The engine turns by -Degrees about each axis (draw3d_gl): the same turns on a point.
Vec3 TurnZ(Vec3 P, double Degrees) {
  const double a = -Degrees * Radians, c = std::cos(a), s = std::sin(a);
  return {P.X * c - P.Y * s, P.X * s + P.Y * c, P.Z};
}
Vec3 TurnY(Vec3 P, double Degrees) {
  const double a = -Degrees * Radians, c = std::cos(a), s = std::sin(a);
  return {P.X * c + P.Z * s, P.Y, -P.X * s + P.Z * c};
}

Vec3 TurnX(Vec3 P, double Degrees) {
  const double a = -Degrees * Radians, c = std::cos(a), s = std::sin(a);
  return {P.X, P.Y * c - P.Z * s, P.Y * s + P.Z * c};
}

// A point of the dial's face, Right and Up from the pivot as the driver sees it, in the model.
Vec3 FaceCorner(const TNeedlePlace& N, double Right, double Up) {
  const Vec3 p = N.TurnsAboutY ? TurnX({Right, FaceBehind, Up}, N.AngleX)
                               : TurnZ(TurnY({FaceBehind, -Right, Up}, N.AngleY), N.AngleZ);
  return {N.Pivot.X + p.X, N.Pivot.Y + p.Y, N.Pivot.Z + p.Z};
}

std::string ValueText(double V) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", std::round(V * 100) / 100);
  return buffer;
}

// A text's width at Size in the label font (a canvas's measure needs no canvas of any size).
double TextWidthAt(const std::string& Text, double Size) {
  static const Canvas probe(1, 1, Face);
  return probe.TextWidth(Text, Size);
}

}  // namespace

std::pair<double, double> DialDirection(const TDialScale& Scale, double Value) {
  // Turned by a about X the needle points along (0, sin a, cos a): +Y is the driver's left, so
  // rightwards on the picture is -sin a, and downwards -cos a.
  const double a = (Scale.Base - Scale.PerUnit * Value) * Radians;
  return {-std::sin(a), -std::cos(a)};
}

namespace {

bool Overlap(const TDialText& A, const TDialText& B, double Gap) {
  return std::abs(A.X - B.X) * 2 < A.Width + B.Width + 2 * Gap && std::abs(A.Y - B.Y) * 2 < A.Height + B.Height + 2 * Gap;
}

// The numbers at Size, every Every-th mark, each inside its mark, the one at zero (where a needle
// rests) beside its mark, away from the scale, so the needle does not hide it.
std::vector<TDialText> PlaceNumbers(const TDialScale& Scale, int Side, double FaceReach, double Size, int Every) {
  const double centre = Side / 2.0, tip = (Side / 2.0 - 1) / FaceReach, needleHalf = Side / 50.0;
  const int marks = Scale.Step > 0 ? static_cast<int>(std::floor((Scale.Max - Scale.Min) / Scale.Step + 1e-9)) : 0;
  std::vector<TDialText> numbers;
  for (int k = 0; k <= marks; k += Every) {
    const double v = Scale.Min + k * Scale.Step;
    const auto [dx, dy] = DialDirection(Scale, v);
    TDialText t{ValueText(v), 0, 0, 0, Size * 0.75, Size};
    t.Width = TextWidthAt(t.Text, Size);
    // Inside the long marks, the box's nearest side a little short of them.
    const double at = tip * 0.76 - std::abs(dx) * t.Width / 2 - std::abs(dy) * t.Height / 2;
    t.X = centre + dx * at, t.Y = centre + dy * at;
    if (std::abs(v) < 1e-9) {
      // Across the needle's line, towards lower values (or either way on a scale that starts there).
      const auto [ex, ey] = DialDirection(Scale, v - Scale.Step * 0.01);
      double px = ex - dx, py = ey - dy;
      const double n = std::hypot(px, py);
      if (n > 0) px /= n, py /= n;
      const double shift = std::abs(px) * t.Width / 2 + std::abs(py) * t.Height / 2 + needleHalf;
      t.X += px * shift, t.Y += py * shift;
    }
    numbers.push_back(t);
  }
  return numbers;
}

}  // namespace

TDialLayout DialLayout(const TDialScale& Scale, int Side, double FaceReach) {
  TDialLayout layout;
  const double centre = Side / 2.0, r = Side / 2.0 - 1;
  // The name and unit low in the middle, below the lowest numbers, where no needle goes, shrunk to
  // fit the face there.
  // Where the scale runs round past the bottom (a tap-position dial) and the marks would cross the
  // name there, the name goes just below the hub, inside the numbers.
  const double tip = r / FaceReach;
  const auto onMarks = [&](const TDialText& T) {
    for (double v = Scale.Min; Scale.Step > 0 && v <= Scale.Max + 1e-9; v += Scale.Step / 4)
      for (double along = 0.78; along <= 1.0; along += 0.02) {
        const auto [dx, dy] = DialDirection(Scale, v);
        if (std::abs(centre + dx * tip * along - T.X) * 2 < T.Width && std::abs(centre + dy * tip * along - T.Y) * 2 < T.Height)
          return true;
      }
    return false;
  };
  const auto name = [&](double At, double Room) {
    double size = Side * 0.12;
    while (size > Side * 0.07 && TextWidthAt(Scale.Name, size) > Room) size *= 0.92;
    return TDialText{Scale.Name, centre, centre + At, TextWidthAt(Scale.Name, size), size * 0.75, size};
  };
  layout.Name = name(r * 0.66, r * 1.2);
  if (onMarks(layout.Name)) layout.Name = name(r * 0.24, r * 0.8);
  // The largest numbers that stand clear of one another, of the name and of the rim; where even the
  // smallest do not, every other one.
  const double gap = Side / 100.0;
  for (int every = std::max(1, Scale.Numbered); every <= 64; every *= 2)
    for (double size = Side * 0.13; size >= Side * 0.075; size *= 0.92) {
      std::vector<TDialText> numbers = PlaceNumbers(Scale, Side, FaceReach, size, every);
      bool clear = true;
      for (size_t i = 0; i < numbers.size() && clear; ++i) {
        const TDialText& t = numbers[i];
        // Clear of the name, inside the face's rim and off the needles' hub.
        const double nearX = std::max(0.0, std::abs(t.X - centre) - t.Width / 2), nearY = std::max(0.0, std::abs(t.Y - centre) - t.Height / 2);
        clear = !Overlap(t, layout.Name, gap) &&
                std::hypot(std::abs(t.X - centre) + t.Width / 2, std::abs(t.Y - centre) + t.Height / 2) < r * 0.93 &&
                std::hypot(nearX, nearY) > Side * 0.07;
        for (size_t j = 0; j < i && clear; ++j) clear = !Overlap(t, numbers[j], gap);
      }
      if (clear) {
        layout.Numbers = std::move(numbers);
        layout.NumberedEvery = every;
        return layout;
      }
    }
  return layout;  // no room for numbers at all
}

Canvas DialFace(const TDialScale& Scale, int Side, double FaceReach) {
  Canvas c(Side, Side, BoardGrey);
  const double centre = Side / 2.0, r = Side / 2.0 - 1;
  c.FillCircle(centre, centre, r, Rim);
  c.FillCircle(centre, centre, r * 0.93, Face);
  const TDialLayout layout = DialLayout(Scale, Side, FaceReach);
  // The needle's tip reaches r / FaceReach: the marks end there, the numbers stand inside them.
  const double tip = r / FaceReach;
  const int marks = Scale.Step > 0 ? static_cast<int>(std::floor((Scale.Max - Scale.Min) / Scale.Step + 1e-9)) : 0;
  const int every = std::max(1, layout.NumberedEvery);
  for (int k = 0; k <= marks; ++k) {
    const double v = Scale.Min + k * Scale.Step;
    const auto [dx, dy] = DialDirection(Scale, v);
    const bool numbered = k % every == 0, half = every % 2 == 0 && k % (every / 2) == 0;
    const double inner = numbered ? tip * 0.8 : half ? tip * 0.85 : tip * 0.9;
    c.Line(centre + dx * inner, centre + dy * inner, centre + dx * tip, centre + dy * tip, numbered ? Side / 70.0 : Side / 120.0,
           Ink);
  }
  for (const TDialText& t : layout.Numbers) c.TextCentred(t.X, t.Y, t.Text, t.Size, Ink);
  // The arc along the marks.
  const int steps = 60;
  for (int k = 0; k < steps; ++k) {
    const double v0 = Scale.Min + (Scale.Max - Scale.Min) * k / steps, v1 = Scale.Min + (Scale.Max - Scale.Min) * (k + 1) / steps;
    const auto [x0, y0] = DialDirection(Scale, v0);
    const auto [x1, y1] = DialDirection(Scale, v1);
    c.Line(centre + x0 * tip, centre + y0 * tip, centre + x1 * tip, centre + y1 * tip, Side / 110.0, Ink);
  }
  c.TextCentred(layout.Name.X, layout.Name.Y, layout.Name.Text, layout.Name.Size, Ink);
  c.FillCircle(centre, centre, Side / 40.0, Ink);
  return c;
}

size_t AddDialFaces(Model& M, Canvas& Picture, int FirstRow, std::span<const TDial> Dials,
                    const std::function<Vec3(Vec3)>& ToModel) {
  const auto to = [&](Vec3 P) { return ToModel ? ToModel(P) : P; };
  const int side = Picture.Width(), perRow = side / DialSide;
  const auto u = [&](double Px) { return Px / side; };
  const auto v = [&](double Row) { return 1.0 - Row / Picture.Height(); };
  size_t k = 0;
  for (; k < Dials.size(); ++k) {
    const TDial& d = Dials[k];
    const int cx = static_cast<int>(k % perRow) * DialSide, cy = FirstRow + static_cast<int>(k / perRow) * DialSide;
    if (cy + DialSide > Picture.Height()) break;
    const Canvas face = DialFace(d.Scale, DialSide, d.Needle.FaceReach);
    for (int y = 0; y < DialSide; ++y)
      for (int x = 0; x < DialSide; ++x) Picture.FillRect(cx + x, cy + y, 1, 1, face.At(x, y));
    const double r = d.Needle.Reach * d.Needle.FaceReach;
    M.Quad(to(FaceCorner(d.Needle, -r, -r)), to(FaceCorner(d.Needle, r, -r)), to(FaceCorner(d.Needle, r, r)),
           to(FaceCorner(d.Needle, -r, r)), u(cx + 0.5), v(cy + DialSide - 0.5), u(cx + DialSide - 0.5), v(cy + 0.5));
  }
  return k;
}

namespace {

// A lamp's socket and the lines of its name on the board's band of the picture, pixels.
struct TLampLine {
  std::string Text;
  double X = 0, Y = 0;
};
struct TLampPlace {
  std::string Name;
  double X = 0, Y = 0, Radius = 0, Size = 0;
  std::vector<TLampLine> Lines;
};

double BoardPxPerMetre() { return AtlasSide / (BoardLeft - BoardRight); }

// Each lamp's socket behind it and its name below, seen from the eye (the board stands a little
// further than the lamps), each name as wide as the room to its neighbours allows. Measure: a
// canvas in the label font.
std::vector<TLampPlace> PlaceLamps(const TCabBoard& Board, const Canvas& Measure) {
  const double pxPerMetre = BoardPxPerMetre();
  // The dial numbers' size on the board, metres (DialFace: a 0.14 part of the face's side).
  double numberSize = 0;
  for (const TDial& d : Board.Dials) numberSize = std::max(numberSize, 0.14 * 2 * d.Needle.Reach * d.Needle.FaceReach);
  std::vector<TLampName> lamps(Board.Lamps.begin(), Board.Lamps.end());
  std::sort(lamps.begin(), lamps.end(), [](const TLampName& A, const TLampName& B) { return A.Lamp.Y > B.Lamp.Y; });
  std::vector<TLampPlace> places;
  bool lastLower = false;
  for (size_t k = 0; k < lamps.size(); ++k) {
    const TLampName& l = lamps[k];
    if (l.Lamp.X <= 0.1) continue;
    double room = 0.1;
    for (const TLampName& other : lamps)
      if (&other != &l && std::abs(other.Lamp.Z - l.Lamp.Z) < 0.03) room = std::min(room, std::abs(other.Lamp.Y - l.Lamp.Y));
    const double f = BoardX / l.Lamp.X;
    TLampPlace p{l.Name, (BoardLeft - l.Lamp.Y * f) * pxPerMetre, BoardTopRow + (Board.BoardTop - l.Lamp.Z * f) * pxPerMetre,
                 0.012 * pxPerMetre, 0, {}};
    // Never smaller than the dial numbers: where the name does not fit its room at that size, its
    // words go on two lines instead.
    const double least = numberSize * pxPerMetre, width = 0.95 * room * pxPerMetre;
    double size = 0.017 * pxPerMetre;
    while (size > least && Measure.TextWidth(l.Name, size) > width) size = std::max(least, size * 0.94);
    p.Size = size;
    // A single word wider than its room goes one line lower than its neighbour's, unless that
    // one went lower already: side by side the two would run into each other.
    const size_t gap = l.Name.find(' ');
    const bool wide = Measure.TextWidth(l.Name, size) > width;
    const double line = p.Y + p.Radius + size * 0.6, nextLine = line + size * 1.1;
    if (wide && gap != std::string::npos) {
      p.Lines = {{l.Name.substr(0, gap), p.X, line}, {l.Name.substr(gap + 1), p.X, nextLine}};
      lastLower = false;
    } else {
      const bool lower = wide && !lastLower;
      p.Lines = {{l.Name, p.X, lower ? nextLine : line}};
      lastLower = lower;
    }
    places.push_back(std::move(p));
  }
  return places;
}

}  // namespace

TBoardItem DialFaceItem(const TDial& Dial) {
  const double r = Dial.Needle.Reach * Dial.Needle.FaceReach;
  return {Dial.Scale.Name,
          {FaceCorner(Dial.Needle, -r, -r), FaceCorner(Dial.Needle, r, -r), FaceCorner(Dial.Needle, r, r),
           FaceCorner(Dial.Needle, -r, r)},
          false,
          Dial.Needle.Pivot,
          Dial.Scale,
          Dial.Needle.TurnsAboutY,
          Dial.Needle.FaceReach};
}

std::vector<TBoardItem> LampItems(const TCabBoard& Board) {
  const double pxPerMetre = BoardPxPerMetre();
  // A rectangle of the board's band, pixels, on the board's plane.
  const auto onBoard = [&](double X0, double Y0, double X1, double Y1) {
    const auto at = [&](double X, double Y) {
      return Vec3{BoardX, BoardLeft - X / pxPerMetre, Board.BoardTop - (Y - BoardTopRow) / pxPerMetre};
    };
    return std::array<Vec3, 4>{at(X0, Y1), at(X1, Y1), at(X1, Y0), at(X0, Y0)};
  };
  const Canvas measure(1, 1, BoardGrey);
  const Vec3 placed = Board.Dials.empty() ? Vec3{} : Board.Dials.front().Needle.Pivot;
  std::vector<TBoardItem> items;
  for (const TLampPlace& l : PlaceLamps(Board, measure)) {
    items.push_back({"лампа " + l.Name, onBoard(l.X - l.Radius, l.Y - l.Radius, l.X + l.Radius, l.Y + l.Radius), false, placed});
    for (const TLampLine& line : l.Lines) {
      // TextCentred's box: its width across, its cap height round the centre line.
      const double w = measure.TextWidth(line.Text, l.Size), h = l.Size * 0.75;
      items.push_back({line.Text, onBoard(line.X - w / 2, line.Y - h / 2, line.X + w / 2, line.Y + h / 2), true, placed});
    }
  }
  return items;
}

void SaveCabWallsWithDials(const fs::path& ModelFile, const fs::path& PictureFile, const TCabBoard& Board) {
  Canvas atlas(AtlasSide, AtlasSide, Steel);
  atlas.Speckle(20000, 57);
  const auto u = [](double Px) { return Px / AtlasSide; };
  const auto v = [](double Row) { return 1.0 - Row / AtlasSide; };  // v runs up from the bottom row

  Model m;
  m.BeginFrame("walls");
  // The walls: plain steel from the top-left cell, no lettering that would read mirrored.
  const double wu0 = u(8), wu1 = u(248), wv0 = v(248), wv1 = v(8);
  m.Quad({-1.2, 1.3, -1.5}, {-1.2, -1.3, -1.5}, {-1.2, -1.3, 1.2}, {-1.2, 1.3, 1.2}, wu0, wv0, wu1, wv1);
  m.Quad({-1.2, -1.3, -1.5}, {0.2, -1.3, -1.5}, {0.2, -1.3, 1.2}, {-1.2, -1.3, 1.2}, wu0, wv0, wu1, wv1);
  m.Quad({0.2, 1.3, -1.5}, {-1.2, 1.3, -1.5}, {-1.2, 1.3, 1.2}, {0.2, 1.3, 1.2}, wu0, wv0, wu1, wv1);

  // The board: a band of the picture as wide as the picture, as high as the board's shape asks.
  const double boardWidth = BoardLeft - BoardRight, boardHeight = Board.BoardTop - Board.BoardBottom;
  const int bandRows = static_cast<int>(std::lround(AtlasSide * boardHeight / boardWidth));
  atlas.FillRect(0, BoardTopRow, AtlasSide, bandRows, BoardGrey);
  for (const TLampPlace& l : PlaceLamps(Board, atlas)) {
    atlas.FillCircle(l.X, l.Y, l.Radius, Socket);
    atlas.Ring(l.X, l.Y, l.Radius, 3, Rgba{110, 112, 118, 255});
    for (const TLampLine& line : l.Lines) atlas.TextCentred(line.X, line.Y, line.Text, l.Size, LabelInk);
  }
  m.Quad({BoardX, BoardLeft, Board.BoardBottom}, {BoardX, BoardRight, Board.BoardBottom},
         {BoardX, BoardRight, Board.BoardTop}, {BoardX, BoardLeft, Board.BoardTop}, 0, v(BoardTopRow + bandRows), 1,
         v(BoardTopRow));

  AddDialFaces(m, atlas, BoardTopRow + bandRows + 8, Board.Dials);
  fs::create_directories(ModelFile.parent_path());
  m.Save(ModelFile);
  fs::create_directories(PictureFile.parent_path());
  SavePicture(atlas, PictureFile);
}

namespace {

// A plate's cell on the picture, pixels, and its size on the desk, metres: 2 cm across, 2.4 cm along.
constexpr int PlateCellW = 50, PlateCellH = 60;
constexpr double PlateHalfWidth = 0.01, PlateHalfDepth = 0.012;
const Rgba PlateGround{235, 235, 225, 255}, PlateInk{20, 20, 20, 255};

double PlateLetterSize(const Canvas& Measure, const std::string& Key) {
  double size = PlateCellH * 0.8;
  while (Measure.TextWidth(Key, size) > PlateCellW * 0.9) size *= 0.92;
  return size;
}

}  // namespace

std::string ControlKeyName(std::span<const TControlRow> Rows, int32_t Control, uint16_t SpaceKey) {
  for (const TControlRow& row : Rows)
    if (row.Id == Control && row.Key != 0)
      return row.Key == SpaceKey ? std::string("Пробел") : std::string(1, static_cast<char>(row.Key));
  return "";
}

void AddKeyPlates(Model& M, Canvas& Atlas, int FirstColumn, int FirstRow, std::span<const TKeyPlate> Plates,
                  const std::function<Vec3(Vec3)>& ToModel) {
  const double width = Atlas.Width(), height = Atlas.Height();
  const int perRow = (Atlas.Width() - FirstColumn) / PlateCellW;
  int k = 0;
  for (const TKeyPlate& p : Plates) {
    const int cx = FirstColumn + (k % perRow) * PlateCellW, cy = FirstRow + (k / perRow) * PlateCellH;
    ++k;
    Atlas.FillRect(cx + 1, cy + 1, PlateCellW - 2, PlateCellH - 2, PlateGround);
    Atlas.TextCentred(cx + PlateCellW / 2.0, cy + PlateCellH / 2.0, p.Key, PlateLetterSize(Atlas, p.Key), PlateInk);
    const double x = p.Centre.X, y = p.Centre.Y, z = p.Centre.Z;
    M.Quad(ToModel({x - PlateHalfDepth, y + PlateHalfWidth, z}), ToModel({x - PlateHalfDepth, y - PlateHalfWidth, z}),
           ToModel({x + PlateHalfDepth, y - PlateHalfWidth, z}), ToModel({x + PlateHalfDepth, y + PlateHalfWidth, z}),
           (cx + 1) / width, 1.0 - (cy + PlateCellH - 1) / height, (cx + PlateCellW - 1) / width, 1.0 - (cy + 1) / height);
  }
}

std::vector<TBoardItem> KeyPlateItems(std::span<const TKeyPlate> Plates, Vec3 Placed) {
  const Canvas measure(1, 1, PlateGround);
  std::vector<TBoardItem> items;
  for (const TKeyPlate& p : Plates) {
    const double size = PlateLetterSize(measure, p.Key);
    const double across = measure.TextWidth(p.Key, size) / PlateCellW * PlateHalfWidth,
                 along = 0.75 * size / PlateCellH * PlateHalfDepth;
    const Vec3& c = p.Centre;
    items.push_back({"клавиша " + p.Key,
                     {Vec3{c.X - along, c.Y + across, c.Z}, Vec3{c.X - along, c.Y - across, c.Z}, Vec3{c.X + along, c.Y - across, c.Z},
                      Vec3{c.X + along, c.Y + across, c.Z}},
                     true,
                     Placed});
  }
  return items;
}

}  // namespace sample
