// The ready-to-run preset's checks that every model with the shared preset (locos/common/
// ready_to_run.h) runs on its own table: every field the preset may touch scrambled at random,
// a snapshot of them before and after, and what the preset must have made of each, the rest left
// as it was. A model's test adds the fields of its own that the preset must not touch.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"

namespace preset_test {

// What the model's preset does.
struct TPresetTable {
  std::vector<int32_t> KeptCocks, ClosedCocks;
  std::map<int32_t, int> Controls;
  std::set<int32_t> UnforcedIndicators;
};

// Every table field the preset may touch.
struct TSnapshot {
  std::vector<float> Pressures;
  std::vector<uint8_t> BreakerOn, BreakerLatched, DoorClosed, ElementClosed, HandBrake, UserState;
  std::vector<int8_t> Cocks, Switches;

  static TSnapshot Take() {
    TSnapshot s;
    for (const TAirVolume& v : Air.AirVolumes) s.Pressures.push_back(v.Pressure);
    for (const TBreaker& b : Cab.Breakers) {
      s.BreakerOn.push_back(b.On);
      s.BreakerLatched.push_back(b.Latched);
    }
    for (const TDoor& d : Cab.Doors) s.DoorClosed.push_back(d.Closed);
    for (const TCircuitElement& e : Circuit.Elements) s.ElementClosed.push_back(e.Closed);
    for (const THandBrake& h : Gear.HandBrakes) s.HandBrake.push_back(h.Applied);
    for (const TIndicator& i : Cab.Indicators) s.UserState.push_back(i.UserState);
    for (const TCock& c : Air.Cocks) s.Cocks.push_back(c.Position);
    for (const TSwitch& c : Cab.Switches) s.Switches.push_back(c.Position);
    return s;
  }
  bool operator==(const TSnapshot&) const = default;
};

inline int Pick(std::mt19937& Rng, int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(Rng); }

// Every table field the preset may touch, at random.
inline void Scramble(std::mt19937& Rng) {
  for (TAirVolume& v : Air.AirVolumes) v.Pressure = static_cast<float>(Pick(Rng, 0, 100)) / 10.0f;
  for (TBreaker& b : Cab.Breakers) {
    b.On = static_cast<uint8_t>(Pick(Rng, 0, 1));
    b.Latched = static_cast<uint8_t>(Pick(Rng, 0, 1));
  }
  for (TDoor& d : Cab.Doors) d.Closed = static_cast<uint8_t>(Pick(Rng, 0, 1));
  for (TCircuitElement& e : Circuit.Elements) e.Closed = static_cast<uint8_t>(Pick(Rng, 0, 1));
  for (THandBrake& h : Gear.HandBrakes) h.Applied = static_cast<uint8_t>(Pick(Rng, 0, 1));
  for (TIndicator& i : Cab.Indicators) i.UserState = static_cast<uint8_t>(Pick(Rng, 0, 2));
  for (TCock& c : Air.Cocks) c.Position = static_cast<int8_t>(Pick(Rng, 0, 1));
  for (TSwitch& c : Cab.Switches) c.Position = static_cast<int8_t>(Pick(Rng, -2, 9));
}

// The element indexes of the doors' interlocks.
inline std::set<int32_t> InterlockIndexes() {
  std::set<int32_t> interlocks;
  for (const TDoor& d : Cab.Doors)
    if (ElementExists(d.InterlockElement)) interlocks.insert(Circuit.ElementIndex[d.InterlockElement]);
  return interlocks;
}

// The model's records the table names exist, so its checks mean something.
inline void ExpectTableOnTheModel(const TPresetTable& T) {
  EXPECT_GT(VolumeById(902).Id, 0);
  EXPECT_GT(Cab.Breakers.Count(), 0);
  EXPECT_GT(Gear.HandBrakes.Count(), 0);
  EXPECT_FALSE(InterlockIndexes().empty());
  for (int32_t id : T.KeptCocks) EXPECT_GT(Air.CockIndex[id], 0) << "cock " << id;
  for (int32_t id : T.ClosedCocks) EXPECT_GT(Air.CockIndex[id], 0) << "cock " << id;
  for (const auto& [id, _] : T.Controls) EXPECT_GT(Cab.SwitchIndex[id], 0) << "control " << id;
  size_t unforced = 0;
  for (const TIndicator& i : Cab.Indicators) unforced += T.UnforcedIndicators.count(i.ElementId);
  EXPECT_GE(unforced, T.UnforcedIndicators.size());
}

// The main reservoir at 9.0 and no other pressure changed; breakers on and latched; doors and
// their interlocks closed, no other element; hand brakes off; cocks open but the kept and the
// closed ones; the table's controls set; its indicators not forced, the others as they were.
inline void ExpectPresetApplied(const TPresetTable& T, const TSnapshot& Before, const TSnapshot& After) {
  const std::set<int32_t> interlocks = InterlockIndexes();
  for (size_t i = 0; i < Before.Pressures.size(); ++i) {
    const bool reservoir = Air.VolumeIndex[902] == static_cast<int32_t>(i) + 1;
    EXPECT_EQ(After.Pressures[i], reservoir ? 9.0f : Before.Pressures[i]) << "volume " << i + 1;
  }
  for (size_t i = 0; i < Before.BreakerOn.size(); ++i) {
    EXPECT_EQ(After.BreakerOn[i], 1);
    EXPECT_EQ(After.BreakerLatched[i], 1);
  }
  for (uint8_t closed : After.DoorClosed) EXPECT_EQ(closed, 1);
  for (size_t i = 0; i < Before.ElementClosed.size(); ++i) {
    const bool interlock = interlocks.count(static_cast<int32_t>(i) + 1) > 0;
    EXPECT_EQ(After.ElementClosed[i], interlock ? 1 : Before.ElementClosed[i]) << "element index " << i + 1;
  }
  for (uint8_t applied : After.HandBrake) EXPECT_EQ(applied, 0);
  for (size_t i = 0; i < Before.Cocks.size(); ++i) {
    const int32_t index = static_cast<int32_t>(i) + 1;
    int expected = 1;
    for (int32_t k : T.KeptCocks)
      if (Air.CockIndex[k] == index) expected = Before.Cocks[i];
    for (int32_t k : T.ClosedCocks)
      if (Air.CockIndex[k] == index) expected = 0;
    EXPECT_EQ(After.Cocks[i], expected) << "cock " << Air.Cocks[index].Id;
  }
  for (size_t i = 0; i < Before.Switches.size(); ++i) {
    const int32_t id = Cab.Switches[static_cast<int64_t>(i) + 1].Id;
    const auto p = T.Controls.find(id);
    const bool own = Cab.SwitchIndex[id] == static_cast<int32_t>(i) + 1;
    EXPECT_EQ(After.Switches[i], p != T.Controls.end() && own ? p->second : Before.Switches[i]) << "control " << id;
  }
  for (size_t i = 0; i < Before.UserState.size(); ++i) {
    const bool unforced = T.UnforcedIndicators.count(Cab.Indicators[static_cast<int64_t>(i) + 1].ElementId) > 0;
    // Not forced: the picture follows its element and can be clicked again.
    EXPECT_EQ(After.UserState[i], unforced ? 0 : Before.UserState[i]) << "indicator " << i + 1;
  }
}

}  // namespace preset_test
