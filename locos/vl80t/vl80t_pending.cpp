#include "locos/vl80t/vl80t_air.h"

// Stands in for the air system's loader until it lands.
void Vl80tLoadPneumatics() {}
