/*
 * Owns the cab's control and indication state and restores its defaults.
 */
#include "core/cab_controls.h"

TCabControls CabControls;
TCabIndications CabIndications;

void ResetCabControls() { CabControls = TCabControls{}; }
void ResetCabIndications() { CabIndications = TCabIndications{}; }
