// The train brake every locomotive shares: the driver's brake valve No. 395 with its equalizing
// relay, the air distributors (one per section, one standing for all cars), and the safety device
// (the cab-signal lamp, the vigilance checks and the EPK valve that vents the brake pipe when the
// driver does not react). The locomotives' pneumatic steps call them once per stage-B solve with
// their own volumes and cocks. The auxiliary brake valve No. 254 is `StepFeedValve` (core/air.h).
//
// Timers count stage-B steps: 900 = 90 s, 200 = 20 s, 80 = 8 s.
#pragma once

#include <cstdint>

#include "core/air_tables.h"
#include "base/shared_value.h"

// Brake valve No. 395 positions.
inline constexpr uint8_t Valve395Release = 1;
inline constexpr uint8_t Valve395Train = 2;
inline constexpr uint8_t Valve395Lap = 3;
inline constexpr uint8_t Valve395LapNoFeed = 4;
inline constexpr uint8_t Valve395SlowService = 50;  // 5A
inline constexpr uint8_t Valve395Service = 5;
inline constexpr uint8_t Valve395Emergency = 6;

struct TSafetyState {
  TShared<uint8_t> EpkHold = 0;       // 1 while the EPK valve is held (no emergency)
  double EpkChamberPressure = 8.0;    // the EPK's timing chamber
  int32_t VigilanceTimer = 0;         // steps until the next vigilance alarm
  int32_t VigilanceCountdown = 80;    // steps left after the alarm before the hold is lost
  int32_t AcceptedCode = 0;           // cab-signal code accepted after settling
  double CodeChangeTimer = 6.0;       // settling timer of a changed code
  uint8_t SafetyStarted = 1;          // the train has moved above 2 km/h or M was pressed
  int16_t WhiteLampAllowed = 0;       // the lamp may show white instead of red at code 0
  TShared<int16_t> VigilanceAlarm = 0;  // 1 while the vigilance alarm is on (a cab lamp shows it)
  TShared<int16_t> VigilanceLatch = 0;  // after a late acknowledgement (a cab lamp shows it)
  // With the key on, why Z cannot keep the hold (the cab names it): 1 the device has no supply, 2
  // its chamber has run out, 3 moving off on red-yellow wants M; 0 with the key off or while Z can.
  TShared<uint8_t> CannotHold = 0;
  // 1 once the EPK valve has vented the pipe (from below 3.0: to 2.0, or as far as the brake valve's
  // feed lets it, no longer falling) and while its application stands (its chamber run out, its
  // vent cock open): the brake valve then feeds the pipe no air, so it stays low until the way back.
  uint8_t Venting = 0;
  double EpkPipe = 9.0;  // the pipe as the EPK valve found it at its last venting step, before venting
};

extern TSafetyState Safety;

void ResetBrakeValveState();

// Brake valve No. 395 for one solve. PipeCock 1 connects the valve to the brake pipe (the
// equalizing relay acts only then), SupplyCock 1 to its supply. Writes EptCommand (0 release,
// 1 lap, 2 brake) and drives the valve sounds. Once the EPK valve has vented the pipe
// (`Safety.Venting`) it feeds the pipe nothing in any position.
void StepBrakeValve395(uint8_t Position, uint8_t PipeCock, uint8_t SupplyCock, int8_t& EptCommand,
                       TAirVolume& BrakePipe, TAirVolume& Supply, TAirVolume& Equalizing);
// The same on the brake pipe of the leading section's air distributor.
void StepBrakeValve395(uint8_t Position, uint8_t PipeCock, uint8_t SupplyCock, int8_t& EptCommand,
                       TAirDistributor& Distributor, TAirVolume& Supply, TAirVolume& Equalizing);

// One step of an air distributor; EptOn is 1 while the electro-pneumatic brake has supply. Sets
// the cars' brake wave rate (the last call of a solve wins).
void StepAirDistributor(int32_t EptOn, int8_t EptCommand, TAirDistributor& AD);

// The EPK valve: with the key on and the hold lost its chamber drains with a whistle, then the
// brake pipe is vented while above 2.0; once vented, the brake valve's feed is shut off
// (`Venting`) until the chamber has recharged. BrakePipe is the pipe the brake valve has just fed
// in this step (the leading section's, coupled to the train's at the step's start).
void StepEpkValve(uint8_t Key, TShared<uint8_t>& Hold, TAirVolume& BrakePipe, TAirVolume& Source,
                  uint8_t RecoveryCock, uint8_t VentCock);

// Safety device of the ChS4, ChS4KVR, ChS8 and M62. Neutral is 1 while the reverser is in its
// neutral position; VentCock and RecoveryCock are cock positions.
void StepSafetyDevice(uint8_t Key, uint8_t Power, uint8_t Code, float Speed, uint8_t Neutral,
                      uint8_t KeyZ, uint8_t KeyM, TShared<int16_t>& Alarm, TShared<int16_t>& Latch,
                      TShared<int16_t>& Lamp,
                      TAirVolume& BrakePipe, TAirVolume& Source, uint8_t VentCock,
                      uint8_t RecoveryCock);
void StepSafetyDevice(uint8_t Key, uint8_t Power, uint8_t Code, float Speed, uint8_t Neutral,
                      uint8_t KeyZ, uint8_t KeyM, TShared<int16_t>& Alarm, TShared<int16_t>& Latch,
                      TShared<int16_t>& Lamp,
                      TAirDistributor& Distributor, TAirVolume& Source, uint8_t VentCock,
                      uint8_t RecoveryCock);

// Safety device of the VL82 and VL80t: the vigilance check runs only while moving on a
// restrictive code, and rolling off at controller zero without acknowledgement drops the hold.
void StepSafetyDevice2(uint8_t Key, uint8_t Power, uint8_t Code, float Speed, uint8_t Controller,
                       uint8_t KeyZ, uint8_t KeyM, TShared<int16_t>& Alarm, TShared<int16_t>& Latch,
                      TShared<int16_t>& Lamp,
                       TAirVolume& BrakePipe, TAirVolume& Source, const TCock& VentCock,
                       const TCock& RecoveryCock);
void StepSafetyDevice2(uint8_t Key, uint8_t Power, uint8_t Code, float Speed, uint8_t Controller,
                       uint8_t KeyZ, uint8_t KeyM, TShared<int16_t>& Alarm, TShared<int16_t>& Latch,
                      TShared<int16_t>& Lamp,
                       TAirDistributor& Distributor, TAirVolume& Source, const TCock& VentCock,
                       const TCock& RecoveryCock);
