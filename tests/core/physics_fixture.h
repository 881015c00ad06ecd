// Clean model tables and physics state for each test, a fake mouse, and recorders for the sounds
// the physics plays.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/air.h"
#include "core/breakers.h"
#include "core/brake_valves.h"
#include "core/circuit_solver.h"
#include "core/pascal.h"
#include "core/physics_links.h"
#include "core/settings.h"
#include "core/traction.h"
#include "core/train_state.h"
#include "model_tables_fixture.h"
#include "random_netlist.h"
#include "world/instructor_events.h"
#include "world/world_state.h"

struct TSoundCall {
  int32_t Kind;  // 0 SetSound, 1 relay click, 2 EPK, 3 brake valve, 4 wheel brake
  int32_t A;     // state / mode / slot
  double B;      // gain
  double C;
};

struct TFakeMouse {
  static inline int32_t X = 0;
  static inline int32_t Y = 0;
  static inline int32_t Pressed = 0;
  static void Pos(int32_t* x, int32_t* y) {
    *x = X;
    *y = Y;
  }
  static int32_t Left() { return Pressed; }
};

class PhysicsTest : public ModelTablesTest {
 protected:
  static inline std::vector<TSoundCall> Sounds;

  void SetUp() override {
    ModelTablesTest::SetUp();
    SavedMousePos = GetMousePos;
    SavedLeft = IsLeftMouseButtonPressed;
    GetMousePos = &TFakeMouse::Pos;
    IsLeftMouseButtonPressed = &TFakeMouse::Left;
    TFakeMouse::X = TFakeMouse::Y = TFakeMouse::Pressed = 0;
    SavedCfg = Cfg;
    ResetPhysicsState();
    Sounds.clear();
    PhysicsLinks.SetSound = [](int32_t s, int32_t slot, double g) {
      Sounds.push_back({0, slot * 10 + s, g, 0});
    };
    PhysicsLinks.PlayRelayClick = [](double g) { Sounds.push_back({1, 0, g, 0}); };
    PhysicsLinks.SetEpkSound = [](int32_t m, double g) { Sounds.push_back({2, m, g, 0}); };
    PhysicsLinks.SetBrakeValveSound = [](int32_t m, double g) { Sounds.push_back({3, m, g, 0}); };
    PhysicsLinks.SetWheelBrakeSound = [](double p, double v) { Sounds.push_back({4, 0, p, v}); };
    SetRandSeed(0);
  }
  void TearDown() override {
    GetMousePos = SavedMousePos;
    IsLeftMouseButtonPressed = SavedLeft;
    Cfg = SavedCfg;
    ResetPhysicsState();
    ModelTablesTest::TearDown();
  }

  static void ResetPhysicsState() {
    ResetTrainState();
    ResetWorldState();
    RegisterInstructorEvents();
    ResetPhysicsLinks();
    ResetAirState();
    ResetCircuitState();
    ResetBreakerState();
    ResetBrakeValveState();
    ResetTractionState();
  }

  static size_t CountSounds(int32_t Kind) {
    size_t n = 0;
    for (const TSoundCall& s : Sounds) n += s.Kind == Kind;
    return n;
  }

 private:
  decltype(GetMousePos) SavedMousePos = nullptr;
  decltype(IsLeftMouseButtonPressed) SavedLeft = nullptr;
  TConfig SavedCfg;
};

inline TAirVolume Vol(float Volume, float Pressure) {
  TAirVolume v;
  v.Volume = Volume;
  v.Pressure = Pressure;
  return v;
}
