// The ChS8's load: the table builders its load hook calls in order (cab models, netlist, breakers,
// terminals, fault candidates, air system, sounds), then its sections, running gear, pages,
// machines, doors, sheets, controls and indicators. Engine thread, once at init. The tables are
// constant rows of the shared row types (locos/common/load_rows.h); the sample-data generator and
// the tests read the same rows.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "locos/common/hand_drive.h"
#include "locos/common/load_rows.h"

// One cab model or texture: Word followed by the locomotive's cab folder (LocNum) and File, or,
// without CabFolder, Word and File as they stand. An empty Word keeps an empty slot.
struct TChs8CabFile {
  const char* Word;
  const char* File;
  bool CabFolder = true;
};
// The path the load asks for; "" for an empty slot.
std::string Chs8CabFilePath(const TChs8CabFile& F);

// Cab models 1..25 and cab textures 1..19, in load order.
std::span<const TChs8CabFile> Chs8CabModelFiles();
std::span<const TChs8CabFile> Chs8CabTextureFiles();
// Cab textures 11..18: the tap-changer drive pictures of phases 10, 15, .. 45.
inline constexpr int32_t Chs8FirstDriveTexture = 11;
// The hand drive of each section's tap changer on its high-voltage page (15, 16): the zones beside
// the drive at (101, 544), its position written at (189, 607).
inline constexpr THandDrive Chs8HandDrive = {544, 624, 101, 144, 187, Chs8FirstDriveTexture, 101, 544, 189, 607};
std::span<const TSoundRow> Chs8SoundRows();

// The terminal blocks of pages 11 and 12, column by column, each terminal at its grid point.
std::span<const TTerminalRun> Chs8TerminalRuns();

// The table builders, in the order the load calls them.
void Chs8LoadCabModels();
void Chs8LoadBreakers();
void Chs8LoadTerminals();
void Chs8RegisterFaults();
void Chs8LoadPneumatics();
void Chs8LoadSounds();
