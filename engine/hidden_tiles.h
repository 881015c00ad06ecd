// Where a draw cannot reach the picture because what lies there already is nearer: the window cut
// into square tiles, each holding the farthest depth laid in it, against the nearest depth a
// draw's fragments can have in it. A draw is then sent only to the tiles it can reach (under
// scissor rectangles), and the rasterizer never visits the rest: the pixels it would have tested
// and thrown away one by one behind the cab's walls and desk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/models.h"

constexpr int HiddenTileSize = 32;  // pixels a side

// A window rectangle: x, y (from the bottom left), width, height.
struct TWindowRect {
  int X = 0, Y = 0, Wide = 0, High = 0;
};

struct TDepthTiles {
  TWindowRect Area;       // the part of the window read (the viewport)
  int Columns = 0, Rows = 0;
  std::vector<float> Farthest;  // per tile, rows from the bottom: window depth, 0 near .. 1 far

  // From the depths read back over Area (rows from the bottom) as fractions of 2^32 - 1.
  void Take(const TWindowRect& Area, const uint32_t* Depths);
  // After a draw of the mesh under Clip that writes its depth wherever it leaves a fragment (the
  // depth test passing nearer or equal, nothing discarded): every tile that one of its triangles
  // covers whole, faces turned away left out where Culled, now holds nothing beyond that
  // triangle's farthest depth over it.
  void Cover(const TMesh& Mesh, const double (&Clip)[16], bool Culled, bool FrontCcw);
};

// The nearest window depth a draw can leave in each tile (rows from the bottom, as the depth
// tiles' own); more than 1 where it leaves nothing, less than 0 where it cannot be bounded.
struct TNearestDepths {
  std::vector<float> Nearest;

  void Reset(const TDepthTiles& Tiles);  // nothing drawn anywhere
  // A box's corners under Clip (model to clip space, column-major), over the rectangle it covers.
  void AddBox(const TDepthTiles& Tiles, const double (&Clip)[16], const float (&Low)[3], const float (&High)[3],
              const TWindowRect& Covered);
  // Every triangle of the mesh under Clip in the viewport, faces turned away left out where
  // Culled (counter-clockwise in the window facing the eye where FrontCcw), over the tiles that
  // meet Within.
  void AddTriangles(const TDepthTiles& Tiles, const TMesh& Mesh, const double (&Clip)[16], bool Culled, bool FrontCcw,
                    const TWindowRect& Within);
};

// The rectangles a draw with those nearest depths must still reach inside Within: the tiles where
// its nearest depth is not beyond the farthest laid by more than Margin, joined into rows and the
// rows into rectangles where they run alike. None when it reaches none.
std::vector<TWindowRect> ReachedRects(const TDepthTiles& Tiles, const TNearestDepths& Draw, const TWindowRect& Within,
                                      float Margin);
