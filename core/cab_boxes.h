// The hit boxes of everything clickable on the cab pages, one function per item kind. The cab
// mouse tests a click against the same box that the page drawing tests the cursor against and
// draws the picture into, so the yellow highlight is exactly what a click operates.
//
// Boxes are in screen pixels: the item's page position plus the scroll offsets passed in. Every
// test is strict (a point on the border misses) except the terminals' square, which includes its
// border. Engine thread.
#pragma once

#include <cstdint>

#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/gear_tables.h"
#include "core/view_state.h"
#include "core/cab_controls.h"

// The cursor in screen pixels (0, 0 without an engine).
struct TCursor {
  int32_t X = 0, Y = 0;
};
TCursor CursorPosition();

struct TBox {
  double X = 0, Y = 0, W = 0, H = 0;  // top left and size
};

// X < x < X + W and Y < y < Y + H; an empty box contains nothing.
bool Inside(const TBox& Box, int32_t x, int32_t y);

// The scroll offsets of a page: those of a walk page, 0 for the cab, the outside view and a page
// number that does not exist.
struct TOffsets {
  int32_t X = 0, Y = 0;
};
TOffsets PageOffsets(int32_t Page);

// A picture's size times Scale, each side rounded to the nearest whole pixel (ties to even). A
// picture handle of 0 (no picture for that position) has size 0, so no box and nothing drawn.
TBox PictureBox(uint16_t Picture, double X, double Y, double Scale);

TBox SwitchBox(const TSwitch& Switch, TOffsets Offsets);      // the current position's picture
TBox HandBrakeBox(const THandBrake& Brake, TOffsets Offsets);  // released or applied picture
// The state a click sees: -1 closed, 0 open, or the user's forced state when above 0.
int32_t IndicatorClickState(const TIndicator& Indicator);
TBox IndicatorBox(const TIndicator& Indicator, TOffsets Offsets);
TBox AirValveBox(const TAirPipe& Valve, TOffsets Offsets);  // the size of the closed valve's picture
// The whole door while closed; while open the 20-pixel strip at its hinge side.
TBox DoorBox(const TDoor& Door, TOffsets Offsets);
TBox BreakerBox(const TBreaker& Breaker, TOffsets Offsets);  // 64 x 159 pixels times Scale
TBox MachineBox(const TMachine& Machine, TOffsets Offsets);  // plan coordinates: page 1's offsets
TBox HotSpotBox(const TWalkPage& Page, TOffsets Offsets);   // the page's entry hot spot
TBox AreaBox(const TPageArea& Area, TOffsets Offsets);      // ReturnToCabArea, StepOutArea
TBox JumperAddButtonBox();                                   // at the screen's top left, unshifted
TBox JumperRemoveButtonBox();
// |x - X| <= Radius and |y - Y| <= Radius around the shifted terminal point.
bool OnTerminal(const TTerminal& Terminal, TOffsets Offsets, int32_t x, int32_t y);
