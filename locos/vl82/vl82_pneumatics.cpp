// The VL82's air system, once per stage B right after the apparatus step and before the solve
// (simulation thread): the compressor governor, the auxiliary brake valve No. 254 and the
// locomotive's brake cylinders, the brake pipe's coupling to the train, the driver's brake valve
// No. 395 with the electro-pneumatic brake command, the safety device, the three air
// distributors, the control reservoirs of both sections with their pantograph supplies, and the
// main reservoir's vents, leak and safety valve. Every flow goes through the core's air
// primitives; each test reads the pressures as the lines before it left them, so the order of the
// lines is the order the air moves in.
//
// The engine thread moves the handles, vigilance keys, cocks and cab switches while this runs.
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
#include "locos/common/loco_air.h"
#include "locos/common/train_pipe.h"
#include "locos/vl82/vl82_hooks.h"
#include "locos/vl82/vl82_state.h"

namespace {

constexpr int32_t MainReservoir = 8;
constexpr int32_t Equalizing = 1;          // the driver's brake valve's equalising reservoir
constexpr int32_t BrakePipeGauge = 2;      // the cab gauge's copy of section 1's brake pipe
constexpr int32_t BrakeCylinders = 17;     // the eight wheelsets' cylinders
constexpr int32_t EptSupply = 8963;        // the electro-pneumatic brake's control wire
constexpr int32_t TrainEptSupply = 819412; // the same for the cars
constexpr int32_t EpkFeed = 2001;          // the safety device's feed wire ...
constexpr int32_t EpkBreaker = 21101;      // ... behind this breaker
constexpr int32_t EpkKey = 1501;

// Orifices of the vents (the law's d; its d x d is the vent's figure).
constexpr double PipeVent21 = 15;      // cock 21: section 1's brake pipe
constexpr double MainVent = 10;        // cocks 9993 and 9994
constexpr double MainLeak = 1;
constexpr double SafetyValve = 8;
constexpr TGovernorRow Governor = {23012, MainReservoir, 7.5f, 9.0f};  // the compressors' contact
constexpr float ControlReservoirFull = 5.0f;

// One section's own reservoirs: its control reservoir fed from the main one, the reservoir whose
// source the three-position cock chooses (0 the control reservoir, 2 the main one), the
// pantograph valve's supply behind its cab switch, and the reservoir fed from both.
struct TSectionAirRow {
  int32_t FeedCock, ControlReservoir;
  int32_t SourceCock, ReservoirCock, Reservoir;
  int32_t PantographSwitch, PantographSupply;
  int32_t SupplyCock, Supply;
};
constexpr TSectionAirRow SectionAir[] = {
    {851, 3, 31, 881, 5, 1101, 33, 871, 71},  // cock 31 is the cab cock, the later record of that id
    {852, 4, 32, 882, 6, 1102, 44, 872, 72},
};

// The two sections' air distributors, each behind its cock.
struct TDistributorRow {
  int32_t Cock, Section;
};
constexpr TDistributorRow Distributors[] = {{111, 1}, {112, 2}};

constexpr int32_t MainVentCocks[] = {9993, 9994};

int8_t Cock(int32_t Id) { return CockById(Id).Position; }
bool Open(int32_t CockId) { return Cock(CockId) == 1; }
TAirVolume& Vol(int32_t Id) { return VolumeById(Id); }
float P(int32_t Id) { return VolumeById(Id).Pressure; }
uint8_t Potential(int32_t Id) { return ElementById(Id).Potential; }

void StepSectionReservoirs(const TSectionAirRow& S) {
  TAirVolume& control = Vol(S.ControlReservoir);
  if (Open(S.FeedCock) && P(MainReservoir) > control.Pressure && control.Pressure < ControlReservoirFull)
    TransferAir(Vol(MainReservoir), control, 20);
  const int8_t source = Cock(S.SourceCock);
  if (Open(S.ReservoirCock) && source == 0) TransferAir(control, Vol(S.Reservoir), 10);
  if (Open(S.ReservoirCock) && source == 2) TransferAir(Vol(MainReservoir), Vol(S.Reservoir), 10);
  Vol(S.PantographSupply).Pressure = SwitchById(S.PantographSwitch).Position == 1 ? control.Pressure.Load() : 0.0f;
}

void StepSupplyReservoir(const TSectionAirRow& S) {
  if (!Open(S.SupplyCock)) return;
  TAirVolume& supply = Vol(S.Supply);
  if (P(MainReservoir) > supply.Pressure) TransferAir(Vol(MainReservoir), supply, 10);
  if (P(S.ControlReservoir) > supply.Pressure) TransferAir(Vol(S.ControlReservoir), supply, 10);
}

void StepMainReservoirVents() {
  TAirVolume& main = Vol(MainReservoir);
  for (int32_t cock : MainVentCocks)
    if (Open(cock)) VentVolume(main, MainVent);
  VentMainReservoir(main, MainLeak, SafetyValve);
}

}  // namespace

void Vl82StepPneumatics() {
  TAirDistributor& s1 = Gear.Sections[1].AirDistributor;
  TAirDistributor& s2 = Gear.Sections[2].AirDistributor;
  TAirVolume& mainReservoir = Vol(MainReservoir);

  StepGovernor(Governor);
  StepLocomotiveBrake(mainReservoir, s1, Vol(BrakeCylinders));

  CoupleTrainBrakePipes(Open(22), s1.BrakePipe, s2.BrakePipe);
  if (Open(21)) VentVolume(s1.BrakePipe, PipeVent21);

  int8_t ept = CabIndications.EptCommand;
  StepBrakeValve395(static_cast<uint8_t>(CabControls.Valve395Position), static_cast<uint8_t>(Cock(31)), 1, ept,
                    s1, mainReservoir, Vol(Equalizing));
  CabIndications.EptCommand = static_cast<int8_t>(ept * Potential(EptSupply));  // no supply, no command
  Vol(BrakePipeGauge).Pressure = s1.BrakePipe.Pressure;

  const uint8_t epkSupply = static_cast<uint8_t>(Potential(EpkFeed) * BreakerById(EpkBreaker).On);
  StepSafetyDevice2(static_cast<uint8_t>(SwitchById(EpkKey).Position), epkSupply,
                    static_cast<uint8_t>(World.AlsnCode), static_cast<float>(Train.SpeedKmh),
                    Vl82.ControllerPos, static_cast<uint8_t>(CabControls.VigilanceKeyZ),
                    static_cast<uint8_t>(CabControls.VigilanceKeyM), Safety.VigilanceAlarm,
                    Safety.VigilanceLatch, CabIndications.AlsnLamp, s1, mainReservoir, CockById(41), CockById(51));

  // The slash key releases the locomotive's distributors by hand; the cars' follow their own wire.
  for (const TDistributorRow& d : Distributors)
    if (Open(d.Cock))
      StepAirDistributor(Vl82.SlashKeyHeld != 0 ? 0 : Potential(EptSupply), CabIndications.EptCommand,
                         Gear.Sections[d.Section].AirDistributor);
  StepAirDistributor(Potential(TrainEptSupply), CabIndications.EptCommand, Air.TrainAirDistributor);

  for (const TSectionAirRow& s : SectionAir) StepSectionReservoirs(s);
  for (const TSectionAirRow& s : SectionAir) StepSupplyReservoir(s);
  StepMainReservoirVents();
}
