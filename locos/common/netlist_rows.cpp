/*
 * Turns text rows into a TNetlist and registers it in the circuit tables. For a variant,
 * NetlistRowsWithDelta first merges the rows as text; ParseNetlistRows then checks each row and
 * collects elements, and BuildNetlist walks them in order and makes the registration calls.
 * Parsing writes to no circuit table, only to the netlist and the load errors. Pins, link rows and
 * range marks carry an index into Elements, slots counted, and so do the layout's shapes, so that
 * order must not change between parsing and building.
 */
#include "locos/common/netlist_rows.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <iterator>

#include "core/circuit_tables.h"
#include "base/load_errors.h"
#include "base/pascal.h"
#include "locos/common/sheet_layout.h"

namespace {

// The words are views into Text, so the row's characters must outlive them. Only the space
// separates; runs of it and blanks at either end give no empty word, which lets callers read a
// word's first character without a test.
std::vector<std::string_view> Tokens(std::string_view Text) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < Text.size()) {
    while (i < Text.size() && Text[i] == ' ') ++i;
    const size_t start = i;
    while (i < Text.size() && Text[i] != ' ') ++i;
    if (i > start) out.push_back(Text.substr(start, i - start));
  }
  return out;
}

// The whole of Text as an integer in [Low, High].
bool Number(std::string_view Text, int64_t Low, int64_t High, int64_t& Out) {
  if (Text.empty()) return false;
  // from_chars stops at the first character that does not fit, so the end is compared too: "12a"
  // would otherwise pass as 12. Out may already hold an out-of-range value when the result is
  // false.
  const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), Out);
  return ec == std::errc{} && end == Text.data() + Text.size() && Out >= Low && Out <= High;
}

// Zero is refused, which leaves 0 free to mean "none" in the id fields. Out is written only on
// success.
bool Id(std::string_view Text, int32_t& Out) {
  int64_t v = 0;
  if (!Number(Text, 1, MaxElementId, v)) return false;
  Out = static_cast<int32_t>(v);
  return true;
}

// "1", "0,2", "-2,0,2,5-9": single positions and ranges a-b, within -2..9.
bool Positions(std::string_view Text, TNetElement& E) {
  if (Text.empty()) return false;
  size_t i = 0;
  // The bound is inclusive so that a trailing comma is caught: in "0," the second pass starts at
  // 2, the size of the text, finds an empty item and Number refuses it. "0,2" ends with i at 4.
  while (i <= Text.size()) {
    const size_t comma = std::min(Text.find(',', i), Text.size());
    const std::string_view item = Text.substr(i, comma - i);
    // A range's dash is one after a digit: "-2-1" is -2 to 1, "5-9" is 5 to 9.
    const size_t dash = item.find('-', 1);
    int64_t a = 0, b = 0;
    if (dash == std::string_view::npos) {
      if (!Number(item, NetMaskLow, NetMaskHigh, a)) return false;
      b = a;
    } else if (!Number(item.substr(0, dash), NetMaskLow, NetMaskHigh, a) ||
               !Number(item.substr(dash + 1), NetMaskLow, NetMaskHigh, b) || b < a) {
      return false;
    }
    // Index 0 stands for position -2, so "5-9" sets indexes 7 to 11. Positions are only added, so
    // a second control token in a row widens the mask.
    for (int64_t p = a; p <= b; ++p) E.Mask[static_cast<size_t>(p - NetMaskLow)] = 1;
    i = comma + 1;
  }
  return true;
}

// "g", "=<id>", "><id>" or "<<id>": a link into the return node, a two-way link, a one-way link
// out of the element, a one-way link into it.
bool LinkToken(std::string_view T, TNetLink& Out) {
  if (T == "g") return Out = {NetReturnId, nlReturn}, true;
  // At least one character must follow the sign, and Id checks that it is a valid number.
  if (T.size() < 2 || (T[0] != '=' && T[0] != '>' && T[0] != '<')) return false;
  Out.Kind = T[0] == '=' ? nlTwoWay : T[0] == '>' ? nlOneWay : nlOneWayIn;
  return Id(T.substr(1), Out.To);
}

