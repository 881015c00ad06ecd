/*
 * Advances the random events and the other trains by one step, as Cfg.Scenery asks. Settings 1 to
 * 3 run StepTrainKind, where a draw picks the event; above 3 StepScenario works through the rows
 * that LoadScenario stored. Both act by setting instructor events, weather targets and the traffic
 * train's speed. Events of limited length share a table of countdown timers, started by ArmTimer
 * and ended through RunTimer. A scenario's oncoming train is handed to the process tick by its
 * entry number.
 */
#include "world/scenario_traffic.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/fault_tables.h"
#include "base/load_errors.h"
#include "base/pascal.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "core/train_state.h"
#include "world/instructor_events.h"
#include "world/scenario.h"
#include "world/traffic.h"
#include "core/world_state.h"

TScenarioTrafficState ScenarioTraffic;

void ResetScenarioTrafficState() { ScenarioTraffic = TScenarioTrafficState{}; }

// Nothing is drawn here: K = 1 gives 10000, K = 2 reaches 11000 and wraps to 1000, and each
// further K adds 1000, up to 9000 for 10.
int32_t RandomEventThreshold(int32_t K) {
  int32_t c = 10000;
  for (int32_t k = 2; k <= K; ++k) {
    c += 1000;
    if (c > 10000) c -= 10000;
  }
  return c;
}

