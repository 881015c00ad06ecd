#include "core/circuit_solver.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <vector>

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
#include "devices/sound.h"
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

struct TNode {
  uint8_t Pot;
  uint8_t Rs;
  uint8_t Closed;
  uint8_t Load;
};

enum TJumperRule : uint8_t { jrNone, jrDirected, jrUndirected };

struct TSolver {
  bool Valid = false;
  int32_t ElementCount = -1;
  int32_t LinkCount = -1;
  int32_t GroundId = 0;

  // Per element index 0..ElementCount (0 the zero record).
  std::vector<TNode> Nodes;
  std::vector<int32_t> Partner;  // the parent's index, or the sensed element's for a sensor
  std::vector<uint8_t> Sensor;   // Parent <= 0
  std::vector<int32_t> AdjStart;  // links touching an element: Adj[AdjStart[i] .. AdjStart[i+1])
  std::vector<int32_t> Adj;
  std::vector<uint32_t> JumperMask;  // bit j: jumper j touches the element

  // Links 0..LinkCount-1.
  std::vector<int32_t> LinkA;
  std::vector<int32_t> LinkB;
  std::vector<uint8_t> LinkDirected;

  // Jumpers of this solve.
  std::array<int32_t, MaxJumpers> JumperA{};
  std::array<int32_t, MaxJumpers> JumperB{};
  std::array<TJumperRule, MaxJumpers> JumperRule{};
  int32_t JumperCount = 0;

  // Dirty bits: links first, then the jumpers.
  std::vector<uint64_t> Dirty;

