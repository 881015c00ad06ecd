// The process tick's accident, jolt, pantograph, EPT, voltmeter and cab-signal steps, and what the
// init procedure checks and the free procedure does in order, on a whole run of the small test
// world: a ChS4 stand-in (one section, 123 t) and 10 cars standing on level track.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/cab_controls.h"
#include "core/stage_requests.h"
#include "core/circuit_tables.h"
#include "core/fault_tables.h"
#include "core/gear_tables.h"
#include "base/pascal.h"
#include "tests/core/random_replay.h"
#include "run_fixture.h"

namespace run_test {
namespace {

const char* TenCars = "WagonsAmount=10\r\nStartMeter=10\r\nHour=10\r\n";

class ProcessTick : public WholeRun {
 protected:
  void SetUp() override {
    WholeRun::SetUp();
    WriteWorld({30, 0.0, {}});
    Start(TenCars);
  }
  TSection& Head() { return Gear.Sections[1]; }
};

TEST_F(ProcessTick, AnObstacleWithinFiveMetresOrTheOtherTrainWithinTenCrashesTheTrain) {
  const struct {
    bool Obstacle;  // else the first vehicle of the other train
    double Dx, Dy;
    uint8_t Crashed;
  } cases[] = {
      {true, 4.9, 0.0, 1},  {true, -4.9, 4.9, 1},  {true, 5.0, 0.0, 0},  {true, 0.0, -5.0, 0},
      {false, 9.9, 0.0, 1}, {false, -9.9, 9.9, 1}, {false, 10.0, 0.0, 0}, {false, 0.0, 10.0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.Obstacle ? "obstacle " : "train ") << c.Dx << ", " << c.Dy);
    Train.Crashed = Train.LastCrashed = 0;
    Obstacles.ObstaclePlaced = c.Obstacle ? 1 : 0;
    Obstacles.ObstacleX = Head().X + c.Dx;
    Obstacles.ObstacleY = Head().Y + c.Dy;
    TTrafficTrain& other = Traffic.TrafficTrain;
    other.VehicleCount = c.Obstacle ? 0 : 1;
    other.Speed = 0.0;  // standing where the case puts it: the tick moves it before the test
    other.Segment = Train.TrackPos;
    other.Vehicles[1].X = Head().X + c.Dx;
    other.Vehicles[1].Y = Head().Y + c.Dy;
    Ticks(1);
    EXPECT_EQ(Train.Crashed, c.Crashed);
  }
}

TEST_F(ProcessTick, ATrackDefectUnderTheHeadTurnsItBySpeed) {
  Ticks(1);
  const double heading = Head().Heading;  // the track's
  Obstacles.TrackDefectPlaced = 1;
  Obstacles.TrackDefectX = Head().X + 4.0;
  Obstacles.TrackDefectY = Head().Y;
  Train.SpeedMs = 10.0;  // as stage C left it; 36 km/h is too slow to derail into a crash
  Train.SpeedKmh = 36.0;
  ProcessProc();
  EXPECT_DOUBLE_EQ(Head().Heading, heading - 10.0);
  EXPECT_EQ(Train.Crashed, 0);
}

TEST_F(ProcessTick, ATrackDefectCrashesAFastTrainOnADrawOf13In750) {
  Obstacles.TrackDefectPlaced = 1;
  Obstacles.TrackDefectX = Head().X;
  Obstacles.TrackDefectY = Head().Y;
  const struct {
    double Kmh;
    int32_t Draw;  // what the tick's Random(750) gives
    uint8_t Crashed;
  } cases[] = {{61, 13, 1}, {61, 12, 0}, {60, 13, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Kmh << " km/h, draw " << c.Draw);
    Train.Crashed = Train.LastCrashed = 0;
    Train.SpeedKmh = c.Kmh;
    Train.SpeedMs = c.Kmh / 3.6;
    SetRandSeed(SeedBeforeDraw(750, c.Draw));
    ProcessProc();
    EXPECT_EQ(Train.Crashed, c.Crashed);
  }
}

TEST_F(ProcessTick, ACrashOrDerailmentBrakesVentsThePipeAndCutsPowerAndCode) {
  const struct {
    uint8_t Crashed, Derailed;
    double SpeedMs;
    double LocoBrake, WagonBrake;  // kN after the tick
    int8_t Event37;                // the crash's jolt
  } cases[] = {
      {1, 0, 1.0, 4400.0, 0.0, 2},  // 400 x (10 + 1)
      {0, 1, 1.0, 0.0, 550.0, 0},   // 50 x (10 + 1)
      {1, 1, 0.1, 0.0, 0.0, 2},     // not above 0.1 m/s: no extra braking
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Crashed) << int(c.Derailed) << " at " << c.SpeedMs);
    TearDown();
    SetUp();
    TAirVolume& pipe = Air.TrainAirDistributor.BrakePipe;
    pipe.Volume = 1000.0f;
    pipe.Pressure = 5.0f;
    Head().LineVoltage = 25.0;
    World.AlsnCode = 3;
    Train.Crashed = c.Crashed;
    Train.Derailed = c.Derailed;
    Train.SpeedMs = c.SpeedMs;  // as the last stage C left it
    Train.LocoBrakeForce = 0;
    ProcessProc();  // the first tick after the start runs no stage B, which would recompute the forces
    // The crash brake joins the tick's own copy of the traction step's brake force.
    EXPECT_DOUBLE_EQ(Train.TickLocoBrakeForce, c.LocoBrake);
    EXPECT_DOUBLE_EQ(Train.WagonBrakeForce, c.WagonBrake);
    EXPECT_EQ(InstructorEventState(EventPitchDown), c.Event37);
    EXPECT_EQ(Train.LastCrashed, c.Crashed);
    // The pipe belongs to stage B: the tick asks it to vent at its next start.
    ApplyStageRequests(TStageQueue::B);
    // 5.0 - sqrt(5.0 x 6e-6) x 625 x 20 / 1000 = 5.0 - 0.00547723 x 12.5 = 4.93153
    EXPECT_NEAR(pipe.Pressure, 4.93153, 1e-5);
    EXPECT_EQ(Head().LineVoltage, 0.0);
    EXPECT_EQ(World.AlsnCode, 0);
  }
}

