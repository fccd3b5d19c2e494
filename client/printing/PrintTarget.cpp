/*
 * Lists the print targets and sends a prepared report to the current one. The PDF entry is a plain
 * name in the printer list, so PrintToCurrent compares the current printer's name to choose
 * between an installed printer and a file dialog followed by a QPrinter that writes PDF.
 */
#include "client/printing/PrintTarget.h"

#include "platform/prompts/Prompts.h"
#include "platform/report/ReportPrinting.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>

using platform::report::ReportPrinting;

QStringList PrinterChoices()
{
    QStringList names = ReportPrinting::printerNames();
    names.append(QString::fromUtf16(PdfFilePrinter));
    return names;
}

bool IsPdfFilePrinter(const QString &name)
{
    return name == QString::fromUtf16(PdfFilePrinter);
}

bool CanPrintToCurrent()
{
    return IsPdfFilePrinter(ReportPrinting::currentPrinter()) || ReportPrinting::hasPrinters();
}

bool PrintToCurrent(const platform::report::PreparedReport &report, const PrintRequest &request,
                    QWidget *parent, QString *error)
{
    platform::report::PrintOptions options;
    options.copies = request.copies;
    if (!IsPdfFilePrinter(ReportPrinting::currentPrinter())) {
        options.showDialog = request.showDialog;
        return ReportPrinting::print(report, options, parent, error);
    }
    const QString proposed = request.fileName.isEmpty()
                                 ? QDir::homePath()
                                 : QDir::home().filePath(request.fileName + QStringLiteral(".pdf"));
    QString path = platform::prompts().saveFileName(parent, QStringLiteral("打印到PDF文件"),
                                                    proposed, QStringLiteral("PDF文件 (*.pdf)"));
    // The cleared error lets the caller tell a cancelled dialog from a failed print, as both
    // return false.
    if (path.isEmpty()) {
        if (error)
            error->clear();
        return false;
    }
    // "note" becomes "note.pdf", while "note.txt" keeps its suffix; the format is set explicitly
    // below, so the content is PDF either way.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    return ReportPrinting::print(report, options, parent, error, &pdf);
}
