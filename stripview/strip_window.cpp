#include "stripview/strip_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <algorithm>
#include <cmath>
#include <exception>

#include "stripview/tape_drawing.h"

namespace {

constexpr int InitialImageSize = 105;
// The list lies under the tape, a few lines high, so that the tape keeps most of the window and a
// list line has the window's width.
constexpr int EventListHeight = 96;
// The marked event: a line two tape pixels wide on each pen's trace at the event's row, where the
// cursor lines would cross them, so events a few hundred metres apart stay apart.
const QColor EventMarkColour{0, 90, 255, 200};
constexpr int EventMarkWidth = 2;

// The cursor lines: where each stands and how far from the pointer, so that all four cross the row
// under the speed and time pen.
struct TCursorLine {
  int Top, Height;
  QColor Colour;
  int OffsetFromMouse;
};
constexpr int CursorLineCount = 4;
const TCursorLine CursorLines[CursorLineCount] = {
    {0, 320, QColor(0, 0, 187), 0},        // speed and time
    {110, 20, QColor(136, 170, 0), -108},  // lamp trace C
    {10, 247, QColor(187, 0, 0), 80},      // pressure, lamp traces A and B
    {90, 20, QColor(0, 0, 187), 170},      // safety-device holding
};

QString ChooseWithDialog(QWidget* parent, const QString& initialFolder) {
  return QFileDialog::getOpenFileName(parent, QString(), initialFolder, QStringLiteral("ленты (*.dat)"));
}

void ShowErrorBox(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, QCoreApplication::applicationName(), text, QMessageBox::Ok);
}

std::unique_ptr<QPrinter> SystemPrinter() { return DefaultPrinter(QPrinterInfo::defaultPrinter()); }

}  // namespace

TImageControl::TImageControl(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::CrossCursor);
  resize(InitialImageSize, InitialImageSize);
}

void TImageControl::SetPicture(const QImage& picture) {
  Pic = picture;
  PicSize = picture.size();
  FitSize();
}

void TImageControl::SetPictureSize(const QSize& size) {
  Pic = QImage();
  PicSize = size;
  FitSize();
}

void TImageControl::SetScale(double scale) {
  ScaleBy = scale;
  FitSize();
}

void TImageControl::FitSize() {
  if (!PicSize.isEmpty())
    resize(std::max(1, static_cast<int>(std::lround(PicSize.width() * ScaleBy))),
           std::max(1, static_cast<int>(std::lround(PicSize.height() * ScaleBy))));
  update();
}

void TImageControl::paintEvent(QPaintEvent* event) {
  if (PicSize.isEmpty() || (Pic.isNull() && !Paint)) return;
  QPainter painter(this);
  painter.setClipRect(event->rect());
  painter.scale(ScaleBy, ScaleBy);
  if (!Pic.isNull() && (ScaleBy == 1.0 || !Paint))
    painter.drawImage(0, 0, Pic);
  else
    Paint(painter);
  if (Overlay) Overlay(painter);
}

void TImageControl::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove) {
    const QPoint at = event->position().toPoint();
    OnMouseMove(at.x(), at.y());
  }
  QWidget::mouseMoveEvent(event);
}

QImage CursorLinePicture(int height, const QColor& colour) {
  // A line from (0, 0) to (0, height) fills the whole one-pixel-wide picture.
  QImage picture(1, height, QImage::Format_RGB32);
  picture.fill(colour);
  return picture;
}

QString ErrorBoxText(const QString& message) {
  if (!message.isEmpty() && message.back().isLetterOrNumber()) return message + '.';
  return message;
}

QString InitialStripFolder() {
  // Where the strips may be, in this order: beside the viewer's folder (the simulator's layout), the
  // simulator's own folder, and the project folder in which tools/run-sim runs the sample world.
  const char* const candidates[] = {"../strips", "strips", "sample/strips"};
  const QDir current = QDir::current();
  for (const char* candidate : candidates) {
    const QString folder = QDir::cleanPath(current.absoluteFilePath(QString::fromLatin1(candidate)));
    if (QDir(folder).exists()) return folder;
  }
  return QDir::cleanPath(current.absolutePath());
}

