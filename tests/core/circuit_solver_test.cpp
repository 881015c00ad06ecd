#include "core/circuit_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/run_values.h"
#include "circuit_reference.h"
#include "circuit_snapshot.h"
#include "physics_fixture.h"
#include "random_netlist.h"

namespace {

// 101 (on the contact wire, closed) -> 102 (a consumer of weight 5) -> 999 (the return node).
class Chain : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    Circuit.GroundId = 999;
    AddCircuitElement(101, 100, 0, 1, 0, 0, 0, 0);
    AddCircuitElement(102, 101, 5, 1, 0, 0, 0, 0);
    AddCircuitElement(999, 102, 0, 1, 0, 0, 0, 0);
  }
  // What the initialisation appends after the load hook, with a live contact wire.
  static void AppendContactWire() {
    AddCircuitElement(CatenaryElement, CatenaryElement, 0, 1, 0, 0, 0, 0);
    SetWireUnderTrain(1);
    World.ContactVoltage = 25.0;
  }
  static TCircuitElement& E(int32_t Id) { return ElementById(Id); }
};

TEST_F(Chain, PotentialSpreadsEverywhereAndTheReturnStopsAtTheConsumer) {
  AppendContactWire();
  StepCircuits();
  const struct {
    int32_t Id;
    uint8_t Potential, ReturnState;
  } expected[] = {{101, 1, rsNone}, {102, 1, rsLoad}, {999, 1, rsReturn}, {100, 1, rsLoad}};
  for (const auto& x : expected) {
    EXPECT_EQ(E(x.Id).Potential, x.Potential) << x.Id;
    EXPECT_EQ(E(x.Id).ReturnState, x.ReturnState) << x.Id;
  }
  EXPECT_EQ(CircuitState.LoadSum, 0.0f);
  StepCircuits();
  EXPECT_EQ(CircuitState.LoadSum, 5.0f);  // the consumers of the previous solve
  EXPECT_EQ(Stages.CircuitsReady.load(), 1);
}

TEST_F(Chain, OpeningAContactTakesThePotentialAwayDownstream) {
  AppendContactWire();
  StepCircuits();
  E(101).Closed = 0;
  StepCircuits();
  EXPECT_EQ(E(102).Potential, 0);
  EXPECT_EQ(E(999).Potential, 0);
  EXPECT_EQ(E(999).ReturnState, rsReturn);
  EXPECT_EQ(E(102).ReturnState, rsNone);
}

TEST_F(Chain, ACurrentSensorClosesWhileCurrentFlows) {
  AddCircuitElement(103, -999, 0, 0, 0, 0, 0, 0);
  AppendContactWire();
  StepCircuits();
  EXPECT_EQ(E(103).Closed, 1);
  EXPECT_EQ(E(103).Potential, 1);
  EXPECT_EQ(E(103).ReturnState, rsLoad);
  SetWireUnderTrain(0);
  StepCircuits();
  EXPECT_EQ(E(103).Closed, 0);
  EXPECT_EQ(E(103).Potential, 0);
}

TEST_F(Chain, ALinkIntoTheReturnGivesAnOpenLiveEndNoReturn) {
  // A live end that is open: a battery (seeded live whatever its contact) linked to the return.
  for (uint8_t closed : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(int(closed));
    ResetModelTables();
    ResetCircuitState();
    Circuit.GroundId = 999;
    AddCircuitElement(60, 60, 0, closed, 0, 0, 0, 0);
    AddCircuitElement(999, 999, 0, 1, 0, 0, 0, 0);
    AddCircuitLink(60, 999, 0);
    EXPECT_EQ(Circuit.Links[1].Directed, 1);
    AddSection(2, 0, 60, 0, 5'760'000, 0, 0).BatteryCharge = 0.98f * 5'760'000.0f;
    AppendContactWire();
    StepCircuits();
    EXPECT_EQ(E(60).Potential, 1);
    EXPECT_EQ(E(60).ReturnState, closed ? rsReturn : rsNone);
  }
}

