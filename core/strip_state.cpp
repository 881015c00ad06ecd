#include "core/strip_state.h"

TStripState Strip;
