#pragma once

#include "platform/report/PreparedReport.h"

#include <QString>
#include <QStringList>

class QWidget;

// Where a printout goes: an installed printer or, offered beside them, a PDF file.

// The printer box's entry that prints into a PDF file the operator names.
inline constexpr char16_t PdfFilePrinter[] = u"PDF文件";

// The installed printers, then the PDF entry.
QStringList PrinterChoices();
bool IsPdfFilePrinter(const QString &name);
// Whether a print to the program's current printer can go ahead: a PDF file, or an
// installed printer.
bool CanPrintToCurrent();

struct PrintRequest
{
    int copies = 1;
    bool showDialog = false; // the print dialog of an installed printer
    QString fileName;        // proposed for a PDF file (no folder, no extension), or empty
};

// Prints to the program's current printer (a PDF file asks for its name through the
// prompts).  False with an empty error: cancelled.
bool PrintToCurrent(const platform::report::PreparedReport &report, const PrintRequest &request,
                    QWidget *parent, QString *error);
