#include "locos/common/train_pipe.h"

#include "base/run_values.h"
#include "core/air.h"
#include "core/instructor_event_states.h"
#include "core/sim_state.h"

namespace {

constexpr double SectionPipeVolume = 15.0;  // litres of one section's brake pipe
constexpr double CarPipeVolume = 10.0;      // litres of one car's

// Pipe2 is null on a one-section locomotive; EndVent is the orifice of the open pipe end.
void Couple(bool EndCockOpen, TAirVolume& Pipe1, TAirVolume* Pipe2, double EndVent) {
  TAirVolume& trainPipe = Air.TrainAirDistributor.BrakePipe;
  if (!EndCockOpen || InstructorEventState(EventBrakePipePlug) != 0) {
    Sim.TrainPipeVolume = CarPipeVolume;
    if (Pipe2 != nullptr) Pipe2->Pressure = Pipe1.Pressure;
    return;
  }
  const double locomotive = Pipe2 != nullptr ? 2 * SectionPipeVolume : SectionPipeVolume;
  Sim.TrainPipeVolume = CarPipeVolume * RunValues.WagonsAmount;
  if (Sim.TrainPipeVolume > locomotive) {
    double sum = (Sim.TrainPipeVolume - locomotive) * trainPipe.Pressure +
                 SectionPipeVolume * Pipe1.Pressure;
    if (Pipe2 != nullptr) sum += SectionPipeVolume * Pipe2->Pressure;
    const float p = static_cast<float>(sum / Sim.TrainPipeVolume);
    trainPipe.Pressure = p;
    Pipe1.Pressure = p;
    if (Pipe2 != nullptr) Pipe2->Pressure = p;
  } else {
    trainPipe.Pressure = Pipe1.Pressure;
    if (Pipe2 != nullptr) Pipe2->Pressure = Pipe1.Pressure;
    if (RunValues.WagonsAmount == 0) VentVolume(Pipe1, EndVent);  // an open end cock with no train behind it
  }
}

}  // namespace

void CoupleTrainBrakePipe(bool EndCockOpen, TAirVolume& Pipe) { Couple(EndCockOpen, Pipe, nullptr, 25); }

void CoupleTrainBrakePipes(bool EndCockOpen, TAirVolume& Pipe1, TAirVolume& Pipe2) {
  Couple(EndCockOpen, Pipe1, &Pipe2, 20);
}
