#pragma once

#include "platform/prompts/Prompts.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

namespace testsupport {

// Answers prompts from a script and records what was asked.  Each answer is
// consumed by the next prompt of its kind; a prompt with no scripted answer
// fails the running test (QFAIL cannot be used outside a test slot, so it is
// recorded in `unexpected` and answered with "cancel"/"No").
class ScriptedPrompts final : public platform::Prompts
{
public:
    struct Shown
    {
        QString kind; // "message", "question", "input", "open", "save", "folder", "dialog"
        QString caption;
        QString text;   // file prompts: the folder or file they open at
        QString filter; // file prompts: the name filter
    };

    // Whether a file dialog with this name filter lists `fileName`, by the rule Qt's dialogs
    // read a filter with: "Text (pattern pattern...)", or else the whole text as one pattern.
    static bool filterOffers(const QString &filter, const QString &fileName);

    std::deque<bool> questionAnswers;
    std::deque<std::optional<QString>> inputAnswers;
    std::deque<QString> fileAnswers; // open, save and folder choices in order
    // Each handler gets the dialog (already built, not shown) and returns its result.
    std::deque<std::function<int(QDialog *)>> dialogHandlers;

    QList<Shown> shown;
    QStringList unexpected;

    // Messages shown so far, as "caption|text".
    QStringList messages() const;

    void message(QWidget *parent, platform::MessageKind kind, const QString &caption,
                 const QString &text) override;
    bool question(QWidget *parent, const QString &caption, const QString &text) override;
    std::optional<QString> input(QWidget *parent, const QString &caption, const QString &label,
                                 const QString &value, bool password) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString folderName(QWidget *parent, const QString &caption, const QString &dir) override;
    int execDialog(QDialog *dialog) override;

private:
    QString nextFile(const QString &kind, const QString &caption, const QString &dir,
                     const QString &filter = {});
};

} // namespace testsupport
