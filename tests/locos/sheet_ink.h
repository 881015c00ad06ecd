// Whether a layout's shape lies on ink of the sheet picture rendered from it: inside the sheet's
// bounds, and dark where the shape is drawn. Shared by the models' sheet tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include "core/circuit_tables.h"
#include "locos/common/sheet_layout.h"
#include "tools/sample/media.h"

inline bool DarkInk(const sample::Rgba& P) { return P.R + P.G + P.B < 3 * 128; }

inline void ExpectShapeOnInk(const sample::Canvas& Picture, const TSheetRow& Sheet, const TLayoutShape& S) {
  EXPECT_GE(std::min(S.X1, S.X2), Sheet.X1);
  EXPECT_LE(std::max(S.X1, S.X2), Sheet.X2);
  EXPECT_GE(std::min(S.Y1, S.Y2), Sheet.Y1);
  EXPECT_LE(std::max(S.Y1, S.Y2), Sheet.Y2);
  // A wire or open blade at its middle, a closed blade at its terminal (the paper shows the
  // contact at rest), a box or circle on its left edge.
  const bool line = S.Kind == lkWire || S.Kind == lkShownOpen;
  const int x = line ? (S.X1 + S.X2) / 2 : std::min(S.X1, S.X2);
  const int y = S.Kind == lkShownClosed ? S.Y1 : (S.Y1 + S.Y2) / 2;
  EXPECT_TRUE(DarkInk(Picture.At(x, y)) || DarkInk(Picture.At(x + 1, y)))
      << "kind " << int(S.Kind) << " at " << S.X1 << "," << S.Y1 << " - " << S.X2 << "," << S.Y2;
}
