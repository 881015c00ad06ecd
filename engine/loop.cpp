// StartEngine's loop: init once after the window exists, then process every interval and draw once
// per frame, until QuitEngine; then free, and the fonts are released. All four run on the calling
// thread, one at a time.
#include "engine/loop.h"

#include <cstdio>

#include "engine/exports.h"
#include "engine/fonts.h"

TEngineSetup EngineSetup;
std::atomic<bool> QuitRequested{false};

namespace {

enum { DrawKind, ProcessKind, InitKind, FreeKind, KindCount };
TEngineProc Procedures[KindCount] = {};
bool Running = false;

void Call(int kind) {
  if (Procedures[kind] != nullptr) Procedures[kind]();
}

}  // namespace

TESSAROTH_EXPORT void RegProcedure(int32_t Kind, TEngineProc Proc) {
  if (Kind >= 0 && Kind < KindCount) Procedures[Kind] = Proc;
}

TESSAROTH_EXPORT void SetGameProcessInterval(int32_t Milliseconds) {
  if (Milliseconds >= 1 && Milliseconds <= 60000) EngineSetup.ProcessIntervalMs = Milliseconds;
}

TESSAROTH_EXPORT void SetViewAngle(double Degrees) {
  if (Degrees > 0.0 && Degrees < 180.0) EngineSetup.ViewAngle = Degrees;
}

TESSAROTH_EXPORT void SetCutingPlanes(double Near, double Far) {
  if (Near > 0.0 && Far > Near) {
    EngineSetup.NearPlane = Near;
    EngineSetup.FarPlane = Far;
  }
}

TESSAROTH_EXPORT void SetEngineInitParametrs(int32_t Width, int32_t Height, int32_t Bits,
                                             int32_t Frequency, int32_t FullScreen, int32_t,
                                             int32_t, int32_t) {
  EngineSetup.Mode = {Width, Height, Bits, Frequency, FullScreen == 1};
}

TESSAROTH_EXPORT void StartEngine() {
  if (Running) return;  // called again from inside a procedure: the loop is already there
  Running = true;
  QuitRequested = false;
  if (!PlatformOpen(EngineSetup.Mode)) {
    Running = false;
    return;
  }
  Call(InitKind);
  while (!QuitRequested) {
    PlatformPumpEvents();
    if (QuitRequested) break;
    const int ticks = PlatformTicksDue(EngineSetup.ProcessIntervalMs);
    for (int i = 0; i < ticks && !QuitRequested; ++i) {
      PlatformTickInput(i);
      Call(ProcessKind);
    }
    if (QuitRequested) break;
    if (PlatformFrameDue()) {
      PlatformBeginFrame();
      Call(DrawKind);
      PlatformEndFrame();
    } else {
      PlatformIdle(EngineSetup.ProcessIntervalMs);
    }
  }
  Call(FreeKind);
  PlatformClose();
  ReleaseFonts();
  Running = false;
}

TESSAROTH_EXPORT void QuitEngine() { QuitRequested = true; }

TESSAROTH_EXPORT int32_t GetFPS() { return PlatformFps(); }

// Sound goes through OpenAL in cabsim itself; the engine has nothing to prepare.
TESSAROTH_EXPORT void DirectSoundInit() {}
