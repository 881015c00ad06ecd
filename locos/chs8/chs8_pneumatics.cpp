// The ChS8's air system, once per stage B right after the apparatus step and before the solve
// (simulation thread): the locomotive brake valve No. 254 and the driver's brake valve No. 395,
// the coupling of both sections' brake pipes to the train's, the safety device, the three air
// distributors, the brake-cylinder relays and the bogies' cylinders behind their cocks, the
// reservoirs fed through cocks, the compressor governors, the pneumatic reversers and motor-group
// switches of the four bogies, the air drives of the two main switches, the leaks and the main
// reservoir's safety valve. Every flow goes through the core's air primitives; the order of the
// calls is the order the air moves in.
//
// The engine thread moves the handles, vigilance keys and cocks and reads the pressures for its
// gauges while this runs.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/tessaroth_header.h"
#include "core/air.h"
#include "core/air_tables.h"
#include "core/brake_valves.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "core/train_state.h"
#include "core/cab_controls.h"
#include "core/world_state.h"
#include "locos/chs8/chs8_hooks.h"
#include "locos/common/loco_air.h"
#include "locos/common/train_pipe.h"

namespace {

constexpr int32_t MainReservoir = 902;
constexpr int32_t EndCock = 9854;  // the train end of the brake pipe

int8_t Cock(int32_t Id) { return CockById(Id).Position; }
bool Open(int32_t CockId) { return Cock(CockId) == 1; }
TAirVolume& Vol(int32_t Id) { return VolumeById(Id); }
float P(int32_t Id) { return VolumeById(Id).Pressure; }
uint8_t Potential(int32_t Id) { return ElementById(Id).Potential; }
TAirDistributor& Distributor(int32_t Section) { return Gear.Sections[Section].AirDistributor; }

// Venting by a factor k, the square of the orifice the venting law takes.
void Vent(TAirVolume& V, double K) { VentVolume(V, std::sqrt(K)); }

// The compressors' governor and those of the two sections' control air.
constexpr TGovernorRow CompressorGovernor = {43012, MainReservoir, 7.5f, 9.0f};
constexpr TGovernorRow ControlAirGovernors[] = {{808112, 8081, 8.0f, 8.5f}, {808212, 8082, 8.0f, 8.5f}};

// A drum worked by two opposed valves: the first fuller gives High, the second fuller Low, and
// equal pressures leave the drum where it is.
struct TDrumRow {
  int32_t Bogie, First, Second;
};
constexpr TDrumRow Reversers[] = {
    {1, 31211, 31221}, {2, 131221, 131211}, {3, 31212, 31222}, {4, 131222, 131212}};
constexpr TDrumRow MotorGroupSwitches[] = {
    {1, 71211, 71221}, {2, 171211, 171221}, {3, 71212, 71222}, {4, 171212, 171222}};

template <class TDrum, class TValue>
void StepDrum(const TDrumRow& D, TDrum& Drum, TValue High, TValue Low) {
  if (P(D.First) > P(D.Second)) Drum = High;
  if (P(D.First) < P(D.Second)) Drum = Low;
}

// Each section's brake-cylinder relay: the valve No. 395 side aims at its control volume, made
// stronger above 80 km/h while the speed valve is filled.
struct TRelayRow {
  int32_t Control, SpeedValve, Cock, Supply, Output;
};
constexpr TRelayRow Relays[] = {{3481, 36101, 9961, 90412, 9501}, {3482, 36102, 9964, 90434, 9502}};
constexpr float HighSpeedKmh = 80.0f;
constexpr double HighSpeedFactor = 1.75;

// The cylinders of the section's end bogie and its control volume for the middle bogie, fed by
// valve No. 254 (cock C) and the relay (cock A); the middle bogie's own relay follows the control
// volume through its cocks.
struct TCylinderRow {
  int32_t Valve254Cock, RelayCock, RelayOutput, Cylinder, ControlVolume;
  int32_t MiddleCock, MiddleRelayCock, Supply, MiddleCylinder;
};
constexpr TCylinderRow Cylinders[] = {
    {9931, 9951, 9501, 91212, 9503, 9971, 9962, 90412, 91234},
    {9932, 9952, 9502, 91278, 9504, 9972, 9963, 90434, 91256},
};

// The main switch's air drive: the holding coil's element carries no current: its cylinder vents
// (and, with the switch closed, its reservoir too); the closing coil's element carries current:
// the reservoir fills the cylinder.
struct TMainSwitchRow {
  int32_t HoldingElement, Switch, Reservoir, ClosingElement;
};
constexpr TMainSwitchRow MainSwitches[] = {{60041, 60001, 9061, 60051}, {60042, 60002, 9062, 60052}};

// Leaks through open cocks: cock, volume (0: the section's auxiliary reservoir), factor.
struct TLeakRow {
  int32_t Cock, Volume, AuxReservoirOf;
  double Factor;
};
constexpr TLeakRow CockLeaks[] = {
    {10038, 9061, 0, 100},   {100319, 9062, 0, 100}, {9993, 9061, 0, 25},    {9994, 9062, 0, 25},
    {10036, 902, 0, 400},    {100317, 902, 0, 400},  {10032, 90412, 0, 100}, {100314, 90434, 0, 100},
    {10033, 90412, 0, 100},  {100313, 90434, 0, 100}, {100310, 9031, 0, 100}, {100321, 9032, 0, 100},
    {10039, 0, 1, 100},      {100320, 0, 2, 100},
};

void StepMainSwitch(const TMainSwitchRow& M) {
  if (ElementById(M.HoldingElement).ReturnState == rsNone) {
    Vent(Vol(M.Switch), 400);
    if (ElementById(M.Switch).Closed == 1) Vent(Vol(M.Reservoir), 400);
  }
  if (ElementById(M.ClosingElement).ReturnState > rsNone)
    TransferAir(Vol(M.Reservoir), Vol(M.Switch), 10);
}

// The EPT modes of a section's distributor: 2 (brake) from one wire, else 1 (lap) or 0 from the
// other.
int8_t EptMode(int32_t BrakeWire, int32_t LapWire) {
  return Potential(BrakeWire) == 1 ? int8_t{2} : static_cast<int8_t>(Potential(LapWire));
}

// A valve's active byte by its id; a valve never registered is never active.
bool ValveActive(int32_t Id) {
  for (const TAirPipe& pipe : Air.AirPipes)
    if (pipe.Id == Id) return pipe.Active != 0;
  return false;
}

void StepCylinders(const TCylinderRow& C) {
  const bool viaValve254 = Open(C.Valve254Cock), viaRelay = Open(C.RelayCock);
  const float d = P(950), e = P(C.RelayOutput);
  TAirVolume& cylinder = Vol(C.Cylinder);
  if (viaValve254 && viaRelay) cylinder.Pressure = std::max(d, e);
  else if (viaValve254 && d >= cylinder.Pressure) cylinder.Pressure = d;
  else if (viaRelay && e >= cylinder.Pressure) cylinder.Pressure = e;
  TAirVolume& control = Vol(C.ControlVolume);
  if (viaValve254) control.Pressure = std::max(d, e);
  else if (e > control.Pressure) control.Pressure = e;
}

}  // namespace

