#include "tools/sample/pages.h"

#include <algorithm>
#include <cmath>

namespace sample {

namespace {
constexpr int TitleX = 104, TitleY = 8;
constexpr double TitleSize = 22;
// The jumper tool's two buttons, which the cab draws at the top left of every page.
constexpr TPageBox JumperButtons{0, 0, TitleX - 4, 36};
// Label sizes inside a box, largest first; the last is the smallest that still reads.
constexpr double InsideSizes[] = {12, 11, 10, 9, 8};
constexpr double OutsideSize = 10, LineFactor = 1.2;
constexpr int OutsideWidth = 150, Pad = 3, Step = 5, Steps = 80, Shift = 10, Shifts = 16;
const Rgba Panel{96, 104, 98, 255}, PanelDark{70, 76, 72, 255}, Outline{250, 220, 40, 255},
    Ink{245, 245, 240, 255}, KeyBlue{0, 0, 255, 255}, Ground{40, 40, 44, 255},
    Backing{34, 36, 40, 255}, Cabinet{58, 62, 66, 255}, Fin{150, 155, 160, 255};

// A text measured without a picture (the width depends on the font only).
double Width(const std::string& Text, double Size) {
  static const Canvas measure(1, 1, Rgba{});
  return measure.TextWidth(Text, Size);
}

// The label's words in lines no wider than MaxWidth; empty when one word alone is wider and Strict.
std::vector<std::string> Wrap(const std::string& Text, double Size, double MaxWidth, bool Strict) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < Text.size()) {
    size_t end = Text.find(' ', at);
    if (end == std::string::npos) end = Text.size();
    const std::string word = Text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    if (Strict && Width(word, Size) > MaxWidth) return {};
    if (!lines.empty() && Width(lines.back() + " " + word, Size) <= MaxWidth)
      lines.back() += " " + word;
    else
      lines.push_back(word);
  }
  return lines;
}

TPageBox TextBox(int X, int Y, const std::vector<std::string>& Lines, double Size) {
  double w = 0;
  for (const std::string& l : Lines) w = std::max(w, Width(l, Size));
  return {X, Y, X + static_cast<int>(std::ceil(w)), Y + static_cast<int>(std::ceil(Lines.size() * Size * LineFactor))};
}

bool Contains(const TPageMark& Outer, const TPageMark& Inner) {
  return Outer.X1 <= Inner.X1 && Outer.Y1 <= Inner.Y1 && Outer.X2 >= Inner.X2 && Outer.Y2 >= Inner.Y2;
}

TPageBox Grown(const TPageBox& B, int By) { return {B.X1 - By, B.Y1 - By, B.X2 + By, B.Y2 + By}; }

// The label box is clear of the title, the covered areas, the labels placed so far and every other
// mark but those that hold the label's own mark (a door around its items), and inside the page.
bool Clear(const TPageBox& B, size_t Own, const TPageDrawing& D, const std::vector<TLabelPlace>& Placed,
           const std::vector<TPageBox>& Fixed) {
  if (B.X1 < 0 || B.Y1 < 0 || B.X2 > D.Width || B.Y2 > D.Height) return false;
  const TPageBox g = Grown(B, 1);
  for (const TPageBox& f : Fixed)
    if (Intersect(g, f)) return false;
  for (const TLabelPlace& p : Placed)
    if (Intersect(g, p.Box)) return false;
  for (size_t k = 0; k < D.Marks.size(); ++k) {
    const TPageMark& m = D.Marks[k];
    if (k == Own || Contains(m, D.Marks[Own])) continue;
    if (Intersect(g, {m.X1, m.Y1, std::max(m.X2, m.X1 + 2), std::max(m.Y2, m.Y1 + 2)})) return false;
  }
  return true;
}

void DrawApparatus(Canvas& C, const std::vector<std::string>& Names) {
  const int n = static_cast<int>(Names.size()), gap = 40, left = 60, top = 60, bottom = C.Height() - 60;
  const int w = (C.Width() - 2 * left - (n - 1) * gap) / n;
  for (int k = 0; k < n; ++k) {
    const int x = left + k * (w + gap);
    C.FillRect(x, top, w, bottom - top, Cabinet);
    C.Frame(x, top, w, bottom - top, 4, Fin);
    double size = 24;
    while (size > 10 && Width(Names[static_cast<size_t>(k)], size) > w - 20) size -= 1;
    C.TextCentred(x + w / 2.0, top + 30, Names[static_cast<size_t>(k)], size, Ink);
    // Stacks of finned heat sinks, three across, five down.
    const int cols = 3, rows = 5, sw = (w - 40) / cols, sh = (bottom - top - 90) / rows;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        const int sx = x + 20 + c * sw, sy = top + 70 + r * sh;
        C.FillRect(sx + 4, sy + 4, sw - 8, sh - 8, Ground);
        for (int f = sy + 10; f < sy + sh - 10; f += 6) C.FillRect(sx + 10, f, sw - 20, 2, Fin);
      }
  }
}

}  // namespace

bool Intersect(const TPageBox& A, const TPageBox& B) {
  return A.X1 < B.X2 && B.X1 < A.X2 && A.Y1 < B.Y2 && B.Y1 < A.Y2;
}

std::filesystem::path DataFile(const std::filesystem::path& Root, std::string Path) {
  std::replace(Path.begin(), Path.end(), '\\', '/');
  if (Path.rfind("data/", 0) == 0) Path.replace(0, 4, "Data");
  return Root / Path;
}

