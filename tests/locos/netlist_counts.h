// What a model's count test reads off the circuit tables after its netlist is built: the figures
// every model states (elements, roots, sensors, loads, states, coils, clicks, controls, links,
// delays, ranges, shapes by sheet and kind, hover areas and their names), and the ids a netlist
// names that no element carries. Shared by the models' count tests.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "base/cp1251.h"
#include "locos/common/sheet_layout.h"

struct TNetlistCounts {
  int32_t Elements = 0, Roots = 0, Sensors = 0, Closed = 0, Open = 0;
  std::map<int32_t, int32_t> LoadsByWeight;  // weight -> elements
  std::set<int32_t> Coils;                   // ids that close or open a contact
  int32_t CoilContacts = 0;                  // contacts worked by a coil
  std::map<int32_t, int32_t> ClicksByVolume;  // click volume -> contacts
  std::map<int32_t, int32_t> BoundByControl;  // control id -> bound elements
  int32_t LinksToReturn = 0, OneWayLinks = 0, TwoWayLinks = 0;
  std::map<int32_t, int32_t> DelayByCoil;  // coils with a relay delay
  std::map<std::pair<int32_t, int32_t>, int32_t> ShapesBySheetKind;
  std::map<int32_t, int32_t> AreasBySheet;
  std::set<std::string> AreaNames;

  static TNetlistCounts Take() {
    TNetlistCounts c;
    c.Elements = Circuit.Elements.Count();
    for (const TCircuitElement& e : Circuit.Elements) {
      c.Roots += e.Parent == e.Id;
      c.Sensors += e.Parent < 0;
      (e.Closed ? c.Closed : c.Open) += 1;
      if (e.LoadWeight > 0) ++c.LoadsByWeight[e.LoadWeight];
      for (int32_t coil : {e.CloseCoil, e.OpenCoil}) {
        if (coil != 0) c.Coils.insert(coil);
      }
      c.CoilContacts += e.CloseCoil != 0 || e.OpenCoil != 0;
      if (e.ClickVolume > 0) ++c.ClicksByVolume[e.ClickVolume];
      if (e.ControlId != 0) ++c.BoundByControl[e.ControlId];
      if (e.Id >= 1 && e.Id <= MaxRelayCoilId && Circuit.RelayTable[e.Id].Delay > 0) {
        c.DelayByCoil[e.Id] = Circuit.RelayTable[e.Id].Delay;
      }
    }
    for (const TCircuitLink& l : Circuit.Links) {
      if (l.B == 999) {
        ++c.LinksToReturn;
      } else if (l.Directed) {
        ++c.OneWayLinks;
      } else {
        ++c.TwoWayLinks;
      }
    }
    for (const TSchemeLine& s : Circuit.SchemeLines) ++c.ShapesBySheetKind[{s.Sheet, s.Kind}];
    for (const THoverArea& a : Circuit.HoverAreas) {
      ++c.AreasBySheet[a.Sheet];
      c.AreaNames.insert(a.Name);
    }
    return c;
  }
};

// Every id the netlist names (parent, link end, coil, sensed element) that is not an element,
// as "what id" texts; the contact wire is not counted missing, since the core appends it, and
// neither is the model's ground id, which needs no element (without one it is the zero record).
inline std::vector<std::string> MissingNetlistIds(int32_t GroundId = Circuit.GroundId) {
  std::vector<std::string> out;
  auto need = [&](const char* What, int32_t Owner, int32_t Id) {
    if (Id != 0 && Id != CatenaryElement && Id != GroundId && !ElementExists(Id)) {
      out.push_back(std::string(What) + " " + std::to_string(Id) + " of " + std::to_string(Owner));
    }
  };
  for (const TCircuitElement& e : Circuit.Elements) {
    need("parent", e.Id, e.Parent < 0 ? -e.Parent : e.Parent);
    need("close coil", e.Id, e.CloseCoil);
    need("open coil", e.Id, e.OpenCoil);
  }
  for (const TCircuitLink& l : Circuit.Links) {
    need("link end", l.A, l.A);
    need("link end", l.A, l.B);
  }
  return out;
}

// Distinct hover names longer than Max characters (counted in characters) and the registered areas
// that keep exactly their first Max characters.
inline std::pair<int32_t, int32_t> CutHoverNames(std::span<const THoverRow> Rows, size_t Max = 25) {
  std::set<std::string> longNames;
  for (const THoverRow& h : Rows) {
    if (Utf8Length(h.Name) > Max) longNames.insert(h.Name);
  }
  int32_t kept = 0;
  for (size_t i = 0; i < Rows.size() && i < static_cast<size_t>(Circuit.HoverAreas.Count()); ++i) {
    const std::string& name = Circuit.HoverAreas[static_cast<int64_t>(i + 1)].Name;
    kept += Utf8Length(Rows[i].Name) > Max && name == Utf8Left(Rows[i].Name, Max);
  }
  return {static_cast<int32_t>(longNames.size()), kept};
}
