// Saving the tape picture beside its strip and printing it on one landscape page in one or two bands.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>
#include <stdexcept>
#include <vector>

class QPainter;
class QPrinter;
class QPrinterInfo;

// A save or print that fails; what() is the text the user sees.
class ETapeOutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The kind only chooses the band height: a laser page holds bands of 80/199 of its height, an inkjet
// page of 80/203.
enum class TPrinterKind { Laser = 1, Inkjet = 2 };

// One band of the printout: where it goes on the page and from which column of the tape it starts.
struct TPrintBand {
  QRect Target;  // x, y, width, height on the page
  int SourceX = 0;

  bool operator==(const TPrintBand&) const = default;
};

struct TPrintLayout {
  int BandHeight = 0;
  float Scale = 0;  // page pixels per tape pixel
  int ScaledWidth = 0;
  std::vector<TPrintBand> Bands;
};

// Band 1 holds the whole tape scaled to the band height from the page's left edge; when that is
// wider than the page, band 2 below it holds the tape shifted so that its end meets the right edge.
TPrintLayout PlanPrintBands(QSize Page, QSize Tape, TPrinterKind Kind);

// Copies the tape from column SourceX on, stretched by Target's scale (Target is as wide as the
// whole tape would be). The part of the source beyond the tape's right end is not drawn.
void StretchBitmapToCanvas(QPainter& Canvas, const QRect& Target, const QImage& Bitmap, int SourceX);

// The bands of one page on any paint device of the given page size.
void PaintTapeBands(QPainter& Canvas, QSize Page, const QImage& Tape, TPrinterKind Kind);

// Prints the tape on one landscape page of the printer, with the busy cursor shown meanwhile.
void PrintTape(QPrinter& Printer, const QImage& Tape, TPrinterKind Kind);

// A printer for the system's default print queue; fails with the platform's text when there is none.
std::unique_ptr<QPrinter> DefaultPrinter(const QPrinterInfo& Default);

// The picture file of a strip: its name followed by ".bmp".
QString TapePictureName(const QString& StripFileName);

// Writes the tape as a BMP picture beside the strip. The picture goes to a temporary file in the same
// folder that then replaces the target, so a failed save never leaves a cut-off picture behind.
void SaveTapePicture(const QImage& Tape, const QString& StripFileName);
