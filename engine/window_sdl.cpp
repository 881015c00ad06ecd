// The platform layer of the real library: an SDL window with an OpenGL 2.1 context, the clock of
// the fixed process step, the event pump that feeds input and the console, and the frame pacing.
#include <SDL.h>
#include <errno.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/console.h"
#include "engine/exports.h"
#include "engine/gl_layer.h"
#include "engine/input.h"
#include "engine/input_timeline.h"
#include "engine/keymap_sdl.h"
#include "engine/loop.h"
#include "engine/platform.h"
#include "engine/server_stamp_sdl.h"

namespace {

struct TWindow {
  SDL_Window* Window = nullptr;
  SDL_GLContext Context = nullptr;
  int32_t Width = 0, Height = 0;  // the 2D screen the callers draw on
  int32_t RefreshRate = 60;
  bool Uncapped = false;  // frames as fast as they come (benchmarks): no vsync, no hold
  bool ShowPending = false;  // the frame last drawn is still to be shown (ShowPendingFrame)
  uint64_t OpenCounter = 0, LastCounter = 0, FrameStart = 0;
  uint64_t PumpCounter = 0;  // when the last pump had read its events
  double Backlog = 0;  // seconds of process ticks not yet run
  bool FirstTick = true;
  double FirstDueTime = 0, Interval = 0.025;  // the times of the ticks due: first, and the step
  TInputState Input;  // the cursor as the last pump left it; the keys and buttons of the last tick
  // Key and button changes wait here with their times for the ticks they fall in.
  TInputTimeline Timeline;
  // The changes of the pump under way, put on the loop's clock once it has read them all.
  struct TPumped {
    int Code;  // 0: everything let go
    bool Down;
    TServerStamp Stamp;  // the X server's stamp, where it came
    uint32_t SdlMs;      // SDL's own stamp otherwise
  };
  std::vector<TPumped> Pumped;
  TServerStamp PendingStamp;  // of the window-system message just before SDL's own event
  TServerClock ServerClock;
  double SdlClockBase = 0;  // the loop's clock when SDL's millisecond stamps were 0
  bool SwallowText = false;  // the character of the console key itself (` or ё) is not typed
  int32_t Fps = 0, FramesThisSecond = 0;
  uint64_t SecondStart = 0;
};

TWindow W;

double Seconds(uint64_t ticks) { return static_cast<double>(ticks) / static_cast<double>(SDL_GetPerformanceFrequency()); }

// The loop's clock: seconds since the window opened.
double ClockAt(uint64_t counter) { return Seconds(counter - W.OpenCounter); }

// A key or button change of this pump, stamped by the X server where its message came just before.
void Pumped(int Code, bool Down, bool Key, uint32_t SdlMs) {
  TServerStamp stamp = W.PendingStamp;
  if (!stamp.Valid || stamp.Key != Key || stamp.Down != Down) stamp = {};
  W.PendingStamp = {};
  W.Pumped.push_back({Code, Down, stamp, SdlMs});
}

bool CreateWindow(const TScreenMode& mode) {
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) desktop = {SDL_PIXELFORMAT_UNKNOWN, 1024, 768, 60, nullptr};
  const bool sized = mode.Width > 0 && mode.Height > 0;
  W.Width = sized ? std::min(mode.Width, 16384) : (mode.FullScreen ? desktop.w : 1024);
  W.Height = sized ? std::min(mode.Height, 16384) : (mode.FullScreen ? desktop.h : 768);

