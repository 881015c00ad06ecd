#include "stripview/tape_output.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <gtest/gtest.h>

#include "stripview/tape_drawing.h"
#include "tests/stripview/strip_fixtures.h"

namespace {

struct TBandCase {
  const char* Name;
  QSize Page, Tape;
  TPrinterKind Kind;
  int BandHeight;
  std::vector<TPrintBand> Bands;
};

TEST(PrintBands, OneOrTwoBandsByTheScaledWidth) {
  const TBandCase cases[] = {
      // 500 x 80 / 199 = 201.005; the tape scales by 201 / 320 to 339 pixels.
      {"LaserOneBand", {1000, 500}, {540, 320}, TPrinterKind::Laser, 201, {{QRect(0, 0, 339, 201), 0}}},
      // 500 x 80 / 203 = 197.04.
      {"InkjetOneBand", {1000, 500}, {540, 320}, TPrinterKind::Inkjet, 197, {{QRect(0, 0, 332, 197), 0}}},
      // Scaled exactly as wide as the page: still one band.
      {"PageWide", {339, 500}, {540, 320}, TPrinterKind::Laser, 201, {{QRect(0, 0, 339, 201), 0}}},
      // 1.5 page widths: band 2 shows the tape from one third on, its end at the page's right edge.
      {"OneAndAHalfPages", {1000, 500}, {2388, 320}, TPrinterKind::Laser, 201,
       {{QRect(0, 0, 1500, 201), 0}, {QRect(0, 201, 1500, 201), 796}}},
  };
  for (const TBandCase& c : cases) {
    const TPrintLayout layout = PlanPrintBands(c.Page, c.Tape, c.Kind);
    EXPECT_EQ(layout.BandHeight, c.BandHeight) << c.Name;
    EXPECT_TRUE(layout.Bands == c.Bands) << c.Name;
  }
}

// A tape whose left half is blue and right half red, with a green last column.
QImage MarkedTape(int width) {
  QImage tape(width, TapeHeight, QImage::Format_RGB32);
  tape.fill(Qt::blue);
  QPainter(&tape).fillRect(width / 2, 0, width - width / 2, TapeHeight, Qt::red);
  QPainter(&tape).fillRect(width - 4, 0, 4, TapeHeight, Qt::green);
  return tape;
}

TEST(PrintBands, SecondBandEndsWithTheTapesEndAtThePageEdge) {
  QImage page(1000, 500, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter canvas(&page);
  PaintTapeBands(canvas, page.size(), MarkedTape(2388), TPrinterKind::Laser);
  canvas.end();

  EXPECT_EQ(page.pixelColor(10, 100), QColor(Qt::blue));    // band 1: the head
  EXPECT_EQ(page.pixelColor(990, 100), QColor(Qt::red));    // cut at the page edge, past the middle
  EXPECT_EQ(page.pixelColor(10, 300), QColor(Qt::blue));    // band 2 starts one third in
  EXPECT_EQ(page.pixelColor(700, 300), QColor(Qt::red));
  EXPECT_EQ(page.pixelColor(999, 300), QColor(Qt::green));  // the tape's end meets the right edge
  EXPECT_EQ(page.pixelColor(500, 450), QColor(Qt::white));  // the rest of the page stays blank
}

int ImagesInPdf(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray pdf = file.readAll();
  EXPECT_TRUE(pdf.startsWith("%PDF"));
  return static_cast<int>(pdf.count("/Subtype /Image"));
}

TEST(PrintTape, PrintsOneOrTwoBandsIntoAPdfAndRestoresTheCursor) {
  TTempFolder folder;
  struct {
    int TapeWidth;
    int Bands;
  } cases[] = {{540, 1}, {6000, 2}};
  for (const auto& c : cases) {
    const QString pdf = QString::fromStdString((folder.Path / ("tape" + std::to_string(c.TapeWidth) + ".pdf")).string());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    PrintTape(printer, MarkedTape(c.TapeWidth), TPrinterKind::Laser);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(ImagesInPdf(pdf), c.Bands) << c.TapeWidth;
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  }
}

TEST(PrintTape, NoDefaultPrinterGivesThePlatformsText) {
  try {
    DefaultPrinter(QPrinterInfo());
    FAIL() << "a printer was made";
  } catch (const ETapeOutputError& error) {
    EXPECT_STREQ(error.what(), "Принтер по умолчанию не выбран");
  }
}

TEST(SaveTape, PictureBesideTheStripReloadsEqualAndReplacesAnOldOne) {
  TTempFolder folder;
  const QString strip = QString::fromStdString((folder.Path / "run.dat").string());
  QFile old(strip + ".bmp");
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("an older picture");
  old.close();

  const QImage tape = DrawTape(ReadStripFile(STRIPVIEW_SAMPLE_DIR "/14.03.2024_10.21.07.dat"));
  SaveTapePicture(tape, strip);

  QImage saved;
  ASSERT_TRUE(saved.load(strip + ".bmp", "BMP"));
  EXPECT_EQ(saved.size(), tape.size());
  EXPECT_TRUE(saved.convertToFormat(QImage::Format_RGB32) == tape);
  // Nothing but the picture is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path), {}), 1);
}

TEST(SaveTape, UnwritableFolderGivesTheFileCreationError) {
  TTempFolder folder;
  const QString strip = QString::fromStdString((folder.Path / "gone" / "run.dat").string());
  try {
    SaveTapePicture(MarkedTape(540), strip);
    FAIL() << "the picture was saved";
  } catch (const ETapeOutputError& error) {
    EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith("Не удаётся создать файл \"" + strip + ".bmp\". "))
        << error.what();
  }
}

}  // namespace