std::vector<TLabelPlace> PlaceLabels(const TPageDrawing& D) {
  std::vector<TPageBox> fixed = D.Covered;
  fixed.push_back(JumperButtons);
  if (!D.Title.empty())
    fixed.push_back(TextBox(TitleX, TitleY, {D.Title}, TitleSize));
  std::vector<TLabelPlace> placed;
  std::vector<size_t> outside;
  // First every label that fits in its own box, so that none placed beside a box takes that room.
  for (size_t k = 0; k < D.Marks.size(); ++k) {
    const TPageMark& m = D.Marks[k];
    if (m.Label.empty()) continue;
    bool done = false;
    for (const double size : InsideSizes) {
      const auto lines = Wrap(m.Label, size, m.X2 - m.X1 - 2 * Pad, true);
      if (lines.empty()) continue;
      const TPageBox b = TextBox(m.X1 + Pad, m.Y1 + Pad, lines, size);
      if (b.X2 > m.X2 - Pad || b.Y2 > m.Y2 - Pad || !Clear(b, k, D, placed, fixed)) continue;
      placed.push_back({k, b, size, lines, false});
      done = true;
      break;
    }
    if (!done) outside.push_back(k);
  }
  // Then the rest beside their boxes: of the clear places below, above, right or left of the box,
  // stepped outwards and slid along it, the one whose middle is nearest the box.
  for (const size_t k : outside) {
    const TPageMark& m = D.Marks[k];
    const auto lines = Wrap(m.Label, OutsideSize, OutsideWidth, false);
    const TPageBox size = TextBox(0, 0, lines, OutsideSize);
    const int w = size.X2, h = size.Y2, cx = (m.X1 + m.X2) / 2, cy = (m.Y1 + m.Y2) / 2;
    double best = 1e18;
    TPageBox chosen{};
    for (int s = 0; s <= Steps; ++s)
      for (int side = 0; side < 4; ++side)
        for (int j = 0; j <= 2 * Shifts; ++j) {
          const int shift = (j % 2 == 0 ? 1 : -1) * ((j + 1) / 2) * Shift;
          int x = 0, y = 0;
          if (side < 2) {
            x = cx - w / 2 + shift;
            y = side == 0 ? m.Y2 + Pad + s * Step : m.Y1 - Pad - h - s * Step;
          } else {
            x = side == 2 ? m.X2 + Pad + s * Step : m.X1 - Pad - w - s * Step;
            y = cy - h / 2 + shift;
          }
          const TPageBox b{x, y, x + w, y + h};
          const double dx = std::max({0.0, m.X1 - (x + w / 2.0), (x + w / 2.0) - m.X2});
          const double dy = std::max({0.0, m.Y1 - (y + h / 2.0), (y + h / 2.0) - m.Y2});
          const double distance = std::hypot(dx, dy);
          if (distance >= best || !Clear(b, k, D, placed, fixed)) continue;
          best = distance;
          chosen = b;
        }
    if (best < 1e18) placed.push_back({k, chosen, OutsideSize, lines, true});
  }
  return placed;
}

Canvas RenderPage(const TPageDrawing& D) {
  Canvas c(D.Width, D.Height, Panel);
  c.VerticalGradient(Panel, PanelDark);
  c.Speckle(4, 7);
  if (!D.Title.empty()) c.Text(TitleX, TitleY, D.Title, TitleSize, Ink);
  if (!D.Apparatus.empty()) DrawApparatus(c, D.Apparatus);
  for (const auto& [box, colour] : D.Faces) c.FillRect(box.X1, box.Y1, box.X2 - box.X1, box.Y2 - box.Y1, colour);
  for (const TPageMark& m : D.Marks)
    c.Frame(m.X1, m.Y1, std::max(2, m.X2 - m.X1), std::max(2, m.Y2 - m.Y1), 2, Outline);
  for (const TLabelPlace& p : PlaceLabels(D)) {
    if (p.Outside) {
      // A leader between the nearest points of the label and its box.
      const TPageMark& m = D.Marks[p.Mark];
      const double bx = std::clamp((p.Box.X1 + p.Box.X2) / 2.0, double(m.X1), double(m.X2));
      const double by = std::clamp((p.Box.Y1 + p.Box.Y2) / 2.0, double(m.Y1), double(m.Y2));
      c.Line(std::clamp(bx, double(p.Box.X1), double(p.Box.X2)), std::clamp(by, double(p.Box.Y1), double(p.Box.Y2)),
             bx, by, 1, Outline);
      c.FillRect(p.Box.X1, p.Box.Y1, p.Box.X2 - p.Box.X1, p.Box.Y2 - p.Box.Y1, Backing);
    }
    for (size_t l = 0; l < p.Lines.size(); ++l)
      c.Text(p.Box.X1, p.Box.Y1 + static_cast<int>(std::lround(l * p.Size * LineFactor)), p.Lines[l], p.Size, Ink);
  }
  return c;
}

Canvas ItemPicture(int Width, int Height, const std::string& Label, Rgba Face, bool Keyed) {
  Canvas c(Width, Height, Keyed ? KeyBlue : Ground);
  const int margin = std::max(1, std::min(Width, Height) / 8);
  c.FillRect(margin, margin, Width - 2 * margin, Height - 2 * margin, Face);
  if (!Label.empty()) c.TextCentred(Width / 2.0, Height / 2.0, Label, std::max(8, Height / 5), Ink);
  return c;
}

double NightShade(double FromMiddle) { return std::clamp((FromMiddle - 0.08) / 0.25, 0.0, 1.0); }

}  // namespace sample
