#include "engine/texel_steps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/view_cut.h"

namespace {

constexpr double Beyond = 1e300;  // a step that cannot be bounded

// A point of the window.
struct TPoint {
  double X, Y;
};

double Turn(const TPoint& O, const TPoint& A, const TPoint& B) { return (A.X - O.X) * (B.Y - O.Y) - (A.Y - O.Y) * (B.X - O.X); }

// The convex hull of the points (counter-clockwise, at least three unless they lie on a line);
// their count.
int Hull(TPoint* Points, int Count, TPoint* Out) {
  std::sort(Points, Points + Count, [](const TPoint& a, const TPoint& b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); });
  int n = 0;
  for (int i = 0; i < Count; ++i) {
    while (n >= 2 && Turn(Out[n - 2], Out[n - 1], Points[i]) <= 0) --n;
    Out[n++] = Points[i];
  }
  for (int i = Count - 2, lower = n + 1; i >= 0; --i) {
    while (n >= lower && Turn(Out[n - 2], Out[n - 1], Points[i]) <= 0) --n;
    Out[n++] = Points[i];
  }
  return n - 1;
}

// The largest of |N| / Q^2 along the edge from corner 0 to corner 1, where N and Q run straight:
// at the ends, or where it turns.
double LargestAlong(double N0, double N1, double Q0, double Q1) {
  double largest = std::max(std::abs(N0) / (Q0 * Q0), std::abs(N1) / (Q1 * Q1));
  const double dn = N1 - N0, dq = Q1 - Q0;
  if (dn != 0 && dq != 0) {
    const double t = (dn * Q0 - 2 * N0 * dq) / (dn * dq);
    if (t > 0 && t < 1) {
      const double n = N0 + t * dn, q = Q0 + t * dq;
      largest = std::max(largest, std::abs(n) / (q * q));
    }
  }
  return largest;
}

}  // namespace

TTriangleTexels TriangleTexels(const TMesh& Mesh, size_t First, const TTexelView& View, bool Culled, bool FrontCcw) {
  TTriangleTexels result;
  const size_t corners = std::min(Mesh.Positions.size() / 3, Mesh.TexCoords.size() / 2);
  TClipCorner polygon[MostCutCorners];
  const float* p[3];
  for (int k = 0; k < 3; ++k) {
    if (First + k >= Mesh.Indices.size() || Mesh.Indices[First + k] >= corners) return result;
    const size_t v = Mesh.Indices[First + k];
    p[k] = &Mesh.Positions[3 * v];
    TClipCorner& c = polygon[k];
    for (int r = 0; r < 4; ++r)
      c.C[r] = View.Clip[r] * p[k][0] + View.Clip[4 + r] * p[k][1] + View.Clip[8 + r] * p[k][2] + View.Clip[12 + r];
    c.U = Mesh.TexCoords[2 * v] * View.Wide;
    c.V = Mesh.TexCoords[2 * v + 1] * View.High;
  }
  // Two corners in one place, or all three on a line: no area, nothing drawn.
  const double e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
  const double e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
  if (e1[1] * e2[2] - e1[2] * e2[1] == 0 && e1[2] * e2[0] - e1[0] * e2[2] == 0 && e1[0] * e2[1] - e1[1] * e2[0] == 0)
    return result;
  const int count = CutToView(polygon);
  if (count < 3) return result;  // wholly outside the view volume
  const TClipCorner* in = polygon;

  // In the window: X, Y, and the three values a rasterizer runs straight across it: 1/w, u/w, v/w.
  TPoint at[MostCutCorners];
  double q[MostCutCorners], a[MostCutCorners], b[MostCutCorners];
  for (int k = 0; k < count; ++k) {
    const TClipCorner& c = in[k];
    if (!(c.C[3] > 0)) {  // only a degenerate view volume lets such a corner in
      result = {true, Beyond};
      return result;
    }
    q[k] = 1 / c.C[3];
    at[k] = {View.Viewport[0] + (c.C[0] * q[k] + 1) * 0.5 * View.Viewport[2],
             View.Viewport[1] + (c.C[1] * q[k] + 1) * 0.5 * View.Viewport[3]};
    a[k] = c.U * q[k];
    b[k] = c.V * q[k];
  }
  double area = 0;
  int widest = 1;
  double widestArea = 0;
  for (int k = 1; k + 1 < count; ++k) {
    const double t = Turn(at[0], at[k], at[k + 1]);
    area += t;
    if (std::abs(t) > std::abs(widestArea)) widestArea = t, widest = k;
  }
  if (area == 0 || (Culled && (area > 0) != FrontCcw)) return result;
  result.Drawn = true;
  result.Step = Beyond;
  if (!std::isfinite(area) || widestArea == 0) return result;

  // How 1/w, u/w and v/w change along the window's x and y.
  const TPoint &p0 = at[0], &p1 = at[widest], &p2 = at[widest + 1];
  const auto slopes = [&](const double* F, double& Dx, double& Dy) {
    const double f0 = F[0], f1 = F[widest], f2 = F[widest + 1];
    Dx = ((f1 - f0) * (p2.Y - p0.Y) - (f2 - f0) * (p1.Y - p0.Y)) / widestArea;
    Dy = ((p1.X - p0.X) * (f2 - f0) - (p2.X - p0.X) * (f1 - f0)) / widestArea;
  };
  double qx, qy, ax, ay, bx, by;
  slopes(q, qx, qy);
  slopes(a, ax, ay);
  slopes(b, bx, by);

  // The rasterizer shades pixels in 2 x 2 squares and takes the steps between their centres: a
  // square with one centre inside the triangle reaches a pixel beyond it. So the steps are taken
  // over every point within a pixel (along x and y) of the polygon.
  TPoint reach[4 * MostCutCorners], hull[8 * MostCutCorners];
  for (int k = 0; k < count; ++k)
    for (int c = 0; c < 4; ++c) reach[4 * k + c] = {at[k].X + ((c & 1) != 0 ? 1 : -1), at[k].Y + ((c & 2) != 0 ? 1 : -1)};
  const int sides = Hull(reach, 4 * count, hull);
  // u = A / Q, so du/dx = (ax Q - qx A) / Q^2, and so on: a numerator that runs straight across
  // the window, over a square that does not. The numerator changes along one of the window's
  // axes only, so a peak inside the hull would need Q to change along that axis alone; then
  // the largest still lies on the hull's edge.
  double step = 0;
  double n0[4] = {}, q0 = 0;
  for (int k = 0; k <= sides; ++k) {
    const TPoint& h = hull[k % sides];
    const double dx = h.X - p0.X, dy = h.Y - p0.Y;
    const double qh = q[0] + qx * dx + qy * dy, ah = a[0] + ax * dx + ay * dy, bh = b[0] + bx * dx + by * dy;
    if (!(qh > 0)) return result;  // the reach touches the eye's plane
    const double n[4] = {ax * qh - qx * ah, ay * qh - qy * ah, bx * qh - qx * bh, by * qh - qy * bh};
    if (k > 0)
      for (int i = 0; i < 4; ++i) step = std::max(step, LargestAlong(n0[i], n[i], q0, qh));
    std::copy(n, n + 4, n0);
    q0 = qh;
  }
  if (std::isfinite(step)) result.Step = step;
  return result;
}
