// make-sample-world FOLDER: writes the bundled sample world under FOLDER — Settings.ini (unless one
// is there already), the route "sample" (two tracks of 20 km with gradients, curves, two crossovers,
// AC and DC sections, signals and trackside objects), the traffic kinds, and every common model,
// picture, sound and the font that a run loads. Everything is drawn here, so nothing binary is kept in the sources.
//
// Texts of the data files are Windows-1251 with CR LF, as the simulator reads them. All data lies
// under one "Data" folder; the simulator finds "data\..." there as well, since path components
// match without regard to case.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "base/cp1251.h"
#include "tools/sample/cab_folders.h"
#include "tools/sample/chs4.h"
#include "tools/sample/chs8.h"
#include "tools/sample/instruments.h"
#include "tools/sample/m62.h"
#include "tools/sample/media.h"
#include "tools/sample/pages.h"
#include "tools/sample/route_signals.h"
#include "tools/sample/sheets.h"
#include "tools/sample/vl80t.h"
#include "tools/sample/vl80t_cab.h"
#include "tools/sample/vl82.h"
#include "tools/sample/vl82_pictures.h"
#include "tools/sample/vl82_sheets.h"
#include "tools/sample/world_objects.h"

namespace fs = std::filesystem;
using namespace sample;

namespace {

fs::path Root;

// A path as the data names it ("Data\loc\ls.dmd", "routes\sample\route1.trk") under the world.
fs::path P(std::string Path) {
  for (char& c : Path)
    if (c == '\\') c = '/';
  if (Path.rfind("data/", 0) == 0) Path.replace(0, 4, "Data");
  return Root / Path;
}

// A data text file: UTF-8 lines in, Windows-1251 with CR LF out.
void WriteLines(const std::string& Path, const std::vector<std::string>& Lines) {
  std::string out;
  for (const std::string& line : Lines) out += Utf8ToCp1251(line) + "\r\n";
  WriteFile(P(Path), out);
}

std::string Fmt(const char* Format, double A, double B = 0, double C = 0) {
  char buf[128];
  std::snprintf(buf, sizeof buf, Format, A, B, C);
  return buf;
}

constexpr double Pi = 3.14159265358979323846;
const Rgba White{255, 255, 255, 255}, Black{0, 0, 0, 255}, Red{220, 30, 30, 255},
    Yellow{250, 210, 40, 255}, Green{40, 190, 70, 255}, Grey{128, 128, 128, 255},
    DarkGrey{60, 60, 64, 255}, KeyBlue{0, 0, 255, 255}, KeyRed{255, 0, 0, 255};

// ------------------------------------------------------------------------------------------------
// The route: 400 segments of 50 m along track 1; track 2 runs 4.1 m to its left, segment by segment.

constexpr double SegmentLength = 50.0;
constexpr double TrackSpacing = 4.1;
constexpr int StartCoordinate = 100000;  // line coordinate of segment 1, metres

struct Stretch {
  double Length;    // m
  int Radius;       // m, 0 straight; the sign gives the side (+ right)
  double Gradient;  // per mille, + rising
};

// About 20 km: a station, a long falling grade with a curve, level and rising stretches with
// curves of 750 to 2000 m, and a second station under DC catenary.
const Stretch Plan[] = {
    {1500, 0, 0.0},   {600, 0, -8.0},   {700, 1000, -8.0}, {700, 0, -8.0},  {3000, 0, 0.0},
    {1500, -750, 5.0}, {2500, 0, 4.0},  {2000, 2000, 0.0}, {2500, 0, -6.0}, {1000, -500, 0.0},
    {2500, 0, 0.0},   {1500, 0, 0.0},
};

struct Vertex {
  double X, Y, Z;
};

struct Segment {
  Vertex A, B;
  std::string Radius = "0";
  int Catenary = 25;
  int Coordinate = 0;
  double Heading = 0;  // radians, +X = 0, +Y = pi/2
  double Pitch = 0;    // radians
};

struct Route {
  std::vector<Segment> Track1, Track2;  // index 0 is segment 1
  int Crossover12 = 0, Crossover21 = 0;  // segments marked "1-2" and "2-1"
  int PostCrossover12 = 0;               // a second "1-2", where a train taken to track 2 comes back
};

Route BuildRoute() {
  Route r;
  std::vector<Vertex> centre{{0, 0, 50.0}};
  std::vector<double> headings;
  std::vector<int> radii;
  double heading = 0;
  for (const Stretch& s : Plan) {
    const int n = static_cast<int>(std::lround(s.Length / SegmentLength));
    for (int i = 0; i < n; ++i) {
      const double turn = s.Radius != 0 ? -SegmentLength / s.Radius : 0.0;  // + radius turns right
      const double h = heading + turn / 2;  // the chord of the arc
      heading += turn;
      const Vertex& a = centre.back();
      centre.push_back({a.X + SegmentLength * std::cos(h), a.Y + SegmentLength * std::sin(h),
                        a.Z + SegmentLength * s.Gradient / 1000.0});
      headings.push_back(h);
      radii.push_back(s.Radius);
    }
  }
  const int count = static_cast<int>(headings.size());
  // Track 2 lies to the left along the bisector of neighbouring segments.
  std::vector<Vertex> left;
  for (int j = 0; j <= count; ++j) {
    const double h = j == 0 ? headings[0]
                     : j == count ? headings[count - 1]
                                  : (headings[j - 1] + headings[j]) / 2;
    const double stretch = j == 0 || j == count ? 1.0 : 1.0 / std::cos((headings[j] - headings[j - 1]) / 2);
    left.push_back({centre[j].X - TrackSpacing * stretch * std::sin(h),
                    centre[j].Y + TrackSpacing * stretch * std::cos(h), centre[j].Z});
  }
  r.Crossover12 = 24;
  r.Crossover21 = 27;
  // At the block post (the timetable's "Пост 106 км"), on the straight beyond the drives' reach: the
  // instructor's 1+2, switched off again after the train took the first crossover to track 2,
  // brings it back to track 1 here (switched on, it takes a train still on track 1 across).
  r.PostCrossover12 = 120;
  for (int i = 0; i < count; ++i) {
    Segment s1;
    s1.A = centre[i];
    s1.B = centre[i + 1];
    s1.Heading = headings[i];
    s1.Pitch = std::atan2(s1.B.Z - s1.A.Z, SegmentLength);
    s1.Radius = radii[i] == 0 ? "0" : std::to_string(radii[i]);
    const int seg = i + 1;
    if (seg == r.Crossover12 || seg == r.PostCrossover12) s1.Radius = "1-2";
    if (seg == r.Crossover21) s1.Radius = "2-1";
    // AC up to km 115, a neutral section, then DC to the end.
    s1.Catenary = seg <= 300 ? 25 : seg <= 302 ? 0 : 3;
    s1.Coordinate = StartCoordinate + static_cast<int>(i * SegmentLength);
    Segment s2 = s1;
    s2.A = left[i];
    s2.B = left[i + 1];
    r.Track1.push_back(s1);
    r.Track2.push_back(s2);
  }
  return r;
}

std::string Coord(double v) { return Fmt("%.3f", v); }

void WriteTrack(const std::string& Path, const std::vector<Segment>& Track) {
  std::vector<std::string> lines;
  const int n = static_cast<int>(Track.size());
  for (int i = 0; i < n; ++i) {
    const Segment& s = Track[i];
    const int prev = i == 0 ? -1 : i;
    const int next = i == n - 1 ? -2 : i + 2;
    lines.push_back(Coord(s.A.X) + "," + Coord(s.A.Y) + "," + Coord(s.A.Z) + "," + Coord(s.B.X) + "," +
                    Coord(s.B.Y) + "," + Coord(s.B.Z) + "," + std::to_string(prev) + "," +
                    std::to_string(next) + "," + s.Radius + "," + std::to_string(s.Catenary) + "," +
                    std::to_string(s.Coordinate) + ",");
  }
  WriteLines(Path, lines);
}

// route1.map: two lines per object.
struct MapWriter {
  std::vector<std::string> Lines;
  void Add(const std::string& Kind, double X, double Y, double Z, double RotX, double RotY, double RotZ,
           const std::string& Tag = "") {
    Lines.push_back(Kind + "," + Coord(X) + "," + Coord(Y) + "," + Coord(Z) + "," + Fmt("%.2f", RotX) +
                    "," + Fmt("%.2f", RotY) + "," + Fmt("%.2f", RotZ) + ",");
    Lines.push_back(Tag);
  }
  // An object at distance Along (m) into segment s, Side metres to the right of its direction.
  void AtSegment(const std::string& Kind, const Segment& s, double Along, double Side, double Lift = 0,
                 const std::string& Tag = "") {
    const double t = Along / SegmentLength;
    const double x = s.A.X + (s.B.X - s.A.X) * t, y = s.A.Y + (s.B.Y - s.A.Y) * t;
    const double z = s.A.Z + (s.B.Z - s.A.Z) * t;
    const double h = s.Heading;
    // Models are built along +Y; the world turns them by 90 - heading like the train.
    Add(Kind, x + Side * std::sin(h), y - Side * std::cos(h), z + Lift, -s.Pitch * 180 / Pi, 0,
        90 - h * 180 / Pi, Tag);
  }
};

void WriteRouteMap(const Route& r) {
  MapWriter map;
  const int n = static_cast<int>(r.Track1.size());
  for (int i = 0; i < n; ++i) {
    const Segment& s1 = r.Track1[i];
    const Segment& s2 = r.Track2[i];
    const int seg = i + 1;
    // The crossover's two turnouts replace the plain rails of their segments.
    const bool turnout12 = seg == r.Crossover12 || seg == r.PostCrossover12;
    map.AtSegment(turnout12 ? "1track1-2" : "rails", s1, SegmentLength / 2, 0);
    map.AtSegment(seg == r.Crossover21 ? "1track2-1" : "rails", s2, SegmentLength / 2, 0);
    if (s1.Catenary != 0) {
      map.AtSegment("wire_r", s1, SegmentLength / 2, 0);
      map.AtSegment("wire_l", s2, SegmentLength / 2, 0);
    }
    if (seg % 2 == 1) {
      map.AtSegment("mast", s1, 0, 3.2);
      map.AtSegment("mast", s2, 0, -3.2);
    }
    // Kilometre posts and pickets on the field side of track 1.
    const int metres = s1.Coordinate - StartCoordinate;
    if (metres % 1000 == 0) {
      map.AtSegment("stolbik", s1, 0, 4.0, 0, std::to_string(s1.Coordinate / 1000));
    } else if (metres % 100 == 0) {
      map.AtSegment("piket", s1, 0, 3.0, 0, std::to_string(metres % 1000 / 100));
    }
    if (seg % 5 == 3) {
      // Four squares of ground 100 m wide side by side across both tracks. The two inner ones
      // overlap by 2 m under track 1's ballast, so that no crack shows between them, and the right
      // ones lie 2 cm lower, so that the left one alone shows where they overlap (in one plane
      // the two would fight in depth). A wider overlap would be a strip of ground drawn twice all
      // along the line ahead.
      // Every other row 1 cm lower again, so that where two rows overlap one of them shows.
      const double row = seg / 5 % 2 == 1 ? -0.01 : 0.0;
      for (double side : {-149.0, -49.0, 49.0, 149.0})
        map.AtSegment("ground", s1, SegmentLength / 2, side, (side > 0 ? -0.62 : -0.6) + row);
      if (seg % 10 == 3) map.AtSegment("tree", s1, 20, seg % 20 == 3 ? 25 : -30);
    }
  }
  // Stations: platforms and houses at both ends.
  for (int seg : {14, 16, 18, 386, 388, 390}) map.AtSegment("platform", r.Track1[seg - 1], 25, 3.4);
  for (int seg : {12, 17, 22, 384, 392}) map.AtSegment("house", r.Track1[seg - 1], 10, 25);
  // A level crossing at km 108 with its boards.
  map.AtSegment("road_cross", r.Track1[160], 25, 0);
  map.AtSegment("road100", r.Track1[158], 0, 3.5);
  // The hot-box detector's board before the crossing, lit by the instructor's event.
  map.AtSegment("ukaz_ponab", r.Track1[156], 0, 3.5);
  map.AtSegment("plate_blue", r.Track1[120], 0, 3.5, 0, "120");
  WriteLines("routes\\sample\\route1.map", map.Lines);
}

// ------------------------------------------------------------------------------------------------
// Pictures.

Canvas LabelledPanel(int W, int H, Rgba Back, const std::string& Label, Rgba Ink) {
  Canvas c(W, H, Back);
  c.Frame(0, 0, W, H, std::max(1, W / 40), Ink);
  double size = H * 0.35;
  while (size > 6 && c.TextWidth(Label, size) > W * 0.9) size *= 0.9;
  c.TextCentred(W / 2.0, H / 2.0, Label, size, Ink);
  return c;
}

// A round dial with ticks and numbers, on a key-coloured background.
Canvas Dial(int Size, Rgba Background, double MaxValue, int Steps, const std::string& Unit,
            int LabelEvery = 1, double LabelSize = 0) {
  Canvas c(Size, Size, Background);
  const double r = Size / 2.0 - 2;
  c.FillCircle(Size / 2.0, Size / 2.0, r, White);
  c.Ring(Size / 2.0, Size / 2.0, r, Size / 30.0, Black);
  for (int i = 0; i <= Steps; ++i) {
    const double a = (225 - 270.0 * i / Steps) * Pi / 180;
    const double cx = Size / 2.0, cy = Size / 2.0;
    c.Line(cx + std::cos(a) * r * 0.8, cy - std::sin(a) * r * 0.8, cx + std::cos(a) * r * 0.95,
           cy - std::sin(a) * r * 0.95, Size / 60.0 + 1, Black);
    if (i % LabelEvery != 0) continue;
    const std::string v = Fmt(MaxValue / Steps * i == std::floor(MaxValue / Steps * i) ? "%.0f" : "%.1f",
                              MaxValue / Steps * i);
    c.TextCentred(cx + std::cos(a) * r * 0.62, cy - std::sin(a) * r * 0.62, v, LabelSize > 0 ? LabelSize : Size / 11.0,
                  Black);
  }
  c.TextCentred(Size / 2.0, Size * 0.72, Unit, Size / 12.0, DarkGrey);
  return c;
}

Canvas Lamp(int Size, Rgba Light) {
  Canvas c(Size, Size, Black);
  c.FillCircle(Size / 2.0, Size / 2.0, Size * 0.46, Light);
  c.FillCircle(Size * 0.4, Size * 0.38, Size * 0.12, White);
  return c;
}

// A breaker: a grey body with its lever up (on) or down (off).
Canvas Breaker(int W, int H, int Position, const std::string& Label) {
  Canvas c(W, H, Rgba{225, 225, 215, 255});
  c.Frame(0, 0, W, H, 2, DarkGrey);
  c.FillRect(W / 2 - W / 8, H / 5, W / 4, H * 3 / 5, DarkGrey);
  const int lever = Position == 0 ? H * 3 / 5 : Position == 1 ? H / 5 : H * 2 / 5;
  c.FillRect(W / 2 - W / 5, lever, W * 2 / 5, H / 5, Position == 1 ? Green : Red);
  c.TextCentred(W / 2.0, H - H / 10.0, Label, H / 8.0, Black);
  return c;
}

Canvas Flames(int Size, int Frame) {
  Canvas c(Size, Size, Rgba{0, 0, 0, 0});
  for (int k = 0; k < 9; ++k) {
    const double x = Size * (0.2 + 0.075 * k), h = Size * (0.45 + 0.35 * std::fabs(std::sin(k * 1.7 + Frame)));
    for (double y = 0; y < h; y += 1)
      c.FillCircle(x + std::sin(y / 9 + Frame + k) * 3, Size - y, (h - y) / h * Size * 0.07 + 1,
                   Rgba{255, static_cast<uint8_t>(200 * y / h), 20, static_cast<uint8_t>(200 - 150 * y / h)});
  }
  return c;
}

void WritePictures() {
  // The sky by time of day, drawn on the inside of the dome from the horizon (bottom) upwards.
  struct SkyLook {
    const char* File;
    Rgba Top, Horizon;
  } skies[] = {{"sky_night.bmp", {5, 8, 30, 255}, {25, 30, 70, 255}},
               {"sky_sunrise.bmp", {70, 110, 190, 255}, {250, 170, 90, 255}},
               {"sky_day.bmp", {60, 120, 220, 255}, {190, 215, 240, 255}},
               {"sky_sunset.bmp", {50, 50, 120, 255}, {240, 110, 70, 255}}};
  for (const SkyLook& s : skies) {
    Canvas c(256, 256, Black);
    c.VerticalGradient(s.Top, s.Horizon);
    if (std::string(s.File) == "sky_night.bmp") {
      uint32_t seed = 7;
      for (int k = 0; k < 120; ++k) {
        seed = seed * 1664525u + 1013904223u;
        c.FillCircle((seed >> 8) % 256, (seed >> 20) % 180, 0.8, White);
      }
    }
    c.SaveBmp(P(std::string("routes\\sample\\textures\\") + s.File));
  }
  // Signal lamps and route textures.
  Lamp(64, Red).SaveBmp(P("routes\\sample\\textures\\redlight.bmp"));
  Lamp(64, Yellow).SaveBmp(P("routes\\sample\\textures\\yellowlight.bmp"));
  Lamp(64, Green).SaveBmp(P("routes\\sample\\textures\\greenlight.bmp"));
  Lamp(64, White).SaveBmp(P("routes\\sample\\textures\\whitelight.bmp"));
  {
    Canvas c(64, 256, Rgba{120, 105, 90, 255});  // ballast with sleepers and two rails
    c.Speckle(18, 1);
    for (int y = 0; y < 256; y += 16) c.FillRect(4, y, 56, 7, Rgba{90, 70, 50, 255});
    c.FillRect(17, 0, 4, 256, Rgba{170, 170, 175, 255});
    c.FillRect(43, 0, 4, 256, Rgba{170, 170, 175, 255});
    c.SaveBmp(P("routes\\sample\\textures\\rails.bmp"));
  }
  {
    Canvas c(128, 128, Rgba{80, 130, 60, 255});
    c.Speckle(20, 2);
    c.SaveBmp(P("routes\\sample\\textures\\ground.bmp"));
  }
  {
    Canvas c(64, 64, Rgba{150, 150, 150, 255});
    c.Speckle(10, 3);
    c.SaveBmp(P("routes\\sample\\textures\\concrete.bmp"));
  }
  {
    Canvas c(128, 128, Rgba{200, 180, 150, 255});  // house walls with windows
    c.FillRect(0, 0, 128, 30, Rgba{150, 60, 50, 255});
    for (int x = 12; x < 128; x += 40) c.FillRect(x, 50, 20, 30, Rgba{60, 90, 130, 255});
    c.SaveBmp(P("routes\\sample\\textures\\house.bmp"));
  }
  {
    Canvas c(64, 128, Rgba{40, 110, 40, 255});
    c.Speckle(25, 4);
    c.FillRect(26, 96, 12, 32, Rgba{90, 60, 30, 255});
    c.SaveBmp(P("routes\\sample\\textures\\tree.bmp"));
  }
  {
    Canvas c(64, 64, DarkGrey);  // signal masts, heads and the contact wire
    c.FillRect(0, 48, 64, 16, Rgba{30, 30, 30, 255});
    c.SaveBmp(P("routes\\sample\\textures\\signal.bmp"));
  }
  LabelledPanel(64, 64, White, "0", Black).SaveBmp(P("routes\\sample\\textures\\plate.bmp"));
  LabelledPanel(128, 64, White, "Знак", Black).SaveBmp(P("routes\\sample\\textures\\board.bmp"));
  LabelledPanel(64, 64, Yellow, "!", Black).SaveBmp(P("routes\\sample\\textures\\flashing.bmp"));
  // The boards the instructor's events put by the line, each with its own look, so the instructor
  // and the trainee tell which one was set: the yellow slow-down board plain yellow, the others
  // lettered (the whistle board's "С" as on the line).
  const Rgba Blue{40, 80, 170, 255};
  const struct {
    const char* File;
    Rgba Back;
    const char* Label;
    Rgba Ink;
  } boards[] = {
      {"yellow_board.bmp", Yellow, "", Black},         {"nachalo_board.bmp", White, "Начало", Black},
      {"konec_board.bmp", White, "Конец", Black},      {"s_board.bmp", White, "С", Black},
      {"zaraza.bmp", White, "Карантин", Red},          {"prepTPdown.bmp", Blue, "Приготовиться", White},
      {"TPdown.bmp", Blue, "Опустить ТП", White},      {"TPup.bmp", Blue, "Поднять ТП", White},
  };
  for (const auto& b : boards)
    LabelledPanel(128, 64, b.Back, b.Label, b.Ink).SaveBmp(P(std::string("routes\\sample\\textures\\") + b.File));
  {
    Canvas c(64, 128, Rgba{240, 120, 20, 255});  // a worker's orange vest
    c.FillRect(16, 0, 32, 24, Rgba{230, 190, 160, 255});
    c.FillRect(8, 80, 48, 48, Rgba{40, 50, 80, 255});
    c.SaveBmp(P("routes\\sample\\textures\\worker.bmp"));
  }
  // The signalmen: a worker's vest with a yellow or a red flag held out.
  for (const auto& [file, flag] : {std::pair{"signalman_yellow.bmp", Yellow}, std::pair{"signalman_red.bmp", Red}}) {
    Canvas c(64, 128, Rgba{240, 120, 20, 255});
    c.FillRect(16, 0, 32, 24, Rgba{230, 190, 160, 255});
    c.FillRect(8, 80, 48, 48, Rgba{40, 50, 80, 255});
    c.FillRect(4, 28, 56, 40, flag);
    c.SaveBmp(P(std::string("routes\\sample\\textures\\") + file));
  }

  // Cars of the own and other trains: a body with windows and the type written on it; the strip
  // at the bottom of the picture colours the bogies.
  struct CarLook {
    const char* File;
    Rgba Body;
    const char* Label;
    bool Night;
  } cars[] = {{"plac.bmp", {40, 100, 60, 255}, "Плацкартный", false},
              {"plac_night.bmp", {20, 50, 30, 255}, "Плацкартный", true},
              {"cup.bmp", {30, 70, 140, 255}, "Купейный", false},
              {"cup_night.bmp", {15, 35, 70, 255}, "Купейный", true},
              {"er9.bmp", {200, 40, 40, 255}, "ЭР9", false},
              {"loco.bmp", {30, 110, 170, 255}, "ЧС", false},
              {"vl.bmp", {40, 130, 60, 255}, "ВЛ", false}};
  for (const CarLook& k : cars) {
    Canvas c(256, 128, k.Body);
    c.FillRect(0, 104, 256, 24, Rgba{25, 25, 25, 255});
    for (int x = 10; x < 250; x += 24)
      c.FillRect(x, 22, 16, 22, k.Night ? Rgba{250, 230, 140, 255} : Rgba{150, 190, 220, 255});
    c.FillRect(0, 60, 256, 4, Yellow);
    c.TextCentred(128, 82, k.Label, 20, White);
    c.SaveBmp(P(std::string("data\\traffic\\") + k.File));
  }

  // Common pictures of the pages and overlays.
  {
    // One cock: the plug and its handle along the pipe, on black (the load's colour key), so the
    // page shows the cock alone; the page turns the picture a quarter turn when it closes.
    Canvas c(128, 128, Rgba{0, 0, 0, 255});
    c.FillCircle(64, 64, 30, Rgba{110, 110, 110, 255});
    c.FillRect(6, 56, 116, 16, Red);
    c.FillCircle(64, 64, 10, Rgba{60, 60, 60, 255});
    c.SaveJpg(P("data\\loc\\kran.jpg"));
  }
  Breaker(40, 80, 0, "АЗВ").SaveBmp(P("Data\\loc\\azv1a.bmp"));
  Breaker(40, 80, 1, "АЗВ").SaveBmp(P("Data\\loc\\azv1b.bmp"));
  Breaker(40, 80, 0, "АЗВ").SaveBmp(P("Data\\loc\\azv2a.bmp"));
  Breaker(40, 80, 1, "АЗВ").SaveBmp(P("Data\\loc\\azv2b.bmp"));
  Breaker(40, 80, 2, "АЗВ").SaveBmp(P("Data\\loc\\azv2c.bmp"));
  Breaker(48, 64, 0, "А").SaveBmp(P("Data\\loc\\azv3a.bmp"));
  Breaker(48, 64, 1, "А").SaveBmp(P("Data\\loc\\azv3b.bmp"));
  {
    Canvas add(48, 48, KeyRed), del(48, 48, KeyRed);  // red is the colour key: transparent
    add.FillCircle(24, 24, 20, Green);
    add.TextCentred(24, 24, "+", 36, White);
    del.FillCircle(24, 24, 20, Rgba{200, 40, 40, 255});
    del.TextCentred(24, 24, "−", 36, White);
    add.SaveBmp(P("Data\\loc\\add_jumper.bmp"));
    del.SaveBmp(P("Data\\loc\\del_jumper.bmp"));
  }
  {
    Canvas c(256, 256, Rgba{110, 110, 110, 255});
    c.Speckle(40, 5);
    c.SaveBmp(P("Data\\loc\\smoke.bmp"));
  }
  {
    Canvas c(256, 256, Rgba{0, 0, 0, 255});  // night on the pages: a torch circle round the cursor
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const double a = NightShade(std::hypot(x - 127.5, y - 127.5) / 128.0);
        c.FillRect(x, y, 1, 1, Rgba{0, 0, 0, static_cast<uint8_t>(a * 255)});
      }
    c.SaveTga(P("Data\\loc\\dark.tga"));
  }
  {
    Canvas closed(48, 48, KeyBlue), open(48, 48, KeyBlue);  // blue is the colour key
    closed.FillCircle(24, 24, 20, Red);
    closed.FillRect(8, 20, 32, 8, White);
    open.FillCircle(24, 24, 20, Green);
    open.FillRect(20, 8, 8, 32, White);
    closed.SaveBmp(P("Data\\loc\\ventil0.bmp"));
    open.SaveBmp(P("Data\\loc\\ventil1.bmp"));
  }
  // The pages draw the pressure gauges at about 0.4: large digits, every second one, so that they
  // stand at least 10 pixels high there.
  Dial(320, KeyBlue, 10, 10, "кгс/см²", 2, 320 / 7.0).SaveBmp(P("Data\\loc\\manometr.bmp"));
  {
    Canvas c(320, 320, KeyBlue);
    c.Line(160, 160, 160, 30, 10, Black);
    c.FillCircle(160, 160, 15, Black);
    c.SaveBmp(P("Data\\loc\\manometr_str.bmp"));
  }
  {
    Canvas c(32, 80, Rgba{235, 235, 235, 255});
    c.FillRect(6, 16, 20, 60, Red);
    c.FillRect(10, 4, 12, 12, Black);
    c.SaveBmp(P("Data\\loc\\ognegas.bmp"));
  }
  {
    Canvas c(32, 48, KeyBlue);
    c.FillRect(4, 4, 24, 40, Rgba{70, 60, 55, 255});
    c.SaveBmp(P("Data\\loc\\kolodka.bmp"));
  }
  for (int f = 1; f <= 3; ++f) Flames(64, f).SaveTga(P("Data\\loc\\fire" + std::to_string(f) + ".tga"));
  {
    Canvas c(256, 256, Rgba{0, 0, 0, 0});  // rain streaks
    uint32_t seed = 11;
    for (int k = 0; k < 160; ++k) {
      seed = seed * 1664525u + 1013904223u;
      const double x = (seed >> 8) % 256, y = (seed >> 18) % 256;
      c.Line(x, y, x - 3, y + 14, 1.2, Rgba{200, 210, 230, 140});
    }
    c.SaveTga(P("Data\\rain.tga"));
  }
  {
    // The quit dialog: the question on top, "yes" in the lower-left quarter, "no" in the
    // lower-right one, as the clicks are read. Each answer's box is its whole quarter, so the
    // hover highlight, laid over the quarter, fills the box to its border and no further.
    Canvas c(400, 200, Rgba{235, 235, 225, 255});
    c.Frame(0, 100, 200, 100, 3, DarkGrey);
    c.Frame(200, 100, 200, 100, 3, DarkGrey);
    c.Frame(0, 0, 400, 200, 3, DarkGrey);
    c.TextCentred(200, 50, "Выйти из программы?", 26, Black);
    c.TextCentred(100, 150, "Да", 28, Black);
    c.TextCentred(300, 150, "Нет", 28, Black);
    c.SaveBmp(P("Data\\quit.bmp"));
  }
  {
    Canvas c(128, 64, Rgba{30, 30, 30, 255});  // locomotive signal unit with its lamps
    const Rgba lamps[] = {White, Rgba{230, 60, 60, 255}, Rgba{230, 120, 40, 255}, Yellow, Green};
    for (int k = 0; k < 5; ++k) c.FillCircle(16 + 24 * k, 28, 9, lamps[k]);
    c.TextCentred(64, 52, "ЛС", 12, White);
    c.SaveBmp(P("Data\\loc\\ls.bmp"));
  }
  LabelledPanel(64, 64, Rgba{60, 60, 60, 255}, "ТП", White).SaveBmp(P("Data\\loc\\2sls1.bmp"));
  for (const char* f : {"kolpara_el.bmp", "kolpara_tepl.bmp"}) {
    Canvas c(64, 64, Rgba{50, 45, 40, 255});
    c.Ring(32, 32, 28, 5, Rgba{150, 150, 150, 255});
    c.SaveBmp(P(std::string("Data\\loc\\") + f));
  }
}

