// A model's walk pages and the pictures its records show, drawn from what the model's own load
// registers (run on an engine that only hands out handles and keeps the names asked for): every
// hot spot, control, indicator, breaker, cock, valve, door and terminal outlined where it is
// clicked, every picture the records show at its place in data\, at the size the page leaves it.
// A model's own file in tools/sample/ passes its load; make-sample-world runs the models' writers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "locos/common/sheet_layout.h"
#include "tools/sample/media.h"
#include "tools/sample/pages.h"

namespace sample {

// What the writer takes of a model: its load into the shared tables, the reset of its own state
// once the pages are drawn, and the rows that name its elements on the pages (its sheets' hover
// rows: the first that lists an element names it; an element none lists goes by its id).
// What a model's overlays write on a page (a reading): a framed box there, named beside it, so the
// number stands in its instrument; the box filled with Face (unless transparent), against which
// the reading's colour reads.
struct TPageReadout {
  int32_t Page;
  TPageMark Mark;
  Rgba Face = {0, 0, 0, 0};
};

struct TModelPages {
  std::function<void()> Load;
  std::function<void()> ResetState;
  std::span<const THoverRow> ElementNames;
  bool TerminalWires = false;  // each jumper terminal labelled with its wire id
  // Picture files the records show that another writer makes: left as they are.
  std::vector<std::string> KeptFiles = {};
  // Names of the pages from page 1 on, for those whose title is empty: the label of the page's
  // spot on its parent and the heading of its picture.
  std::span<const char* const> PageNames = {};
  std::vector<TPageReadout> Readouts = {};
};

// The model's walk pages and pictures under Root; the shared tables are left empty.
void WriteModelPages(const std::filesystem::path& Root, const TModelPages& Model);
// The walk pages as the writer draws them: each picture file with its drawing.
std::vector<std::pair<std::string, TPageDrawing>> ModelPageDrawings(const TModelPages& Model);

// Runs Load into the emptied shared tables on an engine that does nothing but hand out handles and
// keep the names asked for; the engine's entry points are put back and the load errors cleared
// (the files are what the writer is about to write). The tables keep what the load registered.
void LoadRecorded(const std::function<void()>& Load);
// The file the last recorded load asked for with Handle; "" for none.
std::string RecordedFile(uint32_t Handle);

// A picture that other models' pages show too, written by a model's own writer: saved unless an
// earlier model wrote File into the world at Root, and its size kept, so that the later models
// outline it at that size.
void SaveSharedPicture(const std::filesystem::path& Root, const std::string& File, const Canvas& C);
// A picture saved as its name says (TGA or BMP), its folder made.
void SavePicture(const Canvas& C, const std::filesystem::path& File);

// A wheelset's picture on the running-gear page: a wheel of WheelSide pixels seen from the side.
inline constexpr int WheelSide = 128;
Canvas WheelPicture(int Side);

}  // namespace sample
