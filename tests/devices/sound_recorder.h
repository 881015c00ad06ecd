// A stand-in for the audio device that writes down every operation the sound slots ask of it, as
// "play 7", "stop 6" or "gain 7 0.2", and two readers of that log.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "devices/sound_backend.h"

namespace sound_recorder {

inline std::vector<std::string> Log;
inline bool DeviceAvailable = true;

// What the device was asked since the last call, the log left empty.
inline std::vector<std::string> TakeLog() {
  std::vector<std::string> log;
  log.swap(Log);
  return log;
}

inline void Note(const char* Op, int Slot) { Log.push_back(std::string(Op) + " " + std::to_string(Slot)); }

inline bool Open() {
  Log.push_back("open");
  return DeviceAvailable;
}
inline void Close() { Log.push_back("close"); }
inline void CreateSlots(int32_t Count) { Note("create", Count); }
inline void DeleteSlots() { Log.push_back("delete"); }
inline bool FillBuffer(int32_t Slot, const char* File) {
  Note("fill", Slot);
  return std::string(File).find("broken") == std::string::npos;
}
inline void AttachBuffer(int32_t Slot) { Note("attach", Slot); }
inline void SetGain(int32_t Slot, float Gain) {
  char text[48];
  std::snprintf(text, sizeof text, "gain %d %.3g", Slot, Gain);
  Log.push_back(text);
}
inline void SetLooping(int32_t Slot) { Note("loop", Slot); }
inline void ResetMotion(int32_t Slot, bool Position) { Note(Position ? "still+origin" : "still", Slot); }
inline void Play(int32_t Slot) { Note("play", Slot); }
inline void Stop(int32_t Slot) { Note("stop", Slot); }

// The last gain the device was given for a slot, as written above ("" none).
inline std::string LastGain(const std::vector<std::string>& From, int32_t Slot) {
  std::string last;
  const std::string prefix = "gain " + std::to_string(Slot) + " ";
  for (const std::string& line : From)
    if (line.rfind(prefix, 0) == 0) last = line.substr(prefix.size());
  return last;
}
// The lines of one operation ("gain", "loop"...), in order.
inline std::vector<std::string> Lines(const std::vector<std::string>& From, const std::string& Op) {
  std::vector<std::string> lines;
  for (const std::string& l : From)
    if (l.rfind(Op + " ", 0) == 0) lines.push_back(l);
  return lines;
}
// How often an operation such as "play 23" was written.
inline int Count(const std::vector<std::string>& From, const std::string& Line) {
  int n = 0;
  for (const std::string& l : From) n += l == Line;
  return n;
}

inline const TSoundBackend Backend = {Open,       Close,      CreateSlots, DeleteSlots,
                                      FillBuffer, AttachBuffer, SetGain,   SetLooping,
                                      ResetMotion, Play,       Stop};

}  // namespace sound_recorder
