// The schematic sheet chosen with F3/F4, drawn once per frame on the engine thread over whatever
// view is shown: the picture at its scroll, in debug mode the live state of every drawn item, the
// title and the names of the hover areas under the cursor.
#include "cab/scheme_sheets.h"

#include <cstdlib>

#include "cab/cab_pages.h"
#include "core/circuit_tables.h"
#include "cab/input.h"
#include "base/pascal.h"
#include "core/resources.h"
#include "core/stage_states.h"
#include "base/tessaroth_header.h"
#include "core/view_state.h"
#include "core/cab_controls.h"

namespace {

// Where the supply reaches and where current flows; later rules win.
int32_t WireColour(const TCircuitElement& E) {
  int32_t colour = 0;
  // The tests overwrite one another, so an element with Potential 1 and ReturnState rsReturn ends
  // as 0xAA00, and one that matches none stays 0.
  if (E.Potential == 1) colour = 0xFF5555;
  if (E.ReturnState == rsLoad) colour = 0xFF;
  if (E.ReturnState == rsReturn) colour = 0xAA00;
  return colour;
}

void Line(double X1, double Y1, double X2, double Y2, uint32_t Colour) {
  DrawLine2D(X1, Y1, X2, Y2, Colour, 255, 2.0, 0);
}

void Box(double X1, double Y1, double X2, double Y2, uint32_t Colour) {
  Line(X1, Y1, X2, Y1, Colour);  // top, right, bottom, left
  Line(X2, Y1, X2, Y2, Colour);
  Line(X2, Y2, X1, Y2, Colour);
  Line(X1, Y2, X1, Y1, Colour);
}

// Line coordinates are relative to the sheet, and OX and OY are the offsets its picture is drawn
// with, so shapes stay on the picture as it scrolls.
void DrawShape(const TSchemeLine& L, const TCircuitElement& E, int32_t OX, int32_t OY) {
  const uint32_t c = static_cast<uint32_t>(L.Colour);
  const double x1 = L.X1 + OX, y1 = L.Y1 + OY, x2 = L.X2 + OX, y2 = L.Y2 + OY;
  // Only the X extent sets the radius, and the halves are whole numbers: X1 = 10 and X2 = 31 give
  // r = 10 and a centre at 20 before the offset.
  const int32_t cx = (L.X1 + L.X2) / 2 + OX, cy = (L.Y1 + L.Y2) / 2 + OY, r = std::abs(L.X1 - L.X2) / 2;
  switch (L.Kind) {
    // This kind and the next form a pair that shows a contact's state; a Closed value other than 0
    // or 1 draws neither.
    case lkShownOpen:
      if (E.Closed == 0) Line(x1, y1, x2, y2, c);
      break;
    case lkShownClosed:
      if (E.Closed == 1) Line(x1, y1, x2, y2, c);
      break;
    case lkWire:
      Line(x1, y1, x2, y2, c);
      break;
    case lkCrossedBox:
      Box(x1, y1, x2, y2, c);
      Line(x1, y2, x2, y1, c);
      break;
    case lkCrossedCircle: {
      // Three radii one apart make the outline thicker than a single circle.
      DrawCircle2D(cx, cy, r, c, 255);
      DrawCircle2D(cx, cy, r + 1, c, 255);
      DrawCircle2D(cx, cy, r - 1, c, 255);
      // 0.707 is about the cosine of 45 degrees, which puts the ends of the cross on the circle:
      // cx = 100 and r = 10 give 93 and 107 after rounding.
      const double k = 0.707 * r;
      auto at = [](double v) { return static_cast<double>(Round(v)); };
      Line(at(cx - k), at(cy - k), at(cx + k), at(cy + k), c);
      Line(at(cx + k), at(cy - k), at(cx - k), at(cy + k), c);
      break;
    }
    case lkBox:
      Box(x1, y1, x2, y2, c);
      break;
    case lkCircle:
      DrawCircle2D(cx, cy, r - 1, c, 255);
      DrawCircle2D(cx, cy, r, c, 255);
      DrawCircle2D(cx, cy, r + 1, c, 255);
      break;
    default:
      break;
  }
}

}  // namespace

void DrawSchemeSheet() {
  const int32_t sheet = CabControls.CurrentSheet;
  // Sheet 0 means none is chosen; the Contains test comes before the lookup below, so an
  // unregistered number draws nothing.
  if (sheet == 0 || !Circuit.SchemePages.Contains(sheet) || !DrawTexture2D_Simple) return;
  const TSchemePage& s = Circuit.SchemePages[sheet];
  DrawTexture2D_Simple(s.Picture, s.OffsetX, s.OffsetY, s.Width, s.Height, 0, 0);
  if (View.DebugMode == 1) {
    // Read once, so one frame treats all its lines alike; acquire keeps the element reads below
    // from moving ahead of the flag.
    const bool ready = Stages.CircuitsReady.load(std::memory_order_acquire) != 0;
    for (TSchemeLine& l : Circuit.SchemeLines) {
      if (l.Sheet != sheet) continue;
      const TCircuitElement& e = ElementById(l.ElementId);
      // The colour is written back into the table, so while the circuits are not ready a line
      // keeps the last colour it was given.
      if (ready) l.Colour = WireColour(e);
      DrawShape(l, e, s.OffsetX, s.OffsetY);
    }
  }
  if (!s.Title.empty()) DrawText2D(Res.Font2D, 10, 10, s.Title.c_str(), 0, 255, 1.0);
  int32_t x = 0, y = 0;
  // Without this function the cursor counts as being at 0, 0.
  if (GetMousePos) GetMousePos(&x, &y);
  for (const THoverArea& a : Circuit.HoverAreas) {
    // The loop does not stop at the first hit, so overlapping areas each draw their label at the
    // same spot.
    if (a.Sheet != sheet) continue;
    if (a.X1 + s.OffsetX <= x && x <= a.X2 + s.OffsetX && a.Y1 + s.OffsetY <= y && y <= a.Y2 + s.OffsetY)
      DrawLabel(a.Name, static_cast<int16_t>(x + 5), static_cast<int16_t>(y + 5), 0, 0.5);
  }
}
