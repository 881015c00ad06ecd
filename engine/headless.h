// The headless library's own parts: its settings and the log of draw calls.
#pragma once

#include <cstdint>

// Appends one line to the draw log while recording is on.
void RecordDraw(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool RecordingDraws();
