#include "core/circuit_solver.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/run_values.h"
#include "core/air.h"
#include "core/air_tables.h"
#include "core/breakers.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/fault_tables.h"
#include "core/gear_tables.h"
#include "core/loco_hooks.h"
#include "base/pascal.h"
#include "core/registry_support.h"
#include "core/stage_states.h"
#include "core/train_state.h"
#include "base/sound_slots.h"
#include "core/world_state.h"

TCircuitState CircuitState;

namespace {

// ---------------------------------------------------------------------------------------------
// The link rules on table records, as the public passes use them.

uint8_t HasLoad(const TCircuitElement& E) { return E.LoadWeight != 0 ? 1 : 0; }

void DirectedLinkRule(TCircuitElement& A, TCircuitElement& B) {
  if (B.Potential < A.Potential && A.Closed == 1 && B.Closed == 1) B.Potential = A.Potential;
  if (B.ReturnState == rsReturn && A.Potential == 1) {
    A.ReturnState = A.Closed == 1 ? static_cast<uint8_t>(2 - HasLoad(A)) : 0;
  }
  if (A.ReturnState == rsReturn && B.Potential == 1) {
    B.ReturnState = B.Closed == 1 ? static_cast<uint8_t>(2 - HasLoad(B)) : 0;
  }
}

void UndirectedLinkRule(TCircuitElement& A, TCircuitElement& B) {
  if (A.Closed != 1 || B.Closed != 1) return;
  const uint8_t higher = std::max(A.Potential, B.Potential);
  A.Potential = higher;
  B.Potential = higher;
  if (B.ReturnState == rsReturn && A.Potential == 1) A.ReturnState = 2 - HasLoad(A);
  if (A.ReturnState == rsReturn && B.Potential == 1) B.ReturnState = 2 - HasLoad(B);
}

// ---------------------------------------------------------------------------------------------
// The sweeps, on compact copies of the element states with every id resolved to an index.
//
// A link (or jumper) evaluation reads and writes only the states of its two ends. So once an
// evaluation has changed nothing, evaluating it again changes nothing until one of its ends
// changes. Each link has a dirty bit: cleared when it is evaluated, set again whenever an end
// changes. A pass visits the dirty links in index order; a bit set behind the pass's position waits
// for the next pass, one set ahead is reached in this one, exactly as the full pass would reach it.
// A summary word has a bit per word of dirty bits that is not empty, so a pass finds the dirty
// words without scanning, and a pass with nothing dirty (nearly every one) ends at once.
//
// The element rule works the same way: it reads and writes only the element and its partner (the
// parent, or the sensed element), so a visit whose two nodes have not changed since the element's
// last visit, which changed nothing, changes nothing again. Each element has a pending bit, set
// whenever its node or its partner's node changes (and at the start of the sweeps); a sweep jumps
// from one pending element to the next. Only while links are dirty does it step element by element,
// since every visit of an element with a parent runs the pass that takes them in.

struct TNode {
  uint8_t Pot;
  uint8_t Rs;
  uint8_t Closed;
  uint8_t Load;
};

// How a link or jumper is evaluated. Links and jumpers share one array, links first.
enum TRuleKind : uint8_t {
  rkNone,        // a jumper still dragged or between unknown wires
  rkDirected,    // the directed rule, A to B
  rkUndirected,  // the undirected rule, A with B
  rkBothWays,    // a jumper: the undirected rule (A, B), then (B, A)
};

struct TRule {
  uint16_t A;  // element indexes: the id map holds 16-bit indexes
  uint16_t B;
  TRuleKind Kind;
};


constexpr uint32_t NoWord = ~uint32_t{0};

struct TSolver {
  bool Valid = false;
  int32_t ElementCount = -1;
  int32_t LinkCount = -1;
  int32_t GroundId = 0;

  // Per element index 0..ElementCount (0 the zero record).
  std::vector<TNode> Nodes;
  // The parent's index; for a sensor (Parent <= 0), ~ the sensed element's index (negative).
  std::vector<int32_t> Partner;
  std::vector<int32_t> AdjStart;  // links touching an element: Adj[AdjStart[i] .. AdjStart[i+1])
  std::vector<uint16_t> Adj;
  std::vector<uint32_t> JumperMask;  // bit j: jumper j touches the element
  // Elements whose partner an element is: Follower[FollowerStart[i] .. FollowerStart[i+1]).
  std::vector<int32_t> FollowerStart;
  std::vector<uint16_t> Follower;
  std::vector<uint64_t> Pending;  // bit i: element i's rule may change something

