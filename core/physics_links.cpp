#include "core/physics_links.h"

TPhysicsLinks PhysicsLinks;

void ResetPhysicsLinks() { PhysicsLinks = TPhysicsLinks{}; }

double TrainVelocity() { return PhysicsLinks.Velocity; }
double TrainSpeedKmh() { return PhysicsLinks.SpeedKmh; }
bool CatenaryUnderTrain() { return PhysicsLinks.CatenaryUnderTrain > 0; }
double ContactVoltage() { return PhysicsLinks.ContactVoltage; }
int32_t AlsnCode() { return PhysicsLinks.AlsnCode; }
void ClearAlsnCode() { PhysicsLinks.AlsnCode = 0; }

bool InstructorEventOn(int32_t Number) {
  if (Number < 1 || Number > InstructorEventCount) return false;
  return PhysicsLinks.EventStates[static_cast<size_t>(Number)] == 1;
}

int32_t CurrentPage() { return PhysicsLinks.CurrentPage; }
uint32_t CockPicture() { return PhysicsLinks.CockPicture; }

void SetCircuitsReady(uint8_t Ready) { PhysicsLinks.CircuitsReady = Ready; }

void SetLocoForces(double Traction, double Brake) {
  PhysicsLinks.TractionForce = Traction;
  PhysicsLinks.LocoBrakeForce = Brake;
}

void PhysSetSound(int32_t State, int32_t Slot, double Gain) {
  if (PhysicsLinks.SetSound) PhysicsLinks.SetSound(State, Slot, Gain);
}
void PhysPlaySound(int32_t Slot) {
  if (PhysicsLinks.PlaySound) PhysicsLinks.PlaySound(Slot);
}
void PhysPlayRelayClick(double Gain) {
  if (PhysicsLinks.PlayRelayClick) PhysicsLinks.PlayRelayClick(Gain);
}
void PhysSetEpkSound(int32_t Mode, double Gain) {
  if (PhysicsLinks.SetEpkSound) PhysicsLinks.SetEpkSound(Mode, Gain);
}
void PhysSetBrakeValveSound(int32_t Mode, double Gain) {
  if (PhysicsLinks.SetBrakeValveSound) PhysicsLinks.SetBrakeValveSound(Mode, Gain);
}
void PhysSetWheelBrakeSound(double BrakePressure, double WheelSpeed) {
  if (PhysicsLinks.SetWheelBrakeSound) PhysicsLinks.SetWheelBrakeSound(BrakePressure, WheelSpeed);
}
void PhysDrawLabel(const std::string& Text, int16_t X, int16_t Y, int32_t Colour, double Scale) {
  if (PhysicsLinks.DrawLabel) PhysicsLinks.DrawLabel(Text, X, Y, Colour, Scale);
}
