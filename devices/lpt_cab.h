// The cab panel on the parallel port.
#pragma once

void ScanLptCab();
void FreeLptCab();