// The per-locomotive versions of the shared cab instruments, for every model's folder.
void WriteCabInstruments(const std::string& Folder) {
  // The recorder's face is printed by WriteSharedInstruments, for the instrument the cab draws.
  {
    Canvas c(256, 128, Rgba{70, 70, 75, 255});
    c.Frame(0, 0, 256, 128, 3, Black);
    c.TextCentred(64, 64, "№ 254", 22, White);
    c.TextCentred(192, 64, "№ 395", 22, White);
    c.SaveBmp(P(Folder + "_254_395.bmp"));
  }
  LabelledPanel(128, 64, Rgba{90, 90, 95, 255}, "ЭПК", White).SaveBmp(P(Folder + "_epk.bmp"));

  Model m;
  m.BeginFrame("recorder");
  m.Box({0, 0, 0}, {0.3, 0.12, 0.3});
  m.Save(P(Folder + "_skor.dmd"));
  for (const char* name : {"_254pod.dmd", "_395pod.dmd", "_epk.dmd"}) {
    Model body;
    body.BeginFrame("body");
    body.Box({0, 0, 0}, {0.2, 0.2, 0.25});
    body.Save(P(Folder + name));
  }
  for (const char* name : {"_254ruk.dmd", "_395ruk.dmd"}) {
    Model handle;
    handle.BeginFrame("handle");
    handle.Box({0.12, 0, 0}, {0.25, 0.03, 0.03});
    handle.Box({0.25, 0, 0.03}, {0.04, 0.04, 0.08});
    handle.Save(P(Folder + name));
  }
}

