#include "stripview/strip_window.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>
#include <QPrinterInfo>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>

#include "stripview/tape_drawing.h"
#include "tests/stripview/strip_fixtures.h"

namespace {

QString Name(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pages of a PDF file that Qt wrote: its page objects.
int PdfPages(const std::filesystem::path& path) {
  const std::string pdf = ReadAll(path);
  int pages = 0;
  for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
    pages += pdf.compare(at, 12, "/Type /Pages") != 0;
  return pages;
}

// The window with its dialogs replaced: the chooser hands out queued answers, errors are collected
// and printing goes into a PDF file.
class StripWindow : public testing::Test {
 protected:
  StripWindow()
      : Form(
            [this](QWidget*, const QString& initialFolder) {
              ChooserFolder = initialFolder;
              return Answer;
            },
            [this](QWidget*, const QString& text) { Errors.push_back(text); },
            [this] {
              ++PrintersAsked;
              auto printer = std::make_unique<QPrinter>();
              printer->setOutputFormat(QPrinter::PdfFormat);
              printer->setOutputFileName(Name(Folder.Path / "print.pdf"));
              return printer;
            }) {}

  void Open(const std::filesystem::path& file) {
    Answer = Name(file);
    Form.N2->trigger();
    Form.WaitForDecoding();
  }

  TTempFolder Folder;
  QString Answer;
  QString ChooserFolder;
  std::vector<QString> Errors;
  int PrintersAsked = 0;
  TForm1 Form;
};

const char* const GoodRows[] = {"0.000;0;1;1;37267;5.000;0;80;", "5000.000;60;1;1;37560;5.000;2;80;",
                                "10000.000;80;1;3;37800;4.500;0;80;"};

TEST_F(StripWindow, MenuCarriesTheCommandsInOrder) {
  EXPECT_EQ(Form.windowTitle(), "Расшифровка параметров движения Quindarel");
  EXPECT_EQ(Form.N1->title(), "Файл");
  const QList<QAction*> items = Form.N1->actions();
  ASSERT_EQ(items.size(), 4);
  EXPECT_EQ(items[0]->text(), "Загрузить ленту");
  EXPECT_EQ(items[1]->text(), "Сохранить ленту как картинку");
  EXPECT_EQ(items[2]->text(), "Печать ленты на принтере (Лазерный)");
  EXPECT_EQ(items[3]->text(), "Печать ленты на принтере (Струйный)");
}

TEST_F(StripWindow, OpensAChosenStripAndSetsUpTheCursorLines) {
  const auto file = Folder.Write("run.dat", StripText({GoodRows[0], GoodRows[1], GoodRows[2]}));
  Open(file);

  EXPECT_TRUE(Errors.empty());
  EXPECT_EQ(ChooserFolder, InitialStripFolder());
  EXPECT_EQ(Form.Strip().StripPointCount(), 3);
  EXPECT_EQ(Form.StripFileName(), Name(file));
  EXPECT_TRUE(Form.Image1->Picture() == DrawTape(ReadStripFile(file)));
  // 740 by the distance, wider where the header's title needs it to be whole.
  EXPECT_EQ(Form.Image1->size(), QSize(std::max(740, DrawnTapeWidth(Form.Strip())), 320));

  struct {
    TImageControl* Line;
    QRect Geometry;
    QColor Colour;
  } lines[] = {{Form.Image2, {152, 0, 1, 320}, {0, 0, 187}},
               {Form.Image3, {264, 110, 1, 20}, {136, 170, 0}},
               {Form.Image4, {376, 10, 1, 247}, {187, 0, 0}},
               {Form.Image5, {488, 90, 1, 20}, {0, 0, 187}}};
  for (const auto& line : lines) {
    EXPECT_EQ(line.Line->geometry(), line.Geometry);
    EXPECT_EQ(line.Line->Picture().pixelColor(0, line.Geometry.height() - 1), line.Colour);
    EXPECT_TRUE(line.Line->isHidden());  // not across the panel before the pointer comes
  }

  // The mouse over the tape takes all four lines to the row under the speed pen.
  const auto moveTo = [this](int X) {
    QMouseEvent move(QEvent::MouseMove, QPointF(X, 200), Form.Image1->mapToGlobal(QPointF(X, 200)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Form.Image1, &move);
  };
  moveTo(500);
  EXPECT_EQ(Form.Image2->pos(), QPoint(500, 0));
  EXPECT_EQ(Form.Image3->pos(), QPoint(392, 110));
  EXPECT_EQ(Form.Image4->pos(), QPoint(580, 10));
  EXPECT_EQ(Form.Image5->pos(), QPoint(670, 90));
  for (const auto& line : lines) EXPECT_FALSE(line.Line->isHidden());
  // Over the panel they give way to its texts.
  moveTo(100);
  for (const auto& line : lines) EXPECT_TRUE(line.Line->isHidden());
}

// Shown in a window, the tape fills the client area's height, keeping its proportions; it is
// drawn at that size, not enlarged: a line of the panel frame stays sharp, black on white.
TEST_F(StripWindow, TapeScalesWithTheWindowAndStaysSharp) {
  Open(STRIPVIEW_SAMPLE_DIR "/14.03.2024_10.21.07.dat");
  Form.resize(1200, 900);
  Form.show();
  QApplication::processEvents();
  const double scale = Form.TapeScale();
  EXPECT_GT(scale, 2.2);
  const QImage tape = Form.Image1->Picture();
  EXPECT_EQ(Form.Image1->size(), QSize(static_cast<int>(std::lround(tape.width() * scale)),
                                       static_cast<int>(std::lround(TapeHeight * scale))));
  // The list lies under the tape; the tape fills the area above it.
  const int area = Form.findChild<QScrollArea*>()->height();
  EXPECT_LE(Form.Image1->height(), area);
  EXPECT_GT(Form.Image1->height(), area - 40);
  EXPECT_GE(Form.EventList->y(), area);

  const QImage shown = Form.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The bottom line of the panel's frame, where no text stands.
  const int x = static_cast<int>(100 * scale), top = static_cast<int>(310 * scale);
  int black = 0;
  for (int y = top - 4; y <= top + 4; ++y) {
    const QColor c = shown.pixelColor(x, y);
    EXPECT_TRUE(c == QColor(Qt::black) || c == QColor(Qt::white)) << y << " " << c.name().toStdString();
    black += c == QColor(Qt::black);
  }
  EXPECT_GE(black, 2);  // one tape pixel, about the scale thick
  EXPECT_LE(black, 3);

  // A smaller window, a smaller tape.
  Form.resize(700, 500);
  QApplication::processEvents();
  EXPECT_LT(Form.TapeScale(), scale);
  EXPECT_EQ(Form.Image1->height(), static_cast<int>(std::lround(TapeHeight * Form.TapeScale())));
}

// The title along the top is whole even when a short run's tape is narrower than it.
TEST_F(StripWindow, ShortRunsTapeHoldsTheWholeTitle) {
  Open(STRIPVIEW_SAMPLE_DIR "/14.03.2024_10.21.07.dat");
  const QImage sample = Form.Image1->Picture();
  const auto header = Folder.Write("short.dat", StripText({GoodRows[0], GoodRows[1]}));
  Open(header);
  EXPECT_GE(Form.Image1->Picture().width(), DrawnTapeWidth(Form.Strip()));
  // The title ends before the tape does: the last columns of its line are paper.
  const QImage tape = Form.Image1->Picture();
  for (int x = tape.width() - 3; x < tape.width(); ++x)
    for (int y = 0; y < 9; ++y) EXPECT_EQ(tape.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
}

TEST_F(StripWindow, BadFileShowsOneErrorAndLeavesTheScreenAsItWas) {
  const auto good = Folder.Write("good.dat", StripText({GoodRows[0], GoodRows[1], GoodRows[2]}));
  Open(good);
  const QImage shown = Form.Image1->Picture();

  const struct {
    std::filesystem::path File;
    QString Error;
  } bad[] = {
      {Folder.Write("bad.dat", StripText({GoodRows[0], "12.000;1;1;x;37300;5.000;0;80;"})),
       Name(Folder.Path / "bad.dat") + ", строка 8: 'x' не является целым числом."},
      {Folder.Path / "missing.dat", "Файл не найден."},
      {Folder.Write("empty.dat", ""), "Файл " + Name(Folder.Path / "empty.dat") + " не является лентой скоростемера."},
  };
  for (const auto& b : bad) {
    Errors.clear();
    Open(b.File);
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0], b.Error);
    EXPECT_TRUE(Form.Image1->Picture() == shown);
    EXPECT_EQ(Form.Strip().StripPointCount(), 3);
    EXPECT_EQ(Form.StripFileName(), Name(good));
  }

  // Save still writes the tape on screen beside the strip it came from.
  Form.N3->trigger();
  QImage saved;
  ASSERT_TRUE(saved.load(Name(good) + ".bmp"));
  EXPECT_TRUE(saved.convertToFormat(QImage::Format_RGB32) == shown);
}

TEST_F(StripWindow, CancelledDialogChangesNothing) {
  Open(Folder.Write("run.dat", StripText({GoodRows[0], GoodRows[1]})));
  const QImage shown = Form.Image1->Picture();
  const QPoint line = Form.Image2->pos();
  Answer.clear();
  Form.N2->trigger();
  EXPECT_TRUE(Errors.empty());
  EXPECT_TRUE(Form.Image1->Picture() == shown);
  EXPECT_EQ(Form.Image2->pos(), line);
  EXPECT_EQ(Form.Strip().StripPointCount(), 2);
}

TEST_F(StripWindow, ShorterStripShrinksTheTape) {
  Open(Folder.Write("long.dat", StripText({GoodRows[0], "50000.000;60;1;1;37560;5.000;2;80;"})));
  EXPECT_EQ(Form.Image1->size(), QSize(1540, 320));
  Open(Folder.Write("short.dat", StripText({GoodRows[0], GoodRows[1]})));
  EXPECT_EQ(Form.Image1->size(), QSize(std::max(640, DrawnTapeWidth(Form.Strip())), 320));
  EXPECT_LT(Form.Image1->width(), 1540);
  EXPECT_EQ(Form.Strip().StripPointCount(), 2);
}

TEST_F(StripWindow, SaveAndPrintDoNothingWithoutRows) {
  const auto tryAll = [this] {
    Form.N3->trigger();
    Form.N4->trigger();
    Form.N5->trigger();
  };
  tryAll();  // before the first read
  Open(Folder.Write("empty.dat", HeaderText()));
  // The tape is still drawn: 540 by the distance, as wide as the header's title needs.
  EXPECT_EQ(Form.Image1->size(), QSize(std::max(540, DrawnTapeWidth(Form.Strip())), 320));
  tryAll();
  EXPECT_TRUE(Errors.empty());
  EXPECT_EQ(PrintersAsked, 0);
  EXPECT_FALSE(std::filesystem::exists(Folder.Path / "empty.dat.bmp"));
}

TEST_F(StripWindow, PrintsWithALoadedStripAndReportsAMissingPrinter) {
  Open(Folder.Write("run.dat", StripText({GoodRows[0], GoodRows[1]})));
  Form.N4->trigger();
  EXPECT_EQ(PrintersAsked, 1);
  EXPECT_TRUE(std::filesystem::exists(Folder.Path / "print.pdf"));
  EXPECT_TRUE(Errors.empty());

  TForm1 noPrinter([this](QWidget*, const QString&) { return Answer; },
                   [this](QWidget*, const QString& text) { Errors.push_back(text); },
                   [] { return DefaultPrinter(QPrinterInfo()); });
  noPrinter.OpenStrip(Answer);
  noPrinter.N5->trigger();
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0], "Принтер по умолчанию не выбран.");
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Beside the tape the decoding's list: the events' lines and the summary. A click on an event takes
// the tape there and marks it; Save writes the list beside the picture, Print puts it on the pages
// after the tape.
TEST_F(StripWindow, ListsTheDecodingAndTakesTheTapeToAnEvent) {
  const auto file = Folder.Write("run.dat", StripText({"0.000;0;1;5;35571;5.000;0;60;", "10000.000;70;1;5;36600;5.000;0;60;",
                                                       "12000.000;50;1;5;36700;5.000;0;60;",
                                                       "20000.000;0;1;5;37300;5.000;0;60;"}));
  Open(file);
  ASSERT_TRUE(Errors.empty());
  const TStripDecoding& decoding = Form.Decoding();
  ASSERT_EQ(decoding.Events.size(), 2u);  // the overspeed, and no brake test by 3 km after 40 km/h
  ASSERT_EQ(Form.EventList->count(), 3);
  EXPECT_EQ(Form.EventList->item(0)->text().toStdString(), StripEventLine(decoding.Events[0]));
  EXPECT_EQ(Form.EventList->item(0)->text().toStdString(),
            "10:10:00  22,500 км  Превышение скорости на 10 км/ч: 70 км/ч при ограничении 60 км/ч, 100 с на протяжении "
            "2000 м");
  EXPECT_EQ(Form.EventList->item(2)->text().toStdString(), DecodingSummary(decoding));
  const std::vector<std::string> listed = {"Дата 14.03.2024 10.21.07", "Курсант Иванов", "Локомотив ЧС4", ""};
  EXPECT_TRUE(std::equal(listed.begin(), listed.end(), Form.ListLines().begin()));
  EXPECT_EQ(Form.ListLines().size(), 7u);

  Form.resize(900, 500);
  Form.show();
  QApplication::processEvents();
  const QImage before = Form.Image1->grab().toImage();
  EXPECT_EQ(Form.MarkedTapeX(), -1);
  // The list takes a few lines under the tape, the whole width of the window.
  EXPECT_LT(Form.EventList->height(), Form.height() / 4);
  EXPECT_GT(Form.EventList->width(), Form.width() * 9 / 10);
  Form.EventList->setCurrentRow(0);
  QApplication::processEvents();
  // Row position 200 (10 km at 0.02 a metre) plus the speed pen's 360, in the middle of the view.
  EXPECT_EQ(Form.MarkedTapeX(), 560);
  const QScrollBar* bar = Form.findChild<QScrollArea*>()->horizontalScrollBar();
  const int markShown = static_cast<int>(std::lround(560 * Form.TapeScale())) - bar->value();
  const int view = Form.findChild<QScrollArea*>()->viewport()->width();
  EXPECT_GT(markShown, view / 4);
  EXPECT_LT(markShown, view * 3 / 4);
  const QImage after = Form.Image1->grab().toImage();
  int marked = 0;
  const int x = static_cast<int>(std::lround(560 * Form.TapeScale()));
  for (int y = 0; y < after.height(); ++y) marked += after.pixel(x, y) != before.pixel(x, y);
  EXPECT_GT(marked, after.height() / 2);
  // The summary is no event: the mark stays.
  Form.EventList->setCurrentRow(2);
  EXPECT_EQ(Form.MarkedTapeX(), 560);

  Form.N3->trigger();
  EXPECT_TRUE(Errors.empty());
  std::string saved;
  for (const std::string& line : Form.ListLines()) saved += line + "\n";
  EXPECT_EQ(ReadAll(Folder.Path / "run.dat.txt"), saved);
  EXPECT_TRUE(std::filesystem::exists(Folder.Path / "run.dat.bmp"));
  // The picture saved is the tape as drawn, without the mark.
  QImage picture;
  ASSERT_TRUE(picture.load(Name(file) + ".bmp"));
  EXPECT_TRUE(picture.convertToFormat(QImage::Format_RGB32) == Form.Image1->Picture());

  Form.N4->trigger();
  EXPECT_TRUE(Errors.empty());
  EXPECT_EQ(PdfPages(Folder.Path / "print.pdf"), 2);  // the tape, then the list
}

// A row the tape draws leniently but the decoding cannot trust: the tape is shown, and the list
// says why there is none, naming the line.
TEST_F(StripWindow, ADoubtfulRowShowsTheTapeAndWhyThereIsNoList) {
  const auto file = Folder.Write("doubt.dat", StripText({GoodRows[0], "5000.000;6O;1;1;37560;5.000;2;80;", GoodRows[2]}));
  Open(file);
  EXPECT_TRUE(Errors.empty());
  EXPECT_EQ(Form.Strip().StripPointCount(), 3);
  ASSERT_EQ(Form.EventList->count(), 1);
  EXPECT_EQ(Form.EventList->item(0)->text(),
            "Расшифровка невозможна: " + Name(file) + ", строка 8: '6O' не является числом");
  EXPECT_TRUE(Form.Decoding().Events.empty());
  Form.EventList->setCurrentRow(0);
  EXPECT_EQ(Form.MarkedTapeX(), -1);
}

// The dialog starts where strips are: "../strips" beside the viewer's folder, "strips" in the
// simulator's own folder, or "sample/strips" where the project's sample run writes them; else here.
TEST(OpenDialog, StartsInTheFirstStripsFolderThatExists) {
  TTempFolder folder;
  const QString saved = QDir::currentPath();
  const std::filesystem::path work = folder.Path / "work";
  std::filesystem::create_directories(work);
  ASSERT_TRUE(QDir::setCurrent(Name(work)));
  const QString here = QDir::cleanPath(Name(work));
  EXPECT_EQ(InitialStripFolder(), here);
  const struct {
    std::filesystem::path Made;
    QString Expected;
  } steps[] = {
      {work / "sample" / "strips", here + "/sample/strips"},  // the project folder after tools/run-sim
      {work / "strips", here + "/strips"},                    // the simulator's folder
      {folder.Path / "strips", QDir::cleanPath(Name(folder.Path / "strips"))},
  };
  for (const auto& step : steps) {
    std::filesystem::create_directories(step.Made);
    EXPECT_EQ(InitialStripFolder(), step.Expected);
  }
  QDir::setCurrent(saved);
}

TEST(ErrorBox, AddsAFullStopAfterALetterOrDigit) {
  const std::pair<QString, QString> cases[] = {
      {"Файл не найден", "Файл не найден."},
      {"I/O error 5", "I/O error 5."},
      {"Готово", "Готово."},
      {"'' не является целым числом", "'' не является целым числом."},
      {"Ends with a stop.", "Ends with a stop."},
      {"'x'", "'x'"},
      {"", ""},
  };
  for (const auto& [message, shown] : cases) EXPECT_EQ(ErrorBoxText(message), shown);
}

}  // namespace

// The decoding runs beside the window's thread: the open command returns with the tape shown and
// the list saying it is being made; the list comes through the window's events.
TEST_F(StripWindow, DecodesBesideTheWindowsThread) {
  Answer = Name(Folder.Write("run.dat", StripText({GoodRows[0], GoodRows[1], GoodRows[2]})));
  Form.N2->trigger();
  EXPECT_EQ(Form.Strip().StripPointCount(), 3);
  ASSERT_EQ(Form.EventList->count(), 1);
  EXPECT_EQ(Form.EventList->item(0)->text(), QStringLiteral("Расшифровка…"));
  Form.WaitForDecoding();
  EXPECT_TRUE(Form.DecodingDone());
  EXPECT_EQ(Form.EventList->item(Form.EventList->count() - 1)->text().toStdString(), DecodingSummary(Form.Decoding()));
}
