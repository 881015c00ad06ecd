// The simulation thread: the slower parts of the simulation run here in three stages that the
// process tick requests at fixed tick counts (A about once a second, B every fourth tick, C every
// tick). Each stage has a state byte: the process tick turns 2 (done) into 0 (requested), the
// thread turns 0 into 1 (running) and then 2. The bytes are the hand-over: a release store after a
// stage and an acquire load before reading its results make the stage's writes visible whole.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "core/stage_states.h"

// Simulation thread, around the traction step: MotorsReady := 0 before any of its writes, := 1
// after all of them.
void BeginMotorsStep();
void EndMotorsStep();

// Engine thread: runs Read (which reads the traction step's results) only while MotorsReady is
// set, and returns true when no traction step began while it read, so what it read is the whole
// result of one finished step. False: Read did not run, or what it read must be dropped.
template <class F>
bool ReadFinishedMotors(F&& Read) {
  const uint32_t round = Stages.MotorsRound.load(std::memory_order_acquire);
  if (Stages.MotorsReady.load(std::memory_order_acquire) != 1) return false;
  Read();
  // A read-modify-write reads the latest round, and its release keeps the reads above before it.
  return Stages.MotorsRound.fetch_add(0, std::memory_order_acq_rel) == round;
}

// The three stage bodies the thread runs.
struct TStageProcs {
  void (*StageA)() = nullptr;
  void (*StageB)() = nullptr;
  void (*StageC)() = nullptr;
};

// The simulator's own stages: `StepPerSecond`, the solver with the traction step, and the per-tick
// stage (app/stages.cpp).
TStageProcs SimulatorStages();

enum class TSimThreadMode {
  RealTime,  // the thread runs a stage as soon as it is requested
  Lockstep,  // the requested stages run when the process tick ends, on the ticking thread itself
             // (no second thread): a run is deterministic and equal to a real-time run without
             // overruns
};

// Starts the thread (stopping a running one first) with the state bytes back at their start
// values, so every stage runs once. In lockstep mode no thread starts: that first pass runs on the
// caller before this returns.
void StartSimulationThread(TSimThreadMode Mode, TStageProcs Procs);
// The simulator's stages, in the mode set with SetRunThreadMode (real time unless told).
void StartSimulationThread();
// How the init procedure starts the thread: real time, or lockstep for whole-run tests and
// benchmarks.
void SetRunThreadMode(TSimThreadMode Mode);
bool SimulationThreadRunning();
TSimThreadMode SimulationThreadMode();

// Process side: a finished stage becomes requested again; a requested or running one is left.
void RearmStage(std::atomic<uint8_t>& State);
// Called once at the end of every process tick. In lockstep mode the stages this tick requested run
// now, on the caller, in the order A, B, C; in real time it does nothing.
void FinishTickStages();

// Shutdown: no stage starts any more (all state bytes become 1), and a stage that is running is
// waited for, at most Bound. True when the thread has ended; false when a stage was still running
// after Bound (the thread is then left to the process end, and what the stage uses must stay).
bool StopSimulationThread(std::chrono::milliseconds Bound = std::chrono::milliseconds(2000));
