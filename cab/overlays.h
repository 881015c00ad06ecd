// The text overlays of the 2D layer, drawn once per frame on the engine thread: before the pages
// the status line with the scenario's timetable, the debug block (force table, train diagram) and
// the information lines with the oncoming-traffic line; over them the vigilance cue; and the
// message log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TOverlayState {
  int32_t TrainDiagramBaseY = 0;  // vertical start of the train diagram, carried between frames
  int32_t TrainDiagramY = 0;      // running height while the diagram is drawn
};

extern TOverlayState Overlay;

void ResetOverlayState();

// The status or debug block and the information lines (F9; below the debug block while F1 shows it).
void DrawOverlay();

// What the safety device asks of the driver now, as the cab would sound it: first, with its key on,
// why Z cannot hold it (no supply: a tripped breaker; its chamber run out: the key off and on again;
// moving off on red-yellow: M), else the EPK whistling before it brakes (its sound slot playing),
// else the vigilance alarm on (its lamp lit). Read from the sound slots and the safety device's
// state; drawing changes neither, and a run without a sound device shows the same.
enum class TVigilanceCue { None, Alarm, Whistle, NoSupply, ChamberSpent, OnlyM };
TVigilanceCue VigilanceCue();
// The cue as a line on a box at the top middle of the screen, over the cab, its pages and sheets,
// the F1 band and the F9 lines alike.
void DrawVigilanceCue();

// Line broken at spaces into lines no wider than Width pixels in the 2D font at Scale; a word
// wider than that alone is cut between its characters.
std::vector<std::string> WrapToWidth(const std::string& Line, double Width, double Scale);
// The message log at the top right, each message wrapped inside the window, down to its bottom.
void DrawMessageLog();
