// The platform layer of the headless library: no window, a virtual clock that runs one process
// tick per turn of the loop without sleeping (or, on request, the wall clock at a set frame rate),
// input from a key script (its keys in seconds handed to the ticks by their times, as the window's
// events are), and an end after a set number of ticks. Configured through the Headless* exports, or through environment variables for
// programs that know nothing of them (see engine/README.md).
#include "engine/headless.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "engine/console.h"
#include "engine/exports.h"
#include "engine/input_timeline.h"
#include "engine/key_script.h"
#include "engine/loop.h"
#include "engine/platform.h"
#include "engine/models.h"
#include "engine/textures.h"

#define HEADLESS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr size_t MaxLogBytes = 64u << 20;

int64_t EnvNumber(const char* name, int64_t fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtoll(v, nullptr, 10) : fallback;
}

std::string EnvText(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

bool ReadScript(const std::string& fileName, TKeyScript& script) {
  std::ifstream in(fileName, std::ios::binary);
  std::string error = "cannot open the file";
  if (!in || !ParseKeyScript(in, script, error)) {
    std::fprintf(stderr, "Tessaroth (headless): key script %s: %s\n", fileName.c_str(), error.c_str());
    return false;
  }
  return true;
}

// Programs that cannot call the exports (cabsim itself) configure the run from the environment;
// the exports change it afterwards.
struct THeadless {
  int64_t TickLimit = EnvNumber("TESSAROTH_TICKS", 0);  // 0: until QuitEngine
  int32_t DrawEvery = static_cast<int32_t>(EnvNumber("TESSAROTH_DRAW_EVERY", 1));  // 0: never
  int32_t Fps = static_cast<int32_t>(EnvNumber("TESSAROTH_FPS", 60));
  std::string LogFile = EnvText("TESSAROTH_DRAW_LOG");  // written when the loop ends
  // The wall clock instead of the virtual one: the ticks fall due at the program's interval and
  // run in bursts, one burst and one frame every 1/Fps seconds, as on a machine that draws Fps
  // frames a second.
  bool WallClock = EnvNumber("TESSAROTH_WALL_CLOCK", 0) == 1;
  // The run's start, the time of tick 1 (later than the start by the ticks given up after a stall)
  // and the last burst's.
  std::chrono::steady_clock::time_point RunStart, ClockStart, LastBurst;
  bool Record = !LogFile.empty();
  TKeyScript Script;
  // Live: the script arrives as the run goes, from a driver that looks at the run between its
  // lines (engine/README.md, "Live runs"): the loop runs no tick past the last "run" bound, and
  // at the bound answers with the frame drawn after it.
  bool Live = EnvNumber("TESSAROTH_LIVE", 0) == 1;
  int64_t Granted = 0;
  bool LookAtBound = false;  // "look": the frame at the bound is recorded and sent
  std::FILE* LiveIn = nullptr;
  std::FILE* LiveOut = nullptr;

  int64_t TicksRun = 0, FramesDrawn = 0;
  int64_t FirstDue = 1;  // the first of the ticks due this turn
  double TickShift = 0;  // seconds from the run's start to tick 1
  bool TickRanThisTurn = false;
  TInputState Input;  // by the script's entries in ticks
  // Its keys in seconds: as key events of a keyboard, handed over by the pumps once their time has
  // come (sorted by time, from Next on not yet handed over), to the ticks by their times.
  struct TTimedChange {
    double Time;
    int Code;
    bool Down;
  };
  std::vector<TTimedChange> Timed;
  size_t Next = 0, EntriesTaken = 0;
  std::array<int, 256> DownCount{};  // entries holding each key: overlapping ones make one press
  TInputTimeline Timeline;
  int32_t Width = 1024, Height = 768;
  std::string Log;
  bool LogTruncated = false;
  bool FogOn = false;  // the fog in effect (NoteFog)
  uint32_t FogColour = 0;
  double FogStart = 0, FogEnd = 0;

  THeadless() {
    // Taken at load, before the program opens files of its own on the lowest free descriptors.
    if (Live) {
      LiveIn = fdopen(dup(3), "r");
      LiveOut = fdopen(dup(4), "w");
    }
    if (const std::string script = EnvText("TESSAROTH_SCRIPT"); !script.empty()) ReadScript(script, Script);
  }
};

THeadless H;

// The keys given in seconds start again from the script's first entry.
void RewindTimedKeys() {
  H.Timed.clear();
  H.Next = H.EntriesTaken = 0;
  H.DownCount.fill(0);
  H.Timeline.Clear();
}

bool LoadScript(const char* fileName) {
  TKeyScript script;
  if (!ReadScript(fileName != nullptr ? fileName : "", script)) return false;
  H.Script = std::move(script);
  RewindTimedKeys();
  return true;
}

double Interval() { return EngineSetup.ProcessIntervalMs / 1000.0; }

// Hands the key events in seconds whose time has come by Now to the timeline, as a window's pump
// hands over what the keyboard sent by then; entries added since (a live run's lines) first.
void HandOverTimedKeys(double Now) {
  const std::vector<TScriptEntry>& entries = H.Script.Entries;
  if (H.EntriesTaken < entries.size()) {
    H.Timed.erase(H.Timed.begin(), H.Timed.begin() + static_cast<std::ptrdiff_t>(H.Next));
    H.Next = 0;
    for (; H.EntriesTaken < entries.size(); ++H.EntriesTaken) {
      const TScriptEntry& e = entries[H.EntriesTaken];
      if (!e.Timed) continue;
      for (int k : e.KeyCodes) {
        H.Timed.push_back({e.FromSeconds, k, true});
        H.Timed.push_back({e.ToSeconds, k, false});
      }
    }
    std::stable_sort(H.Timed.begin(), H.Timed.end(),
                     [](const THeadless::TTimedChange& a, const THeadless::TTimedChange& b) { return a.Time < b.Time; });
  }
  for (; H.Next < H.Timed.size() && H.Timed[H.Next].Time <= Now; ++H.Next) {
    const THeadless::TTimedChange& c = H.Timed[H.Next];
    int& count = H.DownCount[static_cast<size_t>(c.Code)];
    if (c.Down ? count++ == 0 : --count == 0) H.Timeline.Change(c.Time, c.Code, c.Down);
  }
}

}  // namespace

