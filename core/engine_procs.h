// The four procedures cabsim hands the engine: draw (kind 0), process (1), init (2) and free (3).
#pragma once

void DrawProc();
void ProcessProc();
void InitProc();
void FreeProc();
