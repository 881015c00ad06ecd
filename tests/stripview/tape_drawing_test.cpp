#include "stripview/tape_drawing.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(tape.size(), QSize(940, TapeHeight));
}

TEST(TapeDrawing, TwoReadsOfOneFileGiveEqualPictures) {
  const std::string sample = STRIPVIEW_SAMPLE_DIR "/14.03.2024_10.21.07.dat";
  const QImage first = DrawTape(ReadStripFile(sample));
  const QImage second = DrawTape(ReadStripFile(sample));
  EXPECT_EQ(first.width(), 1260);
  EXPECT_TRUE(first == second);
}

}  // namespace
