// What every locomotive's whole run checks at its end: the strip's speeds, the state's numbers all
// finite, errors.log empty; and a driver's key script written as steps of held keys, so a model's
// run reads as the driver's actions in order.
#pragma once

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/air_tables.h"
#include "core/gear_tables.h"
#include "run_fixture.h"

namespace run_test {

// The speed field (the second) of every strip row, km/h.
inline std::vector<int> StripSpeeds(const std::filesystem::path& Root) {
  std::vector<int> speeds;
  for (const std::string& row : StripRows(Root)) {
    const size_t first = row.find(';');
    if (first == std::string::npos) continue;
    speeds.push_back(std::atoi(row.c_str() + first + 1));
  }
  return speeds;
}

// Every air volume's pressure and every section, bogie and wheelset quantity is a number.
inline void ExpectAllFinite() {
  const auto finite = [](double V, const std::string& What) { EXPECT_TRUE(std::isfinite(V)) << What; };
  for (const TAirVolume& v : Air.AirVolumes) finite(v.Pressure, "volume " + std::to_string(v.Id));
  for (const TAirDistributor* d : {&Gear.Sections[1].AirDistributor, &Air.TrainAirDistributor})
    for (const TAirVolume* v : {&d->BrakePipe, &d->AuxReservoir, &d->ReferenceChamber, &d->ValveChamber,
                                &d->WorkingChamber, &d->BrakeCylinder})
      finite(v->Pressure, "air distributor");
  for (const TSection& s : Gear.Sections)
    for (double v : {s.X, s.Y, s.Z, static_cast<double>(s.Pitch), s.Heading, static_cast<double>(s.LineVoltage),
                     static_cast<double>(s.Energy), static_cast<double>(s.BatteryCharge),
                     static_cast<double>(s.BatteryCurrent), static_cast<double>(s.BatteryVoltage),
                     static_cast<double>(s.Pantograph1Position), static_cast<double>(s.Pantograph2Position),
                     static_cast<double>(s.TapPosition), static_cast<double>(s.FieldStep)})
      finite(v, "section");
  for (const TBogie& b : Gear.Bogies)
    for (double v : {static_cast<double>(b.Current), static_cast<double>(b.MotorVoltage),
                     static_cast<double>(b.BrakeExcitation)})
      finite(v, "bogie");
  for (const TWheelset& w : Gear.Wheelsets)
    for (double v : {static_cast<double>(w.MotorForce), static_cast<double>(w.BrakeForce),
                     static_cast<double>(w.MotorCurrent), static_cast<double>(w.WheelSpeed),
                     static_cast<double>(w.BrakeHeat), w.Angle})
      finite(v, "wheelset");
}

// A driver's actions as a key script: each step holds its keys for a number of ticks, then the
// next step starts; the vigilance key can be kept answered throughout, as a driver does when the
// alarm sounds. Keys go by the engine's key names or virtual-key codes.
class TDriverScript {
 public:
  // Holds Keys for Ticks ticks from the current tick on (no keys: the driver waits).
  TDriverScript& Hold(const std::string& Keys, int Ticks) {
    if (!Keys.empty()) Out << Tick << "-" << Tick + Ticks - 1 << " key " << Keys << "\n";
    Tick += Ticks;
    return *this;
  }
  TDriverScript& Wait(int Ticks) { return Hold("", Ticks); }
  // The cursor at (X, Y) screen pixels with a button ("left", "right") held for Ticks ticks.
  TDriverScript& Click(int X, int Y, const std::string& Button, int Ticks = 1) {
    Out << Tick << "-" << Tick + Ticks - 1 << " mouse " << X << " " << Y << " " << Button << "\n";
    Tick += Ticks;
    return *this;
  }
  // A console line typed at the current tick.
  TDriverScript& Console(const std::string& Line) {
    Out << Tick << " console " << Line << "\n";
    return *this;
  }
  // The script, the vigilance key pressed every VigilancePeriod ticks over the whole run (held for
  // four ticks, so that a stage-B step sees it), and quit.
  std::string Text(int VigilancePeriod = 0, const std::string& VigilanceKey = "Z") const {
    std::ostringstream all;
    all << Out.str();
    if (VigilancePeriod > 0)
      for (int t = 1; t < Tick; t += VigilancePeriod) all << t << "-" << t + 3 << " key " << VigilanceKey << "\n";
    all << Tick << " console quit\n";
    return all.str();
  }
  int Ticks() const { return Tick; }

 private:
  std::ostringstream Out;
  int Tick = 1;
};

}  // namespace run_test
