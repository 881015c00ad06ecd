// Everything a solve changes, copied out and back, so that the same solve can run twice from one
// state (the solver and the plain reference) and the results be compared field by field.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "circuit_reference.h"
#include "core/circuit_solver.h"
#include "core/model_tables.h"
#include "base/pascal.h"
#include "core/world_state.h"

// Take copies the tables and Restore writes them back, so that SolveLikeTheReference can run the
// solver, rewind, run the reference and hand both results to SameSolve. A table that a solve
// starts to change has to be added to all three, or the second run starts from the first one's
// leftovers and the comparison misses it. Entries are matched by position, so no element, volume,
// pipe or breaker may be added or removed between a Take and the Restore or comparison that uses
// it.
struct TCircuitSnapshot {
  std::vector<TCircuitElement> Elements;  // 0..count
  std::vector<std::pair<int32_t, TRelayTimer>> Relays;  // of the coils the contacts name
  std::vector<TSection> Sections;         // 0..4
  std::vector<TAirVolume> Volumes;
  std::vector<TAirPipe> Pipes;
  std::vector<TBreaker> Breakers;
  TCircuitState State;
  int32_t Alsn = 0;
  uint32_t Seed = 0;

  static TCircuitSnapshot Take() {
    TCircuitSnapshot s;
    for (int32_t i = 0; i <= Circuit.Elements.Count(); ++i) s.Elements.push_back(Circuit.Elements[i]);
    for (const TCircuitElement& e : Circuit.Elements) {
      for (int32_t coil : {e.CloseCoil, e.OpenCoil}) {
        // A coil named by two contacts is stored twice with the same value, which does no harm
        // when both are written back. As long as the coil ids stay unchanged, two snapshots list
        // their timers in the same order and SameSolve can pair them by position.
        if (coil >= 1 && coil <= MaxRelayCoilId) s.Relays.push_back({coil, Circuit.RelayTable[coil]});
      }
    }
    for (int32_t i = 0; i <= MaxSections; ++i) s.Sections.push_back(Gear.Sections[i]);
    for (int32_t i = 0; i <= Air.AirVolumes.Count(); ++i) s.Volumes.push_back(Air.AirVolumes[i]);
    for (int32_t i = 0; i <= Air.AirPipes.Count(); ++i) s.Pipes.push_back(Air.AirPipes[i]);
    for (int32_t i = 0; i <= Cab.Breakers.Count(); ++i) s.Breakers.push_back(Cab.Breakers[i]);
    s.State = CircuitState;
    s.Alsn = World.AlsnCode;
    s.Seed = GetRandSeed();
    return s;
  }

  void Restore() const {
    for (size_t i = 0; i < Elements.size(); ++i) {
      // Entry 0 takes the writes made through unknown ids, so it is rewound as well, through
      // Zero() instead of the index.
      TCircuitElement& e = i == 0 ? Circuit.Elements.Zero() : Circuit.Elements[static_cast<int64_t>(i)];
      e = Elements[i];
    }
    for (const auto& [coil, timer] : Relays) Circuit.RelayTable[coil] = timer;
    for (size_t i = 1; i < Sections.size(); ++i) Gear.Sections[static_cast<int64_t>(i)] = Sections[i];
    for (size_t i = 1; i < Volumes.size(); ++i) Air.AirVolumes[static_cast<int64_t>(i)] = Volumes[i];
    Air.AirVolumes.Zero() = Volumes[0];
    for (size_t i = 1; i < Pipes.size(); ++i) Air.AirPipes[static_cast<int64_t>(i)] = Pipes[i];
    for (size_t i = 1; i < Breakers.size(); ++i) Cab.Breakers[static_cast<int64_t>(i)] = Breakers[i];
    CircuitState = State;
    World.AlsnCode = Alsn;
    // Battery feeding depends on random draws, so the second run must start from the same seed to
    // get the same numbers.
    SetRandSeed(Seed);
  }
};

// Field-by-field comparison; the first differences are reported with their element ids.
inline ::testing::AssertionResult SameSolve(const TCircuitSnapshot& A, const TCircuitSnapshot& B) {
  std::string why;
  int shown = 0;
  auto note = [&](const std::string& s) {
    // Differences beyond the eighth are counted but not described: twelve of them give a count of
    // 12 and eight lines.
    if (shown++ < 8) why += s + "\n";
  };
  for (size_t i = 0; i < A.Elements.size(); ++i) {
    const TCircuitElement& a = A.Elements[i];
    const TCircuitElement& b = B.Elements[i];
    if (a.Potential != b.Potential || a.ReturnState != b.ReturnState || a.Closed != b.Closed) {
      note("element #" + std::to_string(i) + " id " + std::to_string(a.Id) + ": pot " +
           std::to_string(a.Potential) + "/" + std::to_string(b.Potential) + " rs " +
           std::to_string(a.ReturnState) + "/" + std::to_string(b.ReturnState) + " closed " +
           std::to_string(a.Closed) + "/" + std::to_string(b.Closed));
    }
  }
  for (size_t i = 0; i < A.Relays.size(); ++i) {
    if (A.Relays[i].second.Countdown != B.Relays[i].second.Countdown) {
      note("relay of coil " + std::to_string(A.Relays[i].first));
    }
  }
  for (size_t i = 0; i < A.Sections.size(); ++i) {
    const TSection& a = A.Sections[i];
    const TSection& b = B.Sections[i];
    // Values are compared exactly, with no tolerance, so even a different order of floating-point
    // operations in the solver can show up here.
    if (a.LineVoltage != b.LineVoltage || a.BatteryCharge != b.BatteryCharge ||
        a.BatteryCurrent != b.BatteryCurrent || a.BatteryVoltage != b.BatteryVoltage) {
      note("section " + std::to_string(i));
    }
  }
  for (size_t i = 0; i < A.Volumes.size(); ++i) {
    if (A.Volumes[i].Pressure != B.Volumes[i].Pressure) note("volume #" + std::to_string(i));
  }
  for (size_t i = 0; i < A.Pipes.size(); ++i) {
    if (A.Pipes[i].Active != B.Pipes[i].Active) note("valve #" + std::to_string(i));
  }
  for (size_t i = 0; i < A.Breakers.size(); ++i) {
    if (A.Breakers[i].Heat != B.Breakers[i].Heat || A.Breakers[i].On != B.Breakers[i].On) {
      note("breaker #" + std::to_string(i));
    }
  }
  if (A.State.LoadSum != B.State.LoadSum) note("LoadSum");
  if (A.State.BrakeWave != B.State.BrakeWave || A.State.WagonBrakePressures != B.State.WagonBrakePressures) {
    note("brake wave");
  }
  if (A.Alsn != B.Alsn) note("AlsnCode");
  // The seed can differ while the tables agree, when one run made more draws than the other; the
  // next solve would then diverge.
  if (A.Seed != B.Seed) note("random generator");
  if (shown == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << shown << " differences:\n" << why;
}

// One solve by the solver and the same solve by the plain reference from the same tables, compared;
// the tables are left as the reference left them.
inline ::testing::AssertionResult SolveLikeTheReference() {
  const TCircuitSnapshot before = TCircuitSnapshot::Take();
  StepCircuits();
  const TCircuitSnapshot fast = TCircuitSnapshot::Take();
  before.Restore();
  reference::StepCircuits();
  // The solver's snapshot goes first, so in a reported pair such as pot 1/0 the 1 is the solver's
  // and the 0 the reference's.
  return SameSolve(fast, TCircuitSnapshot::Take());
}
