#include "stripview/tape_drawing.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>

#include "base/pascal.h"

namespace {

constexpr int SecondsPerDay = 86400;

// A QPainter with the drawing rules of the tape: a line sets the pixels from its start up to, not
// including, its end; a dot is a line one pixel long; a text stands on an opaque white box one font
// line high, its top left corner at the given point.
class TTapeCanvas {
 public:
  TTapeCanvas(QPainter& painter, int width) : Painter(painter), Width(width), Height(TapeHeight) {
    // A window repaints only what it shows: the columns outside the painter's clip are left out
    // before they cost a line each (a long strip has millions).
    if (Painter.hasClipping()) {
      const QRectF clip = Painter.clipBoundingRect();
      ShownLeft = clip.left();
      ShownRight = clip.right();
    }
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.setFont(TapeFont());
    SetPen(PenColour, 1);
  }

  void SetPen(const QColor& colour, int width) {
    PenCol = colour;
    QPen pen(colour);
    pen.setWidth(width);
    // A one-pixel line leaves out its end point; wider pens have round ends, as on paper.
    pen.setCapStyle(width <= 1 ? Qt::FlatCap : Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    Painter.setPen(pen);
  }
  void SetPenWidth(int width) { SetPen(PenCol, width); }
  void SetFontColour(const QColor& colour) { FontCol = colour; }

  void Line(double x1, double y1, double x2, double y2) {
    if (!ClipToWorkingArea(x1, y1, x2, y2)) return;
    Painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
  }
  void Dot(double x, double y) { Line(x, y, x + 1, y); }

  void Text(int x, int y, const QString& text) {
    const QFontMetrics metrics(Painter.font());
    Painter.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), Qt::white);
    const QPen pen = Painter.pen();
    Painter.setPen(FontCol);
    Painter.drawText(QPoint(x, y + metrics.ascent()), text);
    Painter.setPen(pen);
  }
  int TextWidth(const QString& text) const { return QFontMetrics(Painter.font()).horizontalAdvance(text); }

