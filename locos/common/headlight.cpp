/*
 * Squares battery voltage over 56: 28 V gives 0.25, or 0.0625 dimmed.
 */
#include "locos/common/headlight.h"

#include <cmath>

#include "core/gear_tables.h"

double HeadlightLevel(bool Lit, bool Dimmed) {
  if (!Lit) return 0.0;
  const double level = std::pow(Gear.Sections[1].BatteryVoltage / 56.0, 2);
  return Dimmed ? level * 0.25 : level;
}
