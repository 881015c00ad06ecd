// The hand-over bytes of the simulation thread's three stages, and the two ready bytes of the
// solver and the traction step. The process tick turns a stage's 2 (done) into 0 (requested), the
// simulation thread turns 0 into 1 (running) and then 2; a release store after a stage and an
// acquire load before reading its results make the stage's writes visible whole.
#pragma once

#include <atomic>
#include <cstdint>

inline constexpr uint8_t StageRequested = 0;
inline constexpr uint8_t StageRunning = 1;
inline constexpr uint8_t StageDone = 2;

struct TStageStates {
  std::atomic<uint8_t> StageStateA{StageRequested};
  std::atomic<uint8_t> StageStateB{StageRequested};
  std::atomic<uint8_t> StageStateC{StageRequested};
  // 0 while the circuit solver runs, 1 after it: display code reads element states only while set.
  std::atomic<uint8_t> CircuitsReady{1};
  // 0 while the traction step runs, 1 after it: the process tick integrates forces only while set.
  std::atomic<uint8_t> MotorsReady{0};
  // Traction steps begun. With MotorsReady it tells a reader whether a traction step began while
  // it read (ReadFinishedMotors).
  std::atomic<uint32_t> MotorsRound{0};
};

extern TStageStates Stages;

// Back to the start-of-run values (every stage requested, so each runs once as the thread starts).
void ResetStageStates();
