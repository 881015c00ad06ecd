// The VL80t model's hooks: the core reaches the VL80t only through these.
#pragma once

#include <cstdint>

// Registers the model's records and loads its sounds and cab models (engine thread, at init).
void Vl80tLoad();
// Releases what the load hook loaded (engine thread, once at exit).
void Vl80tFree();
// The instructor's ready-to-run preset, Ctrl+Delete (engine thread).
void Vl80tPrepareToRun();
// Keys and panel inputs of the cab, every process tick (engine thread).
void Vl80tProcessControls();
// Stage A, about once a second (simulation thread).
void Vl80tStepPerSecond();
// Stage B, first thing of every solve (simulation thread).
void Vl80tStepApparatus();
// Stage B, right after the apparatus step, before the solver (simulation thread).
void Vl80tStepPneumatics();
// Stage C, every tick (simulation thread).
void Vl80tStepPerTick();
// Wheelsets (and, for section 2, the pantograph) of one section, inside that section's
// transform (engine thread, every frame).
void Vl80tDrawRunningGear(uint8_t Section);
// The 3D cab in eye coordinates, every frame while the cab is shown (engine thread); the view
// angles in whole degrees.
void Vl80tDrawCab(int32_t ViewYaw, int32_t ViewPitch);
// 2D overlays of the walk pages, every frame while a page is shown (engine thread).
void Vl80tDrawPageOverlays();
