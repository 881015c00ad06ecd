// A triangle cut to the view volume in clip space, the part a rasterizer draws of it: the polygon
// left inside the screen's edges and the near and far planes.
#pragma once

#include <utility>

// A corner of a polygon in clip space, with the texel it shows (u, v in texels; 0 where unused).
struct TClipCorner {
  double C[4];
  double U = 0, V = 0;
};

constexpr int MostCutCorners = 9;  // a triangle cut by the six sides of the view volume

namespace view_cut {

// The sides of the view volume as planes in clip space, the inside where P . C >= 0.
constexpr double Sides[6][4] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, 1, 1}, {0, 0, -1, 1}};

inline double Inside(const double (&P)[4], const TClipCorner& Corner) {
  return P[0] * Corner.C[0] + P[1] * Corner.C[1] + P[2] * Corner.C[2] + P[3] * Corner.C[3];
}

// The part of the polygon In (Count corners) on the inside of P, into Out; its corner count.
// Clip-space positions and texels both run straight between corners there.
inline int CutBy(const double (&P)[4], const TClipCorner* In, int Count, TClipCorner* Out) {
  int n = 0;
  for (int k = 0; k < Count; ++k) {
    const TClipCorner &a = In[k], &b = In[(k + 1) % Count];
    const double da = Inside(P, a), db = Inside(P, b);
    if (da >= 0) Out[n++] = a;
    if ((da >= 0) != (db >= 0)) {
      const double t = da / (da - db);
      TClipCorner& c = Out[n++];
      for (int r = 0; r < 4; ++r) c.C[r] = a.C[r] + t * (b.C[r] - a.C[r]);
      c.U = a.U + t * (b.U - a.U);
      c.V = a.V + t * (b.V - a.V);
    }
  }
  return n;
}

}  // namespace view_cut

// Cuts the triangle Polygon[0..2] to the view volume; the part left is in Polygon, its corner
// count the result (under 3: nothing left).
inline int CutToView(TClipCorner (&Polygon)[MostCutCorners]) {
  TClipCorner scratch[MostCutCorners];
  TClipCorner *in = Polygon, *out = scratch;
  int count = 3;
  for (const auto& side : view_cut::Sides) {
    count = view_cut::CutBy(side, in, count, out);
    std::swap(in, out);
    if (count < 3) return count;
  }
  // Six cuts leave the polygon where it started.
  return count;
}
