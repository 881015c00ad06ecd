// What the engine thread changes while a solve runs on the simulation thread: a fault cleared by
// the instructor and a jumper placed or removed reach the solver at the start of the next solve,
// never in the middle of one; and a fixed table's reader sees its records whole.
#include <atomic>
#include <memory>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "core/cab_tables.h"
#include "core/circuit_solver.h"
#include "core/circuit_tables.h"
#include "base/fixed_table.h"
#include "core/fault_tables.h"
#include "core/gear_tables.h"
#include "core/loco_hooks.h"
#include "core/model_tables.h"
#include "app/process.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "app/sim_thread.h"
#include "app/stages.h"
#include "base/tessaroth_header.h"
#include "core/train_state.h"
#include "world/instructor_events.h"
#include "core/world_state.h"

namespace {

constexpr int32_t Battery = 10, Contact = 40, Lamp = 50, FarLoad = 70, Ground = 999;
constexpr int32_t DeleteKey = 46;

// The locomotive's apparatus step, which runs inside the solve: once armed, it holds the solve
// there until the test lets it go on.
std::atomic<bool> Armed{false};
std::atomic<bool> InSolve{false};
std::atomic<bool> GoOn{false};

void HoldingApparatus() {
  if (!Armed.exchange(false)) return;
  InSolve.store(true);
  InSolve.notify_all();
  GoOn.wait(false);
  GoOn.store(false);
}

int32_t HeldKey = 0;
int32_t FakeKeyPressed(int32_t Key) { return Key == HeldKey ? 1 : 0; }

class SolveInProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetModelTables();
    ResetCircuitState();
    ResetWorldState();
    ResetInstructorKeys();
    Cfg = TConfig{};
    ResetRunValues();
    Cfg.LocomotiveType = LocoChs4;
    SavedModels = LocoModels;
    LocoModels[slChs4].Hooks = TLocoHooks{};
    LocoModels[slChs4].Hooks.StepApparatus = HoldingApparatus;
    // Battery 10 feeds the lamp 50 through the contact 40; the far load 70 is reached only through
    // a jumper from the contact's wire (terminal 1) to its own (terminal 2).
    Circuit.GroundId = Ground;
    AddCircuitElement(Battery, Battery, 0, 1, 0, 0, 0, 0);
    AddCircuitElement(Contact, Battery, 0, 1, 0, 0, 0, 0);
    AddCircuitElement(Lamp, Contact, 3, 1, 0, 0, 0, 0);
    AddCircuitElement(FarLoad, FarLoad, 4, 1, 0, 0, 0, 0);
    AddCircuitElement(Ground, Ground, 0, 1, 0, 0, 0, 0);
    AddCircuitLink(Lamp, Ground, 1);
    AddCircuitLink(FarLoad, Ground, 1);
    AddTerminal(0, 0, Contact, 1, 5);
    AddTerminal(0, 0, FarLoad, 1, 5);
    TSection& s = AddSection(2, 0, Battery, 0, 5'760'000, 0, 0);
    s.BatteryCharge = 0.98f * s.BatteryCapacity;  // a battery that feeds at every solve
    StartSimulationThread(TSimThreadMode::RealTime, {nullptr, StepStageB, nullptr});
    WaitForSolve();
  }

  void TearDown() override {
    StopSimulationThread();
    IsKeyPressed = nullptr;
    LocoModels = SavedModels;
    ResetModelTables();
  }

  static void WaitForSolve() {
    for (uint8_t s = Stages.StageStateB.load(); s != StageDone; s = Stages.StageStateB.load())
      std::this_thread::yield();
  }
  static void Solve() {
    RearmStage(Stages.StageStateB);
    WaitForSolve();
  }
  // Starts a solve and returns while it is held inside, before its sweeps.
  static void StartHeldSolve() {
    Armed.store(true);
    RearmStage(Stages.StageStateB);
    InSolve.wait(false);
    InSolve.store(false);
  }
  static void FinishHeldSolve() {
    GoOn.store(true);
    GoOn.notify_all();
    WaitForSolve();
  }

  decltype(LocoModels) SavedModels;
};

