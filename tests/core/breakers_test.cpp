#include "core/breakers.h"

#include <gtest/gtest.h>

#include "core/cab_controls.h"
#include "physics_fixture.h"

namespace {

class Breakers : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    AddCircuitElement(35, 35, 0, 1, 0, 0, 0, 0);
    CabControls.CurrentPage = 1;
  }
  // One solve's breaker step with the breaker element carrying load current or not.
  static void Step(bool Loaded) {
    ElementById(35).ReturnState = Loaded ? rsLoad : rsNone;
    StepBreakers();
  }
  static void Press(bool Down) {
    TFakeMouse::X = 130;  // inside the 64 x 159 box at (100, 100)
    TFakeMouse::Y = 150;
    TFakeMouse::Pressed = Down;
    CabControls.PressPage = Down ? static_cast<int32_t>(CabControls.CurrentPage) : NoPressPage;  // as the cab mouse records it
  }
};

TEST_F(Breakers, AShortTripsOnThe41stSolveAndAHotBreakerStaysOff) {
  TBreaker& b = AddBreaker(35, 100, 100, 1, 1, 0, 1.0f);
  EXPECT_EQ(ElementById(35).LoadWeight, 100);
  for (int solve = 1; solve <= 40; ++solve) {
    Step(true);
    ASSERT_EQ(b.On, 1) << solve;
  }
  Step(true);
  EXPECT_EQ(b.On, 0);
  EXPECT_EQ(b.Heat, 123);
  Step(false);
  EXPECT_EQ(ElementById(35).Closed, 0);

  // It cools by 1 per solve; switching on works only below 40.
  b.Heat = 41;
  Press(true);
  Step(false);  // heat 41 when clicked: refused; the step then cools it to 40
  EXPECT_EQ(b.On, 0);
  Press(false);
  b.ClickDelay = 0;
  Press(true);
  Step(false);  // heat 40: still refused
  EXPECT_EQ(b.On, 0);
  Press(false);
  b.ClickDelay = 0;
  Press(true);
  Step(false);  // heat 39: on
  EXPECT_EQ(b.On, 1);
  EXPECT_EQ(ElementById(35).Closed, 1);
}

TEST_F(Breakers, AKindTwoBreakerTripsItsLatchAndIsResetOffAndOn) {
  TBreaker& b = AddBreaker(35, 100, 100, 1, 1, 2, 1.0f);
  for (int solve = 0; solve < 41; ++solve) Step(true);
  EXPECT_EQ(b.On, 1);
  EXPECT_EQ(b.Latched, 0);
  Step(false);
  EXPECT_EQ(ElementById(35).Closed, 0);  // handle on, contact open
  while (b.Heat > 119) Step(false);      // above 120 it would trip again at once

  Press(true);
  Step(false);
  EXPECT_EQ(b.On, 0);
  EXPECT_EQ(b.Latched, 1);
  Press(false);
  while (b.Heat >= 40) Step(false);
  b.ClickDelay = 0;
  Press(true);
  Step(false);
  EXPECT_EQ(b.On, 1);
  EXPECT_EQ(ElementById(35).Closed, 1);
}

TEST_F(Breakers, HoldingTheButtonTogglesEveryThirdSolveOnlyOnTheShownPage) {
  TBreaker& b = AddBreaker(35, 100, 100, 1, 1, 0, 1.0f);
  Press(true);
  std::string states;
  for (int solve = 0; solve < 7; ++solve) {
    Step(false);
    states += char('0' + b.On);
  }
  EXPECT_EQ(states, "0001110");
  CabControls.CurrentPage = 2;
  for (int solve = 0; solve < 7; ++solve) Step(false);
  EXPECT_EQ(b.On, 0);
  // The box is strict: its border misses.
  CabControls.CurrentPage = 1;
  TFakeMouse::X = 100;
  for (int solve = 0; solve < 4; ++solve) Step(false);
  EXPECT_EQ(b.On, 0);
}

class Fires : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    AddCircuitElement(2600, 2600, 5, 1, 0, 0, 0, 0);
    AddCircuitElement(2700, 2700, 0, 1, 0, 0, 0, 0);  // the fan
  }
  static void Power(uint8_t Potential, uint8_t ReturnState = rsLoad) {
    ElementById(2600).Potential = Potential;
    ElementById(2600).ReturnState = ReturnState;
  }
};

TEST_F(Fires, APoweredMachineHeatsToFireAndAnEarthFaultHeatsFaster) {
  const struct {
    uint8_t ReturnState;
    float AfterOneSecond;
    int SecondsToBurn;
  } cases[] = {{rsLoad, 2.0f, 50}, {rsReturn, 6.0f, 17}};
  for (const auto& c : cases) {
    ResetModelTables();
    ResetBreakerState();
    AddCircuitElement(2600, 2600, 5, 1, 0, 0, 0, 0);
    TMachine& m = AddMachine(1, 0, 0, 10, 10, 2.0f, 1.0f, 2600, 0);
    int burnt = 0;
    for (int second = 1; second <= 60 && !burnt; ++second) {
      Power(1, c.ReturnState);
      FireState.AlarmCount = 0;
      StepFires();
      if (second == 1) {
        EXPECT_FLOAT_EQ(m.Heat, c.AfterOneSecond);
      }
      if (m.FireState == 1) burnt = second;
    }
    EXPECT_EQ(burnt, c.SecondsToBurn) << int(c.ReturnState);
    EXPECT_EQ(FireState.AlarmCount, 1);
    EXPECT_EQ(ElementById(2600).ReturnState, rsReturn);  // shows as an earth fault
  }
}

TEST_F(Fires, CoolingAndBurningWithoutPower) {
  TMachine& m = AddMachine(1, 0, 0, 10, 10, 2.0f, 1.5f, 2600, 2700);
  m.Heat = 50.0f;
  Power(0);
  ElementById(2700).Potential = 1;
  StepFires();
  EXPECT_FLOAT_EQ(m.Heat, 48.0f);  // 0.5 unpowered plus 1.5 by the fan

  m.Heat = 100.0f;
  m.FireState = 1;
  StepFires();
  EXPECT_EQ(m.FireState, 1);       // keeps burning
  EXPECT_FLOAT_EQ(m.Heat, 100.0f);  // heat no longer changes
  m.FireState = 2;                 // extinguished
  Power(1);
  StepFires();
  EXPECT_EQ(m.FireState, 1);  // powered again: burns again
}

TEST_F(Fires, SmokeFollowsTheAlarmLevelBy10) {
  FireState.AlarmLevel = 100;
  StepFires();
  StepFires();
  EXPECT_EQ(FireState.SmokeLevel, 20);
  FireState.AlarmLevel = 0;
  StepFires();
  EXPECT_EQ(FireState.SmokeLevel, 10);
}

}  // namespace

namespace {

// The click on the plan that opens a page lands where a breaker of that page is drawn: held on
// while the page opens, it switches nothing there; the next press on the page does.
TEST_F(Breakers, ThePressThatOpenedItsPageDoesNotSwitchIt) {
  TBreaker& b = AddBreaker(35, 100, 100, 1, 2, 0, 1.0f);
  b.On = 1;
  CabControls.CurrentPage = 1;
  Press(true);                      // on the plan
  CabControls.CurrentPage = 2;      // the page opened under the held button
  for (int solve = 0; solve < 6; ++solve) Step(false);
  EXPECT_EQ(b.On, 1);
  Press(false);
  Step(false);
  Press(true);                      // a press of its own on the page
  Step(false);
  EXPECT_EQ(b.On, 0);
}

}  // namespace
