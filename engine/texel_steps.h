// How far a mesh's picture moves from one pixel to the next where a triangle of it is drawn: the
// step a rasterizer takes its mipmap level from (the largest of du/dx, du/dy, dv/dx, dv/dy in
// texels, taken between neighbouring pixels). Where no step reaches a texel, every pixel reads
// the picture's full-size level, and the triangle drawn from that level alone comes out the same
// at a fraction of the cost (no level to choose per pixel).
#pragma once

#include <cstddef>

#include "engine/models.h"

struct TTexelView {
  double Clip[16];      // model to clip space, column-major as GL keeps it
  double Viewport[4];   // x, y, width, height
  double Wide, High;    // the picture's size in texels (texture coordinates run 0..1 over it)
};

// What a triangle of a mesh shows of its picture.
struct TTriangleTexels {
  bool Drawn = false;     // leaves pixels: inside the view volume, with an area, turned as drawn
  double Step = 0;        // the largest step at its pixels and their neighbours (when drawn)
};

// The triangle whose corners are Mesh.Indices[First..First+2] drawn through View. Culled (the
// faces turned away are left out) and FrontCcw (counter-clockwise in the window faces the eye)
// as the draw has them. A step that cannot be bounded (the triangle seen edge-on, its pixels
// reaching the eye's plane) comes out as 1e300.
TTriangleTexels TriangleTexels(const TMesh& Mesh, size_t First, const TTexelView& View, bool Culled, bool FrontCcw);
