// Sounds that several models' stage steps share (simulation thread): the whistle and the typhon,
// each sounding while its valve does and venting the main reservoir (the engine thread reads
// their flags for the cab).
#pragma once

#include <cstdint>

// A model's horns: the main reservoir they blow from and its orifice while a horn sounds, the
// rule that says whether a valve sounds (read again for each horn, after the ones before it
// vented), and each horn's valve element and sound slot.
struct THornsRow {
  int32_t Reservoir;
  double Orifice;
  bool (*Sounding)(int32_t Valve);
  int32_t WhistleValve, WhistleSlot;
  int32_t TyphonValve, TyphonSlot;
};

// The whistle, then the typhon: each that sounds vents the reservoir once, sets its flag
// (`WhistleOn`, `TyphonOn`) and plays at the gain of the pressure found before either vented,
// full from 5.0 and falling in proportion below it.
void StepHorns(const THornsRow& Horns);

// The traction motors' sound in slot Slot, always on, at the mean current of wheelsets 1 and 2
// over 1000 A.
void StepTractionMotorSound(int32_t Slot);
