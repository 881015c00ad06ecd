/*
 * Checks how the viewer sets Qt up: loading Qt's own Russian texts into the running application,
 * and telling one Qt message apart from its neighbours. The translation tests share the one
 * application object of the process, so a translator left behind by one would break the English
 * text expected by another.
 */
#include "stripview/app_setup.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Qt's own buttons in Russian once the translations are in; the test leaves the application as it
// found it.
TEST(QtTranslations, QtsOwnButtonsSpeakRussian) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!std::filesystem::exists((folder + QStringLiteral("/qtbase_ru.qm")).toStdString()))
    GTEST_SKIP() << "qtbase_ru.qm is not installed (package qt6-translations-l10n)";
  QCoreApplication& app = *QCoreApplication::instance();
  ASSERT_TRUE(LoadQtTranslations(app));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral("Открыть"));
  // The loader returns only success or failure, so its translators are found as children of the
  // application. Until they are removed, the "Cancel" checked below stays Russian.
  for (QTranslator* translator : app.findChildren<QTranslator*>()) {
    QCoreApplication::removeTranslator(translator);
    delete translator;
  }
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

TEST(QtTranslations, AMissingFileInstallsNothing) {
  QCoreApplication& app = *QCoreApplication::instance();
  EXPECT_FALSE(LoadQtTranslations(app, QStringLiteral("/nonexistent-translations")));
  EXPECT_TRUE(app.findChildren<QTranslator*>().isEmpty());
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

TEST(RuntimeDirNotice, OnlyQtsNoteAboutTheMissingRuntimeFolderIsDropped) {
  EXPECT_TRUE(IsRuntimeDirNotice(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-u'")));
  // Shares the prefix and the subject of the dropped message, so neither is enough for a match.
  EXPECT_FALSE(IsRuntimeDirNotice(QStringLiteral("QStandardPaths: wrong permissions on runtime directory /run/user/0")));
  EXPECT_FALSE(IsRuntimeDirNotice(QStringLiteral("qt.qpa.xcb: could not connect to display")));
}

}  // namespace
