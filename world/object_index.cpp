#include "world/object_index.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/world_state.h"

namespace {

constexpr double CellSize = 125.0;  // metres: the squares a 750 m reach covers hold 1.6 times its circle
// Square numbers are clamped to this: far-off objects share the outermost squares, which keeps the
// numbers in range for any coordinate a file holds.
constexpr double CellLimit = 1 << 30;

int64_t CellOf(double V) { return static_cast<int64_t>(std::clamp(std::floor(V / CellSize), -CellLimit, CellLimit)); }

uint64_t Key(int64_t Cx, int64_t Cy) {
  return static_cast<uint64_t>(static_cast<uint32_t>(Cx)) << 32 | static_cast<uint32_t>(Cy);
}

int64_t KeyX(uint64_t Key) { return static_cast<int32_t>(static_cast<uint32_t>(Key >> 32)); }
int64_t KeyY(uint64_t Key) { return static_cast<int32_t>(static_cast<uint32_t>(Key)); }

// Takes in the objects appended since the last look; builds anew after the table shrank.
void Update(TWorldState::TObjectIndex& Index, size_t Count) {
  if (Count < Index.Indexed) Index = {};
  if (Count == Index.Indexed) return;
  for (size_t i = Index.Indexed; i < Count; ++i) {
    const TWorldObject& o = World.WorldObjects[i];
    // An object off the map (not a finite position) is never within reach of anything.
    if (!std::isfinite(o.X) || !std::isfinite(o.Y)) continue;
    Index.Cells[Key(CellOf(o.X), CellOf(o.Y))].push_back(static_cast<uint32_t>(i));
  }
  Index.Indexed = Count;
  Index.NearValid = false;
}

// The objects of the squares X0..X1 by Y0..Y1, in table order.
void GatherNear(TWorldState::TObjectIndex& Index, int64_t X0, int64_t X1, int64_t Y0, int64_t Y1) {
  Index.Near.clear();
  auto take = [&Index](const std::vector<uint32_t>& Cell) {
    Index.Near.insert(Index.Near.end(), Cell.begin(), Cell.end());
  };
  const double squares = (static_cast<double>(X1 - X0) + 1) * (static_cast<double>(Y1 - Y0) + 1);
  if (squares <= static_cast<double>(Index.Cells.size())) {
    for (int64_t cx = X0; cx <= X1; ++cx) {
      for (int64_t cy = Y0; cy <= Y1; ++cy) {
        if (const auto cell = Index.Cells.find(Key(cx, cy)); cell != Index.Cells.end()) take(cell->second);
      }
    }
  } else {
    // A reach wider than the squares in use: the squares in use that lie in it.
    for (const auto& [key, cell] : Index.Cells) {
      if (KeyX(key) >= X0 && KeyX(key) <= X1 && KeyY(key) >= Y0 && KeyY(key) <= Y1) take(cell);
    }
  }
  std::sort(Index.Near.begin(), Index.Near.end());
  Index.NearValid = true;
  Index.NearX0 = X0;
  Index.NearX1 = X1;
  Index.NearY0 = Y0;
  Index.NearY1 = Y1;
}

}  // namespace

void ForObjectsWithin(double X, double Y, double Limit, void (*Visit)(size_t Index)) {
  // No reach, or a point off the map, reaches nothing.
  if (!(Limit > 0) || !std::isfinite(X) || !std::isfinite(Y)) return;
  TWorldState::TObjectIndex& index = World.ObjectIndex;
  Update(index, World.WorldObjects.size());
  // The squares the circle touches, with a metre to spare for rounding at the edges.
  const int64_t x0 = CellOf(X - Limit - 1), x1 = CellOf(X + Limit + 1);
  const int64_t y0 = CellOf(Y - Limit - 1), y1 = CellOf(Y + Limit + 1);
  if (!index.NearValid || x0 != index.NearX0 || x1 != index.NearX1 || y0 != index.NearY0 || y1 != index.NearY1) {
    GatherNear(index, x0, x1, y0, y1);
  }
  // By index into the list: a visit may append objects (they wait for the next look), which
  // leaves the list as it is.
  const double limitSquared = Limit * Limit;
  const size_t near = index.Near.size();
  for (size_t k = 0; k < near; ++k) {
    const uint32_t i = index.Near[k];
    const TWorldObject& o = World.WorldObjects[i];
    const double dx = o.X - X, dy = o.Y - Y;
    if (dx * dx + dy * dy < limitSquared) Visit(i);
  }
}