// Registers one link of element From.
void AddNetLink(int32_t From, const TNetLink& L) {
  // A link into the element is stored with its far end in To, so the ends are swapped here: "<5"
  // on element 12 registers 5 to 12 as one-way. A return link goes the other way round the branch
  // and is registered with 0, like a two-way one.
  if (L.Kind == nlOneWayIn) {
    AddCircuitLink(L.To, From, 1);
  } else {
    AddCircuitLink(From, L.To, L.Kind == nlOneWay ? 1 : 0);
  }
}

// Reads one element row; false with Why set when it is malformed.
bool ElementRow(const std::vector<std::string_view>& T, TNetElement& E, std::string& Why) {
  int64_t parent = 0;
  // The caller has already turned away an empty row, so T[0] exists.
  if (!Id(T[0], E.Id)) return Why = "номер элемента «" + std::string(T[0]) + "»", false;
  // The parent may be negative but not 0.
  if (T.size() < 2 || !Number(T[1], -MaxElementId, MaxElementId, parent) || parent == 0) {
    return Why = "нет родителя", false;
  }
  E.Parent = static_cast<int32_t>(parent);
  bool open = false, closed = false, drawn = true;
  for (size_t k = 2; k < T.size(); ++k) {
    const std::string_view t = T[k];
    const std::string_view v = t.substr(1);
    int64_t n = 0;
    bool ok = true;
    // In the cases below the comma operator stores the value whether or not the check passed. That
    // does no harm because a false ok returns at the end of the pass and the caller then drops the
    // whole element.
    switch (t[0]) {
      case 'L': ok = Number(v, 0, 255, n), E.Load = static_cast<uint8_t>(n); break;
      case 'o': ok = t.size() == 1, open = true; break;
      case 'x': ok = t.size() == 1, closed = true; break;
      case 'n': ok = t.size() == 1, drawn = false; break;
      case '+': ok = Id(v, E.CloseCoil); break;
      case '-': ok = Id(v, E.OpenCoil); break;
      case 'k': ok = Number(v, 0, 255, n), E.Click = static_cast<uint8_t>(n); break;
      case '^': ok = Number(v, -MaxElementId, MaxElementId, n) && n != 0, E.Parent = static_cast<int32_t>(n); break;
      case 'S': {
        const size_t eq = v.find('='), colon = v.find(':');
        // Without "=" the token names a fixed supply. With it, "S10=3:45" is read as range 10,
        // value 3 and supply 45, and the draws keep the order of their tokens, which the build
        // depends on.
        if (eq == std::string_view::npos) {
          ok = Id(v, E.Supply);
          break;
        }
        int64_t range = 0, value = 0;
        int32_t supply = 0;
        ok = colon != std::string_view::npos && colon > eq &&
             Number(v.substr(0, eq), 1, 1'000'000, range) &&
             Number(v.substr(eq + 1, colon - eq - 1), 0, 1'000'000, value) &&
             Id(v.substr(colon + 1), supply);
        E.SupplyDraws.push_back({static_cast<int32_t>(range), static_cast<int32_t>(value), supply});
        break;
      }
      case 'd': ok = Number(v, 0, 127, n), E.Delay = static_cast<int8_t>(n); break;
      case 'g':
      case '=':
      case '>':
      case '<': {
        TNetLink link;
        ok = LinkToken(t, link);
        E.Links.push_back(link);
        break;
      }
      case 'c': {
        const size_t colon = v.find(':');
        // With no colon, substr up to npos takes the whole value as the control's id and the mask
        // stays as it was.
        ok = Id(v.substr(0, colon), E.Control) &&
             (colon == std::string_view::npos || Positions(v.substr(colon + 1), E));
        break;
      }
      case 's': {
        int64_t sheet = 0;
        // The sheet is a single digit before the colon and each digit after it is one symbol:
        // "s1:01" adds kinds 0 and 1 on sheet 1.
        ok = v.size() >= 3 && v[1] == ':' && Number(v.substr(0, 1), 1, 9, sheet);
        for (size_t i = 2; ok && i < v.size(); ++i) {
          ok = v[i] >= '0' && v[i] <= '6';
          if (ok) E.Symbols.push_back({static_cast<uint8_t>(sheet), static_cast<uint8_t>(v[i] - '0')});
        }
        break;
      }
      case 'D': {
        const size_t c1 = v.find(':');
        const size_t c2 = c1 == std::string_view::npos ? c1 : v.find(':', c1 + 1);
        int64_t range = 0, rare = 0, usual = 0;
        // The colon test comes first because the later slices are cut at c1 and c2. "D5:10:20"
        // gives range 5, rare delay 10 and usual delay 20; a range of at least 1 lets DrawRange
        // above 0 mark a drawn delay in the build.
        ok = c2 != std::string_view::npos && Number(v.substr(0, c1), 1, 1'000'000, range) &&
             Number(v.substr(c1 + 1, c2 - c1 - 1), 0, 127, rare) &&
             Number(v.substr(c2 + 1), 0, 127, usual);
        E.DrawRange = static_cast<int32_t>(range);
        E.DrawnRare = static_cast<int8_t>(rare);
        E.DrawnUsual = static_cast<int8_t>(usual);
        break;
      }
      default: ok = false;
    }
    if (!ok) return Why = "непонятное «" + std::string(t) + "»", false;
  }
  // Judged after all tokens are read, so their order in the row does not matter and tokens
  // appended by a "change" count as well.
  const bool worked = E.CloseCoil != 0 || E.OpenCoil != 0 || E.Control != 0;
  if ((open && worked) || (closed && !worked) || (open && closed)) {
    return Why = "состояние «o»/«x» не подходит элементу", false;
  }
  // A plain element is closed unless "o" is given; a worked one is open unless "x" is given.
  E.Closed = open || (worked && !closed) ? 0 : 1;
  if (!drawn && !E.Symbols.empty()) return Why = "«n» вместе со знаком на схеме", false;
  // Sheet 0 is a placeholder that ParseNetlistRows replaces with the circuit's sheet, since the
  // circuit is not known here.
  if (drawn && E.Symbols.empty()) E.Symbols.push_back({0, static_cast<uint8_t>(worked ? 1 : 2)});
  return true;
}

