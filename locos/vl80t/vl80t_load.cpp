// The VL80t's load, free and ready-to-run hooks: the netlist and its loaders first, then the records
// of vl80t_load.h registered in order, which fixes every index the steps and the cab use. Engine
// thread: the load once at init, the preset on Ctrl+Delete while the stages may run.
#include "locos/vl80t/vl80t_load.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "base/pascal.h"
#include "base/settings.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/resources.h"
#include "core/stage_requests.h"
#include "core/view_state.h"
#include "core/cab_controls.h"
#include "locos/common/load_files.h"
#include "locos/common/load_rows.h"
#include "locos/vl80t/vl80t_air.h"
#include "locos/vl80t/vl80t_circuits.h"
#include "locos/vl80t/vl80t_hooks.h"
#include "locos/vl80t/vl80t_netlist.h"
#include "locos/vl80t/vl80t_steps.h"

namespace {

// Cab models 1..8, then cab textures 1 and 2; the LocNum setting is read again for each file.
void LoadCabFiles() {
  for (const char* file : Vl80tCabModelFiles) LoadCheckedCabModel(Vl80tCabFile(file));
  for (const char* file : Vl80tCabTextureFiles) LoadCheckedCabTexture(Vl80tCabFile(file), -1);
}

// Four sheets: the power and the control picture, each shown a second time for section 2 (an
// empty picture takes the sheet before it's). None on a weak computer; the shapes stay registered.
void Vl80tRegisterSheets() {
  if (Cfg.WeakComputer != 0) return;
  const std::span<const TSheetRow> sheets = Vl80tSheetRows();
  const std::span<const char* const> titles = Vl80tSheetTitles();
  for (size_t i = 0; i < sheets.size(); ++i) {
    const std::string_view picture = sheets[i].Picture;
    const uint16_t loaded = AddSchemePage(picture, titles[i]).Picture;
    if (!picture.empty()) CheckLoaded(picture, loaded);
  }
}

TPageArea Area(const std::array<int16_t, 4>& A) { return {A[0], A[1], A[2], A[3]}; }

// Everything of the preset that the stages read or write, in the preset's order; stage B applies it
// whole. Breakers switch on without touching their latch or heat.
void PresetRecords() {
  for (TBreaker& b : Cab.Breakers) b.On = 1;
  VolumeById(Vl80tMainReservoir).Pressure = Vl80tReadyMainReservoirPressure;
  for (int32_t id : Vl80tRandomControls) SwitchById(id).Position = 1;
  for (THandBrake& h : Gear.HandBrakes) h.Applied = 0;
}

}  // namespace

std::string Vl80tCabFile(const char* File) { return CabDataFolder(Vl80tCabFolderWord) + File; }

void Vl80tLoad() {
  ResetVl80tStepState();  // a run starts with the machines stopped and the voltmeter at 0
  Vl80tBuildCircuit();
  Vl80tLoadBreakers();
  Vl80tLoadTerminals();
  Vl80tLoadPneumatics();
  Vl80tRegisterFaults();
  LoadSounds(Vl80tSounds);
  LoadCabFiles();
  View.DefaultEyeX = Vl80tDefaultEyeX;
  View.DefaultEyeXWide = Vl80tDefaultEyeXWide;
  View.DefaultEyeZ = Vl80tDefaultEyeZ;
  View.DefaultViewYaw = Vl80tDefaultViewYaw;
  RegisterSections(Vl80tSections, Vl80tCabFile, Vl80tBodyTextureFile);
  RegisterBogies(Vl80tBogies, Vl80tBogiePicture);
  // No reseed before the first draw: the eight overload currents and the two hand brakes take the
  // generator's first ten numbers from its start state, the same in every run (1200, 1203, 1286,
  // 1220, 1227, 1267, 1231, 1216, and both hand brakes released). That start is the VL80t's own,
  // relied on by whoever trains on it; the random controls below are seeded from the clock.
  RegisterWheelsets(Vl80tWheelsets, Vl80tWheelsetKind, {});
  RegisterHandBrakes(Vl80tHandBrakes, {});
  CabControls.ReturnToCabArea = Area(Vl80tReturnToCabArea);
  CabControls.StepOutArea = Area(Vl80tStepOutArea);
  RegisterWalkPages(Vl80tPages, {});
  Vl80tRegisterSheets();
  RegisterAuxMachines(Vl80tAuxMachines, {});
  RegisterControls(Vl80tDeskControls, {}, raEachRow);
  // The walk-page controls' random starts differ from run to run.
  Randomize();
  RegisterControls(Vl80tRoomControls, {}, raEachRow);
  RegisterIndicators(Vl80tIndicators, Vl80tIndicatorGroups, {});
}

// The VL80t keeps nothing of its own beyond the shared tables, which the core frees.
void Vl80tFree() {}

void Vl80tPrepareToRun() {
  // Breakers, the main reservoir, the controls the solver reads and the hand brakes are all read by
  // the running stages: one request, applied whole at the start of the next stage B.
  PostStageRequest(TStageQueue::B, PresetRecords);
}
