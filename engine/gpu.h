// What shared code asks of the drawing layer: to take a new picture's pixels, and to let go of a
// texture it uploaded.
#pragma once

#include <cstdint>

struct TTexture;

// Called once a picture is decoded: the layer uploads its pixels now when it can, or drops them
// when it never draws them, so they are not held in memory longer than that.
void HandOverPixels(TTexture& texture);
void ReleaseGpuTexture(uint32_t glTexture);
