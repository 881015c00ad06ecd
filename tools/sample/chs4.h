// The ChS4 family's sample data: cab models and textures under Data\<model>\<LocNum>\ from the
// model's cab-file table, its sounds as tones, and its walk pages and pictures drawn from what the
// model's own load registers (tools/sample/model_pages.h).
#pragma once

#include "tools/sample/cab_dials.h"
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/sample/pages.h"

namespace sample {

void WriteChs4Data(const std::filesystem::path& Root, const std::string& LocNum);
// The ChS4KVR's the same way: Data\chs4kvr\<LocNum>\ and data\chs4kvr\.
void WriteChs4kvrData(const std::filesystem::path& Root, const std::string& LocNum);
// What the trainee reads on the ChS4's (Kvr: the ChS4KVR's) board: its dials' faces, its lamps
// and their names.
std::vector<TBoardItem> Chs4BoardItems(bool Kvr);
// The ChS4's walk-page pictures as the writer draws them: each picture file with its drawing.
std::vector<std::pair<std::string, TPageDrawing>> Chs4PageDrawings();

}  // namespace sample
