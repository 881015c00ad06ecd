#include "locos/common/cab_sway.h"

#include <cmath>
#include <string>

#include "base/tessaroth_header.h"
#include "core/train_state.h"
#include "core/world_state.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

// The three angles of one sway. Every part of the cab sways alike within a frame, so the last
// inputs and their angles are kept (engine thread only) and a repeat costs no trigonometry.
struct TSway {
  int32_t LocoId = 0;
  double Distance = 0.0, SpeedMs = 0.0;
  bool Straight = false;
  bool Valid = false;
  double Z = 0.0, Y = 0.0, X = 0.0, ExtraY = 0.0;
  bool HasExtraY = false;
};
TSway LastSway;

TSway ComputeSway(int32_t LocoId, double Distance, double SpeedMs, bool Straight) {
  TSway s{LocoId, Distance, SpeedMs, Straight, true};
  const double d = Distance;
  const double a = SpeedMs < 31 ? SpeedMs : 62 - SpeedMs;  // peaks at 31 m/s
  const double k = Straight ? 250 : 150;
  s.Z = std::fabs(std::cos(Pi * d / 90)) * std::cos(Pi * d / 12) * a / k;
  s.Y = std::fabs(std::cos(1.5 * Pi * d / 90)) * std::cos(1.5 * Pi * d / 12) * a / k;
  const double pitch = std::fabs(std::cos(Pi * d / 180)) * std::cos(Pi * d / 10);
  switch (LocoId) {
    case 523:
      s.X = pitch * a / (Straight ? 60 : 30);
      break;
    case 524:
      s.X = pitch * a / (Straight ? 90 : 45);
      break;
    case 812: {
      const double w = std::fabs(SpeedMs) < 16.7 ? SpeedMs : 16.7 - (SpeedMs - 16.7) / 5;
      s.HasExtraY = true;
      s.ExtraY = std::fabs(std::cos(Pi * d / 270)) * std::cos(Pi * d / 10) * w / (Straight ? 60 : 30);
      s.X = pitch * a / 120;
      break;
    }
    default:
      s.X = pitch * a / (Straight ? 120 : 80);
      break;
  }
  return s;
}

}  // namespace

void SwayCab(int32_t LocoId, double Distance, double SpeedMs) {
  if (!RotateX || !RotateY || !RotateZ) return;
  // Always the first track's segment, whichever track the train runs on.
  const std::string& radius = World.Track1[Train.TrackPos].Radius;
  const bool straight = radius == "0" || radius.empty();
  const TSway& last = LastSway;
  if (!(last.Valid && last.LocoId == LocoId && last.Distance == Distance && last.SpeedMs == SpeedMs &&
        last.Straight == straight))
    LastSway = ComputeSway(LocoId, Distance, SpeedMs, straight);
  RotateZ(LastSway.Z);
  RotateY(LastSway.Y);
  if (LastSway.HasExtraY) RotateY(LastSway.ExtraY);
  RotateX(LastSway.X);
}
