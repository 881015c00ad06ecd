// Sheet pictures: a model's schematic sheets drawn from the same layout that its load registers
// (white paper, black wires and symbols, element ids, apparatus names in their hover areas), so
// the live colours always sit on the drawing.
#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "locos/common/sheet_layout.h"
#include "tools/sample/media.h"

namespace sample {

// Where a picture named by its data path ("data\chs8\sch_silov.bmp") is written under Root.
std::filesystem::path PicturePath(const std::filesystem::path& Root, std::string Path);

// The picture of one sheet of a layout, at the sheet's picture size.
Canvas RenderSheet(const TSheetLayout& Layout, const TSheetRow& Sheet);
// One picture that several sheets share (the first gives its size): what each of them draws.
Canvas RenderSheets(const TSheetLayout& Layout, std::span<const TSheetRow> Sheets);
// Draws what one sheet of a layout shows onto a picture.
void DrawSheet(Canvas& C, const TSheetLayout& Layout, const TSheetRow& Sheet);
// The layout with each id on Sheet that a copy from Sheet pairs with a twin written "a/b", so a
// picture shared by two sections names both (an element paired with itself keeps its id).
TSheetLayout WithTwinIds(const TSheetLayout& Layout, std::span<const TSheetTwin> Twins, uint8_t Sheet);

// The picture of a sheet that Twins copies to a second section's sheet, so labelled.
Canvas RenderTwinSheet(const TSheetLayout& Layout, const TSheetRow& Sheet,
                       std::span<const TSheetTwin> Twins);
// Every sheet of Sheets rendered so, at its picture's data path under Root.
void WriteTwinSheets(const std::filesystem::path& Root, const TSheetLayout& Layout,
                     std::span<const TSheetRow> Sheets, std::span<const TSheetTwin> Twins);

// data\chs4\chs4_silov.bmp and data\chs4\chs4_52Е4.bmp under Root.
void WriteChs4Sheets(const std::filesystem::path& Root);
// The ChS4KVR's, laid out from its netlist: data\chs4kvr\chs4_silov.bmp and chs4_52Е4.bmp.
void WriteChs4kvrSheets(const std::filesystem::path& Root);

}  // namespace sample
