/*
 * Picks a cab's board items by locomotive type and turns a needle's angle back into the value it
 * shows.
 */
#include "tools/sample/cab_boards.h"

#include "tools/sample/chs4.h"
#include "tools/sample/chs8.h"
#include "tools/sample/m62.h"
#include "tools/sample/vl80t_cab.h"
#include "tools/sample/vl82.h"

namespace sample {

// Types 523 and 524 share one builder, told apart only by its flag.
std::vector<TBoardItem> CabBoardItems(int32_t LocomotiveType) {
  switch (LocomotiveType) {
    case 523:
      return Chs4BoardItems(false);
    case 524:
      return Chs4BoardItems(true);
    case 812:
      return Chs8BoardItems();
    case 882:
      return Vl82BoardItems();
    case 880:
      return Vl80tBoardItems();
    case 1462:
      return M62BoardItems();
    default:
      return {};
  }
}

// Not clamped to Min..Max; a zero PerUnit gives 0 instead of dividing. Base 120, PerUnit 2, Turn
// 20 reads 50.
double DialReading(const TDialScale& Scale, double Turn) {
  return Scale.PerUnit == 0 ? 0.0 : (Scale.Base - Turn) / Scale.PerUnit;
}

}  // namespace sample
