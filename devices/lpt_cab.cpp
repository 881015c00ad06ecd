#include "devices/lpt_cab.h"

TLptCabState LptCab;

// The panel is never ready until its device layer is built: a start fails as with no port.
bool InitLptCab() {
  LptCab.LptReadyError = "Error! LPT port isn't ready!";
  LptCab.LptFailed = 1;
  return false;
}
void ScanLptCab() {}
void SetLptOutput(int32_t, int32_t) {}
void FreeLptCab() {}
void ResetLptCab() { LptCab = TLptCabState{}; }
