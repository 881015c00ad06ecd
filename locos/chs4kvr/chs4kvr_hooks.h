// The ChS4KVR model's hooks: the core reaches the ChS4KVR only through these. Each is the ChS4
// family's shared procedure run with the KVR's tables and state (locos/chs4/chs4_family.h).
#pragma once

#include <cstdint>

struct TCabPart;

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

// The parts of the load, in the order the load runs them (engine thread, at init).
void Chs4kvrLoadCabModels();
void Chs4kvrLoadSounds();
void Chs4kvrLoadPneumatics();
void Chs4kvrLoadBreakers();
void Chs4kvrLoadTerminals();
void Chs4kvrRegisterFaults();
// One part of the 3D cab, under the view angles of the frame (engine thread).
void Chs4kvrDrawCabPart(int32_t ViewYaw, int32_t ViewPitch, const TCabPart& Part);
