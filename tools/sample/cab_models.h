// What the models' writers share of a sample cab: box models (a part of several frames, the walls
// around the eye, a desk whose picture reads from the driver's seat) and the sounds as tones. The
// cab frame: X ahead, Y to the left, Z up, the eye near the origin.
#pragma once

#include <filesystem>
#include <span>

#include "locos/common/load_rows.h"
#include "tools/sample/media.h"

namespace sample {

// A box model of Frames frames, each a little shifted so the frames differ.
void SaveBoxModel(const std::filesystem::path& File, int Frames, Vec3 Centre, Vec3 Size);
// The back and the two sides behind the windscreen, so the line ahead stays in view, and a low
// gauge board just beyond the needles (at X 1.034, Z -0.457, from Y -0.45 to 1.12).
void SaveCabWalls(const std::filesystem::path& File);
// A desk box of Frames frames whose picture the driver reads from the seat: on the top its top
// edge lies ahead and its left edge on the left; on the face towards the driver its top edge is up.
void SaveCabDesk(const std::filesystem::path& File, int Frames, Vec3 Centre, Vec3 Size);
// Each sound of the rows as a short tone, each a little higher than the one before.
void SaveSoundTones(const std::filesystem::path& Root, std::span<const TSoundRow> Rows);

}  // namespace sample
