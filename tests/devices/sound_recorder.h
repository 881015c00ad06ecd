// A stand-in for the audio device that writes down every operation the sound slots ask of it, as
// "play 7", "stop 6" or "gain 7 0.2".
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "devices/sound_backend.h"

namespace sound_recorder {

inline std::vector<std::string> Log;
inline bool DeviceAvailable = true;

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

// The last gain a log gave a slot, as written above ("0.25"); "" when it gave none.
inline std::string LastGain(const std::vector<std::string>& Log, int Slot) {
  std::string last;
  const std::string prefix = "gain " + std::to_string(Slot) + " ";
  for (const std::string& line : Log)
    if (line.rfind(prefix, 0) == 0) last = line.substr(prefix.size());
  return last;
}

inline const TSoundBackend Backend = {Open,       Close,      CreateSlots, DeleteSlots,
                                      FillBuffer, AttachBuffer, SetGain,   SetLooping,
                                      ResetMotion, Play,       Stop};

}  // namespace sound_recorder
