/*
 * Checks that each Loco dispatcher finds the model whose Type equals Cfg.LocomotiveType and calls
 * that model's hook. The LocoHooks fixture swaps the models' hooks for recorders that append to
 * Calls, and restores the global table and type afterwards. Tests clear Calls, set a type,
 * dispatch, and compare the log with what they expect. Two tests go further: one runs a load hook
 * that fills the model tables, and one reads the table with the program's own hooks installed.
 */
#include "core/loco_hooks.h"
#include "locos/loco_models.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/load_errors.h"
#include "core/model_tables.h"
#include "base/settings.h"

namespace {

// One value per hook, in the order CallEveryDispatcher runs them. The values serve as template
// arguments, which fixes at compile time what each recorder reports.
enum TRole {
  Load,
  Free,
  PrepareToRun,
  ProcessControls,
  StepPerSecond,
  StepApparatus,
  StepPneumatics,
  StepPerTick,
  DrawRunningGear,
  DrawCab,
  DrawPageOverlays
};

// A and B hold the arguments of the hooks that take some and stay 0 for the rest. The defaulted
// comparison covers all four fields, so comparing two lists checks model, role, arguments and
// order together.
struct TCall {
  TLocoSlot Slot;
  TRole Role;
  int32_t A = 0;
  int32_t B = 0;
  bool operator==(const TCall&) const = default;
};

// The test library prints failed comparisons through this operator. It finds it by
// argument-dependent lookup, so it has to stay in the same namespace as TCall.
std::ostream& operator<<(std::ostream& os, const TCall& c) {
  return os << "{slot " << int(c.Slot) << ", role " << int(c.Role) << ", " << c.A << ", " << c.B
            << "}";
}

// The hooks receive no context to record into, so they share this list. It has to be cleared
// before each check that expects an exact content.
std::vector<TCall> Calls;

template <TLocoSlot S, TRole R>
void Record() {
  Calls.push_back({S, R});
}
template <TLocoSlot S>
void RecordRunningGear(uint8_t Section) {
  Calls.push_back({S, DrawRunningGear, Section});
}
template <TLocoSlot S>
void RecordCab(int32_t Yaw, int32_t Pitch) {
  Calls.push_back({S, DrawCab, Yaw, Pitch});
}

// The values are positional and must follow the member order of TLocoHooks. A model without
// running gear gets a null hook there, which the dispatcher has to skip.
template <TLocoSlot S>
TLocoHooks Recording(bool HasRunningGear) {
  return {Record<S, Load>,
          Record<S, Free>,
          Record<S, PrepareToRun>,
          Record<S, ProcessControls>,
          Record<S, StepPerSecond>,
          Record<S, StepApparatus>,
          Record<S, StepPneumatics>,
          Record<S, StepPerTick>,
          HasRunningGear ? RecordRunningGear<S> : nullptr,
          RecordCab<S>,
          Record<S, DrawPageOverlays>};
}

// Every dispatcher once, in role order.
void CallEveryDispatcher() {
  LocoLoad();
  LocoFree();
  LocoPrepareToRun();
  LocoProcessControls();
  LocoStepPerSecond();
  LocoStepApparatus();
  LocoStepPneumatics();
  LocoStepPerTick();
  LocoDrawRunningGear(2);
  // Yaw and pitch differ in size and sign, so swapping them would fail the comparison.
  LocoDrawCab(495, -12);
  LocoDrawPageOverlays();
}

class LocoHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table is global and the tests change both hooks and types in it, so the whole of it is
    // kept for TearDown.
    Saved = LocoModels;
    SavedType = Cfg.LocomotiveType;
    Calls.clear();
    // Only the hooks are replaced. Each model keeps its Type, so dispatching by type still goes
    // through the table's own numbers.
    LocoModels[slChs4].Hooks = Recording<slChs4>(false);
    LocoModels[slChs4kvr].Hooks = Recording<slChs4kvr>(false);
    LocoModels[slChs8].Hooks = Recording<slChs8>(true);
    LocoModels[slVl82].Hooks = Recording<slVl82>(true);
    LocoModels[slVl80t].Hooks = Recording<slVl80t>(true);
    LocoModels[slM62].Hooks = Recording<slM62>(false);
  }
  void TearDown() override {
    LocoModels = Saved;
    Cfg.LocomotiveType = SavedType;
  }

 private:
  std::array<TLocoModel, LocoSlotCount> Saved;
  int16_t SavedType = 0;
};