// Wires through AddSchemeLine itself, the other kinds through their fixed-kind registries.
void AddShape(int32_t Id, const TLayoutShape& S) {
  using TFixedKind = void (*)(int32_t, uint8_t, int16_t, int16_t, int16_t, int16_t);
  // Indexed by kind; the empty place at 2 sends wires to the general call below, as does a kind
  // past the end.
  static constexpr TFixedKind Registry[] = {AddSchemeLine0, AddSchemeLine1, nullptr, AddSchemeLine3,
                                            AddSchemeLine4, AddSchemeLine5, AddSchemeLine6};
  if (S.Kind < std::size(Registry) && Registry[S.Kind]) {
    Registry[S.Kind](Id, S.Sheet, S.X1, S.Y1, S.X2, S.Y2);
  } else {
    AddSchemeLine(Id, S.Sheet, S.X1, S.Y1, S.X2, S.Y2, S.Kind);
  }
}

// The id a row stands for: an element row's first token, a slot's second; 0 for other rows.
int32_t RowId(std::string_view Text) {
  const std::vector<std::string_view> t = Tokens(Text);
  int32_t id = 0;
  if (t.size() >= 2 && t[0] == "slot") return Id(t[1], id) ? id : 0;
  // Rows such as "#", "pin" or "link" begin with a word that is no number, so they give 0 and
  // cannot match an id.
  return !t.empty() && Id(t[0], id) ? id : 0;
}

void RowError(std::string_view Model, size_t Row, std::string_view Text, const std::string& Why) {
  AddLoadError("Схема " + std::string(Model) + ", строка " + std::to_string(Row + 1) + " «" +
               std::string(Text.substr(0, 40)) + "»: " + Why);
}

