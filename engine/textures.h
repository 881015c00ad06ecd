// The texture table (engine thread). Pixels are decoded at load and handed to the drawing layer at
// once when it is ready for them (its window exists), else the first time the texture is drawn; the
// headless layer draws no pixels and lets them go at load. A file is decoded once: every handle
// loaded from the same file with the same colour key shares one picture and one GPU texture. The
// decoded size (4 bytes a pixel) counts against the picture budget while any handle holds it.
#pragma once

#include <cstdint>
#include <memory>

#include <string>

#include "engine/handles.h"
#include "engine/images.h"

struct TTexture {
  TTexture() = default;
  TTexture(const TTexture&) = delete;
  TTexture& operator=(const TTexture&) = delete;
  ~TTexture();

  int32_t Width = 0, Height = 0;  // as the file has them
  int64_t BudgetBytes = 0;        // taken from the picture budget, given back with the picture
  TImage Pending;                 // pixels not yet uploaded; emptied by the upload
  uint32_t GpuId = 0;             // the drawing layer's name for it, 0 until uploaded
  uint8_t GpuUse = 0;             // how it was last set up for drawing: 0 not yet, 1 in 2D, 2 in 3D
                                  // through its mipmaps, 3 in 3D from its full-size level
  bool Opaque = false;            // no pixel below full alpha (set at the upload)
  float Covering = 0;             // the share of its pixels at alpha 254 or 255 (set at the upload)
  int32_t GpuWidth = 0, GpuHeight = 0;  // as uploaded (halved where the GPU wanted)
};

// What a handle holds: its share of a decoded picture.
struct TTextureRef {
  std::shared_ptr<TTexture> Texture;
  std::string File;  // as the program named it (a live run's driver asks for it)
};

extern THandleTable<TTextureRef> Textures;

// The picture behind a handle, nullptr for 0, a freed or an unknown handle.
TTexture* TextureOf(uint32_t handle);

// How many pictures were decoded since the library was loaded (each file and key once).
uint64_t TextureDecodeCount();
