// The M62's air system, once per stage B right after the apparatus step (simulation thread): the
// locomotive brake cylinder behind the feed valve, the coupling of the brake pipes, the vent cock,
// brake valve No. 395, the safety device, the distributors, the bogie cylinders and the governor.
#include <cstdint>

#include "core/air.h"
#include "core/air_tables.h"
#include "core/brake_valves.h"
#include "core/cab_tables.h"
#include "core/gear_tables.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "core/world_state.h"
#include "locos/common/loco_air.h"
#include "locos/common/train_pipe.h"
#include "locos/m62/m62_hooks.h"
#include "locos/m62/m62_state.h"

namespace {

int32_t CockPosition(int32_t Id) { return CockById(Id).Position; }

}  // namespace

void M62StepPneumatics() {
  if (CabControls.LptCabActive != 0) return;
  TAirDistributor& ad = Gear.Sections[1].AirDistributor;
  TAirVolume& reservoir = VolumeById(8);
  TAirVolume& cylinder = VolumeById(17);

  StepLocomotiveBrake(reservoir, ad, cylinder);

  TAirVolume& pipe = ad.BrakePipe;
  CoupleTrainBrakePipe(CockPosition(3) == 1, pipe);
  if (CockPosition(2) == 1) VentVolume(pipe, 15);

  int8_t ept = CabIndications.EptCommand;
  StepBrakeValve395(static_cast<uint8_t>(CabControls.Valve395Position), static_cast<uint8_t>(CockPosition(1)), 1,
                    ept, ad, reservoir, VolumeById(1));
  CabIndications.EptCommand = ept;
  VolumeById(2).Pressure = pipe.Pressure;

  const int32_t reverser = Gear.Bogies[1].Direction;
  StepSafetyDevice(static_cast<uint8_t>(SwitchById(1505).Position), 1,
                   static_cast<uint8_t>(World.AlsnCode), static_cast<float>(Train.SpeedKmh),
                   static_cast<uint8_t>(reverser + 1), CabControls.VigilanceKeyZ, CabControls.VigilanceKeyM,
                   Safety.VigilanceAlarm, Safety.VigilanceLatch, CabIndications.AlsnLamp, ad, reservoir, 1, 1);

  StepAirDistributor(0, 0, ad);
  StepAirDistributor(0, CabIndications.EptCommand, Air.TrainAirDistributor);

  VolumeById(91).Pressure = cylinder.Pressure;
  VolumeById(92).Pressure = cylinder.Pressure;

  if (reservoir.Pressure < 7.5) M62.M62CompressorOn = 1;
  if (reservoir.Pressure > 9.0) M62.M62CompressorOn = 0;
}