// "range [<n>] first|last" (n 1..10, 1 when absent): the mark, or why the row is malformed.
std::string RangeRow(const std::vector<std::string_view>& T, int32_t Here,
                     std::vector<TNetRangeMark>& Marks) {
  int64_t number = 1;
  const bool numbered = T.size() == 3;
  if ((T.size() != 2 && !numbered) || (T.back() != "first" && T.back() != "last") ||
      (numbered && !Number(T[1], 1, MaxElementRanges, number))) {
    return "диапазон не по форме «range [номер] first|last»";
  }
  const bool last = T.back() == "last";
  const auto mark = [&](bool Last) {
    return std::find_if(Marks.begin(), Marks.end(), [&](const TNetRangeMark& m) {
      return m.Number == number && m.Last == Last;
    });
  };
  // Refusing a second mark of the same sort leaves at most one opening and one closing per number,
  // which the final count in ParseNetlistRows relies on.
  if (mark(last) != Marks.end()) return "диапазон " + std::to_string(number) + " уже " + (last ? "закрыт" : "открыт");
  if (last && mark(false) == Marks.end()) return "диапазон " + std::to_string(number) + " не открыт";
  Marks.push_back({Here, static_cast<int32_t>(number), last});
  return "";
}

}  // namespace

std::vector<std::string> NetlistRowsWithDelta(std::span<const char* const> Base,
                                              std::span<const char* const> Delta,
                                              std::string_view Model) {
  std::vector<std::string> rows(Base.begin(), Base.end());
  // Searches the merged rows afresh for each delta row, so a delta row can refer to one inserted
  // by an earlier one, and no iterator is kept across an insertion. The first row with the id is
  // taken.
  const auto find = [&](int32_t Id) {
    return std::find_if(rows.begin(), rows.end(), [&](const std::string& r) { return RowId(r) == Id; });
  };
  for (size_t d = 0; d < Delta.size(); ++d) {
    const std::string_view text = Delta[d];
    const std::vector<std::string_view> t = Tokens(text);
    int32_t id = 0;
    const bool after = t.size() >= 3 && t[0] == "after";
    const bool change = t.size() >= 3 && t[0] == "change";
    // "after" and "change" name their target in the second word; a bare row is its own target.
    // Either keyword with fewer than three words counts as bare, yields id 0 and is reported.
    if ((after || change) ? !Id(t[1], id) : (id = RowId(text)) == 0) {
      RowError(Model, d, text, "строка дополнения без номера элемента");
      continue;
    }
    const auto at = find(id);
    const bool slot = at != rows.end() && Tokens(*at).front() == "slot";
    // A bare row may only fill a slot and "change" may only extend a real element, while "after"
    // accepts both. Once filled, a slot is an ordinary row, so a second bare row with that id is
    // refused.
    if (at == rows.end() || (change && slot) || (!after && !change && !slot)) {
      RowError(Model, d, text, "нет строки элемента " + std::to_string(id));
      continue;
    }
    // The words point into text, so the pointer difference is the offset of the third word: 9 in
    // "after 12 130 5 n", leaving "130 5 n".
    const std::string_view rest =
        after || change ? text.substr(static_cast<size_t>(t[2].data() - text.data())) : text;
    if (after) {
      // Two "after 12" rows end up in reverse: the later one lands directly below row 12 and
      // pushes the earlier one down.
      rows.insert(at + 1, std::string(rest));
    } else if (change) {
      *at += " " + std::string(rest);
    } else {
      *at = std::string(text);
    }
  }
  return rows;
}

TNetlist ParseNetlistRows(std::span<const std::string> Rows, std::string_view Model) {
  std::vector<const char*> texts;
  texts.reserve(Rows.size());
  // These pointers are borrowed from Rows for the length of the call; the netlist keeps copies and
  // numbers, not views of the text.
  for (const std::string& r : Rows) texts.push_back(r.c_str());
  return ParseNetlistRows(std::span<const char* const>(texts), Model);
}

