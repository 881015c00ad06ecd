/*
 * Computes the locomotive's traction and braking, the motor currents and voltages, and the cars'
 * brake force. StepTractionMotors goes through the wheelsets first, taking speed, force, current,
 * overload relay and brakes in that order, and stores the sums in Train. Only then does it go
 * through the bogies, whose voltage and energy need the finished currents, and then the
 * pantographs. The force functions interpolate in speed tables and return 0 outside them.
 * BrakeForce is separate and keeps shoe heat and skidding in Traction from call to call, so its
 * result depends on earlier calls.
 */
#include "core/traction.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/air_tables.h"
#include "core/breakers.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/gear_tables.h"
#include "base/pascal.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "core/train_state.h"
#include "base/sound_slots.h"
#include "core/vl80t_running.h"
#include "core/instructor_event_states.h"
#include "core/world_state.h"

TTractionState Traction;

void ResetTractionState() { Traction = TTractionState{}; }

namespace {

// Motor types 202 and 207: force per motor by tap position (columns 2, 4, ..., 32) and speed.
constexpr std::array<double, 20> AcSpeeds{0,  2.5, 5,  10, 15, 20,  30,  40,  50,  60,
                                          70, 80,  90, 100, 110, 120, 130, 140, 150, 160};
// Rows follow AcSpeeds; the column index is position / 2 - 1, so position 32 is the last column,
// 15.
constexpr double AcTractionTable[20][16] = {
    {70, 140, 200, 240, 300, 380, 420, 440, 460, 480, 500, 520, 540, 560, 580, 600},
    {55, 110, 160, 200, 260, 340, 380, 420, 440, 460, 480, 500, 520, 540, 560, 580},
    {40, 85, 130, 170, 230, 300, 340, 380, 420, 440, 460, 480, 500, 520, 540, 560},
    {30, 55, 87, 125, 167, 215, 285, 340, 380, 420, 440, 460, 480, 500, 520, 540},
    {20, 30, 65, 90, 120, 167, 225, 295, 340, 380, 420, 440, 460, 480, 500, 520},
    {10, 20, 45, 67, 90, 127, 175, 230, 320, 340, 380, 420, 440, 460, 480, 500},
    {10, 10, 20, 35, 45, 77, 107, 147, 220, 300, 340, 380, 420, 440, 460, 480},
    {10, 10, 10, 20, 27, 45, 65, 97, 147, 205, 295, 340, 380, 420, 440, 460},
    {9, 10, 10, 10, 15, 20, 40, 65, 95, 140, 200, 280, 340, 380, 420, 440},
    {9, 9, 10, 10, 10, 10, 25, 40, 65, 90, 140, 200, 280, 340, 380, 420},
    {9, 9, 9, 10, 10, 10, 10, 25, 45, 67, 100, 145, 207, 290, 340, 380},
    {8, 9, 9, 9, 10, 10, 10, 10, 30, 47, 70, 105, 150, 207, 290, 340},
    {8, 8, 9, 9, 9, 9, 10, 10, 17, 33, 53, 76, 110, 155, 215, 287},
    {8, 8, 8, 9, 9, 9, 9, 10, 10, 25, 41, 59, 85, 115, 165, 213},
    {7, 8, 8, 8, 9, 9, 9, 9, 10, 15, 32, 47, 64, 90, 125, 160},
    {7, 7, 8, 8, 8, 8, 9, 9, 10, 10, 25, 37, 52, 68, 97, 127},
    {7, 7, 7, 8, 8, 8, 8, 9, 9, 10, 15, 30, 42, 57, 77, 100},
    {6, 7, 7, 7, 8, 8, 8, 8, 9, 10, 10, 25, 33, 46, 66, 83},
    {6, 6, 7, 7, 7, 7, 8, 8, 9, 9, 10, 15, 27, 38, 51, 67},
    {6, 6, 6, 7, 7, 7, 7, 8, 8, 9, 10, 10, 21, 30, 43, 57},
};
constexpr std::array<float, 6> AcFieldFactors{1.0f, 1.3f, 1.46f, 1.61f, 1.74f, 1.85f};

// Motor type 880: force by running position (columns 5, 9, ..., 33) and speed.
constexpr std::array<double, 19> Vl80tSpeeds{0,  5,  10, 15, 20, 25, 30,  35,  40, 45,
                                             50, 55, 60, 70, 80, 90, 100, 110, 120};
constexpr double Vl80tTractionTable[19][8] = {
    {570, 900, 990, 990, 990, 990, 990, 990}, {292, 600, 950, 990, 990, 990, 990, 990},
    {115, 478, 800, 990, 990, 990, 990, 990}, {56, 243, 654, 900, 990, 990, 990, 990},
    {25, 131, 353, 750, 850, 990, 990, 990},  {10, 81, 211, 610, 700, 900, 990, 990},
    {10, 54, 136, 296, 560, 750, 950, 990},   {10, 25, 93, 198, 370, 620, 800, 970},
    {10, 10, 69, 139, 253, 427, 653, 820},    {10, 10, 53, 102, 183, 304, 468, 670},
    {10, 10, 25, 79, 138, 226, 348, 493},     {10, 10, 10, 63, 108, 172, 259, 380},
    {10, 10, 10, 53, 87, 136, 203, 298},      {10, 10, 10, 25, 59, 89, 132, 192},
    {10, 10, 10, 10, 25, 64, 94, 133},        {10, 10, 10, 10, 10, 25, 72, 96},
    {10, 10, 10, 10, 10, 10, 55, 75},         {10, 10, 10, 10, 10, 10, 25, 60},
    {10, 10, 10, 10, 10, 10, 10, 50},
};

// Motor type 882: force by connection mode and speed.
constexpr std::array<double, 18> Vl82Speeds{0,  20, 23, 25, 27.5, 30, 35, 40,  45,
                                            50, 55, 60, 65, 70,   80, 90, 100, 110};
// The first column is connection mode 1, the second mode 2.
constexpr double Vl82TractionTable[18][2] = {
    {1400, 3400}, {700, 1700}, {563, 1600}, {408, 1500}, {299, 1400}, {212, 1300},
    {128, 1100},  {86, 900},   {56, 700},   {36, 510},   {26, 348},   {20, 252},
    {10, 187},    {9, 142},    {8, 89},     {7, 58},     {6, 36},     {5, 26},
};

// Motor type 1462: force by speed.
constexpr std::array<double, 9> M62Speeds{0, 10, 20, 30, 40, 50, 70, 100, 140};
constexpr std::array<double, 9> M62Forces{357, 298, 200, 139, 107, 87, 62, 39, 0};

// The pair of rows lo <= v < hi; false when v lies outside the table.
template <size_t N>
bool SpeedRows(const std::array<double, N>& Speeds, double v, size_t& lo) {
  // The negated tests also refuse NaN. The top speed itself is outside, which ends the scan below
  // in time and keeps row lo + 1 valid.
  if (!(v >= Speeds[0]) || !(v < Speeds[N - 1])) return false;
  lo = 0;
  while (!(v < Speeds[lo + 1])) ++lo;
  return true;
}

template <size_t N>
double Between(const std::array<double, N>& Speeds, size_t lo, double f0, double f1, double v) {
  // Straight line between two rows: at position 32 the AC table has 500 at 20 km/h and 480 at 30,
  // so 25 km/h gives 490.
  return f0 + (v - Speeds[lo]) * (f1 - f0) / (Speeds[lo + 1] - Speeds[lo]);
}

// Shoe factor of the locomotive's brake force by motor type.
double ShoeFactor(int16_t MotorType) { return MotorType == MotorType1462 ? 10.0 : 12.0; }

}  // namespace