TEST_F(ProcessTick, InstructorJoltsPushTheSlopeForceForAtMostFourTicks) {
  // Level track, section pitch 0: the slope force of the tick is -sin(pitch) x 123 t x 9.8.
  const struct {
    int8_t E36, E37, E38;
    double Force;  // kN
  } cases[] = {
      {1, 0, 0, -1096.0671},  // -sin(2.0) x 1205.4 = -0.9092974 x 1205.4
      {0, 1, 0, 1096.0671},   // pitch -2.0
      {1, 1, 0, -1096.0671},  // 36 comes first
      {0, 0, 1, 0.0},         // the sideways jolt turns the head, not its pitch
      {2, 2, 2, 0.0},         // only state 1 acts
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.E36) << int(c.E37) << int(c.E38));
    while (Train.TenthTickCounter != 0) Ticks(1);  // the next 0.1-s block is four ticks away
    InstructorEventState(EventPitchUp) = c.E36;
    InstructorEventState(EventPitchDown) = c.E37;
    InstructorEventState(EventTurn) = c.E38;
    Ticks(1);
    EXPECT_NEAR(Train.LocoGravityForce, c.Force, 1e-3);
    Ticks(3);  // the fourth tick's 0.1-s block ends every jolt
    EXPECT_EQ(InstructorEventState(EventPitchUp), 0);
    EXPECT_EQ(InstructorEventState(EventPitchDown), 0);
    EXPECT_EQ(InstructorEventState(EventTurn), 0);
    Ticks(1);
    EXPECT_NEAR(Train.LocoGravityForce, 0.0, 1e-9);
  }
}

