// The headless library's own parts: its settings and the log of draw calls.
#pragma once

#include <cstdint>

// Appends one line to the draw log while recording is on.
void RecordDraw(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool RecordingDraws();

// The fog the last SetFog put in effect (DeactiveFog ends it): each recorded frame names it after
// its first line, since a process tick, not the frame, sets it.
void NoteFog(bool On, uint32_t Colour = 0, double Start = 0, double End = 0);
