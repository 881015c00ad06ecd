// stripview: opens a speed-recorder strip that a cabsim run wrote, draws it as the recorder tape,
// saves it as a picture and prints it. A strip named on the command line is opened at start.
#include <QApplication>
#include <QStringList>
#include <QTimer>

#include "stripview/app_setup.h"
#include "stripview/strip_window.h"

int main(int argc, char* argv[]) {
  QuietRuntimeDirNotice();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("stripview"));
  // Without the package qt6-translations-l10n Qt's dialogs keep their English buttons.
  LoadQtTranslations(app);

  TForm1 form;
  form.show();
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() > 1) {
    const QString fileName = arguments.at(1);
    // Once the window is up, so that an error box has its window behind it.
    QTimer::singleShot(0, &form, [&form, fileName] { form.OpenStrip(fileName); });
  }
  return app.exec();
}