TEST_F(ProcessTick, PantographsOfRegisteredElementsRiseAtFactorOne) {
  TSection& s = Head();
  s.Pantograph1 = 5;  // an element: it moves
  s.Pantograph2 = 0;  // none: it stays
  s.Pantograph1Target = s.Pantograph2Target = 1.0;
  Ticks(1);
  EXPECT_DOUBLE_EQ(s.Pantograph1Position, 0.025);  // 0 + (1 - 0) x 1 / 40
  EXPECT_EQ(s.Pantograph2Position, 0.0);
  Ticks(1);
  EXPECT_DOUBLE_EQ(s.Pantograph1Position, 0.049375);  // 0.025 + 0.975 / 40
}

TEST_F(ProcessTick, EptCurrentAndControlVoltmeterFollowTheirTargets) {
  // One tick from 0, factor 3: x = target x 3 / 40. Battery 50 V.
  const struct {
    int32_t Command;
    int8_t EptDown;  // instructor event 29
    uint8_t VoltmeterOn;
    double Ept, Voltmeter;
  } cases[] = {
      // 0.2 x 2 x 10 cars = 4.0 -> 0.3; (1.15 x 50 - 2 x 0.3) x 3 / 40 = 56.9 x 0.075 = 4.2675
      {2, 0, 1, 0.3, 4.2675},
      // one car while event 29 is on: 0.4 -> 0.03; (57.5 - 0.06) x 0.075 = 4.308
      {2, 1, 1, 0.03, 4.308},
      // 0.2 x 1 x 10 = 2.0 -> 0.15; voltmeter off: -0.3 x 0.075 = -0.0225
      {1, 0, 0, 0.15, -0.0225},
      {0, 0, 1, 0.0, 4.3125},  // 57.5 x 0.075
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Command << " " << int(c.EptDown) << " " << int(c.VoltmeterOn));
    Train.EptCurrent = 0;
    Train.ControlVoltmeter = 0;
    CabIndications.EptCommand = static_cast<int8_t>(c.Command);
    CabIndications.VoltmeterOn = c.VoltmeterOn;
    InstructorEventState(EventEptDown) = c.EptDown;
    Head().BatteryVoltage = 50.0;
    Ticks(1);
    EXPECT_NEAR(Train.EptCurrent, c.Ept, 1e-9);
    EXPECT_NEAR(Train.ControlVoltmeter, c.Voltmeter, 1e-9);
  }
}

TEST_F(ProcessTick, InstructorEventsOverrideTheCabSignalCode) {
  const struct {
    std::vector<int32_t> On;  // events in state 1
    int32_t Code;
  } cases[] = {
      {{21}, 0}, {{22}, 1}, {{23}, 2}, {{24}, 3},
      {{21, 24}, 3},  // the later event in the list wins
      {{22, 23}, 2},
      {{}, 2},        // none: the code stays as received
  };
  for (const auto& c : cases) {
    for (int32_t e = EventNoCode; e <= EventNoCode + 3; ++e) InstructorEventState(e) = 0;
    for (int32_t e : c.On) InstructorEventState(e) = 1;
    World.AlsnCode = 2;
    Ticks(1);
    EXPECT_EQ(World.AlsnCode, c.Code) << c.On.size();
  }
}

