#include "stripview/tape_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include "tests/stripview/strip_fixtures.h"

void PrintTo(const QColor& colour, std::ostream* os) {
  *os << "rgb(" << colour.red() << ", " << colour.green() << ", " << colour.blue() << ")";
}

namespace {

TStrip StripOf(const std::vector<TStripPoint>& rows) {
  TStrip strip;
  for (const TStripPoint& row : rows) strip.StripPoints.Append() = row;
  return strip;
}

TStripPoint Row(double distance, int16_t speed = 0, int32_t time = 0) {
  TStripPoint row;
  row.Distance = distance;
  row.Speed = speed;
  row.Time = time;
  return row;
}

QColor Pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);

struct TWidthCase {
  std::vector<double> Distances;
  int Width;
};

TEST(TapeDrawing, WidthFollowsTheLastRowsDistanceWithinLimits) {
  const TWidthCase cases[] = {
      {{}, 540},
      {{0}, 540},
      {{10000}, 740},
      {{10025}, 740},  // 200.5 cells round to the even 200
      {{10075}, 742},  // 201.5 to 202
      {{50000, 10000}, 740},  // the last row, not the farthest
      {{-1000}, 540},
      {{1e12}, MaxTapeWidth},
      {{-1e300}, MinTapeWidth},
      {{std::numeric_limits<double>::max()}, MaxTapeWidth},
  };
  for (const TWidthCase& c : cases) {
    std::vector<TStripPoint> rows;
    for (double d : c.Distances) rows.push_back(Row(d));
    EXPECT_EQ(TapeWidth(StripOf(rows)), c.Width) << (c.Distances.empty() ? 0.0 : c.Distances.back());
  }
  const QImage tape = DrawTape(StripOf({Row(10075)}));
  EXPECT_EQ(tape.size(), QSize(742, TapeHeight));
}

TEST(TapeDrawing, GridAndPerforationStandWhereThePaperHasThem) {
  const QImage tape = DrawTape(StripOf({Row(10000)}));  // one row: furniture only, no traces
  EXPECT_EQ(Pixel(tape, 610, 161), GridColour);  // thin line
  EXPECT_EQ(Pixel(tape, 610, 165), White);
  EXPECT_EQ(Pixel(tape, 610, 182), GridColour);  // thick line
  EXPECT_EQ(Pixel(tape, 610, 300), GridColour);
  EXPECT_EQ(Pixel(tape, 739, 150), GridColour);  // lines run to the right edge
  EXPECT_EQ(Pixel(tape, 620, 310), Black);       // perforation every 20 pixels from 240
  EXPECT_EQ(Pixel(tape, 620, 10), Black);
  EXPECT_EQ(Pixel(tape, 230, 200), Black);  // panel frame
  EXPECT_EQ(Pixel(tape, 10, 200), Black);
}

TEST(TapeDrawing, SpeedTraceMarksAndSpeedLimitAtTheirPenPositions) {
  TStripPoint first = Row(0, 100), second = Row(5000, 100), last = Row(7500, 0);
  first.Mark = 1;   // curve: green
  second.Mark = 2;  // signal: grey
  last.Mark = 1;    // a mark on the last row draws nothing
  first.SpeedLimit = second.SpeedLimit = 120;
  const QImage tape = DrawTape(StripOf({first, second, last}));

  // Speed 100 stands at round(310 - 70.8) = 239, from row position 0 + 360 to 100 + 360.
  EXPECT_EQ(Pixel(tape, 400, 239), Black);
  EXPECT_NE(Pixel(tape, 400, 238), Black);
  EXPECT_NE(Pixel(tape, 400, 240), Black);

  EXPECT_EQ(Pixel(tape, 360, 200), CurveMarkColour);
  EXPECT_EQ(Pixel(tape, 460, 200), SignalMarkColour);
  EXPECT_EQ(Pixel(tape, 360, 305), CurveMarkColour);  // the line runs from 150 to 310
  EXPECT_EQ(Pixel(tape, 510, 200), White);

  // Limit 120 at round(310 - 84.96) = 225, 2 pixels wide, over the grid; a limit of 0 leaves a gap.
  EXPECT_EQ(Pixel(tape, 400, 225), SpeedLimitColour);
  EXPECT_NE(Pixel(tape, 490, 225), SpeedLimitColour);
}

struct TClockCase {
  int32_t Time;
  int Y;
};

TEST(TapeDrawing, TimeTraceShowsMinutesWithinTheHalfHour) {
  const TClockCase cases[] = {
      {0, 130}, {1800, 10}, {1830, 128}, {3600 + 45 * 60, 70}, {2 * 3600 + 60 * 60 - 60, 14},
  };
  for (const TClockCase& c : cases) {
    const QImage tape = DrawTape(StripOf({Row(0, 0, c.Time), Row(5000, 0, c.Time)}));
    EXPECT_EQ(Pixel(tape, 400, c.Y), Black) << c.Time;
  }
}

