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

// The right-aligned Save / Cancel row of a settings dialog ("btnSave", "btnCancel"); Cancel
// rejects the dialog, the caller connects Save.
QPushButton *AddSaveCancelRow(QDialog *owner, QBoxLayout *layout);
