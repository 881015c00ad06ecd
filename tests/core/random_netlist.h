// Random netlists shaped like the locomotives' own: a battery and the contact wire feeding trees of
// wires and contacts that end in coils and lamps, links across the trees and into the return node,
// contacts worked by coils (some with delays and supplies), by cab controls and by pressure
// switches, current sensors, element ranges swept again, air valves, indicators, jumpers and
// faults. Shared by the tests and the benchmark; registered through the real registries.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "core/circuit_solver.h"
#include "core/model_tables.h"
#include "base/settings.h"
#include "core/train_state.h"
#include "core/world_state.h"

// Puts the head of the train on a track segment with or without contact wire.
inline void SetWireUnderTrain(bool On) {
  if (World.Track1.Count() == 0) World.Track1.Append();
  Train.TrackPos = 1;
  World.Track1[1].CatenaryType = On ? 1 : 0;
}

// The knobs of a netlist's shape, in elements per thousand of the body.
struct TNetlistShape {
  int32_t RootsPerMille = 40;    // elements that start a tree of their own
  int32_t SensorsPerMille = 80;  // current sensors
  int32_t FeedsPerMille = 10;    // branches hung straight on a source (the wire or a battery)
  int32_t ClosedPercent = 80;    // contacts closed at the start
  int32_t LoadsPerMille = 180;   // consumers (coils and lamps)
  int32_t SecondBatteryPercent = 30;  // charge of the second section's battery: 30 % feeds on and off
  // Whether Build settles the relays: random coils and contacts make loops where a contact cuts
  // its own coil's current and the relay buzzes solve after solve, which a locomotive's netlist,
  // designed around its relays, does not do on a steady run.
  bool SettleRelays = false;
  // Whether the sections' battery chargers hang on the contact wire, as a locomotive's do through
  // its transformer or converter, or on a random element.
  bool ChargersOnWire = false;
};

// The default shape: long chains, few of them live, many roots and sensors.
inline constexpr TNetlistShape ChainShape{};
// Shaped like a locomotive's netlist: about 16 roots and 10 current sensors at the ChS8's size
// (1,452 elements), about half the elements live once solved, fewer and shorter dead branches.
// Both batteries charged, as on a locomotive in service. Its relays settle: Build solves until no
// contact moves any more, and a contact that keeps moving loses its coil.
inline constexpr TNetlistShape LocomotiveShape{11, 7, 25, 94, 150, 98, true, true};
// The same with relays left as generated: many of them buzz, so nearly every solve starts from
// changed contacts.
inline constexpr TNetlistShape BuzzingLocomotiveShape{11, 7, 25, 94, 150, 98, false, true};

struct TRandomNetlist {
  std::mt19937 Rng;
  TNetlistShape Shape = ChainShape;
  std::vector<int32_t> Ids;       // every element id, in registration order
  std::vector<int32_t> Coils;     // elements with load
  std::vector<int32_t> Controls;  // control ids
  std::vector<int32_t> Volumes;   // volume ids with pressure switches
  bool MoveJumpers = true;        // Perturb places and removes jumpers
  // Build appends the contact-wire element and puts a live wire under the train, as the tests
  // need; a whole run has its own route and its own wire element.
  bool OwnWire = true;

  explicit TRandomNetlist(uint32_t Seed, const TNetlistShape& Shape = ChainShape)
      : Rng(Seed), Shape(Shape) {}

  int32_t Pick(int32_t n) { return std::uniform_int_distribution<int32_t>(0, n - 1)(Rng); }
  bool Chance(int32_t Percent) { return Pick(100) < Percent; }
  int32_t AnyId() { return Ids[static_cast<size_t>(Pick(static_cast<int32_t>(Ids.size())))]; }
  // Mostly a recent element: real netlists hang their branches on what was just registered.
  int32_t RecentId() {
    const int32_t n = static_cast<int32_t>(Ids.size());
    return Ids[static_cast<size_t>(std::max(0, n - 1 - Pick(std::min(n, 12))))];
  }

