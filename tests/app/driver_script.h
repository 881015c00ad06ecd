// A driver's actions written as the headless program's key script (engine/README.md), for runs of
// the whole program binary.
#pragma once

#include <sstream>
#include <string>

namespace run_test {

// A driver's actions as the headless program's key script: each step holds its keys for a number of
// ticks, then the next step starts; the vigilance key can be kept answered throughout. Keys go by
// the engine's key names or virtual-key codes.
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
