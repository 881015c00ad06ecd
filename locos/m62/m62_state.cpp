/*
 * Holds the M62's one state record, zeroed first thing by M62Load.
 */
#include "locos/m62/m62_state.h"

TM62State M62;

void ResetM62State() {
  M62.DieselState = 0.0f;
  M62.M62FuelPressure = 0.0f;
  M62.M62CompressorOn = 0;
  M62.M62LampTimers = {};
}
