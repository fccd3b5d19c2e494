/*
 * Prints and exports hand-built reports to PDF and inspects the result with the external tools
 * pdfinfo and pdftotext. Scripted prompts answer the dialogs, so the tests run unattended. The
 * printing tests also cover which printer is chosen and when a print is refused: print() then
 * returns false, and the error text separates a failure from a user who cancelled. The current
 * printer is shared state, so tests that set it must clear it again.
 */
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPrinting.h"
#include "tests/support/ScriptedPrompts.h"

#include <QDialog>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;
using namespace platform::report;

namespace {

PreparedReport pages(int count)
{
    PreparedReport r;
    for (int i = 0; i < count; ++i) {
        PreparedPage p;
        PreparedItem item;
        item.rect = QRectF(10, 10, 50, 8);
        item.text = QStringLiteral("第%1页").arg(i + 1);
        // Printing takes the broken lines as given; nothing here runs the layout that would
        // produce them from the text.
        item.lines = {item.text};
        item.lineHeight = 5;
        item.fontFamily = QStringLiteral("Noto Sans CJK SC");
        p.items.append(item);
        r.pages.append(p);
    }
    return r;
}

// Returns -1 when the tool cannot be started, takes over 30 seconds or prints no page count. No
// expected count is negative, so such a failure shows up as a mismatch.
int pdfPages(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    if (!p.waitForFinished(30000))
        return -1;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A printer that writes a PDF into a temporary folder, so pages can be counted.
struct PdfPrinter
{
    // The order of these members matters. The path is built from the folder, so the folder comes
    // first, and destruction runs backwards, so the printer is gone before the folder and its PDF
    // are deleted. Files must be inspected while this object is alive.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("out.pdf"));
    QPrinter printer{QPrinter::HighResolution};

    PdfPrinter()
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
    }
};

QString pdfText(const QString &path)
{
    QProcess p;
    // The dash makes the tool write to standard output, so no second file is needed.
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    // The tool ends each page with a form feed. Trimming removes it, or an exact comparison with
    // the printed text would fail.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Ideographs whose glyphs CJK fonts share with Kangxi or supplementary radicals.
const QString RadicalLookalikes =
    QStringLiteral("金额 客户 第1页 日 角 人 大 工 手 片 生 龙 母 送货单");

PreparedReport oneText(const QString &text, const QString &family, bool bold)
{
    PreparedReport r = pages(1);
    PreparedItem &item = r.pages[0].items[0];
    // Wide enough for the long test string on one line, so that no line break gets into the
    // extracted text.
    item.rect = QRectF(10, 10, 180, 10);
    item.text = text;
    item.lines = {text};
    item.fontFamily = family;
    item.bold = bold;
    return r;
}

} // namespace

class TestReportPrint final : public QObject
{
    Q_OBJECT

private slots:
    void printsCopiesWithoutDialog_data()
    {
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<int>("copies");
        QTest::newRow("one copy") << 3 << 1;
        QTest::newRow("two copies") << 3 << 2;
        // A count of zero is raised to one, so 2 pages with 0 copies give 2 pages. Otherwise
        // copies multiply the pages in the file: 3 pages twice make 6.
        QTest::newRow("zero copies means one") << 2 << 0;
    }
    void printsCopiesWithoutDialog()
    {
        QFETCH(int, pageCount);
        QFETCH(int, copies);
        PdfPrinter pdf;
        testsupport::ScriptedPrompts scripted;
        // Declared after scripted, so it is destroyed first and never points to prompts that are
        // already gone.
        ScopedPrompts guard(&scripted);
        PrintOptions options;
        options.copies = copies;
        QString error;
        QVERIFY2(ReportPrinting::print(pages(pageCount), options, nullptr, &error, &pdf.printer),
                 qPrintable(error));
        QVERIFY(scripted.shown.isEmpty()); // no dialog
        QCOMPARE(pdfPages(pdf.path), pageCount * std::max(1, copies));
    }

    void dialogCancelledPrintsNothing()
    {
        PdfPrinter pdf;
        testsupport::ScriptedPrompts scripted;
        scripted.dialogHandlers.push_back([](QDialog *) { return int(QDialog::Rejected); });
        ScopedPrompts guard(&scripted);
        PrintOptions options;
        options.showDialog = true;
        // Starts with a text so that the check below proves print() cleared it. Cancelling returns
        // false like a failure does, and only the empty error tells the caller that there is
        // nothing to report.
        QString error = QStringLiteral("x");
        QVERIFY(!ReportPrinting::print(pages(2), options, nullptr, &error, &pdf.printer));
        QVERIFY(error.isEmpty());
        // Looks for the file itself, since output that was started and then dropped could leave
        // one behind.
        QVERIFY(!QFile::exists(pdf.path));
        QVERIFY(scripted.unexpected.isEmpty());
    }

