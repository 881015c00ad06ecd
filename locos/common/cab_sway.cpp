#include "locos/common/cab_sway.h"

#include <cmath>
#include <string>

#include "base/tessaroth_header.h"
#include "core/train_state.h"
#include "core/world_state.h"

namespace {
constexpr double Pi = 3.14159265358979323846;
}

void SwayCab(int32_t LocoId, double Distance, double SpeedMs) {
  if (!RotateX || !RotateY || !RotateZ) return;
  const double d = Distance;
  const double a = SpeedMs < 31 ? SpeedMs : 62 - SpeedMs;  // peaks at 31 m/s
  // Always the first track's segment, whichever track the train runs on.
  const std::string& radius = World.Track1[Train.TrackPos].Radius;
  const bool straight = radius == "0" || radius.empty();
  const double k = straight ? 250 : 150;
  RotateZ(std::fabs(std::cos(Pi * d / 90)) * std::cos(Pi * d / 12) * a / k);
  RotateY(std::fabs(std::cos(1.5 * Pi * d / 90)) * std::cos(1.5 * Pi * d / 12) * a / k);
  const double pitch = std::fabs(std::cos(Pi * d / 180)) * std::cos(Pi * d / 10);
  switch (LocoId) {
    case 523:
      RotateX(pitch * a / (straight ? 60 : 30));
      break;
    case 524:
      RotateX(pitch * a / (straight ? 90 : 45));
      break;
    case 812: {
      const double w = std::fabs(SpeedMs) < 16.7 ? SpeedMs : 16.7 - (SpeedMs - 16.7) / 5;
      RotateY(std::fabs(std::cos(Pi * d / 270)) * std::cos(Pi * d / 10) * w / (straight ? 60 : 30));
      RotateX(pitch * a / 120);
      break;
    }
    default:
      RotateX(pitch * a / (straight ? 120 : 80));
      break;
  }
}
