// What the viewer sets up in its Qt application before the window opens: Qt's own Russian texts
// for its dialogs and buttons, and a quiet start. Called once by main on the user-interface thread,
// after the QApplication exists.
#pragma once

#include <QString>

class QCoreApplication;

// Loads Qt's Russian translations (qtbase_ru.qm) from Folder, or from Qt's translation folder when
// Folder is empty, and installs them in App. False, with nothing installed, when they are not
// there: Qt's dialogs then keep their English texts.
bool LoadQtTranslations(QCoreApplication& App, const QString& Folder = {});

// Keeps Qt's note that XDG_RUNTIME_DIR is not set (a session without it, as under a bare X server or
// from a service) out of standard error; every other message goes where it went before.
void QuietRuntimeDirNotice();

// True for the message that QuietRuntimeDirNotice drops.
bool IsRuntimeDirNotice(const QString& Message);
