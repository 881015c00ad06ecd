/*
 * Stores the netlist and the schematic sheets a model's load hook describes, checking ids and
 * counts that have a limit before they reach a table. An element gets the next one-based position,
 * and its id is pointed there, so lookups by id go through ElementIndex. A refused entry is
 * reported through RefuseRegistration and leaves the tables as they were; AddCircuitElement then
 * returns a RefusedRecord, because its callers expect a reference. GroundId has to be set before
 * the links are added, since AddCircuitLink compares with it.
 */
#include "core/circuit_tables.h"

#include <string>

#include "base/cp1251.h"
#include "core/registry_support.h"

TCircuitTables Circuit;

void ResetCircuitTables() {
  Circuit.Elements.Reset();
  Circuit.ElementIndex.Reset();
  Circuit.Links.Reset();
  Circuit.RelayTable.Reset();
  Circuit.Ranges.Reset();
  Circuit.SchemePages.Reset();
  Circuit.SchemeLines.Reset();
  Circuit.HoverAreas.Reset();
  Circuit.GroundId = 0;
}

TCircuitElement& AddCircuitElement(int32_t Id, int32_t Parent, uint8_t LoadWeight, uint8_t Closed,
                                   int32_t CloseCoil, int32_t OpenCoil, uint8_t ClickVolume,
                                   int32_t ControlId) {
  if (!Circuit.ElementIndex.InRange(Id)) {
    RefuseRegistration("AddCircuitElement",
                       "элемент " + std::to_string(Id) + " вне пределов 1..9000000");
    return RefusedRecord<TCircuitElement>();
  }
  // Checked before the append: the 32,767th element gets the largest index an int16_t holds, and
  // one more would not fit the id map.
  if (Circuit.Elements.Count() >= MaxElements) {
    RefuseRegistration("AddCircuitElement",
                       "элемент " + std::to_string(Id) + ": больше 32767 элементов");
    return RefusedRecord<TCircuitElement>();
  }
  TCircuitElement& e = Circuit.Elements.Append();
  e.Id = Id;
  e.Parent = Parent;
  e.LoadWeight = LoadWeight;
  e.Closed = Closed > 1 ? 1 : Closed;
  e.CloseCoil = CloseCoil;
  e.OpenCoil = OpenCoil;
  e.ClickVolume = ClickVolume;
  e.ControlId = ControlId;
  // Count() already includes the new record, so it is that record's index. The first element gets
  // 1, which leaves 0 to mean no element.
  Circuit.ElementIndex.Set(Id, static_cast<int16_t>(Circuit.Elements.Count()));
  return e;
}

void AddCircuitLink(int32_t A, int32_t B, uint8_t Directed) {
  if (Circuit.Links.Count() >= MaxLinks) {
    RefuseRegistration("AddCircuitLink", "связь " + std::to_string(A) + "-" + std::to_string(B) +
                                             ": больше 32767 связей");
    return;
  }
  TCircuitLink& l = Circuit.Links.Append();
  l.A = A;
  l.B = B;
  // Decided once, with the GroundId of this moment. With GroundId 999, a link 5 to 999 given as
  // two-way is stored with Directed 1, while 999 to 5 keeps what the caller passed.
  l.Directed = B == Circuit.GroundId ? 1 : Directed;
}

void AddSchemeLine(int32_t ElementId, uint8_t Sheet, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2,
                   uint8_t Kind) {
  TSchemeLine& l = Circuit.SchemeLines.Append();
  l.ElementId = ElementId;
  l.Sheet = Sheet;
  l.X1 = X1;
  l.Y1 = Y1;
  l.X2 = X2;
  l.Y2 = Y2;
  l.Kind = Kind;
}