 private:
  // Data from a file can put points anywhere. Lines far outside the picture are dropped and far
  // ends are cut back to a box around it, keeping the painter's coordinates in their exact range;
  // ordinary lines reach the painter untouched.
  bool ClipToWorkingArea(double& x1, double& y1, double& x2, double& y2) const {
    constexpr double Margin = 8;
    constexpr double Far = 65536;
    if (std::max(x1, x2) < std::max(-Margin, ShownLeft - Margin) ||
        std::min(x1, x2) > std::min(Width + Margin, ShownRight + Margin))
      return false;
    if (std::max(y1, y2) < -Margin || std::min(y1, y2) > Height + Margin) return false;
    const double left = -Far, right = Width + Far, top = -Far, bottom = Height + Far;
    if (x1 >= left && x1 <= right && x2 >= left && x2 <= right && y1 >= top && y1 <= bottom &&
        y2 >= top && y2 <= bottom)
      return true;
    // Liang-Barsky against the far box.
    const double dx = x2 - x1, dy = y2 - y1;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
    for (int k = 0; k < 4; ++k) {
      if (p[k] == 0) {
        if (q[k] < 0) return false;
        continue;
      }
      const double t = q[k] / p[k];
      if (p[k] < 0) t0 = std::max(t0, t);
      else t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
    // An end inside the box stays exactly where it was: next to a far one, dx and dy have lost its
    // low digits, and recomputing it from them would move it (to 0 for a trace from -1e300).
    const double ox = x1, oy = y1;
    if (t1 < 1) {
      x2 = ox + t1 * dx;
      y2 = oy + t1 * dy;
    }
    if (t0 > 0) {
      x1 = ox + t0 * dx;
      y1 = oy + t0 * dy;
    }
    return true;
  }

  QPainter& Painter;
  int Width, Height;
  double ShownLeft = -1e300, ShownRight = 1e300;  // tape columns the painter shows
  QColor PenCol = PenColour;
  QColor FontCol = Qt::black;
};

QString Text(const std::string& utf8);

QString TitleText(const TStrip& strip) {
  QString title;
  for (int k = 0; k < 5; ++k) title += Text(strip.Header[k]) + ' ';
  return title + Text(strip.EnergyLine) + QStringLiteral(" скоростемерная лента Quindarel");
}

QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

double TraceY(double base, double scale, double value) { return static_cast<double>(Round(base - scale * value)); }

double SpeedY(double value) { return TraceY(310, 0.708, value); }

// Minutes within the half hour: the hour is kept in a byte, the minutes in single precision, and
// whole half hours are taken away while the value exceeds 30 (exactly 30 stays 30).
struct TClockPen {
  uint8_t Hour;
  float Minutes;
};

TClockPen ClockPen(int32_t time) {
  const uint8_t hour = static_cast<uint8_t>(static_cast<uint64_t>(Trunc(time / 3600.0)));
  double minutes = static_cast<float>(time / 60.0 - 60.0 * hour);
  if (minutes > 30) {
    // Arithmetic rather than a loop, so that any Time from a file takes the same few steps.
    minutes -= 30 * (std::ceil(minutes / 30) - 1);
    if (minutes > 30) minutes -= 30;
    if (minutes <= 0) minutes += 30;
  }
  return {hour, static_cast<float>(minutes)};
}

double TimeY(const TClockPen& pen) { return TraceY(130, 4, pen.Minutes); }

// Minutes between the first and the last row. A run that passes midnight restarts its clock near 0,
// so a negative span is a day short.
int64_t TravelMinutes(const TStrip& strip) {
  const int32_t n = strip.StripPointCount();
  if (n == 0) return 0;
  int64_t seconds = int64_t{strip.StripPoints[n].Time} - strip.StripPoints[1].Time;
  if (seconds < 0 && seconds > -SecondsPerDay) seconds += SecondsPerDay;
  return Round(seconds / 60.0);
}

void DrawPanel(TTapeCanvas& canvas, const TStrip& strip) {
  canvas.Line(10, 10, 230, 10);
  canvas.Line(230, 10, 230, 310);
  canvas.Line(230, 310, 10, 310);
  canvas.Line(10, 310, 10, 10);

  canvas.Text(20, 5, QStringLiteral("  Скоростемерная лента Quindarel  "));
  for (int k = 0; k < 6; ++k) canvas.Text(20, 29 + 20 * k, Text(strip.Header[k]));
  canvas.Text(20, 149, Text(strip.EnergyLine));
  canvas.Text(20, 169, QStringLiteral("Время в пути %1 мин.").arg(TravelMinutes(strip)));
  canvas.Text(20, 199, QStringLiteral("Оценка   _________"));
  canvas.Text(20, 219, QStringLiteral("Курсант  _________"));
  canvas.Text(20, 239, QStringLiteral("ТЧИ        _________"));
  canvas.Text(20, 259, QStringLiteral("ТЧМИ     _________"));
  canvas.Text(20, 279, QStringLiteral("ТЧЗЭ      _________"));
}

void DrawMarks(TTapeCanvas& canvas, const TStrip& strip) {
  const auto& rows = strip.StripPoints;
  for (int32_t i = 1; i < strip.StripPointCount(); ++i) {
    if (rows[i].Mark <= 0) continue;
    // Another positive value keeps the colour of the mark before it.
    if (rows[i].Mark == 2) canvas.SetPen(SignalMarkColour, 1);
    if (rows[i].Mark == 1) canvas.SetPen(CurveMarkColour, 1);
    const double x = RowPosition(rows[i].Distance) + SpeedPenOffset;
    canvas.Line(x, 150, x, 310);
  }
}

void DrawTitle(TTapeCanvas& canvas, const TStrip& strip) {
  canvas.SetFontColour(GridColour);
  const QString title = TitleText(strip);
  const int w = canvas.TextWidth(title);
  canvas.Text(240, -2, title);
  canvas.Text(w + 243, -2, title);
  canvas.Text(2 * w + 243, -2, title);
  canvas.Text(243, 308, Text(strip.FaultsLine));
}

void DrawGrid(TTapeCanvas& canvas, int width) {
  canvas.SetPen(GridColour, 2);
  for (int y : {10, 150, 182, 225, 257, 289, 310}) canvas.Line(240, y, width, y);
  canvas.SetPen(GridColour, 1);
  for (int y : {30, 50, 70, 90, 110, 130, 161, 172, 193, 204, 214, 236, 246, 267, 278, 300})
    canvas.Line(240, y, width, y);

  canvas.SetPen(PenColour, 1);
  for (int k = 0; k < width; k += 20) {
    canvas.SetPenWidth(3);
    canvas.Dot(k + 240, 310);
    canvas.Dot(k + 240, 10);
    canvas.SetPenWidth(1);
  }

  int speed = 0;
  for (int k = 0; k < width; k += 72) {
    canvas.Text(k + 250, 303 - static_cast<int>(Round(speed * 0.267 * 4)), QString::number(speed));
    speed += 10;
    if (speed > 150) speed = 0;
  }
  int minutes = 0;
  for (int k = 0; k < width; k += 72) {
    canvas.Text(k + 250, 123 - 4 * minutes, QString::number(minutes));
    minutes += 5;
    if (minutes > 30) minutes = 0;
  }
}

void DrawTraces(TTapeCanvas& canvas, const TStrip& strip) {
  const auto& rows = strip.StripPoints;
  const int32_t n = strip.StripPointCount();
  canvas.SetPen(PenColour, 1);

  for (int32_t i = 1; i < n; ++i) {
    canvas.Line(RowPosition(rows[i].Distance) + SpeedPenOffset, SpeedY(rows[i].Speed),
                RowPosition(rows[i + 1].Distance) + SpeedPenOffset, SpeedY(rows[i + 1].Speed));
  }

  uint8_t lastHour = ClockPen(rows[1].Time).Hour;
  for (int32_t i = 1; i < n; ++i) {
    const TClockPen from = ClockPen(rows[i].Time), to = ClockPen(rows[i + 1].Time);
    const double x = RowPosition(rows[i].Distance);
    canvas.Line(x + SpeedPenOffset, TimeY(from), RowPosition(rows[i + 1].Distance) + SpeedPenOffset, TimeY(to));
    if (to.Hour != lastHour) {
      canvas.SetPenWidth(3);
      canvas.Dot(x + HourTickPenOffset, 130 - 5 * to.Hour);
      canvas.SetPenWidth(1);
      lastHour = to.Hour;
    }
  }

  for (int32_t i = 1; i < n; ++i) {
    canvas.Line(RowPosition(rows[i].Distance) + PressurePenOffset, TraceY(257, 12.5, rows[i].Pressure),
                RowPosition(rows[i + 1].Distance) + PressurePenOffset, TraceY(257, 12.5, rows[i + 1].Pressure));
  }

  // Holding steps to the next row's value at the earlier row's position.
  for (int32_t i = 1; i < n; ++i) {
    const double x1 = RowPosition(rows[i].Distance) + HoldingPenOffset;
    const double x2 = RowPosition(rows[i + 1].Distance) + HoldingPenOffset;
    const double y1 = 95 + 9 * rows[i].EpkHold, y2 = 95 + 9 * rows[i + 1].EpkHold;
    canvas.Line(x1, y1, x1, y2);
    canvas.Line(x1, y2, x2, y2);
  }

  // Lamps step to each row's own value at its position: a change shows where it was recorded.
  struct TLampTrace {
    int Offset, Base;
    bool (*Lit)(uint8_t lamp);
  };
  const TLampTrace lampTraces[] = {
      {PressurePenOffset, 35, [](uint8_t lamp) { return lamp == 1 || lamp == 2; }},
      {PressurePenOffset, 74, [](uint8_t lamp) { return lamp == 3; }},
      {LampCPenOffset, 115, [](uint8_t lamp) { return lamp == 4; }},
  };
  for (const TLampTrace& trace : lampTraces) {
    int level = 0;
    for (int32_t i = 1; i < n; ++i) {
      const double x1 = RowPosition(rows[i].Distance) + trace.Offset;
      const double x2 = RowPosition(rows[i + 1].Distance) + trace.Offset;
      const double from = trace.Base + 9 * level;
      level = trace.Lit(rows[i].AlsnLamp) ? 1 : 0;
      const double y = trace.Base + 9 * level;
      canvas.Line(x1, from, x1, y);
      canvas.Line(x1, y, x2, y);
    }
  }

  canvas.SetPen(SpeedLimitColour, 2);
  for (int32_t i = 1; i < n; ++i) {
    if (rows[i].SpeedLimit <= 0 || rows[i + 1].SpeedLimit <= 0) continue;
    canvas.Line(RowPosition(rows[i].Distance) + SpeedPenOffset, SpeedY(rows[i].SpeedLimit),
                RowPosition(rows[i + 1].Distance) + SpeedPenOffset, SpeedY(rows[i + 1].SpeedLimit));
  }
}

}  // namespace

