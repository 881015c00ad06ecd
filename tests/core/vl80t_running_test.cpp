/*
 * Pins, by tables of inputs and expected values, how tap positions become running positions and
 * how reverser positions pick field factors, out-of-range inputs included.
 */
#include "core/vl80t_running.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(Vl80tRunning, RunningPositionOfTapPositions) {
  // Tap less 1 up to 18, constant 17 through 22, then tap less 5 up to 38, so 23 gives 18.
  const struct {
    float Tap;
    float Running;
  } cases[] = {
      {0.0f, 0.0f},   {0.2f, 0.2f - 1.0f},   {0.4f, 0.4f - 1.0f}, {1.0f, 0.0f},
      {17.0f, 16.0f}, {17.8f, 17.8f - 1.0f}, {18.0f, 17.0f},      {20.0f, 17.0f},
      {22.0f, 17.0f}, {22.2f, 22.2f - 5.0f}, {23.0f, 18.0f},      {38.0f, 33.0f},
      {38.2f, 0.0f},  {-0.2f, 0.0f},
  };
  // This match tolerates 4 ULPs, too loose to tell 17 from the next float, hence the strict
  // comparison below.
  for (const auto& c : cases) EXPECT_FLOAT_EQ(Vl80tRunningPosition(c.Tap), c.Running) << c.Tap;
  // Just past 22, as the drive leaves it stepping up, is no longer the transition.
  EXPECT_GT(Vl80tRunningPosition(std::nextafter(22.0f, 23.0f)), 17.0f);
  EXPECT_EQ(Vl80tRunningPosition(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(Vl80tRunning, FieldFactorsByReverserPositionClampToTheTable) {
  // Past either end the nearest entry holds: 127 reads position 4's 1.9.
  const struct {
    int32_t Direction;
    float Factor;
  } cases[] = {{-1, -1.0f}, {0, 0.0f}, {1, 1.0f},   {2, 1.3f},   {3, 1.6f},
               {4, 1.9f},   {5, 1.9f}, {127, 1.9f}, {-2, -1.0f}, {-128, -1.0f}};
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(Vl80tFieldFactors[c.Direction], c.Factor) << c.Direction;
}

}  // namespace
