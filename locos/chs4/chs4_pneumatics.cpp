// The ChS4 family's air system, once per stage B right after the apparatus step and before the
// solve (simulation thread): the auxiliary brake valve No. 254, the brake pipe's coupling to the
// train, the driver's brake valve No. 395, the safety device, the air distributors, the
// brake-cylinder relays of the two bogies with their speed governor, the control-air, pantograph
// and main-switch reservoirs, the main switch's drive, the compressor governors, the drums and
// motor disconnectors worked by air, sanding, and the leaks and drain cocks. Every flow goes
// through the core's air primitives; the order of the calls is the order the air moves in.
//
// The engine thread moves the handles, vigilance keys and cocks and reads the pressures for its
// gauges while this runs; the `/` key and the panel's input 37 are read here, on this thread.
#include <cmath>
#include <cstdint>

#include "core/air.h"
#include "core/air_tables.h"
#include "core/brake_valves.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "core/world_state.h"
#include "locos/chs4/chs4_family.h"
#include "locos/common/cab_keys.h"
#include "locos/common/loco_air.h"
#include "locos/common/train_pipe.h"

namespace {

constexpr int32_t VkSlash = 0xBF;           // the / key: the locomotive's brake released by hand
constexpr int32_t PanelBrakeRelease = 37;   // the panel's input for the same

int32_t Cock(int32_t Id) { return CockById(Id).Position; }
bool Open(int32_t CockId) { return Cock(CockId) == 1; }
TAirVolume& Vol(int32_t Id) { return VolumeById(Id); }
double P(int32_t Id) { return VolumeById(Id).Pressure; }
uint8_t Potential(int32_t Id) { return ElementById(Id).Potential; }

// The two governors.
constexpr TGovernorRow Governors[] = {
    {43012, 902, 7.5f, 9.0f},  // main compressors
    {80812, 808, 8.0f, 8.5f},  // auxiliary compressor
};

// A bogie's brake cylinder behind its relay: the relay output fills it; otherwise it equalizes
// with the valve No. 254 line, through which it also releases.
struct TCylinderRow {
  int32_t RelayCock, ValveCock, RelayOutput, Cylinder;
};
constexpr TCylinderRow Cylinders[] = {
    {9901, 9841, 9352, 9111},
    {9902, 9842, 9322, 9116},
};

// Drums worked by two opposed valves: the reversers (Direction 1 / -1) and the motor
// disconnectors (MotorsConnected 1 / 0); equal pressures leave the drum where it is.
struct TDrumRow {
  int32_t Bogie, Forward, Backward;
};
constexpr TDrumRow Reversers[] = {{1, 3121, 3122}, {2, 13122, 13121}};
constexpr TDrumRow Disconnectors[] = {{1, 7121, 7122}, {2, 17121, 17122}};

// Held brake release: the / key, or the panel's input 37 while the panel is in use.
bool BrakeReleaseHeld() {
  return KeyHeld(VkSlash) || (PanelInUse() && PanelInputSet(PanelBrakeRelease));
}

void StepCylinder(const TCylinderRow& C) {
  TAirVolume& cylinder = Vol(C.Cylinder);
  if (Open(C.RelayCock)) {
    if (P(C.RelayOutput) > cylinder.Pressure)
      TransferAir(Vol(C.RelayOutput), cylinder, 10);
    else if (Open(C.ValveCock))
      TransferAir(Vol(9381), cylinder, 10);
  }
  if (Open(C.ValveCock) && P(9381) > cylinder.Pressure) TransferAir(Vol(9381), cylinder, 10);
}

void StepMainSwitchDrive() {
  if (ElementById(61).ReturnState == rsNone) {
    VentVolume(Vol(6), 20);
    if (ElementById(6).Closed == 1) VentVolume(Vol(906), 20);
  }
  if (ElementById(62).ReturnState >= rsLoad) TransferAir(Vol(906), Vol(6), 20);
}

}  // namespace

