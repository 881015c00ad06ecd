// The process procedure: one call is one tick, 40 ticks one simulated second. It reads the input,
// smooths handles and needles, runs the 0.1-second block (clock, strip row, running sounds),
// integrates the train dynamics from the forces the simulation thread computed, moves the train
// along the track, tests collisions and re-arms the stages of the simulation thread.
#include "app/process.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/planted_trip.h"
#include "core/circuit_solver.h"
#include "base/engine_procs.h"
#include "cab/input.h"
#include "core/loco_hooks.h"
#include "core/model_tables.h"
#include "base/pascal.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "core/sim_state.h"
#include "app/sim_thread.h"
#include "app/strip_writer.h"
#include "base/tessaroth_header.h"
#include "core/stage_requests.h"
#include "core/traction.h"
#include "core/train_state.h"
#include "core/view_state.h"
#include "core/cab_controls.h"
#include "devices/lpt_cab.h"
#include "devices/network.h"
#include "devices/sound.h"
#include "world/instructor_events.h"
#include "world/signals.h"
#include "world/track.h"
#include "world/traffic.h"
#include "world/obstacles.h"
#include "core/world_state.h"

namespace {

constexpr double Gravity = 9.8;
constexpr double Pi = 3.14159265358979323846;

uint8_t RouteByte() { return static_cast<uint8_t>(Cfg.Route); }

// Heading smoothing that jumps when the two are more than half a turn apart (across 0/360).
void FollowHeading(double& Heading, double Target, double Factor) {
  if (std::fabs(Heading - Target) > 180.0) {
    Heading = Target;
  } else {
    SmoothTowards(Heading, Target, Factor);
  }
}

void AdvanceClock() {
  Run.TimeOfDay += 0.1;
  if (Sim.ConsoleHour > 0) {
    Run.TimeOfDay = Sim.ConsoleHour * 3600.0;
    Sim.ConsoleHour = 0;
  }
  RunValues.ClockHour = static_cast<int32_t>(Trunc(Run.TimeOfDay / 3600));
  RunValues.ClockMinute = static_cast<int32_t>(Trunc(Run.TimeOfDay / 60) - 60 * RunValues.ClockHour);
  Sim.ClockSecond =
      static_cast<int32_t>(Trunc(Run.TimeOfDay) - 3600 * RunValues.ClockHour - 60 * RunValues.ClockMinute);
  if (Run.TimeOfDay > 86400) Run.TimeOfDay = 1.0;
}

void TenthSecondBlock() {
  for (int32_t e : {EventPitchUp, EventPitchDown, EventTurn})
    if (InstructorEventState(e) > 0) InstructorEventState(e) = 0;
  Train.BlinkCounter = Train.BlinkCounter < 8 ? Train.BlinkCounter + 1 : 0;
  if (CabControls.LptCabActive == 1) ScanLptCab();
  AdvanceClock();
  if (Run.StripEnabled) WriteStripRecord();
  UpdateRunningSounds();
  RearmStage(Stages.StageStateB);
  const std::string& radius = World.Track1[Train.TrackPos].Radius;
  if (radius != "0" && !radius.empty()) Train.StripMark = 1;
  if (View.RainLevel < World.RainTarget) ++View.RainLevel;
  if (View.RainLevel > World.RainTarget) --View.RainLevel;
}

// The crash brake and the instructor's brake-pipe effects change pressures that stage B also
// writes: they are applied at the start of the next stage B.
void VentTrainBrakePipe() {
  TAirVolume& pipe = Air.TrainAirDistributor.BrakePipe;
  if (pipe.Volume > 0 && pipe.Pressure > 0) {
    const double p = pipe.Pressure - std::sqrt(pipe.Pressure * 6e-6) * 625 * 20 / pipe.Volume;
    pipe.Pressure = static_cast<float>(std::max(0.0, p));
  }
}

void MovePantographs() {
  for (TSection& s : Gear.Sections) {
    if (s.Pantograph1 > 0) SmoothTowards(s.Pantograph1Position, s.Pantograph1Target, 1);
    if (s.Pantograph2 > 0) SmoothTowards(s.Pantograph2Position, s.Pantograph2Target, 1);
  }
}

void CarBrakes() {
  double force = 0.0;
  for (int32_t w = 1; w <= RunValues.WagonsAmount; ++w) {
    const float pressure = CircuitState.WagonBrakePressures[static_cast<size_t>(w)];
    force += BrakeForce(Sim.WagonBrakeMass / RunValues.WagonsAmount, pressure, Train.SpeedKmh,
                        Cfg.CompoundRest, Cfg.CompoundPercent);
  }
  Train.WagonBrakeForce = force;
  if (Train.Crashed && Train.SpeedMs > 0.1) Train.TickLocoBrakeForce = 400.0 * (RunValues.WagonsAmount + 1);
  if (Train.Derailed && Train.SpeedMs > 0.1) Train.WagonBrakeForce = 50.0 * (RunValues.WagonsAmount + 1);
}

void MoveHead() {
  TSection& s1 = Gear.Sections[1];
  int32_t segment = Train.TrackPos;
  double pitch = s1.Pitch;
  MoveAlongTrack(s1.X, s1.Y, s1.Z, Train.TravelDirection * Train.StepDistance, s1.Heading, pitch,
                 segment, RouteByte(), World.TrackCrossover);
  MoveAlongTrack(s1.X, s1.Y, s1.Z, 0.0, s1.Heading, pitch, segment, RouteByte(), World.TrackCrossover);
  s1.Pitch = pitch;
  Train.TrackPos = segment;
}

void DetectCollisions() {
  const TSection& s1 = Gear.Sections[1];
  if (Obstacles.ObstaclePlaced && std::fabs(s1.X - Obstacles.ObstacleX) < 5 &&
      std::fabs(s1.Y - Obstacles.ObstacleY) < 5)
    Train.Crashed = 1;
  const TTrafficTrain& traffic = Traffic.TrafficTrain;
  if (traffic.VehicleCount > 0 && std::fabs(s1.X - traffic.Vehicles[1].X) < 10 &&
      std::fabs(s1.Y - traffic.Vehicles[1].Y) < 10)
    Train.Crashed = 1;
  if (Obstacles.TrackDefectPlaced && std::fabs(s1.X - Obstacles.TrackDefectX) < 5 &&
      std::fabs(s1.Y - Obstacles.TrackDefectY) < 5) {
    Gear.Sections[1].Heading -= Train.SpeedMs;
    if (Train.SpeedKmh > 60 && Random(750) == 13) Train.Crashed = 1;
  }
}

void SecondBlock() {
  if (RunValues.MultiPlayer) NetSendStatus();
  RearmStage(Stages.StageStateA);
  const int32_t fps = GetFPS();
  Train.LampFadeRate = fps > 20 ? 750.0f / (fps + 1) : 20.0f;
}

void SignalBlock() {
  Train.StripMark = 0;
  if (RunValues.MultiPlayer) {
    UpdateSignalLamps();
  } else {
    UpdateSignalAspects();
  }
}

// The console's jump to a segment, applied here on the engine thread. Segments the route's track
// does not have are ignored.
void ApplyConsoleGoto() {
  const int32_t target = Sim.ConsoleGoto;
  if (target == 0) return;
  Sim.ConsoleGoto = 0;
  if (!RouteTrack().Contains(target)) return;
  PlaceHeadAtSegment(target, 1.0);
  // The train is drawn and strung out from the new place at once, not slid there over many frames,
  // and the view looks along the new place's track (it follows the heading only as the train moves).
  TSection& s1 = Gear.Sections[1];
  s1.DrawX = s1.X;
  s1.DrawY = s1.Y;
  Train.CameraYaw = s1.Heading;
}

void AccidentEffects() {
  PostStageRequest(TStageQueue::B, VentTrainBrakePipe);
  Gear.Sections[1].LineVoltage = 0;
  World.AlsnCode = 0;
}

}  // namespace

