// The ChS4KVR model's hooks: the core reaches the ChS4KVR only through these.
#pragma once

#include <cstdint>

// Registers the model's records and loads its sounds and cab models (engine thread, at init).
void Chs4kvrLoad();
// Releases what the load hook loaded (engine thread, once at exit).
void Chs4kvrFree();
// The instructor's ready-to-run preset, Ctrl+Delete (engine thread).
void Chs4kvrPrepareToRun();
// Keys and panel inputs of the cab, every process tick (engine thread).
void Chs4kvrProcessControls();
// Stage A, about once a second (simulation thread).
void Chs4kvrStepPerSecond();
// Stage B, first thing of every solve (simulation thread).
void Chs4kvrStepApparatus();
// Stage B, right after the apparatus step, before the solver (simulation thread).
void Chs4kvrStepPneumatics();
// Stage C, every tick (simulation thread).
void Chs4kvrStepPerTick();
// The 3D cab in eye coordinates, every frame while the cab is shown (engine thread).
void Chs4kvrDrawCab(int32_t ViewYaw, int32_t ViewPitch);
// 2D overlays of the walk pages, every frame while a page is shown (engine thread).
void Chs4kvrDrawPageOverlays();
