// The circuit solver: stage B of the simulation thread, ten times per simulated second. It lets the
// locomotive move its apparatus and air, runs the brake wave along the cars, applies the faults,
// rebuilds for every element whether it is live (`Potential`) and whether current returns from it
// (`ReturnState`), then lets contacts follow their coils, controls, pressure switches and
// indicators, charges the batteries, works the electro-pneumatic valves, sets the line voltages and
// steps the breakers.
//
// The solver is a fixed sequence of sweeps, not a network solver: states spread one relation at a
// time in index order, and every visit of an element with a parent is followed by a full pass over
// the links and the jumpers. The result depends on every order and pass count, so the build keeps
// them all. It resolves ids to indexes once (`PrepareCircuits`) and skips the link and jumper
// evaluations that provably change nothing (a pass finds the links whose ends changed through a
// summary of dirty words, and a pass with none returns at once), which leaves every state exactly
// as the plain sweeps would.
#pragma once

#include <array>
#include <cstdint>

#include "base/settings.h"
#include "base/run_values.h"
#include "base/shared_value.h"

struct TCircuitState {
  // Load of the circuits: the load weights of the consumers that carried current in the last
  // solve, divided by LoadSumDivisor, at most 150, plus section 1's charging current.
  TShared<float> LoadSum = 0.0f;
  uint8_t LoadSumDivisor = 1;  // the ChS8 sets its own
  float BrakeWave = 2.0f;      // the car the brake application reaches next
  float BrakeWaveRate = 0.0f;  // cars per solve, set by the air distributors
  // Brake-cylinder pressure of each car 1..WagonsAmount.
  std::array<TShared<float>, MaxWagons + 1> WagonBrakePressures{};
  // Share of the contact-wire voltage left under load, set by the models' per-second steps; 1 until
  // a model sets it, so a model that never does sees the full voltage.
  float VoltageFactor = 1.0f;
};

extern TCircuitState CircuitState;

// Start-of-run values; also forgets the resolved netlist.
void ResetCircuitState();

// Resolves the netlist's ids to indexes, lists the contacts worked by coils and by cab controls,
// and sizes the solver's work arrays. Called after loading (once the contact-wire element is
// appended); StepCircuits calls it again by itself when the element or link count or GroundId has
// changed since. An element given its first coil or control later needs a call by hand.
void PrepareCircuits();

// One solve, stage B.
void StepCircuits();

// How many solves so far swept the elements (the others started where the last one started and
// took its result): the benchmarks report the share.
int64_t CircuitSweepCount();

// One pass over all links, and one over the placed jumpers, in index order, on the tables.
void PropagateLinks();
void PropagateJumpers();
