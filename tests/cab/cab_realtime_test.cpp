// The cab's input in a real-time run: the simulation thread runs its stages on its own while the
// engine thread scrolls, changes pages, clicks breakers, doors and indicators and moves the valve
// handles. Under a ThreadSanitizer build (CABSIM_TSAN) this is the cab's part of the no-data-races
// run; in every build it checks that what the input posted to the stages arrived, in order.
#include <thread>

#include <gtest/gtest.h>

#include "cab_fixture.h"
#include "core/circuit_tables.h"
#include "core/stage_requests.h"

namespace cab_test {
namespace {

class CabRealTime : public CabRun {
 protected:
  TSimThreadMode ThreadMode() override { return TSimThreadMode::RealTime; }
};

TEST_F(CabRealTime, InputAndStagesShareTheTables) {
  struct TPhase {
    int From, To;  // ticks, both included
    std::set<int32_t> Keys;
    int X, Y;
    bool Left, Right;
  };
  const TPhase phases[] = {
      {1, 60, {VkDown}, 512, 384, false, false},         // scroll the room down
      {61, 120, {VkUp}, 512, 384, false, false},         // and back up
      {130, 130, {}, 550, 400, true, false},             // open the door (its interlock goes to stage B)
      {150, 150, {}, 215, 315, true, false},             // force the lamp on (stage B: Manual)
      {170, 200, {}, 110, 540, true, false},             // hold the mouse on breaker 1 (stage B reads it)
      {210, 280, {VkOpenBracket, VkQuote}, 512, 384, false, false},  // both valve handles
      {300, 300, {}, 512, 384, false, true},             // up to the plan
      {320, 320, {}, 512, 384, false, true},             // and into the cab
  };
  View.CurrentPage = 2;
  for (int tick = 1; tick <= 400; ++tick) {
    Input.Keys.clear();
    Input.Left = Input.Right = false;
    for (const TPhase& p : phases) {
      if (tick < p.From || tick > p.To) continue;
      Input.Keys = p.Keys;
      Input.X = p.X, Input.Y = p.Y;
      Input.Left = p.Left, Input.Right = p.Right;
    }
    Tick();
    std::this_thread::yield();  // give the simulation thread room; nothing here waits on time
  }
  ASSERT_TRUE(StopSimulationThread());
  // What the last stages did not take yet is taken now, in the order it was posted.
  ApplyStageRequests(TStageQueue::A);
  ApplyStageRequests(TStageQueue::B);
  EXPECT_EQ(Cab.WalkPages[2].OffsetY, 0);
  EXPECT_EQ(Cab.Doors[1].Closed, 0);
  EXPECT_EQ(ElementById(ElementDoor).Closed, 0);
  EXPECT_EQ(Cab.Indicators[1].UserState, 1);
  EXPECT_EQ(ElementById(ElementLamp).Manual, 1);
  EXPECT_LE(Cab.Breakers[1].On, 1);
  EXPECT_EQ(View.Valve254Position, 0);  // down to -1 while held, back to 0 once let go
  EXPECT_EQ(View.Valve395Handle, 6);
  EXPECT_EQ(View.CurrentPage, 0);
}

}  // namespace
}  // namespace cab_test
