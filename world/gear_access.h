// What the world and the running sounds read of the locomotive's sections and bogies: the head
// section's place on the track and the axle count of the first bogie. These two functions are the
// only code that knows where those values live.
//
// Until the running-gear tables (sections, bogies) are part of the program, the values are kept
// in `GearStandIn`; when they are, the two functions read Sections[1] and Bogies[1] instead.
#pragma once

#include <cstdint>

struct TSectionPlace {
  double X = 0, Y = 0, Z = 0;  // metres
  double Heading = 0;          // degrees
  double Pitch = 0;            // radians
};

TSectionPlace HeadSectionPlace();
// The axle count of bogie 1; 0 when the locomotive has no bogies.
int32_t FirstBogieAxleCount();

struct TGearStandIn {
  TSectionPlace Head;
  int32_t BogieCount = 0;
  int32_t FirstBogieAxles = 0;
};
extern TGearStandIn GearStandIn;
