// The hit areas of a walk page compared with each other, for the load tests that keep generated
// jumper terminals clear of each other and of the page's other clickable records: a terminal's
// square (its point plus and minus its radius, borders included, as the cab mouse tests it) and
// the boxes of core/cab_boxes.h. A box with no width or height (a position without a picture) is
// no hit area and meets nothing.
#pragma once

#include "core/cab_boxes.h"
#include "core/cab_tables.h"

namespace loco_test {

inline TBox TerminalSquare(const TTerminal& T) {
  return {static_cast<double>(T.X - T.Radius), static_cast<double>(T.Y - T.Radius), 2.0 * T.Radius,
          2.0 * T.Radius};
}

// True when the two rectangles share a point, borders included.
inline bool BoxesMeet(const TBox& A, const TBox& B) {
  if (A.W <= 0 || A.H <= 0 || B.W <= 0 || B.H <= 0) return false;
  return A.X <= B.X + B.W && B.X <= A.X + A.W && A.Y <= B.Y + B.H && B.Y <= A.Y + A.H;
}

}  // namespace loco_test
