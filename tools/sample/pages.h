// The page-picture writer of the sample world: a walk page drawn as a panel with every clickable
// item outlined where the model registers it, labelled in Russian, and, on a page with nothing to
// click, the apparatus it shows drawn large. Any model's writer passes its page's drawing;
// make-sample-world runs the writers.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/sample/media.h"

namespace sample {

struct TPageMark {
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  std::string Label;  // UTF-8
};

// A rectangle in page pixels, right and bottom edges excluded.
struct TPageBox {
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};
bool Intersect(const TPageBox& A, const TPageBox& B);

inline constexpr int PageWidth = 1024, PageHeight = 768;

// What one page picture shows.
struct TPageDrawing {
  std::string Title;
  std::vector<TPageMark> Marks;
  // What the cab draws over the picture (running gear, animated machines): no label goes there.
  std::vector<TPageBox> Covered;
  // Apparatus names, each drawn as a cabinet across the page (a page with nothing to click).
  std::vector<std::string> Apparatus;
  // Boxes filled before the marks are outlined (an instrument's face under what the cab writes).
  std::vector<std::pair<TPageBox, Rgba>> Faces = {};
  // The picture's size: the screen's, or larger for a page whose records lie beyond it (the page
  // then scrolls).
  int Width = PageWidth, Height = PageHeight;
};

// Where a mark's label goes: inside its box when it fits there (wrapped, shrunk down to a small
// but readable size), else beside the box, clear of every other label, mark and covered area, with
// a leader line back to the box.
struct TLabelPlace {
  size_t Mark = 0;  // index into the drawing's marks
  TPageBox Box;
  double Size = 0;
  std::vector<std::string> Lines;
  bool Outside = false;
};
std::vector<TLabelPlace> PlaceLabels(const TPageDrawing& Drawing);

// The page as a panel of the drawing's size: its title at the top, each mark a framed box with its
// label, the apparatus below the title.
Canvas RenderPage(const TPageDrawing& Drawing);

// A small item picture: a shape on pure blue (the colour key) or on a solid ground.
Canvas ItemPicture(int Width, int Height, const std::string& Label, Rgba Face, bool Keyed);

// A path as the data names it ("data\chs4\pr1.bmp") under the world.
// Night on the pages: the picture the cab lays over a page, its middle on the cursor, black but
// for a torch circle round it. Its darkness (0 clear, 1 black) at a distance from its middle,
// counted in half its width.
double NightShade(double FromMiddle);

std::filesystem::path DataFile(const std::filesystem::path& Root, std::string Path);

}  // namespace sample
