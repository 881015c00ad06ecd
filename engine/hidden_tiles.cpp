#include "engine/hidden_tiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/view_cut.h"

namespace {

constexpr float Nothing = 2.0f;     // a tile a draw leaves no fragment in
constexpr float Unbounded = -1.0f;  // a tile whose nearest depth cannot be told

// The tiles (inclusive) that the window rectangle X0..X1, Y0..Y1 meets, false when it meets none.
bool TileSpan(const TDepthTiles& Tiles, double X0, double Y0, double X1, double Y1, int& C0, int& R0, int& C1, int& R1) {
  const TWindowRect& a = Tiles.Area;
  X0 = std::max(X0, static_cast<double>(a.X)), Y0 = std::max(Y0, static_cast<double>(a.Y));
  X1 = std::min(X1, static_cast<double>(a.X + a.Wide)), Y1 = std::min(Y1, static_cast<double>(a.Y + a.High));
  if (!(X0 < X1 && Y0 < Y1)) return false;
  C0 = static_cast<int>((X0 - a.X) / HiddenTileSize);
  C1 = std::min(static_cast<int>(std::ceil((X1 - a.X) / HiddenTileSize)) - 1, Tiles.Columns - 1);
  R0 = static_cast<int>((Y0 - a.Y) / HiddenTileSize);
  R1 = std::min(static_cast<int>(std::ceil((Y1 - a.Y) / HiddenTileSize)) - 1, Tiles.Rows - 1);
  return C0 <= C1 && R0 <= R1;
}

// A triangle of a mesh as the window shows it: cut to the view volume, its corners' x, y and
// depth (which runs straight across the window).
struct TWindowPolygon {
  int Count = 0;
  bool Bounded = true;  // every corner in front of the eye and finite
  double X[MostCutCorners], Y[MostCutCorners], Z[MostCutCorners];
  double X0 = 1e300, Y0 = 1e300, X1 = -1e300, Y1 = -1e300;  // the rectangle round it
  double Least = 1e300;  // its nearest depth
  double Turn = 0;       // twice its area, counter-clockwise positive
  double Widest = 0;     // twice the area of its widest fan triangle, the slopes' base
  double Zx = 0, Zy = 0; // the depth's slopes along x and y (0 where Widest is)
};

// The triangle whose corners are Mesh.Indices[First..First+2] under Clip in the viewport Area; false
// when it leaves nothing (a corner past the mesh's end, which the rasterizer is never handed, or
// nothing left inside the view volume). Not Bounded: only a degenerate view volume lets such a
// corner in; the rest is then not filled in.
bool WindowPolygon(const TMesh& Mesh, size_t First, const double (&Clip)[16], const TWindowRect& Area, TWindowPolygon& P) {
  TClipCorner polygon[MostCutCorners];
  const size_t corners = Mesh.Positions.size() / 3;
  for (int k = 0; k < 3; ++k) {
    const uint32_t v = Mesh.Indices[First + k];
    if (v >= corners) return false;
    const float* p = &Mesh.Positions[3 * static_cast<size_t>(v)];
    for (int r = 0; r < 4; ++r) polygon[k].C[r] = Clip[r] * p[0] + Clip[4 + r] * p[1] + Clip[8 + r] * p[2] + Clip[12 + r];
  }
  P = {};
  P.Count = CutToView(polygon);
  if (P.Count < 3) return false;
  for (int k = 0; k < P.Count; ++k) {
    const double* c = polygon[k].C;
    P.Bounded = c[3] > 0 && std::isfinite(c[0] / c[3]) && std::isfinite(c[1] / c[3]) && std::isfinite(c[2] / c[3]);
    if (!P.Bounded) return true;
    P.X[k] = Area.X + (c[0] / c[3] + 1) * 0.5 * Area.Wide;
    P.Y[k] = Area.Y + (c[1] / c[3] + 1) * 0.5 * Area.High;
    P.Z[k] = 0.5 * c[2] / c[3] + 0.5;
    P.Least = std::min(P.Least, P.Z[k]);
    P.X0 = std::min(P.X0, P.X[k]), P.X1 = std::max(P.X1, P.X[k]);
    P.Y0 = std::min(P.Y0, P.Y[k]), P.Y1 = std::max(P.Y1, P.Y[k]);
  }
  const double *x = P.X, *y = P.Y, *z = P.Z;
  int w = 1;
  for (int k = 1; k + 1 < P.Count; ++k) {
    const double t = (x[k] - x[0]) * (y[k + 1] - y[0]) - (y[k] - y[0]) * (x[k + 1] - x[0]);
    P.Turn += t;
    if (std::abs(t) > std::abs(P.Widest)) P.Widest = t, w = k;
  }
  if (P.Widest != 0) {
    P.Zx = ((z[w] - z[0]) * (y[w + 1] - y[0]) - (z[w + 1] - z[0]) * (y[w] - y[0])) / P.Widest;
    P.Zy = ((x[w] - x[0]) * (z[w + 1] - z[0]) - (x[w + 1] - x[0]) * (z[w] - z[0])) / P.Widest;
  }
  return true;
}

}  // namespace