float AcFieldFactor(int64_t Step) {
  // Steps outside 0..5 take the nearest end, so a step below 0 gives 1.0 and one above 5 gives
  // 1.85.
  return AcFieldFactors[static_cast<size_t>(std::clamp<int64_t>(Step, 0, 5))];
}

float TractionForceAc(float Position, float Speed, float FieldStep) {
  const double v = std::fabs(3.6 * Speed);
  // Adding 0.1 pushes a half step upwards: 4.5 becomes 4.6 and rounds to 5.
  const int64_t pos = Round(Position + 0.1);
  size_t lo = 0;
  if (pos <= 0 || pos > 32 || !SpeedRows(AcSpeeds, v, lo)) return 0.0f;
  // p1 is the even position at or above pos, and p0 the one before it. Position 7 gives 8 and 6,
  // and its force is the mean of those two columns.
  const int64_t p1 = pos % 2 == 0 ? pos : pos + 1;
  const int64_t p0 = p1 - 2;
  auto column = [](size_t row, int64_t heading) {
    return AcTractionTable[row][static_cast<size_t>(heading / 2 - 1)];
  };
  auto force = [&](size_t row) {
    // Position 1 must be taken first: its p0 is 0, which has no column. It gets a third of
    // position 2, about 23.3 at standstill.
    if (pos == 1) return column(row, 2) / 3.0;
    if (pos == p1) return column(row, p1);
    return (column(row, p0) + column(row, p1)) / 2.0;
  };
  // The force is proportional to the contact voltage, and the table holds as it stands at 25.
  const double F = Between(AcSpeeds, lo, force(lo), force(lo + 1), v) * World.ContactVoltage / 25.0;
  return static_cast<float>(F * AcFieldFactor(Round(FieldStep)));
}