TNetlist ParseNetlistRows(std::span<const char* const> Rows, std::string_view Model) {
  TNetlist net;
  int32_t circuit = -1;
  for (size_t r = 0; r < Rows.size(); ++r) {
    const std::string_view text = Rows[r];
    const std::vector<std::string_view> t = Tokens(text);
    // The index the next accepted element will get. A skipped row does not advance it, so marks
    // and links stay aligned with the elements actually stored.
    const int32_t here = static_cast<int32_t>(net.Elements.size());
    std::string why;
    if (t.empty()) {
      why = "пустая строка";
    } else if (t[0] == "#") {
      // The last bar is the separator, so a name may contain bars itself. In "# Pumps | 2" it is
      // at 8, and the slice before it trims to "Pumps".
      const size_t bar = text.rfind('|');
      const std::vector<std::string_view> after =
          bar == std::string_view::npos ? std::vector<std::string_view>{} : Tokens(text.substr(bar + 1));
      int64_t sheet = 0;
      if (after.size() != 1 || !Number(after[0], 1, 9, sheet)) {
        why = "у цепи нет листа";
      } else {
        std::string_view name = text.substr(1, bar - 1);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        net.Circuits.push_back({std::string(name), static_cast<uint8_t>(sheet)});
        circuit = static_cast<int32_t>(net.Circuits.size()) - 1;
      }
    } else if (t[0] == "range") {
      why = RangeRow(t, here, net.RangeMarks);
    } else if (t[0] == "pin") {
      int64_t v[6] = {};
      bool ok = t.size() == 7;
      const int64_t high[6] = {MaxElementId, 9, 32767, 32767, 32767, 32767};
      // Id and sheet start from 1, coordinates from 0; the upper limits keep each value within the
      // field it is cast to below.
      for (size_t i = 0; ok && i < 6; ++i) ok = Number(t[i + 1], i < 2 ? 1 : 0, high[i], v[i]);
      if (!ok) {
        why = "отрезок не по форме «pin id лист x1 y1 x2 y2»";
      } else {
        net.Pins.push_back({here, static_cast<int32_t>(v[0]), static_cast<uint8_t>(v[1]),
                            static_cast<int16_t>(v[2]), static_cast<int16_t>(v[3]),
                            static_cast<int16_t>(v[4]), static_cast<int16_t>(v[5])});
      }
    } else if (t[0] == "link") {
      TNetLinkRow l;
      l.Position = here;
      if (t.size() != 3 || !Id(t[1], l.From) || !LinkToken(t[2], l.Link)) {
        // A slot counts as an element for the test that follows, since it also takes a place in
        // Elements.
        why = "связь не по форме «link id =id|>id|<id|g»";
      } else if (here == 0) {
        why = "связь до первого элемента";
      } else {
        net.LinkRows.push_back(l);
      }
    } else if (circuit < 0) {
      why = "элемент до первой цепи";
    } else if (t[0] == "slot") {
      TNetElement e;
      if (t.size() != 2 || !Id(t[1], e.Id)) {
        why = "место не по форме «slot id»";
      } else {
        e.Slot = true;
        e.Circuit = circuit;
        // Kind 2 is the wire, the same symbol a plain element gets by default.
        e.Symbols.push_back({net.Circuits[static_cast<size_t>(circuit)].Sheet, 2});
        net.Elements.push_back(std::move(e));
      }
    } else {
      TNetElement e;
      if (ElementRow(t, e, why)) {
        e.Circuit = circuit;
        for (TNetSymbol& s : e.Symbols) {
          if (s.Sheet == 0) s.Sheet = net.Circuits[static_cast<size_t>(circuit)].Sheet;
        }
        net.Elements.push_back(std::move(e));
      }
    }
    // An empty reason means the row was accepted. Reading goes on after a fault, so one load
    // reports every malformed row.
    if (!why.empty()) RowError(Model, r, text, why);
  }
  // Every range opened is closed, and the numbers leave no gap, so the build counts them all.
  int32_t top = 0;
  for (const TNetRangeMark& m : net.RangeMarks) top = std::max(top, m.Number);
  for (int32_t n = 1; n <= top; ++n) {
    const auto marks = std::count_if(net.RangeMarks.begin(), net.RangeMarks.end(),
                                     [&](const TNetRangeMark& m) { return m.Number == n; });
    // The count can only be 0, 1 or 2 here. With ranges 1 and 3 complete, top is 3 and range 2 is
    // reported as skipped; a count of 1 is a range left open. The netlist is returned either way.
    if (marks != 2) {
      AddLoadError("Схема " + std::string(Model) + ": диапазон " + std::to_string(n) +
                   (marks == 0 ? " пропущен" : " не закрыт"));
    }
  }
  return net;
}

