// Kept apart from the window layer: the X headers SDL_syswm.h brings define names (Window, None,
// Status) that collide with the rest of the engine.
#include "engine/server_stamp_sdl.h"

#include <SDL.h>
#include <SDL_syswm.h>

TServerStamp ServerStampOf(const SDL_SysWMmsg* Msg) {
  TServerStamp s;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (Msg == nullptr || Msg->subsystem != SDL_SYSWM_X11) return s;
  const XEvent& e = Msg->msg.x11.event;
  switch (e.type) {
    case KeyPress:
    case KeyRelease:
      s = {true, true, e.type == KeyPress, static_cast<uint32_t>(e.xkey.time)};
      break;
    case ButtonPress:
    case ButtonRelease:
      s = {true, false, e.type == ButtonPress, static_cast<uint32_t>(e.xbutton.time)};
      break;
    default:
      break;
  }
#else
  (void)Msg;
#endif
  return s;
}