  const Uint32 flags = SDL_WINDOW_OPENGL | (mode.FullScreen ? SDL_WINDOW_FULLSCREEN : 0);
  W.Window = SDL_CreateWindow(program_invocation_short_name, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              W.Width, W.Height, flags);
  if (W.Window == nullptr) return false;
  if (mode.FullScreen) {
    // The display mode nearest the one asked; where the display cannot switch, the desktop is used
    // and the 2D screen is stretched over it.
    const SDL_DisplayMode want{SDL_PIXELFORMAT_UNKNOWN, W.Width, W.Height, mode.Frequency, nullptr};
    SDL_DisplayMode got{};
    if (SDL_GetClosestDisplayMode(0, &want, &got) == nullptr || SDL_SetWindowDisplayMode(W.Window, &got) != 0 ||
        SDL_SetWindowFullscreen(W.Window, SDL_WINDOW_FULLSCREEN) != 0)
      SDL_SetWindowFullscreen(W.Window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  return true;
}

// The mouse in the callers' screen pixels, whatever size the window really has.
void MouseToScreen(int x, int y) {
  int w = 0, h = 0;
  SDL_GetWindowSize(W.Window, &w, &h);
  W.Input.MouseX = w > 0 ? static_cast<int32_t>(static_cast<int64_t>(x) * W.Width / w) : x;
  W.Input.MouseY = h > 0 ? static_cast<int32_t>(static_cast<int64_t>(y) * W.Height / h) : y;
}

void KeyEvent(const SDL_KeyboardEvent& key, bool down) {
  const SDL_Scancode s = key.keysym.scancode;
  // A press that works the console is the console's: held on after it closes the console (Esc, the
  // console key), the cab must not take it for its own.
  bool forConsole = down && ConsoleIsOpen();
  if (down && s == SDL_SCANCODE_GRAVE) {
    if (key.repeat == 0) ConsoleToggle();
    W.SwallowText = true;
    forConsole = forConsole || ConsoleIsOpen();
  }
  if (forConsole) {
    if (s == SDL_SCANCODE_BACKSPACE) ConsoleBackspace();
    if (s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER) ConsoleEnter();
    if (s == SDL_SCANCODE_ESCAPE) ConsoleClose();
  }
  const int vk = VirtualKeyOfScancode(s);
  if (vk != 0 && !forConsole && key.repeat == 0) Pumped(vk, down, true, key.timestamp);
  W.PendingStamp = {};
}

}  // namespace

bool PlatformOpen(const TScreenMode& mode) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "Tessaroth: no video: %s\n", SDL_GetError());
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  if (!CreateWindow(mode) || (W.Context = SDL_GL_CreateContext(W.Window)) == nullptr) {
    std::fprintf(stderr, "Tessaroth: cannot open the window: %s\n", SDL_GetError());
    PlatformClose();
    return false;
  }
  const char* uncapped = std::getenv("TESSAROTH_UNCAPPED");
  W.Uncapped = uncapped != nullptr && std::string_view(uncapped) == "1";
  SDL_GL_SetSwapInterval(W.Uncapped ? 0 : 1);
  SDL_DisplayMode current{};
  W.RefreshRate = SDL_GetWindowDisplayMode(W.Window, &current) == 0 && current.refresh_rate > 0
                      ? current.refresh_rate
                      : 60;
  SDL_ShowCursor(SDL_DISABLE);  // the program draws its own cursor
  InitGlState();
  // The X server's stamps on key and button events come as window-system messages.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  W.Input = {};
  W.Timeline.Clear();
  W.Pumped.clear();
  W.PendingStamp = {};
  W.ServerClock.Clear();
  ResetInput();
  ConsoleClose();
  W.OpenCounter = W.LastCounter = W.PumpCounter = W.SecondStart = SDL_GetPerformanceCounter();
  W.SdlClockBase = -static_cast<double>(SDL_GetTicks()) / 1000.0;
  W.FirstTick = true;
  W.Backlog = 0;
  W.Fps = W.FramesThisSecond = 0;
  return true;
}

void PlatformClose() {
  if (W.Context != nullptr) {
    ShowPendingFrame();
    ReleaseGlResources();
    SDL_GL_DeleteContext(W.Context);
    W.Context = nullptr;
  }
  if (W.Window != nullptr) {
    SDL_DestroyWindow(W.Window);
    W.Window = nullptr;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void PlatformPumpEvents() {
  W.Input.MouseMoved = false;
  W.Pumped.clear();
  W.PendingStamp = {};
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_SYSWMEVENT:
        W.PendingStamp = ServerStampOf(e.syswm.msg);
        break;
      case SDL_QUIT:
        QuitEngine();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        KeyEvent(e.key, e.type == SDL_KEYDOWN);
        break;
      case SDL_TEXTINPUT:
        if (ConsoleIsOpen() && !W.SwallowText) ConsoleType(e.text.text);
        W.SwallowText = false;
        break;
      case SDL_MOUSEMOTION:
        MouseToScreen(e.motion.x, e.motion.y);
        W.Input.MouseMoved = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        MouseToScreen(e.button.x, e.button.y);
        const int code = e.button.button == SDL_BUTTON_LEFT     ? Vk::LeftButton
                         : e.button.button == SDL_BUTTON_RIGHT  ? Vk::RightButton
                         : e.button.button == SDL_BUTTON_MIDDLE ? Vk::MiddleButton
                                                                : 0;
        if (code != 0) Pumped(code, down, false, e.button.timestamp);
        W.PendingStamp = {};
        break;
      }
      case SDL_WINDOWEVENT:
        // Keys released while another window had the focus would otherwise stay held.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) W.Pumped.push_back({0, false, {}, e.window.timestamp});
        break;
      default:
        break;
    }
  }
  W.SwallowText = false;
  // The changes read, put on the loop's clock: by the server's stamp where it came, else by SDL's,
  // never after now.
  W.PumpCounter = SDL_GetPerformanceCounter();
  const double arrived = ClockAt(W.PumpCounter);
  for (const TWindow::TPumped& p : W.Pumped) {
    const double at = std::min(p.Stamp.Valid ? W.ServerClock.Time(p.Stamp.Ms, arrived)
                                             : W.SdlClockBase + p.SdlMs / 1000.0,
                               arrived);
    if (p.Code == 0) {
      W.Timeline.ReleaseAll(at);
    } else {
      W.Timeline.Change(at, p.Code, p.Down);
    }
  }
  W.Pumped.clear();
  TInputState shown = W.Input;
  SetCombinedKeys(shown);
  PublishInput(shown);
}

