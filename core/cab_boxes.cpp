/*
 * Builds screen rectangles from the cab tables' records plus a page's scroll offsets, ready for a
 * point test. Items shown by a picture take their size from that picture, others from their stored
 * corners or a fixed size. No state is kept here, so a box holds only for the item's state at the
 * moment of the call.
 */
#include "core/cab_boxes.h"

#include <cstdlib>

#include "core/cab_controls.h"
#include "core/circuit_tables.h"
#include "base/pascal.h"
#include "core/registry_support.h"
#include "core/resources.h"
#include "base/tessaroth_header.h"

TCursor CursorPosition() {
  TCursor c;
  if (GetMousePos) GetMousePos(&c.X, &c.Y);
  return c;
}

bool Inside(const TBox& Box, int32_t x, int32_t y) {
  // With X 10 and W 20, x hits from 11 to 29.
  return x > Box.X && x < Box.X + Box.W && y > Box.Y && y < Box.Y + Box.H;
}

TOffsets PageOffsets(int32_t Page) {
  // Page numbers 0 and -1 are valid pages without a walk-page record, so they must return before
  // the table is indexed.
  if (Page <= 0 || !Cab.WalkPages.Contains(Page)) return {};
  const TWalkPage& p = Cab.WalkPages[Page];
  return {p.OffsetX, p.OffsetY};
}

TBox PictureBox(uint16_t Picture, double X, double Y, double Scale) {
  if (Picture == 0) return {X, Y, 0, 0};
  const TPictureSize size = TablePictureSize(Picture);
  // The product is rounded, not the scale: a side of 101 at Scale 0.5 is 50.5 and becomes 50.
  return {X, Y, static_cast<double>(Round(size.Width * Scale)), static_cast<double>(Round(size.Height * Scale))};
}

TBox SwitchBox(const TSwitch& Switch, TOffsets O) {
  return PictureBox(Switch.Pictures[Switch.Position], Switch.X + O.X, Switch.Y + O.Y, Switch.Scale);
}

TBox HandBrakeBox(const THandBrake& Brake, TOffsets O) {
  return PictureBox(Brake.Pictures[Brake.Applied], Brake.X + O.X, Brake.Y + O.Y, Brake.Scale);
}

int32_t IndicatorClickState(const TIndicator& Indicator) {
  // A forced state wins over the element's contact. The result also indexes Pictures in
  // IndicatorBox, so that array has to accept -1.
  if (Indicator.UserState > 0) return Indicator.UserState;
  return ElementById(Indicator.ElementId).Closed == 1 ? -1 : 0;
}

TBox IndicatorBox(const TIndicator& Indicator, TOffsets O) {
  return PictureBox(Indicator.Pictures[IndicatorClickState(Indicator)], Indicator.X + O.X, Indicator.Y + O.Y,
                    Indicator.Scale);
}

TBox AirValveBox(const TAirPipe& Valve, TOffsets O) {
  return PictureBox(Res.CommonTextures[9], Valve.X + O.X, Valve.Y + O.Y, Valve.Scale);
}

TBox DoorBox(const TDoor& Door, TOffsets O) {
  const double h = Door.Y2 - Door.Y1;
  if (Door.Closed == 1) return {static_cast<double>(Door.X1 + O.X), static_cast<double>(Door.Y1 + O.Y),
                                static_cast<double>(Door.X2 - Door.X1), h};
  // With X1 100 and X2 180, an open door is hit from 160 to 180 when HingeSide is 1, otherwise
  // from 100 to 120.
  const double left = Door.HingeSide == 1 ? Door.X2 - 20 : Door.X1;
  return {left + O.X, static_cast<double>(Door.Y1 + O.Y), 20, h};
}

TBox BreakerBox(const TBreaker& Breaker, TOffsets O) {
  return {static_cast<double>(Breaker.X + O.X), static_cast<double>(Breaker.Y + O.Y), 64.0 * Breaker.Scale,
          159.0 * Breaker.Scale};
}

// The corners must be ordered: with X2 not above X1 the width is zero or negative and Inside
// misses everywhere.
TBox MachineBox(const TMachine& Machine, TOffsets O) {
  return {static_cast<double>(Machine.X1 + O.X), static_cast<double>(Machine.Y1 + O.Y),
          static_cast<double>(Machine.X2 - Machine.X1), static_cast<double>(Machine.Y2 - Machine.Y1)};
}

TBox HotSpotBox(const TWalkPage& Page, TOffsets O) {
  return {static_cast<double>(Page.HotX1 + O.X), static_cast<double>(Page.HotY1 + O.Y),
          static_cast<double>(Page.HotX2 - Page.HotX1), static_cast<double>(Page.HotY2 - Page.HotY1)};
}

TBox AreaBox(const TPageArea& Area, TOffsets O) {
  return {static_cast<double>(Area.Left + O.X), static_cast<double>(Area.Top + O.Y),
          static_cast<double>(Area.Right - Area.Left), static_cast<double>(Area.Bottom - Area.Top)};
}

TBox JumperAddButtonBox() {
  const TPictureSize s = TablePictureSize(Res.CommonTextures[5]);
  return {0, 0, static_cast<double>(s.Width), static_cast<double>(s.Height)};
}

TBox JumperRemoveButtonBox() {
  const TPictureSize add = TablePictureSize(Res.CommonTextures[5]);
  const TPictureSize s = TablePictureSize(Res.CommonTextures[6]);
  // This button starts where the add button ends. As Inside is strict, the pixel column at exactly
  // that x belongs to neither button.
  return {static_cast<double>(add.Width), 0, static_cast<double>(s.Width), static_cast<double>(s.Height)};
}

bool OnTerminal(const TTerminal& Terminal, TOffsets O, int32_t x, int32_t y) {
  // Radius is half the side of a square, not a circle: 5 around 100 accepts 95 to 105 on that
  // axis.
  return std::abs(x - (Terminal.X + O.X)) <= Terminal.Radius && std::abs(y - (Terminal.Y + O.Y)) <= Terminal.Radius;
}
