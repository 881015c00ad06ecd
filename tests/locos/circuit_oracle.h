// The netlist's oracle: a table of set-ups run on the real solver, each checked after a number of
// solves for what carries current, what is live and which contacts are closed. Shared by the
// models' circuit tests.
//
// A set-up is a line of words: "+id" closes an element, "-id" opens it, "c<id>=<p>" puts a cab
// control in position p, "earth:id", "short:id", "break:id" place a fault, "wire" and "nowire"
// energise or drop the contact wire, "flat" empties the batteries. An expectation is a line of
// words: "id" carries current (return state 1), "!id" does not; "~id" is live, "!~id" is not;
// "@id" is closed, "!@id" is open; "^id" is on the return side (return state 2). "clear" in a
// set-up removes the faults; "p<id>=<bar>" sets an air volume's pressure, "kv=<kV>" the
// contact-wire voltage alone.
//
// A case may also run with the model's stage hooks installed, its steps driving the contacts they
// own from their inputs (the controller, the wire voltage, the latches they keep). A word may then
// belong to one way of running: "f:word" stands only without the hooks (a contact the fixture sets
// by hand that a step owns, or an expectation only those hand-set contacts give), "s:word" only
// with them (a step's input, which the model's own words handle, or an expectation of the steps).
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_solver.h"
#include "core/circuit_tables.h"
#include "core/fault_tables.h"
#include "core/gear_tables.h"
#include "tests/core/random_netlist.h"
#include "core/world_state.h"

// A built netlist made ready to solve as a run has it: the contact-wire element the core appends,
// the cab controls in position 0, and a two-section locomotive with charged batteries (each
// section's feed, battery and charger elements as the model's load names them), no contact-wire
// voltage.
struct TSectionElements {
  int32_t Feed, Battery, Charger;
};
inline void ReadyForSolving(std::span<const int32_t> Controls, std::span<const TSectionElements> Sections) {
  AddCircuitElement(CatenaryElement, CatenaryElement, 0, 1, 0, 0, 0, 0);
  for (int32_t id : Controls) AddSwitch(id, 0, 0, 9, 0, 0, 0, 1.0f);
  for (const TSectionElements& s : Sections) {
    TSection& section = AddSection(2, s.Feed, s.Battery, s.Charger, 5'760'000, 0, 0);
    section.BatteryCharge = 5'760'000.0f;
  }
  SetWireUnderTrain(false);
  World.ContactVoltage = 0.0;
}

struct TOraclePhase {
  const char* SetUp = "";
  int32_t Solves = 0;
  const char* Expect = "";
};

struct TOracleCase {
  const char* Name = "";
  std::vector<TOraclePhase> Phases;
};

