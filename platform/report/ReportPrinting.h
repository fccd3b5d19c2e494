#pragma once

#include "platform/report/PreparedReport.h"

#include <QString>

class QPrinter;
class QWidget;

namespace platform::report {

struct PrintOptions
{
    bool showDialog = false;
    int copies = 1;
    QString printerName; // empty: the program's current printer
};

// Printing of prepared pages.  The print dialog goes through platform::prompts().
class ReportPrinting final
{
public:
    static bool hasPrinters();
    static QString defaultPrinterName();
    static QStringList printerNames();

    // The program's current printer: the template chooser sets it, and every print that
    // names no printer goes to it.  Empty (the start): the system's default printer.
    static QString currentPrinter();
    static void setCurrentPrinter(const QString &name);
    // The printer a print with `options` goes to: the one named, else the current one,
    // else the system's default (empty when there is none).
    static QString printerFor(const PrintOptions &options);

    // True when printing went ahead.  False with an empty error: the dialog was cancelled.
    // `target`, when given, is used instead of a printer looked up by name (files, tests).
    static bool print(const PreparedReport &report, const PrintOptions &options, QWidget *parent,
                      QString *error, QPrinter *target = nullptr);
    // Paints pages first..last (1-based) on an opened printer, `copies` times when the
    // printer cannot make copies itself.
    static bool paint(const PreparedReport &report, QPrinter &printer, int first, int last,
                      int copies, QString *error);
};

} // namespace platform::report
