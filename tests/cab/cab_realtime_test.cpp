// The cab's input in a real-time run: the simulation thread runs its stages on its own while the
// engine thread scrolls, changes pages, opens a door, forces an indicator, switches a breaker
// (which stage B reads from the mouse), holds an air valve open, places a jumper with the mouse
// and removes it, and moves the valve handles. The run is also built with ThreadSanitizer
// (realtime_tsan_tests), where any data race stops it; in every build it checks that what the
// input posted to the stages arrived, in order.
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "cab_fixture.h"
#include "core/air_tables.h"
#include "core/cab_controls.h"
#include "core/circuit_tables.h"
#include "core/stage_requests.h"

namespace cab_test {
namespace {

class CabRealTime : public CabRun {
 protected:
  TSimThreadMode ThreadMode() override { return TSimThreadMode::RealTime; }
};

// One step of the driver's hand: the keys and the mouse held for Ticks ticks, or, with Until,
// until what the step is for has happened (a stage took it), at most MaxTicks.
struct TStep {
  const char* What;
  int Ticks;
  std::set<int32_t> Keys;
  int X, Y;
  bool Left, Right;
  std::function<bool()> Until;
};
constexpr int MaxTicks = 400;

TEST_F(CabRealTime, InputAndStagesShareTheTables) {
  const uint8_t breakerBefore = Cab.Breakers[1].On;
  bool jumperSeen = false;
  const TStep steps[] = {
      {"scroll the room down", 60, {VkDown}, 512, 384, false, false, nullptr},
      {"and back up", 60, {VkUp}, 512, 384, false, false, nullptr},
      {"open the door (its interlock goes to stage B)", 1, {}, 550, 400, true, false, nullptr},
      {"let go", 12, {}, 550, 400, false, false, nullptr},
      {"force the lamp on (stage B: Manual)", 1, {}, 215, 315, true, false, nullptr},
      {"let go", 12, {}, 215, 315, false, false, nullptr},
      {"hold the mouse on breaker 1 until stage B switches it", 0, {}, 110, 540, true, false,
       [&] { return Cab.Breakers[1].On != breakerBefore; }},
      {"let go", 12, {}, 110, 540, false, false, nullptr},
      {"hold the air valve open", 4, {}, 315, 310, true, false, [] { return Air.AirPipes[1].Manual == 1; }},
      {"let it go (the next click after the key-repeat pause)", 12, {}, 315, 310, false, false,
       [] { return Air.AirPipes[1].Manual == 0; }},
      {"arm the jumper tool", 1, {}, 10, 10, true, false, nullptr},
      {"let go", 12, {}, 10, 10, false, false, nullptr},
      {"press on terminal 1", 1, {}, 700, 100, true, false, nullptr},
      {"drag to terminal 2 and let go until stage B has the jumper", 12, {}, 705, 205, false, false,
       [&] { return jumperSeen = Cab.Jumpers.Count() == 1 && Cab.Jumpers[1].ToTerminal == 2; }},
      {"the remove button", 1, {}, 40, 10, true, false, nullptr},
      {"let go until stage B has removed it", 0, {}, 40, 10, false, false,
       [] { return Cab.Jumpers.Count() == 0; }},
      {"both valve handles", 70, {VkOpenBracket, VkQuote}, 512, 384, false, false, nullptr},
      {"let go", 20, {}, 512, 384, false, false, nullptr},
      {"up to the plan", 1, {}, 512, 384, false, true, nullptr},
      {"let go", 20, {}, 512, 384, false, false, nullptr},
      {"and into the cab", 1, {}, 512, 384, false, true, nullptr},
      {"let go", 20, {}, 512, 384, false, false, nullptr},
  };
  CabControls.CurrentPage = 2;
  for (const TStep& s : steps) {
    SCOPED_TRACE(s.What);
    Input.Keys = s.Keys;
    Input.X = s.X, Input.Y = s.Y;
    Input.Left = s.Left, Input.Right = s.Right;
    int ticks = 0;
    while (ticks < s.Ticks || (s.Until && !s.Until() && ticks < MaxTicks)) {
      Tick();
      ++ticks;
      std::this_thread::yield();  // give the simulation thread room; nothing here waits on time
    }
    if (s.Until) {
      ASSERT_TRUE(s.Until()) << "after " << ticks << " ticks";
    }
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
  // One switch of the breaker: the press ended on the tick after stage B took it, and the next
  // switch needs three more stage-B runs.
  EXPECT_EQ(Cab.Breakers[1].On, 1 - breakerBefore);
  EXPECT_EQ(Air.AirPipes[1].Manual, 0);
  EXPECT_TRUE(jumperSeen);
  EXPECT_EQ(Cab.Jumpers.Count(), 0);
  EXPECT_EQ(CabControls.Valve254Position, 0);  // down to -1 while held, back to 0 once let go
  EXPECT_EQ(CabControls.Valve395Handle, 6);
  EXPECT_EQ(CabControls.CurrentPage, 0);
}

}  // namespace
}  // namespace cab_test
