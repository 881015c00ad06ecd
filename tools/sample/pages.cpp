#include "tools/sample/pages.h"

#include <algorithm>

namespace sample {

namespace {
constexpr int TitleX = 104;
const Rgba Panel{96, 104, 98, 255}, PanelDark{70, 76, 72, 255}, Outline{250, 220, 40, 255},
    Ink{245, 245, 240, 255}, KeyBlue{0, 0, 255, 255}, Ground{40, 40, 44, 255};
}  // namespace

std::filesystem::path DataFile(const std::filesystem::path& Root, std::string Path) {
  std::replace(Path.begin(), Path.end(), '\\', '/');
  if (Path.rfind("data/", 0) == 0) Path.replace(0, 4, "Data");
  return Root / Path;
}

Canvas RenderPage(const std::string& Title, const std::vector<TPageMark>& Marks) {
  Canvas c(PageWidth, PageHeight, Panel);
  c.VerticalGradient(Panel, PanelDark);
  c.Speckle(4, 7);
  // Right of the jumper tool's two buttons, which the cab draws at the top left of every page.
  if (!Title.empty()) c.Text(TitleX, 8, Title, 22, Ink);
  for (const TPageMark& m : Marks) {
    const int w = std::max(2, m.X2 - m.X1), h = std::max(2, m.Y2 - m.Y1);
    c.Frame(m.X1, m.Y1, w, h, 2, Outline);
    if (!m.Label.empty()) c.Text(m.X1 + 3, m.Y1 + 3, m.Label, 11, Ink);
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

}  // namespace sample