  // Links 0..LinkCount-1, then the jumpers of this solve.
  std::vector<TRule> Rules;
  int32_t JumperCount = 0;

  // Resolved at the first solve of a netlist: the contacts worked by coils, and by cab controls.
  std::vector<int32_t> CoilContacts;
  std::vector<int32_t> ControlContacts;

  // The last sweeps' starting nodes, jumper rules and ranges, and the nodes they ended with: the
  // sweeps are a function of these alone, so a solve that starts where the last one started (a
  // locomotive whose contacts did not move) takes the last result without sweeping.
  bool LastValid = false;
  std::vector<TNode> LastStart;
  std::vector<TNode> LastResult;
  std::vector<TRule> LastJumpers;
  std::vector<TElementRange> LastRanges;

  int64_t Sweeps = 0;  // solves that swept, for the benchmarks

  // Dirty bits of the rules, and the summary: bit w of Summary[w / 64] says Dirty[w] is not 0.
  std::vector<uint64_t> Dirty;
  std::vector<uint64_t> Summary;

  void Mark(uint32_t l) {
    const uint32_t w = l >> 6;
    Dirty[w] |= uint64_t{1} << (l & 63);
    Summary[w >> 6] |= uint64_t{1} << (w & 63);
  }
  void SetPending(uint32_t i) { Pending[i >> 6] |= uint64_t{1} << (i & 63); }
  bool IsPending(uint32_t i) const { return (Pending[i >> 6] >> (i & 63) & 1) != 0; }
  void Touch(int32_t i) {
    SetPending(static_cast<uint32_t>(i));
    for (int32_t k = FollowerStart[i], end = FollowerStart[i + 1]; k < end; ++k) SetPending(Follower[k]);
    for (int32_t k = AdjStart[i], end = AdjStart[i + 1]; k < end; ++k) Mark(Adj[k]);
    for (uint32_t m = JumperMask[i]; m != 0; m &= m - 1) {
      Mark(static_cast<uint32_t>(LinkCount + std::countr_zero(m)));
    }
  }
  void SetPot(int32_t i, uint8_t v) {
    if (Nodes[i].Pot != v) {
      Nodes[i].Pot = v;
      Touch(i);
    }
  }
  void SetRs(int32_t i, uint8_t v) {
    if (Nodes[i].Rs != v) {
      Nodes[i].Rs = v;
      Touch(i);
    }
  }
  void SetClosed(int32_t i, uint8_t v) {
    if (Nodes[i].Closed != v) {
      Nodes[i].Closed = v;
      Touch(i);
    }
  }

  void Directed(int32_t a, int32_t b) {
    if (Nodes[b].Pot < Nodes[a].Pot && (Nodes[a].Closed & Nodes[b].Closed) == 1) {
      SetPot(b, Nodes[a].Pot);
    }
    if (Nodes[b].Rs == rsReturn && Nodes[a].Pot == 1) {
      // 2 - load when closed, 0 when open.
      SetRs(a, static_cast<uint8_t>((2 - Nodes[a].Load) * (Nodes[a].Closed == 1)));
    }
    if (Nodes[a].Rs == rsReturn && Nodes[b].Pot == 1) {
      SetRs(b, static_cast<uint8_t>((2 - Nodes[b].Load) * (Nodes[b].Closed == 1)));
    }
  }
  void Undirected(int32_t a, int32_t b) {
    if (Nodes[a].Closed != 1 || Nodes[b].Closed != 1) return;
    const uint8_t higher = std::max(Nodes[a].Pot, Nodes[b].Pot);
    SetPot(a, higher);
    SetPot(b, higher);
    if (Nodes[b].Rs == rsReturn && Nodes[a].Pot == 1) SetRs(a, 2 - Nodes[a].Load);
    if (Nodes[a].Rs == rsReturn && Nodes[b].Pot == 1) SetRs(b, 2 - Nodes[b].Load);
  }

