// What the simulation core (air, circuits, breakers, brake valves, traction) reads and calls of
// the rest of the program: the train's motion, the track under the train, the contact-wire voltage,
// the cab-signal code, the instructor events, the page shown, the cab pictures and the sounds.
//
// Everything crosses here, in one small file, so that the physics does not depend on how those
// parts store their state. The train state, the world and the sounds are read and called directly;
// `PhysicsLinks` holds what is still to come from other parts of the program (the cab-signal code,
// the page shown, the cock picture, the label drawing and the stage hand-over byte), and lets a
// test watch the sound calls.
#pragma once

#include <cstdint>
#include <string>

// Instructor events the physics reads (state 1 = on).
inline constexpr int32_t EventEpk = 20;               // "epk": the safety device drops its hold
inline constexpr int32_t EventKranOverPressure = 25;  // "kran_over_pressure": the brake valve overcharges
inline constexpr int32_t EventBrakeWags = 30;         // "brake_wags": the cars' brakes drag
inline constexpr int32_t EventAdhesion = 35;          // "adhesion": poor rail adhesion

struct TPhysicsLinks {
  int32_t AlsnCode = 0;       // cab-signal code received
  int32_t CurrentPage = 0;    // 0 the 3D cab, -1 outside, 1.. walk pages
  uint32_t CockPicture = 0;   // common texture 2, "data\loc\kran.jpg"
  uint8_t CircuitsReady = 1;  // 0 while a solve runs

  // Sound calls: null calls the sound slots; a test may put recorders here. The label drawing:
  // null draws nothing.
  void (*SetSound)(int32_t State, int32_t Slot, double Gain) = nullptr;
  void (*PlaySound)(int32_t Slot) = nullptr;
  void (*PlayRelayClick)(double Gain) = nullptr;
  void (*SetEpkSound)(int32_t Mode, double Gain) = nullptr;
  void (*SetBrakeValveSound)(int32_t Mode, double Gain) = nullptr;
  void (*SetWheelBrakeSound)(double BrakePressure, double WheelSpeed) = nullptr;
  void (*DrawLabel)(const std::string& Text, int16_t X, int16_t Y, int32_t Colour,
                    double Scale) = nullptr;
};

extern TPhysicsLinks PhysicsLinks;

void ResetPhysicsLinks();

// Inputs.
double TrainVelocity();
double TrainSpeedKmh();
bool CatenaryUnderTrain();
double ContactVoltage();
int32_t AlsnCode();
void ClearAlsnCode();
bool InstructorEventOn(int32_t Number);
int32_t CurrentPage();
uint32_t CockPicture();

// Outputs.
void SetCircuitsReady(uint8_t Ready);
void SetLocoForces(double Traction, double Brake);

// Calls.
void PhysSetSound(int32_t State, int32_t Slot, double Gain);
void PhysPlaySound(int32_t Slot);
void PhysPlayRelayClick(double Gain);
void PhysSetEpkSound(int32_t Mode, double Gain);
void PhysSetBrakeValveSound(int32_t Mode, double Gain);
void PhysSetWheelBrakeSound(double BrakePressure, double WheelSpeed);
void PhysDrawLabel(const std::string& Text, int16_t X, int16_t Y, int32_t Colour, double Scale);
