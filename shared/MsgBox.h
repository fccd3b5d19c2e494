#pragma once

#include <QChar>
#include <QString>

class QDialog;

// The only ways both programs talk to the user in a box.  All of them go through
// platform::prompts(), so tests answer them from a script.

// Buttons YesNoBox reports.
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Information box, caption "友情提示：".
void InfoBox(const QString &msg);

// Yes/No box with the same caption; IDYES or IDNO.
int YesNoBox(const QString &msg);

// Error box "软件出错：" showing msg + "错误号为：" + the number, then the same number
// and logText go to the error log.  Gives whether the log entry was written.
bool ShowErrorAndLog(const QString &msg, const QString &logText, const QString &logFile,
                     qint64 errNo);

// Asks for one text.  passwordChar other than U+0000 hides what is typed; maxLength 0
// means no limit.  True and *value set only when the user confirms.
bool InputDlg(const QString &prompt, QString *value, QChar passwordChar = QChar(),
              int maxLength = 0);

// The dialog InputDlg shows, laid out and filled but not shown; the caller owns it.
// Object names: "InputDlg", its label "lblPrompt", edit "edtValue", buttons "btnOk" and
// "btnCancel".
QDialog *CreateInputDlg(const QString &prompt, const QString &value, QChar passwordChar,
                        int maxLength);