void Chs8StepPneumatics() {
  TAirDistributor& ad1 = Distributor(1);
  TAirDistributor& ad2 = Distributor(2);
  TAirVolume& mainReservoir = Vol(MainReservoir);

  StepFeedValve(Cock(9921), Cock(9922), mainReservoir, static_cast<float>(CabControls.Valve254Position),
                Vol(950));
  CoupleTrainBrakePipes(Open(EndCock), ad1.BrakePipe, ad2.BrakePipe);
  if (Open(9851)) Vent(ad1.BrakePipe, 225);

  int8_t ept = CabIndications.EptCommand;
  StepBrakeValve395(static_cast<uint8_t>(CabControls.Valve395Position), static_cast<uint8_t>(Cock(9841)),
                    static_cast<uint8_t>(Cock(9881)), ept, ad1, mainReservoir, Vol(9091));
  CabIndications.EptCommand = Potential(8963) == 1 ? ept : int8_t{0};  // no supply, no command

  StepSafetyDevice(static_cast<uint8_t>(SwitchById(1505).Position), Potential(150156),
                   static_cast<uint8_t>(World.AlsnCode), static_cast<float>(Train.SpeedKmh),
                   static_cast<uint8_t>(SwitchById(34031).Position),
                   static_cast<uint8_t>(CabControls.VigilanceKeyZ), static_cast<uint8_t>(CabControls.VigilanceKeyM),
                   Safety.VigilanceAlarm, Safety.VigilanceLatch, CabIndications.AlsnLamp, ad1, mainReservoir,
                   static_cast<uint8_t>(Cock(9891)), static_cast<uint8_t>(Cock(10091)));

  // The brake-pipe pressure switches and their opposite contacts.
  Vol(3771).Pressure = ad1.BrakePipe.Pressure;
  Vol(3772).Pressure = ad2.BrakePipe.Pressure;
  SetElementClosed(377134, ElementById(377112).Closed == 1 ? 0 : 1);
  SetElementClosed(377234, ElementById(377212).Closed == 1 ? 0 : 1);

  // The relays' supply reservoirs, from the brake pipes and from the main reservoir.
  if (Open(10021) && ad1.BrakePipe.Pressure > P(90412)) TransferAir(ad1.BrakePipe, Vol(90412), 10);
  if (Open(10022) && ad2.BrakePipe.Pressure > P(90434)) TransferAir(ad2.BrakePipe, Vol(90434), 10);
  if (Open(9991) && mainReservoir.Pressure > P(90412)) TransferAir(mainReservoir, Vol(90412), 10);
  if (Open(9992) && mainReservoir.Pressure > P(90434)) TransferAir(mainReservoir, Vol(90434), 10);

  if (Open(9901)) StepAirDistributor(1, EptMode(381, 380), ad1);
  if (Open(9902)) StepAirDistributor(1, EptMode(379, 378), ad2);
  StepAirDistributor(Potential(819412), CabIndications.EptCommand, Air.TrainAirDistributor);

  Vol(9381).Pressure = ad1.BrakeCylinder.Pressure;
  Vol(9382).Pressure = ad2.BrakeCylinder.Pressure;

  for (const TRelayRow& r : Relays) {
    double set = P(r.Control);
    if (P(r.SpeedValve) > 1.0f && Train.SpeedKmh > HighSpeedKmh) set *= HighSpeedFactor;
    FeedToPressure(r.Cock, Vol(r.Supply), Vol(r.Output), set, 10);
  }
  for (const TCylinderRow& c : Cylinders) StepCylinders(c);
  for (const TCylinderRow& c : Cylinders)
    if (Open(c.MiddleCock))
      FeedToPressure(c.MiddleRelayCock, Vol(c.Supply), Vol(c.MiddleCylinder), P(c.ControlVolume), 10);

  // The pantograph and main-switch reservoirs of each section.
  if (Open(10221) && mainReservoir.Pressure > P(9161)) TransferAir(mainReservoir, Vol(9161), 15);
  if (Open(10231)) TransferAir(Vol(9161), Vol(9061), 15);
  if (Open(10222) && mainReservoir.Pressure > P(9164)) TransferAir(mainReservoir, Vol(9164), 15);
  if (Open(10232)) TransferAir(Vol(9164), Vol(9062), 15);
  if (Open(10131)) Vol(8081).Pressure = P(9161);
  if (Open(10132)) Vol(8082).Pressure = P(9164);
  // The control-air reservoirs of the reversers and motor-group switches, filled up to 5.
  if (Open(9911) && mainReservoir.Pressure > P(9031) && P(9031) < 5.0f)
    TransferAir(mainReservoir, Vol(9031), 15);
  if (Open(9912) && mainReservoir.Pressure > P(9032) && P(9032) < 5.0f)
    TransferAir(mainReservoir, Vol(9032), 15);

  if (Open(1005)) StepGovernor(CompressorGovernor);

  for (const TDrumRow& r : Reversers) StepDrum(r, Gear.Bogies[r.Bogie].Direction, int8_t{1}, int8_t{-1});
  for (const TDrumRow& m : MotorGroupSwitches) StepDrum(m, Gear.Bogies[m.Bogie].MotorsOff, uint8_t{0}, uint8_t{1});

  StepGovernor(ControlAirGovernors[0]);
  StepMainSwitch(MainSwitches[0]);
  StepGovernor(ControlAirGovernors[1]);
  StepMainSwitch(MainSwitches[1]);

  // The brake cylinders' release valves.
  if (ValveActive(36501)) Vent(ad1.BrakeCylinder, 16);
  if (ValveActive(36502)) Vent(ad2.BrakeCylinder, 16);
  if (Open(10191)) Vol(3641).Pressure = P(9381);
  if (Open(10192)) Vol(3642).Pressure = P(9382);

  for (const TLeakRow& l : CockLeaks)
    if (Open(l.Cock))
      Vent(l.AuxReservoirOf > 0 ? Distributor(l.AuxReservoirOf).AuxReservoir : Vol(l.Volume), l.Factor);
  Vent(Vol(9061), 0.0625);
  Vent(Vol(9062), 0.0625);
  VentMainReservoir(mainReservoir, 0.5, 7);  // k = 0.25 and 49
}