// The air system is the same on every model of the family: no figure of the variant is read.
void Chs4FamilyStepPneumatics(const TChs4Model& /*M*/) {
  TAirDistributor& ad = Gear.Sections[1].AirDistributor;
  TAirVolume& pipe = ad.BrakePipe;
  TAirVolume& mainReservoir = Vol(902);

  StepFeedValve(Cock(9811), Cock(9812), mainReservoir, static_cast<float>(CabControls.Valve254Position),
                Vol(9381));
  CoupleTrainBrakePipe(Open(9712), pipe);
  if (Open(9713)) VentVolume(pipe, 15);

  int8_t ept = CabIndications.EptCommand;
  StepBrakeValve395(static_cast<uint8_t>(CabControls.Valve395Position), static_cast<uint8_t>(Cock(9721)),
                    static_cast<uint8_t>(Cock(9781)), ept, ad, mainReservoir, Vol(9091));
  CabIndications.EptCommand = static_cast<int8_t>(ept * Potential(8963));  // no supply, no command

  StepSafetyDevice(static_cast<uint8_t>(SwitchById(1505).Position), Potential(150),
                   static_cast<uint8_t>(World.AlsnCode), static_cast<float>(Train.SpeedKmh),
                   static_cast<uint8_t>(SwitchById(3401).Position),
                   static_cast<uint8_t>(CabControls.VigilanceKeyZ), static_cast<uint8_t>(CabControls.VigilanceKeyM),
                   Safety.VigilanceAlarm, Safety.VigilanceLatch, CabIndications.AlsnLamp, ad, mainReservoir,
                   static_cast<uint8_t>(Cock(9771)), static_cast<uint8_t>(Cock(10011)));
  Vol(377).Pressure = pipe.Pressure;

  // The relays' supply reservoirs, from the brake pipe and from the main reservoir.
  if (Open(9931) && pipe.Pressure > P(9041)) TransferAir(pipe, Vol(9041), 5);
  if (Open(9932) && pipe.Pressure > P(9042)) TransferAir(pipe, Vol(9042), 5);
  if (Open(9881)) TransferAir(mainReservoir, Vol(9041), 5);
  if (Open(9882)) TransferAir(mainReservoir, Vol(9042), 5);

  if (Open(983)) StepAirDistributor(BrakeReleaseHeld() ? 0 : Potential(8963), CabIndications.EptCommand, ad);
  FeedToPressure(0, ad.AuxReservoir, Vol(915), 0.75 * ad.BrakeCylinder.Pressure, 10);

  // The speed governor: above 80 km/h the relays give a stronger brake.
  if (Open(1002)) TransferAir(ad.AuxReservoir, Vol(937), 5);
  if (Open(1021)) TransferAir(Vol(9381), Vol(937), 5);
  if (!Open(1002) && !Open(1021)) VentVolume(Vol(937), 5);
  if (std::fabs(static_cast<double>(Gear.Wheelsets[1].WheelSpeedKmh)) >= 80)
    TransferAir(Vol(937), Vol(910), 5);
  else
    VentVolume(Vol(910), 5);

  FeedToPressure(9911, Vol(9041), Vol(9352), (2 * P(910) + 1) * P(915), 10);
  FeedToPressure(9912, Vol(9042), Vol(9322), P(9352), 10);
  for (const TCylinderRow& c : Cylinders) StepCylinder(c);

  // The control air (the tap changer's drive, the reversers, the motor disconnectors) is fed up to
  // 5.0 through a check valve: with the main reservoir run down below it, it keeps its air.
  if (Open(982) && P(903) < 5.0 && mainReservoir.Pressure > P(903))
    TransferAir(mainReservoir, Vol(903), 15);
  if (Open(985) && mainReservoir.Pressure > P(9171)) TransferAir(mainReservoir, Vol(9171), 15);
  if (Open(998)) Vol(808).Pressure = static_cast<float>(P(9171));
  StepAirDistributor(Potential(819412), CabIndications.EptCommand, Air.TrainAirDistributor);
  if (Open(986)) TransferAir(Vol(9171), Vol(906), 20);
  StepMainSwitchDrive();

  if (Open(99911)) VentVolume(ad.AuxReservoir, 25);
  if (Open(99912)) VentVolume(Vol(9171), 10);
  if (Open(99913)) VentVolume(Vol(906), 10);

  for (const TGovernorRow& g : Governors) StepGovernor(g);

  for (const TDrumRow& r : Reversers) {
    TShared<int8_t>& direction = Gear.Bogies[r.Bogie].Direction;
    if (P(r.Forward) > P(r.Backward)) direction = 1;
    if (P(r.Forward) < P(r.Backward)) direction = -1;
  }
  for (const TDrumRow& d : Disconnectors) {
    uint8_t& connected = Gear.Bogies[d.Bogie].MotorsConnected;
    if (P(d.Forward) > P(d.Backward)) connected = 1;
    if (P(d.Forward) < P(d.Backward)) connected = 0;
  }
  Gear.Sections[1].Sanding = P(4711) > 2.0 ? 1 : 0;

  VentVolume(Vol(906), 0.5);
  VentMainReservoir(mainReservoir, 1, 5);
  if (Open(9991)) VentVolume(mainReservoir, 10);
  if (Open(9993)) VentVolume(mainReservoir, 10);
}
