#pragma once

#include <QString>

class QBoxLayout;
class QDialog;
class QLabel;
class QPushButton;
class QWidget;

// Pieces several of the client's dialogs build alike.

// The bold title line at the top of a dialog ("lblHeader").
QLabel *AddDialogHeader(QWidget *owner, QBoxLayout *layout, const QString &text);

// A button of a window's toolbar or paging row ("name", auto-default off): as wide as the
// style draws buttons where the row has room, and no narrower than its text where it has not,
// so that a long row still fits a small screen.
QPushButton *ToolbarButton(QWidget *parent, const char *name, const QString &caption);

// The right-aligned Save / Cancel row of a settings dialog ("btnSave", "btnCancel"); Cancel
// rejects the dialog, the caller connects Save.
QPushButton *AddSaveCancelRow(QDialog *owner, QBoxLayout *layout);
