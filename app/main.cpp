// The program main of cabsim: read the settings, bind the engine, hand it the four procedures and
// the screen mode, and run its loop. Everything else happens inside the loop.
#include <SDL.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/start_checks.h"
#include "base/engine_procs.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "base/tessaroth_header.h"
#include "locos/loco_models.h"

namespace {

// A start that cannot go on is said on standard error and in a box: started from a file manager,
// nobody reads standard error. Where no box can open (no display), the line says why.
int StopStart(const std::string& Text) {
  std::fprintf(stderr, "cabsim: %s\n", Text.c_str());
  std::fflush(stderr);
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "cabsim", Text.c_str(), nullptr) != 0)
    std::fprintf(stderr, "cabsim: no message box: %s\n", SDL_GetError());
  return 2;
}

}  // namespace

int main() {
  std::setlocale(LC_NUMERIC, "C");  // "." is the decimal separator everywhere
  Run.TicksPerSecond = 40.0;
  InstallLocoHooks();

  if (!ReadSettings()) {
    std::error_code ec;
    return StopStart("Не удалось прочитать Settings.ini в текущей папке " +
                     std::filesystem::current_path(ec).string());
  }
  if (GetSetting("IsWriteStrip").IntValue == 1) Run.StripEnabled = 1;
  // Without a built model or the track there is nothing to run: stop before the window opens.
  if (const std::string failure = StartFailure(); !failure.empty()) {
    WriteStartFailure(failure);
    return StopStart(failure);
  }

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