TForm1::TForm1(TChooseFile chooseFile, TShowError showError, TGetPrinter getPrinter)
    : ChooseFile(chooseFile ? std::move(chooseFile) : ChooseWithDialog),
      ShowError(showError ? std::move(showError) : ShowErrorBox),
      GetPrinter(getPrinter ? std::move(getPrinter) : SystemPrinter) {
  setWindowTitle(QStringLiteral("Расшифровка параметров движения Quindarel"));
  setFont(TapeFont());
  move(143, 114);
  resize(680, 481);  // 696 x 520 with the frame

  ClientArea = new QScrollArea(this);
  ClientArea->setWidgetResizable(false);
  ClientArea->setFrameShape(QFrame::NoFrame);
  Content = new QWidget;
  Image1 = new TImageControl(Content);
  Image2 = new TImageControl(Content);
  Image3 = new TImageControl(Content);
  Image4 = new TImageControl(Content);
  Image5 = new TImageControl(Content);
  Image1->move(0, 0);
  Image2->move(152, 120);
  Image3->move(264, 120);
  Image4->move(376, 120);
  Image5->move(488, 120);
  Image1->setMouseTracking(true);
  Image1->OnMouseMove = [this](int X, int Y) { Image1MouseMove(X, Y); };
  CurrentStrip = std::make_shared<const TStrip>();
  Image1->Paint = [this](QPainter& painter) { PaintTape(painter, *CurrentStrip, Image1->PictureSize().width()); };
  Image1->Overlay = [this](QPainter& painter) {
    if (MarkX < 0) return;
    for (const TCursorLine& line : CursorLines)
      painter.fillRect(QRect(MarkX + line.OffsetFromMouse - EventMarkWidth / 2, line.Top, EventMarkWidth, line.Height),
                       EventMarkColour);
  };
  Content->resize(Image1->size());
  ClientArea->setWidget(Content);

  EventList = new QListWidget;
  EventList->setWordWrap(true);
  EventList->setFont(font());
  connect(EventList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { ShowEvent(EventList->row(item)); });
  connect(EventList, &QListWidget::currentRowChanged, this, [this](int row) { ShowEvent(row); });
  Split = new QSplitter(Qt::Vertical);
  Split->addWidget(ClientArea);
  Split->addWidget(EventList);
  Split->setStretchFactor(0, 1);
  Split->setStretchFactor(1, 0);
  Split->setSizes({height() - EventListHeight, EventListHeight});
  setCentralWidget(Split);
  ClientArea->installEventFilter(this);

  N1 = menuBar()->addMenu(QStringLiteral("Файл"));
  N2 = N1->addAction(QStringLiteral("Загрузить ленту"), this, [this] { N2Click(); });
  N3 = N1->addAction(QStringLiteral("Сохранить ленту как картинку"), this, [this] { N3Click(); });
  N4 = N1->addAction(QStringLiteral("Печать ленты на принтере (Лазерный)"), this, [this] { N4Click(); });
  N5 = N1->addAction(QStringLiteral("Печать ленты на принтере (Струйный)"), this, [this] { N5Click(); });
}

void TForm1::RunCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& error) {
    ShowError(this, ErrorBoxText(QString::fromUtf8(error.what())));
  }
}

void TForm1::N2Click() {
  RunCommand([this] {
    const QString fileName = ChooseFile(this, InitialStripFolder());
    if (!fileName.isEmpty()) ReadAndShow(fileName);
  });
}

void TForm1::OpenStrip(const QString& fileName) {
  RunCommand([&] { ReadAndShow(fileName); });
}

void TForm1::ReadAndShow(const QString& fileName) {
  // Everything is read and drawn first and only then shown, so a bad file leaves the screen, the
  // rows and the file that Save writes beside exactly as they were.
  TStrip strip = ReadStripFile(std::filesystem::path(QFile::encodeName(fileName).toStdString()));
  WaitForDecoding();  // an older strip's, a moment at most
  CurrentStrip = std::make_shared<const TStrip>(std::move(strip));
  CurrentFileName = fileName;
  CurrentDecoding = TStripDecoding{};
  MarkX = -1;
  // The picture that Save and Print take is drawn beside the window's thread with the decoding;
  // until it comes the window draws the tape it shows straight from the rows.
  Image1->SetPictureSize(QSize(DrawnTapeWidth(*CurrentStrip), TapeHeight));
  std::vector<std::string> listLines(CurrentStrip->Header.begin(), CurrentStrip->Header.begin() + 3);
  listLines.emplace_back();
  listLines.emplace_back("Расшифровка…");
  ShowList(std::move(listLines));
  StartDecoding();
  // The lines stay hidden until the pointer is over the tape's grid: standing where they were
  // made, they would cross the panel's texts.
  TImageControl* const lines[CursorLineCount] = {Image2, Image3, Image4, Image5};
  for (int k = 0; k < CursorLineCount; ++k) {
    lines[k]->SetPicture(CursorLinePicture(CursorLines[k].Height, CursorLines[k].Colour));
    lines[k]->move(lines[k]->x(), static_cast<int>(std::lround(CursorLines[k].Top * Scale)));
    lines[k]->hide();
  }
  ApplyScale();
}

TForm1::~TForm1() {
  if (Decoder.joinable()) Decoder.join();
}

void TForm1::ShowList(std::vector<std::string> lines) {
  CurrentListLines = std::move(lines);
  const QSignalBlocker quiet(EventList);
  EventList->clear();
  for (size_t k = 4; k < CurrentListLines.size(); ++k) EventList->addItem(QString::fromStdString(CurrentListLines[k]));
}

