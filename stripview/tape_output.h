// Saving the tape picture beside its strip and printing it on one landscape page in one or two bands;
// the decoding's list goes with it, as a text file beside the picture and on the pages after the tape.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>
#include <stdexcept>
#include <string>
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

// Draws the list's lines from First on down one page (Page, in device pixels), a long line wrapped,
// and returns the first line that did not fit (at least First + 1, so that a caller always moves on).
size_t PaintListPage(QPainter& Canvas, const QRect& Page, const std::vector<std::string>& Lines, size_t First);

// Prints the tape on one landscape page of the printer, then the list's lines (UTF-8) on as many
// pages as they need, with the busy cursor shown meanwhile.
void PrintTape(QPrinter& Printer, const QImage& Tape, TPrinterKind Kind, const std::vector<std::string>& ListLines = {});

// A printer for the system's default print queue; fails with the platform's text when there is none.
std::unique_ptr<QPrinter> DefaultPrinter(const QPrinterInfo& Default);

// The picture file of a strip: its name followed by ".bmp".
QString TapePictureName(const QString& StripFileName);

// The list's file of a strip: its name followed by ".txt".
QString EventListName(const QString& StripFileName);

// Writes the list's lines as UTF-8 text beside the strip, each with its line end, the same way as the
// picture: a failed save leaves no cut-off file.
void SaveEventList(const std::vector<std::string>& Lines, const QString& StripFileName);

// Writes the tape as a BMP picture beside the strip. The picture goes to a temporary file in the same
// folder that then replaces the target, so a failed save never leaves a cut-off picture behind.
void SaveTapePicture(const QImage& Tape, const QString& StripFileName);