void BuildNetlist(const TNetlist& Net, const TSheetLayout& Layout, void (*Reseed)()) {
  // Registers what stands in front of the element at Position, in a fixed order: pins, link rows,
  // then range bounds.
  const auto markers = [&](int32_t Position) {
    for (const TNetPin& p : Net.Pins) {
      if (p.Before == Position) AddSchemeLine(p.ElementId, p.Sheet, p.X1, p.Y1, p.X2, p.Y2, lkWire);
    }
    for (const TNetLinkRow& l : Net.LinkRows) {
      if (l.Position == Position) AddNetLink(l.From, l.Link);
    }
    // Range bounds use the circuit table's own count rather than Position, because slots take up
    // positions but add no circuit element.
    const int16_t count = static_cast<int16_t>(Circuit.Elements.Count());
    for (const TNetRangeMark& m : Net.RangeMarks) {
      if (m.Position != Position) continue;
      if (m.Last) {
        CloseElementRange(m.Number, count);
      } else {
        OpenElementRange(m.Number, count);
      }
    }
  };
  for (size_t i = 0; i < Net.Elements.size(); ++i) {
    markers(static_cast<int32_t>(i));
    const TNetElement& n = Net.Elements[i];
    // Skipped only after the markers have run, so pins, links and range bounds written above a
    // slot are still registered.
    if (n.Slot) continue;
    if (n.DrawRange > 0 && Reseed) Reseed();
    TCircuitElement& e = AddCircuitElement(n.Id, n.Parent, n.Load, n.Closed, n.CloseCoil,
                                           n.OpenCoil, n.Click, n.Control);
    for (int32_t p = NetMaskLow; p <= NetMaskHigh; ++p) {
      // The circuit's mask is indexed by the position itself, from -2, while the netlist's starts
      // at 0.
      e.PositionMask[p] = n.Mask[static_cast<size_t>(p - NetMaskLow)];
    }
    // A layout with fewer entries than the netlist has elements leaves the remaining ones without
    // shapes.
    if (i < Layout.ElementShapes.size()) {
      for (const TLayoutShape& s : Layout.ElementShapes[i]) AddShape(n.Id, s);
    }
    for (const TNetLink& l : n.Links) {
      AddNetLink(n.Id, l);
    }
    if (n.Delay > 0) SetRelayTimer(n.Id, n.Delay, 0);
    if (n.DrawRange > 0) {
      SetRelayTimer(n.Id, Random(n.DrawRange) == 0 ? n.DrawnRare : n.DrawnUsual, 0);
    }
    if (n.Supply != 0 || !n.SupplyDraws.empty()) {
      int32_t supply = n.Supply;
      // The first draw is a gate: on a miss the loop ends after one Random call and the fixed
      // supply stands. On a hit all the others are drawn and the last hit wins. With "S4=0:20
      // S2=1:30", drawing 0 and then 1 gives 30, while 0 and then 0 gives 20. Changing the number
      // or order of Random calls changes the results under a fixed seed.
      for (size_t k = 0; k < n.SupplyDraws.size(); ++k) {
        const TNetSupplyDraw& d = n.SupplyDraws[k];
        const bool hit = Random(d.Range) == d.Value;
        if (hit) supply = d.Supply;
        if (k == 0 && !hit) break;
      }
      // The delay is read back from the relay table so that the call setting the supply passes it
      // on instead of a zero; ids outside the table's range use 0.
      const int8_t delay = n.Id >= 1 && n.Id <= MaxRelayCoilId ? Circuit.RelayTable[n.Id].Delay : 0;
      SetRelayTimer(n.Id, delay, supply);
    }
  }
  // Rows below the last element carry a position equal to the element count, which the loop does
  // not reach; a closing "range last" is typically one.
  markers(static_cast<int32_t>(Net.Elements.size()));
  for (const TLayoutArea& a : Layout.Areas) AddHoverArea(a.Sheet, a.X1, a.Y1, a.X2, a.Y2, a.Name);
}

// Lists the positions singly in ascending order, so a mask read from "-2,0,2,5-9" comes out as
// "-2,0,2,5,6,7,8,9". An empty mask gives an empty string.
std::string MaskText(const TNetElement& E) {
  std::string out;
  for (int32_t p = NetMaskLow; p <= NetMaskHigh; ++p) {
    if (!E.Mask[static_cast<size_t>(p - NetMaskLow)]) continue;
    if (!out.empty()) out += ',';
    out += std::to_string(p);
  }
  return out;
}

// The words are views into Row, so the caller must keep its text alive while using them.
std::vector<std::string_view> NetlistRowWords(std::string_view Row) { return Tokens(Row); }
