// Drawing a read strip as the paper tape of a speed recorder: the left panel with the header texts
// and signature lines, the title along the top, the printed grid with its scale labels, the
// perforation and the pen traces of speed, time, brake-pipe pressure, safety-device holding,
// cab-signal lamps, speed limit and track marks.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>

class QPainter;

#include "stripview/strip_reader.h"

inline constexpr int TapeHeight = 320;
// The width comes from file data: a tape is never narrower than its furniture nor absurdly long.
inline constexpr int MinTapeWidth = 540;
inline constexpr int MaxTapeWidth = 200000;

// Where each trace stands relative to the row position.
inline constexpr int LampCPenOffset = 252;
inline constexpr int HourTickPenOffset = 336;
inline constexpr int SpeedPenOffset = 360;
inline constexpr int PressurePenOffset = 440;
inline constexpr int HoldingPenOffset = 530;

inline const QColor GridColour{255, 136, 136};
inline const QColor PenColour{0, 0, 0};
inline const QColor CurveMarkColour{0, 238, 0};
inline const QColor SignalMarkColour{204, 204, 204};
inline const QColor SpeedLimitColour{255, 0, 0};

// W = round(Distance of the last row / 50) + 540, clamped to [MinTapeWidth, MaxTapeWidth].
int TapeWidth(const TStrip& Strip);

// The row position of a distance on the tape, before the pen offset.
double RowPosition(double Distance);

// The tape's font: MS Sans Serif of 8 points, or the closest sans-serif face the system has.
QFont TapeFont();

// The width of the drawn tape: TapeWidth, widened where needed so that the title along the top
// fits once whole (a short run's tape would cut it).
int DrawnTapeWidth(const TStrip& Strip);

// The whole tape, Width tape pixels wide, onto Painter in tape pixels: the painter's transform
// may scale it, and lines and texts are then drawn at the scaled size, crisp.
void PaintTape(QPainter& Painter, const TStrip& Strip, int Width);

// A complete new tape picture, DrawnTapeWidth x TapeHeight.
QImage DrawTape(const TStrip& Strip);