  // Builds Elements elements (the contact wire's core element 100 comes on top), Links links and
  // Jumpers jumpers. Sections, switches, volumes, valves, indicators, ranges and faults are added
  // in proportion.
  void Build(int32_t Elements, int32_t Links, int32_t Jumpers) {
    Circuit.GroundId = 999;
    const int32_t controls = std::max(2, Elements / 60);
    for (int32_t c = 0; c < controls; ++c) {
      const int32_t id = 5000 + c;
      AddSwitch(id, static_cast<int8_t>(Pick(4)), 0, 5, 1, 0, 0, 1.0f);
      Controls.push_back(id);
    }
    // Sources: two batteries and a charger, as a two-section model has.
    AddCircuitElement(50, 50, 0, 1, 0, 0, 0, 0);
    AddCircuitElement(51, 51, 0, 1, 0, 0, 0, 0);
    Ids = {50, 51};
    int32_t next = 1000;
    const int32_t body = Elements - 3;  // the batteries and the return node
    for (int32_t i = 0; i < body; ++i) {
      const int32_t id = Chance(5) ? 200000 + next : next;  // some coils without relay entries
      next += 1 + Pick(9);
      int32_t parent = Pick(1000) < Shape.RootsPerMille ? id : RecentId();
      if (i % 97 == 13) parent = 100;  // a branch on the contact wire
      if (Pick(1000) < Shape.FeedsPerMille) parent = Chance(50) ? 100 : 50 + Pick(2);
      uint8_t load = 0;
      uint8_t closed = Chance(Shape.ClosedPercent) ? 1 : 0;
      int32_t closeCoil = 0, openCoil = 0, control = 0;
      // Kinds per thousand: loads, then 120 close-coil contacts, 60 open-coil contacts, 60
      // control contacts, then the sensors.
      const int32_t kind = Pick(1000);
      const int32_t loads = Shape.LoadsPerMille;
      if (kind < loads) {
        load = static_cast<uint8_t>(1 + Pick(20));
        closed = 1;
      } else if (kind < loads + 120 && !Coils.empty()) {
        closeCoil = Coils[static_cast<size_t>(Pick(static_cast<int32_t>(Coils.size())))];
      } else if (kind < loads + 180 && !Coils.empty()) {
        openCoil = Coils[static_cast<size_t>(Pick(static_cast<int32_t>(Coils.size())))];
      } else if (kind < loads + 240) {
        control = Controls[static_cast<size_t>(Pick(controls))];
      } else if (kind < loads + 240 + Shape.SensorsPerMille && Ids.size() > 3) {
        parent = -AnyId();  // a current sensor
      }
      if (kind >= loads && kind < loads + 180 && Coils.empty()) closed = 1;
      TCircuitElement& e = AddCircuitElement(id, parent, load, closed, closeCoil, openCoil,
                                             static_cast<uint8_t>(Pick(3)), control);
      if (control > 0) {
        for (int32_t p = -2; p <= 9; ++p) e.PositionMask[p] = Chance(40) ? 1 : 0;
      }
      if (load > 0) {
        Coils.push_back(id);
        if (id <= MaxRelayCoilId && Chance(30)) {
          SetRelayTimer(id, static_cast<int8_t>(Pick(8)), Chance(30) ? AnyId() : 0);
        }
      }
      Ids.push_back(id);
      if (i == body / 3) AddElementRange(static_cast<int16_t>(Circuit.Elements.Count() - 40),
                                         static_cast<int16_t>(Circuit.Elements.Count()));
    }
    // The return node hangs on the last consumer, as the netlists end.
    AddCircuitElement(999, Coils.empty() ? 50 : Coils.back(), 0, 1, 0, 0, 0, 0);
    Ids.push_back(999);
    AddElementRange(static_cast<int16_t>(Circuit.Elements.Count() / 2),
                    static_cast<int16_t>(Circuit.Elements.Count() / 2 + 60));
    AddElementRange(0, 3);  // a range reaching the zero record

    for (int32_t k = 0; k < Links; ++k) {
      const int32_t a = Chance(2) ? 777777 : AnyId();  // a few unregistered ends
      const int32_t kind = Pick(100);
      if (kind < 30 && !Coils.empty()) {
        AddCircuitLink(Coils[static_cast<size_t>(Pick(static_cast<int32_t>(Coils.size())))], 999, 0);
      } else {
        AddCircuitLink(a, AnyId(), kind < 45 ? 1 : 0);
      }
    }

    // Two sections with their batteries, chargers and main switches.
    for (int32_t s = 0; s < 2; ++s) {
      const int32_t feed = AnyId();
      const int32_t charger = Shape.ChargersOnWire ? CatenaryElement : AnyId();
      TSection& section = AddSection(2, feed, 50 + s, charger, 5'760'000, 0, 0);
      section.BatteryCharge =
          0.98f * 5'760'000.0f * (s == 0 ? 1.0f : static_cast<float>(Shape.SecondBatteryPercent) / 100.0f);
    }

    // Pressure switches and valves.
    for (int32_t v = 0; v < std::max(2, Elements / 100); ++v) {
      TAirVolume& volume = AddAirVolume(7000 + v, 20.0f, static_cast<float>(Pick(10)));
      volume.SwitchElement = AnyId();
      volume.OnPressure = static_cast<float>(Pick(8));
      volume.OffPressure = Chance(50) ? static_cast<float>(4 + Pick(6)) : 0.0f;
      Volumes.push_back(7000 + v);
    }
    AddAirVolume(8, 1000.0f, 9.0f);
    AddCock(1, 0, 0, 1, 0, 1, 1.0, 1);
    AddCock(2, 0, 0, 0, 0, 1, 1.0, 1);
    for (int32_t v = 0; v < std::max(2, Elements / 150) && !Coils.empty(); ++v) {
      const int32_t coil = Coils[static_cast<size_t>(Pick(static_cast<int32_t>(Coils.size())))];
      AddAirPipe(Chance(30) ? -coil : coil, 8, Pick(3), 1, 0, 0, 0, 1.0);
    }

    // Indicators the user may force.
    for (int32_t k = 0; k < std::max(2, Elements / 120); ++k) {
      TIndicator& ind = AddIndicator(Chance(30) ? -AnyId() : AnyId(), 1, 1, 1, 0, 0, 0, 1.0f);
      ind.UserState = static_cast<uint8_t>(Pick(3));
    }

    // Terminals on wires and the ground, and the jumpers between them.
    const int32_t terminals = std::max(4, Jumpers * 2);
    for (int32_t t = 0; t < terminals; ++t) {
      AddTerminal(0, 0, t % 11 == 0 ? 999 : (Chance(3) ? 888888 : AnyId()), 1, 5);
    }
    for (int32_t j = 0; j < Jumpers; ++j) {
      AddJumper(1 + Pick(terminals), j % 13 == 12 ? 0 : 1 + Pick(terminals), 1);
    }

    // Faults: a break, a short, an earth fault and a leak, one of them not yet acting.
    AddTrouble(AnyId(), tkBreak, 0);
    AddTrouble(AnyId(), tkShort, 0);
    AddTrouble(AnyId(), tkEarth, 0);
    AddTrouble(AnyId(), tkShort, 30);
    AddTrouble(Volumes.front(), tkLeak, 0);

    if (OwnWire) {
      // What the initialisation appends after the load hook.
      AddCircuitElement(100, 100, 0, 1, 0, 0, 0, 0);
      SetWireUnderTrain(true);
      World.ContactVoltage = 25.0;
    }
    if (Shape.SettleRelays) SettleRelays();
  }

