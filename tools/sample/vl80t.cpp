// The VL80t's sample data: the sheet pictures, drawn from the layout its load registers (each
// picture once, showing every sheet that shares it: the second section's sheets reuse the first's
// pictures), and its sounds and walk pages, drawn from its load's tables.
#include "tools/sample/vl80t.h"

#include <span>
#include <string>

#include "locos/vl80t/vl80t_hooks.h"
#include "locos/vl80t/vl80t_load.h"
#include "locos/vl80t/vl80t_netlist.h"
#include "tools/sample/cab_models.h"
#include "tools/sample/model_pages.h"
#include "tools/sample/sheets.h"
#include "tools/sample/vl82_pictures.h"

namespace sample {
namespace {

// Names of the pages without a title, for their spots on the plan and their pictures' headings;
// each pair of pages shows one picture.
constexpr const char* PageNames[] = {
    "Машинное отделение ВЛ80т",
    "",
    "",
    "Тамбур",
    "Тамбур",
    "Реверсор, панель 1",
    "Реверсор, панель 1",
    "Коридор, панель 1",
    "Коридор, панель 1",
    "ВВК",
    "ВВК",
    "Коридор, панель 2",
    "Коридор, панель 2",
    "Реверсор, панель 2",
    "Реверсор, панель 2",
    "Пневматика",
    "Пневматика",
};

// What the page writer takes of the VL80t: its load (the model keeps no state of its own), the
// plan's spots to the cab and out, the pages' names; the pictures it borrows are left to their
// own writers.
TModelPages Pages() { return {Vl80tLoad, [] {}, {}, true, Vl82BorrowedPictures(), PageNames}; }

}  // namespace

void WriteVl80tSheets(const std::filesystem::path& Root) {
  const TSheetLayout layout = Vl80tSheetLayout();
  const std::span<const TSheetRow> sheets = Vl80tSheetRows();
  for (size_t i = 0; i < sheets.size();) {
    // A picture and the sheets after it that name none (they take it).
    size_t end = i + 1;
    while (end < sheets.size() && std::string(sheets[end].Picture).empty()) ++end;
    const std::filesystem::path file = PicturePath(Root, sheets[i].Picture);
    std::filesystem::create_directories(file.parent_path());
    // Section 1's sheet carries the ids, each with its section-2 twin's.
    RenderSheets(WithTwinIds(layout, Vl80tSheetTwins(), sheets[i].Sheet), sheets.subspan(i, end - i))
        .SaveBmp(file);
    i = end;
  }
}

void WriteVl80tData(const std::filesystem::path& Root) {
  SaveSoundTones(Root, Vl80tSounds);
  // The borrowed pictures first, so that the pages outline them at the size they are written.
  WriteVl82HandBrakePictures(Root);
  WriteVl82GovernorPictures(Root);
  WriteModelPages(Root, Pages());
}

std::vector<std::pair<std::string, TPageDrawing>> Vl80tPageDrawings() { return ModelPageDrawings(Pages()); }

}  // namespace sample
