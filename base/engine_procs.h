// The four procedures cabsim hands the engine: draw (kind 0, app/frame.cpp), process (1,
// app/process.cpp), init (2) and free (3) (app/init.cpp).
#pragma once

void DrawProc();
void ProcessProc();
void InitProc();
void FreeProc();

// Pitches the current transform with the train's acceleration (the cab sway of the frame).
void ApplyCabSway();
