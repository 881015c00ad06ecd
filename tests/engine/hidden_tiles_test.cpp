// The window's tiles hidden behind the depth laid: the farthest depth per tile, the nearest a draw
// can reach there, and the rectangles a draw is sent to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/hidden_tiles.h"

namespace {

constexpr double Identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Tiles over Wide x High pixels at (X, Y), every depth Depth.
TDepthTiles Flat(const TWindowRect& Area, uint32_t Depth) {
  std::vector<uint32_t> depths(static_cast<size_t>(Area.Wide) * Area.High, Depth);
  TDepthTiles tiles;
  tiles.Take(Area, depths.data());
  return tiles;
}

TEST(DepthTiles, EachTileHoldsItsFarthestDepthRoundedUpEdgeTilesIncluded) {
  // 70 x 40 pixels: three columns (the last 6 wide), two rows (the last 8 high).
  const TWindowRect area{10, 20, 70, 40};
  std::vector<uint32_t> depths(70 * 40, 1000);
  const auto put = [&](int X, int Y, uint32_t Depth) { depths[static_cast<size_t>(Y) * 70 + X] = Depth; };
  put(31, 31, 0x80000000u);   // the last pixel of the first tile
  put(69, 39, 0xFFFFFFFFu);   // the top right corner: the far plane
  put(64, 0, 0x7FFFFFFFu);    // the narrow column's first pixel, just under the middle
  TDepthTiles tiles;
  tiles.Take(area, depths.data());
  ASSERT_EQ(tiles.Columns, 3);
  ASSERT_EQ(tiles.Rows, 2);
  const auto expect = [&](int Tile, double Depth) {
    EXPECT_GE(tiles.Farthest[Tile], Depth) << Tile;
    EXPECT_LT(tiles.Farthest[Tile], Depth + 1e-6) << Tile;
  };
  expect(0, 0x80000000u / 4294967295.0);
  expect(1, 1000 / 4294967295.0);
  expect(2, 0x7FFFFFFFu / 4294967295.0);
  expect(3, 1000 / 4294967295.0);
  expect(4, 1000 / 4294967295.0);
  expect(5, 1.0);
}

// A perspective projection as the cab view has it (near 0.1, far 1500).
void Frustum(double (&M)[16]) {
  const double n = 0.1, f = 1500, t = n * std::tan(35 * M_PI / 180), r = t * 4 / 3;
  std::fill(M, M + 16, 0.0);
  M[0] = n / r, M[5] = n / t, M[10] = -(f + n) / (f - n), M[11] = -1, M[14] = -2 * f * n / (f - n);
}

// The window depth of the triangle of Mesh (its first three corners, in eye space) at the centre
// of pixel X, Y of Area under the projection Clip; below 0 where the triangle does not cover that
// centre (or covers it outside the near and far planes). Exact, in double precision.
double DepthAt(const TMesh& Mesh, const double (&Clip)[16], const TWindowRect& Area, int X, int Y) {
  const float* p = Mesh.Positions.data();
  const double a[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]}, b[3] = {p[6] - p[0], p[7] - p[1], p[8] - p[2]};
  const double normal[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  // The ray through the pixel centre, at eye depth -1, meets the triangle's plane at one depth.
  const double ray[3] = {((X + 0.5) / Area.Wide * 2 - 1) / Clip[0], ((Y + 0.5) / Area.High * 2 - 1) / Clip[5], -1};
  const double across = normal[0] * ray[0] + normal[1] * ray[1] + normal[2] * ray[2];
  if (across == 0) return -1;
  const double t = (normal[0] * p[0] + normal[1] * p[1] + normal[2] * p[2]) / across;
  if (!(t > 0.1 && t < 1500)) return -1;
  const double hit[3] = {ray[0] * t, ray[1] * t, ray[2] * t};
  // Inside the triangle: the same side of all three edges.
  int sides = 0;
  for (int e = 0; e < 3; ++e) {
    const float *u = p + 3 * e, *v = p + 3 * ((e + 1) % 3);
    const double edge[3] = {v[0] - u[0], v[1] - u[1], v[2] - u[2]}, to[3] = {hit[0] - u[0], hit[1] - u[1], hit[2] - u[2]};
    const double c[3] = {edge[1] * to[2] - edge[2] * to[1], edge[2] * to[0] - edge[0] * to[2], edge[0] * to[1] - edge[1] * to[0]};
    sides += c[0] * normal[0] + c[1] * normal[1] + c[2] * normal[2] >= 0 ? 1 : -1;
  }
  if (std::abs(sides) != 3) return -1;
  return 0.5 * (Clip[10] * hit[2] + Clip[14]) / -hit[2] + 0.5;
}

// Random triangles round and behind the eye, cut by the near plane and the screen's edges.
TMesh RandomTriangle(std::mt19937& Random) {
  std::uniform_real_distribution<float> across(-6, 6), deep(-12, 0.5f);
  TMesh mesh;
  for (int k = 0; k < 3; ++k) mesh.Positions.insert(mesh.Positions.end(), {across(Random), across(Random), deep(Random)});
  mesh.Indices = {0, 1, 2};
  return mesh;
}

TEST(NearestDepths, TrianglesNeverReachNearerThanTheirBoundInAnyTile) {
  // Every pixel centre a triangle covers holds a depth no nearer than the bound of its tile.
  const TWindowRect area{0, 0, 160, 96};
  const TDepthTiles tiles = Flat(area, 0xFFFFFFFFu);
  double clip[16];
  Frustum(clip);
  std::mt19937 random(7);
  int covered = 0;
  for (int round = 0; round < 400; ++round) {
    const TMesh mesh = RandomTriangle(random);
    TNearestDepths nearest;
    nearest.Reset(tiles);
    nearest.AddTriangles(tiles, mesh, clip, false, true, area);
    for (int y = 0; y < area.High; ++y)
      for (int x = 0; x < area.Wide; ++x) {
        const double depth = DepthAt(mesh, clip, area, x, y);
        if (depth < 0) continue;
        ++covered;
        const int tile = (y / HiddenTileSize) * tiles.Columns + x / HiddenTileSize;
        ASSERT_LE(nearest.Nearest[tile], depth + 1e-9) << "round " << round << " pixel " << x << "," << y;
      }
  }
  EXPECT_GT(covered, 100000);  // the rounds did cover the window
}

TEST(DepthTiles, ATileCoveredWholeByATriangleHoldsNothingBeyondIt) {
  // Every tile a triangle lowers is one whose pixel centres it covers, all of them at that depth
  // or nearer; the window's edge tiles (80 x 100: the last column 16 wide, the last row 4 high)
  // among them.
  const TWindowRect area{0, 0, 80, 100};
  double clip[16];
  Frustum(clip);
  std::mt19937 random(11);
  int lowered = 0;
  for (int round = 0; round < 400; ++round) {
    const TMesh mesh = RandomTriangle(random);
    TDepthTiles tiles = Flat(area, 0xFFFFFFFFu);
    tiles.Cover(mesh, clip, false, true);
    for (int t = 0; t < tiles.Columns * tiles.Rows; ++t) {
      if (tiles.Farthest[t] >= 1) continue;
      ++lowered;
      const int c = t % tiles.Columns, r = t / tiles.Columns;
      for (int y = r * HiddenTileSize; y < std::min((r + 1) * HiddenTileSize, area.High); ++y)
        for (int x = c * HiddenTileSize; x < std::min((c + 1) * HiddenTileSize, area.Wide); ++x) {
          const double depth = DepthAt(mesh, clip, area, x, y);
          ASSERT_GE(depth, 0) << "round " << round << " pixel " << x << "," << y << " not covered";
          ASSERT_LE(depth, tiles.Farthest[t]) << "round " << round << " pixel " << x << "," << y;
        }
    }
  }
  EXPECT_GT(lowered, 100);  // the rounds did cover tiles whole
}

TEST(NearestDepths, FacesTurnedAwayAndTrianglesOutsideLeaveNothing) {
  const TWindowRect area{0, 0, 64, 64};
  const TDepthTiles tiles = Flat(area, 0x80000000u);
  TMesh mesh;
  // Counter-clockwise in the window, then the same corners clockwise, then beyond the far plane.
  mesh.Positions = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0, 0.5f, 0, -0.5f, -0.5f, 2, 0.5f, -0.5f, 2, 0, 0.5f, 2};
  const struct {
    std::vector<uint32_t> Indices;
    bool Culled;
    bool Reaches;
  } cases[] = {{{0, 1, 2}, true, true}, {{0, 2, 1}, true, false}, {{0, 2, 1}, false, true}, {{3, 4, 5}, false, false},
               {{0, 1, 9}, false, false}};  // a corner past the mesh's end is never drawn
  for (const auto& c : cases) {
    mesh.Indices = c.Indices;
    TNearestDepths nearest;
    nearest.Reset(tiles);
    nearest.AddTriangles(tiles, mesh, Identity, c.Culled, true, area);
    EXPECT_EQ(!ReachedRects(tiles, nearest, area, 0).empty(), c.Reaches) << c.Indices[1] << c.Indices[2] << c.Culled;
  }
}