TEST(TapeDrawing, HourTickStandsLeftOfTheEarlierRow) {
  const QImage tape = DrawTape(StripOf({Row(1000, 0, 3599), Row(5000, 0, 3601)}));
  // Hour 1 at y 130 - 5; the row position 20 plus 336.
  EXPECT_EQ(Pixel(tape, 356, 125), Black);
  EXPECT_EQ(Pixel(tape, 356, 120), White);
}

// Pixels in Area for which Test holds.
template <class Test>
int Count(const QImage& image, const QRect& area, Test test) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (test(image.pixelColor(x, y))) ++n;
  return n;
}
// Text in the window-text colour (black, smoothed at the edges of the glyphs).
bool Ink(const QColor& c) { return c.value() < 160; }
// Text or lines in the grid colour 255, 136, 136, smoothed toward white at the edges.
bool GridInk(const QColor& c) { return c.red() == 255 && c.green() < 250 && c.green() == c.blue(); }

TEST(TapeDrawing, PressureHoldingAndLampTracesAtTheirPens) {
  // Rows at 0, 2500 and 5000 m: row positions 0, 50 and 100.
  TStripPoint a = Row(0), b = Row(2500), c = Row(5000);
  a.Pressure = b.Pressure = 5.0f;  // round(257 - 62.5) = round(194.5) = 194, the even neighbour
  c.Pressure = 4.0f;               // 257 - 50 = 207
  a.EpkHold = 0;
  b.EpkHold = c.EpkHold = 1;       // 95, then 95 + 9 = 104
  a.AlsnLamp = 2;                  // trace A up (35 + 9 = 44)
  b.AlsnLamp = 3;                  // trace A down again, trace B up (74 + 9 = 83)
  c.AlsnLamp = 4;                  // the last row's lamp is never drawn
  const QImage tape = DrawTape(StripOf({a, b, c}));

  // Pressure, offset 440: level from 440 to 490, then down toward (540, 207).
  EXPECT_EQ(Pixel(tape, 465, 194), Black);
  EXPECT_EQ(Pixel(tape, 465, 195), White);
  EXPECT_EQ(Pixel(tape, 465, 193), GridColour);  // the thin grid line just above
  // Holding, offset 530: the next row's value at the earlier row's place, so the step up to 104
  // stands at x 530 and the trace runs at 104 from there.
  EXPECT_EQ(Pixel(tape, 530, 100), Black);
  EXPECT_EQ(Pixel(tape, 560, 104), Black);
  EXPECT_EQ(Pixel(tape, 560, 95), White);
  // Lamp A, offset 440: up at the first row (x 440) to 44 until x 490, down to 35 after it.
  EXPECT_EQ(Pixel(tape, 440, 40), Black);
  EXPECT_EQ(Pixel(tape, 465, 44), Black);
  EXPECT_EQ(Pixel(tape, 465, 35), White);
  EXPECT_EQ(Pixel(tape, 515, 35), Black);
  EXPECT_EQ(Pixel(tape, 515, 44), White);
  // Lamp B, offset 440: at 74 for the first row, up to 83 from the second (x 490).
  EXPECT_EQ(Pixel(tape, 465, 74), Black);
  EXPECT_EQ(Pixel(tape, 515, 83), Black);
  EXPECT_EQ(Pixel(tape, 515, 74), White);
  // Lamp C, offset 252: lamp 4 only on the last row, so it stays at 115 from 252 to 352.
  EXPECT_EQ(Pixel(tape, 300, 115), Black);
  EXPECT_EQ(Pixel(tape, 300, 124), White);
}

