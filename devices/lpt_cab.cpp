#include "devices/lpt_cab.h"

// The panel is not driven until its device layer is built.
void ScanLptCab() {}
void FreeLptCab() {}
