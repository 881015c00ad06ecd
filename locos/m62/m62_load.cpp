// The M62's load, free and ready-to-run hooks: the records of m62_load.h registered in order.
// Engine thread: the load once at init, the preset on Ctrl+Delete while the stages may run.
#include "locos/m62/m62_load.h"

#include <string>
#include <string_view>

#include "base/load_errors.h"
#include "base/pascal.h"
#include "base/paths.h"
#include "base/settings.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/gear_tables.h"
#include "core/resources.h"
#include "core/stage_requests.h"
#include "core/view_state.h"
#include "devices/sound.h"
#include "locos/common/load_files.h"
#include "locos/m62/m62_hooks.h"
#include "locos/m62/m62_state.h"

std::string M62CabFile(const char* File) { return CabDataFolder("data\\m62\\") + File; }

void M62LoadPneumatics() {
  for (const TM62Volume& v : M62Volumes) AddAirVolume(v.Id, v.Volume, v.Pressure);
  for (const TM62Cock& c : M62Cocks) {
    const int8_t position = c.RandomStart > 0 ? static_cast<int8_t>(-Random(c.RandomStart)) : 0;
    AddCock(c.Id, c.X, c.Y, position, 0, c.Page, c.Scale, 1);
  }
  // Bound through the volume's record, not a raw address into the growing table.
  for (const TM62Gauge& g : M62Gauges) AddGauge(TGaugeValue(&VolumeById(g.Volume).Pressure), 2, 0, 0, 0, 0.5f, 15);
}

void M62Load() {
  ResetM62State();
  // Each run starts its random states differently; the draws below follow in table order.
  Randomize();
  M62LoadPneumatics();
  View.CabEyeOffsetZ = -3.45f;
  for (const TM62Sound& s : M62Sounds) LoadSound(s.File, s.Slot, s.Looping, s.Gain);
  // A cab file the engine cannot load is reported by the loads themselves; its slot stays so that
  // the later indexes hold.
  for (const char* file : M62CabModelFiles) LoadCabModel(M62CabFile(file));
  for (const char* file : M62CabTextureFiles) LoadCabTexture(M62CabFile(file), -1);
  View.DefaultEyeX = -0.075;
  View.DefaultEyeXWide = 0.15;
  View.DefaultViewYaw = -284;
  AddSection(2, 0, 0, 0, 5'760'000, 0, 0);
  for (const TM62Bogie& b : M62Bogies) AddBogie(b.X, b.Y, 3, 1, b.Picture, 1.0f, 0, 0);
  Gear.Bogies[1].Direction = 0;  // the reverser starts in neutral
  for (const TM62Wheelset& w : M62Wheelsets)
    AddWheelset(w.X, M62WheelsetY, 1462, 0, 0, 0, w.BrakeCylinder, w.Bogie, w.Picture, 0.8);
  for (const TM62HandBrake& h : M62HandBrakes) {
    THandBrake& brake = AddHandBrake(static_cast<int8_t>(-Random(3)), h.Wheelset, h.X, h.Y, 1.0f, 1);
    brake.Pictures[0] = static_cast<uint16_t>(LoadTextureAuto(h.Released, 0, -1));
    brake.Pictures[1] = static_cast<uint16_t>(LoadTextureAuto(h.Applied, 0, -1));
  }
  View.ReturnToCabArea = {M62ReturnToCabArea[0], M62ReturnToCabArea[1], M62ReturnToCabArea[2],
                          M62ReturnToCabArea[3]};
  View.StepOutArea = {M62StepOutArea[0], M62StepOutArea[1], M62StepOutArea[2], M62StepOutArea[3]};
  AddWalkPage(0, 0, 0, 0, 0, M62MachineRoomPicture, "");
  for (const TM62Switch& s : M62Switches) AddSwitch(s.Id, 0, s.HotKey, s.MaxPosition, 0, 0, 0, 1.0f);
}

void M62Free() {}

void M62PrepareToRun() {
  // Cock 2 and the hand brakes are also read by the running stages: one request, applied whole.
  PostStageRequest(TStageQueue::B, [] {
    CockById(2).Position = 0;
    for (THandBrake& h : Gear.HandBrakes) h.Applied = 0;
  });
}
