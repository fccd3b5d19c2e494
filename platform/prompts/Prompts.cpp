#include "platform/prompts/Prompts.h"

#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

#include <atomic>

namespace platform {

namespace {

WidgetPrompts g_widgetPrompts;
std::atomic<Prompts *> g_current{nullptr};

} // namespace

void WidgetPrompts::message(QWidget *parent, MessageKind kind, const QString &caption,
                            const QString &text)
{
    switch (kind) {
    case MessageKind::Information: QMessageBox::information(parent, caption, text); break;
    case MessageKind::Warning: QMessageBox::warning(parent, caption, text); break;
    case MessageKind::Error: QMessageBox::critical(parent, caption, text); break;
    }
}

bool WidgetPrompts::question(QWidget *parent, const QString &caption, const QString &text)
{
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> WidgetPrompts::input(QWidget *parent, const QString &caption,
                                            const QString &label, const QString &value,
                                            bool password)
{
    bool ok = false;
    const QString text = QInputDialog::getText(
        parent, caption, label, password ? QLineEdit::Password : QLineEdit::Normal, value, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString WidgetPrompts::openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter)
{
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

ScopedPrompts::ScopedPrompts(Prompts *replacement) : m_previous(g_current.exchange(replacement)) {}

ScopedPrompts::~ScopedPrompts()
{
    g_current.store(m_previous);
}

} // namespace platform
