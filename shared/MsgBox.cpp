/*
 * Shows information, question, error and text-input boxes by handing them to platform::prompts().
 * The message boxes pass the active window as parent; the input box is built by CreateInputDlg
 * with fixed coordinates and run by InputDlg, which reads the typed text back from the finished
 * dialog. ShowErrorAndLog also writes to the error log once its box has returned.
 */
#include "shared/MsgBox.h"

#include "platform/prompts/Prompts.h"
#include "shared/ErrLog.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <memory>

namespace {

const QString kInfoCaption = QStringLiteral("友情提示：");

// Boxes belong to the program's active window.
QWidget *activeWindow()
{
    // QApplication::activeWindow needs a widget application; with a core-only application object,
    // or none, the boxes get no parent.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    return QApplication::activeWindow();
}

} // namespace

void InfoBox(const QString &msg)
{
    platform::prompts().message(activeWindow(), platform::MessageKind::Information, kInfoCaption,
                                msg);
}

int YesNoBox(const QString &msg)
{
    // Both results are non-zero, so callers must compare with IDYES and not test the result as a
    // truth value.
    return platform::prompts().question(activeWindow(), kInfoCaption, msg) ? IDYES : IDNO;
}

bool ShowErrorAndLog(const QString &msg, const QString &logText, const QString &logFile,
                     qint64 errNo)
{
    platform::prompts().message(activeWindow(), platform::MessageKind::Error,
                                QStringLiteral("软件出错："),
                                msg + QStringLiteral("错误号为：") + QString::number(errNo));
    return WriteErrLog(logText, logFile, errNo);
}

QDialog *CreateInputDlg(const QString &prompt, const QString &value, QChar passwordChar,
                        int maxLength)
{
    // The unique_ptr owns the dialog, and with it the child widgets, until release() hands it to
    // the caller.
    auto dialog = std::make_unique<QDialog>();
    dialog->setObjectName(QStringLiteral("InputDlg"));
    dialog->setWindowTitle(QStringLiteral("友情提示"));
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *label = new QLabel(prompt, dialog.get());
    label->setObjectName(QStringLiteral("lblPrompt"));
    label->setWordWrap(true);
    constexpr int kWidth = 260;
    // The wrapped height at 260 pixels lets a long prompt push the controls below it down; the
    // size hint serves as the lower limit.
    const int labelHeight = std::max(label->heightForWidth(kWidth), label->sizeHint().height());
    label->setGeometry(20, 20, kWidth, labelHeight);

    auto *edit = new QLineEdit(value, dialog.get());
    edit->setObjectName(QStringLiteral("edtValue"));
    // Only whether passwordChar is null counts; the character shown while typing is the style's
    // own.
    if (!passwordChar.isNull())
        edit->setEchoMode(QLineEdit::Password);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    // QRect::bottom() is top + height - 1, hence the + 1. A label 16 high at 20 has its bottom at
    // 35, so the edit starts at 46, leaving a gap of 10.
    edit->setGeometry(20, label->geometry().bottom() + 1 + 10, kWidth, edit->sizeHint().height());
    // Comes after setMaxLength, which clears the selection when it has to shorten the text.
    edit->selectAll();

    const int buttonTop = edit->geometry().bottom() + 1 + 15;
    auto *ok = new QPushButton(QStringLiteral("确定"), dialog.get());
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setGeometry(60, buttonTop, 80, 30);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), dialog.get());
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setGeometry(160, buttonTop, 80, 30);
    QObject::connect(ok, &QPushButton::clicked, dialog.get(), &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog.get(), &QDialog::reject);

    dialog->setFixedSize(300, buttonTop + 30 + 20);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // The size is final only after setFixedSize above, so centring has to follow it.
        QRect frame(QPoint(), dialog->size());
        frame.moveCenter(screen->availableGeometry().center());
        dialog->move(frame.topLeft());
    }
    edit->setFocus();
    return dialog.release();
}

bool InputDlg(const QString &prompt, QString *value, QChar passwordChar, int maxLength)
{
    const std::unique_ptr<QDialog> dialog(
        CreateInputDlg(prompt, value ? *value : QString(), passwordChar, maxLength));
    if (platform::prompts().execDialog(dialog.get()) != QDialog::Accepted)
        return false;
    // The edit is found by its object name, which must stay the same as in CreateInputDlg. A null
    // value is allowed and then only the answer is reported.
    if (value)
        *value = dialog->findChild<QLineEdit *>(QStringLiteral("edtValue"))->text();
    return true;
}