void RecordDraw(const char* format, ...) {
  if (!H.Record || H.LogTruncated) return;
  char line[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n < 0) return;
  if (H.Log.size() + sizeof line > MaxLogBytes) {
    H.Log += "log truncated\n";
    H.LogTruncated = true;
    return;
  }
  H.Log.append(line, std::min<size_t>(n, sizeof line - 1));
  H.Log += '\n';
}

bool RecordingDraws() { return H.Record; }

bool PlatformOpen(const TScreenMode& mode) {
  H.TicksRun = H.FramesDrawn = 0;
  H.TickShift = 0;
  H.Input = {};
  RewindTimedKeys();
  H.Log.clear();
  H.LogTruncated = false;
  H.Width = mode.Width > 0 ? mode.Width : 1024;
  H.Height = mode.Height > 0 ? mode.Height : 768;
  ResetInput();
  ConsoleClose();
  return true;
}

void PlatformClose() {
  if (!H.LogFile.empty()) {
    std::ofstream out(H.LogFile, std::ios::binary);
    out << H.Log;
    if (!out) std::fprintf(stderr, "Tessaroth (headless): cannot write %s\n", H.LogFile.c_str());
  }
}

namespace {

// At the bound: the frame's draw log when it was a "look", and "end <tick>"; then the driver's lines
// up to the next bound; a closed input ends the run.
void LiveTurn() {
  if (H.LiveIn == nullptr || H.LiveOut == nullptr) {
    std::fprintf(stderr, "Tessaroth (headless): a live run needs descriptors 3 and 4 open\n");
    QuitRequested = true;
    return;
  }
  while (H.TicksRun >= H.Granted) {
    std::fprintf(H.LiveOut, "%send %lld\n", H.Log.c_str(), static_cast<long long>(H.TicksRun));
    std::fflush(H.LiveOut);
    H.Log.clear();
    for (;;) {
      char buffer[1024];
      if (std::fgets(buffer, sizeof buffer, H.LiveIn) == nullptr) {
        QuitRequested = true;
        return;
      }
      std::string line(buffer);
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      long long bound = 0;
      const bool run = std::sscanf(line.c_str(), "run %lld", &bound) == 1;
      if (line == "pictures") {
        // Which file each picture handle shows, for a driver that reads the frame by its pictures.
        for (uint32_t h = 1; h <= THandleTable<TTextureRef>::MaxHandle; ++h)
          if (const TTextureRef* t = Textures.Get(h)) std::fprintf(H.LiveOut, "picture %u %s\n", h, t->File.c_str());
        continue;
      }
      if (run || std::sscanf(line.c_str(), "look %lld", &bound) == 1) {
        H.Granted = bound;
        H.LookAtBound = !run;
        break;
      }
      std::istringstream in(line);
      std::string error;
      if (!ParseKeyScript(in, H.Script, error)) {
        std::fprintf(H.LiveOut, "error %s\n", error.c_str());
        std::fflush(H.LiveOut);
      }
    }
  }
}

}  // namespace

