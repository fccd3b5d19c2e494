#pragma once

#include <QString>

#include <memory>
#include <optional>

class QDialog;
class QMessageBox;
class QWidget;

namespace platform {

enum class MessageKind { Information, Warning, Error };

// Every message box, input dialog, file dialog and modal dialog of both programs
// goes through the current Prompts, so tests can answer them without a modal loop.
class Prompts
{
public:
    virtual ~Prompts() = default;

    virtual void message(QWidget *parent, MessageKind kind, const QString &caption,
                         const QString &text) = 0;
    // Yes/No question; true for Yes.
    virtual bool question(QWidget *parent, const QString &caption, const QString &text) = 0;
    // A line of text; nullopt when cancelled.
    virtual std::optional<QString> input(QWidget *parent, const QString &caption,
                                         const QString &label, const QString &value,
                                         bool password) = 0;
    // File and folder choices; an empty string means cancelled.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual QString folderName(QWidget *parent, const QString &caption, const QString &dir) = 0;
    // Runs a modal dialog of our own; returns QDialog::Accepted or Rejected.
    virtual int execDialog(QDialog *dialog) = 0;
};

// The box WidgetPrompts shows for a message (buttons: OK) or a question (Yes and No, No the
// default): at least as wide as a window manager needs to draw its whole title beside the
// frame's buttons, however short the text.
std::unique_ptr<QMessageBox> MessageBoxFor(QWidget *parent, MessageKind kind,
                                           const QString &caption, const QString &text,
                                           bool question = false);

// The real thing: QMessageBox, QInputDialog, QFileDialog, QDialog::exec.
class WidgetPrompts final : public Prompts
{
public:
    void message(QWidget *parent, MessageKind kind, const QString &caption,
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
};

// The Prompts in force: WidgetPrompts unless a test installed its own.
Prompts &prompts();

// Installs `replacement` for the lifetime of the guard, then restores the previous one.
class ScopedPrompts final
{
public:
    explicit ScopedPrompts(Prompts *replacement);
    ~ScopedPrompts();
    ScopedPrompts(const ScopedPrompts &) = delete;
    ScopedPrompts &operator=(const ScopedPrompts &) = delete;

private:
    Prompts *m_previous = nullptr;
};

} // namespace platform
