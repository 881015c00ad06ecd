// Faults: the candidates a model offers for random faults, and the list of active troubles that
// the scenario, the instructor and the random faults add to and the solver applies.
//
// The trouble list is appended from both threads (the instructor's keys on the engine thread, the
// random faults on the simulation thread), so it is kept behind a lock: every access goes through
// the functions below, and a reader always sees a whole table.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "base/fixed_table.h"
#include "base/table.h"

inline constexpr int32_t MaxFaultCandidates = 200;

enum TTroubleKind : uint8_t {
  tkBreak = 0,  // the element is forced open
  tkShort = 1,  // forced closed
  tkEarth = 2,  // connected to earth (return side)
  tkLeak = 3,   // the air volume leaks
};

struct TFaultCandidate {
  int32_t Id = 0;    // element id, or air volume id for a leak
  uint8_t Kind = 0;  // TTroubleKind
};

struct TTrouble {
  uint8_t Kind = 0;  // TTroubleKind
  int32_t Id = 0;
  int16_t Delay = 0;  // seconds until it acts; acts while Delay <= 0
};

class TTroubleList {
 public:
  void Add(const TTrouble& Trouble);
  int32_t Count() const;
  // A copy of the whole list, in the order the troubles were added.
  std::vector<TTrouble> Snapshot() const;
  // Runs Fn(TTrouble&) on every trouble under the lock (the stage-A countdown). Fn must not add
  // or clear troubles.
  template <class Fn>
  void ForEach(Fn&& F) {
    std::lock_guard<std::mutex> guard(Lock);
    for (TTrouble& t : Items) F(t);
  }
  // Empties the list and returns what it held.
  std::vector<TTrouble> TakeAll();

 private:
  mutable std::mutex Lock;
  TTable<TTrouble> Items;
};

struct TFaultTables {
  TFixedTable<TFaultCandidate, MaxFaultCandidates> FaultCandidates;
  TTroubleList Troubles;
};

extern TFaultTables Faults;

void ResetFaultTables();

// Registered by the load hooks.
void AddFaultCandidate(int32_t Id, uint8_t Kind);

// The word a fault's kind is written with, a blank after it ("разрыв ", "замыкание ", "земля ",
// "утечка "), as the strip's trailer and the information lines show it; empty for another kind.
const char* TroubleKindWord(int32_t Kind);

// Called by the scenario loader, the instructor keys and the random faults, from either thread.
void AddTrouble(int32_t Id, uint8_t Kind, int16_t Delay);

// The instructor's Delete key: every broken element is closed again, the list is emptied and
// every burning or extinguished machine is cleared. Elements shorted by a fault stay as they are
// until something else sets them. It writes what the solver and the fires step write, so the key
// posts it as a stage-B request: it runs on the simulation thread before the next solve.
void ClearTroubles();