// ------------------------------------------------------------------------------------------------
// Models.

void SaveBox(const std::string& Path, Vec3 Centre, Vec3 Size, int Frames = 1) {
  Model m;
  for (int f = 0; f < Frames; ++f) {
    m.BeginFrame("frame" + std::to_string(f));
    m.Box(Centre, Size);
  }
  m.Save(P(Path));
}

// A car 25 m long along +Y, origin at rail level in its middle: body, roof and two bogies (the
// bogies take the dark strip at the bottom of the picture).
void SaveCar(const std::string& Path, double Length) {
  Model m;
  m.BeginFrame("car");
  m.Box({0, 0, 2.8}, {3.1, Length - 0.5, 3.2}, 0, 1, 0.2, 1);
  m.Box({0, 0, 4.55}, {2.7, Length - 1.0, 0.3}, 0, 1, 0.2, 0.4);
  for (double y : {-Length / 2 + 3.0, Length / 2 - 3.0}) m.Box({0, y, 0.7}, {2.6, 3.2, 1.0}, 0, 1, 0, 0.15);
  m.Save(P(Path));
}

void WriteModels() {
  const std::string rm = "routes\\sample\\models\\";
  {
    // The sky: a closed drum round the viewer, seen from inside; v runs from the horizon colour
    // (kept clear of the picture's edge, also on the floor far below) to the top (1).
    Model m;
    m.BeginFrame("sky");
    const int sides = 24;
    const double r = 900, bottom = -600, top = 450;
    for (int k = 0; k < sides; ++k) {
      const double a0 = 2 * Pi * k / sides, a1 = 2 * Pi * (k + 1) / sides;
      const Vec3 p0{r * std::cos(a0), r * std::sin(a0), 0}, p1{r * std::cos(a1), r * std::sin(a1), 0};
      const double u0 = static_cast<double>(k) / sides, u1 = static_cast<double>(k + 1) / sides;
      m.Quad({p1.X, p1.Y, bottom}, {p0.X, p0.Y, bottom}, {p0.X, p0.Y, 0}, {p1.X, p1.Y, 0}, u1, 0.03, u0, 0.04);
      m.Quad({p1.X, p1.Y, 0}, {p0.X, p0.Y, 0}, {p0.X, p0.Y, top}, {p1.X, p1.Y, top}, u1, 0.04, u0, 0.85);
      m.Quad({p1.X, p1.Y, top}, {p0.X, p0.Y, top}, {0, 0, top + 150}, {0, 0, top + 150}, u1, 0.85, u0, 1);
      m.Quad({p0.X, p0.Y, bottom}, {p1.X, p1.Y, bottom}, {0, 0, bottom}, {0, 0, bottom}, u0, 0.03, u1, 0.04);
    }
    m.Save(P(rm + "sky.dmd"));
  }
  {
    Model m;  // signal lamp lens facing the train (towards -Y)
    m.BeginFrame("lamp");
    m.Quad({-0.12, -0.05, -0.12}, {0.12, -0.05, -0.12}, {0.12, -0.05, 0.12}, {-0.12, -0.05, 0.12});
    m.Save(P(rm + "siglight.dmd"));
  }
  {
    Model m;  // ballast and rails of one 50 m segment
    m.BeginFrame("rails");
    m.Box({0, 0, -0.25}, {3.2, 50.05, 0.5}, 0, 1, 0, 8);
    m.Save(P(rm + "rails.dmd"));
  }
  {
    // A crossover: frame 0 the straight road, frame 1 with the diverging rails set.
    Model m;
    for (int f = 0; f < 2; ++f) {
      m.BeginFrame("turnout" + std::to_string(f));
      m.Box({0, 0, -0.25}, {3.2, 50.05, 0.5}, 0, 1, 0, 8);
      if (f == 1) m.Box({1.0, 0, 0.02}, {0.15, 50, 0.1}, 0.3, 0.35, 0, 1);
    }
    m.Save(P(rm + "turnout.dmd"));
  }
  {
    Model m;
    // 250 m of line and 2 m more at either end: the squares of one side overlap their neighbours
    // along the line, so no crack of sky shows between them (where the line bends, the outer side
    // of a joint opens a little). The picture keeps its phase: the overlaps show the same texels.
    m.BeginFrame("ground");
    m.Quad({-50, -127, 0}, {50, -127, 0}, {50, 127, 0}, {-50, 127, 0}, 0, -0.2, 10, 25.2);
    m.Save(P(rm + "ground.dmd"));
  }
  SaveBox(rm + "wire.dmd", {0, 0, 6.3}, {0.03, 50.05, 0.03});
  {
    Model m;  // mast with its bracket over the track
    m.BeginFrame("mast");
    m.Box({0, 0, 4.0}, {0.35, 0.35, 8.0});
    m.Box({-1.6, 0, 7.0}, {3.4, 0.1, 0.1});
    m.Save(P(rm + "mast.dmd"));
  }
  {
    // A catenary mast leaning towards the line, standing where an ordinary mast stands (3.2 m to
    // the right of the track the object is placed on), its arm over the track.
    Model m;
    m.BeginFrame("leaning mast");
    for (int k = 0; k < 8; ++k) m.Box({3.2 - 0.08 * k, 0, 0.5 + k}, {0.35, 0.35, 1.0});
    m.Box({1.6, 0, 7.3}, {2.9, 0.1, 0.1});
    m.Save(P(rm + "mast_leaning.dmd"));
  }
  SaveBox(rm + "stolbik.dmd", {0, 0, 0.9}, {0.2, 0.2, 1.8});
  SaveBox(rm + "piket.dmd", {0, 0, 0.25}, {0.12, 0.12, 0.5});
  SaveBox(rm + "platform.dmd", {0, 0, 0.55}, {5.0, 50.0, 1.1});
  SaveBox(rm + "house.dmd", {0, 0, 3.5}, {10.0, 16.0, 7.0});
  SaveBox(rm + "tree.dmd", {0, 0, 5.0}, {3.0, 3.0, 10.0});
  for (const char* which : {"enter", "exit", "line", "pred"}) {
    Model s;  // signal mast: a pole and a head at lamp height
    s.BeginFrame(which);
    s.Box({0, 0, 3.0}, {0.2, 0.2, 6.0});
    s.Box({0, 0, 5.3}, {0.5, 0.3, std::string(which) == "exit" ? 1.2 : 2.2});
    s.Save(P(rm + "signal_" + which + ".dmd"));
  }
  SaveBox(rm + "plate.dmd", {0, -0.02, 0}, {0.3, 0.02, 0.3});
  SaveBox(rm + "flashing.dmd", {0, 0, 0.3}, {0.4, 0.4, 0.4}, 9);
  SaveBox(rm + "board.dmd", {0, 0, 1.8}, {1.0, 0.1, 0.8});
  SaveBox(rm + "board2.dmd", {0, 0, 1.8}, {1.0, 0.1, 0.8}, 2);
  SaveBox(rm + "worker.dmd", {0, 0, 0.9}, {0.5, 0.4, 1.8}, 2);
  SaveBox(rm + "signalist.dmd", {0, 0, 0.9}, {0.5, 0.4, 1.8}, 9);
  SaveBox(rm + "defect.dmd", {0, 0, 0.1}, {2.0, 3.0, 0.2});
  SaveBox(rm + "road.dmd", {0, 0, 0.05}, {30.0, 6.0, 0.1}, 2);
  SaveCar(rm + "prep_wagon.dmd", 25);

  const std::string tm = "data\\traffic\\";
  SaveCar(tm + "wagon.dmd", 25);
  SaveCar(tm + "er9.dmd", 21);
  SaveCar(tm + "loco.dmd", 17);

  // Common models of the cab instruments and running gear.
  const std::string dl = "Data\\loc\\";
  SaveBox(dl + "strelka_skor.dmd", {0, 0, 0.05}, {0.008, 0.004, 0.1});
  SaveBox(dl + "strelka_skor_time.dmd", {0, 0, 0.03}, {0.006, 0.004, 0.06});
  SaveBox(dl + "pisec1.dmd", {0, 0, 0}, {0.004, 0.004, 0.03});
  SaveBox(dl + "pisec2.dmd", {0, 0, 0}, {0.004, 0.004, 0.03});
  SaveBox(dl + "skor_privod1.dmd", {0, 0, 0}, {0.03, 0.03, 0.03});
  SaveBox(dl + "skor_privod2.dmd", {0, 0, 0}, {0.03, 0.03, 0.03});
  SaveBox(dl + "ls.dmd", {0, 0, 0}, {0.25, 0.08, 0.12});
  for (const char* lamp : {"ls_b.dmd", "ls_k.dmd", "ls_kzh.dmd", "ls_zh.dmd", "ls_z.dmd"})
    SaveBox(dl + lamp, {0, -0.045, 0}, {0.035, 0.01, 0.035});
  SaveBox(dl + "raz_kran.dmd", {0.05, 0, 0}, {0.1, 0.015, 0.015});
  SaveBox(dl + "tp_podstavka.dmd", {0, 0, 0.1}, {1.6, 1.2, 0.2});
  SaveBox(dl + "tp_ski.dmd", {0, 0, 0}, {2.0, 0.15, 0.05});
  for (const char* part : {"tp_lever1bot.dmd", "tp_lever1top.dmd", "tp_lever2bot.dmd", "tp_lever2top.dmd",
                           "l13u_lever1bot.dmd", "l13u_lever1top.dmd", "l13u_lever2bot.dmd",
                           "l13u_lever2top.dmd"})
    SaveBox(dl + part, {0, 0, 0.55}, {0.06, 0.06, 1.1});
  SaveBox(dl + "l13u_podstavka.dmd", {0, 0, 0.1}, {1.4, 1.0, 0.2});
  SaveBox(dl + "l13u_ski.dmd", {0, 0, 0}, {1.9, 0.15, 0.05});
  for (const char* ws : {"kolpara_el.dmd", "kolpara_tepl.dmd"}) {
    Model m;
    m.BeginFrame("wheelset");
    m.Box({0, 0, 0.625}, {1.5, 0.15, 0.15});
    m.Box({-0.76, 0, 0.625}, {0.1, 1.25, 1.25});
    m.Box({0.76, 0, 0.625}, {0.1, 1.25, 1.25});
    m.Save(P(dl + ws));
  }
  SaveBox(dl + "kolodka.dmd", {0, 0, 0}, {0.1, 0.35, 0.08});
}