TEST_F(SolveInProgress, FaultClearedByTheInstructorActsFromTheNextSolve) {
  AddTrouble(Contact, tkBreak, 0);
  Solve();
  ASSERT_EQ(ElementById(Lamp).Potential, 0);  // the break holds the lamp dark

  StartHeldSolve();
  HeldKey = DeleteKey;
  IsKeyPressed = FakeKeyPressed;
  ProcessInstructorKeys();  // the instructor's Delete while the solver runs
  EXPECT_EQ(Faults.Troubles.Count(), 1);
  FinishHeldSolve();
  // The solve that was running kept the fault to its end.
  EXPECT_EQ(Faults.Troubles.Count(), 1);
  EXPECT_EQ(ElementById(Lamp).Potential, 0);

  Solve();
  EXPECT_EQ(Faults.Troubles.Count(), 0);
  EXPECT_EQ(ElementById(Contact).Closed, 1);
  EXPECT_EQ(ElementById(Lamp).Potential, 1);
}

TEST_F(SolveInProgress, JumperPlacedOrRemovedMidSolveIsSeenWholeFromTheNextSolve) {
  Solve();
  ASSERT_EQ(ElementById(FarLoad).Potential, 0);

  StartHeldSolve();
  RequestAddJumper(1, 2, 1);  // the cab mouse's jumper while the solver runs
  EXPECT_EQ(Cab.Jumpers.Count(), 0);
  FinishHeldSolve();
  EXPECT_EQ(ElementById(FarLoad).Potential, 0);  // not seen at all by the running solve

  Solve();
  ASSERT_EQ(Cab.Jumpers.Count(), 1);
  EXPECT_EQ(Cab.Jumpers[1].FromTerminal, 1);
  EXPECT_EQ(Cab.Jumpers[1].ToTerminal, 2);
  // Seen whole: the far load is live and carries current to the ground.
  EXPECT_EQ(ElementById(FarLoad).Potential, 1);
  EXPECT_EQ(ElementById(FarLoad).ReturnState, rsLoad);

  StartHeldSolve();
  RequestRemoveLastJumper();
  FinishHeldSolve();
  EXPECT_EQ(ElementById(FarLoad).Potential, 1);  // the running solve still had it
  Solve();
  EXPECT_EQ(Cab.Jumpers.Count(), 0);
  EXPECT_EQ(ElementById(FarLoad).Potential, 0);
}

TEST(FixedTable, AReaderOnTheOtherThreadSeesEveryCountedRecordFilled) {
  struct TRecord {
    TShared<int32_t> A = 0;
    TShared<int32_t> B = 0;
  };
  for (int round = 0; round < 200; ++round) {
    auto table = std::make_unique<TFixedTable<TRecord, 30>>();
    std::atomic<bool> done{false};
    std::thread writer([&] {
      for (int32_t i = 1; i <= 30; ++i) {
        TRecord r;
        r.A = i;
        r.B = i + 100;
        table->Append(r);
      }
      done.store(true);
    });
    bool whole = true;
    while (!done.load()) {
      const int32_t n = table->Count();
      for (int32_t i = 1; i <= n; ++i) whole = whole && (*table)[i].A == i && (*table)[i].B == i + 100;
    }
    writer.join();
    ASSERT_TRUE(whole) << "round " << round;
  }
}

}  // namespace

namespace {

TEST(MotorResults, TheTickTakesOnlyTheResultsOfAFinishedTractionStep) {
  ResetTrainState();
  ResetStageStates();
  ResetModelTables();
  TWheelset w;
  w.WheelSpeed = 2.5f;
  Gear.Wheelsets.Append(w);
  Train.TractionForce = 120.0;
  Train.LocoBrakeForce = 30.0;
  double speeds[MaxWheelsets]{};
  // Before the first traction step has ended nothing is taken.
  EXPECT_FALSE(TakeMotorResults(speeds, MaxWheelsets));
  EXPECT_EQ(Train.TickTractionForce, 0.0);

  BeginMotorsStep();
  EndMotorsStep();
  EXPECT_TRUE(TakeMotorResults(speeds, MaxWheelsets));
  EXPECT_EQ(Train.TickTractionForce, 120.0);
  EXPECT_EQ(Train.TickLocoBrakeForce, 30.0);
  EXPECT_FLOAT_EQ(speeds[0], 2.5f);

  // While a step runs the tick keeps what it took last.
  BeginMotorsStep();
  Train.TractionForce = 999.0;
  EXPECT_FALSE(TakeMotorResults(speeds, MaxWheelsets));
  EXPECT_EQ(Train.TickTractionForce, 120.0);
  EndMotorsStep();
  ResetModelTables();
}

}  // namespace