  void Evaluate(uint32_t k) {
    const TRule r = Rules[k];
    switch (r.Kind) {
      case rkDirected:
        Directed(r.A, r.B);
        break;
      case rkUndirected:
        Undirected(r.A, r.B);
        break;
      case rkBothWays:
        Undirected(r.A, r.B);
        Undirected(r.B, r.A);
        break;
      case rkNone:
        break;
    }
  }

  // The first word at or after From with a dirty bit, NoWord when none.
  uint32_t DirtyWordFrom(uint32_t From) const {
    const size_t words = Summary.size();
    for (size_t s = From >> 6; s < words; ++s) {
      uint64_t m = Summary[s];
      if (s == From >> 6) m &= ~uint64_t{0} << (From & 63);
      if (m != 0) return static_cast<uint32_t>(s * 64 + static_cast<size_t>(std::countr_zero(m)));
    }
    return NoWord;
  }

  bool AnyDirty() const {
    for (const uint64_t w : Summary) {
      if (w != 0) return true;
    }
    return false;
  }

  // One link pass and one jumper pass. Kept out of the visits, which mostly find nothing dirty.
  [[gnu::noinline]] void Pass() {
    uint32_t w = DirtyWordFrom(0);
    uint64_t ahead = ~uint64_t{0};  // the bits of word w this pass has not passed yet
    while (w != NoWord) {
      const uint64_t m = Dirty[w] & ahead;
      if (m == 0) {
        w = DirtyWordFrom(w + 1);
        ahead = ~uint64_t{0};
        continue;
      }
      const int b = std::countr_zero(m);
      Dirty[w] &= ~(uint64_t{1} << b);
      if (Dirty[w] == 0) Summary[w >> 6] &= ~(uint64_t{1} << (w & 63));
      ahead = b == 63 ? 0 : ~uint64_t{0} << (b + 1);
      Evaluate(w * 64 + static_cast<uint32_t>(b));
    }
  }

  // A visit of element e: its rule when it is pending, then (for an element with a parent) the
  // pass, which does nothing when no link is dirty.
  void Visit(int32_t e) {
    const int32_t p = Partner[e];
    const bool pending = IsPending(static_cast<uint32_t>(e));
    if (pending) Pending[static_cast<uint32_t>(e) >> 6] &= ~(uint64_t{1} << (e & 63));
    if (p < 0) {
      if (!pending) return;
      const TNode s = Nodes[~p];
      if (s.Rs == rsReturn && s.Pot == 1) {
        SetPot(e, 1);
        SetRs(e, rsLoad);
        SetClosed(e, 1);
      } else {
        SetClosed(e, 0);
      }
      return;
    }
    if (pending && (Nodes[p].Closed & Nodes[e].Closed) == 1) {
      const uint8_t higher = std::max(Nodes[p].Pot, Nodes[e].Pot);
      SetPot(p, higher);
      SetPot(e, higher);
      if (Nodes[e].Rs == rsReturn && Nodes[p].Pot == 1) SetRs(p, 2 - Nodes[p].Load);
      if (Nodes[p].Rs == rsReturn && Nodes[e].Pot == 1) SetRs(e, 2 - Nodes[e].Load);
      // What the rule changed pended e again; the rule applied to its own result changes nothing
      // more, except when the return state it gave e now reaches a loaded parent.
      const TNode& pn = Nodes[p];
      const TNode& en = Nodes[e];
      const bool again = (en.Rs == rsReturn && pn.Pot == 1 && pn.Rs != 2 - pn.Load) ||
                         (pn.Rs == rsReturn && en.Pot == 1 && en.Rs != 2 - en.Load);
      if (!again) Pending[static_cast<uint32_t>(e) >> 6] &= ~(uint64_t{1} << (e & 63));
    }
    if (AnyDirty()) Pass();
  }

  // The first pending element at or after From (up to Last), Last + 1 when none.
  int32_t PendingFrom(int32_t From, int32_t Last) const {
    for (int32_t w = From >> 6; w <= Last >> 6; ++w) {
      uint64_t m = Pending[static_cast<size_t>(w)];
      if (w == From >> 6) m &= ~uint64_t{0} << (From & 63);
      if (m != 0) return std::min(w * 64 + std::countr_zero(m), Last + 1);
    }
    return Last + 1;
  }
  // The last pending element at or before From (down to First), First - 1 when none.
  int32_t PendingDownFrom(int32_t From, int32_t First) const {
    for (int32_t w = From >> 6; w >= First >> 6; --w) {
      uint64_t m = Pending[static_cast<size_t>(w)];
      if (w == From >> 6) m &= (From & 63) == 63 ? ~uint64_t{0} : (uint64_t{1} << ((From & 63) + 1)) - 1;
      if (m != 0) return std::max(w * 64 + 63 - std::countl_zero(m), First - 1);
    }
    return First - 1;
  }