// ------------------------------------------------------------------------------------------------
// Kinds.

void WriteKinds() {
  std::vector<std::string> traffic = {
      "; kinds of the other trains' vehicles and of the own cars",
      "plac_wagon\twagon.dmd\tplac.bmp\tplac_night.bmp",
      "cup_wagon\twagon.dmd\tcup.bmp\tcup_night.bmp",
      "er9_gol\ter9.dmd\ter9.bmp",
      "er9_pric\ter9.dmd\ter9.bmp",
      "er9_hv\ter9.dmd\ter9.bmp",
  };
  for (const char* loco : {"chs4kvr", "chs8a", "chs8b"}) traffic.push_back(std::string(loco) + "\tloco.dmd\tloco.bmp");
  for (const char* loco : {"vl80t_a", "vl80t_b", "vl82a", "vl82b"}) traffic.push_back(std::string(loco) + "\tloco.dmd\tvl.bmp");
  WriteLines("data\\traffic\\traffic.ref", traffic);

  struct Kind {
    const char* Name;
    const char* Model;
    const char* Texture;
  };
  const Kind kinds[] = {
      {"rails", "rails", "rails"},         {"1track1-2", "turnout", "rails"},
      {"1track2-1", "turnout", "rails"},   {"wire_r", "wire", "signal"},
      {"wire_l", "wire", "signal"},        {"mast", "mast", "concrete"},
      {"ground", "ground", "ground"},      {"stolbik", "stolbik", "board"},
      {"piket", "piket", "board"},         {"platform", "platform", "concrete"},
      {"house", "house", "house"},         {"tree", "tree", "tree"},
      {"signal_enter", "signal_enter", "signal"}, {"signal_exit", "signal_exit", "signal"},
      {"signal_line", "signal_line", "signal"},   {"signal_pred", "signal_pred", "signal"},
      {"plate", "plate", "plate"},         {"flashing", "flashing", "flashing"},
      {"plate_blue", "board", "board"},    {"bad_track", "defect", "concrete"},
      {"bad_track2", "defect", "concrete"}, {"opk_curvedR", "mast_leaning", "concrete"},
      {"nachalo_board", "board", "nachalo_board"}, {"konec_board", "board", "konec_board"},
      {"yellow_board", "board", "yellow_board"}, {"s_board1", "board", "s_board"},
      {"s_board2", "board", "s_board"},    {"puteec", "worker", "worker"},
      {"prep_wagon", "prep_wagon", "board"}, {"prepTPdown", "board", "prepTPdown"},
      {"TPdown", "board", "TPdown"},       {"TPup", "board", "TPup"},
      {"zaraza", "board", "zaraza"},       {"signalistY", "worker", "signalman_yellow"},
      {"signalistR", "worker", "signalman_red"}, {"signalistStop", "signalist", "worker"},
      {"ukaz_ponab", "board2", "board"},   {"ks2", "board2", "board"},
      {"road100", "board2", "board"},      {"road_cross", "road", "concrete"},
  };
  std::vector<std::string> lines = {"; kinds of the route's objects: name, model, texture, night texture"};
  for (const Kind& k : kinds)
    lines.push_back(std::string(k.Name) + "\tmodels\\" + k.Model + ".dmd\ttextures\\" + k.Texture + ".bmp");
  WriteLines("routes\\sample\\objects.ref", lines);
}

