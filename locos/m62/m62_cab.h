// One part of the M62's 3D cab: a model drawn at a place and turn, with its texture, frame, alpha
// and colour, lit by the cab lamp when Lit. Called by the M62's cab drawing (engine thread).
#pragma once

#include <cstdint>

void M62DrawCabPart(uint32_t Model, uint32_t Texture, bool Lit, double X, double Y, double Z, double RotX,
                    double RotY, double RotZ, double Scale, int32_t Frame, uint8_t Alpha, int32_t Color);