float TractionForceVl80t(float RunningPosition, float SpeedKmh, float /*FieldStep*/) {
  const double p = RunningPosition;
  const double v = std::fabs(SpeedKmh);
  size_t lo = 0;
  if (!(p > 0.0) || p > 33.0 || !SpeedRows(Vl80tSpeeds, v, lo)) return 0.0f;
  // Headings: the corner 0, then 5, 9, ..., 33; below 5 the left column is the speed heading.
  const size_t j1 = p <= 5.0 ? 0 : static_cast<size_t>(std::ceil((p - 5.0) / 4.0));
  const double p1 = 5.0 + 4.0 * static_cast<double>(j1);
  const double p0 = j1 == 0 ? 0.0 : p1 - 4.0;
  const double d = p < 5.0 ? 5.0 : 4.0;
  auto force = [&](size_t row) {
    const double right = Vl80tTractionTable[row][j1];
    if (p == p1) return right;
    // The test uses the actual speed, not the row's, so both rows give 10 and the interpolation
    // leaves it at 10.
    if (p < 5.0 && v > 20.0) return 10.0;
    const double left = j1 == 0 ? Vl80tSpeeds[row] : Vl80tTractionTable[row][j1 - 1];
    return left + std::fabs(right - left) * (p - p0) / d;
  };
  const double F = Between(Vl80tSpeeds, lo, force(lo), force(lo + 1), v) * World.ContactVoltage / 25.0;
  return static_cast<float>(F);
}

float TractionForceVl82(uint8_t Mode, float Rheostat, float Speed, float FieldStep) {
  if (Mode != 1 && Mode != 2) return 0.0f;
  const double v = std::fabs(3.6 * Speed);
  size_t lo = 0;
  if (!SpeedRows(Vl82Speeds, v, lo)) return 0.0f;
  const size_t c = Mode - 1u;
  const double F = Between(Vl82Speeds, lo, Vl82TractionTable[lo][c], Vl82TractionTable[lo + 1][c], v);
  // Each field step adds 20%, and the rheostat value divides the force: mode 2 at 20 km/h with
  // rheostat 1 and no field step gives 1700 / 2 = 850.
  return static_cast<float>((1.0 + 0.2 * FieldStep) * F / (Rheostat + 1.0));
}

