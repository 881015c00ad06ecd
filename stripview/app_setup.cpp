/*
 * Puts a Qt translator into the application and a filter in front of the message handler already
 * in place.
 */
#include "stripview/app_setup.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

QtMessageHandler PreviousHandler = nullptr;

void DropRuntimeDirNotice(QtMsgType Type, const QMessageLogContext& Context, const QString& Message) {
  if (IsRuntimeDirNotice(Message)) return;
  if (PreviousHandler) PreviousHandler(Type, Context, Message);
}

}  // namespace

bool LoadQtTranslations(QCoreApplication& App, const QString& Folder) {
  const QString folder = Folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : Folder;
  auto* translator = new QTranslator(&App);
  // A failed load skips the installation; the translator is then deleted at once instead of
  // staying with its parent until the application ends.
  if (!translator->load(QStringLiteral("qtbase_ru"), folder) || !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return false;
  }
  return true;
}

void QuietRuntimeDirNotice() { PreviousHandler = qInstallMessageHandler(DropRuntimeDirNotice); }

// Only the beginning is compared; what follows it may vary.
bool IsRuntimeDirNotice(const QString& Message) {
  return Message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set"));
}
