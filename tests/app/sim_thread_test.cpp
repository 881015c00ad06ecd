// The simulation thread's hand-over: which stage runs when, what the process side sees of a
// stage's results, and how the thread stops. This file also builds under ThreadSanitizer
// (sim_thread_tsan_tests), which checks that the state bytes order the shared writes.
#include "app/sim_thread.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// What the stages did; plain values, ordered only by the state bytes.
int RunsA = 0, RunsB = 0, RunsC = 0;
int Input = 0, Output = 0;

void CountA() { ++RunsA; }
void CountB() { ++RunsB; }
void DoubleInputC() {
  ++RunsC;
  Output = Input * 2;
}

const TStageProcs Counting{CountA, CountB, DoubleInputC};

class SimThread : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStageStates();
    RunsA = RunsB = RunsC = 0;
    Input = Output = 0;
  }
  void TearDown() override { EXPECT_TRUE(StopSimulationThread()); }
};

void WaitDone(const std::atomic<uint8_t>& State) {
  while (State.load(std::memory_order_acquire) != StageDone) std::this_thread::yield();
}

// One process tick's worth of re-arming, as the tick counters request the stages: C every tick,
// B when the 0.1-second counter comes round (every fourth tick), A when the once-a-second counter
// passes 40 (every 41st tick).
struct TTickSchedule {
  int Tenth = 0, Second = 0;
  void Tick() {
    if (++Tenth == 4) {
      Tenth = 0;
      RearmStage(Stages.StageStateB);
    }
    RearmStage(Stages.StageStateC);
    if (Second == 40) {
      Second = 0;
      RearmStage(Stages.StageStateA);
    } else {
      ++Second;
    }
  }
};

TEST_F(SimThread, LockstepRunsEveryStageOnceAtStart) {
  StartSimulationThread(TSimThreadMode::Lockstep, Counting);
  EXPECT_EQ(RunsA, 1);
  EXPECT_EQ(RunsB, 1);
  EXPECT_EQ(RunsC, 1);
  EXPECT_EQ(Stages.StageStateA.load(), StageDone);
  EXPECT_EQ(Stages.StageStateB.load(), StageDone);
  EXPECT_EQ(Stages.StageStateC.load(), StageDone);
}

// Counts include the first pass at start. In lockstep the tick runs what it armed; in real time the
// test waits until every stage is done, so there are no overruns and the counts are the same.
TEST_F(SimThread, StagesFollowTheTickCountersInBothModes) {
  struct Step {
    int Ticks;  // ticks run since the start
    int A, B, C;
  };
  const Step steps[] = {{1, 1, 1, 2}, {4, 1, 2, 5}, {40, 1, 11, 41}, {41, 2, 11, 42},
                        {82, 3, 21, 83}, {400, 10, 101, 401}};
  for (TSimThreadMode mode : {TSimThreadMode::Lockstep, TSimThreadMode::RealTime}) {
    SCOPED_TRACE(mode == TSimThreadMode::Lockstep ? "lockstep" : "real time");
    ASSERT_TRUE(StopSimulationThread());
    SetUp();
    StartSimulationThread(mode, Counting);
    const auto finishTick = [mode] {
      if (mode == TSimThreadMode::Lockstep) {
        FinishTickStages();
      } else {
        WaitDone(Stages.StageStateA);
        WaitDone(Stages.StageStateB);
        WaitDone(Stages.StageStateC);
      }
    };
    finishTick();
    TTickSchedule schedule;
    int ticks = 0;
    for (const Step& s : steps) {
      for (; ticks < s.Ticks; ++ticks) {
        schedule.Tick();
        finishTick();
      }
      SCOPED_TRACE(s.Ticks);
      EXPECT_EQ(RunsA, s.A);
      EXPECT_EQ(RunsB, s.B);
      EXPECT_EQ(RunsC, s.C);
    }
  }
}

TEST_F(SimThread, LockstepTickSeesTheResultOfTheStageItArmed) {
  StartSimulationThread(TSimThreadMode::Lockstep, Counting);
  for (int i = 1; i <= 200; ++i) {
    Input = i;
    RearmStage(Stages.StageStateC);
    FinishTickStages();
    ASSERT_EQ(Output, 2 * i);
  }
}

TEST_F(SimThread, RearmOnlyTurnsDoneIntoRequested) {
  const struct {
    uint8_t Before, After;
  } cases[] = {{StageDone, StageRequested}, {StageRequested, StageRequested}, {StageRunning, StageRunning}};
  for (const auto& c : cases) {
    Stages.StageStateB.store(c.Before);
    RearmStage(Stages.StageStateB);
    EXPECT_EQ(Stages.StageStateB.load(), c.After) << int(c.Before);
  }
}