// The speed must come without a sign, since a negative one lies outside the table and gives 0.
// Controller 15 gives the full sixth of the table value: 298 / 6, about 49.7, at 10 km/h.
float TractionForceM62(float Controller, float SpeedKmh) {
  size_t lo = 0;
  if (!SpeedRows(M62Speeds, SpeedKmh, lo)) return 0.0f;
  const double F = Between(M62Speeds, lo, M62Forces[lo], M62Forces[lo + 1], SpeedKmh);
  return static_cast<float>(F / 6.0 * Controller / 15.0);
}

float FieldWeakeningFactor(float FieldStep, float SpeedKmh, float Limit) {
  if (FieldStep == 0.0f || SpeedKmh > Limit) return 1.0f;
  // Grows from 0.5 at standstill: 18 km/h gives 0.6. Above Limit the factor is 1.
  return static_cast<float>(SpeedKmh / 180.0 + 0.5);
}

// Two straight lines that meet at force 35 and current 400; force 207 gives 1300. Pass the force
// without its sign, or the current comes out negative.
float MotorCurrentFromForce(float Force) {
  if (Force < 35.0f) return static_cast<float>(Force * 400.0 / 35.0);
  return static_cast<float>(400.0 + (Force - 35.0) * 900.0 / 172.0);
}

float Vl82MotorCurrent(uint8_t Mode, float Force, float SpeedKmh) {
  const double f = std::fabs(Force);
  // Below 25 km/h the current no longer depends on speed. 2.08 is about 25 / 12, so mode 1
  // continues almost without a jump.
  if (SpeedKmh < 25.0f) return static_cast<float>(f * 1.35 * 2.08);
  if (Mode == 1) return static_cast<float>(f * 1.35 * SpeedKmh / 12.0);
  if (Mode == 2) return static_cast<float>(f * 1.35 * SpeedKmh / 24.0);
  return 0.0f;
}

float BogieMotorVoltage(float LineVoltage, float TapPosition, float Current) {
  // 30 per tap position at line voltage 25, less a drop that grows with current: tap 32 with
  // current 500 gives 960 - 500 / 5 = 860. The result is held at 0 or above.
  const double U = TapPosition * 30.0 * LineVoltage / 25.0 -
                   Current / ((32.0 - TapPosition) / 10.0 + 5.0);
  return U <= 0.0 ? 0.0f : static_cast<float>(U);
}

// Returns one wheelset's eighth of the brake force; Current is only an output, and its old value
// is not used.
float ElectricBrakeForce(uint8_t Wheelset, float& Current, float SpeedKmh, float Excitation) {
  const double v = SpeedKmh;
  const double x = Excitation;
  // Half the brake resistors lost (their contactor without supply) weakens the brake.
  double k = 1.0;
  if ((Wheelset >= 1 && Wheelset <= 4 && ElementById(3591).Potential == 0) ||
      (Wheelset >= 5 && Wheelset <= 8 && ElementById(3592).Potential == 0)) {
    k = 0.6;
  }
  double f = 4.6 * v * x * k;
  double i1 = 4.3 * f;
  double i2 = 1200.0 * x;
  // Beyond 280 the force falls by 2 per km/h above 60 / k, and the two current formulas change
  // places. With full excitation and k = 1, 80 km/h gives 280 - 40 = 240, so 30 per wheelset;
  // wheelsets 1 and 8 then carry 1032 and the others 1200.
  if (f > 280.0) {
    f = 280.0 - (v - 60.0 / k) * 2.0;
    i1 = 1200.0 * x;
    i2 = 4.3 * f;
  }
  Current = static_cast<float>(Wheelset == 1 || Wheelset == 8 ? i2 : i1);
  return static_cast<float>(f / 8.0);
}

