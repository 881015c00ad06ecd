/*
 * Checks the list of fault candidates, which has a fixed capacity, and the list of troubles, which
 * two threads may append to. AddTrouble appends, StepPerSecond lowers the delays, and
 * ClearTroubles undoes effects in the element and machine tables before the list is left empty.
 * The threaded tests join their writers before checking final contents, and use Snapshot() to read
 * a whole list at once.
 */
#include "core/fault_tables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "app/stages.h"
#include "model_tables_fixture.h"

namespace {

using FaultTables = ModelTablesTest;

TEST_F(FaultTables, AtMost200FaultCandidates) {
  for (int32_t i = 1; i <= MaxFaultCandidates + 1; ++i) AddFaultCandidate(i, tkShort);
  EXPECT_EQ(Faults.FaultCandidates.Count(), MaxFaultCandidates);
  EXPECT_EQ(Faults.FaultCandidates[200].Id, 200);
  EXPECT_EQ(Faults.FaultCandidates[200].Kind, tkShort);
  EXPECT_EQ(LoadErrorCount(), 1u);
}

TEST_F(FaultTables, TroublesAreKeptInTheOrderAdded) {
  AddTrouble(35, tkBreak, 5);
  AddTrouble(902, tkLeak, 0);
  const std::vector<TTrouble> all = Faults.Troubles.Snapshot();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].Id, 35);
  EXPECT_EQ(all[0].Kind, tkBreak);
  EXPECT_EQ(all[0].Delay, 5);
  EXPECT_EQ(all[1].Kind, tkLeak);
}

TEST_F(FaultTables, ClearTroublesRecloseBrokenElementsAndPutOutFires) {
  // Both elements start open, so a reclosed one can be told from one left alone.
  AddCircuitElement(35, 35, 0, 0, 0, 0, 0, 0);
  AddCircuitElement(36, 36, 0, 0, 0, 0, 0, 0);
  // No trouble names machine 50 or 51, yet both fires must go out, whether the state is 1 or 2.
  AddMachine(1, 0, 0, 1, 1, 1, 1, 50, 0).FireState = 1;
  AddMachine(1, 0, 0, 1, 1, 1, 1, 51, 0).FireState = 2;
  AddTrouble(35, tkBreak, 0);
  AddTrouble(36, tkShort, 0);
  // A plain lookup of 777 would give the shared zero record; closing that would make unknown ids
  // read as closed.
  AddTrouble(777, tkBreak, 0);  // no such element

  ClearTroubles();

  EXPECT_EQ(ElementById(35).Closed, 1);
  EXPECT_EQ(ElementById(36).Closed, 0) << "a shorted element stays as it was";
  EXPECT_EQ(Circuit.Elements.Zero().Closed, 0) << "the zero record is not closed";
  EXPECT_EQ(Faults.Troubles.Count(), 0);
  EXPECT_EQ(MachineById(50).FireState, 0);
  EXPECT_EQ(MachineById(51).FireState, 0);
}

// Stage A's own countdown on the simulation thread while the engine thread adds troubles: every
// trouble is counted down whole, never lost, and never more often than stage A ran.
TEST_F(FaultTables, CountdownRunsUnderTheLock) {
  constexpr int Added = 2000;
  constexpr int Runs = 50;
  AddTrouble(1, tkBreak, 100);  // there from the start: exactly Runs seconds less
  std::thread simulation([] {
    for (int i = 0; i < Runs; ++i) StepPerSecond();
  });
  // Ids go on from 2, so position i of the list must hold id i + 1.
  for (int i = 2; i <= Added + 1; ++i) AddTrouble(i, tkBreak, 1000);
  simulation.join();

  const std::vector<TTrouble> all = Faults.Troubles.Snapshot();
  ASSERT_EQ(all.size(), static_cast<size_t>(Added + 1));
  EXPECT_EQ(all[0].Delay, 100 - Runs);
  for (size_t i = 1; i < all.size(); ++i) {
    EXPECT_EQ(all[i].Id, static_cast<int32_t>(i + 1));
    // A trouble present before the first run loses 50 and one added after the last run loses
    // nothing, so delays end between 950 and 1000.
    ASSERT_GE(all[i].Delay, 1000 - Runs);
    ASSERT_LE(all[i].Delay, 1000);
  }
}

TEST_F(FaultTables, BothThreadsAppendWhileReadersSeeWholeLists) {
  constexpr int PerThread = 2000;
  std::atomic<bool> bad{false};
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done) {
      for (const TTrouble& t : Faults.Troubles.Snapshot()) {
        // The writers use ids 1 to 4000 and one kind, so a half-written record would stand out
        // here.
        if (t.Id < 1 || t.Id > 2 * PerThread || t.Kind != tkEarth) bad = true;
      }
    }
  });
  std::thread simulation([] {
    for (int i = 1; i <= PerThread; ++i) AddTrouble(i, tkEarth, 1);
  });
  for (int i = PerThread + 1; i <= 2 * PerThread; ++i) AddTrouble(i, tkEarth, 1);
  simulation.join();
  // Set after both writers have finished, so the reader keeps taking snapshots while they append.
  done = true;
  reader.join();

  EXPECT_FALSE(bad);
  EXPECT_EQ(Faults.Troubles.Count(), 2 * PerThread);
}

}  // namespace