// ------------------------------------------------------------------------------------------------
// Sounds: short synthetic tones, one per common slot.

void WriteSounds() {
  const std::string d = "Data\\sound\\";
  auto hiss = [&](const char* file, double seconds, double amp, double smooth, uint32_t seed) {
    Sound s;
    s.Noise(0, seconds, amp, smooth, seed);
    s.Save(P(d + file));
  };
  hiss("395_1.wav", 0.8, 0.5, 0.3, 1);
  hiss("395_2.wav", 1.0, 0.3, 0.5, 2);
  hiss("395_5.wav", 1.0, 0.6, 0.2, 3);
  hiss("395_vypusk.wav", 1.0, 0.7, 0.1, 4);
  hiss("395_vpusk.wav", 1.0, 0.4, 0.6, 5);
  hiss("brake_slipp.wav", 1.0, 0.3, 0.8, 6);
  {
    Sound s;  // safety-device whistle
    s.Tone(0, 1.0, 1760, 0.35, 3);
    s.Save(P(d + "epk_svistok.wav"));
  }
  {
    Sound s;  // flange squeal
    s.Tone(0, 1.0, 2637, 0.2, 2);
    s.Tone(0, 1.0, 2793, 0.1, 1);
    s.Save(P(d + "curve.wav"));
  }
  {
    Sound s;  // speedometer drive whine
    s.Tone(0, 1.0, 440, 0.15, 4);
    s.Save(P(d + "skorostemer.wav"));
  }
  {
    Sound s;  // rolling rumble
    s.Noise(0, 1.0, 0.5, 0.95, 7);
    s.Tone(0, 1.0, 55, 0.2, 3);
    s.Save(P(d + "ezda.wav"));
  }
  {
    Sound s;  // detonator bang
    s.Noise(0, 0.6, 0.9, 0.2, 8);
    s.Envelope(0, 0.6, 0.002, 0.08);
    s.Save(P(d + "Petarda.wav"));
  }
  {
    Sound s;  // wheel-flat thump
    s.Tone(0, 0.25, 70, 0.7, 3);
    s.Envelope(0, 0.25, 0.003, 0.05);
    s.Save(P(d + "Polzun.wav"));
  }
  {
    Sound s;  // rail-joint click
    s.Tone(0, 0.2, 120, 0.6, 4);
    s.Noise(0, 0.2, 0.3, 0.5, 9);
    s.Envelope(0, 0.2, 0.001, 0.03);
    s.Save(P(d + "Perestuk.wav"));
  }
  {
    Sound s;  // relay click
    s.Noise(0, 0.06, 0.8, 0.1, 10);
    s.Envelope(0, 0.06, 0.0005, 0.008);
    s.Save(P(d + "relay.wav"));
  }
  {
    Sound s;  // brake-shoe screech
    s.Tone(0, 1.0, 1980, 0.25, 2);
    s.Noise(0, 1.0, 0.15, 0.3, 11);
    s.Save(P(d + "brake_scr.wav"));
  }
}

