#include "world/object_index.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "core/world_state.h"

namespace {

constexpr double CellSize = 250.0;  // metres: a 750 m reach looks at 7 x 7 squares
// Square numbers are clamped to this: far-off objects share the outermost squares, which keeps the
// numbers in range for any coordinate a file holds.
constexpr double CellLimit = 1 << 30;

int64_t CellOf(double V) { return static_cast<int64_t>(std::clamp(std::floor(V / CellSize), -CellLimit, CellLimit)); }

uint64_t Key(int64_t Cx, int64_t Cy) {
  return static_cast<uint64_t>(static_cast<uint32_t>(Cx)) << 32 | static_cast<uint32_t>(Cy);
}

// Takes in the objects appended since the last look; builds anew after the table shrank.
void Update(TWorldState::TObjectIndex& Index, size_t Count) {
  if (Count < Index.Indexed) Index = {};
  for (size_t i = Index.Indexed; i < Count; ++i) {
    const TWorldObject& o = World.WorldObjects[i];
    // An object off the map (not a finite position) is never within reach of anything.
    if (!std::isfinite(o.X) || !std::isfinite(o.Y)) continue;
    Index.Cells[Key(CellOf(o.X), CellOf(o.Y))].push_back(static_cast<uint32_t>(i));
  }
  Index.Indexed = Count;
}

bool Within(size_t I, double X, double Y, double LimitSquared) {
  const TWorldObject& o = World.WorldObjects[I];
  const double dx = o.X - X, dy = o.Y - Y;
  return dx * dx + dy * dy < LimitSquared;
}

}  // namespace

void ForObjectsWithin(double X, double Y, double Limit, void (*Visit)(size_t Index)) {
  if (!(Limit > 0)) return;
  const size_t count = World.WorldObjects.size();
  const double limitSquared = Limit * Limit;
  TWorldState::TObjectIndex& index = World.ObjectIndex;
  Update(index, count);
  // The squares the circle touches, with a metre to spare for rounding at the edges.
  const int64_t x0 = CellOf(X - Limit - 1), x1 = CellOf(X + Limit + 1);
  const int64_t y0 = CellOf(Y - Limit - 1), y1 = CellOf(Y + Limit + 1);
  const double squares = (static_cast<double>(x1 - x0) + 1) * (static_cast<double>(y1 - y0) + 1);
  if (!std::isfinite(X) || !std::isfinite(Y) || !(squares <= static_cast<double>(index.Cells.size()))) {
    // A reach wider than the squares in use (or a point off the map): the walk is cheaper.
    for (size_t i = 0; i < count; ++i) {
      if (Within(i, X, Y, limitSquared)) Visit(i);
    }
    return;
  }
  // The objects in those squares are marked first and visited in index order after, since a
  // visit may append objects and the drawing order is the table's.
  index.Near.assign((count + 63) / 64, 0);
  for (int64_t cx = x0; cx <= x1; ++cx) {
    for (int64_t cy = y0; cy <= y1; ++cy) {
      const auto cell = index.Cells.find(Key(cx, cy));
      if (cell == index.Cells.end()) continue;
      for (const uint32_t i : cell->second) index.Near[i >> 6] |= uint64_t{1} << (i & 63);
    }
  }
  for (size_t w = 0; w < index.Near.size(); ++w) {
    for (uint64_t m = index.Near[w]; m != 0; m &= m - 1) {
      const size_t i = w * 64 + static_cast<size_t>(std::countr_zero(m));
      if (Within(i, X, Y, limitSquared)) Visit(i);
    }
  }
}