const TTable<TTrackSegment>& RouteTrack() { return Cfg.Route == 1 ? World.Track1 : World.Track2; }

void PlaceHeadAtSegment(int32_t Segment, double Distance) {
  TSection& s1 = Gear.Sections[1];
  const TTrackSegment& seg = RouteTrack()[Segment];
  s1.X = seg.X1;
  s1.Y = seg.Y1;
  s1.Z = seg.Z1;
  int32_t segment = Segment;
  double pitch = s1.Pitch;
  MoveAlongTrack(s1.X, s1.Y, s1.Z, Distance, s1.Heading, pitch, segment, RouteByte(), World.TrackCrossover);
  s1.Pitch = pitch;
  Train.TrackPos = segment;
}

void SmoothTowards(double& X, double Target, double Factor) {
  if (X != Target) X += (Target - X) * Factor / Run.TicksPerSecond;
}

void SmoothTowards(TShared<double>& X, double Target, double Factor) {
  double x = X;
  SmoothTowards(x, Target, Factor);
  X = x;
}

bool TakeMotorResults(double* WheelSpeeds, int32_t Capacity) {
  double traction = 0.0;
  double braking = 0.0;
  const int32_t wheelsets = std::min(Gear.Wheelsets.Count(), Capacity);
  const bool fresh = ReadFinishedMotors([&] {
    traction = Train.TractionForce;
    braking = Train.LocoBrakeForce;
    for (int32_t w = 1; w <= wheelsets; ++w) WheelSpeeds[w - 1] = Gear.Wheelsets[w].WheelSpeed;
  });
  if (!fresh) return false;
  Train.TickTractionForce = traction;
  Train.TickLocoBrakeForce = braking;
  return true;
}

