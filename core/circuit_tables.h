// The locomotive's electrical circuits as a netlist: elements hanging on parents in a tree, links
// outside the tree, relay delays per coil, element ranges the solver sweeps again, and the
// schematic sheets that show them. A model's load hook fills these tables once; the solver, the
// steps and the pages then reach elements by their fixed ids through `ElementIndex`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/fixed_table.h"
#include "base/id_map.h"
#include "base/shared_value.h"
#include "base/table.h"

// Limits of the netlist data.
inline constexpr int32_t MaxElementId = 9'000'000;
inline constexpr int32_t MaxElements = 32'767;  // the id map holds signed 16-bit indexes
inline constexpr int32_t MaxLinks = 32'767;     // the solver counts links in 16 bits
inline constexpr int32_t MaxRelayCoilId = 100'000;
inline constexpr int32_t MaxElementRanges = 10;
inline constexpr int32_t MaxHoverAreas = 32'767;  // signed 16-bit count

// The contact-wire source, appended by the initialisation after the model's load hook.
inline constexpr int32_t CatenaryElement = 100;

enum TReturnState : uint8_t {
  rsNone = 0,    // no path to the return
  rsLoad = 1,    // current flows through this element as a consumer (also seeded sources)
  rsReturn = 2,  // on the return side
};

struct TCircuitElement {
  int32_t Id = 0;
  // The engine thread reads these three (only while CircuitsReady is set); a write from it into
  // Closed goes through a stage request.
  TShared<uint8_t> Potential = 0;    // 1: connected to a live source; rebuilt by every solve
  TShared<uint8_t> ReturnState = 0;  // TReturnState; rebuilt by every solve
  uint8_t LoadWeight = 0;   // above 0 marks a consumer
  TShared<uint8_t> Closed = 0;  // contact closed, wire intact
  int32_t Parent = 0;       // own id: a root; -X: a current sensor of element X
  int32_t CloseCoil = 0;    // coil whose current closes this contact, 0 none
  int32_t OpenCoil = 0;     // coil whose current opens it, 0 none
  uint8_t ClickVolume = 0;  // relay click gain in tenths, 0 silent
  int32_t ControlId = 0;    // cab control whose position selects Closed, 0 none
  TOffsetArray<uint8_t, -2, 9> PositionMask;  // 1: closed in that control position
  uint8_t Manual = 0;  // operated by the user through an indicator: no relay click
};

struct TCircuitLink {
  int32_t A = 0;
  int32_t B = 0;
  uint8_t Directed = 0;  // 1: potential passes only from A to B
};

struct TRelayTimer {
  int8_t Delay = 0;      // stage-B steps the contacts hold after the coil drops, 0..127
  int8_t Countdown = 0;  // the solver's running hold, shared by the coil's contacts
  int32_t Supply = 0;    // element without potential cancels the hold, 0 none
};

struct TElementRange {
  int16_t First = 0;  // element indexes (not ids), both inclusive
  int16_t Last = 0;
};

struct TSchemePage {
  uint16_t Picture = 0;
  int16_t OffsetX = 0;
  int16_t OffsetY = 0;
  uint16_t Width = 0;
  uint16_t Height = 0;
  std::string Title;  // at most 25 characters
};

enum TSchemeLineKind : uint8_t {
  lkShownOpen = 0,      // segment drawn while the element is open
  lkShownClosed = 1,    // segment drawn while it is closed
  lkWire = 2,           // wire segment, always drawn
  lkCrossedBox = 3,     // rectangle with one diagonal
  lkCrossedCircle = 4,  // thick circle with a diagonal cross
  lkBox = 5,            // rectangle
  lkCircle = 6,         // thick circle without cross
};

struct TSchemeLine {
  int32_t ElementId = 0;
  int32_t Colour = 0;  // set by the sheet drawing from the element's state
  uint8_t Kind = 0;    // TSchemeLineKind
  uint8_t Sheet = 0;
  int16_t X1 = 0;
  int16_t Y1 = 0;
  int16_t X2 = 0;
  int16_t Y2 = 0;
};

struct THoverArea {
  uint8_t Sheet = 0;
  int16_t X1 = 0;
  int16_t Y1 = 0;
  int16_t X2 = 0;
  int16_t Y2 = 0;
  std::string Name;  // at most 25 characters
};

