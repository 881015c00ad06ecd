// Drawing, printing and widgets need an application object; the tests never need a display.
#include <QApplication>
#include <gmock/gmock.h>

int main(int argc, char** argv) {
  // Also when the test list is read at build time, outside ctest's environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("stripview"));
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
