#include "core/view_state.h"

#include "core/input.h"
#include "core/overlays.h"

TViewState View;

void ResetViewState() {
  View = TViewState{};
  ResetCabInput();
  ResetOverlayState();
}
