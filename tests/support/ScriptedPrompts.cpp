/*
 * Plays the user's part for code that asks through platform::Prompts: each prompt is logged in
 * `shown`, and those that need an answer take it from the front of a queue the test filled
 * beforehand. Open, save and folder choices share one queue, so they must be scripted in the order
 * the code asks for them. A prompt that finds its queue empty is noted in `unexpected` and gets
 * the cancelling answer, so the code under test goes on without waiting.
 */
#include "tests/support/ScriptedPrompts.h"

#include <QDialog>
#include <QDir>
#include <QRegularExpression>

namespace testsupport {

QStringList ScriptedPrompts::messages() const
{
    QStringList out;
    for (const Shown &s : shown)
        if (s.kind == u"message")
            out << s.caption + u'|' + s.text;
    return out;
}

void ScriptedPrompts::message(QWidget *, platform::MessageKind, const QString &caption,
                              const QString &text)
{
    shown.append({QStringLiteral("message"), caption, text});
}

bool ScriptedPrompts::question(QWidget *, const QString &caption, const QString &text)
{
    shown.append({QStringLiteral("question"), caption, text});
    if (questionAnswers.empty()) {
        unexpected << QStringLiteral("question: ") + text;
        return false;
    }
    const bool answer = questionAnswers.front();
    questionAnswers.pop_front();
    return answer;
}

std::optional<QString> ScriptedPrompts::input(QWidget *, const QString &caption,
                                              const QString &label, const QString &, bool)
{
    shown.append({QStringLiteral("input"), caption, label});
    if (inputAnswers.empty()) {
        unexpected << QStringLiteral("input: ") + label;
        return std::nullopt;
    }
    // The entry is read before pop_front destroys it. A scripted nullopt is a cancel, while a
    // scripted empty string is returned as an accepted answer.
    const bool cancelled = !inputAnswers.front().has_value();
    QString text = cancelled ? QString() : *inputAnswers.front();
    inputAnswers.pop_front();
    if (cancelled)
        return std::nullopt;
    return text;
}

bool ScriptedPrompts::filterOffers(const QString &filter, const QString &fileName)
{
    // The last parenthesised part at the end of the text holds the patterns, separated by spaces.
    static const QRegularExpression described(
        QStringLiteral("^(.*)\\(([a-zA-Z0-9_.,*? +;#\\-\\[\\]@\\{\\}/!<>\\$%&=^~:\\|]*)\\)$"));
    // For "Text (*.txt *.csv);;All (*)" each part is tried in turn; "A.CSV" already matches in the
    // first, as QDir::match ignores case.
    for (const QString &one : filter.split(QStringLiteral(";;"))) {
        const QRegularExpressionMatch m = described.match(one.trimmed());
        const QStringList patterns = m.hasMatch()
                                         ? m.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                         : QStringList{one.trimmed()};
        if (QDir::match(patterns, fileName))
            return true;
    }
    return false;
}

QString ScriptedPrompts::nextFile(const QString &kind, const QString &caption, const QString &dir,
                                  const QString &filter)
{
    shown.append({kind, caption, dir, filter});
    if (fileAnswers.empty()) {
        unexpected << kind + QStringLiteral(": ") + caption;
        return QString();
    }
    QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

QString ScriptedPrompts::openFileName(QWidget *, const QString &caption, const QString &dir,
                                      const QString &filter)
{
    return nextFile(QStringLiteral("open"), caption, dir, filter);
}

QString ScriptedPrompts::saveFileName(QWidget *, const QString &caption, const QString &dir,
                                      const QString &filter)
{
    return nextFile(QStringLiteral("save"), caption, dir, filter);
}

QString ScriptedPrompts::folderName(QWidget *, const QString &caption, const QString &dir)
{
    return nextFile(QStringLiteral("folder"), caption, dir);
}

int ScriptedPrompts::execDialog(QDialog *dialog)
{
    shown.append({QStringLiteral("dialog"), dialog->windowTitle(), dialog->objectName()});
    if (dialogHandlers.empty()) {
        unexpected << QStringLiteral("dialog: ") + dialog->objectName();
        return QDialog::Rejected;
    }
    // The handler leaves the queue before it runs, so a dialog that opens another one gets the
    // next handler and not this one again.
    auto handler = std::move(dialogHandlers.front());
    dialogHandlers.pop_front();
    return handler(dialog);
}

} // namespace testsupport
