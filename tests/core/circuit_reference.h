// The circuit solver written the plain way, as the solve is described: every id looked up every
// time, every visit of an element with a parent followed by a full pass over all links and all
// jumpers. Slow, and obviously faithful; the real solver must leave exactly the same tables.
// Shared by the tests and the benchmark.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "core/air.h"
#include "core/breakers.h"
#include "core/circuit_solver.h"
#include "core/loco_hooks.h"
#include "core/model_tables.h"
#include "base/pascal.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "app/sim_thread.h"
#include "core/train_state.h"
#include "devices/sound.h"
#include "core/world_state.h"

namespace reference {

// One solve works through the global tables in a fixed order: forced contacts, the load total, a
// clear, the sources, the sweeps, then contacts, valves, batteries and line voltage. The sweeps
// call Visit, which joins an element to its parent and then spreads state over links and jumpers
// through Directed and Undirected. Potential 1 means live; ReturnState 2 means a return with no
// load in the way, 1 a load or a source. Coils, controls and pressure switches move contacts after
// the sweeps, so those moves reach the potentials in the next solve.
inline TCircuitElement& E(int64_t Id) { return Circuit.Elements[Circuit.ElementIndex[Id]]; }
inline uint8_t Load(const TCircuitElement& X) { return X.LoadWeight != 0; }

// Potential passes from A to B only, while the return state can pass either way. A live end that
// receives a return gets 2 without a load and 1 with one, so a consumer stops the 2 from
// spreading. If that end is open it is set to 0, where Undirected would leave it untouched.
inline void Directed(TCircuitElement& A, TCircuitElement& B) {
  if (B.Potential < A.Potential && A.Closed == 1 && B.Closed == 1) B.Potential = A.Potential;
  if (B.ReturnState == 2 && A.Potential == 1) A.ReturnState = A.Closed == 1 ? 2 - Load(A) : 0;
  if (A.ReturnState == 2 && B.Potential == 1) B.ReturnState = B.Closed == 1 ? 2 - Load(B) : 0;
}

inline void Undirected(TCircuitElement& A, TCircuitElement& B) {
  if (A.Closed == 1 && B.Closed == 1) {
    if (A.Potential < B.Potential) A.Potential = B.Potential;
    if (B.Potential < A.Potential) B.Potential = A.Potential;
    if (B.ReturnState == 2 && A.Potential == 1) A.ReturnState = 2 - Load(A);
    if (A.ReturnState == 2 && B.Potential == 1) B.ReturnState = 2 - Load(B);
  }
}

inline void Links() {
  const int16_t count = static_cast<int16_t>(Circuit.Links.Count());
  for (int32_t k = 1; k <= count; ++k) {
    const TCircuitLink& l = Circuit.Links[k];
    if (l.B == Circuit.GroundId || l.Directed == 1) {
      Directed(E(l.A), E(l.B));
    } else {
      Undirected(E(l.A), E(l.B));
    }
  }
}

inline void Jumpers() {
  for (int32_t j = 1; j <= Cab.Jumpers.Count(); ++j) {
    const int32_t f = Cab.Terminals[Cab.Jumpers[j].FromTerminal].WireId;
    const int32_t t = Cab.Terminals[Cab.Jumpers[j].ToTerminal].WireId;
    // An end on a wire the netlist lacks connects nothing (the return end may be the zero record).
    if (t == Circuit.GroundId) {
      if (Circuit.ElementIndex[f] > 0) Directed(E(f), E(t));
    } else if (f == Circuit.GroundId) {
      if (Circuit.ElementIndex[t] > 0) Directed(E(t), E(f));
    } else if (Circuit.ElementIndex[f] > 0 && Circuit.ElementIndex[t] > 0) {
      Undirected(E(f), E(t));
      // The reversed call can change the result. With both ends live and closed, f loaded at
      // ReturnState 2 and t unloaded at 0, the first call raises t to 2 and this one lowers f to
      // 1.
      Undirected(E(t), E(f));
    }
  }
}

inline void Visit(int32_t Index) {
  TCircuitElement& e = Circuit.Elements[Index];
  if (e.Parent > 0) {
    TCircuitElement& p = E(e.Parent);
    if (p.Closed == 1 && e.Closed == 1) {
      if (p.Potential < e.Potential) p.Potential = e.Potential;
      if (e.Potential < p.Potential) e.Potential = p.Potential;
      if (e.ReturnState == 2 && p.Potential == 1) p.ReturnState = Load(p) ? 1 : 2;
      if (p.ReturnState == 2 && e.Potential == 1) e.ReturnState = Load(e) ? 1 : 2;
    }
    Links();
    Jumpers();
  } else {
    // A Parent of zero or below makes the element a current sensor on the element with the
    // absolute id. With -999 it closes, live, only while 999 is live at ReturnState 2; otherwise
    // it opens.
    TCircuitElement& s = E(std::llabs(static_cast<int64_t>(e.Parent)));
    if (s.ReturnState == 2 && s.Potential == 1) {
      e.Potential = 1;
      e.ReturnState = 1;
      e.Closed = 1;
    } else {
      e.Closed = 0;
    }
  }
}

inline TRelayTimer& Relay(int32_t Coil) {
  // Coils above 100000 have no slot in the table and share this scratch timer. It is reset on each
  // call, so a countdown written to it does not last.
  static TRelayTimer none;
  none = TRelayTimer{};
  return Coil <= 100000 ? Circuit.RelayTable[Coil] : none;
}

inline void Indicators() {
  for (int32_t i = 1; i <= Cab.Indicators.Count(); ++i) {
    const TIndicator& ind = Cab.Indicators[i];
    if (ind.UserState == 1) E(ind.ElementId).Closed = 1 - ind.Inverted;
    if (ind.UserState == 2) E(ind.ElementId).Closed = ind.Inverted;
  }
}

inline void StepCircuits() {
  TCircuitState& c = CircuitState;
  const int32_t n = Circuit.Elements.Count();
  Stages.CircuitsReady.store(0, std::memory_order_release);
  LocoStepApparatus();
  LocoStepPneumatics();

  // Brake wave.
  const float cylinder = Air.TrainAirDistributor.BrakeCylinder.Pressure;
  if (RunValues.WagonsAmount > 2) {
    if (c.BrakeWave > RunValues.WagonsAmount) c.BrakeWave = 2.0f;
    c.WagonBrakePressures[1] = cylinder;
    // Each solve copies one car's pressure from the car before it. At rate 0.5, waves of 2.0 and
    // 2.5 both copy car 1 to car 2, and 3.0 copies car 2 to car 3. Past the last car the wave
    // restarts at 2.
    c.WagonBrakePressures[Trunc(c.BrakeWave)] = c.WagonBrakePressures[Trunc(c.BrakeWave - 1)];
    c.BrakeWave += c.BrakeWaveRate;
  } else {
    for (int32_t i = 1; i <= RunValues.WagonsAmount; ++i) c.WagonBrakePressures[i] = cylinder;
  }

  // Troubles.
  for (const TTrouble& t : Faults.Troubles.Snapshot()) {
    if (t.Delay > 0) continue;
    if (t.Kind == tkBreak) E(t.Id).Closed = 0;
    if (t.Kind == tkShort) E(t.Id).Closed = 1;
    // The 2 keeps an earthed consumer out of the load total below, which counts only 1. The clear
    // then wipes it, so it is set again among the sources.
    if (t.Kind == tkEarth) E(t.Id).ReturnState = 2;
    if (t.Kind == tkLeak) VentVolume(Air.AirVolumes[Air.VolumeIndex[t.Id]], 30.0);
  }
  Indicators();

  // Clear.
  c.LoadSum = 0;
  for (int32_t i = 1; i <= n; ++i) {
    TCircuitElement& e = Circuit.Elements[i];
    if (e.ReturnState == 1 && e.LoadWeight != 0) c.LoadSum += e.LoadWeight;
  }
  for (int32_t i = 1; i <= n; ++i) {
    Circuit.Elements[i].Potential = 0;
    Circuit.Elements[i].ReturnState = 0;
  }
  if (c.LoadSumDivisor > 0) c.LoadSum = c.LoadSum / c.LoadSumDivisor;
  if (c.LoadSum > 150) c.LoadSum = 150;

  // Sources.
  // Track 1's entry is used on either track.
  if (World.Track1[Train.TrackPos].CatenaryType > 0 && World.ContactVoltage > 1.0) {
    E(100).Potential = 1;
    E(100).ReturnState = 1;
  }
  for (const TTrouble& t : Faults.Troubles.Snapshot()) {
    if (t.Delay <= 0 && t.Kind == tkEarth) E(t.Id).ReturnState = 2;
  }
  for (int32_t i = 1; i <= Gear.Sections.Count(); ++i) {
    TSection& s = Gear.Sections[i];
    s.BatteryVoltage = 56.0 * s.BatteryCharge / s.BatteryCapacity;
    // Random(25) gives 0 to 24, so a battery above 25 V always feeds, one at 1 V never does, and
    // one at 13 V feeds on 12 draws of 25. The sag below comes after the draw and does not affect
    // it.
    if (Random(25) + s.BatteryVoltage > 25) {
      E(s.BatteryElement).Potential = 1;
      E(s.BatteryElement).ReturnState = 1;
    }
    if (s.BatteryCurrent < 0) s.BatteryVoltage += s.BatteryCurrent / 5;
  }
  E(Circuit.GroundId).ReturnState = 2;

  // Sweeps.
  for (int round = 0; round < 2; ++round) {
    for (int32_t i = 1; i <= n; ++i) Visit(i);
    for (int32_t i = n; i >= 1; --i) Visit(i);
  }
  for (int32_t k = 1; k <= Circuit.Ranges.Count(); ++k) {
    const TElementRange& r = Circuit.Ranges[k];
    for (int32_t i = r.First; i <= r.Last; ++i) Visit(i);
    for (int32_t i = r.Last; i >= r.First; --i) Visit(i);
  }

  // Coil contacts.
  for (int32_t i = 1; i <= n; ++i) {
    TCircuitElement& e = Circuit.Elements[i];
    if (e.CloseCoil > 0) {
      TRelayTimer& r = Relay(e.CloseCoil);
      if (E(e.CloseCoil).ReturnState >= 1) {
        if (e.Closed == 0 && e.ClickVolume > 0 && e.Manual == 0) PlayRelayClick(e.ClickVolume / 10.0);
        e.Closed = 1;
        if (r.Delay > r.Countdown) r.Countdown = r.Delay;
        if (r.Supply > 0 && E(r.Supply).Potential == 0) e.Closed = 0;
      } else {
        if (r.Supply > 0 && E(r.Supply).Potential == 0) r.Countdown = 0;
        // The timer belongs to the coil, so each released contact counts it down. With Delay 30
        // and two contacts, the later one brings it to 0 and opens in solve 15; the earlier one
        // finds it at 0 in solve 16.
        if (r.Countdown > 0) r.Countdown--;
        if (e.Closed == 1 && r.Countdown == 0 && e.ClickVolume > 0 && e.Manual == 0) PlayRelayClick(e.ClickVolume / 10.0);
        if (r.Countdown == 0) e.Closed = 0;
      }
    }
    // This runs after the closing coil, so on an element with both coils the opening coil has the
    // last word.
    if (e.OpenCoil > 0) {
      TRelayTimer& r = Relay(e.OpenCoil);
      if (E(e.OpenCoil).ReturnState >= 1) {
        if (e.Closed == 1 && e.ClickVolume > 0 && e.Manual == 0) PlayRelayClick(e.ClickVolume / 10.0);
        e.Closed = 0;
        if (r.Delay > r.Countdown) r.Countdown = r.Delay;
        if (r.Supply > 0 && E(r.Supply).Potential == 0) e.Closed = 1;
      } else {
        if (r.Supply > 0 && E(r.Supply).Potential == 0) r.Countdown = 0;
        if (r.Countdown > 0) r.Countdown--;
        if (e.Closed == 0 && r.Countdown == 0 && e.ClickVolume > 0 && e.Manual == 0) PlayRelayClick(e.ClickVolume / 10.0);
        if (r.Countdown == 0) e.Closed = 1;
      }
    }
  }

  // Controls.
  for (int32_t i = 1; i <= n; ++i) {
    TCircuitElement& e = Circuit.Elements[i];
    if (e.ControlId > 0) {
      const int8_t p = Cab.Switches[Cab.SwitchIndex[e.ControlId]].Position;
      e.Closed = (p >= -2 && p <= 9 && e.PositionMask[p] == 1) ? 1 : 0;
    }
  }

  // Valves, pressure switches, indicators.
  for (int32_t i = 1; i <= Air.AirPipes.Count(); ++i) {
    TAirPipe& v = Air.AirPipes[i];
    v.Active = (E(std::abs(v.Id)).ReturnState >= 1 || v.Manual == 1) ? 1 : 0;
  }
  for (int32_t i = 1; i <= Air.AirVolumes.Count(); ++i) {
    const TAirVolume& v = Air.AirVolumes[i];
    if (v.SwitchElement > 0) {
      // With limits 4.5 and 8.0 the contact is open at 4.4, closed at 5.0 and open again at 8.0.
      // An OffPressure of 0 sets no upper limit.
      E(v.SwitchElement).Closed = v.Pressure >= v.OnPressure ? 1 : 0;
      if (v.OffPressure > 0 && v.Pressure >= v.OffPressure) E(v.SwitchElement).Closed = 0;
    }
  }
  Indicators();

  // Receiver power.
  if (Random(10) + Gear.Sections[1].BatteryVoltage < 31 && Gear.Sections[1].BatteryCurrent < 0) {
    World.AlsnCode = 0;
  }

  // Batteries.
  for (int32_t i = 1; i <= Gear.Sections.Count(); ++i) {
    TSection& s = Gear.Sections[i];
    if (E(s.ChargerElement).Potential == 1) {
      if (s.BatteryCharge < s.BatteryCapacity) {
        s.BatteryCurrent = (s.BatteryCapacity - s.BatteryCharge) / 800.0;
      } else {
        s.BatteryCurrent = 0;
      }
      if (s.BatteryCurrent > 40) s.BatteryCurrent = 40;
      s.BatteryCharge = static_cast<float>(s.BatteryCharge + s.BatteryCurrent * 8);
      // Section 1's charging current joins the total here, so later sections without a live
      // charger discharge by it in this same solve.
      if (i == 1) c.LoadSum = static_cast<float>(c.LoadSum + s.BatteryCurrent);
    } else {
      s.BatteryCurrent = -c.LoadSum;
      if (s.BatteryCharge > 0) s.BatteryCharge -= c.LoadSum;
    }
  }

  // Valve air.
  for (int32_t i = 1; i <= Air.AirPipes.Count(); ++i) {
    const TAirPipe& v = Air.AirPipes[i];
    TAirVolume& own = Air.AirVolumes[Air.VolumeIndex[std::abs(v.Id)]];
    TAirVolume& source = Air.AirVolumes[Air.VolumeIndex[v.SourceVolume]];
    const bool cockOpen = v.CockId == 0 || Air.Cocks[Air.CockIndex[v.CockId]].Position == 1;
    // A positive id fills while active and vents otherwise; a negative id does the reverse. In the
    // filling state with a closed cock or no source, the valve neither fills nor vents.
    const uint8_t fills = v.Id > 0 ? 1 : 0;
    if (v.Active == fills && v.SourceVolume > 0 && cockOpen) TransferAir(source, own, 10.0);
    if (v.Active != fills) VentVolume(own, 10.0);
  }

  // Line voltage.
  for (int32_t i = 1; i <= Gear.Sections.Count(); ++i) {
    TSection& s = Gear.Sections[i];
    if (E(100).Potential == 1 && E(s.FeedElement).Potential == 1) {
      s.LineVoltage = World.ContactVoltage * c.VoltageFactor;
    } else {
      s.LineVoltage = 0;
    }
  }

  StepBreakers();
  Stages.CircuitsReady.store(1, std::memory_order_release);
}

}  // namespace reference
