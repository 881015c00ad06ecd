// The program main of cabsim: read the settings, bind the engine, hand it the four procedures and
// the screen mode, and run its loop. Everything else happens inside the loop.
#include <SDL.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>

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
    // Also in a box: started from a file manager, nobody reads standard error.
    std::error_code ec;
    const std::string text =
        "Не удалось прочитать Settings.ini в текущей папке " + std::filesystem::current_path(ec).string();
    std::fprintf(stderr, "cabsim: %s\n", text.c_str());
    std::fflush(stderr);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "cabsim", text.c_str(), nullptr);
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
