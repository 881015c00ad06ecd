// The time the window system stamped on a key or mouse-button event. SDL stamps its own events when
// the pump reads them, once a frame, so their stamps say nothing of when within the frame a key went
// down; the X server stamps each event as it happens and SDL hands that event on as a window-system
// message just before its own key or button event.
#pragma once

#include <cstdint>

struct SDL_SysWMmsg;

struct TServerStamp {
  bool Valid = false;
  bool Key = false;  // a key event, else a mouse-button one
  bool Down = false;
  uint32_t Ms = 0;  // the server's milliseconds
};

// The stamp of a window-system message when it is an X key or button event.
TServerStamp ServerStampOf(const SDL_SysWMmsg* Msg);
