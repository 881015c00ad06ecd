/*
 * Checks how circuit records are registered and read back: elements by id, links, scheme lines,
 * hover areas, scheme pages, relay timers and element ranges. A test calls an Add or Set function
 * and then looks at the global Circuit tables, whose records count from 1, so Count() is also the
 * index of the newest one. The fixture empties the tables, the load-error list and the fake engine
 * first, so counts and picture handles start afresh. A record that does not fit is refused with a
 * load error.
 */
#include "core/circuit_tables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model_tables_fixture.h"

namespace {

using CircuitTables = ModelTablesTest;

TEST_F(CircuitTables, ElementIsStoredAtItsRegistrationIndexAndFoundById) {
  AddCircuitElement(35, 35, 0, 1, 0, 0, 0, 0);
  TCircuitElement& e = AddCircuitElement(8021, 35, 5, 7, 3501, 3502, 4, 340211);
  // The reference returned by registration is the stored record itself, so masks set afterwards
  // show up in a later lookup. -2 and 9 are the two ends of the mask's range.
  e.PositionMask[-2] = 1;
  e.PositionMask[9] = 1;

  ASSERT_EQ(Circuit.Elements.Count(), 2);
  EXPECT_EQ(Circuit.ElementIndex[8021], 2);
  const TCircuitElement& found = ElementById(8021);
  // Comparing addresses shows that the lookup gives the table's own record and not a copy.
  EXPECT_EQ(&found, &Circuit.Elements[2]);
  EXPECT_EQ(found.Id, 8021);
  EXPECT_EQ(found.Parent, 35);
  EXPECT_EQ(found.LoadWeight, 5);
  EXPECT_EQ(found.Closed, 1) << "Closed above 1 is stored as 1";
  EXPECT_EQ(found.CloseCoil, 3501);
  EXPECT_EQ(found.OpenCoil, 3502);
  EXPECT_EQ(found.ClickVolume, 4);
  EXPECT_EQ(found.ControlId, 340211);
  EXPECT_EQ(found.Potential, 0);
  EXPECT_EQ(found.ReturnState, rsNone);
  EXPECT_EQ(found.Manual, 0);
  EXPECT_EQ(found.PositionMask[-2], 1);
  EXPECT_EQ(found.PositionMask[0], 0);
  EXPECT_EQ(found.PositionMask[9], 1);
}

TEST_F(CircuitTables, IdRegisteredTwiceReachesTheLaterRecordAndKeepsBoth) {
  AddCircuitElement(4711, 4711, 0, 0, 0, 0, 0, 0);
  // The two records share an id and differ in Closed, which tells them apart below. ElementIndex
  // moves on to 2, so the first record can then be reached by index but not by id.
  AddCircuitElement(4711, 4711, 0, 1, 0, 0, 0, 0);

  EXPECT_EQ(Circuit.Elements.Count(), 2);
  EXPECT_EQ(Circuit.ElementIndex[4711], 2);
  EXPECT_EQ(ElementById(4711).Closed, 1);
  EXPECT_EQ(Circuit.Elements[1].Id, 4711);
}

TEST_F(CircuitTables, UnknownIdReadsTheZeroRecord) {
  AddCircuitElement(4711, 4711, 10, 1, 0, 0, 0, 0);

  const TCircuitElement& e = ElementById(123456);
  // The address is compared because zero fields alone would not tell the shared zero record from
  // some other empty one.
  EXPECT_EQ(&e, &Circuit.Elements.Zero());
  EXPECT_EQ(e.Id, 0);
  EXPECT_EQ(e.Closed, 0);
  EXPECT_EQ(e.Potential, 0);
  EXPECT_FALSE(ElementExists(123456));
  EXPECT_TRUE(ElementExists(4711));
}

TEST_F(CircuitTables, WriteByIdReachesOnlyRegisteredElements) {
  AddCircuitElement(4711, 4711, 10, 0, 0, 0, 0, 0);
  // A copy by value, so that a change made to the zero record by the refused writes shows in the
  // comparison below.
  const TCircuitElement zero = Circuit.Elements.Zero();

  EXPECT_TRUE(WriteElementById(4711, [](TCircuitElement& e) { e.Closed = 1; }));
  EXPECT_EQ(uint8_t{ElementById(4711).Closed}, 1);
  // Zero, unregistered and negative ids, and one too wide for 32 bits: the low 32 bits of 1 << 40
  // are zero, so narrowing it would turn it into id 0.
  for (const int64_t id : {int64_t{0}, int64_t{999}, int64_t{123456}, int64_t{-5}, int64_t{1} << 40}) {
    EXPECT_FALSE(WriteElementById(id, [](TCircuitElement& e) { e.Closed = 1; e.Potential = 7; }));
  }
  EXPECT_EQ(uint8_t{Circuit.Elements.Zero().Closed}, uint8_t{zero.Closed});
  EXPECT_EQ(uint8_t{Circuit.Elements.Zero().Potential}, uint8_t{zero.Potential});
}

// Ids outside 1..9,000,000 are refused: nothing is stored, a load error says why.
TEST_F(CircuitTables, ElementIdsAreRegisteredOnlyInsideTheMap) {
  const struct {
    int32_t Id;
    bool Registered;
  } cases[] = {{1, true},  {9'000'000, true}, {9'000'001, false},
               {0, false}, {-851212, false},  {INT32_MIN, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    // SetUp runs once per test, not once per case, so the tables and errors are emptied here.
    // Otherwise counts would carry over from one case to the next.
    ResetModelTables();
    ClearLoadErrors();
    AddCircuitElement(7, 7, 0, 1, 0, 0, 0, 0);
    AddCircuitElement(c.Id, c.Id, 0, 1, 0, 0, 0, 0);

    EXPECT_EQ(Circuit.Elements.Count(), c.Registered ? 2 : 1);
    EXPECT_EQ(LoadErrorCount(), c.Registered ? 0u : 1u);
    EXPECT_EQ(ElementExists(c.Id), c.Registered);
    EXPECT_EQ(ElementById(7).Closed, 1);
  }
}

TEST_F(CircuitTables, RefusedElementLeavesThePreviousRecordAlone) {
  // Netlists set the position masks of the element they just registered: a refused one must not
  // make them write into the element before it.
  AddCircuitElement(12, 12, 0, 1, 0, 0, 0, 0);
  // A refused call still returns something writable. This mask must land neither in element 12 nor
  // in the zero record, where lookups of unknown ids would read it.
  AddCircuitElement(9'500'000, 12, 0, 1, 0, 0, 0, 0).PositionMask[1] = 1;

  EXPECT_EQ(ElementById(12).PositionMask[1], 0);
  EXPECT_EQ(Circuit.Elements.Zero().PositionMask[1], 0);
}

TEST_F(CircuitTables, ElementTableHoldsAtMost32767Elements) {
  // Ids run from 1 without gaps, so each element's id equals its index.
  for (int32_t id = 1; id <= MaxElements; ++id) AddCircuitElement(id, id, 0, 0, 0, 0, 0, 0);
  ASSERT_EQ(LoadErrorCount(), 0u);

  // Id 32768 lies well inside the permitted id range, so this refusal can only come from the full
  // table.
  AddCircuitElement(MaxElements + 1, 1, 0, 0, 0, 0, 0, 0);

  EXPECT_EQ(Circuit.Elements.Count(), MaxElements);
  EXPECT_EQ(Circuit.ElementIndex[MaxElements], MaxElements) << "16-bit index of the last record";
  EXPECT_FALSE(ElementExists(MaxElements + 1));
  EXPECT_EQ(LoadErrorCount(), 1u);
}

// ElementById hands out a writable reference even on a miss, and all misses share one record: a
// write through 555 is read back through 666. WriteElementById is the form that skips unknown ids.
TEST_F(CircuitTables, WritesThroughAnUnknownIdStayInTheZeroRecord) {
  ElementById(555).Closed = 1;
  EXPECT_EQ(ElementById(666).Closed, 1);
}

TEST_F(CircuitTables, PositionMaskOutsideMinusTwoToNineReadsOpen) {
  TCircuitElement& e = AddCircuitElement(5, 5, 0, 0, 0, 0, 0, 368);
  // One step past either end. Both writes are dropped, and the loop below shows that they did not
  // spill into a valid position.
  e.PositionMask[10] = 1;
  e.PositionMask[-3] = 1;
  EXPECT_EQ(e.PositionMask[10], 0);
  EXPECT_EQ(e.PositionMask[-3], 0);
  for (int p = -2; p <= 9; ++p) EXPECT_EQ(e.PositionMask[p], 0) << p;
}

// A link whose B equals a nonzero GroundId is stored as directed even when the caller passes 0.
// GroundId is compared at the time of the call, so it has to be set before the links are added: 5
// to 999 stays undirected while GroundId is still 0.
TEST_F(CircuitTables, LinkIntoTheReturnNodeIsOneWay) {
  struct TCase {
    int32_t GroundIdAtCall;
    int32_t B;
    uint8_t Directed;
    uint8_t Stored;
  };
  const TCase cases[] = {
      {0, 999, 0, 0},    // before the model sets the return node
      {999, 999, 0, 1},  // after it
      {999, 998, 0, 0},
      {999, 998, 1, 1},
  };
  for (const TCase& c : cases) {
    Circuit.GroundId = c.GroundIdAtCall;
    AddCircuitLink(5, c.B, c.Directed);
    // Links pile up over the cases, and Count() picks the one just added.
    const TCircuitLink& l = Circuit.Links[Circuit.Links.Count()];
    EXPECT_EQ(l.A, 5);
    EXPECT_EQ(l.B, c.B);
    EXPECT_EQ(l.Directed, c.Stored) << "GroundId " << c.GroundIdAtCall << " B " << c.B;
  }
}

TEST_F(CircuitTables, LinkTableHoldsAtMost32767Links) {
  for (int32_t i = 1; i <= MaxLinks; ++i) AddCircuitLink(i, i + 1, 0);
  AddCircuitLink(1, 2, 0);
  EXPECT_EQ(Circuit.Links.Count(), MaxLinks);
  EXPECT_EQ(LoadErrorCount(), 1u);
}

TEST_F(CircuitTables, SchemeLineFormsCarryTheirKind) {
  using TForm = void (*)(int32_t, uint8_t, int16_t, int16_t, int16_t, int16_t);
  const std::pair<TForm, uint8_t> forms[] = {
      {AddSchemeLine0, lkShownOpen},  {AddSchemeLine1, lkShownClosed},
      {AddSchemeLine3, lkCrossedBox}, {AddSchemeLine4, lkCrossedCircle},
      {AddSchemeLine5, lkBox},        {AddSchemeLine6, lkCircle},
  };
  for (const auto& [form, kind] : forms) {
    // The four coordinates differ, so a form that swaps two of them fails.
    form(3501, 2, 10, 20, 30, 40);
    const TSchemeLine& l = Circuit.SchemeLines[Circuit.SchemeLines.Count()];
    EXPECT_EQ(l.Kind, kind);
    EXPECT_EQ(l.ElementId, 3501);
    EXPECT_EQ(l.Sheet, 2);
    EXPECT_EQ(l.X1, 10);
    EXPECT_EQ(l.Y1, 20);
    EXPECT_EQ(l.X2, 30);
    EXPECT_EQ(l.Y2, 40);
    EXPECT_EQ(l.Colour, 0);
  }
  AddSchemeLine(3501, 1, 0, 0, 5, 5, lkWire);
  EXPECT_EQ(Circuit.SchemeLines[7].Kind, lkWire);
}

TEST_F(CircuitTables, HoverAreaNameIsCutTo25Characters) {
  const std::string name = "Быстродействующий выключатель БВ-1 секции 1";  // 43 characters
  AddHoverArea(3, 1, 2, 3, 4, name);
  const THoverArea& a = Circuit.HoverAreas[1];
  // 17 letters, a space and 7 letters make 25. The limit counts characters, not bytes: in UTF-8
  // this text takes 49 bytes.
  EXPECT_EQ(a.Name, "Быстродействующий выключа");
  EXPECT_EQ(a.Sheet, 3);
  EXPECT_EQ(a.X2, 3);
}

TEST_F(CircuitTables, SchemePagePicturesAndSizes) {
  AddSchemePage("", "Пустой лист");
  // Handle 1 goes to the first picture loaded, which is sheet 2's. Its size has to be set before
  // that sheet is added, because the sheet reads it during the call.
  TFakeEngine::Sizes[1] = {2048, 1536};
  AddSchemePage("data\\chs8\\sch1.bmp", "Силовая схема секции 1 (лист 1)");
  AddSchemePage("", "Лист 2");

  ASSERT_EQ(Circuit.SchemePages.Count(), 3);
  EXPECT_EQ(Circuit.SchemePages[1].Picture, 0) << "the first sheet without a name keeps 0";
  EXPECT_EQ(Circuit.SchemePages[1].Width, 0);
  // One load serves two sheets: sheet 3 takes over the handle and the size of sheet 2.
  ASSERT_EQ(TFakeEngine::Loads.size(), 1u);
  EXPECT_EQ(TFakeEngine::Loads[0].FileName, "data\\chs8\\sch1.bmp");
  EXPECT_EQ(TFakeEngine::Loads[0].ColourKey, -1);
  for (int32_t sheet : {2, 3}) {
    const TSchemePage& p = Circuit.SchemePages[sheet];
    EXPECT_EQ(p.Picture, 1) << sheet;
    EXPECT_EQ(p.Width, 2048) << sheet;
    EXPECT_EQ(p.Height, 1536) << sheet;
    EXPECT_EQ(p.OffsetX, 0);
    EXPECT_EQ(p.OffsetY, 0);
  }
  // Titles are cut to 25 characters, as hover area names are.
  EXPECT_EQ(Circuit.SchemePages[2].Title, "Силовая схема секции 1 (л");
}

TEST_F(CircuitTables, SchemePageWithoutEngineHasNoPicture) {
  // With both entry points null the sheet is still stored, with handle 0 and no size. TearDown
  // puts the saved pointers back, so later tests are not affected.
  LoadTextureFromFile = nullptr;
  GetTextureInfo = nullptr;
  AddSchemePage("data\\vl80t\\sch_vl80t_cu.bmp", "ЦУ");
  EXPECT_EQ(Circuit.SchemePages[1].Picture, 0);
  EXPECT_EQ(Circuit.SchemePages[1].Width, 0);
}

TEST_F(CircuitTables, RelayTimersExistForCoilIdsUpTo100000) {
  SetRelayTimer(1, 3, 0);
  SetRelayTimer(MaxRelayCoilId, 127, 8021);
  // One past the upper end and, next, one below the lower end: these two calls make the two load
  // errors counted below.
  SetRelayTimer(MaxRelayCoilId + 1, 5, 8021);
  SetRelayTimer(0, 5, 8021);

  EXPECT_EQ(Circuit.RelayTable[1].Delay, 3);
  EXPECT_EQ(Circuit.RelayTable[MaxRelayCoilId].Delay, 127);
  EXPECT_EQ(Circuit.RelayTable[MaxRelayCoilId].Supply, 8021);
  // A coil outside has no delay and no supply, and its refused entry changed nothing.
  EXPECT_EQ(Circuit.RelayTable[191411].Delay, 0);
  EXPECT_EQ(Circuit.RelayTable[191411].Supply, 0);
  EXPECT_EQ(LoadErrorCount(), 2u);
}

TEST_F(CircuitTables, AtMostTenElementRanges) {
  for (int16_t k = 1; k <= 11; ++k) AddElementRange(static_cast<int16_t>(k * 10), k * 10 + 5);
  EXPECT_EQ(Circuit.Ranges.Count(), MaxElementRanges);
  // The tenth call gave 100 and 105. Had the refused eleventh overwritten the last range, this
  // would read 110.
  EXPECT_EQ(Circuit.Ranges[10].First, 100);
  EXPECT_EQ(Circuit.Ranges[10].Last, 105);
  EXPECT_EQ(Circuit.Ranges[11].First, 0) << "past the table: the zero record";
  EXPECT_EQ(LoadErrorCount(), 1u);
}

}  // namespace