void PlatformPumpEvents() {
  if (H.Live) {
    LiveTurn();
    if (QuitRequested) return;
  }
  // On the wall clock a turn takes a frame's time, as on a machine that draws Fps frames a second,
  // and the keys pressed meanwhile are what its pump finds; on the virtual clock the pump comes at
  // the next tick's time.
  double now = H.TicksRun * Interval();
  if (H.WallClock) {
    using Clock = std::chrono::steady_clock;
    if (H.TicksRun == 0) {
      H.RunStart = H.ClockStart = H.LastBurst = Clock::now();
    } else {
      std::this_thread::sleep_until(H.LastBurst + std::chrono::microseconds(1'000'000 / std::max(H.Fps, 1)));
      H.LastBurst = Clock::now();
    }
    now = std::chrono::duration<double>(H.LastBurst - H.RunStart).count();
  }
  HandOverTimedKeys(now);
}

void PlatformTickInput(int Index) {
  const int64_t tick = H.FirstDue + Index;
  std::vector<std::string> typed;
  H.Input = H.Script.StateAt(tick, H.Input, typed);
  TInputState shown = H.Input;
  shown.Keys |= H.Timeline.TickCodes(H.TickShift + static_cast<double>(tick - 1) * Interval());
  PublishInput(shown);
  for (std::string& line : typed) ConsoleSubmit(std::move(line));
}

namespace {

// The ticks due by the wall clock at the last pump: the first at once, then every tick whose time has
// come (at most MaxCatchUpTicks, as the window's clock catches up).
int WallClockTicksDue(int32_t IntervalMs) {
  if (H.TicksRun == 0) return 1;
  const int64_t elapsed = (H.LastBurst - H.ClockStart) / std::chrono::milliseconds(std::max(IntervalMs, 1));
  const int64_t due = std::clamp<int64_t>(elapsed + 1 - H.TicksRun, 0, MaxCatchUpTicks);
  // Ticks that could not be caught up are given up, as the window's clock gives them up.
  if (elapsed + 1 - H.TicksRun > MaxCatchUpTicks)
    H.ClockStart = H.LastBurst - std::chrono::milliseconds(IntervalMs) * (H.TicksRun + due - 1);
  H.TickShift = std::chrono::duration<double>(H.ClockStart - H.RunStart).count();
  return static_cast<int>(due);
}

}  // namespace

