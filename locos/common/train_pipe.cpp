#include "locos/common/train_pipe.h"

#include "base/settings.h"
#include "core/air.h"
#include "core/instructor_event_states.h"
#include "core/sim_state.h"

namespace {

constexpr double SectionPipeLitres = 15.0;
constexpr double CarPipeLitres = 10.0;
constexpr double SingleSectionOpenEnd = 25.0;

// Every pipe after the leading one takes the leading one's pressure.
void FollowLeadingPipe(std::span<TAirVolume* const> Pipes) {
  for (size_t i = 1; i < Pipes.size(); ++i) Pipes[i]->Pressure = Pipes[0]->Pressure;
}

}  // namespace

void CoupleTrainBrakePipes(bool EndCockOpen, std::span<TAirVolume* const> Pipes,
                           double OpenEndOrifice) {
  TAirVolume& trainPipe = Air.TrainAirDistributor.BrakePipe;
  TAirVolume& lead = *Pipes[0];
  if (!EndCockOpen || InstructorEventState(EventBrakePipePlug) != 0) {
    Sim.TrainPipeVolume = CarPipeLitres;
    FollowLeadingPipe(Pipes);
    return;
  }
  Sim.TrainPipeVolume = CarPipeLitres * Cfg.WagonsAmount;
  const double locoLitres = SectionPipeLitres * static_cast<double>(Pipes.size());
  if (Sim.TrainPipeVolume > locoLitres) {
    double air = (Sim.TrainPipeVolume - locoLitres) * trainPipe.Pressure;
    for (TAirVolume* pipe : Pipes) air += SectionPipeLitres * pipe->Pressure;
    const float p = static_cast<float>(air / Sim.TrainPipeVolume);
    trainPipe.Pressure = p;
    for (TAirVolume* pipe : Pipes) pipe->Pressure = p;
  } else {
    trainPipe.Pressure = lead.Pressure;
    FollowLeadingPipe(Pipes);
    if (Cfg.WagonsAmount == 0) VentVolume(lead, OpenEndOrifice);  // an open end with no train
  }
}

void CoupleTrainBrakePipe(bool EndCockOpen, TAirVolume& Pipe) {
  TAirVolume* const pipes[] = {&Pipe};
  CoupleTrainBrakePipes(EndCockOpen, pipes, SingleSectionOpenEnd);
}
