/*
 * Gives the physics plain functions for the train's motion, the track and voltage, the cab values
 * and the sounds. Inputs come straight from Train and World or from the shared PhysicsLinks
 * record, and the outputs go back into Train, Stages and that record. A sound call uses the
 * function pointer in PhysicsLinks if one is set, and otherwise the sound function it stands for.
 * The pointer is tested on each call, so it can be changed between calls.
 */
#include "core/physics_links.h"

#include "core/sim_thread.h"
#include "core/train_state.h"
#include "devices/sound.h"
#include "world/instructor_events.h"
#include "world/world_state.h"

TPhysicsLinks PhysicsLinks;

// A fresh record also clears the function pointers, so sounds go back to the real functions and
// labels are no longer drawn.
void ResetPhysicsLinks() { PhysicsLinks = TPhysicsLinks{}; }

double TrainVelocity() { return Train.Velocity; }
double TrainSpeedKmh() { return Train.SpeedKmh; }
// Track 1's entry is used on either track.
bool CatenaryUnderTrain() { return World.Track1[Train.TrackPos].CatenaryType > 0; }
double ContactVoltage() { return World.ContactVoltage; }
int32_t AlsnCode() { return PhysicsLinks.AlsnCode; }
void ClearAlsnCode() { PhysicsLinks.AlsnCode = 0; }
// Only state 1 counts as on. Number is used as a table index without a check, so it must be an
// existing event.
bool InstructorEventOn(int32_t Number) { return World.InstructorEvents[Number].State == 1; }
int32_t CurrentPage() { return PhysicsLinks.CurrentPage; }
uint32_t CockPicture() { return PhysicsLinks.CockPicture; }

void SetCircuitsReady(uint8_t Ready) {
  PhysicsLinks.CircuitsReady = Ready;
  // The release order publishes what this thread wrote before the call to a reader that loads the
  // byte with acquire.
  Stages.CircuitsReady.store(Ready, std::memory_order_release);  // the threads' hand-over byte
}

void SetLocoForces(double Traction, double Brake) {
  Train.TractionForce = Traction;
  Train.LocoBrakeForce = Brake;
}

void PhysSetSound(int32_t State, int32_t Slot, double Gain) {
  if (PhysicsLinks.SetSound) {
    PhysicsLinks.SetSound(State, Slot, Gain);
  } else {
    SetSound(State, Slot, Gain);
  }
}
void PhysPlaySound(int32_t Slot) {
  if (PhysicsLinks.PlaySound) {
    PhysicsLinks.PlaySound(Slot);
  } else {
    PlaySound(Slot);
  }
}
void PhysPlayRelayClick(double Gain) {
  if (PhysicsLinks.PlayRelayClick) {
    PhysicsLinks.PlayRelayClick(Gain);
  } else {
    PlayRelayClick(Gain);
  }
}
void PhysSetEpkSound(int32_t Mode, double Gain) {
  if (PhysicsLinks.SetEpkSound) {
    PhysicsLinks.SetEpkSound(Mode, Gain);
  } else {
    SetEpkSound(Mode, Gain);
  }
}
void PhysSetBrakeValveSound(int32_t Mode, double Gain) {
  if (PhysicsLinks.SetBrakeValveSound) {
    PhysicsLinks.SetBrakeValveSound(Mode, Gain);
  } else {
    SetBrakeValveSound(Mode, Gain);
  }
}
void PhysSetWheelBrakeSound(double BrakePressure, double WheelSpeed) {
  if (PhysicsLinks.SetWheelBrakeSound) {
    PhysicsLinks.SetWheelBrakeSound(BrakePressure, WheelSpeed);
  } else {
    SetWheelBrakeSound(BrakePressure, WheelSpeed);
  }
}
void PhysDrawLabel(const std::string& Text, int16_t X, int16_t Y, int32_t Colour, double Scale) {
  if (PhysicsLinks.DrawLabel) PhysicsLinks.DrawLabel(Text, X, Y, Colour, Scale);
}
