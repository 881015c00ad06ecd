// The air-flow primitives every pneumatic step is built from, and the clickable cocks.
//
// One law moves all air: a volume of V litres at pressure p, venting through an orifice d, loses
// sqrt(p x 6e-6) x d x d x 20 / V per call and never goes below 0; between two volumes the same law
// acts on the pressure difference. The callers call once per stage-B solve unless they say
// otherwise; nothing here divides by the tick rate. Pressures are stored as single and computed in
// double. A volume of size 0 or less (an unknown id reaching the zero record) takes part in no flow.
#pragma once

#include <cstdint>

#include "core/air_tables.h"

// p := p - sqrt(p x 6e-6) x d x d x 20 / V, not below 0.
void VentVolume(TAirVolume& V, double d);

// Equalising flow between A and B through orifice d, without overshoot from the larger volume into
// the smaller one; nothing when they differ by 0.001 or less.
void TransferAir(TAirVolume& A, TAirVolume& B, double d);

// Moves Target toward SetPressure: fills from Source through min((Set - p) x K, K) (only with the
// cock CockId at position 1 when CockId is not 0; a negative CockId never fills), or vents through
// min((p - Set) x K, K).
void FeedToPressure(int32_t CockId, TAirVolume& Source, TAirVolume& Target, double SetPressure,
                    float K);

// A pressure-following valve (the auxiliary brake valve No. 254): works only with EnableCock at
// 1; vents a target above SetPressure, fills one more than 0.2 below it from Source while FeedCock
// is 1. Callers without such cocks pass 1.
void StepFeedValve(int32_t EnableCock, int32_t FeedCock, TAirVolume& Source, float SetPressure,
                   TAirVolume& Target);

// The equalizing relay of brake valve No. 395: the valve's brake pipe follows Target, filling from
// the valve's supply while its supply cock is open and venting to the atmosphere. The brake valve
// step points it at its volumes for the call; with no brake pipe set it does nothing.
struct TEqualizingRelay {
  TAirVolume* BrakePipe = nullptr;
  TAirVolume* Supply = nullptr;
  uint8_t SupplyOpen = 0;
  uint8_t FillSound = 0;  // set when this step filled through more than the minimum orifice
  uint8_t VentSound = 0;  // set when this step vented through more than the minimum orifice
  double Orifice = 0.0;   // the last orifice, kept for the sound gains
};

extern TEqualizingRelay EqualizingRelay;

void StepEqualizingRelay(double Target);

// Cocks on the walk pages. One click turns the first cock under the cursor (in index order) one
// position on, wrapping after MaxPosition; then all cocks wait 10 process ticks.
extern int32_t CockClickDelay;

void ResetAirState();

// Called by the cab mouse once per process tick while a walk page is shown.
void ClickCocks();
// Called by the page drawing with the current page's scroll offsets.
void DrawCocks(int16_t OffsetX, int16_t OffsetY);

// The rotation of a cock's picture in degrees: a Kind 0 cock shows -90, 0 and +90 for positions
// 0, 1, 2, a Kind 1 cock 0, -90 and -180.
double CockAngle(const TCock& Cock);