TEST_F(LocoHooks, EachTypeCallsItsOwnModelsHooksOnly) {
  const struct {
    int16_t Type;
    TLocoSlot Slot;
    bool HasRunningGear;
  } cases[] = {
      {523, slChs4, false}, {524, slChs4kvr, false}, {812, slChs8, true},
      {882, slVl82, true},  {880, slVl80t, true},    {1462, slM62, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Type);
    Calls.clear();
    Cfg.LocomotiveType = c.Type;
    CallEveryDispatcher();

    std::vector<TCall> expected;
    for (TRole r : {Load, Free, PrepareToRun, ProcessControls, StepPerSecond, StepApparatus,
                    StepPneumatics, StepPerTick}) {
      expected.push_back({c.Slot, r});
    }
    // With running gear the log has 11 calls, one per dispatcher; without it 10, as the null hook
    // leaves no trace.
    if (c.HasRunningGear) expected.push_back({c.Slot, DrawRunningGear, 2});
    expected.push_back({c.Slot, DrawCab, 495, -12});
    expected.push_back({c.Slot, DrawPageOverlays});
    EXPECT_EQ(Calls, expected);
  }
}

TEST_F(LocoHooks, UnknownTypeCallsNoHook) {
  // Includes the neighbours of the lowest and highest types, 523 and 1462, and a negated one.
  // Calls is not cleared between types, so a hit by any of them is still there at the end.
  for (int16_t type : {0, 522, 999, -523, 1463}) {
    Cfg.LocomotiveType = type;
    CallEveryDispatcher();
  }
  EXPECT_TRUE(Calls.empty());
}

// Each caller tests the models in its own order: with every model answering to one type, the
// dispatcher picks them in that order as each winner in turn stops answering.
TEST_F(LocoHooks, CallersTestTheModelsInTheirOrder) {
  const struct {
    const char* Callers;
    void (*Dispatch)();
    std::vector<TLocoSlot> Order;
  } cases[] = {
      {"load", LocoLoad, {slChs4, slChs4kvr, slChs8, slVl82, slVl80t, slM62}},
      {"free", LocoFree, {slChs4, slChs4kvr, slChs8, slVl82, slVl80t, slM62}},
      {"prepare to run", LocoPrepareToRun, {slChs4kvr, slChs4, slChs8, slVl82, slVl80t, slM62}},
      {"controls", LocoProcessControls, {slChs8, slVl82, slVl80t, slChs4, slChs4kvr, slM62}},
      {"per second", LocoStepPerSecond, {slChs8, slVl82, slVl80t, slChs4, slChs4kvr, slM62}},
      {"apparatus", LocoStepApparatus, {slChs8, slVl82, slVl80t, slChs4, slChs4kvr, slM62}},
      {"pneumatics", LocoStepPneumatics, {slChs8, slVl82, slVl80t, slChs4, slChs4kvr, slM62}},
      {"per tick", LocoStepPerTick, {slChs8, slVl82, slVl80t, slChs4, slChs4kvr, slM62}},
      {"cab", [] { LocoDrawCab(0, 0); }, {slChs8, slVl82, slVl80t, slChs4, slChs4kvr, slM62}},
      {"page overlays", LocoDrawPageOverlays, {slChs8, slVl82, slVl80t, slChs4, slChs4kvr, slM62}},
      {"running gear", [] { LocoDrawRunningGear(1); }, {slChs8, slVl82, slVl80t}},
  };
  constexpr int16_t Shared = 700;
  Cfg.LocomotiveType = Shared;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Callers);
    // Done again for each dispatcher, because the loop below sets the winners' types to 0.
    for (TLocoModel& m : LocoModels) m.Type = Shared;
    std::vector<TLocoSlot> order;
    // Each round the first model in the dispatcher's order answers and then loses its type, so the
    // next round shows the one after it. The load order thus takes six rounds, and the seventh
    // records nothing and ends the loop. For running gear it ends after three, though the models
    // with a null hook still carry the shared type.
    for (;;) {
      Calls.clear();
      c.Dispatch();
      if (Calls.empty()) break;
      // A dispatcher must stop at its first match; two calls here would mean that it went on to
      // another model.
      ASSERT_EQ(Calls.size(), 1u);
      order.push_back(Calls[0].Slot);
      LocoModels[Calls[0].Slot].Type = 0;
    }
    EXPECT_EQ(order, c.Order);
  }
}

