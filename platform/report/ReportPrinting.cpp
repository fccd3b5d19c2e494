/*
 * Prints a prepared report: print settles the printer, page range and copies, with a dialog if
 * asked, and paint then sends the pages. Output to a PDF file is handed to writePdf instead of
 * being painted here. The current printer name is shared by the whole program and is used when the
 * options name none.
 */
#include "platform/report/ReportPrinting.h"

#include "platform/prompts/Prompts.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportPdf.h"

#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <memory>

namespace platform::report {

namespace {

bool setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// One per program, as the platform's printer choice was; only the GUI thread prints.
QString &currentPrinterName()
{
    static QString name;
    return name;
}

// The page's width and height already express its orientation: a 297 by 210 page is wide as it
// stands, and Landscape would turn it again.
void setPage(QPrinter &printer, const PreparedPage &page)
{
    printer.setPageSize(QPageSize(QSizeF(page.width, page.height), QPageSize::Millimeter));
    printer.setPageOrientation(QPageLayout::Portrait);
}

} // namespace

bool ReportPrinting::hasPrinters()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

QString ReportPrinting::defaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

QStringList ReportPrinting::printerNames()
{
    return QPrinterInfo::availablePrinterNames();
}

QString ReportPrinting::currentPrinter()
{
    return currentPrinterName();
}

void ReportPrinting::setCurrentPrinter(const QString &name)
{
    currentPrinterName() = name;
}

// The name in the options wins, then the current printer, then the system default. The result can
// be empty if the system has no default.
QString ReportPrinting::printerFor(const PrintOptions &options)
{
    if (!options.printerName.isEmpty())
        return options.printerName;
    if (!currentPrinterName().isEmpty())
        return currentPrinterName();
    return defaultPrinterName();
}

bool ReportPrinting::paint(const PreparedReport &report, QPrinter &printer, int first, int last,
                           int copies, QString *error)
{
    first = std::max(1, first);
    last = std::min(int(report.pages.size()), last);
    if (first > last)
        return setError(error, QStringLiteral("没有要打印的页。"));
    // A PDF printer (or the print dialog's file) gets the PDF every other path writes.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return writePdf(report, printer.outputFileName(), first, last, copies, error);
    // Copies are made either by the printer or by this loop, not both. For three copies, a capable
    // printer gets a copy count of 3 and one pass; another gets three passes.
    const int passes = printer.supportsMultipleCopies() ? 1 : std::max(1, copies);
    if (printer.supportsMultipleCopies())
        printer.setCopyCount(std::max(1, copies));
    // Puts the origin at the paper's corner instead of the printable area's, so that item
    // positions count from the page edge.
    printer.setFullPage(true);
    // Has to come before begin, which starts the first page with the layout set by then.
    setPage(printer, report.pages[first - 1]);
    QPainter painter;
    if (!painter.begin(&printer))
        return setError(error, QStringLiteral("无法开始打印。"));
    const double k = printer.resolution() / 25.4;
    bool firstPage = true;
    for (int pass = 0; pass < passes; ++pass) {
        for (int i = first; i <= last; ++i) {
            const PreparedPage &page = report.pages[i - 1];
            if (!firstPage) {
                // The layout takes effect with the page that newPage starts, so pages of different
                // sizes need it set first.
                setPage(printer, page);
                if (!printer.newPage()) {
                    painter.end();
                    return setError(error, QStringLiteral("打印失败。"));
                }
            }
            firstPage = false;
            ReportPainter::paintPage(painter, page, k);
        }
    }
    // Ending the painter finishes the job, so an error can still show up after the last page was
    // painted.
    if (!painter.end())
        return setError(error, QStringLiteral("打印失败。"));
    return true;
}

bool ReportPrinting::print(const PreparedReport &report, const PrintOptions &options,
                           QWidget *parent, QString *error, QPrinter *target)
{
    // Cleared first because a cancelled dialog returns false without a message; an empty error is
    // how the caller tells cancelling from failing.
    if (error)
        error->clear();
    if (report.pages.isEmpty())
        return setError(error, QStringLiteral("报表没有页面。"));
    // Owns the printer created when no target is passed. It lives until the function returns, so
    // the raw pointer stays valid through the dialog and painting. A passed target skips the
    // checks for installed printers and remains the caller's.
    std::unique_ptr<QPrinter> own;
    QPrinter *printer = target;
    if (!printer) {
        if (!hasPrinters())
            return setError(error, QStringLiteral("没有安装打印机。"));
        own = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (const QString name = printerFor(options); !name.isEmpty()) {
            if (!printerNames().contains(name))
                return setError(error, QStringLiteral("找不到打印机“%1”。").arg(name));
            own->setPrinterName(name);
        }
        printer = own.get();
    }
    int copies = std::max(1, options.copies);
    int first = 1;
    int last = int(report.pages.size());
    // Set before the dialog opens, so that it starts with the requested number of copies.
    printer->setCopyCount(copies);
    if (options.showDialog) {
        QPrintDialog dialog(printer, parent);
        dialog.setMinMax(1, last);
        dialog.setFromTo(1, last);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        if (prompts().execDialog(&dialog) != QDialog::Accepted)
            return false;
        if (printer->printRange() == QPrinter::PageRange) {
            // Qt reports 0 for a page limit that was not set; the full range then stands in for
            // it.
            first = printer->fromPage() > 0 ? printer->fromPage() : first;
            last = printer->toPage() > 0 ? printer->toPage() : last;
        }
        // What the user chose in the dialog overrides the count from the options.
        copies = printer->copyCount();
    }
    return paint(report, *printer, first, last, copies, error);
}

} // namespace platform::report
