// The schematic sheets of a model laid out from its netlist rows: no model states coordinates, so
// the shapes, the hover areas and the sheet pictures all come from this one deterministic layout
// and always line up. Each circuit is a run of cells on its sheet, top to bottom and column by
// column; an element's cell holds its symbols, its id, and the name of the hover area that starts
// there; a wire joins it to its parent. Hover areas cover the cells of the elements they name;
// apparatus that only the picture shows gets a labelled box in a cell of its own (a slot of the
// rows keeps a place for what a variant of the model adds there). Shared by every model's load
// hook (engine thread) and by the sample-data tool that renders the pictures.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "locos/common/netlist_rows.h"

// A sheet of a model: the bounds its shapes keep to, the bounds of its hover areas,
// and the picture that shows it.
struct TSheetRow {
  uint8_t Sheet = 0;
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;              // shapes
  int16_t AreaX1 = 0, AreaY1 = 0, AreaX2 = 0, AreaY2 = 0;  // hover areas
  int16_t Width = 0, Height = 0;                       // the picture
  const char* Picture = "";                           // data path of the picture
  // Ids and names drawn large (cap height about 10 px), each id taking the room its cell leaves:
  // for a wide sheet whose ids are long (each with its twin's). Shapes and cells stay the same.
  bool LargeText = false;
};

// One hover area: its sheet, its name, and the ids of the elements (or slots) it covers, separated
// by blanks; empty for apparatus only the picture shows.
struct THoverRow {
  uint8_t Sheet = 0;
  const char* Name = "";
  const char* Elements = "";
};

// Every shape of one sheet copied to another, shifted (for models whose two sections share a
// drawing). A copy is bound to the twin of the element it copies, as Twins pairs them ("a/b",
// separated by blanks: b is a's twin); an element without a pair keeps its copy (it is one element
// drawn on both sheets). With ListedOnly the copy takes the listed elements alone: one drawn on
// both sheets is listed as its own twin, "a/a", and the others stay on FromSheet (a part of a sheet
// repeated for the other section; the two sheets may be the same). With AsKind set, each listed
// element gives its first contact stroke alone, drawn as that kind (a contact drawn on the other
// section's sheet as a plain wire of its twin).
struct TSheetTwin {
  uint8_t FromSheet = 0;
  uint8_t ToSheet = 0;
  int16_t Dx = 0, Dy = 0;
  const char* Twins = "";
  bool ListedOnly = false;
  int16_t AsKind = -1;  // a TSchemeLineKind, or -1: every shape as it is
};

struct TLayoutShape {
  uint8_t Sheet = 0;
  uint8_t Kind = 0;  // TSchemeLineKind
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

struct TLayoutText {
  uint8_t Sheet = 0;
  int16_t X = 0, Y = 0, W = 0, H = 0;  // the text fits this box
  std::string Text;
  int16_t Size = 10;  // the font's pixel height at most (the picture shrinks it until W holds it)
};

struct TLayoutArea {
  uint8_t Sheet = 0;
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  std::string Name;  // whole; the registry keeps 25 characters
  TLayoutText Label;
  bool PictureOnly = false;  // covers no shape: a labelled box stands for the apparatus
  TLayoutShape Box;          // that box, when PictureOnly
};

struct TSheetLayout {
  std::vector<std::vector<TLayoutShape>> ElementShapes;  // per netlist element, in build order
  std::vector<TLayoutShape> Pins;                         // the rows' fixed segments
  std::vector<TLayoutText> Ids;                           // element ids beside their symbols
  std::vector<TLayoutArea> Areas;                         // in the order of the hover rows
};

// Lays out every sheet of Sheets; an element takes a cell on every sheet its symbols name. A sheet
// that cannot hold its cells, a hover row naming an id that is neither an element nor a slot of its
// sheet, or a twin pair naming no element, adds a load error.
TSheetLayout LayoutSheets(const TNetlist& Net, std::span<const TSheetRow> Sheets,
                          std::span<const THoverRow> Hovers, std::span<const TSheetTwin> Twins = {});