void StepTractionMotors() {
  // The wheelsets add their shares below, so last call's sum has to go first.
  for (TBogie& b : Gear.Bogies) b.Current = 0.0f;

  const double velocity = Train.Velocity;
  double traction = 0.0;
  double braking = 0.0;
  for (int32_t w = 1; w <= Gear.Wheelsets.Count(); ++w) {
    TWheelset& ws = Gear.Wheelsets[w];
    TBogie& b = Gear.Bogies[ws.Bogie];
    const TSection& s = Gear.Sections[b.Section];
    TCircuitElement& M = ElementById(ws.MotorElement);

    if (ws.SlipState == 2) {
      // A wheel in slip state 2 is cut loose from the train's speed and closes a hundredth of the
      // gap to 45 per call: 5 becomes 5.4.
      ws.WheelSpeed += std::fabs(45.0f - ws.WheelSpeed) / 100.0f;
    } else {
      ws.WheelSpeed = static_cast<float>(velocity * Cfg.WheelRatio);
    }
    ws.WheelSpeedKmh = 3.6f * ws.WheelSpeed;
    const float kmh = std::fabs(ws.WheelSpeedKmh);

    switch (ws.MotorType) {
      case MotorType202:
      case MotorType207: {
        double force = static_cast<double>(TractionForceAc(s.TapPosition, ws.WheelSpeed, s.FieldStep)) *
                       M.Potential * b.Direction / 6.0;
        // MotorsOff at 1 removes the traction force, leaving these motors to the electric brake
        // further down.
        if (ws.MotorType == MotorType207) force *= (1 - b.MotorsOff) * 1.1;
        ws.MotorForce = static_cast<float>(force);
        // The current curve works on the undivided force, so the division by 6 is undone.
        ws.MotorCurrent = MotorCurrentFromForce(std::fabs(ws.MotorForce * 6.0f));
        break;
      }
      case MotorType882:
        ws.MotorForce = static_cast<float>(
            static_cast<double>(
                TractionForceVl82(s.ConnectionMode, s.TapPosition, ws.WheelSpeed, s.FieldStep)) *
            (M.ReturnState / 2.0) * b.Direction / 4.0);
        // Must come before the next line: the current is taken from the force without the field
        // weakening factor.
        ws.MotorCurrent = Vl82MotorCurrent(s.ConnectionMode, ws.MotorForce * 4.0f, kmh);
        ws.MotorForce *= FieldWeakeningFactor(s.FieldStep, kmh, 30.0f);
        break;
      case MotorType880:
        // Direction is an index into the factor table for this motor type, not a plain multiplier,
        // so it must stay within that table.
        ws.MotorForce = static_cast<float>(
            static_cast<double>(TractionForceVl80t(Vl80tRunningPosition(s.TapPosition),
                                                   ws.WheelSpeedKmh, s.FieldStep)) *
            M.ReturnState * Vl80tFieldFactors[b.Direction] / 8.0);
        ws.MotorCurrent =
            static_cast<float>(std::pow(std::fabs(ws.MotorForce * 8.0), 0.7) * 14.5);
        break;
      case MotorType1462:
        // The controller of section 1 drives these wheelsets whatever their own section, and
        // MotorElement scales the force, so 0 gives none.
        ws.MotorForce = static_cast<float>(
            static_cast<double>(TractionForceM62(Gear.Sections[1].TapPosition, kmh)) *
            b.Direction * ws.MotorElement);
        break;
      default:
        break;
    }

    // The sign tells the contact's kind: a positive id closes on overload, a negative one opens
    // (-57 opens element 57), and 0 means no relay.
    if (ws.OverloadElement > 0) {
      ElementById(ws.OverloadElement).Closed = ws.OverloadCurrent < ws.MotorCurrent ? 1 : 0;
    } else if (ws.OverloadElement < 0) {
      ElementById(-static_cast<int64_t>(ws.OverloadElement)).Closed =
          ws.OverloadCurrent < ws.MotorCurrent ? 0 : 1;
    }
    // Has to follow the relay step above, which would otherwise open the contact again when the
    // current is low.
    if (Cab.Machines.Count() > 0 && MachineById(ws.MotorElement).FireState == 1 &&
        M.Potential == 1 && ws.OverloadElement > 0) {
      ElementById(ws.OverloadElement).Closed = 1;  // a burning motor trips its relay
    }

    // Adds each wheelset's share, so the bogie ends up with the mean current of its axles.
    if (b.AxleCount > 0) b.Current += ws.MotorCurrent / b.AxleCount;

    const float p = VolumeById(ws.BrakeCylinder).Pressure;
    const int8_t h = Gear.WheelsetHandBrake[w];
    const bool handApplied = h > 0 && Gear.HandBrakes[h].Applied == 1;
    if (p > 0.15f || handApplied) {
      // Shoe friction falls with speed: at pressure 4 and factor 12 the force is 32.4 at
      // standstill and 10.8 at 100 km/h.
      double force = (kmh + 100.0) * (p / 4.0) * ShoeFactor(ws.MotorType) * 0.27 * 10.0 /
                     (5.0 * kmh + 100.0);
      if (handApplied) force += 5.0;
      ws.BrakeForce = static_cast<float>(force);
      // Heat rises only while braking above 10 km/h and falls otherwise; from cold, 100 takes
      // about 4000 calls.
      if (kmh > 10.0f && ws.BrakeHeat <= 100.0f) ws.BrakeHeat += 0.025f;
      if (kmh <= 10.0f && ws.BrakeHeat > 0.0f) ws.BrakeHeat -= 0.025f;
    } else {
      ws.BrakeForce = 0.0f;
      if (ws.BrakeHeat > 0.0f) ws.BrakeHeat -= 0.025f;
    }

    // Must follow the shoe brake, which assigns BrakeForce, since this adds to it. The relay and
    // the bogie current above have already used the earlier motor current.
    if (ws.MotorType == MotorType207 && b.MotorsOff == 1) {
      float current = ws.MotorCurrent;
      ws.BrakeForce += ElectricBrakeForce(static_cast<uint8_t>(w), current,
                                          static_cast<float>(Train.SpeedKmh), b.BrakeExcitation);
      ws.MotorCurrent = current;
    }
    // Counts once per hot wheelset per call and stops at the top value, so it does not wrap round
    // to 0.
    if (ws.BrakeHeat >= 100.0f && FireState.AlarmCount < UINT16_MAX) ++FireState.AlarmCount;

    traction += ws.MotorForce;
    braking += ws.BrakeForce;
  }
  Train.TractionForce = traction;
  Train.LocoBrakeForce = braking;

  const bool voltageFromTap = Cfg.LocomotiveType == 523 || Cfg.LocomotiveType == 524 ||
                              Cfg.LocomotiveType == 812;
  for (TBogie& b : Gear.Bogies) {
    TSection& s = Gear.Sections[b.Section];
    // For other locomotive types MotorVoltage is left as it stands, and the relay and energy below
    // use that value.
    if (voltageFromTap) {
      b.MotorVoltage = BogieMotorVoltage(static_cast<float>(s.LineVoltage), s.TapPosition, b.Current);
    }
    ElementById(b.VoltageRelay).Closed = b.Threshold < b.MotorVoltage ? 1 : 0;
    // A divisor of 0 means no metering and avoids a division by zero. Current 500 at 800 V, with
    // 20 ticks a second and divisor 2, adds 0.4 / 40 = 0.01 per call.
    if (s.EnergyDivisor > 0) {
      s.Energy = static_cast<float>(
          s.Energy + static_cast<double>(b.Current) * b.MotorVoltage /
                         (1'000'000.0 * Run.TicksPerSecond * s.EnergyDivisor));
    }
  }

  for (TSection& s : Gear.Sections) {
    auto pantograph = [](int32_t Element, int32_t Volume, TShared<double>& Target, double Position) {
      if (Element <= 0) return;
      // A target of -1 or less is kept, so air pressure does not command that pantograph. The
      // contact below follows the actual position, not the target.
      if (Target > -1.0) Target = VolumeById(Volume).Pressure > 2.0f ? 1.0 : 0.0;
      ElementById(Element).Closed = Position > 0.9 ? 1 : 0;
    };
    pantograph(s.Pantograph1, s.Pantograph1Volume, s.Pantograph1Target, s.Pantograph1Position);
    pantograph(s.Pantograph2, s.Pantograph2Volume, s.Pantograph2Target, s.Pantograph2Position);
  }

  if (Gear.Wheelsets.Count() > 0) {
    const TWheelset& first = Gear.Wheelsets[1];
    SetWheelBrakeSound(
        (VolumeById(first.BrakeCylinder).Pressure + Air.TrainAirDistributor.BrakeCylinder.Pressure) /
            2.0,
        std::fabs(first.WheelSpeed));
  }
}