  // Solves until the relay contacts stop moving, from the built state and from states the driver's
  // moves lead to (more of them in a larger netlist, which has more relay loops): a round of solves long enough for the longest relay delay, then a
  // watched round; each contact that moved in the watched round keeps the state it has and loses
  // its coils. A state is done when a watched round sees nothing move.
  void SettleRelays() {
    std::vector<int32_t> contacts;
    for (int32_t i = 1; i <= Circuit.Elements.Count(); ++i) {
      const TCircuitElement& e = Circuit.Elements[i];
      if (e.CloseCoil > 0 || e.OpenCoil > 0) contacts.push_back(i);
    }
    std::vector<uint8_t> last(contacts.size());
    std::vector<bool> moved(contacts.size());
    for (int32_t state = 0; state < 12 + Circuit.Elements.Count() / 100; ++state) {
      if (state > 0) MoveContacts();
      for (int32_t round = 0; round < 10; ++round) {
        for (int32_t solve = 0; solve < 16; ++solve) StepCircuits();
        for (size_t k = 0; k < contacts.size(); ++k) {
          last[k] = Circuit.Elements[contacts[k]].Closed;
          moved[k] = false;
        }
        for (int32_t solve = 0; solve < 16; ++solve) {
          StepCircuits();
          for (size_t k = 0; k < contacts.size(); ++k) {
            const uint8_t now = Circuit.Elements[contacts[k]].Closed;
            if (now != last[k]) moved[k] = true;
            last[k] = now;
          }
        }
        bool any = false;
        for (size_t k = 0; k < contacts.size(); ++k) {
          if (!moved[k]) continue;
          TCircuitElement& e = Circuit.Elements[contacts[k]];
          e.CloseCoil = 0;
          e.OpenCoil = 0;
          any = true;
        }
        if (!any) break;
      }
    }
  }