TEST_F(Chain, RelayDelaysCountSolvesAndAreSharedByTheCoilsContacts) {
  // Coil 500 on its own branch of the wire, contacts elsewhere; opening 501 drops the coil.
  AddCircuitElement(501, 100, 0, 1, 0, 0, 0, 0);
  AddCircuitElement(500, 501, 1, 1, 0, 0, 0, 0);
  AddCircuitLink(500, 999, 0);
  AddCircuitElement(502, 501, 0, 1, 0, 0, 0, 0);  // dies with the coil's feed
  AddCircuitElement(503, 100, 0, 1, 0, 0, 0, 0);  // stays live
  AddCircuitElement(600, 600, 0, 0, 500, 0, 0, 0);
  AddCircuitElement(601, 601, 0, 0, 500, 0, 0, 0);
  AppendContactWire();

  const struct {
    const char* Name;
    int32_t Supply;
    bool TwoContacts;
    int32_t FirstOpens, SecondOpens;  // solve after the coil lost its current
  } cases[] = {
      {"one contact", 0, false, 30, 0},
      {"one contact, supply still live", 503, false, 30, 0},
      {"one contact, supply dies with the coil", 502, false, 1, 0},
      {"two contacts", 0, true, 16, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SetRelayTimer(500, 30, c.Supply);
    E(601).CloseCoil = c.TwoContacts ? 500 : 0;
    PrepareCircuits();  // a contact given its first coil after loading is listed again
    E(501).Closed = 1;
    for (int i = 0; i < 3; ++i) StepCircuits();
    ASSERT_EQ(E(600).Closed, 1);
    E(501).Closed = 0;
    int32_t firstOpened = 0, secondOpened = 0;
    for (int32_t solve = 1; solve <= 40; ++solve) {
      StepCircuits();
      if (!firstOpened && E(600).Closed == 0) firstOpened = solve;
      if (c.TwoContacts && !secondOpened && E(601).Closed == 0) secondOpened = solve;
    }
    EXPECT_EQ(firstOpened, c.FirstOpens);
    EXPECT_EQ(secondOpened, c.SecondOpens);
  }
}

TEST_F(Chain, ContactsClickWhenTheyMoveUnlessOperatedByHand) {
  AddCircuitElement(600, 600, 0, 0, 102, 0, 5, 0);
  AddCircuitElement(601, 601, 0, 0, 102, 0, 5, 0).Manual = 1;
  AppendContactWire();
  const int32_t& clicks = TFakeSoundDevice::Plays[11];  // the relay-click slot
  StepCircuits();
  ASSERT_EQ(clicks, 1);
  EXPECT_DOUBLE_EQ(TFakeSoundDevice::Gain[11], 0.5);
  StepCircuits();
  EXPECT_EQ(clicks, 1);  // no click while it stays closed
  E(101).Closed = 0;
  StepCircuits();
  EXPECT_EQ(clicks, 2);
}

TEST_F(Chain, AShortClosesAContactForTheSweepsThatItsCoilOpensAgain) {
  AddCircuitElement(610, 101, 0, 1, 0, 102, 0, 0);  // opened by the consumer's current
  AddCircuitElement(611, 610, 0, 1, 0, 0, 0, 0);
  AppendContactWire();
  StepCircuits();
  StepCircuits();
  EXPECT_EQ(E(610).Closed, 0);
  EXPECT_EQ(E(611).Potential, 0);
  AddTrouble(610, tkShort, 0);
  StepCircuits();
  EXPECT_EQ(E(611).Potential, 1);  // the short held 610 closed during the sweeps
  EXPECT_EQ(E(610).Closed, 0);     // and the coil opened it again
}

TEST_F(Chain, ContactsFollowControlsPressureSwitchesAndIndicators) {
  AddSwitch(7, 0, 0, 9, 1, 0, 0, 1.0f);
  TCircuitElement& byControl = AddCircuitElement(700, 700, 0, 0, 0, 0, 0, 7);
  byControl.PositionMask[-1] = 1;
  byControl.PositionMask[3] = 1;
  AddCircuitElement(701, 701, 0, 1, 0, 0, 0, 0);
  TAirVolume& v = AddAirVolume(9, 10.0f, 5.0f);
  v.SwitchElement = 701;
  v.OnPressure = 4.5f;
  v.OffPressure = 8.0f;
  AddCircuitElement(702, 702, 0, 0, 0, 0, 0, 0);
  AddIndicator(-702, 1, 1, 1, 0, 0, 0, 1.0f).UserState = 2;  // inverted: forced open closes it
  AppendContactWire();

  const struct {
    int8_t Position;
    float Pressure;
    uint8_t ControlContact, PressureSwitch;
  } cases[] = {{0, 5.0f, 0, 1}, {3, 4.4f, 1, 0}, {-1, 8.0f, 1, 0}, {12, 7.9f, 0, 1}};
  for (const auto& c : cases) {
    SwitchById(7).Position = c.Position;
    VolumeById(9).Pressure = c.Pressure;
    StepCircuits();
    EXPECT_EQ(E(700).Closed, c.ControlContact) << int(c.Position);
    EXPECT_EQ(E(701).Closed, c.PressureSwitch) << c.Pressure;
    EXPECT_EQ(E(702).Closed, 1);
  }
}

TEST_F(Chain, ValvesFillWhileTheirCoilCarriesCurrentAndVentOtherwise) {
  AddAirVolume(8, 1000.0f, 9.0f);
  AddAirPipe(102, 8, 0, 1, 0, 0, 0, 1.0);   // opens with the consumer's current
  AddAirPipe(-4711, 8, 0, 1, 0, 0, 0, 1.0);  // no such coil: never energised, always admitting
  VolumeById(102).Pressure = 0.0f;
  AppendContactWire();
  StepCircuits();
  StepCircuits();
  EXPECT_EQ(Air.AirPipes[1].Active, 1);
  EXPECT_GT(VolumeById(102).Pressure, 0.0f);
  EXPECT_GT(VolumeById(4711).Pressure, 0.0f);
  E(101).Closed = 0;
  const float before = VolumeById(102).Pressure;
  StepCircuits();
  StepCircuits();
  EXPECT_EQ(Air.AirPipes[1].Active, 0);
  EXPECT_LT(VolumeById(102).Pressure, before);
}

TEST_F(Chain, BatteriesFeedByChargeAndChargeOrDischarge) {
  AddCircuitElement(60, 60, 0, 1, 0, 0, 0, 0);
  AddCircuitElement(61, 61, 0, 1, 0, 0, 0, 0);
  TSection& full = AddSection(2, 0, 60, 0, 5'760'000, 0, 0);
  full.BatteryCharge = 0.98f * 5'760'000.0f;  // 54.9 V
  TSection& flat = AddSection(2, 0, 61, 60, 5'760'000, 0, 0);
  flat.BatteryCharge = 5'760'000.0f / 56.0f;  // 1 V: never feeds
  AppendContactWire();
  for (int solve = 0; solve < 50; ++solve) {
    StepCircuits();
    ASSERT_EQ(E(60).Potential, 1) << solve;
    ASSERT_EQ(E(61).Potential, 0) << solve;
  }
  // Section 2 charges from section 1's battery through its charger element 60.
  EXPECT_GT(Gear.Sections[2].BatteryCurrent, 0.0);
  // Section 1 has no charger: it discharges by the load.
  EXPECT_DOUBLE_EQ(Gear.Sections[1].BatteryCurrent, -CircuitState.LoadSum);
}

TEST_F(Chain, LineVoltageNeedsTheContactWireAndTheMainSwitch) {
  AddSection(2, 102, 0, 0, 5'760'000, 0, 0);
  AddSection(2, 4711, 0, 0, 5'760'000, 0, 0);
  AppendContactWire();
  World.ContactVoltage = 29.0;
  CircuitState.VoltageFactor = 0.9f;
  StepCircuits();
  EXPECT_NEAR(Gear.Sections[1].LineVoltage, 29.0 * 0.9, 1e-6);
  EXPECT_EQ(Gear.Sections[2].LineVoltage, 0.0);
  World.ContactVoltage = 0.5;  // too low to feed
  StepCircuits();
  EXPECT_EQ(Gear.Sections[1].LineVoltage, 0.0);
}

TEST_F(Chain, TheBrakeWaveRunsAlongTheCars) {
  AppendContactWire();
  const struct {
    int32_t Cars;
    float Rate;
    int32_t LastCarAfter;  // solves after car 2 (0: all at once)
  } cases[] = {{10, 1.0f, 8}, {10, 0.5f, 16}, {2, 1.0f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Cars);
    ResetCircuitState();
    RunValues.WagonsAmount = c.Cars;
    CircuitState.BrakeWaveRate = c.Rate;
    Air.TrainAirDistributor.BrakeCylinder.Pressure = 3.0f;
    int32_t car2 = -1, last = -1;
    for (int32_t solve = 0; solve < 40; ++solve) {
      StepCircuits();
      if (car2 < 0 && CircuitState.WagonBrakePressures[2] == 3.0f) car2 = solve;
      if (last < 0 && CircuitState.WagonBrakePressures[c.Cars] == 3.0f) last = solve;
    }
    EXPECT_EQ(last - car2, c.LastCarAfter);
  }
}

TEST_F(Chain, LinksAndJumpersToUnknownIdsTouchOnlyTheZeroRecord) {
  AddCircuitLink(101, 123456, 0);
  AddTerminal(0, 0, 102, 1, 5);
  AddTerminal(0, 0, 654321, 1, 5);
  AddJumper(1, 2, 1);
  AddJumper(1, 0, 1);  // still being dragged
  AppendContactWire();
  StepCircuits();
  EXPECT_EQ(E(102).ReturnState, rsLoad);
  EXPECT_EQ(E(123456).Potential, 0);  // closed 0: the undirected link does not join it
}

// A terminal keeps a wire the netlist lacks; a jumper from it to the return connects nothing in
// either direction, so the zero record stays untouched.
TEST_F(Chain, JumperFromAMissingWireToTheReturnConnectsNothing) {
  AddTerminal(0, 0, 654321, 1, 5);
  AddTerminal(0, 0, 999, 1, 5);
  AddJumper(1, 2, 1);
  AddJumper(2, 1, 1);
  AppendContactWire();
  StepCircuits();
  EXPECT_EQ(Circuit.Elements[0].Potential, 0);
  EXPECT_EQ(Circuit.Elements[0].ReturnState, rsNone);
  EXPECT_EQ(E(102).ReturnState, rsLoad);  // the chain itself is as without the jumpers
}

// The solver against the plain reference on random netlists, solve after solve.
class RandomNetlists : public PhysicsTest {};

TEST_F(RandomNetlists, SolveLikeTheReferenceSolveAfterSolve) {
  const struct {
    int32_t Elements, Links, Jumpers;
  } sizes[] = {{30, 8, 2}, {80, 25, 6}, {150, 45, 12}, {220, 60, 30}};
  uint32_t seed = 1;
  for (const auto& size : sizes) {
    for (int variant = 0; variant < 6; ++variant, ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      ResetModelTables();
      ResetPhysicsState();
      RunValues.WagonsAmount = 12;
      TRandomNetlist net(seed);
      net.Build(size.Elements, size.Links, size.Jumpers);
      for (int32_t solve = 0; solve < 20; ++solve) {
        net.Perturb();
        ASSERT_TRUE(SolveLikeTheReference()) << "solve " << solve;
      }
    }
  }
}

// Locomotive-like netlists (few roots and sensors, half live) up to the ChS8's size, with jumpers
// placed and removed between solves, and solves where nothing was changed in between; with the
// relays settled, and left buzzing as generated.
TEST_F(RandomNetlists, LocomotiveLikeSolveLikeTheReferenceSolveAfterSolve) {
  const struct {
    int32_t Elements, Links, Jumpers, Solves;
  } sizes[] = {{60, 16, 4, 25}, {240, 64, 12, 20}, {726, 193, 30, 12}, {1452, 386, 30, 8}};
  uint32_t seed = 100;
  double liveShare = 0.0;
  for (const auto& size : sizes) {
    for (int variant = 0; variant < 4; ++variant, ++seed) {
      SCOPED_TRACE("size " + std::to_string(size.Elements) + ", seed " + std::to_string(seed));
      ResetModelTables();
      ResetPhysicsState();
      RunValues.WagonsAmount = 12;
      const bool settled = variant < 3;
      TRandomNetlist net(seed, settled ? LocomotiveShape : BuzzingLocomotiveShape);
      net.Build(size.Elements, size.Links, size.Jumpers);
      for (int32_t solve = 0; solve < size.Solves; ++solve) {
        // Every third solve starts as the last one did, unless the relays moved since.
        if (solve % 3 != 2) net.Perturb();
        if (solve % 3 == 1) RemoveLastJumper();  // besides those Perturb places and removes
        ASSERT_TRUE(SolveLikeTheReference()) << "solve " << solve;
      }
      if (size.Elements == 1452 && settled) liveShare += TRandomNetlist::LiveShare() / 3.0;
    }
  }
  // The preset's point: about half the elements live at the ChS8's size.
  EXPECT_GT(liveShare, 0.35);
  EXPECT_LT(liveShare, 0.70);
}

// The locomotive-like preset settles as a locomotive's netlist does on a steady run: with nothing
// changed between solves, no contact moves and no state changes from one solve to the next.
TEST_F(RandomNetlists, LocomotiveLikePresetSettles) {
  for (const uint32_t seed : {7u, 8u, 9u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ResetModelTables();
    ResetPhysicsState();
    RunValues.WagonsAmount = 12;
    TRandomNetlist net(seed, LocomotiveShape);
    net.Build(726, 193, 30);
    StepCircuits();
    std::vector<std::array<uint8_t, 3>> last;
    for (const TCircuitElement& e : Circuit.Elements) last.push_back({e.Potential, e.ReturnState, e.Closed});
    for (int32_t solve = 0; solve < 20; ++solve) {
      StepCircuits();
      size_t k = 0;
      for (const TCircuitElement& e : Circuit.Elements) {
        const std::array<uint8_t, 3> now{e.Potential, e.ReturnState, e.Closed};
        ASSERT_EQ(now, last[k]) << "solve " << solve << ", element " << e.Id;
        ++k;
      }
    }
  }
}

}  // namespace
