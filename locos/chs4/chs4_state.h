// The ChS4's own state: the engine handles of its 3D cab and the step values its cab and page
// overlays read. The load hook fills the handles (engine thread, at init); the drive and meter
// steps write the values on the simulation thread and the frame reads them on the engine thread.
#pragma once

#include <array>
#include <cstdint>

#include "base/shared_value.h"

inline constexpr int32_t Chs4LampTextureCount = 16;

// Engine handles, in the order the cab models are loaded.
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

extern TChs4CabModels Chs4CabModels;

// The shown value of the cab's tap-position pointer and the motor voltmeter's last read feed,
// both kept by the cab drawing (engine thread only).
extern double Chs4TapPointerValue;
extern uint8_t Chs4MotorVoltmeterFed;
// The tap-changer drive's phase; the page overlays show its picture while it runs.
extern TShared<int32_t> Chs4DrivePhase;
// Frame of the main-switch dial in the cab.
extern TShared<int32_t> Chs4MainSwitchDialFrame;
extern TShared<float> Chs4AmmeterValue;
// Line voltage while the kilovoltmeter's contact is closed. A cab gauge points at it, so it is a
// plain float written by the drive step alone, as the gauges' other quantities are.
extern float Chs4KilovoltmeterValue;

// Back to the start of a run (the handles are forgotten, not freed).
void ResetChs4State();
