/*
 * Changes the pressures of air volumes and lets the user turn and see the cocks. VentVolume and
 * TransferAir do the actual pressure changes; FeedToPressure, StepFeedValve and
 * StepEqualizingRelay pick a direction and an orifice and hand over to them. The relay works
 * through the pointers in the global EqualizingRelay, so its caller sets them first and reads the
 * sound flags and orifice afterwards. Clicking and drawing share one box calculation, and a
 * position set by a click takes effect in the next FeedToPressure call that names that cock.
 */
#include "core/air.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/draw_label.h"
#include "core/cab_tables.h"
#include "base/pascal.h"
#include "core/registry_support.h"
#include "core/resources.h"
#include "base/tessaroth_header.h"
#include "core/cab_controls.h"

TEqualizingRelay EqualizingRelay;
int32_t CockClickDelay = 0;

void ResetAirState() {
  // The fresh record also drops both volume pointers, so the relay does nothing until they are set
  // again.
  EqualizingRelay = TEqualizingRelay{};
  CockClickDelay = 0;
}

namespace {

// The flow law's amount for a pressure (difference) p through orifice d, before dividing by the
// volume. A negative p (never stored by these primitives) flows nothing rather than NaN.
double Flow(double p, double d) { return std::sqrt(std::max(p, 0.0) * 6e-6) * d * d; }

}  // namespace

void VentVolume(TAirVolume& V, double d) {
  // Written as a negated test so that a NaN volume is turned away along with zero and negative
  // ones, before the division.
  if (!(V.Volume > 0.0f)) return;
  double p = V.Pressure;
  // With p = 5, d = 2 and a volume of 10 the loss is about 0.044. Near zero the step can exceed
  // what is left, hence the clamp, which also turns NaN into 0.
  p -= Flow(p, d) * 20.0 / V.Volume;
  if (!(p >= 0.0)) p = 0.0;
  V.Pressure = static_cast<float>(p);
}

void TransferAir(TAirVolume& A, TAirVolume& B, double d) {
  if (!(A.Volume > 0.0f) || !(B.Volume > 0.0f)) return;
  // L is the larger volume (A when they are equal), S the other.
  const bool aLarger = A.Volume >= B.Volume;
  TAirVolume& L = aLarger ? A : B;
  TAirVolume& S = aLarger ? B : A;
  double pL = L.Pressure;
  double pS = S.Pressure;
  const double VL = L.Volume;
  const double VS = S.Volume;
  // Besides ending the flow near balance, this makes a transfer from a volume to itself do
  // nothing.
  if (std::fabs(pL - pS) <= 0.001) return;
  const double q = Flow(std::fabs(pL - pS), d);
  if (pL > pS) {
    // From the larger into the smaller volume: the smaller never ends above the larger.
    const double n = std::min(pS + q * 20.0 / VS, pL);
    // The rise is taken after the cap, so the larger volume pays only for what the smaller
    // received. Volumes 100 at 5 and 10 at 1 with d = 10: the smaller rises by 0.98 to 1.98 and
    // the larger falls by 0.098.
    const double g = std::max(n - pS, 0.0);
    const double m = g * VS / VL;
    // A step that would cost the giver over a quarter of its pressure settles both at the plain
    // mean instead: equal volumes at 4 and 0 with a wide orifice give m = 4, above 1, and both
    // become 2.
    if (m > pL / 4.0) {
      pL = pS = (pL + pS) / 2.0;
    } else {
      pL = std::max(pL - m, 0.0);
      pS = n;
      // n was capped at the old pL, which has just dropped by m, so the smaller may need pulling
      // down to the new value.
      if (pS > pL) pS = pL;
    }
  } else {
    // From the smaller into the larger volume; here the larger may end above the smaller.
    const double n = std::min(pL + q * 20.0 / VL, pS);
    const double g = std::max(n - pL, 0.0);
    // The ratio is now at least 1, so the giver falls faster than the receiver rises: with volumes
    // 100 and 10, a rise of 0.1 costs 1.0.
    const double m = g * VL / VS;
    if (m > pS / 4.0) {
      pL = pS = (pL + pS) / 2.0;
    } else {
      pS = std::max(pS - m, 0.0);
      pL = n;
    }
  }
  L.Pressure = static_cast<float>(pL);
  S.Pressure = static_cast<float>(pS);
}

void FeedToPressure(int32_t CockId, TAirVolume& Source, TAirVolume& Target, double SetPressure,
                    float K) {
  const double p = Target.Pressure;
  if (SetPressure > p) {
    // K is both slope and ceiling: with K = 4, a shortfall of 0.25 opens 1.0 and one of 1 or more
    // opens 4.0.
    const double d = std::min((SetPressure - p) * K, static_cast<double>(K));
    // The cock blocks filling only; the venting branch below ignores it. The sign test comes
    // first, so a negative id is never looked up.
    if (CockId != 0 && !(CockId > 0 && CockById(CockId).Position == 1)) return;
    TransferAir(Source, Target, d);
  } else if (SetPressure < p) {
    const double d = std::min((p - SetPressure) * K, static_cast<double>(K));
    VentVolume(Target, d);
  }
}

void StepFeedValve(int32_t EnableCock, int32_t FeedCock, TAirVolume& Source, float SetPressure,
                   TAirVolume& Target) {
  if (EnableCock != 1) return;
  if (SetPressure < Target.Pressure) {
    // A lower setting vents faster: 4.0 gives an orifice of 2.0, 0 gives 6.0, and a negative
    // setting also gives 6.0.
    VentVolume(Target, SetPressure < 0.0f ? 6.0 : 6.0 - SetPressure);
  } else if (FeedCock == 1 && Target.Pressure < SetPressure - 0.2) {
    // The 0.2 gap below the setting keeps the valve from filling and venting by turns around it.
    TransferAir(Source, Target, 1.0 + SetPressure);
  }
}