void TForm1::StartDecoding() {
  const int generation = ++DecodeGeneration;
  // The worker holds the strip and the settings it decodes; it draws the tape's picture (a
  // picture, not a widget: any thread may paint one), touches nothing of the window and hands its
  // results back through the window's event queue.
  Decoder = std::thread([this, strip = CurrentStrip, settings = Settings, generation] {
    auto tape = std::make_shared<QImage>(DrawTape(*strip));
    auto decoding = std::make_shared<TStripDecoding>();
    std::string error;
    try {
      *decoding = DecodeStrip(*strip, settings);
    } catch (const std::exception& e) {
      error = e.what();
    }
    QMetaObject::invokeMethod(
        this,
        [this, strip, tape, decoding, error, generation] {
          if (generation != DecodeGeneration) return;
          if (Decoder.joinable()) Decoder.join();
          Image1->SetPicture(*tape);
          // A strip whose rows the tape can draw but a decoding cannot trust is shown with the
          // reason in place of the list.
          std::vector<std::string> lines(strip->Header.begin(), strip->Header.begin() + 3);
          lines.emplace_back();
          if (error.empty()) {
            for (const std::string& line : DecodingReport(*decoding)) lines.push_back(line);
            CurrentDecoding = std::move(*decoding);
          } else {
            lines.push_back("Расшифровка невозможна: " + error);
          }
          ShowList(std::move(lines));
        },
        Qt::QueuedConnection);
  });
}

void TForm1::WaitForDecoding() {
  if (!Decoder.joinable()) return;
  Decoder.join();
  // The worker's result is queued for this window: take it now.
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void TForm1::ApplyScale() {
  TImageControl* const images[] = {Image1, Image2, Image3, Image4, Image5};
  for (TImageControl* image : images) image->SetScale(Scale);
  Content->resize(Image1->size());
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FitTapeToArea();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // The client area shares the window with the list: it takes its new size after the window's.
  if (watched == ClientArea && event->type() == QEvent::Resize) FitTapeToArea();
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::FitTapeToArea() {
  // The horizontal scroll bar's room is kept whether it shows or not, so the scale does not
  // change when the tape's width makes it appear.
  const int room = ClientArea->height() - ClientArea->horizontalScrollBar()->sizeHint().height();
  const double scale = std::max(0.5, room / static_cast<double>(TapeHeight));
  if (scale == Scale) return;
  const double ratio = scale / Scale;
  Scale = scale;
  TImageControl* const lines[CursorLineCount] = {Image2, Image3, Image4, Image5};
  for (int k = 0; k < CursorLineCount; ++k)
    lines[k]->move(static_cast<int>(std::lround(lines[k]->x() * ratio)),
                   static_cast<int>(std::lround(CursorLines[k].Top * Scale)));
  ApplyScale();
}

void TForm1::Image1MouseMove(int X, [[maybe_unused]] int Y) {
  // The lines live beside Image1 in the scrolled area, so Image1's left edge there plus X is the
  // pointer's place whatever the scroll position; offsets are tape pixels, at the tape's scale.
  const int x = Image1->x() + X;
  const bool overGrid = X >= 240 * Scale;
  TImageControl* const lines[CursorLineCount] = {Image2, Image3, Image4, Image5};
  for (int k = 0; k < CursorLineCount; ++k) {
    lines[k]->move(x + static_cast<int>(std::lround(CursorLines[k].OffsetFromMouse * Scale)), lines[k]->y());
    lines[k]->setVisible(overGrid && !lines[k]->Picture().isNull());
  }
  Image2->move(Image2->x(), 0);
}

void TForm1::ShowEvent(int index) {
  if (index < 0 || index >= static_cast<int>(CurrentDecoding.Events.size())) return;
  const TStripEvent& event = CurrentDecoding.Events[static_cast<size_t>(index)];
  MarkX = static_cast<int>(std::lround(RowPosition(event.Distance))) + SpeedPenOffset;
  // The marked column in the middle of the client area, as far as the tape's ends allow.
  QScrollBar* bar = ClientArea->horizontalScrollBar();
  bar->setValue(static_cast<int>(std::lround(MarkX * Scale)) - ClientArea->viewport()->width() / 2);
  Image1->update();
}

void TForm1::N3Click() {
  RunCommand([this] {
    if (CurrentStrip->StripPointCount() == 0) return;
    WaitForDecoding();
    SaveTapePicture(Image1->Picture(), CurrentFileName);
    SaveEventList(CurrentListLines, CurrentFileName);
  });
}

void TForm1::N4Click() { Print(TPrinterKind::Laser); }
void TForm1::N5Click() { Print(TPrinterKind::Inkjet); }

void TForm1::Print(TPrinterKind kind) {
  RunCommand([this, kind] {
    if (CurrentStrip->StripPointCount() == 0) return;
    WaitForDecoding();
    const std::unique_ptr<QPrinter> printer = GetPrinter();
    PrintTape(*printer, Image1->Picture(), kind, CurrentListLines);
  });
}