TEST(TapeDrawing, PanelTextsTitleAndFaultsLineStandOnTheirLines) {
  TStrip strip = StripOf({Row(0, 60, 36000), Row(5000, 60, 36600)});
  strip.Header = {"Дата 14.03.2024 10.21.07", "Курсант Иванов", "Локомотив ЧС4", "12 Вагонов,Вес 720,48 осей",
                  "Sample,нечётное", "Начало 12500 Сц.:НЕТ"};
  strip.FaultsLine = std::string(FaultsText);  // no energy line: a run without its trailer's first line
  const QImage tape = DrawTape(strip);

  // Panel lines, 13 pixels high from their top, x 20 to 219 inside the frame: H1..H6 at 29..129,
  // the energy line at 149 (empty here), the travel time at 169, the five signature lines from 199.
  for (int y : {29, 49, 69, 89, 109, 129, 169, 199, 219, 239, 259, 279})
    EXPECT_GT(Count(tape, QRect(20, y, 200, 13), Ink), 0) << "panel line at " << y;
  EXPECT_EQ(Count(tape, QRect(20, 149, 200, 13), Ink), 0);
  strip.EnergyLine = std::string(EnergyText);
  EXPECT_GT(Count(DrawTape(strip), QRect(20, 149, 200, 13), Ink), 0);

  // The panel's own title at (20, 5) opens with two blanks on a white box that covers the frame's
  // top line behind it; past the title the line shows.
  EXPECT_EQ(Pixel(tape, 25, 10), White);
  EXPECT_EQ(Pixel(tape, 228, 10), Black);

  // The tape's title at (240, -2) in the grid colour, above the grid line at 10.
  EXPECT_GT(Count(tape, QRect(240, 0, 300, 8), GridInk), 0);
  // The faults line at (243, 308) in the grid colour, below the thick line at 310 and the
  // perforation; x 262..320 is clear of the speed labels.
  EXPECT_GT(Count(tape, QRect(262, 312, 59, 8), GridInk), 0);
  strip.FaultsLine.clear();
  EXPECT_EQ(Count(DrawTape(strip), QRect(262, 312, 59, 8), GridInk), 0);
}

TEST(TapeDrawing, ScaleLabelsClimbTheirScales) {
  const QImage tape = DrawTape(StripOf({Row(0)}));
  // Second label column at x 250 + 72: speed 10 at y 303 - round(10 x 0.267 x 4) = 292, time 5
  // at 123 - 4 x 5 = 103; rows between the grid lines (300; 110) hold only the glyphs.
  EXPECT_GT(Count(tape, QRect(322, 293, 16, 6), GridInk), 0);
  EXPECT_GT(Count(tape, QRect(322, 104, 16, 5), GridInk), 0);
  // Third column, x 394: speed 20 at 303 - round(21.36) = 282; nothing of a label at 292.
  EXPECT_GT(Count(tape, QRect(394, 283, 16, 6), GridInk), 0);
  EXPECT_EQ(Count(tape, QRect(394, 293, 16, 6), GridInk), 0);
}

TEST(TapeDrawing, ExtremeValuesFromAFileDrawWithoutFault) {
  TStripPoint wild = Row(-1e300, std::numeric_limits<int16_t>::min(), std::numeric_limits<int32_t>::min());
  wild.Pressure = std::numeric_limits<float>::max();
  wild.EpkHold = -128;
  wild.AlsnLamp = 255;
  wild.Mark = 127;
  wild.SpeedLimit = 32765;
  TStripPoint far = Row(1e300, 32767, std::numeric_limits<int32_t>::max());
  far.Pressure = -std::numeric_limits<float>::infinity();
  far.SpeedLimit = 5;
  const QImage tape = DrawTape(StripOf({wild, far, wild, Row(20000, 60, 36000)}));
  // round(20000 / 50) + 540 = 940
  EXPECT_EQ(tape.size(), QSize(940, TapeHeight));
  // The furniture is all there.
  EXPECT_EQ(Pixel(tape, 230, 200), Black);
  EXPECT_EQ(Pixel(tape, 900, 161), GridColour);
  // The last pair's traces come in level from far to the left and end where the last row is:
  // speed 60 at round(310 - 42.48) = 268 up to x 400 + 360, lamp trace A (255 is no lamp of A) at 35
  // up to x 400 + 440.
  EXPECT_EQ(Pixel(tape, 700, 268), Black);
  EXPECT_EQ(Pixel(tape, 759, 268), Black);
  EXPECT_EQ(Pixel(tape, 820, 35), Black);
}

TEST(TapeDrawing, TheBundledSampleFillsItsWidth) {
  const TStrip strip = ReadStripFile(STRIPVIEW_SAMPLE_DIR "/14.03.2024_10.21.07.dat");
  const QImage tape = DrawTape(strip);
  const double last = strip.StripPoints[strip.StripPointCount()].Distance;
  EXPECT_EQ(tape.width(), static_cast<int>(std::nearbyint(last / 50)) + 540);
  EXPECT_EQ(tape.width(), 1260);
  // Its first row stands at the tape's head: speed 0 on the bottom line's pen place (310) and the
  // holding pen at x 530 + round(first distance x 0.02).
  const int head = static_cast<int>(std::nearbyint(strip.StripPoints[1].Distance * 0.02));
  EXPECT_GT(Count(tape, QRect(head + 530, 95, 1, 10), [](const QColor& c) { return c == Black; }), 0);
}

}  // namespace
