#include "locos/vl82/vl82_breakers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "locos/vl82/vl82_load.h"

namespace {

// In registration order, section 1 then section 2 of each pair; kind 3 throughout. The cab
// panels' breakers start on unless their Random(10) draw is 0, the vestibule panel's start off.
constexpr TBreakerRow Vl82Breakers[] = {
    {2111, 2, 13, 169, 3, 0.69f, 10},     {2112, 3, 13, 169, 3, 0.69f, 10},
    {2121, 2, 59, 169, 3, 0.69f, 10},     {2122, 3, 59, 169, 3, 0.69f, 10},
    {2131, 2, 106, 169, 3, 0.69f, 10},    {2132, 3, 106, 169, 3, 0.69f, 10},
    {2141, 2, 154, 169, 3, 0.69f, 10},    {2142, 3, 154, 169, 3, 0.69f, 10},
    {2151, 2, 201, 169, 3, 0.69f, 10},    {2152, 3, 201, 169, 3, 0.69f, 10},
    {2171, 2, 297, 169, 3, 0.69f, 10},    {2172, 3, 297, 169, 3, 0.69f, 10},
    {2181, 2, 344, 169, 3, 0.69f, 10},    {2182, 3, 344, 169, 3, 0.69f, 10},
    {2191, 2, 394, 169, 3, 0.69f, 10},    {2192, 3, 394, 169, 3, 0.69f, 10},
    {21101, 2, 442, 169, 3, 0.69f, 10},   {21102, 3, 442, 169, 3, 0.69f, 10},
    {21111, 2, 490, 169, 3, 0.69f, 10},   {21112, 3, 490, 169, 3, 0.69f, 10},
    {21121, 2, 538, 169, 3, 0.69f, 10},   {21122, 3, 538, 169, 3, 0.69f, 10},
    {21131, 2, 585, 169, 3, 0.69f, 10},   {21132, 3, 585, 169, 3, 0.69f, 10},
    {21141, 2, 634, 169, 3, 0.69f, 10},   {21142, 3, 634, 169, 3, 0.69f, 10},
    {21161, 2, 731, 169, 3, 0.69f, 10},   {21162, 3, 731, 169, 3, 0.69f, 10},
    {21171, 2, 780, 169, 3, 0.69f, 10},   {21172, 3, 780, 169, 3, 0.69f, 10},
    {21181, 2, 828, 169, 3, 0.69f, 10},   {21182, 3, 828, 169, 3, 0.69f, 10},
    {21321, 4, 1798, 86, 3, 0.6f, 0},     {21322, 5, 1798, 86, 3, 0.6f, 0},
    {21311, 4, 1838, 86, 3, 0.6f, 0},     {21312, 5, 1838, 86, 3, 0.6f, 0},
    {21301, 4, 1878, 86, 3, 0.6f, 0},     {21302, 5, 1878, 86, 3, 0.6f, 0},
    {21291, 4, 1916, 86, 3, 0.6f, 0},     {21292, 5, 1916, 86, 3, 0.6f, 0},
    {21281, 4, 1954, 86, 3, 0.6f, 0},     {21282, 5, 1954, 86, 3, 0.6f, 0},
    {21271, 4, 1992, 86, 3, 0.6f, 0},     {21272, 5, 1992, 86, 3, 0.6f, 0},
};

// Breaks (kind 0) and earth faults (kind 2). 1222121 names no element: a break drawn on it
// changes no circuit.
constexpr TFaultRow Vl82Faults[] = {
    {11, 0},      {12, 0},      {1001, 0},    {1002, 0},    {34012, 0},   {22389, 0},
    {3401112, 0}, {3412728, 0}, {66165, 0},   {64163, 0},   {3413940, 0}, {6501, 0},
    {6502, 0},    {6901, 0},    {6902, 0},    {7301, 0},    {7302, 0},    {1312101, 0},
    {1312102, 0}, {1312301, 0}, {1312302, 0}, {1312601, 0}, {1312602, 0}, {133112, 0},
    {133212, 0},  {482134, 0},  {482234, 0},  {3182, 2},    {20801, 0},   {20802, 0},
    {2241718, 0}, {2241516, 0}, {84134, 0},   {84234, 0},   {82134, 0},   {82234, 0},
    {11701, 0},   {11702, 0},   {23012, 0},   {151931, 2},  {3184, 2},    {3185, 2},
    {152611, 2},  {152612, 2},  {3186, 2},    {12801, 0},   {12802, 0},   {340910, 0},
    {1221121, 0}, {1222121, 0}, {2231617, 0}, {1201119, 0}, {1202119, 0}, {2231819, 0},
    {26801, 0},   {26802, 0},   {20701, 0},   {20702, 0},   {46156, 0},   {46256, 0},
    {88112, 0},   {88212, 0},   {122112, 0},  {122212, 0},  {113112, 0},  {113212, 0},
    {1817111, 0}, {1817121, 0}, {1817211, 0}, {1817221, 0}, {264112, 0},  {264212, 0},
    {83112, 0},   {83212, 0},   {3175, 2},    {11, 2},      {12, 2},
};

// The wires of the section-1 page of each pair, in the order of its points.
constexpr const char* Pages23Wires =
    "150111 x2, 150121 x2, 150171 x2, 150181 x2, 150201 x2, 150211 x2, 150221 x2, 150231 x2, 150251 "
    "x2, 150261 x2, 150271 x2, 150301, 150311, 150331, 15261, 15271, 15361, 15501, 15921, 3193 x2, "
    "3194 x2, 3195 x2, 3196 x2, 3197 x2, 3199 x2, 31100 x2, 31101 x2, 31102 x2, 31103 x2, 31104 x2, "
    "31105 x2, 31106 x2, 31107 x2, 31108 x2, 31110 x2, 31111 x2, 31113 x2, 31114 x2, 15611 x2, 15621, "
    "151331 x2";
constexpr const char* Pages45Wires =
    "152731 x2, 152741 x2, 15841 x2, 15871 x2, 15371 x2, 151551 x2, 3198 x2, 3190 x2, 15731 x2, 3124 "
    "x2, 3116 x2, 15271 x2, 151791 x2, 151781 x2, 3126 x2, 152761 x2, 1581 x2, 3127 x2, 151701 x2, "
    "15281 x2, 15621 x2, 15641 x2, 999 x2, 151321 x2, 3162 x2, 151511 x2, 15771 x2, 15461 x2, 15231 "
    "x2, 151901 x2, 151911 x2, 3183 x2, 15141 x2, 152751 x2, 15361 x2, 15651 x2, 151621 x2, 3177 x2, "
    "151451 x2, 151471 x2, 151561 x2, 151631 x2, 15381 x2, 151481 x2, 31107 x2, 152111 x2, 15201 x2, "
    "15261 x2, 151281 x2, 151271 x2, 3147 x2";
constexpr const char* Pages67Wires =
    "1561 x2, 1581 x2, 151041 x2, 151091 x2, 151141 x2, 151901 x2, 151911 x2, 152301 x2, 152531 x2, "
    "152611 x2, 152621, 152671 x2, 3187 x2, 31101 x2, 31105 x2, 3110 x2, 3111 x2, 3112 x2, 3113 x2, "
    "3114 x2, 3119 x2, 3140 x2, 3142 x2, 3144 x2, 3146 x2, 3147 x2, 3149 x2, 3151 x2, 3153 x2, 3155 "
    "x2, 3157 x2, 3159 x2, 3163 x2, 3177 x2, 150391 x2";
constexpr const char* Pages89Wires =
    "15661 x2, 15681 x2, 15711 x2, 15751 x2, 15771 x2, 15791 x2, 15811 x2, 15871 x2, 151271 x2, "
    "151291 x2, 151321 x2, 151391 x2, 151361 x2, 151401 x2, 151611 x2, 151621 x2, 151671 x2, 151681 "
    "x2, 151691 x2, 152021 x2, 152031 x2, 152481 x2, 152491 x2, 152541 x2, 152631 x2, 152641 x2, "
    "152771 x2, 152791 x2, 15731 x2, 15951 x2, 15581 x2, 15461 x2, 312 x2, 313 x2, 318 x2, 319 x2, "
    "3121 x2, 3122 x2, 3123 x2, 3129 x2, 3130 x2, 3133 x2, 3139 x2, 3141 x2, 3143 x2, 3145 x2, 3148 "
    "x2, 3150 x2, 3152 x2, 3154 x2, 3156 x2, 3158 x2, 3160 x2, 3167 x2, 3168 x2, 3169 x2, 3170 x2, "
    "3190 x2, 31107 x2, 1551 x2, 1561 x2, 1581 x2, 1591 x2, 15101 x2, 15111 x2, 15141 x2, 15171 x2, "
    "15181 x2, 15231 x2, 15411 x2, 15431 x2";
constexpr const char* Pages1213Wires =
    "152731 x2, 152741 x2, 15641 x4, 15671 x2, 15371 x2, 151551 x2, 3196 x2, 3190 x2, 15751 x4, 15271 "
    "x2, 151791 x2, 151781 x2, 3126 x2, 152761 x2, 1581 x2, 3127 x2, 151701 x2, 15281 x2, 15621 x2, "
    "15231 x2, 152521 x2, 999 x2, 151321 x2, 3182 x2, 151511 x2, 15171 x4, 15461 x4, 151901, 151911, "
    "3183, 15141, 152751, 15361, 15651, 151621, 3177, 151451, 151471 x3, 151561, 151631, 15381, "
    "151481 x3, 151311 x3, 15191, 31107, 151381 x3, 152771, 15201 x3, 151331 x3, 151491 x3, 15261, "
    "151261, 151271, 3147, 151291 x3, 151401 x3, 1591 x2, 15101 x2, 15111 x2, 15441 x2, 15511 x2, "
    "15521 x2, 15661 x2, 15681 x2, 15711 x2, 15771 x2, 15841 x2, 15971 x2, 15981 x2, 151281 x2, "
    "151351 x2, 151411 x2, 151501 x2, 151581 x2, 151591 x2, 151601 x2, 151611 x2, 151661 x2, 151681 "
    "x2, 152481 x2, 152491 x2, 152641 x2";

// Pages 10 and 11 carry the train wires 31n, n = 1 to 114 but 112, two points each but the nine
// below, with the same ids on both pages.
std::string TrainWireStrip() {
  std::string out;
  for (int n = 1; n <= 114; ++n) {
    if (n == 112) continue;
    const bool single = (n >= 4 && n <= 9) || n == 18 || n == 37 || n == 38;
    out += (out.empty() ? "" : ", ") + std::string("31") + std::to_string(n) + (single ? "" : " x2");
  }
  return out;
}

const TVl82TerminalPair* Pairs() {
  static const std::string strip = TrainWireStrip();
  static const TVl82TerminalPair pairs[] = {
      {2, 187, 511, 639, 1064, Pages23Wires},   {4, 1218, 786, 1980, 1899, Pages45Wires},
      {6, 65, 1219, 1188, 1271, Pages67Wires},  {8, 21, 612, 1268, 1040, Pages89Wires},
      {10, 544, 19, 884, 1114, strip.c_str()}, {12, 19, 15, 1052, 1266, Pages1213Wires},
  };
  return pairs;
}
constexpr size_t PairCount = 6;

// "id" or "id xN" items separated by commas, expanded; an item that does not read is skipped.
std::vector<int32_t> WireList(std::string_view Text) {
  std::vector<int32_t> out;
  size_t i = 0;
  while (i < Text.size()) {
    const size_t comma = std::min(Text.find(',', i), Text.size());
    std::string_view item = Text.substr(i, comma - i);
    i = comma + 1;
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    const size_t x = item.find(" x");
    int32_t id = 0, n = 1;
    const std::string_view idText = item.substr(0, x);
    if (std::from_chars(idText.data(), idText.data() + idText.size(), id).ec != std::errc{}) continue;
    if (x != std::string_view::npos) {
      const std::string_view nText = item.substr(x + 2);
      if (std::from_chars(nText.data(), nText.data() + nText.size(), n).ec != std::errc{}) continue;
    }
    for (int32_t k = 0; k < std::clamp(n, 0, 16); ++k) out.push_back(id);
  }
  return out;
}

constexpr int TerminalRadius = 7;

// A rectangle a jumper point keeps clear of, borders included.
struct TClearBox {
  double X1, Y1, X2, Y2;
};

// What is clicked on either page of the pair besides its terminals: the controls and indicators at
// the largest picture each may show, and the breakers.
std::vector<TClearBox> Occupied(const TVl82TerminalPair& P) {
  std::vector<TClearBox> out;
  const auto onPair = [&](uint8_t Page) { return Page == P.Page || Page == P.Page + 1; };
  const auto add = [&](int16_t X, int16_t Y, TPictureBound B, float Scale) {
    out.push_back({double(X), double(Y), X + std::ceil(B.W * double(Scale)), Y + std::ceil(B.H * double(Scale))});
  };
  for (const TControlRow& c : Vl82Controls)
    if (onPair(c.Page)) add(c.X, c.Y, ControlPictureBound, c.Scale);
  for (const TIndicatorRow& i : Vl82Indicators)
    if (onPair(i.Page)) add(i.X, i.Y, IndicatorPictureBound, i.Scale);
  for (const TBreakerRow& b : Vl82Breakers)
    if (onPair(b.Page)) add(b.X, b.Y, BreakerBound, b.Scale);
  return out;
}

bool ClearOf(const std::vector<TClearBox>& Boxes, int X, int Y) {
  const int r = TerminalRadius;
  return std::none_of(Boxes.begin(), Boxes.end(), [&](const TClearBox& B) {
    return X + r >= B.X1 && X - r <= B.X2 && Y + r >= B.Y1 && Y - r <= B.Y2;
  });
}

// Count points on a grid inside the pair's range, row by row, at the widest pitch that holds them
// (at least 16 pixels, clear of a neighbour's 7-pixel radius), each clear of what else is clicked
// on the two pages; the same points on both pages.
std::vector<std::pair<int16_t, int16_t>> GridPoints(const TVl82TerminalPair& P, size_t Count) {
  const int w = P.X2 - P.X1, h = P.Y2 - P.Y1;
  const std::vector<TClearBox> occupied = Occupied(P);
  std::vector<std::pair<int16_t, int16_t>> out;
  for (int pitch = 96; pitch >= 16; --pitch) {
    out.clear();
    for (int y = P.Y1; y <= P.Y1 + h / pitch * pitch && out.size() < Count; y += pitch)
      for (int x = P.X1; x <= P.X1 + w / pitch * pitch && out.size() < Count; x += pitch)
        if (ClearOf(occupied, x, y)) out.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
    if (out.size() == Count) return out;
  }
  // Too many for the range even at the closest pitch: the rest share its last corner.
  while (out.size() < Count) out.push_back({P.X2, P.Y2});
  return out;
}

// A page of a pair, or part of it: its points from First on, Count of them.
struct TPageRun {
  size_t Pair;
  bool Section2;
  size_t First, Count;
};
// Pages 2, 3, then the first 85 of 12 and 13, pages 4 to 7 with the other 76 of 12 and 13 between
// 6 and 7, and last 10, 11, 8, 9.
constexpr TPageRun Runs[] = {
    {0, false, 0, 73}, {0, true, 0, 73},  {5, false, 0, 85}, {5, true, 0, 85},
    {1, false, 0, 102}, {1, true, 0, 102}, {2, false, 0, 69}, {5, false, 85, 76},
    {2, true, 0, 69},  {5, true, 85, 76}, {4, false, 0, 217}, {4, true, 0, 217},
    {3, false, 0, 142}, {3, true, 0, 142},
};

}  // namespace

