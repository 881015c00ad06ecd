// What every locomotive's whole run checks at its end: the driver's script done, the strip's
// speeds, the state's numbers all finite.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/air_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "run_fixture.h"
#include "tests/drivers/driver.h"

namespace run_test {

// The zero element record, the return node, field by field: a run leaves it as the load did.
inline std::vector<int64_t> ZeroElementRecord() {
  const TCircuitElement& e = Circuit.Elements[0];
  return {e.Id, e.Closed, e.Potential, e.ReturnState, e.LoadWeight, e.Parent, e.CloseCoil, e.OpenCoil, e.ControlId};
}

// The speed field (the second) of every strip row, km/h.
inline std::vector<int> StripSpeeds(const std::filesystem::path& Root) {
  std::vector<int> speeds;
  for (const std::string& row : StripRows(Root)) {
    const size_t first = row.find(';');
    if (first == std::string::npos) continue;
    speeds.push_back(std::atoi(row.c_str() + first + 1));
  }
  return speeds;
}

// The strip shows the train faster than TopKmh on the way and standing at its end.
inline void ExpectStripRoseAndFell(const std::filesystem::path& Root, int TopKmh) {
  const std::vector<int> speeds = StripSpeeds(Root);
  ASSERT_FALSE(speeds.empty());
  EXPECT_GT(*std::max_element(speeds.begin(), speeds.end()), TopKmh);
  EXPECT_EQ(speeds.back(), 0);
}

// The driver's script ran to its end and reached every state it waited for.
inline void ExpectDrivenThrough(const drivers::TDriver& Driver) {
  EXPECT_TRUE(Driver.Finished());
  EXPECT_EQ(Driver.Missed(), std::vector<std::string>{});
}

// Every air volume's pressure and every section, bogie and wheelset quantity is a number.
inline void ExpectAllFinite() {
  const auto finite = [](double V, const std::string& What) { EXPECT_TRUE(std::isfinite(V)) << What; };
  for (const TAirVolume& v : Air.AirVolumes) finite(v.Pressure, "volume " + std::to_string(v.Id));
  for (const TAirDistributor* d : {&Gear.Sections[1].AirDistributor, &Air.TrainAirDistributor})
    for (const TAirVolume* v : {&d->BrakePipe, &d->AuxReservoir, &d->ReferenceChamber, &d->ValveChamber,
                                &d->WorkingChamber, &d->BrakeCylinder})
      finite(v->Pressure, "air distributor");
  for (const TSection& s : Gear.Sections)
    for (double v : {s.X, s.Y, s.Z, static_cast<double>(s.Pitch), s.Heading, static_cast<double>(s.LineVoltage),
                     static_cast<double>(s.Energy), static_cast<double>(s.BatteryCharge),
                     static_cast<double>(s.BatteryCurrent), static_cast<double>(s.BatteryVoltage),
                     static_cast<double>(s.Pantograph1Position), static_cast<double>(s.Pantograph2Position),
                     static_cast<double>(s.TapPosition), static_cast<double>(s.FieldStep)})
      finite(v, "section");
  for (const TBogie& b : Gear.Bogies)
    for (double v : {static_cast<double>(b.Current), static_cast<double>(b.MotorVoltage),
                     static_cast<double>(b.BrakeExcitation)})
      finite(v, "bogie");
  for (const TWheelset& w : Gear.Wheelsets)
    for (double v : {static_cast<double>(w.MotorForce), static_cast<double>(w.BrakeForce),
                     static_cast<double>(w.MotorCurrent), static_cast<double>(w.WheelSpeed),
                     static_cast<double>(w.BrakeHeat), w.Angle})
      finite(v, "wheelset");
}

}  // namespace run_test