void PlaceTrain() {
  const TSection& s1 = Gear.Sections[1];
  double x = s1.DrawX, y = s1.DrawY, z = s1.Z, heading = s1.Heading, pitch = s1.Pitch;
  int32_t seg = Train.TrackPos;
  const double d = Train.TravelDirection;
  auto move = [&](double distance) {
    MoveAlongTrack(x, y, z, distance, heading, pitch, seg, RouteByte(), World.TrackCrossover);
  };
  const double turn = Train.SpeedKmh / 30 + 1;
  const bool twoSections = Gear.Sections.Count() >= 2;
  if (twoSections) {
    move(-22.75 * d);
    move(0.0);
    TSection& s2 = Gear.Sections[2];
    s2.X = s2.DrawX = x;
    s2.Y = s2.DrawY = y;
    s2.Z = z;
    s2.Pitch = pitch;
    FollowHeading(s2.Heading, heading, turn);
  }
  Train.WagonGravityForce = 0;
  const double firstGap = twoSections ? 21 : Cfg.LocomotiveType == LocoM62 ? 28 : 30;
  for (int32_t w = 1; w <= RunValues.WagonsAmount; ++w) {
    move((w == 1 ? -firstGap : -25.0) * d);
    if (w <= 4) move(0.0);
    Train.WagonGravityForce += -std::sin(pitch) * WagonWeight * Gravity;
    TWagon& car = Traffic.Wagons[w];
    car.X = x;
    car.Y = y;
    car.Z = z;
    car.Pitch = pitch;
    if (w <= 2) {
      FollowHeading(car.Heading, heading, turn);
    } else {
      car.Heading = heading;
    }
  }
  Train.TailTrackPos = seg;
}

void StepTrainDynamics() {
  TTrainState& t = Train;
  const double v = t.SpeedKmh;
  t.LocoResistance = (0.0023 * v * v + 0.16 * v + 8) / 15 + 0.7;
  t.WagonResistance = t.LocoResistance;
  if (v > 35) {
    // Car generators: weight 2 per ordinary car, 11 per air-conditioned one, doubled at night.
    const double g = ((RunValues.WagonsAmount + 1 - RunValues.WagonsWithCondition) * 2.0 + RunValues.WagonsWithCondition * 11.0) /
                     (RunValues.WagonsAmount + 1);
    t.WagonResistance += g * 136 / (15 * v) * (0.5 + 0.5 * World.Night);
  }
  t.WagonResistance = RunValues.WagonsAmount * t.WagonResistance * WagonWeight * Gravity / 1000;

  const double drive = t.LocoGravityForce + t.WagonGravityForce + t.TickTractionForce;
  const double hold = t.LocoResistance + t.WagonResistance + t.TickLocoBrakeForce + t.WagonBrakeForce;
  if (t.SpeedMs < 0.02 && std::fabs(drive) < hold) {
    t.LocoResultForce = t.WagonResultForce = 0;
    t.Velocity = 0;
  } else {
    // Resistance and brakes oppose the motion; at a standstill they count against forward motion.
    const double s = t.StepDistance + 0.0001 >= 0 ? 1.0 : -1.0;
    t.LocoResultForce = t.TickTractionForce + t.LocoGravityForce - (t.LocoResistance + t.TickLocoBrakeForce) * s;
    t.WagonResultForce = t.WagonGravityForce - (t.WagonResistance + t.WagonBrakeForce) * s;
  }

  if (RunValues.WagonsAmount > 0) {
    const float a = static_cast<float>(std::fabs(t.Acceleration) / 10);
    if (t.WagonResultForce > t.LocoResultForce && t.CouplerTension > 0) {
      t.CouplerTension = std::max(0.0f, t.CouplerTension - a);
    } else if (t.WagonResultForce < t.LocoResultForce && t.CouplerTension < t.CouplerSlackMax) {
      t.CouplerTension = std::min(t.CouplerSlackMax, t.CouplerTension + a);
    }
  }

  // A train without any mass (no locomotive, no cars) stays where it is.
  const double mass = Gear.Sections.Count() * static_cast<double>(Sim.LocoMassPerSection) + Sim.WagonsMass;
  t.Acceleration = mass > 0 ? (t.LocoResultForce + t.WagonResultForce) / mass : 0.0;
  double velocity = t.Velocity + t.Acceleration / Run.TicksPerSecond;
  if (Sim.ConsoleSpeed != 0) {
    velocity = Sim.ConsoleSpeed / 3.6;
    Sim.ConsoleSpeed = 0;
  }
  t.Velocity = velocity;
  t.StepDistance = velocity / Run.TicksPerSecond;
  t.Distance += t.StepDistance;
}

