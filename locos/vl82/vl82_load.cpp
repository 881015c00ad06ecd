// The VL82's load hook: the netlist, then the table builders, sounds, cab files, sections, running
// gear, page areas, pages, sheets, machines, controls and indicators, in this order, which fixes
// every index the steps, the cab and the console use. Engine thread, once at init.
#include "locos/vl82/vl82_load.h"

#include <string>

#include "base/pascal.h"
#include "base/settings.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/gear_tables.h"
#include "core/resources.h"
#include "core/view_state.h"
#include "core/cab_controls.h"
#include "locos/common/load_files.h"
#include "locos/common/load_rows.h"
#include "locos/vl82/vl82_breakers.h"
#include "locos/vl82/vl82_hooks.h"
#include "locos/vl82/vl82_netlist.h"
#include "locos/vl82/vl82_state.h"

namespace {

void LoadCabFiles() {
  for (const char* file : Vl82CabModelFiles) LoadCheckedCabModel(file[0] != '\0' ? Vl82CabFile(file) : "");
  LoadCheckedCabTexture(Vl82CabFile(Vl82CabTextureFile), -1);
  // 2 cm right of the eye point, 25 cm above it and looking 8 degrees further down: the cab-signal
  // box's five lamps, the desk's dials and the speed recorder's face all whole on a 4:3 and a 5:4
  // screen, the line ahead in the top third.
  View.DefaultEyeX = -0.02;
  View.DefaultEyeXWide = 0.15;
  View.DefaultEyeZ = -0.25;
  View.DefaultViewYaw = -294;
}

// Both sections; the tap position holds the start rheostat's resistance.
void AddSections() {
  RegisterSections(Vl82Sections, Vl82CabFile, Vl82BodyTextureFile);
  for (TSection& s : Gear.Sections) s.TapPosition = Vl82StartRheostat;
}

}  // namespace

std::string Vl82CabFile(const char* File) { return CabDataFolder("data\\vl82\\") + "\\" + File; }

void Vl82LoadPneumatics() {
  // The cocks' and switches' random starts differ from run to run.
  Randomize();
  RegisterVolumes(Vl82Volumes);
  RegisterCocks(Vl82Cocks);
  RegisterValves(Vl82Pipes);
  const TGaugeValue voltmeters[] = {&Vl82.DcVoltmeter, &Vl82.AcVoltmeter};
  RegisterGauges(Vl82Gauges, voltmeters);
  if (Cfg.NoAir == 1)
    for (TAirVolume& volume : Air.AirVolumes) volume.Pressure = 0.0f;
}

void Vl82Load() {
  ResetVl82State();
  Vl82BuildCircuit();
  Vl82LoadBreakers();
  Vl82LoadTerminals();
  Vl82LoadPneumatics();
  Vl82RegisterFaults();
  LoadSounds(Vl82Sounds);
  LoadCabFiles();
  AddSections();
  RegisterBogies(Vl82Bogies, Vl82BogiePicture);
  RegisterWheelsets(Vl82Wheelsets, Vl82WheelsetKind, {});
  RegisterHandBrakes(Vl82HandBrakes, {});
  CabControls.ReturnToCabArea = {Vl82ReturnToCabArea[0], Vl82ReturnToCabArea[1], Vl82ReturnToCabArea[2],
                          Vl82ReturnToCabArea[3]};
  CabControls.StepOutArea = {Vl82StepOutArea[0], Vl82StepOutArea[1], Vl82StepOutArea[2], Vl82StepOutArea[3]};
  RegisterWalkPages(Vl82Pages, {});
  if (Cfg.WeakComputer == 0) Vl82AddSchemePages();
  RegisterAuxMachines(Vl82AuxMachines, {});
  RegisterControls(Vl82Controls, {}, raEachRow);
  RegisterIndicators(Vl82Indicators, Vl82IndicatorGroups, {});
}