// The digit in these names is the Kind stored. Kind 2, the wire, has no such shortcut and goes
// through AddSchemeLine.
void AddSchemeLine0(int32_t ElementId, uint8_t Sheet, int16_t X1, int16_t Y1, int16_t X2,
                    int16_t Y2) {
  AddSchemeLine(ElementId, Sheet, X1, Y1, X2, Y2, lkShownOpen);
}
void AddSchemeLine1(int32_t ElementId, uint8_t Sheet, int16_t X1, int16_t Y1, int16_t X2,
                    int16_t Y2) {
  AddSchemeLine(ElementId, Sheet, X1, Y1, X2, Y2, lkShownClosed);
}
void AddSchemeLine3(int32_t ElementId, uint8_t Sheet, int16_t X1, int16_t Y1, int16_t X2,
                    int16_t Y2) {
  AddSchemeLine(ElementId, Sheet, X1, Y1, X2, Y2, lkCrossedBox);
}
void AddSchemeLine4(int32_t ElementId, uint8_t Sheet, int16_t X1, int16_t Y1, int16_t X2,
                    int16_t Y2) {
  AddSchemeLine(ElementId, Sheet, X1, Y1, X2, Y2, lkCrossedCircle);
}
void AddSchemeLine5(int32_t ElementId, uint8_t Sheet, int16_t X1, int16_t Y1, int16_t X2,
                    int16_t Y2) {
  AddSchemeLine(ElementId, Sheet, X1, Y1, X2, Y2, lkBox);
}
void AddSchemeLine6(int32_t ElementId, uint8_t Sheet, int16_t X1, int16_t Y1, int16_t X2,
                    int16_t Y2) {
  AddSchemeLine(ElementId, Sheet, X1, Y1, X2, Y2, lkCircle);
}

void AddHoverArea(uint8_t Sheet, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2,
                  std::string_view Name) {
  if (Circuit.HoverAreas.Count() >= MaxHoverAreas) {
    RefuseRegistration("AddHoverArea", "больше 32767 областей");
    return;
  }
  THoverArea& a = Circuit.HoverAreas.Append();
  a.Sheet = Sheet;
  a.X1 = X1;
  a.Y1 = Y1;
  a.X2 = X2;
  a.Y2 = Y2;
  a.Name = Utf8Left(Name, 25);
}

TSchemePage& AddSchemePage(std::string_view Picture, std::string_view Title) {
  uint16_t picture = 0;
  if (!Picture.empty()) {
    picture = LoadTablePicture(Picture, -1);
  } else if (Circuit.SchemePages.Count() > 0) {
    // Read before Append, while Count() still names the previous sheet; afterwards it would name
    // the new, blank one.
    picture = Circuit.SchemePages[Circuit.SchemePages.Count()].Picture;
  }
  TSchemePage& p = Circuit.SchemePages.Append();
  p.Picture = picture;
  const TPictureSize size = TablePictureSize(picture);
  p.Width = size.Width;
  p.Height = size.Height;
  p.Title = Utf8Left(Title, 25);
  return p;
}

void SetRelayTimer(int32_t CoilId, int8_t Delay, int32_t Supply) {
  // An id outside would reach the zero entry, which has to keep meaning no delay and no supply for
  // every coil id beyond the table.
  if (CoilId < 1 || CoilId > MaxRelayCoilId) {
    RefuseRegistration("RelayTable",
                       "катушка " + std::to_string(CoilId) + " вне пределов 1..100000");
    return;
  }
  // A second call for the same coil replaces both values; Countdown is the solver's and is not
  // touched.
  TRelayTimer& t = Circuit.RelayTable[CoilId];
  t.Delay = Delay;
  t.Supply = Supply;
}

void AddElementRange(int16_t First, int16_t Last) {
  if (!Circuit.Ranges.Append(TElementRange{First, Last})) {
    RefuseRegistration("Ranges", "больше 10 диапазонов элементов");
  }
}

void OpenElementRange(int32_t Number, int16_t First) {
  // Tested against the table's limits, not the count, because a range is counted only when it
  // closes.
  if (!Circuit.Ranges.Contains(Number)) {
    RefuseRegistration("Ranges", "диапазон " + std::to_string(Number) + " вне пределов 1..10");
    return;
  }
  Circuit.Ranges[Number].First = First;
}

void CloseElementRange(int32_t Number, int16_t Last) {
  if (!Circuit.Ranges.Contains(Number)) {
    RefuseRegistration("Ranges", "диапазон " + std::to_string(Number) + " вне пределов 1..10");
    return;
  }
  Circuit.Ranges[Number].Last = Last;
  // Counts closings, not numbers, so each range must be closed exactly once. If 1 and 2 are open
  // and 2 closes first, the count is 1 while range 1 still lacks its Last; closing 1 makes it 2.
  if (!Circuit.Ranges.CountOne()) RefuseRegistration("Ranges", "больше 10 диапазонов элементов");
}
