#include "world/traffic.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "base/load_errors.h"
#include "base/run_state.h"
#include "core/train_state.h"
#include "world/instructor_events.h"
#include "world/objects.h"
#include "world/scenario.h"
#include "world/track.h"
#include "core/world_state.h"

TTrafficState Traffic;
TNetTrain NetTrain;

void ResetTrafficState() {
  Traffic = TTrafficState{};
  NetTrain = TNetTrain{};
}

int8_t OncomingState() {
  return InstructorEventState(EventOncoming).LoadAcquire();
}

void PublishOncomingState(int8_t State) {
  InstructorEventState(EventOncoming).StoreRelease(State);
}

void SetVehicleKind(TWagon& Vehicle, const char* Name) {
  Vehicle.Model = KindModel(Name);
  Vehicle.Texture = KindTexture(Name);
  Vehicle.NightTexture = KindNightTexture(Name);
}

namespace {

uint8_t OwnRoute() { return static_cast<uint8_t>(Cfg.Route); }
uint8_t OtherRoute() { return static_cast<uint8_t>(3 - Cfg.Route); }

// Moves a vehicle along a track, its segment kept in Segment.
void MoveVehicle(TWagon& V, int32_t& Segment, double Distance, uint8_t Route) {
  MoveAlongTrack(V.X, V.Y, V.Z, Distance, V.Heading, V.Pitch, Segment, Route, 0);
}

// Crossover 1 on route 1: the start of the segment of track 2, where the train has crossed to.
void ToSegmentStart(TWagon& V, int32_t Segment, uint8_t Crossover = 0) {
  const TTrackSegment& s = (Cfg.Route == 1 && Crossover != 0 ? World.Track2 : World.Track1)[Segment];
  V.X = s.X1, V.Y = s.Y1, V.Z = s.Z1;
}

// The traffic train's head to the start of the own train's segment, then Ahead metres on along the
// own track; Crossover 1: along the route's other track, where the train has crossed to.
void PutTrafficAhead(double Ahead, uint8_t Crossover = 0) {
  TTrafficTrain& t = Traffic.TrafficTrain;
  int32_t segment = Train.TrackPos;
  t.Crossover = Crossover;
  ToSegmentStart(t.Vehicles[1], segment, Crossover);
  MoveAlongTrack(t.Vehicles[1].X, t.Vehicles[1].Y, t.Vehicles[1].Z, Train.TravelDirection * Ahead,
                 t.Vehicles[1].Heading, t.Vehicles[1].Pitch, segment, OwnRoute(), Crossover);
  t.Segment = segment;
}

// The multiple unit, made ready at init; it is placed when released.
void PrepareMultipleUnit() {
  TTrafficTrain& u = Traffic.OncomingTrain;
  const bool night = World.Night == 1;
  const int32_t texture = night ? KindNightTexture("er9_pric") : KindTexture("er9_pric");
  u.VehicleCount = 5;
  for (int32_t k = 1; k <= 5; ++k) {
    TWagon& v = u.Vehicles[static_cast<size_t>(k)];
    v.Model = KindModel("er9_pric");
    v.Texture = texture;
    v.NightTexture = 0;
    v.Spacing = 21.0;
    v.Pantograph1 = {};
    v.Pantograph2 = {};
  }
  u.Vehicles[1].Model = KindModel("er9_gol");
  u.Vehicles[5].Model = KindModel("er9_hv");
  const float raise[] = {0.2f, 1.5f, 0.2f};  // only the middle car's pantograph is up
  for (int32_t k = 2; k <= 4; ++k) u.Vehicles[static_cast<size_t>(k)].Pantograph1 = {0.0f, 4.4f, raise[k - 2]};
  u.Speed = MultipleUnitSpeed;
}

// The oncoming train's vehicles 2.. behind vehicle 1 along the other track, each its Spacing
// behind the one before. Segment is the index vehicle 1 had before this tick's move.
void StringOut(TTrafficTrain& T, int32_t Segment) {
  const TWagon& head = T.Vehicles[1];
  double x = head.X, y = head.Y, z = head.Z, heading = head.Heading, pitch = head.Pitch;
  for (int32_t k = 1; k < std::min<int32_t>(T.VehicleCount, MaxTrafficVehicles); ++k) {
    MoveAlongTrack(x, y, z, Train.TravelDirection * T.Vehicles[static_cast<size_t>(k)].Spacing, heading,
                   pitch, Segment, OtherRoute(), 0);
    MoveAlongTrack(x, y, z, 0.0, heading, pitch, Segment, OtherRoute(), 0);
    TWagon& v = T.Vehicles[static_cast<size_t>(k + 1)];
    v.X = x, v.Y = y, v.Z = z, v.Heading = heading, v.Pitch = pitch;
  }
}

// Vehicle 1 of the oncoming train Step metres towards the own train, then the others behind it.
// Returns the segment it reached.
int32_t RunOncoming(TTrafficTrain& T, double Step) {
  T.Step = Step;
  const int32_t before = T.Segment;
  int32_t segment = before;
  MoveVehicle(T.Vehicles[1], segment, -Train.TravelDirection * T.Step, OtherRoute());
  MoveVehicle(T.Vehicles[1], segment, 0.0, OtherRoute());
  T.Segment = segment;
  StringOut(T, before);
  return segment;
}

bool SameStart(const TTrackSegment& A, const TTrackSegment& B) { return A.X1 == B.X1 && A.Y1 == B.Y1; }
bool SameEnd(const TTrackSegment& A, const TTrackSegment& B) { return A.X2 == B.X2 && A.Y2 == B.Y2; }

// Releases the multiple unit 900 m ahead on the other track; where the tracks are one, it is not.
void ReleaseMultipleUnit() {
  PublishOncomingState(OncomingRunning);
  TTrafficTrain& u = Traffic.OncomingTrain;
  int32_t segment = Train.TrackPos;
  for (TWagon& v : u.Vehicles) ToSegmentStart(v, segment);
  MoveVehicle(u.Vehicles[1], segment, Train.TravelDirection * 900.0, OtherRoute());
  u.Segment = segment;
  const TTrackSegment& a = World.Track1[segment];
  const TTrackSegment& b = World.Track2[segment];
  if (SameStart(a, b) && SameEnd(a, b)) PublishOncomingState(OncomingIdle);
}

void RunMultipleUnit() {
  TTrafficTrain& u = Traffic.OncomingTrain;
  const int32_t s = u.Segment;
  const TTrackSegment& a = World.Track1[s];
  const TTrackSegment& b = World.Track2[s];
  const std::string& r = a.Radius;
  const bool junction = SameStart(a, b) || SameEnd(a, b) || r == "2-1" || r == "1-2" || r == "2+1" || r == "1+2";
  // This tick's run is at the speed the unit had when the tick began; the change acts from the next.
  const double step = u.Speed / Run.TicksPerSecond;
  if (!junction)
    u.Speed = MultipleUnitSpeed;
  else if (u.Speed > 0)
    u.Speed = std::max(0.0, u.Speed - 0.5);  // brakes to a stop before the junction
  const int32_t reached = RunOncoming(u, step);
  const bool passed = Cfg.Route == 1 ? Train.TrackPos > reached + 20 || reached == 1
                                     : Train.TrackPos < reached - 20;
  if (passed) PublishOncomingState(OncomingIdle);
}

// Fills the oncoming train from a scenario entry.
void BuildOncomingTrain(const TSceneryOncomingTraffic& T) {
  TTrafficTrain& o = Traffic.OncomingTrain;
  for (int32_t k = 1; k <= MaxTrafficVehicles; ++k) {
    TWagon& v = o.Vehicles[static_cast<size_t>(k)];
    v.Model = v.Texture = v.NightTexture = 0;
    v.Spacing = 0;
    v.Pantograph1 = {};
    v.Pantograph2 = {};
  }
  o.VehicleCount = static_cast<int8_t>(std::min<int32_t>(T.VehicleCount, MaxTrafficVehicles));
  for (int32_t k = 1; k <= o.VehicleCount; ++k) {
    TWagon& v = o.Vehicles[static_cast<size_t>(k)];
    const std::string& name = T.VehicleNames[static_cast<size_t>(k)];
    const TObjectType* kind = nullptr;
    for (const TObjectType& t : World.ObjectTypes)
      if (t.Name == name) {
        kind = &t;
        break;
      }
    if (kind == nullptr) {
      if (!name.empty()) AddLoadError("не найдена модель " + name);
    } else {
      v.Model = kind->Model;
      v.Texture = World.Night == 1 && kind->NightTexture > 0 ? kind->NightTexture : kind->Texture;
    }
    v.Spacing = T.VehicleValues[static_cast<size_t>(k)];
  }
  o.Speed = T.Speed;
}

}  // namespace