inline std::vector<std::string> OracleWords(std::string_view Text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(Text)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// How a case runs: on the netlist alone, contacts set by hand, or with the model's stage hooks.
enum class TOracleMode : uint8_t { Fixture, Steps };

// The words of Text that stand in Mode, their "f:" or "s:" taken off.
inline std::string OracleWordsIn(std::string_view Text, TOracleMode Mode) {
  std::string out;
  for (const std::string& w : OracleWords(Text)) {
    const bool fixture = w.starts_with("f:"), steps = w.starts_with("s:");
    if ((fixture && Mode == TOracleMode::Steps) || (steps && Mode == TOracleMode::Fixture)) continue;
    out += (fixture || steps ? w.substr(2) : w) + " ";
  }
  return out;
}

inline void ApplyOracleSetUp(std::string_view Text) {
  for (const std::string& w : OracleWords(Text)) {
    if (w[0] == 'p' && w.find('=') != std::string::npos) {
      const size_t eq = w.find('=');
      const int32_t id = std::stoi(w.substr(1, eq - 1));
      ASSERT_GT(Air.VolumeIndex[id], 0) << w;
      VolumeById(id).Pressure = std::stof(w.substr(eq + 1));
    } else if (w.starts_with("kv=")) {
      World.ContactVoltage = std::stod(w.substr(3));
    } else if (w == "wire" || w == "nowire") {
      SetWireUnderTrain(w == "wire");
      World.ContactVoltage = w == "wire" ? 25.0 : 0.0;
    } else if (w == "clear") {
      ClearTroubles();
    } else if (w == "flat") {
      for (int32_t s = 1; s <= Gear.Sections.Count(); ++s) Gear.Sections[s].BatteryCharge = 0.0f;
    } else if (w[0] == '+' || w[0] == '-') {
      const int32_t id = std::stoi(w.substr(1));
      ASSERT_TRUE(ElementExists(id)) << w;
      ElementById(id).Closed = w[0] == '+';
      // An element a breaker drives is switched by its breaker.
      if (Cab.BreakerIndex[id] > 0) BreakerById(id).On = w[0] == '+';
    } else if (w[0] == 'c') {
      const size_t eq = w.find('=');
      const int32_t id = std::stoi(w.substr(1, eq - 1));
      ASSERT_GT(Cab.SwitchIndex[id], 0) << w;
      SwitchById(id).Position = static_cast<int8_t>(std::stoi(w.substr(eq + 1)));
    } else {
      const size_t colon = w.find(':');
      const std::string kind = w.substr(0, colon);
      const uint8_t k = kind == "earth" ? tkEarth : kind == "short" ? tkShort : tkBreak;
      ASSERT_TRUE(kind == "earth" || kind == "short" || kind == "break") << w;
      AddTrouble(std::stoi(w.substr(colon + 1)), k, 0);
    }
  }
}

// Checks the expectations against the tables; the failures are listed as words.
inline ::testing::AssertionResult OracleHolds(std::string_view Expect) {
  std::string bad;
  for (const std::string& w : OracleWords(Expect)) {
    const bool no = w[0] == '!';
    std::string_view rest = std::string_view(w).substr(no ? 1 : 0);
    const char what = rest[0] == '~' || rest[0] == '@' || rest[0] == '^' ? rest[0] : 'I';
    if (what != 'I') rest.remove_prefix(1);
    const int32_t id = std::stoi(std::string(rest));
    if (!ElementExists(id)) {
      bad += w + "(no element) ";
      continue;
    }
    const TCircuitElement& e = ElementById(id);
    const bool is = what == '~'   ? e.Potential == 1
                    : what == '@' ? e.Closed == 1
                    : what == '^' ? e.ReturnState == rsReturn
                                  : e.ReturnState == rsLoad;
    if (is == no) bad += w + " ";
  }
  if (bad.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "not as expected: " << bad;
}

// Runs one case from a freshly built model: Build registers the netlist and whatever the solver
// needs beside it (controls, sections, the contact wire), Base is the set-up every case starts
// from. In Mode: Solve is one solve as the model's stages make it (its hooks installed in the
// steps' mode), ModelWord takes the set-up words that are the model's own (true: taken).
template <class TBuild, class TSolve, class TModelWord>
void RunOracleCase(const TOracleCase& Case, TBuild&& Build, std::string_view Base, TOracleMode Mode,
                   TSolve&& Solve, TModelWord&& ModelWord) {
  SCOPED_TRACE(Case.Name);
  Build();
  ApplyOracleSetUp(Base);
  int32_t phase = 0;
  for (const TOraclePhase& p : Case.Phases) {
    ++phase;
    std::string general;
    for (const std::string& w : OracleWords(OracleWordsIn(p.SetUp, Mode)))
      if (!ModelWord(w)) general += w + " ";
    ApplyOracleSetUp(general);
    for (int32_t s = 0; s < p.Solves; ++s) Solve();
    EXPECT_TRUE(OracleHolds(OracleWordsIn(p.Expect, Mode))) << "phase " << phase << " (" << p.SetUp << ")";
  }
}

// On the netlist alone.
template <class TBuild>
void RunOracleCase(const TOracleCase& Case, TBuild&& Build, std::string_view Base) {
  const auto noModelWords = [](const std::string&) { return false; };
  RunOracleCase(Case, Build, Base, TOracleMode::Fixture, [] { StepCircuits(); }, noModelWords);
}

// The model's own load ready for the same cases: the core's contact wire appended as init does,
// every control at position 0, every breaker on and every door shut whatever the load drew, the
// batteries charged, no wire under the train. The pressure switches are left to the cases, as the
// contacts the steps drive are: their elements keep what the netlist starts them with or a case sets.
inline void LoadedForSolving() {
  AddCircuitElement(CatenaryElement, CatenaryElement, 0, 1, 0, 0, 0, 0);
  for (TDoor& d : Cab.Doors) {
    d.Closed = 1;
    if (d.InterlockElement > 0) SetElementClosed(d.InterlockElement, 1);
  }
  for (TAirVolume& v : Air.AirVolumes) v.SwitchElement = 0;
  for (TSwitch& s : Cab.Switches) s.Position = 0;
  for (TBreaker& b : Cab.Breakers) b.On = 1;
  for (TSection& s : Gear.Sections) s.BatteryCharge = s.BatteryCapacity;
  SetWireUnderTrain(false);
  World.ContactVoltage = 0.0;
}