  // Share of the elements that are live (after a solve).
  static double LiveShare() {
    int32_t live = 0;
    for (const TCircuitElement& e : Circuit.Elements) live += e.Potential == 1 ? 1 : 0;
    return Circuit.Elements.Count() > 0 ? static_cast<double>(live) / Circuit.Elements.Count() : 0.0;
  }
  // Roots and current sensors of the netlist.
  static int32_t RootCount() {
    int32_t n = 0;
    for (const TCircuitElement& e : Circuit.Elements) n += e.Parent == e.Id ? 1 : 0;
    return n;
  }
  static int32_t SensorCount() {
    int32_t n = 0;
    for (const TCircuitElement& e : Circuit.Elements) n += e.Parent <= 0 ? 1 : 0;
    return n;
  }

  // Between two solves, what the driver, the models and the instructor change.
  void Perturb() {
    MoveContacts();
    VolumeById(Volumes[static_cast<size_t>(Pick(static_cast<int32_t>(Volumes.size())))])
        .Pressure = static_cast<float>(Pick(10));
    if (Cab.Indicators.Count() > 0) {
      Cab.Indicators[1 + Pick(Cab.Indicators.Count())].UserState = static_cast<uint8_t>(Pick(3));
    }
    if (MoveJumpers && Chance(30) && Cab.Jumpers.Count() > 0) RemoveLastJumper();
    if (MoveJumpers && Chance(30) && Cab.Terminals.Count() > 0) {
      AddJumper(1 + Pick(Cab.Terminals.Count()), 1 + Pick(Cab.Terminals.Count()), 1);
    }
    SetWireUnderTrain(Chance(90));
  }
  // The driver's part of it: three controls moved, four contacts flipped.
  void MoveContacts() {
    for (int32_t k = 0; k < 3; ++k) {
      SwitchById(Controls[static_cast<size_t>(Pick(static_cast<int32_t>(Controls.size())))])
          .Position = static_cast<int8_t>(Pick(12) - 2);
    }
    for (int32_t k = 0; k < 4; ++k) {
      TCircuitElement& e = ElementById(AnyId());
      e.Closed = static_cast<uint8_t>(1 - e.Closed);
    }
  }
};