TEST_F(SimThread, RealTimeHandOverPublishesTheStageWrites) {
  StartSimulationThread(TSimThreadMode::RealTime, Counting);
  WaitDone(Stages.StageStateC);
  for (int i = 1; i <= 2000; ++i) {
    Input = i;
    RearmStage(Stages.StageStateC);
    WaitDone(Stages.StageStateC);
    ASSERT_EQ(Output, 2 * i);
  }
  EXPECT_EQ(RunsC, 2001);
}

// A stage that holds on until the test lets it go.
std::atomic<bool> StageEntered{false}, StageRelease{false}, StageFinished{false};
void HoldingStage() {
  StageEntered = true;
  while (!StageRelease) std::this_thread::yield();
  StageFinished = true;
}

TEST_F(SimThread, StopWaitsForTheRunningStage) {
  StageEntered = StageRelease = StageFinished = false;
  StartSimulationThread(TSimThreadMode::RealTime, {nullptr, HoldingStage, nullptr});
  while (!StageEntered) std::this_thread::yield();
  auto stopped = std::async(std::launch::async, [] { return StopSimulationThread(10s); });
  EXPECT_EQ(stopped.wait_for(20ms), std::future_status::timeout);
  StageRelease = true;
  EXPECT_TRUE(stopped.get());
  EXPECT_TRUE(StageFinished);
  EXPECT_FALSE(SimulationThreadRunning());
}

TEST_F(SimThread, StopGivesUpOnAStuckStageAfterItsBound) {
  StageEntered = StageRelease = StageFinished = false;
  StartSimulationThread(TSimThreadMode::RealTime, {nullptr, HoldingStage, nullptr});
  while (!StageEntered) std::this_thread::yield();
  EXPECT_FALSE(StopSimulationThread(30ms));
  EXPECT_FALSE(StageFinished);
  StageRelease = true;
  // A new thread starts only once the old one has left its stage.
  ResetStageStates();
  StartSimulationThread(TSimThreadMode::Lockstep, Counting);
  EXPECT_TRUE(StageFinished);
  EXPECT_EQ(RunsC, 1);
}

// A new thread starts a new run: every stage runs once, whatever state the previous thread left
// the bytes in (a stop turns them all to "running"; a stuck stage may still finish into "done").
TEST_F(SimThread, RestartWhileRunningRunsEveryStageAgain) {
  StartSimulationThread(TSimThreadMode::Lockstep, Counting);
  StartSimulationThread(TSimThreadMode::Lockstep, Counting);
  EXPECT_EQ(RunsA, 2);
  EXPECT_EQ(RunsB, 2);
  EXPECT_EQ(RunsC, 2);
}

TEST_F(SimThread, StartAfterAStuckStageRunsEveryStage) {
  StageEntered = StageRelease = StageFinished = false;
  StartSimulationThread(TSimThreadMode::RealTime, {nullptr, HoldingStage, nullptr});
  while (!StageEntered) std::this_thread::yield();
  EXPECT_FALSE(StopSimulationThread(30ms));
  StageRelease = true;
  StartSimulationThread(TSimThreadMode::Lockstep, Counting);
  EXPECT_EQ(RunsA, 1);
  EXPECT_EQ(RunsB, 1);
  EXPECT_EQ(RunsC, 1);
}

TEST_F(SimThread, NoStageStartsAfterStop) {
  StartSimulationThread(TSimThreadMode::RealTime, Counting);
  WaitDone(Stages.StageStateC);
  ASSERT_TRUE(StopSimulationThread());
  const int runs = RunsC;
  RearmStage(Stages.StageStateC);  // the stop left every stage "running": nothing to re-arm
  EXPECT_EQ(Stages.StageStateC.load(), StageRunning);
  FinishTickStages();
  EXPECT_EQ(RunsC, runs);
}

// A stop that comes just as the thread goes round its loop after a stage, before it sleeps: the
// thread must see it and end, not sleep through it. Each round stops the moment the stage has left.
// The gap is a few instructions wide: the rounds find it on a loaded machine, most often in the
// ThreadSanitizer build, where every atomic access is slower.
std::atomic<bool> StageLeft{false};
void LeavingStage() { StageLeft.store(true); }

TEST_F(SimThread, StopReachesAThreadOnItsWayToSleep) {
  for (int round = 0; round < 3000; ++round) {
    StageLeft = false;
    StartSimulationThread(TSimThreadMode::RealTime, {nullptr, nullptr, LeavingStage});
    while (!StageLeft.load()) {
    }
    // A little later each round, so that the stops sweep the thread's way back to its sleep.
    for (int spin = 0; spin < round % 64; ++spin) StageLeft.load(std::memory_order_relaxed);
    ASSERT_TRUE(StopSimulationThread(1s)) << "round " << round;
  }
}

}  // namespace
