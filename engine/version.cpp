#include "engine/exports.h"

// The interface generation this library speaks; cabsim refuses anything below 2.
TESSAROTH_EXPORT uint8_t DLL_ver() { return 2; }