TEST_F(LocoHooks, LoadHookRegistersRecordsThatTheCoreFindsById) {
  // This fixture looks after hooks and type but not the model tables, so the test empties them
  // itself, before and after.
  ResetModelTables();
  ClearLoadErrors();
  LocoModels[slVl80t].Hooks.Load = [] {
    Circuit.GroundId = 999;
    AddCircuitElement(151401, 151401, 0, 1, 0, 0, 0, 0);
    AddCircuitElement(1214, 151401, 0, 0, 0, 0, 0, 1214).PositionMask[6] = 1;
    AddSwitch(1214, 0, 0, 15, 0, 0, 0, 1.0f);
    AddSection(2, 0, 151401, 0, 5'760'000, 0, 0);
    AddAirVolume(8, 1000.0f, 9.0f);
    AddCock(9712, 0, 0, 1, 0, 1, 1.0, 1);
    // Registered with load weight 0. The breaker added under the same id raises it to 100, so the
    // element comes first.
    AddCircuitElement(21321, 151401, 0, 1, 0, 0, 0, 0);
    AddBreaker(21321, 0, 0, 1, 1, 1, 1.0f);
  };
  Cfg.LocomotiveType = LocoVl80t;
  LocoLoad();

  EXPECT_EQ(ElementById(1214).PositionMask[6], 1);
  EXPECT_EQ(ElementById(21321).LoadWeight, 100);
  EXPECT_EQ(SwitchById(1214).MaxPosition, 15);
  EXPECT_EQ(Gear.Sections[1].BatteryElement, 151401);
  EXPECT_EQ(VolumeById(8).Pressure, 9.0f);
  EXPECT_EQ(CockById(9712).Position, 1);
  EXPECT_EQ(BreakerById(21321).On, 1);
  EXPECT_EQ(Circuit.GroundId, 999);
  // An empty list shows that none of the records above was refused.
  EXPECT_TRUE(LoadErrorList().empty());
  ResetModelTables();
}

// The table the program runs with.

TEST(LocoModelTable, PerModelValues) {
  const struct {
    int16_t Type;
    const char* CabFolderWord;
    int32_t MassPerSection;
    uint8_t Sections;
    const char* StripLine;
    bool HasRunningGear;
  } cases[] = {
      {523, "chs4\\", 123, 1, "Локомотив ЧС4", false},
      {524, "chs4kvr\\", 130, 1, "Локомотив ЧС4 КВР", false},
      {812, "chs8\\", 86, 2, "Локомотив ЧС8", true},
      {882, "vl82\\", 90, 2, "Локомотив ВЛ82м", true},
      {880, "vl80t\\", 95, 2, "Локомотив ВЛ80т", true},
      {1462, "m62\\", 116, 1, "Локомотив М62", false},
  };
  // A plain TEST has no fixture to restore the table, so it is copied here and put back at the
  // end.
  const auto saved = LocoModels;
  InstallLocoHooks();  // as the program main does
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Type);
    const TLocoModel* m = FindLocoModel(c.Type);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->CabFolderWord, c.CabFolderWord);
    EXPECT_EQ(m->MassPerSection, c.MassPerSection);
    EXPECT_EQ(m->Sections, c.Sections);
    EXPECT_EQ(StripLocomotiveLine(c.Type), c.StripLine);
    EXPECT_EQ(m->Hooks.DrawRunningGear != nullptr, c.HasRunningGear);
  }
  EXPECT_EQ(FindLocoModel(0), nullptr);
  // For an unknown type, where the lookup gives null, the strip line still has text, with
  // underscores in place of the model.
  EXPECT_EQ(StripLocomotiveLine(0), "Локомотив ___");
  LocoModels = saved;
}

}  // namespace
