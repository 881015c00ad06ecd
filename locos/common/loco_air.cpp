/*
 * Turns pressures into contact states and moves air between volumes. StepGovernor and
 * StepBrakeContacts read pressures and set circuit elements, while the other two change pressures
 * through StepFeedValve and VentVolume. Nothing is kept here between calls, so a governor's memory
 * between its limits is the contact itself.
 */
#include "locos/common/loco_air.h"

#include <cstdint>

#include "core/air.h"
#include "core/cab_controls.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "devices/sound.h"

namespace {

constexpr double ReleaseOrifice254 = 4;  // the release position's vent of the distributor's cylinder
constexpr float SafetyValveOpens = 10.0f;
constexpr int32_t SlotSafetyValve = 8;

}  // namespace

void StepGovernor(const TGovernorRow& G) {
  const float p = VolumeById(G.Volume).Pressure;
  if (p < G.Low) SetElementClosed(G.Element, 1);
  if (p > G.High) SetElementClosed(G.Element, 0);
}

void StepBrakeContacts(const TBrakeContactsRow& C) {
  SetElementClosed(C.Handle, CabControls.Valve395Handle < 6 ? 1 : 0);
  const TAirDistributor& d = Gear.Sections[1].AirDistributor;
  SetElementClosed(C.Applying, d.AuxReservoir.Pressure - 0.05 > d.BrakePipe.Pressure ? 1 : 0);
  SetElementClosed(C.Released, d.BrakeCylinder.Pressure < 0.6f ? 1 : 0);
}

void StepLocomotiveBrake(TAirVolume& MainReservoir, TAirDistributor& Leading, TAirVolume& Cylinders) {
  const int32_t handle = CabControls.Valve254Position;  // read once: the engine thread moves it
  const float automatic = Leading.BrakeCylinder.Pressure;
  // Handle 2 against an automatic pressure of 1.5 gives 2; at handle -1 a pressure of 0 or more
  // wins.
  const float set = static_cast<double>(handle) > automatic ? static_cast<float>(handle) : automatic;
  StepFeedValve(1, 1, MainReservoir, set, Cylinders);
  if (handle == -1) VentVolume(Leading.BrakeCylinder, ReleaseOrifice254);
}

void VentMainReservoir(TAirVolume& MainReservoir, double LeakOrifice, double ValveOrifice) {
  VentVolume(MainReservoir, LeakOrifice);
  // Tested after the leak, so a reservoir the leak has just brought down to 10.0 does not blow.
  if (MainReservoir.Pressure > SafetyValveOpens) {
    PlaySound(SlotSafetyValve);
    VentVolume(MainReservoir, ValveOrifice);
  }
}
