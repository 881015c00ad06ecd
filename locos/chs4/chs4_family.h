// The ChS4 family's shared procedures: each takes the model (its constant tables and its state),
// so the ChS4 and the ChS4KVR run the same code with their own tables and values. The models'
// hooks (chs4_hooks.h, chs4kvr_hooks.h) call these with their model; the callers' threads are the
// hooks' threads.
#pragma once

#include <cstdint>

#include "locos/chs4/chs4_load.h"
#include "locos/chs4/chs4_state.h"
#include "locos/common/hand_drive.h"

// The tap changer's hand drive on walk page 9: its zones beside the drive at (50, 578), drawn with
// cab textures 1..8, and its position written at (140, 635).
inline constexpr int32_t Chs4HandDrivePage = 9;
inline constexpr THandDrive Chs4HandDrive = {577, 657, 50, 93, 136, 1, 50, 578, 140, 635};

void Chs4FamilyDrawCab(const TChs4Model& M, int32_t ViewYaw, int32_t ViewPitch);
void Chs4FamilyDrawPageOverlays(const TChs4Model& M);
// Keys, panel inputs and the hand drive of the tap changer, every process tick (engine thread).
void Chs4FamilyProcessControls(const TChs4Model& M);
// The instructor's ready-to-run preset, Ctrl+Delete (engine thread; stage B applies it).
void Chs4FamilyPrepareToRun(const TChs4Model& M);
// Stage B, first in every solve: the tap changer's pneumatic drive and the apparatus that follows
// it, the bogies and the main switch; horns, compressors, lights and their sounds.
void Chs4FamilyStepApparatus(const TChs4Model& M);
// Stage C, every tick: the cab lamp, the drive's auxiliary contacts by phase and the ammeter.
void Chs4FamilyStepPerTick(const TChs4Model& M);
// Stage B, right after the apparatus step: the air system over the core's air primitives.
void Chs4FamilyStepPneumatics(const TChs4Model& M);
// Stage A, about once a second: fans, heating, random events and the slow relays.
void Chs4FamilyStepPerSecond(const TChs4Model& M);
