/*
 * Builds widgets that several dialogs share, giving each an object name by which it can be found.
 * The widgets are children of the window passed in, which deletes them, so callers must not delete
 * the returned pointers.
 */
#include "client/shell/DialogParts.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

QLabel *AddDialogHeader(QWidget *owner, QBoxLayout *layout, const QString &text)
{
    auto *header = new QLabel(text, owner);
    header->setObjectName(QStringLiteral("lblHeader"));
    QFont font = header->font();
    font.setBold(true);
    font.setPixelSize(18);
    header->setFont(font);
    layout->addWidget(header);
    return header;
}

// The explicit minimum width takes the place of the style's minimum size hint in a layout: a
// caption 40 pixels wide lets the button shrink to 56.
QPushButton *ToolbarButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
    // one of them by surprise.
    b->setAutoDefault(false);
    // The style's hint has a minimum width for looks; the text itself needs less.
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance(caption) + 16);
    return b;
}

QPushButton *AddSaveCancelRow(QDialog *owner, QBoxLayout *layout)
{
    auto *buttons = new QHBoxLayout;
    auto *save = new QPushButton(QStringLiteral("保存"), owner);
    save->setObjectName(QStringLiteral("btnSave"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), owner);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, owner, &QDialog::reject);
    return save;
}