void TDepthTiles::Take(const TWindowRect& Read, const uint32_t* Depths) {
  Area = Read;
  Columns = (std::max(Area.Wide, 0) + HiddenTileSize - 1) / HiddenTileSize;
  Rows = (std::max(Area.High, 0) + HiddenTileSize - 1) / HiddenTileSize;
  // Compared as signed numbers (the top bit turned over), which the compiler takes four at a time.
  std::vector<int32_t> farthest(static_cast<size_t>(Columns) * Rows, INT32_MIN);
  for (int y = 0; y < Area.High; ++y) {
    const uint32_t* row = Depths + static_cast<size_t>(y) * Area.Wide;
    int32_t* tiles = &farthest[static_cast<size_t>(y / HiddenTileSize) * Columns];
    for (int c = 0; c < Columns; ++c) {
      const uint32_t* from = row + c * HiddenTileSize;
      const int count = std::min(HiddenTileSize, Area.Wide - c * HiddenTileSize);
      int32_t m = tiles[c];
      for (int x = 0; x < count; ++x) m = std::max(m, static_cast<int32_t>(from[x] ^ 0x80000000u));
      tiles[c] = m;
    }
  }
  // As window depths, rounded up.
  Farthest.resize(farthest.size());
  for (size_t t = 0; t < farthest.size(); ++t) {
    const uint32_t depth = static_cast<uint32_t>(farthest[t]) ^ 0x80000000u;
    Farthest[t] = std::nextafter(static_cast<float>(depth / 4294967295.0), 2.0f);
  }
}

void TDepthTiles::Cover(const TMesh& Mesh, const double (&Clip)[16], bool Culled, bool FrontCcw) {
  TWindowPolygon p;
  for (size_t i = 0; i + 2 < Mesh.Indices.size(); i += 3) {
    // Too small to hold a tile, or its corners not to be trusted.
    if (!WindowPolygon(Mesh, i, Clip, Area, p) || !p.Bounded || p.X1 - p.X0 < HiddenTileSize ||
        p.Y1 - p.Y0 < HiddenTileSize)
      continue;
    if (std::abs(p.Widest) < 1 || (Culled && (p.Turn > 0) != FrontCcw)) continue;
    const double *x = p.X, *y = p.Y, *z = p.Z;
    const double turn = p.Turn > 0 ? 1 : -1;
    int c0, r0, c1, r1;
    if (!TileSpan(*this, p.X0, p.Y0, p.X1, p.Y1, c0, r0, c1, r1)) continue;
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) {
        // The tile's pixel centres, with a pixel's slack for the rasterizer's single-precision
        // corners (none beyond the window's own edge, where the polygon is cut).
        const double tx0 = std::max(Area.X + c * HiddenTileSize - 1.0, Area.X + 0.5);
        const double tx1 = std::min(Area.X + (c + 1) * HiddenTileSize + 1.0, Area.X + Area.Wide - 0.5);
        const double ty0 = std::max(Area.Y + r * HiddenTileSize - 1.0, Area.Y + 0.5);
        const double ty1 = std::min(Area.Y + (r + 1) * HiddenTileSize + 1.0, Area.Y + Area.High - 0.5);
        // Inside every edge: the corner nearest each edge's outside is inside it.
        bool inside = true;
        for (int k = 0; k < p.Count && inside; ++k) {
          const int n = (k + 1) % p.Count;
          const double ex = turn * (x[n] - x[k]), ey = turn * (y[n] - y[k]);
          const double px = ey > 0 ? tx1 : tx0, py = ex > 0 ? ty0 : ty1;
          inside = ex * (py - y[k]) - ey * (px - x[k]) > 0;
        }
        if (!inside) continue;
        const double farthest = z[0] + p.Zx * ((p.Zx > 0 ? tx1 : tx0) - x[0]) + p.Zy * ((p.Zy > 0 ? ty1 : ty0) - y[0]);
        float& f = Farthest[static_cast<size_t>(r) * Columns + c];
        if (std::isfinite(farthest)) f = std::min(f, std::nextafter(static_cast<float>(farthest), 2.0f));
      }
  }
}

void TNearestDepths::Reset(const TDepthTiles& Tiles) { Nearest.assign(Tiles.Farthest.size(), Nothing); }

void TNearestDepths::AddBox(const TDepthTiles& Tiles, const double (&Clip)[16], const float (&Low)[3],
                            const float (&High)[3], const TWindowRect& Covered) {
  // z/w runs over the box (in front of the eye) as a ratio of two straight functions: its least
  // lies at a corner.
  double nearest = 1e300;
  for (int k = 0; k < 8; ++k) {
    const double p[3] = {(k & 1) != 0 ? High[0] : Low[0], (k & 2) != 0 ? High[1] : Low[1], (k & 4) != 0 ? High[2] : Low[2]};
    double c[4];
    for (int r = 0; r < 4; ++r) c[r] = Clip[r] * p[0] + Clip[4 + r] * p[1] + Clip[8 + r] * p[2] + Clip[12 + r];
    if (!(c[3] > 0) || !std::isfinite(c[2] / c[3])) {
      nearest = Unbounded;
      break;
    }
    nearest = std::min(nearest, 0.5 * c[2] / c[3] + 0.5);
  }
  int c0, r0, c1, r1;
  if (!TileSpan(Tiles, Covered.X, Covered.Y, Covered.X + Covered.Wide, Covered.Y + Covered.High, c0, r0, c1, r1)) return;
  const float bound = static_cast<float>(std::max(nearest, static_cast<double>(Unbounded)));
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      float& n = Nearest[static_cast<size_t>(r) * Tiles.Columns + c];
      n = std::min(n, bound);
    }
}