// The init procedure's element-id check runs over the model's netlist only: the contact-wire
// element 100 is appended after it.
TEST_F(WholeRun, InitReportsTheLastDuplicateAndExcessElementIds) {
  const struct {
    std::vector<int32_t> Ids;
    int32_t Duplicate, Excess;
  } cases[] = {
      {{5, 7, 7, 5}, 5, 0},                   // the later pair is found last
      {{5, 7, 5, 7}, 7, 0},
      {{9000000, 9000002, 9000001}, 0, 9000001},  // above 9,000,000 only; the last one wins
      {{100, 3}, 0, 0},                       // 100 of the model meets the wire's 100 only later
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Ids.size());
    TearDown();
    SetUp();
    static std::vector<int32_t> ids;
    ids = c.Ids;
    LocoModels[slChs4].Hooks.Load = [] {
      AddSection(2, 0, 0, 0, 0, 0, 0);
      for (int32_t id : ids) {
        // Registration refuses ids above 9,000,000; the check still finds one that got into the table.
        if (id > 9000000) {
          Circuit.Elements.Append().Id = id;
        } else {
          AddCircuitElement(id, id, 0, 1, 0, 0, 0, 0);
        }
      }
    };
    WriteWorld({30, 0.0, {}});
    Start(TenCars);
    EXPECT_EQ(Sim.DuplicateElementId, c.Duplicate);
    EXPECT_EQ(Sim.ExcessElementId, c.Excess);
    EXPECT_EQ(Circuit.Elements[Circuit.Elements.Count()].Id, 100);  // the wire, appended last
    Ticks(1);  // and the run goes on
  }
}

// What the free procedure does, in its order: the stages stopped, the sounds closed, the model's
// free hook, the common textures, then the strip trailer and errors.log written whole (the file is
// there from the start, taking each line as it comes).
struct TFreeOrder {
  static inline std::vector<std::string> Steps;
  static inline std::filesystem::path Root;
  static void Note(const std::string& Step) {
    if (Steps.empty() || Steps.back() != Step) Steps.push_back(Step);
  }
  static std::string StageState() {
    return Stages.StageStateA == StageRunning && Stages.StageStateB == StageRunning &&
                   Stages.StageStateC == StageRunning
               ? "stages stopped"
               : "stages live";
  }
  static std::string StripState() {
    for (const auto& e : std::filesystem::directory_iterator(Root / "strips"))
      return ReadBytes(e.path()).find(Utf8ToCp1251("Расход")) == std::string::npos ? "strip open" : "strip closed";
    return "no strip";
  }
};

const TSoundBackend RecordingAudioDevice{
    [] { return true; },
    [] {
      TFreeOrder::Note(TFreeOrder::StageState());
      TFreeOrder::Note("sound closed");
    },
    [](int32_t) {}, [] {},
    [](int32_t, const char*) { return true; }, [](int32_t) {}, [](int32_t, float) {}, [](int32_t) {},
    [](int32_t, bool) {}, [](int32_t) {}, [](int32_t) {}};

TEST_F(WholeRun, FreeStopsTheStagesBeforeReleasingAndWritesTheFilesLast) {
  SetSoundBackend(&RecordingAudioDevice);
  TFreeOrder::Steps.clear();
  TFreeOrder::Root = Root;
  LocoModels[slChs4].Hooks.Free = [] {
    TFreeOrder::Note("loco free");
    TFreeOrder::Note(TFreeOrder::StripState());
    TFreeOrder::Note(std::filesystem::exists(TFreeOrder::Root / "errors.log") ? "errors.log" : "no errors.log");
  };
  WriteWorld({30, 0.0, {}}, /*WithCupWagon=*/false);
  Start(std::string(TenCars) + "WagonsWithCondition=1\r\nIsWriteStrip=1\r\n");
  FreeTexture = [](uint32_t) { TFreeOrder::Note("texture"); };
  Ticks(4);
  FreeProc();
  TFreeOrder::Note(TFreeOrder::StripState());
  EXPECT_EQ(TFreeOrder::Steps, (std::vector<std::string>{"stages stopped", "sound closed", "loco free", "strip open",
                                                         "errors.log", "texture", "strip closed"}));
  EXPECT_EQ(ReadBytes(Root / "errors.log"), Utf8ToCp1251("не найдена модель cup_wagon\r\n"));
}

}  // namespace
}  // namespace run_test
