#pragma once

#include <QString>

class QCoreApplication;

// Qt's own Chinese texts (the buttons of message boxes, the file dialogs), from the
// translations that Debian installs beside Qt (package qt6-translations-l10n).  Both programs
// speak Chinese only, so the system's locale does not decide.  False with the reason when the
// file is missing; the programs then go on with Qt's English texts.
bool InstallQtTranslations(QCoreApplication &app, QString *error = nullptr);
