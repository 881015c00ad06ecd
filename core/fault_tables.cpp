/*
 * Keeps the model's fault candidates and the active troubles. The list's methods hold its lock
 * while they touch the table, and Snapshot and TakeAll hand out copies made under it.
 */
#include "core/fault_tables.h"

#include <string>

#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/registry_support.h"

TFaultTables Faults;

void TTroubleList::Add(const TTrouble& Trouble) {
  std::lock_guard<std::mutex> guard(Lock);
  Items.Append() = Trouble;
}

int32_t TTroubleList::Count() const {
  std::lock_guard<std::mutex> guard(Lock);
  return Items.Count();
}

std::vector<TTrouble> TTroubleList::Snapshot() const {
  std::lock_guard<std::mutex> guard(Lock);
  return std::vector<TTrouble>(Items.begin(), Items.end());
}

std::vector<TTrouble> TTroubleList::TakeAll() {
  std::lock_guard<std::mutex> guard(Lock);
  // Copy and reset share one lock, so a trouble added by the other thread is either in the
  // returned copy or still in the list.
  std::vector<TTrouble> all(Items.begin(), Items.end());
  Items.Reset();
  return all;
}

void ResetFaultTables() {
  Faults.FaultCandidates.Reset();
  // Only empties the list; unlike ClearTroubles, it closes no broken element.
  Faults.Troubles.TakeAll();
}

void AddFaultCandidate(int32_t Id, uint8_t Kind) {
  if (!Faults.FaultCandidates.Append(TFaultCandidate{Id, Kind})) {
    RefuseRegistration("AddFaultCandidate",
                       "элемент " + std::to_string(Id) + ": больше 200 неисправностей");
  }
}

const char* TroubleKindWord(int32_t Kind) {
  // The order must follow TTroubleKind, whose value is the index.
  static const char* const Words[] = {"разрыв ", "замыкание ", "земля ", "утечка "};
  return Kind >= 0 && Kind < 4 ? Words[Kind] : "";
}

void AddTrouble(int32_t Id, uint8_t Kind, int16_t Delay) {
  Faults.Troubles.Add(TTrouble{Kind, Id, Delay});
}

void ClearTroubles() {
  // The lock is already released when the loop runs. Delay is not looked at, so a break still
  // counting down also sets its element to closed.
  for (const TTrouble& t : Faults.Troubles.TakeAll()) {
    // Only a registered element: an unknown id must not close the zero record, which is the
    // return node of the models without an element 999.
    if (t.Kind == tkBreak && ElementExists(t.Id)) ElementById(t.Id).Closed = 1;
  }
  for (TMachine& m : Cab.Machines) {
    if (m.FireState == 1 || m.FireState == 2) m.FireState = 0;
  }
}