    void dialogAcceptedPrints()
    {
        PdfPrinter pdf;
        testsupport::ScriptedPrompts scripted;
        scripted.dialogHandlers.push_back([](QDialog *) { return int(QDialog::Accepted); });
        ScopedPrompts guard(&scripted);
        PrintOptions options;
        options.showDialog = true;
        QString error;
        QVERIFY2(ReportPrinting::print(pages(2), options, nullptr, &error, &pdf.printer),
                 qPrintable(error));
        QCOMPARE(pdfPages(pdf.path), 2);
    }

    void unknownPrinterIsRefused()
    {
        // On a machine without printers the name does not matter: print() has to refuse with some
        // message, and the check for the name below would not apply.
        if (!ReportPrinting::hasPrinters()) {
            QString error;
            QVERIFY(!ReportPrinting::print(pages(1), {}, nullptr, &error));
            QVERIFY(!error.isEmpty());
            return;
        }
        PrintOptions options;
        options.printerName = QStringLiteral("no such printer 42");
        QString error;
        QVERIFY(!ReportPrinting::print(pages(1), options, nullptr, &error));
        QVERIFY(error.contains(options.printerName));
    }

    void printerForFollowsTheCurrentPrinter_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("expected"); // "<default>": the system's default printer
        // The system's default printer differs between machines, so the table holds a marker that
        // is resolved when the results are compared.
        QTest::newRow("nothing chosen") << ""
                                        << ""
                                        << "<default>";
        QTest::newRow("chosen in the chooser") << "财务室 HP"
                                               << ""
                                               << "财务室 HP";
        // A name in the options outranks the current printer, which in turn outranks the system
        // default.
        QTest::newRow("named by the caller") << "财务室 HP"
                                             << "仓库针式"
                                             << "仓库针式";
    }
    void printerForFollowsTheCurrentPrinter()
    {
        QFETCH(QString, current);
        QFETCH(QString, named);
        QFETCH(QString, expected);
        ReportPrinting::setCurrentPrinter(current);
        PrintOptions options;
        options.printerName = named;
        const QString chosen = ReportPrinting::printerFor(options);
        // Cleared before the comparison, because a failed QCOMPARE returns at once and would leave
        // the printer set for the tests that follow.
        ReportPrinting::setCurrentPrinter(QString());
        QCOMPARE(chosen,
                 expected == u"<default>" ? ReportPrinting::defaultPrinterName() : expected);
    }

    // A print that names no printer goes to the current one; one that has gone is refused
    // by name rather than printed elsewhere.
    void currentPrinterThatIsGoneIsRefused()
    {
        ReportPrinting::setCurrentPrinter(QStringLiteral("no such printer 43"));
        QString error;
        const bool printed = ReportPrinting::print(pages(1), {}, nullptr, &error);
        // Reset ahead of the checks for the same reason: a failing one would skip it.
        ReportPrinting::setCurrentPrinter(QString());
        QVERIFY(!printed);
        // The reason given depends on the machine. With no printer installed at all, that is
        // reported in place of the missing name.
        QVERIFY(error.contains(ReportPrinting::hasPrinters() ? QStringLiteral("no such printer 43")
                                                             : QStringLiteral("没有安装打印机")));
    }

    // Whichever way a PDF is written (export, print to a PDF printer, the print dialog's
    // file) its text names the ideographs drawn, not the radicals that share their glyphs.
    void everyPdfNamesTheIdeographs_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("bold");
        // Every way is tried with two fonts, giving six rows, as the mapping from glyph to
        // character depends on the font embedded in the PDF.
        for (const char *way : {"export", "print", "print dialog"}) {
            QTest::addRow("%s, sans", way) << way << "Noto Sans CJK SC" << false;
            QTest::addRow("%s, serif bold", way) << way << "Noto Serif CJK SC" << true;
        }
    }
    void everyPdfNamesTheIdeographs()
    {
        QFETCH(QString, way);
        QFETCH(QString, family);
        QFETCH(bool, bold);
        const PreparedReport report = oneText(RadicalLookalikes, family, bold);
        PdfPrinter pdf;
        testsupport::ScriptedPrompts scripted;
        // Queued for all ways but needed only by the print dialog row, the only one that turns the
        // dialog on.
        scripted.dialogHandlers.push_back([](QDialog *) { return int(QDialog::Accepted); });
        ScopedPrompts guard(&scripted);
        QString error;
        if (way == u"export") {
            QVERIFY2(exports::toPdf(report, pdf.path, &error), qPrintable(error));
        } else {
            PrintOptions options;
            options.showDialog = way == u"print dialog";
            QVERIFY2(ReportPrinting::print(report, options, nullptr, &error, &pdf.printer),
                     qPrintable(error));
        }
        // Compared exactly: a folded comparison would hide a radical in place of 金.
        QCOMPARE(pdfText(pdf.path), RadicalLookalikes);
    }

    void emptyReportIsRefused()
    {
        QString error;
        // A report without pages fails with a message, unlike a cancelled dialog, so the user
        // learns why nothing came out.
        QVERIFY(!ReportPrinting::print(PreparedReport{}, {}, nullptr, &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_MAIN(TestReportPrint)
#include "tst_report_print.moc"
