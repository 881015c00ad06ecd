/*
 * Turns reservoir pressure and motor current into sound gains, venting the reservoir for the horns
 * on the way.
 */
#include "locos/common/loco_sounds.h"

#include "base/shared_value.h"
#include "core/air.h"
#include "core/air_tables.h"
#include "core/gear_tables.h"
#include "core/train_state.h"
#include "base/sound_slots.h"

void StepHorns(const THornsRow& Horns) {
  TAirVolume& reservoir = VolumeById(Horns.Reservoir);
  // Taken before the loop so that the first horn's vent does not quieten the second; a pressure of
  // 2.5 gives 0.5.
  const double gain = reservoir.Pressure > 5.0f ? 1.0 : reservoir.Pressure / 5.0;
  struct THorn {
    int32_t Valve;
    TShared<uint8_t>& On;
    int32_t Slot;
  };
  const THorn horns[] = {{Horns.WhistleValve, Train.WhistleOn, Horns.WhistleSlot},
                         {Horns.TyphonValve, Train.TyphonOn, Horns.TyphonSlot}};
  for (const THorn& h : horns) {
    const bool on = Horns.Sounding(h.Valve);
    if (on) VentVolume(reservoir, Horns.Orifice);
    h.On = on ? 1 : 0;
    SetSound(h.On, h.Slot, gain);
  }
}

void StepTractionMotorSound(int32_t Slot) {
  // Dividing the sum by 2000 is the mean over 1000: 600 and 400 give 0.5.
  SetSound(1, Slot, (static_cast<double>(Gear.Wheelsets[1].MotorCurrent) + Gear.Wheelsets[2].MotorCurrent) / 2000);
}
