#include "tools/sample/chs4.h"

#include <algorithm>
#include <iterator>

#include "locos/chs4/chs4_load.h"
#include "locos/chs4/chs4_netlist.h"
#include "locos/chs4/chs4_state.h"
#include "locos/chs4kvr/chs4kvr_load.h"
#include "locos/chs4kvr/chs4kvr_state.h"
#include "tools/sample/cab_models.h"
#include "tools/sample/media.h"
#include "tools/sample/model_pages.h"
#include "tools/sample/pages.h"

namespace sample {
namespace {

namespace fs = std::filesystem;

const Rgba Steel{150, 155, 160, 255}, Dark{50, 52, 56, 255}, Red{210, 40, 30, 255},
    Green{40, 180, 70, 255}, Amber{240, 170, 30, 255};

// Frames of the cab models, in the handle order of the model table: as many as the cab draws
// (the needles, pointer, lamps and scale light are drawn at frame 1).
constexpr int CabModelFrames[] = {1, 2, 2, 2, 8, 3, 3, 2, 2, 2, 1, 1, 2};

void WriteCab(const fs::path& Root, const TChs4Variant& V, const std::string& LocNum,
              const std::string& Name) {
  const std::string folder = std::string(V.CabFolderWord) + LocNum;
  // The console low ahead, the handles and needles small on it; the body far behind.
  // The needles and the tap pointer turn about X (across the dial): they stand up along Z from their
  // pivot, so the turn sweeps them over the gauge board behind them.
  const Vec3 centres[] = {{0, 0, 0},          {1.1, 0, -0.75},      {0.05, 0, 0},       {0, 0, 0.022},
                          {0.02, 0, 0},       {0.02, 0, 0},         {0.02, 0, 0},       {0, 0, 0.017},
                          {0, 0, 0.022},      {0, 0, 0},            {0, 0, -2},         {1.05, 0.5, -0.45},
                          {1.05, 0.5, -0.45}};
  const Vec3 sizes[] = {{0, 0, 0},          {0.3, 1.6, 0.2},       {0.1, 0.02, 0.02}, {0.002, 0.005, 0.045},
                        {0.04, 0.03, 0.03}, {0.06, 0.06, 0.01},    {0.1, 0.02, 0.02}, {0.002, 0.004, 0.035},
                        {0.002, 0.005, 0.045}, {0.02, 0.02, 0.02}, {16, 3, 0.5},      {0.01, 0.12, 0.03},
                        {0.01, 0.12, 0.03}};
  // The ChS4's handles in the order of the frame and size tables above.
  using H = TChs4CabModels;
  uint32_t H::*const handles[] = {&H::Walls,          &H::Console,    &H::ControllerHandle,
                                  &H::GaugeNeedle,    &H::PacketSwitch, &H::MainSwitchDial,
                                  &H::ReverserHandle, &H::TapPointer, &H::AmmeterNeedle,
                                  &H::Lamp,           &H::Body,       &H::TapScale,
                                  &H::TapScaleLight};
  for (const TChs4CabFile& f : V.CabFiles) {
    const fs::path file = DataFile(Root, folder + f.File);
    if (f.Kind == cfCommonModel) {
      SaveBoxModel(file, 2, {0, 0, 0}, {0.01, 0.05, 0.02});
    } else if (f.Handle == &H::Walls) {
      SaveCabWalls(file);
    } else if (f.Handle == &H::Console) {
      SaveCabDesk(file, CabModelFrames[1], centres[1], sizes[1]);
    } else if (f.Kind == cfModel) {
      const size_t k = static_cast<size_t>(std::find(std::begin(handles), std::end(handles), f.Handle) - std::begin(handles));
      SaveBoxModel(file, CabModelFrames[k], centres[k], sizes[k]);
    } else {
      const bool body = f.Handle == &H::BodyTexture, console = f.Handle == &H::ConsoleTexture;
      SavePicture(ItemPicture(256, 256, body ? Name : console ? "пульт" : "кабина", console ? Dark : Steel, false), file);
    }
  }
  for (size_t k = 0; k < V.LampTextures.size(); ++k) {
    const bool last = k + 1 == V.LampTextures.size();
    SavePicture(ItemPicture(32, 32, "", k % 3 == 0 ? Red : k % 3 == 1 ? Green : Amber, last),
         DataFile(Root, folder + V.LampTextures[k]));
  }
}

// What the page writer takes of a family model.
TModelPages Pages(const TChs4Model& M) {
  return {[&M] { Chs4LoadModel(M); }, [&M] { ResetChs4State(M.State); }, Chs4HoverRows()};
}

void WriteModel(const fs::path& Root, const TChs4Model& M, const std::string& LocNum,
                const std::string& Name) {
  WriteCab(Root, M.Variant, LocNum, Name);
  WriteModelPages(Root, Pages(M));
  SaveSoundTones(Root, Chs4Tables(M.Variant).Sounds);
}

}  // namespace

void WriteChs4Data(const fs::path& Root, const std::string& LocNum) {
  WriteModel(Root, Chs4Model(), LocNum, "ЧС4");
}

void WriteChs4kvrData(const fs::path& Root, const std::string& LocNum) {
  WriteModel(Root, Chs4kvrModel(), LocNum, "ЧС4КВР");
}

std::vector<std::pair<std::string, TPageDrawing>> Chs4PageDrawings() { return ModelPageDrawings(Pages(Chs4Model())); }

}  // namespace sample
