#include "core/breakers.h"

// Machines neither heat nor burn until the breakers and fires are built.
void StepFires() {}