namespace {

int16_t& Timer(TRandomEventTimer N) { return ScenarioTraffic.RandomEventTimers[static_cast<size_t>(N)]; }
void SetEvent(int32_t N, int8_t State) { InstructorEventState(N) = State; }

// Starts timer N for an event this step has just started.
void ArmTimer(TRandomEventTimer N, int32_t Seconds) {
  Timer(N) = static_cast<int16_t>(Seconds);
  ScenarioTraffic.TimerArmed[static_cast<size_t>(N)] = true;
}

// Counts timer N down when it runs; when it has run out, calls Expire every second until that has
// ended the event (true). Ending the event every second the timer stays out, as before, also ended
// the instructor's own (a fast leak, rain, a held signal) within a second, so that they could
// hardly act in a run with a train kind.
template <class F>
void RunTimer(TRandomEventTimer N, F Expire) {
  // A timer set to 5 and run in the same step drops to 4 at once, reaches 0 at the fifth call and
  // expires at the sixth. While Expire returns false the flag stays set and the next step tries
  // again; EndEptDown waits for speed this way.
  bool& armed = ScenarioTraffic.TimerArmed[static_cast<size_t>(N)];
  if (Timer(N) > 0) {
    --Timer(N);
  } else if (armed && Expire()) {
    armed = false;
  }
}

// The EPT comes back only above 40 km/h.
bool EndEptDown() {
  if (Train.SpeedKmh <= 40) return false;
  SetEvent(EventEptDown, 0);
  return true;
}

void RandomFault() {
  const int32_t count = Faults.FaultCandidates.Count();
  // Without candidates there is no row to take.
  if (count < 1) return;
  const int32_t i = 1 + Random(count - 1);
  const TFaultCandidate& c = Faults.FaultCandidates[i];
  AddTrouble(c.Id, c.Kind, static_cast<int16_t>(Random(2000)));
}

void StartRain() {
  World.RainTarget = 180;
  // The value 1000 also marks the fog as the rain's own, which EndRain looks for.
  World.FogTarget = 1000;
  if (Random(2) == 1) SetEvent(EventAdhesion, 1);
  ArmTimer(RainTimer, Random(360));
}
void EndRain() {
  // Lifts the fog only while it is still the rain's. Thick fog begun meanwhile has set 100 and
  // must last until its own timer ends it.
  if (World.FogTarget == 1000) World.FogTarget = 2000;
  SetEvent(EventAdhesion, 0);
  World.RainTarget = 0;
}
void EndThickFog() {
  // The same test the other way round: rain begun during thick fog has set 1000, and EndRain lifts
  // that.
  if (World.FogTarget == 100) World.FogTarget = 2000;
}

struct TTrafficSpeeds {
  double Slow, Fast;  // km/h
};
// Indexed by Cfg.Scenery, so the zero row only fills index 0.
const TTrafficSpeeds KindSpeeds[] = {{0, 0}, {40, 70}, {70, 100}, {95, 125}};

// One of the train kind's random events by the draw r.
void KindRandomEvent(int32_t R) {
  const double v = Train.SpeedKmh;
  // R runs from 0 to 1500 * Cfg.Scenery - 1, so a given case comes up once in 1500 steps on
  // average for kind 1 and once in 4500 for kind 3. A number without a case does nothing, and the
  // speed tests and further draws make some events rarer still.
  switch (R) {
    case 13: RandomFault(); break;
    case 14: if (v > 20) SetEvent(EventVoltageDown, 1); break;
    case 15: if (World.ContactVoltage < 30) SetEvent(EventVoltageUp, 1); break;
    case 16: if (v > 20) SetEvent(EventPuteec, 1); break;
    case 17:
      if (v > 20 && Random(2) == 1) {
        SetEvent(EventNoCode, 1);
        ArmTimer(NoCodeTimer, Random(60));
      }
      break;
    case 18:
      if (v > 40 && Random(4) == 0) {
        SetEvent(EventEptDown, 1);
        ArmTimer(EptDownTimer, Random(1800));
      }
      break;
    case 19: StartRain(); break;
    case 20:
      SetEvent(EventLowBrakePressure, 1);
      ArmTimer(LowBrakePressureTimer, Random(60));
      break;
    case 21:  // only the exit-signal outcome is drawn
      Randomize();
      SetEvent(EventExitSignal, 1);
      ArmTimer(ExitSignalTimer, Random(120));
      break;
    case 22:
      if (v > 1 && v < 15) {
        SetEvent(EventQuickLeak, 1);
        ArmTimer(QuickLeakTimer, Random(30));
      }
      break;
    case 24:
      World.FogTarget = 100;
      ArmTimer(ThickFogTimer, Random(300));
      break;
    case 25: if (Random(2) == 1 && v < 0.2) SetEvent(EventEndCock, 1); break;
    case 26: if (Random(3) == 1 && v > 25) SetEvent(EventUgolOgr, 1); break;
    case 27: if (Random(10) == 1 && v > 25) SetEvent(EventPantograph2Burn, 1); break;
    case 28:
      if (v > 25) {
        // The second Random is a new draw, made when the first has missed: the chances are 1 in 20
        // and 19 in 400.
        if (Random(20) == 1)
          SetEvent(EventRail1500, 1);
        else if (Random(20) == 2)
          SetEvent(EventRail750, 1);
      }
      break;
    default: break;
  }
}

void StepTrainKind() {
  TTrafficTrain& traffic = Traffic.TrafficTrain;
  // Comes about once in 400 steps and needs an idle oncoming train, so one under way is not
  // released again.
  if (Random(400) == 10 && OncomingState() == OncomingIdle) PublishOncomingState(OncomingReleased);
  const TTrafficSpeeds& speeds = KindSpeeds[Cfg.Scenery];
  // This timer is a bare counter, set without ArmTimer because no event has to be ended. While it
  // is above 0 the slow speed holds, for kind 1 40 / 3.6 = 11.1 m/s.
  if (Random(500) == 10 && Timer(SlowTrafficTimer) == 0) {
    traffic.Speed = speeds.Slow / 3.6;
    Timer(SlowTrafficTimer) = static_cast<int16_t>(Random(300));
  }
  // Outside a slow spell the traffic runs at the kind's fast speed, or at 5.5556 m/s (20 km/h)
  // while the own train does 10 km/h or less.
  if (Timer(SlowTrafficTimer) > 0)
    --Timer(SlowTrafficTimer);
  else
    traffic.Speed = Train.SpeedKmh > 10 ? speeds.Fast / 3.6 : 5.5556;

  // Stands before the draw because event 15 tests ContactVoltage. Catenary types other than 1, 25
  // and 3 leave the voltage as it is.
  if (Train.StripMark == 1) {
    const uint8_t type = World.Track1[Train.TrackPos].CatenaryType;
    if (type == 1 || type == 25) World.ContactVoltage = 29.0;
    if (type == 3) World.ContactVoltage = 3.0;
  }

  KindRandomEvent(Random(1500 * Cfg.Scenery));

  // The timers run after the draw, so one armed in this step already counts down. The comma
  // expression ends the event and then yields true, which disarms the timer.
  RunTimer(NoCodeTimer, [] { return SetEvent(EventNoCode, 0), true; });
  RunTimer(EptDownTimer, EndEptDown);
  RunTimer(RainTimer, [] { return EndRain(), true; });
  RunTimer(LowBrakePressureTimer, [] { return SetEvent(EventLowBrakePressure, 0), true; });
  RunTimer(EnterSignalTimer, [] { return SetEvent(EventEnterSignal, 0), true; });
  RunTimer(ExitSignalTimer, [] { return SetEvent(EventExitSignal, 0), true; });
  RunTimer(QuickLeakTimer, [] { return SetEvent(EventQuickLeak, 0), true; });
  RunTimer(ThickFogTimer, [] { return EndThickFog(), true; });
}

// The clock as a time of day, to the second: the timetable shows seconds, and a departure at
// 10:02:50 for one planned at 10:02:30 must not read 10.02.00, before its time.
double ClockDay() { return Trunc(Run.TimeOfDay) / 86400.0; }

void RecordTimetable() {
  const int32_t index = Scenario.TimetableIndex;
  // After the last departure the index is one past the table, and recording ends here.
  if (!Scenario.Timetable.Contains(index)) return;
  TTimetableEntry& e = Scenario.Timetable[index];
  // Goes on when the head is on the entry's segment or a direct neighbour.
  if (std::abs(Train.TrackPos - e.Segment) >= 2) return;
  // A departure needs a recorded arrival, or a planned arrival of 0. It moves the index on, so the
  // entry is not touched again; at exactly 2 km/h neither time is recorded.
  if (Train.SpeedKmh > 2 && (e.ActualArrival > 0 || e.Arrival == 0)) {
    e.ActualDeparture = ClockDay();
    Scenario.TimetableIndex = index + 1;
  }
  if (Train.SpeedKmh < 2 && e.ActualArrival == 0) e.ActualArrival = ClockDay();
}

// A limit of 0 means none, and 7 km/h above it are tolerated: with 60, 67 passes and 67.5 does
// not. The tail is tested separately because it may still be on a limited segment that the head
// has left.
void CheckOverspeed() {
  const uint8_t head = World.Track1[Train.TrackPos].SpeedLimit;
  if (head > 0 && Train.SpeedKmh - 7 > head) Train.Crashed = 1;
  const uint8_t tail = World.Track1[Train.TailTrackPos].SpeedLimit;
  if (tail > 0 && Train.SpeedKmh - 7 > tail) Train.Derailed = 1;
}

void RunRemovalTraffic() {
  const int16_t index = Scenario.RemovalIndex;
  if (index <= 0) return;
  TTrafficTrain& traffic = Traffic.TrafficTrain;
  traffic.Speed = Scenario.RemovalSpeeds[index] / 3.6;
  // The last row has no successor and stays in force. With rows 100 at 40 km/h and 120 at 0, the
  // traffic runs at 11.1 m/s up to segment 120 and gets speed 0 in the next step.
  if (index < Scenario.RemovalSegments.Count() && traffic.Segment == Scenario.RemovalSegments[index + 1])
    Scenario.RemovalIndex = static_cast<int16_t>(index + 1);
}

void RunOncomingTraffic() {
  const int8_t index = Scenario.OncomingTrafficIndex;
  if (index <= 0) return;
  TSceneryOncomingTraffic& t = Scenario.OncomingTraffic[index];
  // Updated ahead of the returns below, so the value shown keeps moving while the entry waits.
  t.Elapsed = Run.TimeOfDay - t.Time;
  // The entry handed over before is looked at first: the process tick clears it only after it has
  // set event 43, so a free line is never seen twice.
  if (Traffic.DueOncomingEntry.LoadAcquire() != 0) return;
  // Due once both trains together have covered the coordinate. At 20 m/s for 100 s the oncoming
  // one has done 2000 m, so with coordinate 10000 Train.Distance must exceed 8000.
  if (!(t.Elapsed > 0 && t.Elapsed * t.Speed + Train.Distance > t.Coordinate && OncomingState() == OncomingIdle))
    return;
  // The sum is an int, so entry 127 gives 128 without overflow; being past the count, it becomes
  // 0, none in force.
  Scenario.OncomingTrafficIndex = index + 1 > Scenario.OncomingTraffic.Count() ? 0 : static_cast<int8_t>(index + 1);
  // The process tick fills the oncoming train from the entry, places it 900 m ahead and runs it.
  Traffic.DueOncomingEntry.StoreRelease(index);
}

// The ten random-event levels, each against its fixed comparison value.
void RunRandomEventLevels() {
  Randomize();
  const double v = Train.SpeedKmh;
  for (int32_t k = 1; k <= RandomEventLevelCount; ++k) {
    const int16_t level = Scenario.RandomEventLevels[static_cast<size_t>(k)];
    // Strictly below, and the same on each step: a level of 5000 makes k = 2 to 5 due (1000 to
    // 4000) but not k = 6, whose value is 5000.
    const bool due = RandomEventThreshold(k) < level;
    switch (k) {
      case 1:
        if (due) RandomFault();
        break;
      case 2:
        if (due) {
          if (Random(2) == 1) {
            if (v > 20 && World.ContactVoltage > 20) SetEvent(EventVoltageDown, 1);
          } else if (World.ContactVoltage < 30) {
            SetEvent(EventVoltageUp, 1);
          }
        }
        break;
      case 3:
        if (due && v > 20) SetEvent(EventPuteec, 1);
        break;
      case 4:
        if (due && level > 0 && v > 20) {
          SetEvent(EventNoCode, 1);
          ArmTimer(NoCodeTimer, Random(60));
        }
        // With a level of 0 or less the timer is left alone, neither counted nor expired.
        if (level > 0) RunTimer(NoCodeTimer, [] { return SetEvent(EventNoCode, 0), true; });
        break;
      case 5:
        if (due && level > 0 && v > 40) {
          SetEvent(EventEptDown, 1);
          ArmTimer(EptDownTimer, Random(1800));
        }
        if (level > 0) RunTimer(EptDownTimer, EndEptDown);
        break;
      case 6:
        if (due && level > 0) StartRain();
        if (level > 0) RunTimer(RainTimer, [] { return EndRain(), true; });
        break;
      case 7:
        // Unlike event 22 of the train kinds, this one also asks for an accelerating train.
        if (due && level > 0 && v > 1 && v < 15 && Train.Acceleration > 0) {
          SetEvent(EventQuickLeak, 1);
          ArmTimer(QuickLeakTimer, Random(30));
        }
        if (level > 0) RunTimer(QuickLeakTimer, [] { return SetEvent(EventQuickLeak, 0), true; });
        break;
      case 8:
        if (due && level > 0) {
          World.FogTarget = 100;
          ArmTimer(ThickFogTimer, Random(300));
        }
        if (level > 0) RunTimer(ThickFogTimer, [] { return EndThickFog(), true; });
        break;
      case 9:
        if (due && v < 0.2) SetEvent(EventEndCock, 1);
        break;
      case 10:
        if (due && v > 25) SetEvent(EventPantograph2Burn, 1);
        break;
      default: break;
    }
  }
}

void StepScenario() {
  RecordTimetable();
  CheckOverspeed();
  RunRemovalTraffic();
  RunOncomingTraffic();
  // Opens the exit signal that ReadHeader2 held closed. The window of 5 seconds to either side
  // means that no step has to hit the exact second.
  if (std::fabs(Run.TimeOfDay - Scenario.DepartureTime) < 5) SetEvent(EventExitSignal, 0);
  RunRandomEventLevels();
  // Comes last, so the file's state wins over what the calls above set in this step. It is set
  // again on each step while the head is on the segment.
  for (const TScenarioTrouble& t : Scenario.ScenarioTroubles)
    if (t.Segment == Train.TrackPos) SetEvent(t.EventIndex, static_cast<int8_t>(t.Value));
}

}  // namespace

// The bounds 1 to 3 also keep Cfg.Scenery inside KindSpeeds; at 0 or below nothing is done.
void StepScenarioTraffic() {
  if (Cfg.Scenery >= 1 && Cfg.Scenery <= 3)
    StepTrainKind();
  else if (Cfg.Scenery > 3)
    StepScenario();
}
