// stripview: opens a speed-recorder strip that a cabsim run wrote, draws it as the recorder tape
// with the instructor's list of what the driver did wrong beside it, saves and prints both. A strip
// named on the command line is opened at start; `stripview --report FILE` prints the list instead,
// without a window.
#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <iostream>
#include <string>
#include <vector>

#include "stripview/app_setup.h"
#include "stripview/report_command.h"
#include "stripview/strip_window.h"

int main(int argc, char* argv[]) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // The report needs no display: it runs before Qt is asked for one.
  if (AsksForReport(args)) return RunReport(args, std::cout, std::cerr);

  QuietRuntimeDirNotice();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("stripview"));
  // Without the package qt6-translations-l10n Qt's dialogs keep their English buttons.
  LoadQtTranslations(app);

  // The decoding settings, as the report takes them; what Qt left of the arguments after them.
  std::vector<std::string> rest;
  for (const QString& a : QApplication::arguments().mid(1)) rest.push_back(a.toStdString());
  TDecodingSettings settings;
  std::string error;
  if (!TakeDecodingOptions(rest, settings, error)) {
    std::cerr << error << "\n";
    return 2;
  }

  TForm1 form;
  form.SetDecodingSettings(settings);
  form.show();
  if (!rest.empty()) {
    const QString fileName = QString::fromStdString(rest.front());
    // Once the window is up, so that an error box has its window behind it.
    QTimer::singleShot(0, &form, [&form, fileName] { form.OpenStrip(fileName); });
  }
  return app.exec();
}