void TakeDueOncomingTrain() {
  const int8_t entry = Traffic.DueOncomingEntry.LoadAcquire();
  if (entry == 0 || OncomingState() != OncomingIdle) return;
  BuildOncomingTrain(Scenario.OncomingTraffic[entry]);
  PublishOncomingState(OncomingReleased);
  Traffic.DueOncomingEntry.StoreRelease(0);
}

void PlaceTrafficTrain() {
  TTrafficTrain& t = Traffic.TrafficTrain;
  SetVehicleKind(t.Vehicles[1], "plac_wagon");
  t.VehicleCount = 1;
  switch (Cfg.Scenery) {
    case 0: t.Speed = 22.2222; break;
    case 1: t.Speed = 11.1111; break;
    case 2: t.Speed = 19.4444; break;
    case 3: t.Speed = 27.7778; break;
    default: break;
  }
  PutTrafficAhead(1000.0);
  PrepareMultipleUnit();
}

void MoveTrafficTrain() {
  TakeDueOncomingTrain();
  TTrafficTrain& t = Traffic.TrafficTrain;
  if (InstructorEventState(EventResetTraffic) == 1) {
    InstructorEventState(EventResetTraffic) = 0;
    PlaceTrafficTrain();
  }
  if (InstructorEventState(EventTrafficFaster) == 1) {
    InstructorEventState(EventTrafficFaster) = 0;
    t.Speed += 5.5556;
  }
  if (InstructorEventState(EventTrafficSlower) == 1) {
    InstructorEventState(EventTrafficSlower) = 0;
    t.Speed = t.Speed > 0 ? t.Speed - 5.5556 : 0.0;
  }
  t.Step = t.Speed / Run.TicksPerSecond;

  int32_t segment = t.Segment;
  TWagon& v = t.Vehicles[1];
  if (InstructorEventState(EventRunawayWagons) == 0) {
    MoveAlongTrack(v.X, v.Y, v.Z, Train.TravelDirection * t.Step, v.Heading, v.Pitch, segment, OwnRoute(), t.Crossover);
  } else if (!Train.Crashed) {
    // 20 m/s at 40 ticks
    MoveAlongTrack(v.X, v.Y, v.Z, -0.5 * Train.TravelDirection, v.Heading, v.Pitch, segment, OwnRoute(), t.Crossover);
  }
  t.Segment = segment;

  if (OncomingState() == OncomingReleased) ReleaseMultipleUnit();
  if (OncomingState() == OncomingRunning) RunMultipleUnit();

  if (InstructorEventState(EventRunawayWagons) == 1) {
    InstructorEventState(EventRunawayWagons) = 2;
    // They roll down the track the train stands on: after a crossover that is the other track, and
    // left on the route's own they would pass the train beside it, or through it where the two
    // tracks' points lie within the collision's reach.
    PutTrafficAhead(10000.0, World.TrackCrossover);
  }
  if (InstructorEventState(EventRemoveTraffic) == 1) {
    InstructorEventState(EventRunawayWagons) = 0;
    PutTrafficAhead(15000.0);
  }
}

