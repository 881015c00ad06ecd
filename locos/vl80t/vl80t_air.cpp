// The VL80t's air system: its registrations, and its pneumatic step, once per stage B right after
// the apparatus step and before the solve (simulation thread): the auxiliary brake valve No. 254 on
// the locomotive's cylinders, the brake pipes of both sections coupled to the train's, the free
// end cock, the driver's brake valve No. 395, the safety device with its EPK valve, the three air
// distributors, and the main reservoir's leak and safety valve. The compressors that fill the main
// reservoir are the per-second step's. Every flow goes through the core's air primitives; the order
// of the calls is the order the air moves in.
//
// The engine thread moves the handles, vigilance keys, cocks and controls while this runs, and reads
// the pressures for its gauges.
#include "locos/vl80t/vl80t_air.h"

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
#include "locos/vl80t/vl80t_hooks.h"
#include "locos/vl80t/vl80t_steps.h"

namespace {

constexpr int32_t EpkKey = 1501;
constexpr int32_t Controller = 1214;

// Orifices of the vents (the air law's d; d x d is the vent's factor).
constexpr double FreeEndVent = 15;  // cock 21 on section 1's brake pipe: factor 225
constexpr double MainLeak = 1;
constexpr double SafetyValve = 8;   // factor 64

// The distributors' electro-pneumatic part stays released: the VL80t and its train brake by air
// alone.
constexpr int32_t EptOff = 0;

bool Open(int32_t CockId) { return CockById(CockId).Position == 1; }

}  // namespace

void Vl80tLoadPneumatics() {
  RegisterVolumes(Vl80tVolumes);
  RegisterCocks(Vl80tCocks);
  RegisterValves(Vl80tValves);
  const TGaugeValue own[] = {&Vl80tLineVoltmeter};
  RegisterGauges(Vl80tGauges, own);
}

void Vl80tStepPneumatics() {
  TAirDistributor& s1 = Gear.Sections[1].AirDistributor;
  TAirDistributor& s2 = Gear.Sections[2].AirDistributor;
  TAirVolume& mainReservoir = VolumeById(Vl80tMainReservoir);

  StepLocomotiveBrake(mainReservoir, s1, VolumeById(Vl80tBrakeCylinders));

  CoupleTrainBrakePipes(Open(Vl80tTrainEndCock), s1.BrakePipe, s2.BrakePipe);
  if (Open(Vl80tFreeEndCock)) VentVolume(s1.BrakePipe, FreeEndVent);

  int8_t ept = CabIndications.EptCommand;
  StepBrakeValve395(static_cast<uint8_t>(CabControls.Valve395Position),
                    static_cast<uint8_t>(CockById(Vl80tBrakeValveCock).Position), 1, ept, s1, mainReservoir,
                    VolumeById(Vl80tEqualizingReservoir));
  CabIndications.EptCommand = ept;
  VolumeById(Vl80tBrakePipeGauge).Pressure = s1.BrakePipe.Pressure;

  StepSafetyDevice2(static_cast<uint8_t>(SwitchById(EpkKey).Position), 1, static_cast<uint8_t>(World.AlsnCode),
                    static_cast<float>(Train.SpeedKmh), Vl80tControllerByte(SwitchById(Controller).Position),
                    static_cast<uint8_t>(CabControls.VigilanceKeyZ), static_cast<uint8_t>(CabControls.VigilanceKeyM),
                    Safety.VigilanceAlarm, Safety.VigilanceLatch, CabIndications.AlsnLamp, s1, mainReservoir,
                    CockById(Vl80tEpkPipeCock), CockById(Vl80tEpkChamberCock));

  StepAirDistributor(EptOff, CabIndications.EptCommand, s1);
  StepAirDistributor(EptOff, CabIndications.EptCommand, s2);
  StepAirDistributor(EptOff, CabIndications.EptCommand, Air.TrainAirDistributor);

  VentMainReservoir(mainReservoir, MainLeak, SafetyValve);
}
