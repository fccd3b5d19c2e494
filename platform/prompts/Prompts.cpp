/*
 * Puts messages, questions, text input, file choices and dialogs behind one Prompts object that
 * can be swapped at run time. prompts() gives the replacement installed by a ScopedPrompts, or
 * else the shared widget version, whose methods open modal Qt dialogs and return once the user has
 * closed them.
 */
#include "platform/prompts/Prompts.h"

#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

#include <atomic>

namespace platform {

namespace {

WidgetPrompts g_widgetPrompts;
// Null means that no replacement is installed and g_widgetPrompts serves.
std::atomic<Prompts *> g_current{nullptr};

} // namespace

// Builds the box without running it; the caller owns the result. For a question the kind has no
// effect, as the question icon comes first.
std::unique_ptr<QMessageBox> MessageBoxFor(QWidget *parent, MessageKind kind,
                                           const QString &caption, const QString &text,
                                           bool question)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    if (question)
        icon = QMessageBox::Question;
    else if (kind == MessageKind::Warning)
        icon = QMessageBox::Warning;
    else if (kind == MessageKind::Error)
        icon = QMessageBox::Critical;
    auto box = std::make_unique<QMessageBox>(
        icon, caption, text, question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
        parent);
    // No is the default of a question, so a stray Enter does not confirm it.
    box->setDefaultButton(question ? QMessageBox::No : QMessageBox::Ok);
    // The frame's title is drawn in a larger, bold face, with the window's icon and three
    // buttons beside it; the box sizes itself by its text alone.
    QFont titleFont = box->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    const int titleRoom = QFontMetrics(titleFont).horizontalAdvance(caption) + 160;
    // An empty item in a new last row, across all columns, widens the box without adding height of
    // its own: a caption 200 pixels wide asks for 360.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(titleRoom, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

void WidgetPrompts::message(QWidget *parent, MessageKind kind, const QString &caption,
                            const QString &text)
{
    MessageBoxFor(parent, kind, caption, text)->exec();
}

bool WidgetPrompts::question(QWidget *parent, const QString &caption, const QString &text)
{
    // Only Yes gives true, so closing the box or pressing Escape counts as a No.
    return MessageBoxFor(parent, MessageKind::Information, caption, text, true)->exec() ==
           QMessageBox::Yes;
}

std::optional<QString> WidgetPrompts::input(QWidget *parent, const QString &caption,
                                            const QString &label, const QString &value,
                                            bool password)
{
    bool ok = false;
    const QString text = QInputDialog::getText(
        parent, caption, label, password ? QLineEdit::Password : QLineEdit::Normal, value, &ok);
    // Cancelling gives nullopt, which keeps it apart from an empty text the user accepted.
    if (!ok)
        return std::nullopt;
    return text;
}

QString WidgetPrompts::openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter)
{
    // Cancelling gives a null string, here and in the next two methods, so callers must test for
    // an empty name.
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString WidgetPrompts::saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString WidgetPrompts::folderName(QWidget *parent, const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

int WidgetPrompts::execDialog(QDialog *dialog)
{
    return dialog->exec();
}

Prompts &prompts()
{
    Prompts *p = g_current.load();
    return p ? *p : g_widgetPrompts;
}

// The old pointer is fetched in the same atomic step that sets the new one. The replacement is not
// owned and must outlive this object; a null one brings back the widget prompts for the scope.
ScopedPrompts::ScopedPrompts(Prompts *replacement) : m_previous(g_current.exchange(replacement)) {}

// Nested scopes must end in the reverse order of their creation, or an earlier replacement would
// be put back after its own scope has ended.
ScopedPrompts::~ScopedPrompts()
{
    g_current.store(m_previous);
}

} // namespace platform