  // Visits First..Last upward, then Last..First downward (valid indexes), skipping what cannot
  // change anything.
  void SweepUp(int32_t First, int32_t Last) {
    for (int32_t i = First; i <= Last; ++i) {
      if (!AnyDirty()) {
        i = PendingFrom(i, Last);
        if (i > Last) break;
      }
      Visit(i);
    }
  }
  void SweepDown(int32_t Last, int32_t First) {
    for (int32_t i = Last; i >= First; --i) {
      if (!AnyDirty()) {
        i = PendingDownFrom(i, First);
        if (i < First) break;
      }
      Visit(i);
    }
  }

  int32_t RangeIndex(int32_t i) const { return i >= 1 && i <= ElementCount ? i : 0; }
};

TSolver Solver;

int32_t IndexOf(int64_t Id) { return Circuit.ElementIndex[Id]; }

// Jumper ends of this solve, and which elements each jumper touches.
void PlanJumpers() {
  TSolver& s = Solver;
  for (int32_t j = 0; j < s.JumperCount; ++j) {
    const TRule& r = s.Rules[static_cast<size_t>(s.LinkCount + j)];
    s.JumperMask[r.A] = 0;
    s.JumperMask[r.B] = 0;
  }
  s.JumperCount = std::min(Cab.Jumpers.Count(), MaxJumpers);
  for (int32_t j = 0; j < MaxJumpers; ++j) {
    TRule& r = s.Rules[static_cast<size_t>(s.LinkCount + j)];
    r = TRule{0, 0, rkNone};
    if (j >= s.JumperCount) continue;
    const TJumper& jumper = Cab.Jumpers[j + 1];
    const int32_t from = Cab.Terminals[jumper.FromTerminal].WireId;
    const int32_t to = Cab.Terminals[jumper.ToTerminal].WireId;
    const auto f = static_cast<uint16_t>(IndexOf(from));
    const auto t = static_cast<uint16_t>(IndexOf(to));
    // A jumper end on a wire the netlist lacks connects nothing, also when the other end is the
    // return, so a missing wire never reaches the zero record.
    if (to == s.GroundId) {
      if (f > 0) r = TRule{f, t, rkDirected};
    } else if (from == s.GroundId) {
      if (t > 0) r = TRule{t, f, rkDirected};
    } else if (f > 0 && t > 0) {
      r = TRule{f, t, rkBothWays};
    }
    if (r.Kind != rkNone) {
      s.JumperMask[r.A] |= uint32_t{1} << j;
      s.JumperMask[r.B] |= uint32_t{1} << j;
    }
  }
}

bool SolverStale() {
  return !Solver.Valid || Solver.ElementCount != Circuit.Elements.Count() ||
         Solver.LinkCount != Circuit.Links.Count() || Solver.GroundId != Circuit.GroundId;
}

// The four sweeps over the elements, then the ranges, on the nodes.
void Sweep() {
  TSolver& s = Solver;
  const int32_t n = s.ElementCount;
  // Everything was cleared and seeded anew: every rule is evaluated once.
  const uint32_t rules = static_cast<uint32_t>(s.Rules.size());
  std::fill(s.Dirty.begin(), s.Dirty.end(), 0);
  std::fill(s.Summary.begin(), s.Summary.end(), 0);
  for (uint32_t w = 0; w < rules / 64; ++w) {
    s.Dirty[w] = ~uint64_t{0};
    s.Summary[w >> 6] |= uint64_t{1} << (w & 63);
  }
  for (uint32_t l = rules / 64 * 64; l < rules; ++l) s.Mark(l);
  std::fill(s.Pending.begin(), s.Pending.end(), ~uint64_t{0});

  for (int round = 0; round < 2; ++round) {
    s.SweepUp(1, n);
    s.SweepDown(n, 1);
  }
  for (const TElementRange& r : Circuit.Ranges) {
    if (r.First >= 1 && r.Last <= n) {
      s.SweepUp(r.First, r.Last);
      s.SweepDown(r.Last, r.First);
      continue;
    }
    // A range reaching outside the elements visits the zero record there.
    for (int32_t i = r.First; i <= r.Last; ++i) s.Visit(s.RangeIndex(i));
    for (int32_t i = r.Last; i >= r.First; --i) s.Visit(s.RangeIndex(i));
  }
}

void SweepElementsAndRanges() {
  TSolver& s = Solver;
  const int32_t n = s.ElementCount;
  // The zero record and records 1..n lie in one array: walked by pointer, every solve.
  TCircuitElement* const elements = &Circuit.Elements.Zero();
  TNode* const nodes = s.Nodes.data();
  for (int32_t i = 0; i <= n; ++i) {
    const TCircuitElement& e = elements[i];
    nodes[i] = {e.Potential, e.ReturnState, e.Closed, HasLoad(e)};
  }
  PlanJumpers();
  const auto jumpers = s.Rules.begin() + s.LinkCount;
  const bool sameRanges =
      std::equal(s.LastRanges.begin(), s.LastRanges.end(), Circuit.Ranges.begin(), Circuit.Ranges.end(),
                 [](const TElementRange& a, const TElementRange& b) {
                   return a.First == b.First && a.Last == b.Last;
                 });
  const bool sameStart =
      s.LastValid && sameRanges &&
      std::memcmp(s.LastStart.data(), nodes, s.Nodes.size() * sizeof(TNode)) == 0 &&
      std::memcmp(s.LastJumpers.data(), &*jumpers, s.LastJumpers.size() * sizeof(TRule)) == 0;
  if (!sameStart) {
    s.LastStart = s.Nodes;
    s.LastJumpers.assign(jumpers, s.Rules.end());
    s.LastRanges.assign(Circuit.Ranges.begin(), Circuit.Ranges.end());
    Sweep();
    ++s.Sweeps;
    s.LastResult = s.Nodes;
    s.LastValid = true;
  }

  const TNode* const result = s.LastResult.data();
  for (int32_t i = 0; i <= n; ++i) {
    TCircuitElement& e = elements[i];
    const TNode& node = result[i];
    e.Potential = node.Pot;
    e.ReturnState = node.Rs;
    e.Closed = node.Closed;
  }
}

// ---------------------------------------------------------------------------------------------
// The steps of a solve on the tables.

void PropagateBrakeWave() {
  TCircuitState& c = CircuitState;
  const float cylinder = Air.TrainAirDistributor.BrakeCylinder.Pressure;
  const int32_t cars = std::min(RunValues.WagonsAmount, MaxWagons);
  if (RunValues.WagonsAmount > 2) {
    if (c.BrakeWave > RunValues.WagonsAmount) c.BrakeWave = 2.0f;
    c.WagonBrakePressures[1] = cylinder;
    const int64_t to = Trunc(c.BrakeWave);
    const int64_t from = Trunc(c.BrakeWave - 1.0);
    if (to >= 1 && to <= cars && from >= 1 && from <= cars) {
      c.WagonBrakePressures[static_cast<size_t>(to)] =
          c.WagonBrakePressures[static_cast<size_t>(from)];
    }
    c.BrakeWave += c.BrakeWaveRate;
  } else {
    for (int32_t i = 1; i <= cars; ++i) c.WagonBrakePressures[static_cast<size_t>(i)] = cylinder;
  }
}

void ApplyTroubles() {
  Faults.Troubles.ForEach([](TTrouble& t) {
    if (t.Delay > 0) return;
    switch (t.Kind) {
      case tkBreak:
        ElementById(t.Id).Closed = 0;
        break;
      case tkShort:
        ElementById(t.Id).Closed = 1;
        break;
      case tkEarth:
        ElementById(t.Id).ReturnState = rsReturn;
        break;
      case tkLeak:
        VentVolume(VolumeById(t.Id), 30.0);
        break;
      default:
        break;
    }
  });
}

void DriveIndicatorContacts() {
  for (const TIndicator& ind : Cab.Indicators) {
    if (ind.UserState == 1) {
      ElementById(ind.ElementId).Closed = static_cast<uint8_t>(1 - ind.Inverted);
    } else if (ind.UserState == 2) {
      ElementById(ind.ElementId).Closed = ind.Inverted;
    }
  }
}

void ClearCircuitState() {
  TCircuitState& c = CircuitState;
  double sum = 0.0;
  for (TCircuitElement& e : Circuit.Elements) {
    if (e.ReturnState == rsLoad && e.LoadWeight != 0) sum += e.LoadWeight;
    // Every record, not only the loads: a live wire must not stay live once its source is gone.
    e.Potential = 0;
    e.ReturnState = rsNone;
  }
  c.LoadSum = static_cast<float>(sum);
  if (c.LoadSumDivisor > 0) c.LoadSum = c.LoadSum / c.LoadSumDivisor;
  if (c.LoadSum > 150.0f) c.LoadSum = 150.0f;
}

void SeedSources() {
  // Track 1's entry is used on either track.
  if (World.Track1[Train.TrackPos].CatenaryType > 0 && World.ContactVoltage > 1.0) {
    TCircuitElement& wire = ElementById(CatenaryElement);
    wire.Potential = 1;
    wire.ReturnState = rsLoad;
  }
  Faults.Troubles.ForEach([](TTrouble& t) {
    if (t.Delay <= 0 && t.Kind == tkEarth) ElementById(t.Id).ReturnState = rsReturn;
  });
  for (TSection& s : Gear.Sections) {
    s.BatteryVoltage = 56.0 * s.BatteryCharge / s.BatteryCapacity;
    if (Random(25) + s.BatteryVoltage > 25.0) {
      TCircuitElement& battery = ElementById(s.BatteryElement);
      battery.Potential = 1;
      battery.ReturnState = rsLoad;
    }
    if (s.BatteryCurrent < 0.0) s.BatteryVoltage += s.BatteryCurrent / 5.0;
  }
  ElementById(Circuit.GroundId).ReturnState = rsReturn;
}

// A coil above 100,000 has no relay entry: no delay, no supply, and no countdown shared with
// the other such coils.
TRelayTimer& RelayOf(int32_t CoilId) {
  if (CoilId >= 1 && CoilId <= MaxRelayCoilId) return Circuit.RelayTable[CoilId];
  return RefusedRecord<TRelayTimer>();
}

bool SupplyDead(const TRelayTimer& R) {
  return R.Supply > 0 && ElementById(R.Supply).Potential == 0;
}

void Click(const TCircuitElement& E) {
  if (E.ClickVolume > 0 && E.Manual == 0) PlayRelayClick(E.ClickVolume / 10.0);
}

// A contact follows its coil's current: Rest is its state without current.
void FollowCoil(TCircuitElement& E, int32_t CoilId, uint8_t Rest) {
  const uint8_t energised = static_cast<uint8_t>(1 - Rest);
  TRelayTimer& r = RelayOf(CoilId);
  if (ElementById(CoilId).ReturnState >= rsLoad) {
    if (E.Closed == Rest) Click(E);
    E.Closed = energised;
    if (r.Delay > r.Countdown) r.Countdown = r.Delay;
    if (SupplyDead(r)) E.Closed = Rest;
  } else {
    if (SupplyDead(r)) r.Countdown = 0;
    if (r.Countdown > 0) --r.Countdown;
    if (E.Closed == energised && r.Countdown == 0) Click(E);
    if (r.Countdown == 0) E.Closed = Rest;
  }
}

// The contacts with coils and with controls were listed when the netlist was resolved: an element
// given its first coil or control afterwards needs PrepareCircuits again (a listed one may change
// its coil).
void StepCoilContacts() {
  for (const int32_t i : Solver.CoilContacts) {
    TCircuitElement& e = Circuit.Elements[i];
    if (e.CloseCoil > 0) FollowCoil(e, e.CloseCoil, 0);
    if (e.OpenCoil > 0) FollowCoil(e, e.OpenCoil, 1);
  }
}

void DriveControlContacts() {
  for (const int32_t i : Solver.ControlContacts) {
    TCircuitElement& e = Circuit.Elements[i];
    e.Closed = e.PositionMask[SwitchById(e.ControlId).Position] == 1 ? 1 : 0;
  }
}

int64_t ValveVolumeId(const TAirPipe& Pipe) { return std::llabs(static_cast<int64_t>(Pipe.Id)); }

void StepAirValves() {
  for (TAirPipe& pipe : Air.AirPipes) {
    pipe.Active = ElementById(ValveVolumeId(pipe)).ReturnState >= rsLoad || pipe.Manual == 1;
  }
}

void StepPressureSwitches() {
  for (const TAirVolume& v : Air.AirVolumes) {
    if (v.SwitchElement <= 0) continue;
    TCircuitElement& e = ElementById(v.SwitchElement);
    e.Closed = v.Pressure >= v.OnPressure ? 1 : 0;
    if (v.OffPressure > 0.0f && v.Pressure >= v.OffPressure) e.Closed = 0;
  }
}

void ReceiverPowerCheck() {
  const TSection& s = Gear.Sections[1];
  if (Random(10) + s.BatteryVoltage < 31.0 && s.BatteryCurrent < 0.0) World.AlsnCode = 0;
}

void StepBatteries() {
  TCircuitState& c = CircuitState;
  for (int32_t i = 1; i <= Gear.Sections.Count(); ++i) {
    TSection& s = Gear.Sections[i];
    if (ElementById(s.ChargerElement).Potential == 1) {
      double current =
          s.BatteryCharge < s.BatteryCapacity ? (s.BatteryCapacity - s.BatteryCharge) / 800.0 : 0.0;
      current = std::min(current, 40.0);
      s.BatteryCurrent = current;
      s.BatteryCharge = static_cast<float>(s.BatteryCharge + current * 8.0);
      if (i == 1) c.LoadSum = static_cast<float>(c.LoadSum + current);
    } else {
      s.BatteryCurrent = -c.LoadSum;
      if (s.BatteryCharge > 0.0f) s.BatteryCharge -= c.LoadSum;
    }
  }
}

void FlowAirValves() {
  for (const TAirPipe& pipe : Air.AirPipes) {
    TAirVolume& own = VolumeById(ValveVolumeId(pipe));
    const uint8_t admit = pipe.Id > 0 ? 1 : 0;  // the Active value that admits air
    if (pipe.Active == admit) {
      if (pipe.SourceVolume > 0 && (pipe.CockId == 0 || CockById(pipe.CockId).Position == 1)) {
        TransferAir(VolumeById(pipe.SourceVolume), own, 10.0);
      }
    } else {
      VentVolume(own, 10.0);
    }
  }
}

void StepLineVoltage() {
  const bool wireLive = ElementById(CatenaryElement).Potential == 1;
  for (TSection& s : Gear.Sections) {
    const bool fed = wireLive && ElementById(s.FeedElement).Potential == 1;
    s.LineVoltage = fed ? World.ContactVoltage * CircuitState.VoltageFactor : 0.0;
  }
}

}  // namespace

