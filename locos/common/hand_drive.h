// A tap changer's hand drive on a walk page (the ChS4 family, the ChS8), engine thread: the two
// click zones beside the drive's picture, and the page overlay of the drive at its phase, the tap
// position and the hints over the zones. Screen pixels, not shifted by the page's scroll.
#pragma once

#include <cstdint>

struct THandDrive {
  // The zones: back inside (Left, Middle), forward inside (Middle, Right), both inside
  // (Top, Bottom); x = Middle belongs to neither.
  int32_t Top, Bottom, Left, Middle, Right;
  int32_t FirstTexture;    // cab textures FirstTexture.. show the phases 10, 15, .. 45
  int32_t DriveX, DriveY;  // where the drive's picture stands, at the first one's size
  int32_t TextX, TextY;    // where the tap position is written
};

// -1 on the back zone, +1 on the forward zone, 0 elsewhere.
int32_t HandDriveDirection(const THandDrive& D, int32_t X, int32_t Y);

// The drive's picture at Phase (none between the places), the tap position, and under the mouse
// the hint of the zone it stands on.
void DrawHandDrive(const THandDrive& D, int32_t Phase, float TapPosition);
