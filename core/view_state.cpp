#include "core/view_state.h"

TViewState View;

void ResetViewState() { View = TViewState{}; }
