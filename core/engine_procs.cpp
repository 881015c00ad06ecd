// The run itself is not built yet: the engine loop runs with procedures that do nothing.
#include "core/engine_procs.h"

void DrawProc() {}
void ProcessProc() {}
void InitProc() {}
void FreeProc() {}
