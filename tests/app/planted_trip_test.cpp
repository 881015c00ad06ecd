// The trips a sweep plants (TESSAROTH_TRIP): read from the switch's text, and applied as the random
// trip applies it (the latch of a breaker whose handle stays on, else the handle), or as the
// instructor's break on an element that is no breaker.
#include "app/planted_trip.h"

#include <gtest/gtest.h>

#include "core/cab_tables.h"
#include "core/fault_tables.h"

namespace {

TEST(PlantedTrip, TheSwitchIsReadWholeOrNotAtAll) {
  const struct {
    const char* Text;
    size_t Trips;
  } cases[] = {
      {"15010@4000", 1}, {"15010@4000,2121@1", 2}, {"15010", 0},     {"15010@0", 0}, {"0@10", 0},
      {"15010@40x", 0},  {"15010@4000,", 0},       {"@4000", 0},      {"", 0},        {"-5@10", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    std::vector<TPlantedTrip> trips;
    EXPECT_EQ(ParsePlantedTrips(c.Text, trips), c.Trips > 0);
    EXPECT_EQ(trips.size(), c.Trips);
  }
}

TEST(PlantedTrip, ABreakerTripsAsItsKindDoesAndAnElementBreaks) {
  ResetCabTables();
  ResetFaultTables();
  for (const auto& [element, kind] : {std::pair{15010, 2}, std::pair{15020, 1}}) {
    TBreaker& b = Cab.Breakers.Append();
    b.ElementId = element;
    b.Kind = static_cast<uint8_t>(kind);
    b.On = 1;
    b.Latched = 1;
    Cab.BreakerIndex.Set(element, static_cast<int16_t>(Cab.Breakers.Count()));
  }
  ApplyPlantedTrip(15010);
  ApplyPlantedTrip(15020);
  ApplyPlantedTrip(4242);
  EXPECT_EQ(BreakerById(15010).On, 1);  // the handle stays on: the tripped mark
  EXPECT_EQ(BreakerById(15010).Latched, 0);
  EXPECT_EQ(BreakerById(15020).On, 0);  // the handle down
  const std::vector<TTrouble> troubles = Faults.Troubles.TakeAll();
  ASSERT_EQ(troubles.size(), 1u);
  EXPECT_EQ(troubles[0].Id, 4242);
  EXPECT_EQ(troubles[0].Kind, tkBreak);
  ResetCabTables();
}

}  // namespace
