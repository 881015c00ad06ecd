// The texture table. Pixels are decoded at load and handed to the drawing layer the first time a
// texture is drawn, so a load works before the window exists and costs no GPU memory until used.
#pragma once

#include <cstdint>

#include "engine/handles.h"
#include "engine/images.h"

struct TTexture {
  int32_t Width = 0, Height = 0;  // as the file has them
  TImage Pending;                 // pixels not yet uploaded; emptied by the upload
  uint32_t GpuId = 0;             // the drawing layer's name for it, 0 until uploaded
  uint8_t GpuUse = 0;             // how it was last set up for drawing: 0 not yet, 1 in 2D, 2 in 3D
};

extern THandleTable<TTexture> Textures;