int PlatformTicksDue(int32_t intervalMs) {
  // The ticks due by the pump's time, whose input is then all known.
  const uint64_t now = std::max(W.PumpCounter, W.LastCounter);
  W.Interval = intervalMs / 1000.0;
  W.Backlog += Seconds(now - W.LastCounter);
  W.LastCounter = now;
  if (W.FirstTick) {  // the first tick runs at once, so the first frame shows a processed state
    W.Backlog = W.Interval;
    W.FirstTick = false;
  }
  int due = static_cast<int>(W.Backlog / W.Interval);
  if (due > MaxCatchUpTicks) {
    // The time beyond is given up: the ticks run are the last ones, a press in the time given up
    // reaches the first of them.
    due = MaxCatchUpTicks;
    W.Backlog = 0;
  } else {
    W.Backlog -= due * W.Interval;
  }
  // A tick's time is the moment it fell due.
  W.FirstDueTime = ClockAt(now) - W.Backlog - (due - 1) * W.Interval;
  return due;
}

void PlatformTickInput(int Index) {
  const std::bitset<256> codes = W.Timeline.TickCodes(W.FirstDueTime + Index * W.Interval);
  W.Input.Keys = codes;
  W.Input.LeftButton = codes[Vk::LeftButton];
  W.Input.RightButton = codes[Vk::RightButton];
  TInputState shown = W.Input;
  SetCombinedKeys(shown);
  PublishInput(shown);
}

bool PlatformFrameDue() {
  return (SDL_GetWindowFlags(W.Window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
}

void PlatformIdle(int32_t intervalMs) {
  ShowPendingFrame();  // no frame follows soon to show it
  const double wait = intervalMs / 1000.0 - W.Backlog;
  SDL_Delay(static_cast<Uint32>(std::clamp(wait * 1000.0, 1.0, static_cast<double>(intervalMs))));
}

void PlatformBeginFrame() {
  W.FrameStart = SDL_GetPerformanceCounter();
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(W.Window, &w, &h);
  BeginFrameGl(w, h);
}

void PlatformEndFrame() {
  EndFrameGl();
  ShowPendingFrame();  // shown by now (EndFrameGl needs the drawable): one frame waits at most
  // Where the swap does not wait for the display (no vsync, a virtual display), the frame rate is
  // held a little above the refresh rate instead of spinning.
  const double minimum = 1.0 / (W.RefreshRate * 1.05);
  if (W.Uncapped || Seconds(SDL_GetPerformanceCounter() - W.FrameStart) >= minimum) {
    // No time to spare: the swap waits for the rasterizer to finish the frame and then copies it
    // out, and the next frame's setting up (the process tick, its draws held) would wait behind
    // it. So the frame is sent on and shown when the next one first needs the drawable, and the
    // rasterizer finishes it meanwhile.
    glFlush();
    W.ShowPending = true;
  } else {
    SDL_GL_SwapWindow(W.Window);
    const double spent = Seconds(SDL_GetPerformanceCounter() - W.FrameStart);
    if (spent < minimum) SDL_Delay(static_cast<Uint32>((minimum - spent) * 1000.0));
  }

  ++W.FramesThisSecond;
  const uint64_t now = SDL_GetPerformanceCounter();
  if (Seconds(now - W.SecondStart) >= 1.0) {
    W.Fps = static_cast<int32_t>(std::lround(W.FramesThisSecond / Seconds(now - W.SecondStart)));
    W.FramesThisSecond = 0;
    W.SecondStart = now;
  }
}

void ShowPendingFrame() {
  if (!W.ShowPending) return;
  W.ShowPending = false;
  SDL_GL_SwapWindow(W.Window);
}

int32_t PlatformFps() { return W.Fps; }
int32_t ScreenWidth() { return W.Width; }
int32_t ScreenHeight() { return W.Height; }
