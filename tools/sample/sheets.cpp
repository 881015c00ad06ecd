/*
 * Turns sheet layouts into pictures: each sheet starts as a white canvas of its row's size, and
 * DrawSheet paints on it whatever the layout assigns to that sheet number. The other renderers go
 * through DrawSheet, so single, shared and twin-labelled pictures use the same symbols. Twin
 * sheets differ only in their ids, which are rewritten in a copy of the layout before drawing. The
 * writers turn data paths into file paths, create the folders and save bitmaps; nothing is kept
 * between calls.
 */
#include "tools/sample/sheets.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

#include "core/circuit_tables.h"
#include "locos/chs4/chs4_load.h"
#include "locos/chs4/chs4_netlist.h"
#include "locos/chs4kvr/chs4kvr_load.h"
#include "locos/chs4kvr/chs4kvr_netlist.h"

namespace sample {

namespace {

const Rgba Paper{255, 255, 255, 255}, Ink{0, 0, 0, 255}, IdInk{70, 70, 70, 255};

// HasOpenBlade tells whether the element has an open blade of its own among its shapes; it matters
// only for lkShownClosed, where it prevents a second blade being drawn.
void Shape(Canvas& C, const TLayoutShape& S, bool HasOpenBlade) {
  const double x1 = S.X1, y1 = S.Y1, x2 = S.X2, y2 = S.Y2;
  switch (S.Kind) {
    case lkWire:
    case lkShownOpen: C.Line(x1, y1, x2, y2, 1.6, Ink); break;
    case lkShownClosed:
      // The paper shows a contact at rest: its terminals and, for a blade drawn only closed, an
      // open blade beside the live one.
      C.FillCircle(x1, y1, 1.6, Ink);
      C.FillCircle(x2, y2, 1.6, Ink);
      if (!HasOpenBlade) C.Line(x1, y1, x2 - 1, y2 - 6, 1.4, Ink);
      break;
    case lkCrossedBox:
      // Both corners belong to the box, hence the + 1: X1 = 10 and X2 = 20 give a frame 11 pixels
      // wide.
      C.Frame(S.X1, S.Y1, S.X2 - S.X1 + 1, S.Y2 - S.Y1 + 1, 1, Ink);
      C.Line(x1, y2, x2, y1, 1.2, Ink);
      break;
    case lkBox: C.Frame(S.X1, S.Y1, S.X2 - S.X1 + 1, S.Y2 - S.Y1 + 1, 1, Ink); break;
    // Every remaining kind is a circle sized by its box's width alone; the height only sets the
    // centre.
    default: {
      const double cx = (S.X1 + S.X2) / 2, cy = (S.Y1 + S.Y2) / 2, r = std::abs(S.X1 - S.X2) / 2;
      C.Ring(cx, cy, r, 1.4, Ink);
      if (S.Kind == lkCrossedCircle) {
        // 0.707 is about the cosine of 45 degrees, so the cross ends on the ring: with r = 10 the
        // ends lie 7.07 off on each axis.
        const double k = 0.707 * r;
        C.Line(cx - k, cy - k, cx + k, cy + k, 1.0, Ink);
        C.Line(cx + k, cy - k, cx - k, cy + k, 1.0, Ink);
      }
    }
  }
}

// Text made to fit its box: the size falls until the width fits.
void FittedText(Canvas& C, const TLayoutText& T, Rgba Colour) {
  // The box height caps the starting size: a text of size 9 in a box 7 high starts at 8. Shrinking
  // stops at about 5, so a very long text may still run past its box.
  double size = std::min<double>(T.Size, T.H + 1.0);
  while (size > 5.0 && C.TextWidth(T.Text, size) > T.W) size -= 0.5;
  C.Text(T.X, T.Y, T.Text, size, Colour);
}

}  // namespace

// Only a leading lower-case "data" folder is respelled: "data\chs4\a.bmp" becomes
// "Data/chs4/a.bmp" under Root. This matters where file names are case-sensitive.
std::filesystem::path PicturePath(const std::filesystem::path& Root, std::string Path) {
  std::replace(Path.begin(), Path.end(), '\\', '/');
  if (Path.rfind("data/", 0) == 0) Path.replace(0, 4, "Data");
  return Root / Path;
}

Canvas RenderSheet(const TSheetLayout& Layout, const TSheetRow& Sheet) {
  Canvas c(Sheet.Width, Sheet.Height, Paper);
  DrawSheet(c, Layout, Sheet);
  return c;
}

// Sheets must not be empty, since its first row gives the canvas size.
Canvas RenderSheets(const TSheetLayout& Layout, std::span<const TSheetRow> Sheets) {
  Canvas c(Sheets.front().Width, Sheets.front().Height, Paper);
  for (const TSheetRow& s : Sheets) DrawSheet(c, Layout, s);
  return c;
}

void DrawSheet(Canvas& c, const TSheetLayout& Layout, const TSheetRow& Sheet) {
  for (const std::vector<TLayoutShape>& shapes : Layout.ElementShapes) {
    // Looked up over all the element's shapes, before the sheet filter, so an open blade on
    // another sheet counts too.
    const bool open = std::any_of(shapes.begin(), shapes.end(),
                                  [](const TLayoutShape& s) { return s.Kind == lkShownOpen; });
    for (const TLayoutShape& s : shapes) {
      if (s.Sheet == Sheet.Sheet) Shape(c, s, open);
    }
  }
  for (const TLayoutShape& s : Layout.Pins) {
    if (s.Sheet == Sheet.Sheet) Shape(c, s, false);
  }
  for (const TLayoutText& t : Layout.Ids) {
    if (t.Sheet == Sheet.Sheet) FittedText(c, t, IdInk);
  }
  for (const TLayoutArea& a : Layout.Areas) {
    if (a.Sheet != Sheet.Sheet) continue;
    if (a.PictureOnly) Shape(c, a.Box, false);
    FittedText(c, a.Label, Ink);
  }
}

// Twins holds pairs separated by whitespace. From "K1/K2 K3/K3", the id "K1" becomes "K1/K2" and
// "K3" stays, as does an id without a pair. The match is on the whole id text, so an id already
// rewritten by one entry isn't found under its old name by a later one.
TSheetLayout WithTwinIds(const TSheetLayout& Layout, std::span<const TSheetTwin> Twins, uint8_t Sheet) {
  TSheetLayout labelled = Layout;
  for (const TSheetTwin& t : Twins) {
    if (t.FromSheet != Sheet) continue;
    std::map<std::string, std::string> twin;
    std::istringstream in(t.Twins);
    for (std::string pair; in >> pair;) {
      const size_t slash = pair.find('/');
      if (slash != std::string::npos && pair.substr(0, slash) != pair.substr(slash + 1)) twin[pair.substr(0, slash)] = pair;
    }
    for (TLayoutText& id : labelled.Ids) {
      if (id.Sheet != Sheet) continue;
      const auto at = twin.find(id.Text);
      if (at != twin.end()) id.Text = at->second;
    }
  }
  return labelled;
}

Canvas RenderTwinSheet(const TSheetLayout& Layout, const TSheetRow& Sheet,
                       std::span<const TSheetTwin> Twins) {
  return RenderSheet(WithTwinIds(Layout, Twins, Sheet.Sheet), Sheet);
}

// Each row is saved separately, so of rows naming the same picture only the last would remain;
// RenderSheets is the way to combine them.
void WriteTwinSheets(const std::filesystem::path& Root, const TSheetLayout& Layout,
                     std::span<const TSheetRow> Sheets, std::span<const TSheetTwin> Twins) {
  for (const TSheetRow& s : Sheets) {
    const std::filesystem::path file = PicturePath(Root, s.Picture);
    std::filesystem::create_directories(file.parent_path());
    RenderTwinSheet(Layout, s, Twins).SaveBmp(file);
  }
}

namespace {

// A family model's two sheets, laid out from its netlist, under the model's picture folder.
void WriteFamilySheets(const std::filesystem::path& Root, const TSheetLayout& Layout,
                       const TChs4Variant& V) {
  // Both models go through the same sheet rows; the layout and the variant's picture path make the
  // difference.
  for (const TSheetRow& s : Chs4SheetRows()) {
    const std::filesystem::path file = PicturePath(Root, Chs4Picture(V, s.Picture));
    std::filesystem::create_directories(file.parent_path());
    RenderSheet(Layout, s).SaveBmp(file);
  }
}

}  // namespace

void WriteChs4Sheets(const std::filesystem::path& Root) {
  WriteFamilySheets(Root, Chs4SheetLayout(), Chs4Variant());
}

void WriteChs4kvrSheets(const std::filesystem::path& Root) {
  WriteFamilySheets(Root, Chs4kvrSheetLayout(), Chs4kvrVariant());
}

}  // namespace sample