struct TCircuitTables {
  TTable<TCircuitElement> Elements;  // the element count is Elements.Count()
  TIdMap<int16_t, 1, MaxElementId> ElementIndex;
  TTable<TCircuitLink> Links;
  // Indexed by coil element id 1..100,000, no count. A coil id outside reaches the zero entry,
  // whose Delay no registry writes: no delay, no supply.
  TFixedTable<TRelayTimer, MaxRelayCoilId> RelayTable;
  TFixedTable<TElementRange, MaxElementRanges> Ranges;  // the range count is Ranges.Count()
  TTable<TSchemePage> SchemePages;
  TTable<TSchemeLine> SchemeLines;
  TTable<THoverArea> HoverAreas;
  int32_t GroundId = 0;  // id of the return node; every model sets 999
};

extern TCircuitTables Circuit;

void ResetCircuitTables();

// The element of Id; the zero record for an id that was never registered.
inline TCircuitElement& ElementById(int64_t Id) {
  return Circuit.Elements[Circuit.ElementIndex[Id]];
}
// True when Id names a registered element (not the zero record).
inline bool ElementExists(int64_t Id) { return Circuit.ElementIndex[Id] > 0; }

// Every write by id from a model's loader or step goes through here: Write is applied to the
// element of Id, and nothing is written when Id names no element, so the zero record (the return
// node on models without an element 999) never takes a write meant for a missing element.
// Returns whether Id had an element.
template <class TWrite>
bool WriteElementById(int64_t Id, TWrite&& Write) {
  const auto Index = Circuit.ElementIndex[Id];
  if (Index <= 0) return false;
  Write(Circuit.Elements[Index]);
  return true;
}

// The commonest such write: Closed of the element of Id, nothing when Id names no element.
inline bool SetElementClosed(int64_t Id, uint8_t Closed) {
  return WriteElementById(Id, [Closed](TCircuitElement& E) { E.Closed = Closed; });
}

// Registries, called by the load hooks on the engine thread.

// Appends an element and points its id at it (a later registration of the same id takes the id
// over; the earlier record stays in the table). Closed above 1 is stored as 1. Returns the new
// record, whose PositionMask the netlist builders then set.
TCircuitElement& AddCircuitElement(int32_t Id, int32_t Parent, uint8_t LoadWeight, uint8_t Closed,
                                   int32_t CloseCoil, int32_t OpenCoil, uint8_t ClickVolume,
                                   int32_t ControlId);

// Appends a link; a link into the current return node is stored one-way.
void AddCircuitLink(int32_t A, int32_t B, uint8_t Directed);

void AddSchemeLine(int32_t ElementId, uint8_t Sheet, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2,
                   uint8_t Kind);
void AddSchemeLine0(int32_t ElementId, uint8_t Sheet, int16_t X1, int16_t Y1, int16_t X2,
                    int16_t Y2);
void AddSchemeLine1(int32_t ElementId, uint8_t Sheet, int16_t X1, int16_t Y1, int16_t X2,
                    int16_t Y2);
void AddSchemeLine3(int32_t ElementId, uint8_t Sheet, int16_t X1, int16_t Y1, int16_t X2,
                    int16_t Y2);
void AddSchemeLine4(int32_t ElementId, uint8_t Sheet, int16_t X1, int16_t Y1, int16_t X2,
                    int16_t Y2);
void AddSchemeLine5(int32_t ElementId, uint8_t Sheet, int16_t X1, int16_t Y1, int16_t X2,
                    int16_t Y2);
void AddSchemeLine6(int32_t ElementId, uint8_t Sheet, int16_t X1, int16_t Y1, int16_t X2,
                    int16_t Y2);

// Name is cut to its first 25 characters.
void AddHoverArea(uint8_t Sheet, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2,
                  std::string_view Name);

// Appends a schematic sheet. An empty Picture reuses the previous sheet's picture (the first
// sheet keeps 0); the size comes from the picture; Title is cut to 25 characters.
TSchemePage& AddSchemePage(std::string_view Picture, std::string_view Title);

// The netlists' direct writes, checked: the delay and supply of a coil (ids 1..100,000), and an
// element range (at most 10).
void SetRelayTimer(int32_t CoilId, int8_t Delay, int32_t Supply);
void AddElementRange(int16_t First, int16_t Last);
// A numbered element range (1..10), for netlists that number their ranges and keep several open
// at once: the first bound is stored when the range opens, the last when it closes, and each
// closing counts one range more. A netlist closes every range 1..n it opens, so once it is built
// the count is n and every counted range is whole, whatever order they closed in.
void OpenElementRange(int32_t Number, int16_t First);
void CloseElementRange(int32_t Number, int16_t Last);