TEST(ReachedRects, JoinTheReachedTilesIntoRowsAndRowsAlikeIntoRectangles) {
  // 4 x 3 tiles; '#' marks a tile laid nearer than the draw, rows written top first.
  const struct {
    const char* Rows[3];
    TWindowRect Within;
    std::vector<TWindowRect> Rects;
  } cases[] = {
      {{"....", "....", "...."}, {0, 0, 128, 96}, {{0, 0, 128, 96}}},
      {{"####", "####", "####"}, {0, 0, 128, 96}, {}},
      // A window in a wall: the columns either side, the row above it.
      {{"####", "#..#", "#..#"}, {0, 0, 128, 96}, {{32, 0, 64, 64}}},
      {{"....", "#..#", "#..#"}, {0, 0, 128, 96}, {{32, 0, 64, 64}, {0, 64, 128, 32}}},
      {{"#.#.", "#.#.", "...."}, {0, 0, 128, 96}, {{0, 0, 128, 32}, {32, 32, 32, 64}, {96, 32, 32, 64}}},
      // Only within the draw's own rectangle, cut at its edges.
      {{"....", "....", "...."}, {40, 10, 30, 50}, {{40, 10, 30, 50}}},
      {{"....", "#..#", "#..#"}, {10, 40, 100, 100}, {{32, 40, 64, 24}, {10, 64, 100, 32}}},
      {{"....", "....", "...."}, {200, 0, 10, 10}, {}},
  };
  for (const auto& c : cases) {
    std::vector<uint32_t> depths(128 * 96, 0xFFFFFFFFu);
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 128; ++x)
        if (c.Rows[2 - y / 32][x / 32] == '#') depths[static_cast<size_t>(y) * 128 + x] = 0x40000000u;
    TDepthTiles tiles;
    tiles.Take({0, 0, 128, 96}, depths.data());
    TNearestDepths draw;
    draw.Reset(tiles);
    std::fill(draw.Nearest.begin(), draw.Nearest.end(), 0.5f);
    const std::vector<TWindowRect> rects = ReachedRects(tiles, draw, c.Within, 1e-5f);
    ASSERT_EQ(rects.size(), c.Rects.size()) << c.Rows[0] << "/" << c.Rows[1] << "/" << c.Rows[2];
    for (size_t k = 0; k < rects.size(); ++k) {
      EXPECT_EQ(rects[k].X, c.Rects[k].X);
      EXPECT_EQ(rects[k].Y, c.Rects[k].Y);
      EXPECT_EQ(rects[k].Wide, c.Rects[k].Wide);
      EXPECT_EQ(rects[k].High, c.Rects[k].High);
    }
  }
}

TEST(NearestDepths, ABoxPartlyBehindTheEyeReachesEveryTileItCovers) {
  const TWindowRect area{0, 0, 64, 64};
  const TDepthTiles tiles = Flat(area, 0x10000000u);  // laid near everywhere
  double clip[16];
  Frustum(clip);
  const float low[3] = {-1, -1, -20}, high[3] = {1, 1, -10}, round[3] = {1, 1, 5};
  TNearestDepths nearest;
  nearest.Reset(tiles);
  nearest.AddBox(tiles, clip, low, high, area);
  EXPECT_TRUE(ReachedRects(tiles, nearest, area, 1e-5f).empty());  // wholly behind what is laid
  nearest.Reset(tiles);
  nearest.AddBox(tiles, clip, low, round, area);
  EXPECT_EQ(ReachedRects(tiles, nearest, area, 1e-5f).size(), 1u);  // cannot be bounded: sent everywhere
}

}  // namespace
