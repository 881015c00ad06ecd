// The program main of cabsim: read the settings, bind the engine, hand it the four procedures and
// the screen mode, and run its loop. Everything else happens inside the loop.
#include <clocale>
#include <cstdio>

#include "base/engine_procs.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "base/tessaroth_header.h"
#include "locos/loco_models.h"

int main() {
  std::setlocale(LC_NUMERIC, "C");  // "." is the decimal separator everywhere
  Run.TicksPerSecond = 40.0;
  InstallLocoHooks();

  if (!ReadSettings()) {
    std::fprintf(stderr, "cabsim: cannot read Settings.ini in the current directory\n");
    return 2;
  }
  if (GetSetting("IsWriteStrip").IntValue == 1) Run.StripEnabled = 1;

  if (!LoadEngine(EngineLibraryName)) return 0;

  SetViewAngle(57.0);
  SetCutingPlanes(0.1, 1500.0);
  SetGameProcessInterval(25);
  RegProcedure(0, DrawProc);
  RegProcedure(1, ProcessProc);
  RegProcedure(2, InitProc);
  RegProcedure(3, FreeProc);
  SetEngineInitParametrs(Cfg.ScreenWidth, Cfg.ScreenHeight, 16, Cfg.ScreenFrequency,
                         Cfg.FullScreen == 1 ? 1 : 0, 0, 0, 1);
  StartEngine();
  FreeEngine(true);
}
