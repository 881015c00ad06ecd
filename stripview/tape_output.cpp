/*
 * Prints a finished tape image and its list of text lines, or saves them as files. For printing,
 * the page and tape sizes become a plan of one or two bands, each band is stretched onto the first
 * page, and the list then fills further pages until no line is left. Saving derives the file name
 * from the strip's name and replaces the target only once the content is written.
 */
#include "stripview/tape_output.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

#include "base/pascal.h"
#include "stripview/tape_drawing.h"

namespace {

// Shows the busy cursor for the whole application while it lives, and the normal one afterwards,
// whatever way the work ends.
class TBusyCursor {
 public:
  TBusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  // setOverrideCursor pushes onto a stack and restoreOverrideCursor pops it, so a copy would pop
  // twice for one push.
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace

TPrintLayout PlanPrintBands(QSize Page, QSize Tape, TPrinterKind Kind) {
  TPrintLayout layout;
  if (Tape.isEmpty() || Page.isEmpty()) return layout;
  const double divisor = Kind == TPrinterKind::Laser ? 199.0 : 203.0;
  // For example, a 2800 x 1990 laser page and a 2000 x 320 tape give BandHeight 1990 * 80 / 199 =
  // 800, Scale 800 / 320 = 2.5 and ScaledWidth 5000.
  layout.BandHeight = static_cast<int>(Round(static_cast<int64_t>(Page.height()) * 80 / divisor));
  layout.Scale = static_cast<float>(layout.BandHeight) / static_cast<float>(Tape.height());
  layout.ScaledWidth = static_cast<int>(Round(Tape.width() * static_cast<double>(layout.Scale)));
  layout.Bands.push_back({QRect(0, 0, layout.ScaledWidth, layout.BandHeight), 0});
  if (Page.width() < layout.ScaledWidth) {
    // The overhang goes back to tape columns: (5000 - 2800) / 2.5 = 880, and the 1120 columns from
    // there on fill 1120 * 2.5 = 2800 page pixels.
    const int sourceX = static_cast<int>(Round((layout.ScaledWidth - Page.width()) / static_cast<double>(layout.Scale)));
    layout.Bands.push_back({QRect(0, layout.BandHeight, layout.ScaledWidth, layout.BandHeight), sourceX});
  }
  return layout;
}

void StretchBitmapToCanvas(QPainter& Canvas, const QRect& Target, const QImage& Bitmap, int SourceX) {
  if (Bitmap.isNull() || SourceX < 0 || SourceX >= Bitmap.width()) return;
  // The source would run on past the picture by SourceX columns: cut it at the picture's end and
  // keep the scale, which puts the same tape on the same place of the page.
  const int sourceWidth = Bitmap.width() - SourceX;
  // Target is sized for the whole tape, so the scale must come from the full bitmap width;
  // dividing by sourceWidth would stretch band 2 more than band 1.
  const double scaleX = static_cast<double>(Target.width()) / Bitmap.width();
  const QRectF target(Target.x(), Target.y(), sourceWidth * scaleX, Target.height());
  Canvas.drawImage(target, Bitmap, QRectF(SourceX, 0, sourceWidth, Bitmap.height()));
}

void PaintTapeBands(QPainter& Canvas, QSize Page, const QImage& Tape, TPrinterKind Kind) {
  for (const TPrintBand& band : PlanPrintBands(Page, Tape.size(), Kind).Bands)
    StretchBitmapToCanvas(Canvas, band.Target, Tape, band.SourceX);
}

size_t PaintListPage(QPainter& Canvas, const QRect& Page, const std::vector<std::string>& Lines, size_t First) {
  QFont font = TapeFont();
  // A point size replaces TapeFont's pixel size, so the text keeps its physical size at the
  // printer's resolution.
  font.setPointSizeF(10.0);
  Canvas.setFont(font);
  Canvas.setPen(Qt::black);
  const QFontMetrics metrics(font, Canvas.device());
  int y = Page.top();
  size_t k = First;
  for (; k < Lines.size(); ++k) {
    const QString text = QString::fromStdString(Lines[k]);
    // An empty line is measured as a space, so that it still takes up a row.
    const QRect need = metrics.boundingRect(QRect(Page.left(), y, Page.width(), Page.height()),
                                            Qt::TextWordWrap, text.isEmpty() ? QStringLiteral(" ") : text);
    // The first line is drawn even if it is taller than the page; otherwise it would be put off
    // forever.
    if (y + need.height() > Page.bottom() && k > First) break;
    Canvas.drawText(QRect(Page.left(), y, Page.width(), need.height()), Qt::TextWordWrap, text);
    y += need.height();
  }
  return std::max(k, First + 1);
}

void PrintTape(QPrinter& Printer, const QImage& Tape, TPrinterKind Kind, const std::vector<std::string>& ListLines) {
  TBusyCursor busy;
  // The orientation is set before the size is read below, so that the bands are planned for the
  // landscape page.
  Printer.setPageOrientation(QPageLayout::Landscape);
  QPainter canvas;
  if (!canvas.begin(&Printer)) throw ETapeOutputError("Выбранный принтер недоступен");
  const QSize page(Printer.width(), Printer.height());
  PaintTapeBands(canvas, page, Tape, Kind);
  for (size_t next = 0; next < ListLines.size();) {
    // A page is started only while lines remain, so an empty list adds no blank page.
    if (!Printer.newPage()) throw ETapeOutputError("Выбранный принтер недоступен");
    next = PaintListPage(canvas, QRect(QPoint(0, 0), page), ListLines, next);
  }
  canvas.end();  // ends the job, which prints the pages
}

std::unique_ptr<QPrinter> DefaultPrinter(const QPrinterInfo& Default) {
  if (Default.isNull()) throw ETapeOutputError("Принтер по умолчанию не выбран");
  return std::make_unique<QPrinter>(Default, QPrinter::HighResolution);
}

QString TapePictureName(const QString& StripFileName) { return StripFileName + QStringLiteral(".bmp"); }

QString EventListName(const QString& StripFileName) { return StripFileName + QStringLiteral(".txt"); }

void SaveEventList(const std::vector<std::string>& Lines, const QString& StripFileName) {
  const QString name = EventListName(StripFileName);
  QSaveFile file(name);
  const auto fail = [&] {
    throw ETapeOutputError(Utf8(QStringLiteral("Не удаётся создать файл \"%1\". %2").arg(name, file.errorString())));
  };
  if (!file.open(QIODevice::WriteOnly)) fail();
  for (const std::string& line : Lines) {
    const std::string text = line + "\n";
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
      file.cancelWriting();
      fail();
    }
  }
  // Writes can be buffered, so a full disk may show only here; until the commit succeeds an
  // existing target keeps its content.
  if (!file.commit()) fail();
}

void SaveTapePicture(const QImage& Tape, const QString& StripFileName) {
  const QString name = TapePictureName(StripFileName);
  QSaveFile file(name);
  const auto fail = [&] {
    throw ETapeOutputError(Utf8(QStringLiteral("Не удаётся создать файл \"%1\". %2").arg(name, file.errorString())));
  };
  if (!file.open(QIODevice::WriteOnly)) fail();
  // A null image also ends here, since save returns false for it.
  if (!Tape.save(&file, "BMP")) {
    file.cancelWriting();
    fail();
  }
  if (!file.commit()) fail();
}
