// The program main of cabsim: read the settings, bind the engine, hand it the four procedures and
// the screen mode, and run its loop. Everything else happens inside the loop.
#include <SDL.h>

#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/planted_trip.h"
#include "app/start_checks.h"
#include "app/sim_thread.h"
#include "base/engine_procs.h"
#include "base/pascal.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "base/sound_slots.h"
#include "base/tessaroth_header.h"
#include "locos/loco_models.h"

namespace {

// A start that cannot go on is said on standard error and in a box: started from a file manager,
// nobody reads standard error. Where no box can open (no display), the line says why. The box
// shows the text in lines that fit the screen.
int StopStart(const std::string& Text) {
  std::fprintf(stderr, "cabsim: %s\n", Text.c_str());
  std::fflush(stderr);
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "cabsim", BoxText(Text).c_str(), nullptr) != 0)
    std::fprintf(stderr, "cabsim: no message box: %s\n", SDL_GetError());
  return 2;
}

// On the headless library (build/headless/cabsim) the ticks run as fast as the machine allows, so
// the stages run in lockstep with them: a scripted run is in simulated time, the same run every
// time. TESSAROTH_REALTIME=1 runs them in real time as a windowed run does; TESSAROTH_SEED=n fixes
// the random generator's seeds; TESSAROTH_TRIP plants trips (app/planted_trip.h).
void ConfigureHeadlessRun() {
  if (!EngineHasExport("HeadlessSetTickLimit")) return;
  const char* realTime = std::getenv("TESSAROTH_REALTIME");
  const bool lockstep = realTime == nullptr || std::strcmp(realTime, "1") != 0;
  SetRunThreadMode(lockstep ? TSimThreadMode::Lockstep : TSimThreadMode::RealTime);
  // A trip planted by a sweep, which the script driving the run is not told of.
  if (const char* trips = std::getenv("TESSAROTH_TRIP"); trips != nullptr && *trips != '\0') {
    std::vector<TPlantedTrip> planted;
    if (ParsePlantedTrips(trips, planted))
      PlantTrips(std::move(planted));
    else
      std::fprintf(stderr, "cabsim: TESSAROTH_TRIP=%s is not ELEMENT@TICK[,ELEMENT@TICK...]; not used\n", trips);
  }
  const char* seed = std::getenv("TESSAROTH_SEED");
  if (seed == nullptr || *seed == '\0') return;
  uint32_t value = 0;
  const char* end = seed + std::strlen(seed);
  const auto [ptr, ec] = std::from_chars(seed, end, value);
  if (ec != std::errc() || ptr != end) {
    std::fprintf(stderr, "cabsim: TESSAROTH_SEED=%s is no number from 0 to 4294967295; not used\n", seed);
    return;
  }
  SetRandomizeFixedSeed(true, value);
}

// TESSAROTH_SOUND_LOG=file writes every sound played there, in the window as on the headless
// library: a sweep hears none, and an instructor at a PC without sound reads the bangs there.
void OpenSoundLog() {
  const char* sounds = std::getenv("TESSAROTH_SOUND_LOG");
  if (sounds == nullptr || *sounds == '\0') return;
  // Kept open to the process's end: the simulation thread writes it until then.
  if (std::FILE* log = std::fopen(sounds, "w"); log != nullptr)
    LogSoundPlays(log);
  else
    std::fprintf(stderr, "cabsim: TESSAROTH_SOUND_LOG=%s cannot be written; no sounds logged\n", sounds);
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
    const std::string log = WriteStartFailure(failure);
    return StopStart(log.empty() ? failure : failure + "\n(записано и в " + log + ")");
  }

  if (!LoadEngine(EngineLibraryName)) return 0;
  ConfigureHeadlessRun();
  OpenSoundLog();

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