double BrakeForce(double BrakeMass, double Pressure, double SpeedKmh, double CastIronShare,
                  double CompositeShare) {
  TTractionState& t = Traction;
  const double v = std::fabs(SpeedKmh);
  // The first 0.3 of pressure gives no force. At pressure 4.3, brake mass 100 and cast iron share
  // 1, 100 km/h gives 90.
  const double p = std::max(Pressure - 0.3, 0.0);
  double F = 0.0;
  if (v > 0.0) {
    F = p / 4.0 * CastIronShare * BrakeMass * 0.27 * 10.0 * (v + 100.0) / (5.0 * v + 100.0);
    if (t.ShoeHeat < 100.0f && p > 0.0) t.ShoeHeat += 0.1f;
    // Composite shoes add force only once warm; at 0.1 a call that takes about 200 braked calls
    // from cold.
    if (t.ShoeHeat > 20.0f) {
      F += p / 4.0 * CompositeShare * BrakeMass * 0.667 * 0.36 * 10.0 * (v + 150.0) /
           (2.0 * v + 150.0);
    }
  }
  // Below 10 km/h with the brakes on, both steps apply, so the heat still rises, by 0.05 a call.
  if (v < 10.0 || p == 0.0) {
    if (t.ShoeHeat > 0.0f) t.ShoeHeat -= 0.05f;
  }
  // Adhesion 0.1 with 10 cars gives a limit of 600. The full force is tested before it is cut to a
  // third, so the cut does not end the skid. State 2 stays while the force is within the limit.
  if (F > CurrentAdhesion(Cfg.Adhesion) * 150.0 * 4.0 * RunValues.WagonsAmount) {
    t.WagonSkid = 1;
  } else if (t.WagonSkid != 2) {
    t.WagonSkid = 0;
  }
  if (t.WagonSkid == 1) F /= 3.0;
  // Added after the skid cut, so it is not reduced, and it acts without brake pressure too: 270 at
  // standstill, 90 at 100 km/h.
  if (InstructorEventState(EventBrakeWags) == 1) F += (v + 100.0) * 270.0 / (5.0 * v + 100.0);
  return F;
}

double CurrentAdhesion(double Base) {
  double a = Base;
  if (InstructorEventState(EventAdhesion) == 1) a = 0.06;
  for (const TSection& s : Gear.Sections) {
    // One sanding section is enough for the whole train, and this must stay after the event test
    // to override it.
    if (s.Sanding == 1) a = 0.6;  // sand wins
  }
  return a;
}

// 0.2 per car and command step: command 2 with 50 cars gives 20.
double EptCurrentTarget(int32_t Command, int32_t Wagons) { return 0.2 * Command * Wagons; }