void ResetCircuitState() {
  CircuitState = TCircuitState{};
  Solver.Valid = false;  // a new netlist may have the same counts as the last one
}

void PrepareCircuits() {
  TSolver& s = Solver;
  const int32_t n = Circuit.Elements.Count();
  const int32_t links = Circuit.Links.Count();
  s.ElementCount = n;
  s.LinkCount = links;
  s.GroundId = Circuit.GroundId;
  const size_t nodes = static_cast<size_t>(n) + 1;
  s.Nodes.assign(nodes, TNode{});
  s.Partner.assign(nodes, 0);
  s.JumperMask.assign(nodes, 0);
  s.JumperCount = 0;
  s.CoilContacts.clear();
  s.ControlContacts.clear();
  for (int32_t i = 0; i <= n; ++i) {
    const TCircuitElement& e = Circuit.Elements[i];
    const int32_t partner = IndexOf(std::llabs(static_cast<int64_t>(e.Parent)));
    s.Partner[static_cast<size_t>(i)] = e.Parent <= 0 ? ~partner : partner;
    if (i == 0) continue;
    if (e.CloseCoil > 0 || e.OpenCoil > 0) {
      s.CoilContacts.push_back(i);
    }
    if (e.ControlId > 0) s.ControlContacts.push_back(i);
  }
  s.Rules.assign(static_cast<size_t>(links) + MaxJumpers, TRule{0, 0, rkNone});
  std::vector<int32_t> degree(nodes + 1, 0);
  for (int32_t k = 0; k < links; ++k) {
    const TCircuitLink& l = Circuit.Links[k + 1];
    TRule& r = s.Rules[static_cast<size_t>(k)];
    r.A = static_cast<uint16_t>(IndexOf(l.A));
    r.B = static_cast<uint16_t>(IndexOf(l.B));
    r.Kind = l.B == s.GroundId || l.Directed == 1 ? rkDirected : rkUndirected;
    ++degree[r.A];
    ++degree[r.B];
  }
  std::vector<int32_t> followers(nodes + 1, 0);
  for (size_t i = 0; i < nodes; ++i) {
    const int32_t p = s.Partner[i];
    ++followers[static_cast<size_t>(p < 0 ? ~p : p)];
  }
  s.FollowerStart.assign(nodes + 1, 0);
  for (size_t i = 0; i < nodes; ++i) s.FollowerStart[i + 1] = s.FollowerStart[i] + followers[i];
  s.Follower.assign(static_cast<size_t>(s.FollowerStart[nodes]), 0);
  std::vector<int32_t> next(s.FollowerStart.begin(), s.FollowerStart.end() - 1);
  for (size_t i = 0; i < nodes; ++i) {
    const int32_t p = s.Partner[i];
    s.Follower[static_cast<size_t>(next[static_cast<size_t>(p < 0 ? ~p : p)]++)] = static_cast<uint16_t>(i);
  }
  s.Pending.assign((nodes + 63) / 64, 0);
  s.LastValid = false;
  s.AdjStart.assign(nodes + 1, 0);
  for (size_t i = 0; i < nodes; ++i) s.AdjStart[i + 1] = s.AdjStart[i] + degree[i];
  s.Adj.assign(static_cast<size_t>(s.AdjStart[nodes]), 0);
  std::vector<int32_t> fill(s.AdjStart.begin(), s.AdjStart.end() - 1);
  for (int32_t k = 0; k < links; ++k) {
    const TRule& r = s.Rules[static_cast<size_t>(k)];
    s.Adj[static_cast<size_t>(fill[r.A]++)] = static_cast<uint16_t>(k);
    s.Adj[static_cast<size_t>(fill[r.B]++)] = static_cast<uint16_t>(k);
  }
  const size_t words = (s.Rules.size() + 63) / 64;
  s.Dirty.assign(words, 0);
  s.Summary.assign((words + 63) / 64, 0);
  s.Valid = true;
}

