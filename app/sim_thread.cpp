#include "app/sim_thread.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>


namespace {

std::thread Thread;
TStageProcs Procs;
TSimThreadMode Mode = TSimThreadMode::RealTime;
bool Running = false;   // engine thread only
bool Detached = false;  // a thread that did not stop in time may still be finishing its stage

std::atomic<bool> Stopping{false};
// Bumped whenever there may be new work, so an idle thread sleeps instead of spinning a core.
std::atomic<uint32_t> Wake{0};

std::mutex EndLock;
std::condition_variable EndSignal;
bool Ended = false;

// Runs one stage when it is requested; true when it ran.
bool RunStage(std::atomic<uint8_t>& State, void (*Body)()) {
  if (Stopping.load()) return false;
  if (State.load(std::memory_order_acquire) != StageRequested) return false;
  State.store(StageRunning, std::memory_order_release);
  if (Body != nullptr) Body();
  State.store(StageDone, std::memory_order_release);
  return true;
}

bool RunPass() {
  bool ran = RunStage(Stages.StageStateA, Procs.StageA);
  ran = RunStage(Stages.StageStateB, Procs.StageB) || ran;
  ran = RunStage(Stages.StageStateC, Procs.StageC) || ran;
  return ran;
}

void RealTimeLoop() {
  for (;;) {
    // The wake count before the stop flag: a stop bumps the count after it sets the flag, so a
    // thread that finds the flag clear holds the count from before that bump, and its sleep ends
    // at the bump. Read the other way round, a stop falling between the two reads was slept through.
    const uint32_t seen = Wake.load(std::memory_order_acquire);
    if (Stopping.load()) return;
    if (!RunPass()) Wake.wait(seen, std::memory_order_acquire);
  }
}

void ThreadProc() {
  RealTimeLoop();
  std::lock_guard lock(EndLock);
  Ended = true;
  EndSignal.notify_all();
}

}  // namespace


void BeginMotorsStep() {
  Stages.MotorsReady.store(0, std::memory_order_relaxed);
  // Acquire keeps every write of the step after the new round, so a reader that saw one of those
  // writes finds the round changed (ReadFinishedMotors).
  Stages.MotorsRound.fetch_add(1, std::memory_order_acq_rel);
}

void EndMotorsStep() { Stages.MotorsReady.store(1, std::memory_order_release); }

void StartSimulationThread(TSimThreadMode NewMode, TStageProcs NewProcs) {
  if (Running) StopSimulationThread();
  if (Detached) {
    // Two threads must never run stages at once: wait for the old one to leave its stage.
    std::unique_lock lock(EndLock);
    EndSignal.wait(lock, [] { return Ended; });
    Detached = false;
  }
  // Only now that no old thread can touch the state bytes: every stage requested, so each runs
  // once as the thread starts (a stop leaves them "running", a late stage "done").
  ResetStageStates();
  Mode = NewMode;
  Procs = NewProcs;
  Stopping.store(false);
  Running = true;
  if (Mode == TSimThreadMode::Lockstep) {
    // Lockstep runs the stages on the ticking thread itself, in the same order the thread would:
    // no hand-over and no context switch per tick. The first pass runs every stage once.
    RunPass();
    return;
  }
  Ended = false;
  Thread = std::thread(ThreadProc);
}

bool SimulationThreadRunning() { return Running; }

TSimThreadMode SimulationThreadMode() { return Mode; }

void RearmStage(std::atomic<uint8_t>& State) {
  if (State.load(std::memory_order_acquire) != StageDone) return;
  State.store(StageRequested, std::memory_order_release);
  if (Running && Mode == TSimThreadMode::RealTime) {
    Wake.fetch_add(1, std::memory_order_release);
    Wake.notify_one();
  }
}

void FinishTickStages() {
  if (!Running || Mode != TSimThreadMode::Lockstep) return;
  RunPass();
}

bool StopSimulationThread(std::chrono::milliseconds Bound) {
  if (!Running) return true;
  Stopping.store(true);
  Stages.StageStateA.store(StageRunning, std::memory_order_release);
  Stages.StageStateB.store(StageRunning, std::memory_order_release);
  Stages.StageStateC.store(StageRunning, std::memory_order_release);
  if (Mode == TSimThreadMode::Lockstep) {
    // No thread: the stages ran on this one and none is running now.
    Running = false;
    return true;
  }
  Wake.fetch_add(1);
  Wake.notify_one();

  bool ended;
  {
    std::unique_lock lock(EndLock);
    ended = EndSignal.wait_for(lock, Bound, [] { return Ended; });
  }
  Running = false;
  if (ended) {
    Thread.join();
    return true;
  }
  // A stage is stuck: leave the thread to the process end rather than free what it uses.
  std::fprintf(stderr, "cabsim: the simulation thread did not stop in time\n");
  Thread.detach();
  Detached = true;
  return false;
}