void TNearestDepths::AddTriangles(const TDepthTiles& Tiles, const TMesh& Mesh, const double (&Clip)[16], bool Culled,
                                  bool FrontCcw, const TWindowRect& Within) {
  const TWindowRect& a = Tiles.Area;
  TWindowPolygon p;
  for (size_t i = 0; i + 2 < Mesh.Indices.size(); i += 3) {
    if (!WindowPolygon(Mesh, i, Clip, a, p)) continue;
    if (!p.Bounded) {
      std::fill(Nearest.begin(), Nearest.end(), Unbounded);
      return;
    }
    if (Culled && p.Turn != 0 && (p.Turn > 0) != FrontCcw) continue;
    // The depth's slopes, where the polygon is wide enough to take them from.
    const bool sloped = std::abs(p.Widest) >= 1e-3;
    // A pixel's worth of slack for the rasterizer's own single-precision corners.
    const double x0 = std::max(p.X0 - 1, static_cast<double>(Within.X)), x1 = std::min(p.X1 + 1, static_cast<double>(Within.X + Within.Wide));
    const double y0 = std::max(p.Y0 - 1, static_cast<double>(Within.Y)), y1 = std::min(p.Y1 + 1, static_cast<double>(Within.Y + Within.High));
    int c0, r0, c1, r1;
    if (!TileSpan(Tiles, x0, y0, x1, y1, c0, r0, c1, r1)) continue;
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) {
        double bound = p.Least;
        if (sloped) {
          const double tx0 = a.X + c * HiddenTileSize - 1.0, tx1 = a.X + (c + 1) * HiddenTileSize + 1.0;
          const double ty0 = a.Y + r * HiddenTileSize - 1.0, ty1 = a.Y + (r + 1) * HiddenTileSize + 1.0;
          const double over = p.Z[0] + p.Zx * ((p.Zx > 0 ? tx0 : tx1) - p.X[0]) + p.Zy * ((p.Zy > 0 ? ty0 : ty1) - p.Y[0]);
          if (std::isfinite(over)) bound = std::max(bound, over);
        }
        float& n = Nearest[static_cast<size_t>(r) * Tiles.Columns + c];
        n = std::min(n, static_cast<float>(bound));
      }
  }
}

std::vector<TWindowRect> ReachedRects(const TDepthTiles& Tiles, const TNearestDepths& Draw, const TWindowRect& Within,
                                      float Margin) {
  std::vector<TWindowRect> rects;
  int c0, r0, c1, r1;
  if (!TileSpan(Tiles, Within.X, Within.Y, Within.X + Within.Wide, Within.Y + Within.High, c0, r0, c1, r1)) return rects;
  const TWindowRect& a = Tiles.Area;
  const int left = std::max(Within.X, a.X), right = std::min(Within.X + Within.Wide, a.X + a.Wide);
  const int bottom = std::max(Within.Y, a.Y), top = std::min(Within.Y + Within.High, a.Y + a.High);
  // The runs of reached tiles in the row below, each with its rectangle.
  struct TRun {
    int From, To;  // columns, inclusive
    size_t Rect;
  };
  std::vector<TRun> below, now;
  for (int r = r0; r <= r1; ++r) {
    now.clear();
    const int y0 = std::max(bottom, a.Y + r * HiddenTileSize), y1 = std::min(top, a.Y + (r + 1) * HiddenTileSize);
    for (int c = c0; c <= c1; ++c) {
      const size_t t = static_cast<size_t>(r) * Tiles.Columns + c;
      if (Draw.Nearest[t] > Tiles.Farthest[t] + Margin) continue;
      if (!now.empty() && now.back().To == c - 1) {
        now.back().To = c;
      } else {
        now.push_back({c, c, 0});
      }
    }
    for (TRun& run : now) {
      const auto same = std::find_if(below.begin(), below.end(), [&](const TRun& b) { return b.From == run.From && b.To == run.To; });
      if (same != below.end()) {
        run.Rect = same->Rect;
        rects[run.Rect].High = y1 - rects[run.Rect].Y;
      } else {
        const int x0 = std::max(left, a.X + run.From * HiddenTileSize), x1 = std::min(right, a.X + (run.To + 1) * HiddenTileSize);
        run.Rect = rects.size();
        rects.push_back({x0, y0, x1 - x0, y1 - y0});
      }
    }
    std::swap(below, now);
  }
  return rects;
}