void StepCircuits() {
  Stages.CircuitsReady.store(0, std::memory_order_release);
  LocoStepApparatus();
  LocoStepPneumatics();
  PropagateBrakeWave();
  ApplyTroubles();
  DriveIndicatorContacts();
  ClearCircuitState();
  SeedSources();
  if (SolverStale()) PrepareCircuits();
  SweepElementsAndRanges();
  StepCoilContacts();
  DriveControlContacts();
  StepAirValves();
  StepPressureSwitches();
  DriveIndicatorContacts();
  ReceiverPowerCheck();
  StepBatteries();
  FlowAirValves();
  StepLineVoltage();
  StepBreakers();
  Stages.CircuitsReady.store(1, std::memory_order_release);
}

int64_t CircuitSweepCount() { return Solver.Sweeps; }

void PropagateLinks() {
  const int32_t count = static_cast<int16_t>(Circuit.Links.Count());
  for (int32_t k = 1; k <= count; ++k) {
    const TCircuitLink& l = Circuit.Links[k];
    TCircuitElement& a = ElementById(l.A);
    TCircuitElement& b = ElementById(l.B);
    if (l.B == Circuit.GroundId || l.Directed == 1) {
      DirectedLinkRule(a, b);
    } else {
      UndirectedLinkRule(a, b);
    }
  }
}

void PropagateJumpers() {
  for (int32_t j = 1; j <= Cab.Jumpers.Count(); ++j) {
    const TJumper& jumper = Cab.Jumpers[j];
    const int32_t from = Cab.Terminals[jumper.FromTerminal].WireId;
    const int32_t to = Cab.Terminals[jumper.ToTerminal].WireId;
    TCircuitElement& f = ElementById(from);
    TCircuitElement& t = ElementById(to);
    if (to == Circuit.GroundId) {
      DirectedLinkRule(f, t);
    } else if (from == Circuit.GroundId) {
      DirectedLinkRule(t, f);
    } else if (ElementExists(from) && ElementExists(to)) {
      UndirectedLinkRule(f, t);
      UndirectedLinkRule(t, f);
    }
  }
}
