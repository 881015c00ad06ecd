// A locomotive's netlist written as rows of text, one row per element in build order, and the
// builder that registers them in the circuit tables. Shared by every model with a netlist; each
// model keeps its own rows in locos/<model>/<model>_netlist.cpp. Runs on the engine thread, in the
// model's load hook, before anything else registers circuit elements.
//
// An element row: "id parent" followed by any of
//   L<n>        load weight (0 when absent)
//   o           built open (an element no coil or control works)
//   x           built closed (a contact that a coil or a control works)
//   +<id> -<id> the coil that closes, the coil that opens the contact
//   k<n>        click volume in tenths
//   c<id>:<positions>   the cab control and the positions it is closed in ("1", "0,2", "-2,0,2,5-9");
//                       "c<id>" alone binds the control with an empty mask
//   s<sheet>:<kinds>    a sheet symbol per kind digit ("s1:01" both blades on sheet 1, "s2:3" a coil)
//   n           not drawn on any sheet
//   =<id>  ><id>  g     a two-way link, a one-way link, a link into the return node 999
//   <<id>       a one-way link from <id> into this element, registered with this element's links
//   d<n>        the coil's relay delay in stage-B steps
//   D<n>:<a>:<b>        the random generator is reseeded before the coil is added; after it, a draw
//                       Random(n) of 0 gives delay a, any other value b
//   S<id>       the element whose potential the coil's hold needs (its relay supply)
//   S<n>=<v>:<id>       after the delay, a draw Random(n) that gives v makes <id> the supply; the
//                       first such draw opens a branch: the later ones are drawn only when it hits
//   ^<id>       the parent again (a variant's change of a base row)
// A contact worked by a coil or a control is built open and drawn as a closed blade on the sheet of
// its circuit unless it says otherwise; any other element is built closed and drawn as a wire.
// Other rows: "# name | sheet" opens a circuit drawn on that sheet; "slot <id>" keeps a place on
// the sheet for an element a variant of the model adds; "pin <id> <sheet> <x1> <y1> <x2> <y2>" a
// wire segment at fixed coordinates; "link <id> =<id>|><id>|<<id>|g" a link of an element other
// than the one just above it (a link whose place in the link table is not after its element's);
// "range <n> first", "range <n> last" the bounds of element range n (1..10) where they stand,
// each number opened once and closed once after it, the numbers 1..k all used; several ranges may
// be open at once ("range first", "range last" are range 1).
// A malformed row adds a load error naming the model, the row and the fault, and is skipped.
//
// A variant of a model is written as a delta over the base rows (NetlistRowsWithDelta):
//   "<element row>"              takes the place of the base's slot with its id
//   "after <id> <element row>"   is inserted right after the row of element <id>
//   "change <id> <tokens>"       appends the tokens to the base row of element <id>; a later token
//                                wins over an earlier one (L, k, ^) or adds (links, shapes, S)
// A delta row naming an id the base lacks adds a load error and is skipped.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct TSheetLayout;

struct TNetSymbol {
  uint8_t Sheet = 0;
  uint8_t Kind = 0;  // TSchemeLineKind
};

enum TNetLinkKind : uint8_t { nlTwoWay, nlOneWay, nlReturn, nlOneWayIn };

struct TNetLink {
  int32_t To = 0;  // the other end (the start of an nlOneWayIn link)
  TNetLinkKind Kind = nlTwoWay;
};

inline constexpr int32_t NetMaskLow = -2;  // control positions -2..9
inline constexpr int32_t NetMaskHigh = 9;
inline constexpr int32_t NetReturnId = 999;

// A drawn relay supply: Random(Range) = Value makes Supply the coil's supply.
struct TNetSupplyDraw {
  int32_t Range = 0, Value = 0, Supply = 0;
};

struct TNetElement {
  int32_t Id = 0;
  int32_t Parent = 0;
  uint8_t Load = 0;
  uint8_t Closed = 1;
  int32_t CloseCoil = 0;
  int32_t OpenCoil = 0;
  uint8_t Click = 0;
  int32_t Control = 0;
  std::array<uint8_t, NetMaskHigh - NetMaskLow + 1> Mask{};  // [p + 2]: closed in position p
  std::vector<TNetSymbol> Symbols;
  std::vector<TNetLink> Links;
  int8_t Delay = 0;
  // A drawn delay: Random(DrawRange) = 0 gives DrawnRare, any other value DrawnUsual.
  int32_t DrawRange = 0;
  int8_t DrawnRare = 0;
  int8_t DrawnUsual = 0;
  int32_t Supply = 0;  // the relay supply, 0 none
  std::vector<TNetSupplyDraw> SupplyDraws;
  int32_t Circuit = 0;  // index into TNetlist::Circuits
  bool Slot = false;    // only a place on the sheet: registers nothing
};

struct TNetCircuit {
  std::string Name;
  uint8_t Sheet = 0;
};

struct TNetPin {
  int32_t Before = 0;  // the element position it is registered before
  int32_t ElementId = 0;
  uint8_t Sheet = 0;
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// A bound of a numbered element range: it stands before the element at Position.
struct TNetRangeMark {
  int32_t Position = 0;
  int32_t Number = 0;  // 1..10
  bool Last = false;   // false: the range opens here
};

// A link row: registered before the element at Position (after the one above it and its links).
struct TNetLinkRow {
  int32_t Position = 0;
  int32_t From = 0;
  TNetLink Link;
};

struct TNetlist {
  std::vector<TNetElement> Elements;  // in build order, slots included
  std::vector<TNetCircuit> Circuits;
  std::vector<TNetPin> Pins;
  std::vector<TNetLinkRow> LinkRows;  // in row order
  std::vector<TNetRangeMark> RangeMarks;  // in row order
};

// Reads the rows; faults go to the load-error list as "Схема <Model>, строка <n>: ...".
TNetlist ParseNetlistRows(std::span<const char* const> Rows, std::string_view Model);

// The rows of a variant: Base with Delta applied as above (faults as for ParseNetlistRows).
std::vector<std::string> NetlistRowsWithDelta(std::span<const char* const> Base,
                                              std::span<const char* const> Delta,
                                              std::string_view Model);
// The same rows read.
TNetlist ParseNetlistRows(std::span<const std::string> Rows, std::string_view Model);

// Registers the netlist in build order: before each element its pins, the link rows above it and
// the reseed of a drawn delay; after it its control mask, its shapes from the layout, its links,
// its relay delay and supply. A range marker stores the element count where it stands (the index
// of the element appended last) as its range's first or last bound. Reseed is the generator's
// reseed (Randomize in a run; tests pass their own to fix the draw).
void BuildNetlist(const TNetlist& Net, const TSheetLayout& Layout, void (*Reseed)());

// The positions of the mask as the row wrote them, e.g. "-2,0,2,5-9" (tests and messages).
std::string MaskText(const TNetElement& E);

// The blank-separated words of a row, as the reader splits it (for a model's own row notation).
std::vector<std::string_view> NetlistRowWords(std::string_view Row);
