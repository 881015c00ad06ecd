// The one thing shared code asks of the drawing layer: to let go of a texture it uploaded.
#pragma once

#include <cstdint>

void ReleaseGpuTexture(uint32_t glTexture);
