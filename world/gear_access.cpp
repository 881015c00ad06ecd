/*
 * Serves both reads from one shared record; the head's place is returned as a copy.
 */
#include "world/gear_access.h"

TGearStandIn GearStandIn;

TSectionPlace HeadSectionPlace() { return GearStandIn.Head; }

int32_t FirstBogieAxleCount() {
  return GearStandIn.BogieCount > 0 ? GearStandIn.FirstBogieAxles : 0;
}
