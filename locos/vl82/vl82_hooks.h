// The VL82 model's hooks: the core reaches the VL82 only through these.
#pragma once

#include <cstdint>

// Registers the model's records and loads its sounds and cab models (engine thread, at init).
void Vl82Load();
// Releases what the load hook loaded (engine thread, once at exit).
void Vl82Free();
// The instructor's ready-to-run preset, Ctrl+Delete (engine thread).
void Vl82PrepareToRun();
// Keys and panel inputs of the cab, every process tick (engine thread).
void Vl82ProcessControls();
// Stage A, about once a second (simulation thread).
void Vl82StepPerSecond();
// Stage B, first thing of every solve (simulation thread).
void Vl82StepApparatus();
// Stage B, right after the apparatus step, before the solver (simulation thread).
void Vl82StepPneumatics();
// Stage C, every tick (simulation thread).
void Vl82StepPerTick();
// Wheelsets (and, for section 2, the pantograph) of one section, inside that section's
// transform (engine thread, every frame).
void Vl82DrawRunningGear(uint8_t Section);
// The 3D cab in eye coordinates, every frame while the cab is shown (engine thread).
void Vl82DrawCab(int32_t ViewYaw, int32_t ViewPitch);
// 2D overlays of the walk pages, every frame while a page is shown (engine thread).
void Vl82DrawPageOverlays();
