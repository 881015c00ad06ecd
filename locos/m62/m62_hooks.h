// The M62 model's hooks: the core reaches the M62 only through these.
#pragma once

#include <cstdint>

// Registers the model's records and loads its sounds and cab models (engine thread, at init).
void M62Load();
// Releases what the load hook loaded (engine thread, once at exit).
void M62Free();
// The instructor's ready-to-run preset, Ctrl+Delete (engine thread).
void M62PrepareToRun();
// Keys and panel inputs of the cab, every process tick (engine thread).
void M62ProcessControls();
// Stage A, about once a second (simulation thread).
void M62StepPerSecond();
// Stage B, first thing of every solve (simulation thread).
void M62StepApparatus();
// Stage B, right after the apparatus step, before the solver (simulation thread).
void M62StepPneumatics();
// Stage C, every tick (simulation thread).
void M62StepPerTick();
// The 3D cab in eye coordinates, every frame while the cab is shown (engine thread).
void M62DrawCab(float ViewYaw, float ViewPitch);
// 2D overlays of the walk pages, every frame while a page is shown (engine thread).
void M62DrawPageOverlays();