int PlatformTicksDue(int32_t IntervalMs) {
  H.TickRanThisTurn = false;
  if (H.TickLimit > 0 && H.TicksRun >= H.TickLimit) {
    QuitRequested = true;
    return 0;
  }
  int due = H.WallClock ? WallClockTicksDue(IntervalMs) : 1;
  if (H.TickLimit > 0) due = static_cast<int>(std::min<int64_t>(due, H.TickLimit - H.TicksRun));
  H.FirstDue = H.TicksRun + 1;
  H.TicksRun += due;
  H.TickRanThisTurn = due > 0;
  return due;
}

bool PlatformFrameDue() {
  if (H.WallClock) return H.TickRanThisTurn && H.DrawEvery > 0;  // a frame after each burst
  if (H.Live && H.LookAtBound && H.TickRanThisTurn && H.TicksRun == H.Granted) return true;  // the one the driver sees
  return H.TickRanThisTurn && H.DrawEvery > 0 && H.TicksRun % H.DrawEvery == 0;
}

void PlatformIdle(int32_t) {}

void PlatformBeginFrame() {
  ++H.FramesDrawn;
  if (H.Live) {
    // Only the frame at the bound is recorded: formatting every frame's calls would cost more
    // than the run itself.
    H.Record = H.LookAtBound && H.TicksRun == H.Granted;
    H.Log.clear();
    H.LogTruncated = false;
  }
  RecordDraw("frame %lld tick %lld", static_cast<long long>(H.FramesDrawn),
             static_cast<long long>(H.TicksRun));
  if (H.FogOn) RecordDraw("Fog 0x%06X %g %g", H.FogColour, H.FogStart, H.FogEnd);
}

void NoteFog(bool On, uint32_t Colour, double Start, double End) {
  H.FogOn = On;
  H.FogColour = Colour;
  H.FogStart = Start;
  H.FogEnd = End;
}

void PlatformEndFrame() {}
int32_t PlatformFps() { return H.Fps; }
int32_t ScreenWidth() { return H.Width; }
int32_t ScreenHeight() { return H.Height; }

// Configuration for programs that bind the headless library themselves (tests, benchmarks).
HEADLESS_EXPORT void HeadlessSetTickLimit(int32_t Ticks) { H.TickLimit = Ticks > 0 ? Ticks : 0; }
HEADLESS_EXPORT void HeadlessSetDrawEvery(int32_t Ticks) { H.DrawEvery = Ticks > 0 ? Ticks : 0; }
HEADLESS_EXPORT void HeadlessSetFps(int32_t Fps) { H.Fps = Fps; }
HEADLESS_EXPORT int32_t HeadlessLoadScript(const char* FileName) { return LoadScript(FileName) ? 1 : 0; }
HEADLESS_EXPORT void HeadlessClearScript() {
  H.Script = {};
  RewindTimedKeys();
}
// The wall clock (1) or the virtual one (0) from the next start on.
HEADLESS_EXPORT void HeadlessSetWallClock(int32_t On) { H.WallClock = On != 0; }
HEADLESS_EXPORT void HeadlessRecordDraws(int32_t On) { H.Record = On != 0; }
HEADLESS_EXPORT const char* HeadlessDrawLog() { return H.Log.c_str(); }
// The draw log emptied, so that what is recorded next is the next frames' only.
HEADLESS_EXPORT void HeadlessClearDrawLog() {
  H.Log.clear();
  H.LogTruncated = false;
}
HEADLESS_EXPORT int64_t HeadlessTicksRun() { return H.TicksRun; }
HEADLESS_EXPORT int64_t HeadlessFramesDrawn() { return H.FramesDrawn; }
// Pictures decoded since the library was loaded: each file and colour key once.
HEADLESS_EXPORT uint64_t HeadlessPicturesDecoded() { return TextureDecodeCount(); }
// Model files read since the library was loaded: each file once while a handle holds it.
HEADLESS_EXPORT uint64_t HeadlessModelsRead() { return ModelReadCount(); }