void ProcessProc() {
  TSection& s1 = Gear.Sections[1];
  ProcessInput();
  Train.FrameCounter = Train.FrameCounter < Run.TicksPerSecond ? Train.FrameCounter + 1 : 0;

  // Disturbances of the head by the instructor or a crash, before this tick's move.
  if (Train.Crashed) s1.Heading -= 20;
  if (InstructorEventState(EventPitchUp) == 1) {
    s1.Pitch += 2.0;
  } else if (InstructorEventState(EventPitchDown) == 1) {
    s1.Pitch -= 2.0;
  } else if (InstructorEventState(EventTurn) == 1) {
    s1.Heading -= 90;
  }

  FollowHeading(Train.CameraYaw, s1.Heading, Train.SpeedKmh / 30);
  SmoothTowards(Train.CameraPitch, s1.Pitch, 1);
  SmoothTowards(Train.Valve254HandleAngle, CabControls.Valve254Position, 8);
  const int32_t handle395 = CabControls.Valve395Handle;
  const double valve395 = handle395 == 0 ? -1.2 : handle395 == 6 ? 7.3 : handle395;
  SmoothTowards(Train.Valve395HandleAngle, valve395, 15);
  for (TGauge& g : Cab.Gauges) SmoothTowards(g.Shown, g.Value.Read(), g.Rate);
  SmoothTowards(Train.HeadlightLevel, CabIndications.HeadlightTarget, 3);

  if (++Train.TenthTickCounter == static_cast<int32_t>(Run.TicksPerSecond / 10)) {
    Train.TenthTickCounter = 0;
    TenthSecondBlock();
  }
  MovePantographs();
  // The traction step's results once per tick: forces for the dynamics, wheel speeds for the angles.
  std::array<double, MaxWheelsets> wheelSpeeds{};
  if (TakeMotorResults(wheelSpeeds.data(), MaxWheelsets)) {
    for (int32_t w = 1; w <= Gear.Wheelsets.Count(); ++w)
      Gear.Wheelsets[w].Angle += wheelSpeeds[static_cast<size_t>(w - 1)] / Run.TicksPerSecond;
  }
  RearmStage(Stages.StageStateC);

  CarBrakes();
  Train.LocoGravityForce = -std::sin(s1.Pitch) * Sim.LocoMassPerSection * Gravity;
  if (Gear.Sections.Count() >= 2)
    Train.LocoGravityForce += -std::sin(Gear.Sections[2].Pitch) * Sim.LocoMassPerSection * Gravity;

  MoveHead();
  PlaceTrain();
  // The newest signal states and other train from the server, before the steps that read them.
  ApplyNetUpdate();
  if (RunValues.MultiPlayer) {
    UpdateNetworkTrain();
  } else {
    MoveTrafficTrain();
  }
  DetectCollisions();

  if (Train.SecondTickCounter == static_cast<int32_t>(Run.TicksPerSecond)) {
    Train.SecondTickCounter = 0;
    SecondBlock();
  } else {
    ++Train.SecondTickCounter;
  }
  if (Train.SignalTickCounter == static_cast<int32_t>(5 * Run.TicksPerSecond)) {
    Train.SignalTickCounter = 0;
    SignalBlock();
  } else {
    ++Train.SignalTickCounter;
  }

  StepTrainDynamics();

  const double ept = RunValues.WagonsAmount - (RunValues.WagonsAmount - 1) * InstructorEventState(EventEptDown);
  SmoothTowards(Train.EptCurrent, EptCurrentTarget(CabIndications.EptCommand, static_cast<int32_t>(ept)), 3);
  SmoothTowards(Train.ControlVoltmeter, 1.15 * s1.BatteryVoltage * CabIndications.VoltmeterOn - 2.0 * Train.EptCurrent, 3);

  ProcessConsole();
  ApplyConsoleGoto();
  for (int32_t code = 0; code <= 3; ++code)
    if (InstructorEventState(EventNoCode + code) == 1) World.AlsnCode = code;
  ProcessInstructorKeys();
  StepPlantedTrips();
  if (Train.Crashed != Train.LastCrashed) {
    Train.LastCrashed = Train.Crashed;
    InstructorEventState(EventPitchDown) = 2;
  }
  if (Train.Crashed || Train.Derailed) AccidentEffects();

  // The drawn head follows the head once per tick, where the frame's old place for it would make
  // the next tick's train (placed from the drawn head) depend on how often frames are drawn. At
  // the tick's end it lags as it did behind a frame drawn after every tick.
  SmoothTowards(s1.DrawX, s1.X, 10);
  SmoothTowards(s1.DrawY, s1.Y, 10);

  // In lockstep the stages this tick requested run now.
  FinishTickStages();
}
