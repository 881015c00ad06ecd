// The runs on the no-op engine (the real-time rows, the hour benchmarks) as a driver sees them:
// each picture that exists loads with a handle of its own and its size read from the file's header,
// so that the cab lays out its hot spots as on the headless engine, and while the driver looks
// (TDriver::Look) the draw calls of the latest frame are recorded, one line a call in the headless
// engine's draw log format, for the driver to read (DrawnAngleAt, drawn_cab.h). While nobody looks a
// draw call costs one test. Engine thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace drivers {

// Binds the engine's picture and draw entry points (after noop_engine::BindNoOpEngine) and the
// driver's eyes (BindDrawnFrames) to the record. A missing picture still loads as handle 1, size 0.
void SeeNoOpEngineFrames();
// The run's loop calls it as each frame begins, before the draw procedure.
void NoOpFrameBegins();
// The driver's eyes unbound and the pictures forgotten.
void StopSeeingNoOpEngineFrames();

// The width and height of a BMP, TGA or JPEG picture read from its header; nullopt: not such a
// file, or unreadable.
std::optional<std::pair<int32_t, int32_t>> PictureFileSize(const std::string& File);

}  // namespace drivers