void StepEqualizingRelay(double Target) {
  TEqualizingRelay& r = EqualizingRelay;
  // The sound flags are raised below but not cleared here, so the caller zeroes them before the
  // step.
  if (!r.BrakePipe) return;
  TAirVolume& P = *r.BrakePipe;
  const double p = P.Pressure;
  if (p < Target) {
    // A shortfall of 0.25 gives 5.0; one of 0.02 would give 0.4 and is raised to the minimum of
    // 1.0, so the last bit still closes.
    double d = Target - p > 0.5 ? 10.0 : std::fabs(Target - p) * 10.0 / 0.5;
    d = std::max(d, 1.0);
    if (r.SupplyOpen && r.Supply) TransferAir(*r.Supply, P, d);
    if (d > 1.0) r.FillSound = 1;
    r.Orifice = d;
  } else if (p > Target) {
    // Same shape as filling, with its own limits: 0.375 too much gives 4.0, and the floor is 0.5.
    double d = p - Target > 0.75 ? 8.0 : std::fabs(Target - p) * 8.0 / 0.75;
    d = std::max(d, 0.5);
    VentVolume(P, d);
    if (d > 0.5) r.VentSound = 1;
    r.Orifice = d;
  }
}

double CockAngle(const TCock& Cock) {
  const double position = Cock.Position;
  const double kind = Cock.Kind;
  // Kind acts as a switch between the two terms: 0 cancels the second and 1 cancels the first.
  return -90.0 * (1.0 - position) * (1.0 - kind) - 90.0 * kind * position;
}

namespace {

struct TCockBox {
  int32_t Left, Top, Right, Bottom;  // borders included
  int32_t Width, Height;             // drawn size
};

TCockBox CockBox(const TCock& Cock, TPictureSize Picture, int32_t OffsetX, int32_t OffsetY) {
  // The halves are rounded apart from the full size, so for an odd size the box can differ from
  // the drawn picture by a pixel.
  const int32_t hw = RoundTo<int32_t>(Picture.Width * static_cast<double>(Cock.Scale) / 2.0);
  const int32_t hh = RoundTo<int32_t>(Picture.Height * static_cast<double>(Cock.Scale) / 2.0);
  return {Cock.X + OffsetX - hw,
          Cock.Y + OffsetY - hh,
          Cock.X + OffsetX + hw,
          Cock.Y + OffsetY + hh,
          RoundTo<int32_t>(Picture.Width * static_cast<double>(Cock.Scale)),
          RoundTo<int32_t>(Picture.Height * static_cast<double>(Cock.Scale))};
}

bool Inside(const TCockBox& Box, int32_t x, int32_t y) {
  return Box.Left <= x && x <= Box.Right && Box.Top <= y && y <= Box.Bottom;
}

struct TCursor {
  int32_t X = 0;
  int32_t Y = 0;
  bool Pressed = false;
};

TCursor ReadCursor() {
  TCursor c;
  if (GetMousePos) GetMousePos(&c.X, &c.Y);
  c.Pressed = IsLeftMouseButtonPressed && IsLeftMouseButtonPressed() != 0;
  return c;
}

}  // namespace

void ClickCocks() {
  const int32_t page = CabControls.CurrentPage;
  const TWalkPage& shown = Cab.WalkPages[page];
  const TPictureSize picture = TablePictureSize(Res.CommonTextures[TexCock]);
  const TCursor cursor = ReadCursor();
  for (TCock& cock : Air.Cocks) {
    if (cock.Page != page) continue;
    const TCockBox box = CockBox(cock, picture, shown.OffsetX, shown.OffsetY);
    // The delay is tested for each cock, so the first one turned blocks any other lying under the
    // cursor in the same call.
    if (Inside(box, cursor.X, cursor.Y) && CockClickDelay == 0 && cursor.Pressed) {
      CockClickDelay = 10;
      cock.Position = static_cast<int8_t>(cock.Position + 1);
      // With MaxPosition 1 a cock goes 0, 1, then 2 is over the limit and becomes 0.
      if (cock.Position > cock.MaxPosition) cock.Position = 0;
    }
  }
  // This runs on the click's own call too, taking 10 to 9, so a button still pressed turns the
  // cock again on the tenth call after.
  if (CockClickDelay > 0) --CockClickDelay;
}

void DrawCocks(int16_t OffsetX, int16_t OffsetY) {
  if (!DrawTexture2D) return;
  const int32_t page = CabControls.CurrentPage;
  const uint16_t texture = Res.CommonTextures[TexCock];
  const TPictureSize picture = TablePictureSize(texture);
  const TCursor cursor = ReadCursor();
  for (const TCock& cock : Air.Cocks) {
    if (cock.Page != page) continue;
    // These offsets must match the page's stored ones, which ClickCocks uses, or the picture and
    // its clickable area drift apart.
    const TCockBox box = CockBox(cock, picture, OffsetX, OffsetY);
    uint32_t colour = 0xCCCCCC;
    if (Inside(box, cursor.X, cursor.Y)) {
      colour = 0xFFFFFF;
      DrawLabel(std::to_string(cock.Id), static_cast<int16_t>(cursor.X + 10),
                static_cast<int16_t>(cursor.Y + 10), 0, 0.5);
    }
    DrawTexture2D(texture, box.Left, box.Top, box.Width, box.Height, CockAngle(cock), 255, colour,
                  0, 0, 0);
  }
}