std::span<const TBreakerRow> Vl82BreakerRows() { return Vl82Breakers; }

std::span<const TFaultRow> Vl82FaultRows() { return Vl82Faults; }

std::span<const TVl82TerminalPair> Vl82TerminalPairs() { return {Pairs(), PairCount}; }

int32_t Vl82Section2Wire(int32_t Wire) {
  const std::string text = std::to_string(Wire);
  if (Wire == 999 || text.rfind("31", 0) == 0 || text.back() != '1') return Wire;
  return Wire + 1;
}

std::vector<TTerminalRow> Vl82TerminalRows() {
  std::vector<TTerminalRow> out;
  for (const TPageRun& run : Runs) {
    const TVl82TerminalPair& pair = Pairs()[run.Pair];
    const std::vector<int32_t> wires = WireList(pair.Wires);
    const auto points = GridPoints(pair, wires.size());
    for (size_t k = run.First; k < run.First + run.Count && k < wires.size(); ++k) {
      const int32_t wire = run.Section2 ? Vl82Section2Wire(wires[k]) : wires[k];
      out.push_back({points[k].first, points[k].second, wire,
                     static_cast<uint8_t>(pair.Page + (run.Section2 ? 1 : 0)), 7});
    }
  }
  return out;
}

void Vl82LoadBreakers() { RegisterBreakers(Vl82Breakers); }

void Vl82LoadTerminals() {
  const std::vector<TTerminalRow> rows = Vl82TerminalRows();
  const TTerminalRun run = {nullptr, rows, nullptr};
  RegisterTerminals({&run, 1});
}

void Vl82RegisterFaults() { RegisterFaults(Vl82Faults); }