namespace {

// A record the client can place: a segment both tracks have and a sane speed.
bool NetTrainUsable(int32_t Segment, double Speed) {
  const int32_t shorter = std::min(World.Track1.Count(), World.Track2.Count());
  return Segment >= 1 && Segment <= shorter && std::isfinite(Speed) && std::fabs(Speed) <= NetTrainMaxSpeed;
}

struct TNetLoco {
  int16_t Type;
  const char* First;
  double FirstSpacing;
  const char* Second;  // nullptr: one section
  double SecondSpacing;
};

const TNetLoco NetLocos[] = {
    {523, "chs4kvr", 22.0, nullptr, 0.0}, {524, "chs4kvr", 22.0, nullptr, 0.0},
    {812, "chs8a", 16.5, "chs8b", 21.0},  {880, "vl80t_a", 16.0, "vl80t_b", 20.5},
    {882, "vl82a", 16.0, "vl82b", 20.5},
};

void BuildNetworkTrain(uint16_t Number, int32_t Segment, double Speed, int16_t Type, int32_t Wagons) {
  TTrafficTrain& o = Traffic.OncomingTrain;
  o.TrainNum = Number;
  o.Segment = Segment;
  o.Speed = Speed;
  const bool oneSection = Type == 523 || Type == 524;
  o.VehicleCount = static_cast<int8_t>(std::min(Wagons + (oneSection ? 1 : 2), MaxTrafficVehicles));
  const TTrackSegment& s = Cfg.Route == 1 ? World.Track2[Segment] : World.Track1[Segment];
  for (int32_t k = 1; k <= o.VehicleCount; ++k) {
    TWagon& v = o.Vehicles[static_cast<size_t>(k)];
    if (Cfg.Route == 1)
      v.X = s.X1, v.Y = s.Y1, v.Z = s.Z1;
    else
      v.X = s.X2, v.Y = s.Y2, v.Z = s.Z2;
    SetVehicleKind(v, "plac_wagon");
    v.Spacing = 25.0;
  }
  for (const TNetLoco& loco : NetLocos) {
    if (loco.Type != Type) continue;
    SetVehicleKind(o.Vehicles[1], loco.First);
    o.Vehicles[1].Spacing = loco.FirstSpacing;
    if (loco.Second != nullptr && o.VehicleCount >= 2) {
      SetVehicleKind(o.Vehicles[2], loco.Second);
      o.Vehicles[2].Spacing = loco.SecondSpacing;
    }
  }
}

}  // namespace

void UpdateNetworkTrain() {
  TTrafficTrain& o = Traffic.OncomingTrain;
  const uint16_t number = NetTrain.TrainNum;
  const int32_t segment = NetTrain.Segment;
  const double speed = NetTrain.Speed;
  const bool usable = NetTrainUsable(segment, speed);
  if (number != 0 && number != o.TrainNum && usable)
    BuildNetworkTrain(number, segment, speed, NetTrain.LocomotiveType, NetTrain.WagonsAmount);
  if (number == 0) o.TrainNum = 0;
  if (number != 0 && number == o.TrainNum) {
    PublishOncomingState(OncomingRunning);
    if (usable) o.Speed = speed;
    RunOncoming(o, o.Speed / Run.TicksPerSecond);
  } else {
    PublishOncomingState(OncomingIdle);
  }
}
