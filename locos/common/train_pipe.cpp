#include "locos/common/train_pipe.h"

#include "base/settings.h"
#include "core/air.h"
#include "core/instructor_event_states.h"
#include "core/sim_state.h"

namespace {


}  // namespace

void CoupleTrainBrakePipe(bool EndCockOpen, TAirVolume& Pipe) {
  TAirVolume& trainPipe = Air.TrainAirDistributor.BrakePipe;
  if (!EndCockOpen || InstructorEventState(EventBrakePipePlug) != 0) {
    Sim.TrainPipeVolume = 10;
    return;
  }
  Sim.TrainPipeVolume = 10.0 * Cfg.WagonsAmount;
  if (Sim.TrainPipeVolume > 15) {
    const double p =
        ((Sim.TrainPipeVolume - 15) * trainPipe.Pressure + 15 * Pipe.Pressure) / Sim.TrainPipeVolume;
    trainPipe.Pressure = static_cast<float>(p);
    Pipe.Pressure = static_cast<float>(p);
  } else {
    trainPipe.Pressure = Pipe.Pressure;
    if (Cfg.WagonsAmount == 0) VentVolume(Pipe, 25);  // an open end cock with no train behind it
  }
}