  void Touch(int32_t i) {
    for (int32_t k = AdjStart[i], end = AdjStart[i + 1]; k < end; ++k) {
      const int32_t l = Adj[k];
      Dirty[static_cast<size_t>(l) >> 6] |= uint64_t{1} << (l & 63);
    }
    for (uint32_t m = JumperMask[i]; m != 0; m &= m - 1) {
      const int32_t l = LinkCount + std::countr_zero(m);
      Dirty[static_cast<size_t>(l) >> 6] |= uint64_t{1} << (l & 63);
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
    if (Nodes[b].Pot < Nodes[a].Pot && Nodes[a].Closed == 1 && Nodes[b].Closed == 1) {
      SetPot(b, Nodes[a].Pot);
    }
    if (Nodes[b].Rs == rsReturn && Nodes[a].Pot == 1) {
      SetRs(a, Nodes[a].Closed == 1 ? static_cast<uint8_t>(2 - Nodes[a].Load) : 0);
    }
    if (Nodes[a].Rs == rsReturn && Nodes[b].Pot == 1) {
      SetRs(b, Nodes[b].Closed == 1 ? static_cast<uint8_t>(2 - Nodes[b].Load) : 0);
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

  void Evaluate(int32_t k) {
    if (k < LinkCount) {
      if (LinkDirected[k]) {
        Directed(LinkA[k], LinkB[k]);
      } else {
        Undirected(LinkA[k], LinkB[k]);
      }
      return;
    }
    const int32_t j = k - LinkCount;
    if (j >= JumperCount) return;
    switch (JumperRule[j]) {
      case jrDirected:
        Directed(JumperA[j], JumperB[j]);
        break;
      case jrUndirected:
        Undirected(JumperA[j], JumperB[j]);
        Undirected(JumperB[j], JumperA[j]);
        break;
      case jrNone:
        break;
    }
  }

  // One link pass and one jumper pass.
  void Pass() {
    const size_t words = Dirty.size();
    for (size_t w = 0; w < words; ++w) {
      uint64_t ahead = ~uint64_t{0};
      for (;;) {
        const uint64_t m = Dirty[w] & ahead;
        if (m == 0) break;
        const int b = std::countr_zero(m);
        Dirty[w] &= ~(uint64_t{1} << b);
        ahead = b == 63 ? 0 : ~uint64_t{0} << (b + 1);
        Evaluate(static_cast<int32_t>(w * 64 + static_cast<size_t>(b)));
      }
    }
  }

  void Visit(int32_t e) {
    const int32_t p = Partner[e];
    if (Sensor[e]) {
      if (Nodes[p].Rs == rsReturn && Nodes[p].Pot == 1) {
        SetPot(e, 1);
        SetRs(e, rsLoad);
        SetClosed(e, 1);
      } else {
        SetClosed(e, 0);
      }
      return;
    }
    if (Nodes[p].Closed == 1 && Nodes[e].Closed == 1) {
      const uint8_t higher = std::max(Nodes[p].Pot, Nodes[e].Pot);
      SetPot(p, higher);
      SetPot(e, higher);
      if (Nodes[e].Rs == rsReturn && Nodes[p].Pot == 1) SetRs(p, 2 - Nodes[p].Load);
      if (Nodes[p].Rs == rsReturn && Nodes[e].Pot == 1) SetRs(e, 2 - Nodes[e].Load);
    }
    Pass();
  }

  int32_t RangeIndex(int32_t i) const { return i >= 1 && i <= ElementCount ? i : 0; }
};

TSolver Solver;

int32_t IndexOf(int64_t Id) { return Circuit.ElementIndex[Id]; }

// Jumper ends of this solve, and which elements each jumper touches.
void PlanJumpers() {
  TSolver& s = Solver;
  for (int32_t j = 0; j < s.JumperCount; ++j) {
    s.JumperMask[static_cast<size_t>(s.JumperA[j])] = 0;
    s.JumperMask[static_cast<size_t>(s.JumperB[j])] = 0;
  }
  s.JumperCount = std::min(Cab.Jumpers.Count(), MaxJumpers);
  for (int32_t j = 0; j < s.JumperCount; ++j) {
    const TJumper& jumper = Cab.Jumpers[j + 1];
    const int32_t from = Cab.Terminals[jumper.FromTerminal].WireId;
    const int32_t to = Cab.Terminals[jumper.ToTerminal].WireId;
    const int32_t f = IndexOf(from);
    const int32_t t = IndexOf(to);
    // A jumper end on a wire the netlist lacks connects nothing, also when the other end is the
    // return, so a missing wire never reaches the zero record.
    const bool toGround = to == s.GroundId, fromGround = !toGround && from == s.GroundId;
    if ((toGround && f <= 0) || (fromGround && t <= 0) || (!toGround && !fromGround && (f <= 0 || t <= 0))) {
      s.JumperRule[j] = jrNone;
      s.JumperA[j] = 0;
      s.JumperB[j] = 0;
    } else if (toGround) {
      s.JumperRule[j] = jrDirected;
      s.JumperA[j] = f;
      s.JumperB[j] = t;
    } else if (fromGround) {
      s.JumperRule[j] = jrDirected;
      s.JumperA[j] = t;
      s.JumperB[j] = f;
    } else {
      s.JumperRule[j] = jrUndirected;
      s.JumperA[j] = f;
      s.JumperB[j] = t;
    }
    if (s.JumperRule[j] != jrNone) {
      s.JumperMask[static_cast<size_t>(s.JumperA[j])] |= uint32_t{1} << j;
      s.JumperMask[static_cast<size_t>(s.JumperB[j])] |= uint32_t{1} << j;
    }
  }
}

bool SolverStale() {
  return !Solver.Valid || Solver.ElementCount != Circuit.Elements.Count() ||
         Solver.LinkCount != Circuit.Links.Count() || Solver.GroundId != Circuit.GroundId;
}

void SweepElementsAndRanges() {
  TSolver& s = Solver;
  const int32_t n = s.ElementCount;
  for (int32_t i = 0; i <= n; ++i) {
    const TCircuitElement& e = Circuit.Elements[i];
    s.Nodes[static_cast<size_t>(i)] = {e.Potential, e.ReturnState, e.Closed, HasLoad(e)};
  }
  PlanJumpers();
  std::fill(s.Dirty.begin(), s.Dirty.end(), ~uint64_t{0});

  for (int round = 0; round < 2; ++round) {
    for (int32_t i = 1; i <= n; ++i) s.Visit(i);
    for (int32_t i = n; i >= 1; --i) s.Visit(i);
  }
  for (const TElementRange& r : Circuit.Ranges) {
    for (int32_t i = r.First; i <= r.Last; ++i) s.Visit(s.RangeIndex(i));
    for (int32_t i = r.Last; i >= r.First; --i) s.Visit(s.RangeIndex(i));
  }

  for (int32_t i = 0; i <= n; ++i) {
    TCircuitElement& e = Circuit.Elements[i];
    const TNode& node = s.Nodes[static_cast<size_t>(i)];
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
  const int32_t cars = std::min(Cfg.WagonsAmount, MaxWagons);
  if (Cfg.WagonsAmount > 2) {
    if (c.BrakeWave > Cfg.WagonsAmount) c.BrakeWave = 2.0f;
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

void StepCoilContacts() {
  for (TCircuitElement& e : Circuit.Elements) {
    if (e.CloseCoil > 0) FollowCoil(e, e.CloseCoil, 0);
    if (e.OpenCoil > 0) FollowCoil(e, e.OpenCoil, 1);
  }
}

void DriveControlContacts() {
  for (TCircuitElement& e : Circuit.Elements) {
    if (e.ControlId <= 0) continue;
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
  s.Sensor.assign(nodes, 0);
  s.JumperMask.assign(nodes, 0);
  s.JumperCount = 0;
  for (int32_t i = 0; i <= n; ++i) {
    const TCircuitElement& e = Circuit.Elements[i];
    s.Sensor[static_cast<size_t>(i)] = e.Parent <= 0;
    s.Partner[static_cast<size_t>(i)] = IndexOf(std::llabs(static_cast<int64_t>(e.Parent)));
  }
  s.LinkA.resize(static_cast<size_t>(links));
  s.LinkB.resize(static_cast<size_t>(links));
  s.LinkDirected.resize(static_cast<size_t>(links));
  std::vector<int32_t> degree(nodes + 1, 0);
  for (int32_t k = 0; k < links; ++k) {
    const TCircuitLink& l = Circuit.Links[k + 1];
    s.LinkA[static_cast<size_t>(k)] = IndexOf(l.A);
    s.LinkB[static_cast<size_t>(k)] = IndexOf(l.B);
    s.LinkDirected[static_cast<size_t>(k)] = l.B == s.GroundId || l.Directed == 1;
    ++degree[static_cast<size_t>(s.LinkA[static_cast<size_t>(k)])];
    ++degree[static_cast<size_t>(s.LinkB[static_cast<size_t>(k)])];
  }
  s.AdjStart.assign(nodes + 1, 0);
  for (size_t i = 0; i < nodes; ++i) s.AdjStart[i + 1] = s.AdjStart[i] + degree[i];
  s.Adj.assign(static_cast<size_t>(s.AdjStart[nodes]), 0);
  std::vector<int32_t> fill(s.AdjStart.begin(), s.AdjStart.end() - 1);
  for (int32_t k = 0; k < links; ++k) {
    s.Adj[static_cast<size_t>(fill[static_cast<size_t>(s.LinkA[static_cast<size_t>(k)])]++)] = k;
    s.Adj[static_cast<size_t>(fill[static_cast<size_t>(s.LinkB[static_cast<size_t>(k)])]++)] = k;
  }
  s.Dirty.assign((static_cast<size_t>(links) + MaxJumpers + 63) / 64, 0);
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
