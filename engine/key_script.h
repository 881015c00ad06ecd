// The input of a headless run, as a text file: which keys are held, where the mouse is and which
// console lines are typed, by process tick (the first process tick is tick 1).
//
//   # a comment
//   10-20 key A Shift        keys held from tick 10 to tick 20, both included
//   30 key F1                held during tick 30 only
//   5-9 mouse 100 200 left   cursor at (100, 200), left button held (also: right)
//   40 console speed 100     a line typed into the console before tick 40
//   2.5s-2.62s key Quote     a key pressed 2.5 s after the run's start and let go at 2.62 s
//
// Keys go by the names of keymap.h or by their virtual-key code. Outside every mouse range the
// cursor stays where it was last put, with no button held. Keys given in seconds are events as a
// keyboard sends them: the engine hands them to the ticks by their times as it hands the window's
// (engine/input_timeline.h), on the wall clock only once their time has come.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "engine/input.h"

struct TScriptEntry {
  enum TKind { Keys, Mouse, Console };
  int64_t From = 0, To = 0;
  bool Timed = false;  // keys given in seconds: FromSeconds to ToSeconds, not ticks
  double FromSeconds = 0, ToSeconds = 0;
  TKind Kind = Keys;
  std::vector<int> KeyCodes;
  int32_t X = 0, Y = 0;
  bool Left = false, Right = false;
  std::string Text;
};

struct TKeyScript {
  std::vector<TScriptEntry> Entries;

  // The input state of the tick by the entries given in ticks, given the one of the tick before;
  // console lines typed at the tick are appended to Typed.
  TInputState StateAt(int64_t tick, const TInputState& before, std::vector<std::string>& typed) const;
};

// False with a message naming the line on the first bad line.
bool ParseKeyScript(std::istream& in, TKeyScript& script, std::string& error);
