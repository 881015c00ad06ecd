// The M62's load, free and ready-to-run hooks: the records of m62_load.h registered in order.
// Engine thread: the load once at init, the preset on Ctrl+Delete while the stages may run.
#include "locos/m62/m62_load.h"

#include <string>

#include "base/pascal.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/gear_tables.h"
#include "core/resources.h"
#include "core/stage_requests.h"
#include "core/view_state.h"
#include "core/cab_controls.h"
#include "devices/sound.h"
#include "locos/common/load_files.h"
#include "locos/common/load_rows.h"
#include "locos/m62/m62_hooks.h"
#include "locos/m62/m62_state.h"

std::string M62CabFile(const char* File) { return CabDataFolder("data\\m62\\") + File; }

void M62LoadPneumatics() {
  RegisterVolumes(M62Volumes);
  RegisterCocks(M62Cocks);
  // Bound through the volume's record, not a raw address into the growing table.
  for (const TM62Gauge& g : M62Gauges) AddGauge(TGaugeValue(&VolumeById(g.Volume).Pressure), 2, 0, 0, 0, 0.5f, 15);
}

void M62Load() {
  ResetM62State();
  // Each run starts its random states differently; the draws below follow in table order.
  Randomize();
  M62LoadPneumatics();
  View.CabEyeOffsetZ = -3.45f;
  LoadSounds(M62Sounds);
  for (const char* file : M62CabModelFiles) LoadCheckedCabModel(M62CabFile(file));
  for (const char* file : M62CabTextureFiles) LoadCheckedCabTexture(M62CabFile(file), -1);
  // 10 cm above the eye point, looking 4 degrees further down: the cab-signal unit and the gauges
  // whole on a 4:3 and a 5:4 screen.
  View.DefaultEyeX = -0.055;
  View.DefaultEyeXWide = 0.15;
  View.DefaultEyeZ = -0.1;
  View.DefaultViewYaw = -288;
  AddSection(2, 0, 0, 0, 5'760'000, 0, 0);
  RegisterBogies(M62Bogies, M62BogiePicture);
  Gear.Bogies[1].Direction = 0;  // the reverser starts in neutral
  RegisterWheelsets(M62Wheelsets, M62WheelsetKind, {});
  RegisterHandBrakes(M62HandBrakes, {});
  CabControls.ReturnToCabArea = {M62ReturnToCabArea[0], M62ReturnToCabArea[1], M62ReturnToCabArea[2],
                          M62ReturnToCabArea[3]};
  CabControls.StepOutArea = {M62StepOutArea[0], M62StepOutArea[1], M62StepOutArea[2], M62StepOutArea[3]};
  const TPageRow machineRoom[] = {{0, 0, 0, 0, M62MachineRoomPicture, ""}};
  RegisterWalkPages(machineRoom, {});
  RegisterControls(M62Switches, {}, raEachRow);
}

void M62Free() {}

void M62PrepareToRun() {
  // Cock 2 and the hand brakes are also read by the running stages: one request, applied whole.
  PostStageRequest(TStageQueue::B, [] {
    CockById(2).Position = 0;
    for (THandBrake& h : Gear.HandBrakes) h.Applied = 0;
  });
}
