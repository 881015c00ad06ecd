// The ChS4 model's hooks: the core reaches the ChS4 only through these.
#pragma once

#include <cstdint>

// Registers the model's records and loads its sounds and cab models (engine thread, at init).
void Chs4Load();
// Releases what the load hook loaded (engine thread, once at exit).
void Chs4Free();
// The instructor's ready-to-run preset, Ctrl+Delete (engine thread).
void Chs4PrepareToRun();
// Keys and panel inputs of the cab, every process tick (engine thread).
void Chs4ProcessControls();
// Stage A, about once a second (simulation thread).
void Chs4StepPerSecond();
// Stage B, first thing of every solve (simulation thread).
void Chs4StepApparatus();
// Stage B, right after the apparatus step, before the solver (simulation thread).
void Chs4StepPneumatics();
// Stage C, every tick (simulation thread).
void Chs4StepPerTick();
// The 3D cab in eye coordinates, every frame while the cab is shown (engine thread).
void Chs4DrawCab(int32_t ViewYaw, int32_t ViewPitch);
// 2D overlays of the walk pages, every frame while a page is shown (engine thread).
void Chs4DrawPageOverlays();