int TapeWidth(const TStrip& Strip) {
  const double last = Strip.StripPoints[Strip.StripPointCount()].Distance;
  const int64_t length = std::clamp<int64_t>(Round(last / 50), -MaxTapeWidth, MaxTapeWidth);
  return static_cast<int>(std::clamp<int64_t>(length + 540, MinTapeWidth, MaxTapeWidth));
}

double RowPosition(double Distance) { return static_cast<double>(Round(Distance * 0.02)); }

QFont TapeFont() {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);  // 8 points at 96 dots per inch: a 13-pixel line
  return font;
}

int DrawnTapeWidth(const TStrip& Strip) {
  const int title = QFontMetrics(TapeFont()).horizontalAdvance(TitleText(Strip));
  return std::clamp(243 + title, TapeWidth(Strip), MaxTapeWidth);
}

void PaintTape(QPainter& Painter, const TStrip& Strip, int Width) {
  Painter.fillRect(QRect(0, 0, Width, TapeHeight), Qt::white);
  TTapeCanvas canvas(Painter, Width);
  DrawPanel(canvas, Strip);
  DrawMarks(canvas, Strip);
  DrawTitle(canvas, Strip);
  DrawGrid(canvas, Width);
  DrawTraces(canvas, Strip);
}

QImage DrawTape(const TStrip& Strip) {
  QImage image(DrawnTapeWidth(Strip), TapeHeight, QImage::Format_RGB32);
  QPainter painter(&image);
  PaintTape(painter, Strip, image.width());
  return image;
}