// A Settings.ini the user has already edited is kept.
void WriteSettings() {
  if (fs::exists(P("Settings.ini"))) return;
  WriteLines("Settings.ini", {
                                 "LocomotiveType=523",
                                 "LocNum=001",
                                 "RoutePath=sample",
                                 "Route=1",
                                 "StartMeter=20",
                                 "WagonsAmount=12",
                                 "WagonsWithCondition=3",
                                 "BrakePressureOn100=33",
                                 "Adhesion=0.3",
                                 "CompoundPercent=0.5",
                                 "TMdensity=0.05",
                                 "WheelDiametr=1250",
                                 "ChargingPressure=5.0",
                                 "Hour=10",
                                 "Minute=0",
                                 "ScreenWidth=1024",
                                 "ScreenHeight=768",
                                 "ScreenFrequency=60",
                                 "FullScreen=0",
                                 "scenery=0",
                                 "SceneryName=",
                                 "student=Иванов",
                                 "IsWriteStrip=1",
                                 "NoAir=0",
                                 "WeakComputer=0",
                                 "SpeedometerWearFactor=0",
                                 "MultiPlayer=0",
                             });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-sample-world FOLDER\n";
    return 2;
  }
  Root = argv[1];
  try {
    const fs::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!LoadLabelFont(font)) {
      std::cerr << "make-sample-world: cannot read " << font << " (package fonts-dejavu-core)\n";
      return 1;
    }
    fs::create_directories(Root);
    WriteSettings();
    const Route route = BuildRoute();
    WriteTrack("routes\\sample\\route1.trk", route.Track1);
    WriteTrack("routes\\sample\\route2.trk", route.Track2);
    WriteRouteMap(route);
    WriteRouteSignals(Root);
    WriteSampleScenario(Root);
    WriteKinds();
    WritePictures();
    for (const char* loco : {"chs4", "chs4kvr", "chs8", "vl82", "vl80t", "m62"})
      WriteCabInstruments(std::string("Data\\") + loco + "\\001\\");
    WriteModels();
    WriteAnimatedObjects(Root);
    std::vector<TCabFolder> cabFolders;
    for (const TModelCabFolder& f : SampleCabFolders()) cabFolders.push_back(f.Cab);
    WriteSharedInstruments(Root, cabFolders);
    WriteSounds();
    WriteChs4Sheets(Root);
    WriteChs4Data(Root, "001");
    WriteChs4kvrSheets(Root);
    WriteChs4kvrData(Root, "001");
    WriteChs8Sheets(Root);
    WriteChs8Data(Root, "001");
    WriteVl80tSheets(Root);
    WriteVl80tCab(Root, "001");
    WriteVl82HandBrakePictures(Root);
    WriteVl82Sheets(Root);
    WriteVl82WheelPicture(Root);
    WriteVl82GovernorPictures(Root);
    WriteVl82(Root, "001");
    WriteVl80tData(Root);
    WriteM62(Root);
    fs::create_directories(P("Data"));
    fs::copy_file(font, P("Data\\font.dft"), fs::copy_options::overwrite_existing);
  } catch (const std::exception& e) {
    std::cerr << "make-sample-world: " << e.what() << "\n";
    return 1;
  }
  std::cout << "make-sample-world: the sample world is in " << Root.string() << "\n";
  return 0;
}
