// The strip viewer's one window: the "Файл" menu, the tape in a scrolling client area, the four
// cursor lines that follow the mouse across it, and under the tape the decoding's list of what the
// driver did wrong: a click on an event takes the tape there and marks it.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>
#include <thread>

#include "stripview/strip_decoding.h"
#include "stripview/strip_reader.h"
#include "stripview/tape_output.h"

class QAction;
class QListWidget;
class QMenu;
class QPrinter;
class QScrollArea;
class QSplitter;

// An image control: shows its picture (nothing before it has one) with the cross cursor, scaled by
// its scale, and reports mouse moves when asked to. A control given a painter draws through it at
// the scale instead of enlarging the picture's pixels, so lines and texts stay crisp.
class TImageControl : public QWidget {
 public:
  explicit TImageControl(QWidget* parent);

  const QImage& Picture() const { return Pic; }
  QSize PictureSize() const { return PicSize; }
  // Takes the picture; the control's size is the picture's times the scale.
  void SetPicture(const QImage& picture);
  // The size of a picture still being made: until it comes, the control draws through its painter.
  void SetPictureSize(const QSize& size);
  void SetScale(double scale);
  double Scale() const { return ScaleBy; }
  std::function<void(QPainter& painter)> Paint;  // draws the picture's content in picture pixels
  std::function<void(QPainter& painter)> Overlay;  // drawn over the picture, in picture pixels

  std::function<void(int X, int Y)> OnMouseMove;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void FitSize();

  QImage Pic;
  QSize PicSize;  // the picture's, or the one awaited
  double ScaleBy = 1.0;
};

// Pictures of the cursor lines: one pixel wide, the line over the full height.
QImage CursorLinePicture(int height, const QColor& colour);

// The text the standard error box shows: "." is added after a final letter or digit.
QString ErrorBoxText(const QString& message);

// Where the open dialog starts: the first strips folder that exists of "../strips" (beside the
// viewer's folder), "strips" (the viewer started in the simulator's folder) and "sample/strips"
// (started in the project folder, where tools/run-sim writes them); else the current folder.
QString InitialStripFolder();

class TForm1 : public QMainWindow {
 public:
  // Returns the chosen file, or an empty text when the user cancels.
  using TChooseFile = std::function<QString(QWidget* parent, const QString& initialFolder)>;
  using TShowError = std::function<void(QWidget* parent, const QString& text)>;
  using TGetPrinter = std::function<std::unique_ptr<QPrinter>()>;

  // The defaults are the platform's open dialog, error box and default printer; tests pass their own.
  explicit TForm1(TChooseFile chooseFile = {}, TShowError showError = {}, TGetPrinter getPrinter = {});
  // A decoding still running is waited for: it holds its own strip and hands its list to the window.
  ~TForm1() override;

  // Menu commands.
  void N2Click();  // "Загрузить ленту"
  void N3Click();  // "Сохранить ленту как картинку"
  void N4Click();  // "Печать ленты на принтере (Лазерный)"
  void N5Click();  // "Печать ленты на принтере (Струйный)"
  void Image1MouseMove(int X, int Y);

  // Reads and shows the named strip, as the open command does once a file is chosen.
  void OpenStrip(const QString& fileName);

  const TStrip& Strip() const { return *CurrentStrip; }
  // The tape's scale on screen: its 320 pixels fill the height of the client area (below the
  // menu, above the scroll bar); 1 before the window has a size.
  double TapeScale() const { return Scale; }
  const QString& StripFileName() const { return CurrentFileName; }

  // The decoding of the strip shown, and its list as shown, saved and printed: the run's first
  // three header lines, the events' lines, the warnings and the summary; or why the strip cannot be
  // decoded. The decoding runs beside the window's thread, so a long strip's tape can be scrolled
  // while its list is made; until then the list says so and the decoding is empty.
  bool DecodingDone() const { return !Decoder.joinable(); }
  // Waits for the decoding under way and shows its list (the tests, Save and Print).
  void WaitForDecoding();
  void SetDecodingSettings(const TDecodingSettings& settings) { Settings = settings; }
  const TStripDecoding& Decoding() const { return CurrentDecoding; }
  const std::vector<std::string>& ListLines() const { return CurrentListLines; }
  // Takes the tape to the event of the list's row Index (the events first, in order) and marks it
  // there; the summary and an error line do nothing.
  void ShowEvent(int index);
  // The tape column marked (its row position plus the speed pen's offset), -1 when none is.
  int MarkedTapeX() const { return MarkX; }

  TImageControl* Image1;
  TImageControl* Image2;
  TImageControl* Image3;
  TImageControl* Image4;
  TImageControl* Image5;
  QListWidget* EventList;
  QMenu* N1;
  QAction* N2;
  QAction* N3;
  QAction* N4;
  QAction* N5;

 private:
  // Runs a menu command; an error ends it in the error box and the program goes on.
  void RunCommand(const std::function<void()>& command);
  void ReadAndShow(const QString& fileName);
  void Print(TPrinterKind kind);
  void ApplyScale();
  void StartDecoding();
  void ShowList(std::vector<std::string> lines);
  // The tape's 320 pixels fill the client area's height.
  void FitTapeToArea();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TChooseFile ChooseFile;
  TShowError ShowError;
  TGetPrinter GetPrinter;
  QScrollArea* ClientArea;
  QSplitter* Split;
  QWidget* Content;
  std::shared_ptr<const TStrip> CurrentStrip;
  std::thread Decoder;
  int DecodeGeneration = 0;  // the strip's open count: a late list of an older strip is dropped
  QString CurrentFileName;
  double Scale = 1.0;
  TDecodingSettings Settings;
  TStripDecoding CurrentDecoding;
  std::vector<std::string> CurrentListLines;
  int MarkX = -1;
};
