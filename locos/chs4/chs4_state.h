// The run-time state of a ChS4-family locomotive: the engine handles of its 3D cab and the step
// values its cab and page overlays read. The load hook fills the handles (engine thread, at init);
// the drive and meter steps write the values on the simulation thread and the frame reads them on
// the engine thread.
#pragma once

#include <array>
#include <cstdint>

#include "base/shared_value.h"

inline constexpr int32_t Chs4LampTextureCount = 17;  // the most a family model loads

// Engine handles of the 3D cab (a model of the family loads those its cab-file table names).
struct TChs4CabModels {
  uint32_t Walls = 0;
  uint32_t Console = 0;
  uint32_t ControllerHandle = 0;
  uint32_t GaugeNeedle = 0;
  uint32_t PacketSwitch = 0;
  uint32_t MainSwitchDial = 0;
  uint32_t ReverserHandle = 0;
  uint32_t TapPointer = 0;
  uint32_t AmmeterNeedle = 0;
  uint32_t Lamp = 0;
  uint32_t Body = 0;
  uint32_t TapScale = 0;
  uint32_t TapScaleLight = 0;
  uint32_t BodyTexture = 0;
  uint32_t ConsoleTexture = 0;
  uint32_t InsideTexture = 0;
  std::array<uint32_t, Chs4LampTextureCount> LampTextures{};  // in the lamp table's order
};

struct TChs4Variant;

// One ChS4-family locomotive's run-time values. The ChS4 and the ChS4KVR each have an instance; the
// shared code reaches it through TChs4Model, so the two never share a value.
struct TChs4State {
  TChs4CabModels CabModels;
  // The shown value of the cab's tap-position pointer and the motor voltmeter's last read feed,
  // both kept by the cab drawing (engine thread only).
  double TapPointerValue = 0.0;
  uint8_t MotorVoltmeterFed = 0;
  // A reverser key pressed while a solve ran (-1 forward, W; +1 backward, S; 0 none): the latch
  // could not be read then, so the press waits for the first tick the circuits are ready (engine
  // thread only).
  int8_t ReverserPress = 0;
  // The tap-changer drive's phase (10, 15, .. 45), moved by the hand drive (through a stage
  // request) and by the pneumatic drive; the page overlays show its picture while it runs.
  TShared<int32_t> DrivePhase{15};
  // Phase at which the drive's hiss was last considered (simulation thread only).
  int32_t LastDrivePhase = 15;
  // Frame of the main-switch dial in the cab: 0, 1 or 2.
  TShared<int32_t> MainSwitchDialFrame{0};
  TShared<double> AmmeterValue{0.0};
  // Line voltage while the kilovoltmeter's contact is closed; the cab's tenth gauge points at it.
  TShared<float> KilovoltmeterValue{0.0f};
};

// A model of the family: its constant tables and its state.
struct TChs4Model {
  const TChs4Variant& Variant;
  TChs4State& State;
};

extern TChs4State Chs4State;
// The ChS4 (locomotive type 523) with its tables and state.
TChs4Model Chs4Model();

// The ChS4's values by the names the rest of the program knows them by.
inline TChs4CabModels& Chs4CabModels = Chs4State.CabModels;
inline double& Chs4TapPointerValue = Chs4State.TapPointerValue;
inline uint8_t& Chs4MotorVoltmeterFed = Chs4State.MotorVoltmeterFed;
inline TShared<int32_t>& Chs4DrivePhase = Chs4State.DrivePhase;
inline int32_t& Chs4LastDrivePhase = Chs4State.LastDrivePhase;
inline TShared<int32_t>& Chs4MainSwitchDialFrame = Chs4State.MainSwitchDialFrame;
inline TShared<double>& Chs4AmmeterValue = Chs4State.AmmeterValue;
inline TShared<float>& Chs4KilovoltmeterValue = Chs4State.KilovoltmeterValue;

// Back to the start of a run: the initial values, the handles forgotten, not freed.
void ResetChs4State(TChs4State& State);
inline void ResetChs4State() { ResetChs4State(Chs4State); }
