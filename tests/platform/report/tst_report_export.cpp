/*
 * Checks the report exporters by building small reports, preparing them, exporting the prepared
 * pages and reading the result back with independent readers. Helpers at the top build the reports
 * and parse what was written; the test slots below combine them. Data runs from template and
 * datasets through prepare() into r.prepared(), which the exporters take, so each test prepares
 * before it exports. The tests share one temporary directory and otherwise work on reports of
 * their own. External tools serve as judges for PDF text and for RTF page layout.
 */
#include "platform/prompts/Prompts.h"
#include "platform/report/PacketDataSource.h"
#include "platform/report/Report.h"
#include "platform/report/ReportExport.h"
#include "platform/xls/XlsReader.h"
#include "tests/support/OfficeConversion.h"
#include "tests/support/PdfWords.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <cctype>
#include <cmath>

using namespace platform;
using namespace platform::report;

namespace {

// Gives a bordered cell 6 mm high. y is not set here, so callers that need another row within the
// band set it afterwards, and those that want no frame clear borders.
ReportObject cell(const QString &name, double x, double w, const QString &text)
{
    ReportObject o;
    o.name = name;
    o.x = x;
    o.width = w;
    o.height = 6;
    o.text = text;
    o.borders = BorderAll;
    return o;
}

// A delivery note: title with the customer, lines, blank lines, total in capital figures.
Report deliveryNote(int lineCount)
{
    Report r;
    ReportTemplate &t = r.reportTemplate();
    Band title;
    title.type = BandType::ReportTitle;
    title.name = QStringLiteral("Title");
    title.height = 20;
    ReportObject caption = cell(QStringLiteral("Caption"), 0, 190, QStringLiteral("送货单"));
    caption.borders = 0;
    caption.fontSize = 16;
    caption.hAlign = HAlign::Center;
    title.objects.append(caption);
    title.objects.append(
        cell(QStringLiteral("Customer"), 0, 120, QStringLiteral("客户：[主表.客户名称]")));
    // Both title objects start at the same x, so the customer line is moved 10 mm down to stand
    // under the caption in the 20 mm band.
    title.objects.last().y = 10;
    t.bands.append(title);
    Band lines;
    lines.type = BandType::Data;
    lines.name = QStringLiteral("Lines");
    // Has to equal the name given to the matching ReportDataset below, as the name is what ties
    // the band to its rows. The field expressions use the same name.
    lines.dataset = QStringLiteral("从表");
    lines.objects = {cell(QStringLiteral("No"), 0, 15, QStringLiteral("[Line]")),
                     cell(QStringLiteral("Name"), 15, 100, QStringLiteral("[从表.商品名称]")),
                     cell(QStringLiteral("Amount"), 115, 40, QStringLiteral("[从表.金额]"))};
    // Applies to the Amount cell alone, the last one in the list. It changes the printed text
    // only: 100 prints as 100.00 while the XML export still carries 100.
    lines.objects.last().format = QStringLiteral("number:0.00");
    lines.objects.last().hAlign = HAlign::Right;
    t.bands.append(lines);
    Band blank;
    blank.type = BandType::Data;
    blank.name = QStringLiteral("Blank");
    blank.dataset = QStringLiteral("空行");
    // Only the number cell has text. The two empty cells carry on the columns of the Lines band,
    // with the same x and width, so the grid stays aligned.
    blank.objects = {cell(QStringLiteral("BlankNo"), 0, 15, QStringLiteral("[空行.序号]")),
                     cell(QStringLiteral("BlankName"), 15, 100, QString()),
                     cell(QStringLiteral("BlankAmount"), 115, 40, QString())};
    t.bands.append(blank);
    Band summary;
    summary.type = BandType::Summary;
    summary.name = QStringLiteral("Summary");
    summary.height = 8;
    // The second argument of SUM names the band to sum over, so renaming the Lines band means
    // changing both expressions here.
    summary.objects = {
        cell(QStringLiteral("Capital"), 0, 115,
             QStringLiteral("合计金额（大写）：[f数字转大写金额(SUM(从表.金额, Lines))]")),
        cell(QStringLiteral("Total"), 115, 40, QStringLiteral("[SUM(从表.金额, Lines)]"))};
    summary.objects.last().format = QStringLiteral("number:#,##0.00");
    t.bands.append(summary);

    auto master = std::make_shared<TableDataSource>(
        QStringList{QStringLiteral("khmc")},
        QList<QList<OleVariant>>{{QStringLiteral("杭州明远五金经营部")}});
    // Mappings read "source column=name in the template": the source has khmc, and the template
    // asks for 客户名称.
    r.setDataset(ReportDataset(QStringLiteral("主表"), master, {QStringLiteral("khmc=客户名称")}));
    auto detail = std::make_shared<TableDataSource>(
        QStringList{QStringLiteral("spmc"), QStringLiteral("je")});
    // Raw currency units are ten-thousandths, so line i costs 100.00 + i * 0.25. Three lines give
    // 100.00, 100.25 and 100.50.
    for (int i = 0; i < lineCount; ++i)
        detail->addRow({OleVariant(QStringLiteral("商品%1").arg(i + 1)),
                        OleVariant(Currency::fromRaw(1000000 + i * 2500))});
    r.setDataset(ReportDataset(QStringLiteral("从表"), detail,
                               {QStringLiteral("spmc=商品名称"), QStringLiteral("je=金额")}));
    // Fills the note up to ten numbered lines: with 3 detail lines the blank ones run from 4 to
    // 10, with 2 there are eight, from 3 to 10.
    r.setDataset(ReportDataset(QStringLiteral("空行"), TableDataSource::blankLines(lineCount, 10),
                               {QStringLiteral("xh=序号")}));
    r.registerFunction({QStringLiteral("f数字转大写金额"), QStringLiteral("Velmora函数"),
                        QStringLiteral("function f数字转大写金额(xx: extended): string;"),
                        QStringLiteral("数字到大写金额")});
    // The real capital-figures helper lives above this layer; a stub stands in for it.
    r.setFunctionHandler([](const QString &name, const QList<OleVariant> &args) -> OleVariant {
        // Knows a single sum, 300.75 (raw 3007500), which is what three lines add up to; any other
        // line count prints "?". Upper-casing makes the match independent of the case in which the
        // name arrives. value(0) gives a default variant if there are no arguments.
        if (name.toUpper() == QStringLiteral("F数字转大写金额") &&
            args.value(0).toCurrency() == Currency::fromRaw(3007500))
            return OleVariant(QStringLiteral("叁佰元零柒角伍分"));
        return OleVariant(QStringLiteral("?"));
    });
    return r;
}

// A table of `rows` lines over several pages: title, a header repeated on every page, a
// footer with the sum, and a page footer with the page number on both sides.
Report pagedTable(int rows)
{
    // Builds on the delivery note, so changes to its bands or to the object name Caption show up
    // here too. t refers into r, so the edits land in the report that is returned.
    Report r = deliveryNote(rows);
    ReportTemplate &t = r.reportTemplate();
    // RTF frames set their text at the top, so the caption gets a cell its font fills.
    t.findObject(QStringLiteral("Caption"))->height = 9;
    Band header;
    header.type = BandType::Header;
    header.name = QStringLiteral("LinesHeader");
    // Ties the header to its data band by name; it must follow any renaming of Lines.
    header.dataBand = QStringLiteral("Lines");
    header.repeatOnNewPage = true;
    header.objects = {cell(QStringLiteral("HNo"), 0, 15, QStringLiteral("序号")),
                      cell(QStringLiteral("HName"), 15, 100, QStringLiteral("商品名称")),
                      cell(QStringLiteral("HAmount"), 115, 40, QStringLiteral("金额"))};
    // Position 1 lies right after the title and before Lines, giving the order title, header,
    // lines, blank lines, summary.
    t.bands.insert(1, header);
    Band footer;
    footer.type = BandType::PageFooter;
    footer.name = QStringLiteral("PageFooter");
    footer.height = 8;
    footer.objects = {cell(QStringLiteral("Printed"), 0, 90, QStringLiteral("打印：管理员")),
                      cell(QStringLiteral("PageNo"), 100, 90,
                           QStringLiteral("第 [Page] 页 / 共 [TotalPages] 页"))};
    // cell() draws all borders, which the page footer does not want.
    for (ReportObject &o : footer.objects)
        o.borders = 0;
    footer.objects.last().hAlign = HAlign::Right;
    t.bands.append(footer);
    return r;
}

// The RTF's groups as the reader sees them: for each "\page", whether the group it stands
// in is a plain paragraph (no frame position or size), and the frames and drawings before it.
struct RtfPages
{
    // One entry for each "\page" found, in file order; true where the break's group is a plain
    // paragraph.
    QList<bool> plainBreaks;
    // Starts with one zero because the first page has no break before it. Each break appends
    // another, so n breaks leave n + 1 counts.
    QList<int> objectsPerPage{0};
};
// Scans the bytes once with a stack of open groups, each holding the control words met directly in
// it, not those of nested groups. Numeric parameters are passed over as ordinary characters, so
// "\posy1200" is recorded as "posy". Objects are counted when their group closes, breaks are
// judged where they stand.
RtfPages rtfPages(const QByteArray &rtf)
{
    RtfPages out;
    // The one set at the bottom stands for the level outside all groups, so groups.last() is valid
    // before the first brace. The list runs empty only on a closing brace without an opening one,
    // and that ends the scan.
    QList<QSet<QByteArray>> groups{{}};
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            groups.append(QSet<QByteArray>());
        } else if (c == '}') {
            const QSet<QByteArray> words = groups.takeLast();
            // Tested on closing, when all words of the group are known. A paragraph with a
            // vertical position is a frame, and "dpx" marks a drawing; both count towards the page
            // on which the group ends.
            if ((words.contains("pard") && words.contains("posy")) || words.contains("dpx"))
                ++out.objectsPerPage.last();
            if (groups.isEmpty())
                break;
        } else if (c == '\\' && i + 1 < rtf.size() && std::isalpha(uchar(rtf[i + 1]))) {
            qsizetype j = i + 1;
            while (j < rtf.size() && std::isalpha(uchar(rtf[j])))
                ++j;
            const QByteArray word = rtf.mid(i + 1, j - i - 1);
            groups.last().insert(word);
            // Looks at the words collected so far, so only those written ahead of the break in the
            // same group decide. A frame property among them makes the entry false.
            if (word == "page") {
                const QSet<QByteArray> &g = groups.last();
                out.plainBreaks.append(g.contains("pard") && g.contains("plain") &&
                                       !g.contains("posx") && !g.contains("posy") &&
                                       !g.contains("absw") && !g.contains("pvpg"));
                out.objectsPerPage.append(0);
            }
            // The loop's own ++i then lands on the first character after the word. With the
            // backslash at 10 and "page" in 11 to 14, j is 15 and i becomes 14.
            i = j - 1;
        } else if (c == '\\') {
            // Skipping the symbol keeps "\{" and "\}" from opening or closing a group on the
            // stack.
            ++i; // an escaped symbol
        }
    }
    return out;
}

// A data band over `dataset`, one row per value, each printed twice: in a wide cell and in a
// narrow one that wraps it.
void addValueBand(Report &r, const QString &dataset, const QList<OleVariant> &values,
                  const QString &format)
{
    Band rows;
    rows.type = BandType::Data;
    // Derived from the dataset name, so that two calls on one report give two differently named
    // bands.
    rows.name = dataset + QStringLiteral("Rows");
    rows.dataset = dataset;
    ReportObject wide = cell(QStringLiteral("Wide"), 0, 60, QStringLiteral("[%1.值]").arg(dataset));
    ReportObject narrow =
        cell(QStringLiteral("Narrow"), 60, 14, QStringLiteral("[%1.值]").arg(dataset));
    // At 14 mm the longer values do not fit on one line; stretch lets the cell grow to take the
    // wrapped text. The exporters should still see one value there.
    narrow.stretch = true;
    wide.format = narrow.format = format;
    rows.objects = {wide, narrow};
    r.reportTemplate().bands.append(rows);
    // A single source column v, which the mapping below offers to the template as 值.
    auto table = std::make_shared<TableDataSource>(QStringList{QStringLiteral("v")});
    for (const OleVariant &v : values)
        table->addRow({v});
    r.setDataset(ReportDataset(dataset, table, {QStringLiteral("v=值")}));
}

// Runs pdftotext and returns what it prints. On failure the returned text is a marker with the
// tool's error output: it contains none of the expected strings, so the caller's check fails and
// shows the reason.
QString pdfText(const QString &pdf)
{
    QProcess p;
    // The final "-" sends the text to standard output. -layout keeps the physical arrangement, so
    // text that stands side by side in a row stays on one line.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // waitForFinished() is also false if the program could not be started, so a missing tool ends
    // up here as well as a run over 30 seconds.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>")
            .arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Answers the save dialog with a fixed path and remembers what it was offered.
class SavePrompts final : public Prompts
{
public:
    // Left empty it stands for a cancelled dialog.
    QString answer;
    // The path proposed to the user: the directory, plus a file name if there was one to suggest.
    QString offered;
    int asked = 0;
    void message(QWidget *, MessageKind, const QString &, const QString &) override {}
    // The remaining overrides decline or return nothing; only the save dialog has an answer to
    // give.
    bool question(QWidget *, const QString &, const QString &) override { return false; }
    std::optional<QString> input(QWidget *, const QString &, const QString &, const QString &,
                                 bool) override
    {
        return std::nullopt;
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString saveFileName(QWidget *, const QString &, const QString &dir, const QString &) override
    {
        ++asked;
        offered = dir;
        return answer;
    }
    QString folderName(QWidget *, const QString &, const QString &) override { return {}; }
    int execDialog(QDialog *) override { return 0; }
};

// The cells of an Excel XML workbook's first sheet: numbers as doubles, texts as strings.
QList<QList<OleVariant>> readSpreadsheetXml(const QString &path)
{
    QFile f(path);
    QList<QList<OleVariant>> rows;
    // An unreadable file yields no rows, which the caller's row count check then catches.
    if (!f.open(QIODevice::ReadOnly))
        return rows;
    QXmlStreamReader xml(&f);
    // Attributes are looked up by namespace URI, so the prefix chosen in the file does not matter.
    const QString ss = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
    int row = 0;
    int column = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"Row") {
            // Index counts from 1 and the lists from 0. The reader relies on Row and Cell both
            // carrying an explicit Index; it does not count positions itself.
            row = xml.attributes().value(ss, QStringLiteral("Index")).toInt() - 1;
        } else if (xml.name() == u"Cell") {
            column = xml.attributes().value(ss, QStringLiteral("Index")).toInt() - 1;
        } else if (xml.name() == u"Data") {
            // Has to be read before readElementText(), which moves the reader on to the end tag,
            // where the attributes are gone.
            const bool number = xml.attributes().value(ss, QStringLiteral("Type")) == u"Number";
            const QString text = xml.readElementText();
            // Skipped rows and columns are filled with empty entries so that list positions stay
            // equal to sheet positions.
            while (rows.size() <= row)
                rows.append(QList<OleVariant>());
            while (rows[row].size() <= column)
                rows[row].append(OleVariant());
            bool ok = true;
            rows[row][column] = number ? OleVariant(text.toDouble(&ok)) : OleVariant(text);
            // Leaves a text where a number was declared. A test that wants a number then fails on
            // the kind of the value and shows the offending content.
            if (!ok)
                rows[row][column] = OleVariant(QStringLiteral("<not a number: %1>").arg(text));
        }
    }
    return rows;
}

} // namespace

// Each slot is one test. Since they share m_dir, the files they write need names of their own,
// above all where a test asserts that a file does not exist.
class TestReportExport final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this first and skips the tests if it fails, so none of them goes on without a
    // directory.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void pdfCarriesCapitalAmountAndChineseName()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QFAIL("pdftotext (poppler-utils) is not installed");
        // Three lines are needed here, as their sum of 300.75 is the one amount the stub turns
        // into capital figures.
        Report r = deliveryNote(3);
        // The template is checked before it is run; errors met while running it are collected in
        // prepared().errors, which is looked at separately.
        QVERIFY(r.check().isEmpty());
        QVERIFY(r.prepare());
        QVERIFY2(r.prepared().errors.isEmpty(), qPrintable(r.prepared().errors.join(u'\n')));
        const QString path = m_dir.filePath(QStringLiteral("note.pdf"));
        QString error;
        QVERIFY2(exports::toPdf(r.prepared(), path, &error), qPrintable(error));
        // 户, 金, 大 and 角 share their glyphs with radicals: the text layer must still name
        // the ideographs.
        const QString text = pdfText(path);
        QVERIFY2(text.contains(QStringLiteral("客户：杭州明远五金经营部")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("合计金额（大写）：叁佰元零柒角伍分")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("300.75")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("商品3")), qPrintable(text));
        // Blank lines 4..10 are numbered, nothing after them.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("\\b10\\b"))), qPrintable(text));
        QVERIFY(!text.contains(QRegularExpression(QStringLiteral("\\b11\\b"))));
    }

    // Text that no font size fits into its cell starts at the cell's top, where the reader
    // sees its beginning, rather than centred above and below the cell and cut at both ends.
    void overfullCellStartsAtItsTop()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        Report r;
        Band b;
        b.type = BandType::ReportTitle;
        b.name = QStringLiteral("Title");
        b.height = 30;
        // 301 characters in a cell of 12 by 6 mm. The first one differs from the rest, so the test
        // can tell whether the beginning of the text is what comes first.
        ReportObject o =
            cell(QStringLiteral("Full"), 20, 12, QStringLiteral("起") + QString(300, u'字'));
        // Leaves 10 mm of the band above the cell, room in which text centred on the cell would
        // stick out at the top.
        o.y = 10;
        b.objects.append(o);
        r.reportTemplate().bands.append(b);
        QVERIFY(r.prepare());
        const QString path = m_dir.filePath(QStringLiteral("overfull.pdf"));
        QVERIFY(exports::toPdf(r.prepared(), path, nullptr));
        QProcess p;
        // -bbox prints every word with its box instead of plain text; the pattern below takes yMin
        // and the first character of the first word.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QRegularExpressionMatch first =
            QRegularExpression(QStringLiteral("<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\"[^>]*>(.)"))
                .match(out);
        QVERIFY2(first.hasMatch(), qPrintable(out));
        QCOMPARE(first.captured(2), QStringLiteral("起"));
        // Points to millimetres, 72 points to 25.4 mm: a yMin of 56.69 becomes 20.0 mm, comparable
        // with the item's rect.
        const double topMm = first.captured(1).toDouble() * 25.4 / 72;
        const double cellTop = r.prepared().pages[0].items[0].rect.top();
        // Only a start above the cell fails; the 0.3 mm allow for the font's box reaching slightly
        // over the glyphs' line.
        QVERIFY2(topMm >= cellTop - 0.3, qPrintable(QString::number(topMm - cellTop)));
    }

    void spreadsheetXmlParsesBack()
    {
        Report r = deliveryNote(2);
        QVERIFY(r.prepare());
        const QString path = m_dir.filePath(QStringLiteral("note.xml"));
        QString error;
        QVERIFY2(exports::toSpreadsheetXml(r.prepared(), path, &error), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&f);
        const QString ss = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
        QMap<QPair<int, int>, QPair<QString, QString>> cells; // (row, column) -> (type, text)
        int row = 0;
        int column = 0;
        int worksheets = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"Worksheet")
                ++worksheets;
            if (xml.name() == u"Row") {
                row = xml.attributes().value(ss, QStringLiteral("Index")).toInt();
                column = 0;
            } else if (xml.name() == u"Cell") {
                column = xml.attributes().value(ss, QStringLiteral("Index")).toInt();
            } else if (xml.name() == u"Data") {
                // Copied into a string at once, because value() returns only a view and
                // readElementText() then moves the reader on.
                const QString type = xml.attributes().value(ss, QStringLiteral("Type")).toString();
                cells.insert({row, column}, {type, xml.readElementText()});
            }
        }
        // Malformed XML also ends the loop above, so without this check a truncated file would
        // pass for one with fewer cells.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(worksheets, 1);
        // Rows: caption, customer, 2 lines, 8 blank lines, summary.
        auto find = [&](const QString &text) {
            for (auto it = cells.begin(); it != cells.end(); ++it)
                if (it.value().second == text)
                    return it.key();
            return QPair<int, int>{-1, -1};
        };
        const auto name1 = find(QStringLiteral("商品1"));
        const auto amount1 = find(QStringLiteral("100")); // the value, not its printed form
        const auto name2 = find(QStringLiteral("商品2"));
        // Rules out the "not found" result first; otherwise two failed lookups would compare equal
        // below.
        QVERIFY(name1.first > 0);
        QCOMPARE(amount1.first, name1.first);
        QCOMPARE(name2.first, name1.first + 1);
        QCOMPARE(name2.second, name1.second);
        QCOMPARE(cells.value(amount1).first, QStringLiteral("Number"));
        QCOMPARE(cells.value(name1).first, QStringLiteral("String"));
        QCOMPARE(find(QStringLiteral("10")).first, name1.first + 9);
        QVERIFY(find(QStringLiteral("客户：杭州明远五金经营部")).first > 0);
    }

    void xlsHoldsTheSameGrid()
    {
        Report r = deliveryNote(2);
        QVERIFY(r.prepare());
        const QString path = m_dir.filePath(QStringLiteral("note.xls"));
        QString error;
        QVERIFY2(exports::toXls(r.prepared(), path, &error), qPrintable(error));
        xls::XlsReader reader;
        QVERIFY2(reader.open(path, &error), qPrintable(error));
        QList<QList<OleVariant>> rows;
        QVERIFY2(reader.readSheet(0, &rows, &error), qPrintable(error));
        // The expectation is the grid computed from the same prepared report, so the test follows
        // changes in layout without fixed coordinates.
        const exports::Grid grid = exports::toGrid(r.prepared());
        QCOMPARE(rows.size(), grid.rows);
        for (const exports::Cell &c : grid.cells) {
            // value() returns a default for a row or column that was not read back, so a missing
            // cell fails the comparison rather than the access.
            const OleVariant v = rows.value(c.row).value(c.column);
            // Bordered cells without text, such as the names of blank lines, have no content to
            // compare.
            if (c.text.isEmpty())
                continue;
            if (c.numeric())
                QCOMPARE(v.toDouble(), c.number.toDouble());
            else
                QCOMPARE(v.toString(), c.text);
        }
    }

    // A cell is a number when what it prints is one numeric value, whatever its size or
    // wrapping; a text stays the text it is, however much it looks like a number.
    void spreadsheetCellsKeepTheirKind_data()
    {
        // The value doubles as the extension of the file written.
        QTest::addColumn<QString>("format");
        QTest::newRow("xls") << "xls";
        QTest::newRow("Excel XML") << "xml";
    }
    void spreadsheetCellsKeepTheirKind()
    {
        QFETCH(QString, format);
        // Covers thousands separators, a sign, a value above the 32-bit range, a fraction below
        // one, and integer and floating types beside currency. The parse results are dereferenced
        // unchecked, so the literals must be valid amounts.
        const QList<OleVariant> amounts = {OleVariant(*Currency::parse(u"3703703.67")),
                                           OleVariant(*Currency::parse(u"1234567.89")),
                                           OleVariant(*Currency::parse(u"1000")),
                                           OleVariant(*Currency::parse(u"-1234.5")),
                                           OleVariant(*Currency::parse(u"9999999999.99")),
                                           OleVariant(*Currency::parse(u"0.5")),
                                           OleVariant(qint64(15)),
                                           OleVariant(2.25)};
        // Texts that a conversion to numbers would damage: "0015" would lose its zeros, "12.50"
        // its last digit and "1,234" its comma.
        const QList<OleVariant> codes = {
            OleVariant(QStringLiteral("0015")),  OleVariant(QStringLiteral("13800138000")),
            OleVariant(QStringLiteral("1,234")), OleVariant(QStringLiteral("12.50")),
            OleVariant(QStringLiteral("-7")),    OleVariant(QStringLiteral("SHD-001"))};
        Report r;
        // The amounts band comes first and the codes band second, and the row arithmetic below
        // depends on that order.
        addValueBand(r, QStringLiteral("金额表"), amounts, QStringLiteral("number:#,##0.00"));
        addValueBand(r, QStringLiteral("编码表"), codes, QString());
        QVERIFY(r.prepare());
        QVERIFY2(r.prepared().errors.isEmpty(), qPrintable(r.prepared().errors.join(u'\n')));
        const QString path = m_dir.filePath(QStringLiteral("values.") + format);
        QString error;
        QList<QList<OleVariant>> rows;
        if (format == u"xls") {
            QVERIFY2(exports::toXls(r.prepared(), path, &error), qPrintable(error));
            xls::XlsReader reader;
            QVERIFY2(reader.open(path, &error), qPrintable(error));
            QVERIFY2(reader.readSheet(0, &rows, &error), qPrintable(error));
        } else {
            QVERIFY2(exports::toSpreadsheetXml(r.prepared(), path, &error), qPrintable(error));
            rows = readSpreadsheetXml(path);
        }
        // 8 amounts and 6 codes make 14 rows. There is no title or header, so row i holds value i,
        // and a wrapped narrow cell must not add a row.
        QCOMPARE(rows.size(), amounts.size() + codes.size());
        for (int i = 0; i < rows.size(); ++i) {
            const bool amount = i < amounts.size();
            // Rows 0 to 7 are amounts; row 8 is codes[0], "0015".
            const OleVariant expected = amount ? amounts[i] : codes[i - amounts.size()];
            for (int column = 0; column < 2; ++column) {
                const OleVariant got = rows[i].value(column);
                const QString where = QStringLiteral("row %1, column %2: %3")
                                          .arg(i + 1)
                                          .arg(column + 1)
                                          .arg(got.displayText());
                if (amount) {
                    // Checked before the value, since a text such as "1,000.00" must not be
                    // accepted as a number.
                    QVERIFY2(!got.isString() && !got.isEmpty(), qPrintable(where));
                    QCOMPARE(got.toDouble(), expected.toDouble());
                } else {
                    QVERIFY2(got.isString(), qPrintable(where));
                    QCOMPARE(got.toString(), expected.toString());
                }
            }
        }
    }

    // Each page's break stands in a plain paragraph of its own after the page's frames, so a
    // reader keeps every frame on its page; given after the last frame (the page footer), it
    // made LibreOffice lift that frame to the page's top and the next page's table header above
    // its table.
    void rtfBreaksPagesBetweenThem()
    {
        Report r = pagedTable(60);
        QVERIFY(r.prepare());
        const int pages = int(r.prepared().pages.size());
        QVERIFY(pages >= 2);
        const QString path = m_dir.filePath(QStringLiteral("paged.rtf"));
        QString error;
        QVERIFY2(exports::toRtf(r.prepared(), path, &error), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const RtfPages parsed = rtfPages(f.readAll());
        // Breaks stand between pages, so n pages have n - 1 of them and none follows the last.
        // Comparing the whole list checks their number and their form together.
        QCOMPARE(parsed.plainBreaks, QList<bool>(pages - 1, true));
        QList<int> items;
        for (const PreparedPage &page : r.prepared().pages)
            items.append(int(page.items.size()));
        // Expects one frame or drawing for each prepared item, on the page where the item was
        // placed, with header and page footer included.
        QCOMPARE(parsed.objectsPerPage, items);
    }

    // LibreOffice's pages of the RTF against the PDF of the same report: every line of text on
    // the PDF's page stands at the same height on the same page of the converted document.
    void rtfPagesMatchThePdf()
    {
        TALLYVAN_SKIP_UNLESS_OFFICE_CONVERTS_DOCUMENTS();
        Report r = pagedTable(60);
        QVERIFY(r.prepare());
        QString error;
        const QString rtf = m_dir.filePath(QStringLiteral("paged-lo.rtf"));
        const QString pdf = m_dir.filePath(QStringLiteral("paged-own.pdf"));
        // Both files come from the same prepared pages, so differences in position stem from the
        // exporters or the conversion, not from the layout.
        QVERIFY2(exports::toRtf(r.prepared(), rtf, &error), qPrintable(error));
        QVERIFY2(exports::toPdf(r.prepared(), pdf, &error), qPrintable(error));
        const QString converted =
            testsupport::OfficeConversion::documents().toPdf(rtf, m_dir.path(), &error);
        QVERIFY2(!converted.isEmpty(), qPrintable(error));
        const auto own = testsupport::pdfWords(pdf);
        const auto office = testsupport::pdfWords(converted);
        QVERIFY(own && office);
        const auto ownPages = testsupport::pdfLines(*own);
        const auto officePages = testsupport::pdfLines(*office);
        // Must hold before the loop, which uses the index of one page list for the other.
        QCOMPARE(officePages.size(), ownPages.size());
        QVERIFY(ownPages.size() >= 2);
        // Well below the 6 mm height of a row, so a line cannot be matched with its neighbour
        // above or below.
        const double tolerance = 1.4; // millimetres
        for (int p = 0; p < ownPages.size(); ++p) {
            for (const testsupport::PdfLine &line : ownPages[p]) {
                bool found = false;
                // The characters must agree exactly and only the height has leeway; the search
                // stays within the same page, so a line that moved to another page is not found.
                for (const testsupport::PdfLine &other : officePages[p])
                    found = found || (std::abs(other.top - line.top) <= tolerance &&
                                      other.characters == line.characters);
                QVERIFY2(found, qPrintable(QStringLiteral("page %1, %2 mm: %3")
                                               .arg(p + 1)
                                               .arg(line.top, 0, 'f', 1)
                                               .arg(line.characters)));
            }
        }
    }

    void dataPacketsServeAsDatasets()
    {
        db::DataPacket packet;
        // The field is KHMC here and khmc in the mapping below, so the lookup has to ignore case.
        packet.fields = {{QStringLiteral("KHMC"), db::FieldType::String, 50, 0}};
        // The null in the second row must print as nothing, not as some word for null.
        packet.rows = {{OleVariant(QStringLiteral("客户甲"))}, {OleVariant::null()}};
        Report r;
        Band d;
        d.type = BandType::Data;
        d.name = QStringLiteral("D");
        d.dataset = QStringLiteral("主表");
        // The angle brackets are literal text around the field, so an empty value shows up as "<>"
        // and can be told from a missing item.
        d.objects.append(cell(QStringLiteral("C"), 0, 50, QStringLiteral("<[主表.客户名称]>")));
        r.reportTemplate().bands.append(d);
        r.setDataset(ReportDataset(QStringLiteral("主表"),
                                   std::make_shared<PacketDataSource>(packet),
                                   {QStringLiteral("khmc=客户名称")}));
        QVERIFY(r.check().isEmpty());
        QVERIFY(r.prepare());
        const QList<PreparedItem> &items = r.prepared().pages[0].items;
        // Two rows with one object each, so the null row still produces its item.
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].text, QStringLiteral("<客户甲>"));
        QCOMPARE(items[1].text, QStringLiteral("<>"));
    }

    void jpegWritesOnePerPage()
    {
        // 60 rows of 6 mm take 360 mm, and an A4 page is 297 mm high.
        Report r = deliveryNote(60); // more lines than one A4 page holds
        QVERIFY(r.prepare());
        const int pages = int(r.prepared().pages.size());
        QVERIFY(pages >= 2);
        QStringList written;
        QString error;
        // The last argument is the resolution in dots per inch; written receives the paths of the
        // images, which differ from the name passed in.
        QVERIFY2(exports::toJpeg(r.prepared(), m_dir.filePath(QStringLiteral("note.jpg")), &error,
                                 &written, 50),
                 qPrintable(error));
        QCOMPARE(written.size(), pages);
        // Pages are numbered from 1 behind the base name, so the last file carries the page count.
        QCOMPARE(QFileInfo(written.last()).fileName(), QStringLiteral("note_%1.jpg").arg(pages));
        QImage img(written.first());
        QVERIFY(!img.isNull());
        // 210 mm at 50 dpi are 413.4 pixels, rounded up to 414 so that the page's edge is not cut
        // off.
        QCOMPARE(img.width(), int(std::ceil(210 * 50 / 25.4)));
    }

    void htmlAndRtfHoldTheText()
    {
        Report r = deliveryNote(1);
        QVERIFY(r.prepare());
        QString error;
        const QString html = m_dir.filePath(QStringLiteral("note.html"));
        QVERIFY2(exports::toHtml(r.prepared(), html, &error), qPrintable(error));
        QFile h(html);
        QVERIFY(h.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(h.readAll());
        QVERIFY(page.contains(QStringLiteral("客户：杭州明远五金经营部")));
        QVERIFY(page.contains(QStringLiteral("width:210.00mm")));

        // Text and font names from the template cannot break out of the markup.
        Report hostile = deliveryNote(1);
        // Works on a second report, as r is still needed unchanged for the RTF part below.
        ReportObject *caption = hostile.reportTemplate().findObject(QStringLiteral("Caption"));
        caption->text = QStringLiteral("<script>alert(1)</script>");
        // The quotes try to end the attribute or the style value that holds the font name, a
        // different place in the markup from the caption's text.
        caption->fontFamily = QStringLiteral("x'\"><script>alert(2)</script>");
        QVERIFY(hostile.prepare());
        QVERIFY(exports::toHtml(hostile.prepared(), html, &error));
        QFile h2(html);
        QVERIFY(h2.open(QIODevice::ReadOnly));
        const QString escaped = QString::fromUtf8(h2.readAll());
        // Searches the whole page, so it covers the text and the font name at once; the next check
        // shows that the text was escaped rather than dropped.
        QVERIFY(!escaped.contains(QStringLiteral("<script")));
        QVERIFY(escaped.contains(QStringLiteral("&lt;script&gt;alert(1)")));

        const QString rtf = m_dir.filePath(QStringLiteral("note.rtf"));
        QVERIFY2(exports::toRtf(r.prepared(), rtf, &error), qPrintable(error));
        QFile f(rtf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("{\\rtf1"));
        // 杭 is U+676D = 26477
        QVERIFY(bytes.contains("\\u26477?"));
        int depth = 0;
        for (char c : bytes) {
            depth += c == '{' ? 1 : c == '}' ? -1 : 0;
            // Tested at every byte, as "}{" would end at 0 as well. Each brace counts, escaped or
            // not, so the note's texts must not contain any.
            QVERIFY(depth >= 0);
        }
        QCOMPARE(depth, 0);
    }

    void exportOffersThePresetName_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("offered");
        QTest::newRow("document number") << "SHD001"
                                         << "SHD001.pdf";
        // With no preset there is no name to propose, and the dialog gets the directory alone.
        QTest::newRow("empty") << ""
                               << "";
        // The preset is report data, so only its last path component may reach the proposed name;
        // directories in it must not steer where the dialog opens.
        QTest::newRow("path in the data") << "../../etc/passwd"
                                          << "passwd.pdf";
        // Each forbidden character becomes one underscore, including the one at the end: "A:B*C?"
        // gives "A_B_C_".
        QTest::newRow("forbidden characters") << "A:B*C?"
                                              << "A_B_C_.pdf";
    }
    void exportOffersThePresetName()
    {
        QFETCH(QString, preset);
        QFETCH(QString, offered);
        Report r = deliveryNote(1);
        QVERIFY(r.prepare());
        SavePrompts prompts;
        // The export is expected to add the format's extension itself, giving chosen.pdf.
        prompts.answer = m_dir.filePath(QStringLiteral("chosen")); // no extension typed
        // Declared after prompts, so it is destroyed first and never refers to an object that is
        // gone.
        ScopedPrompts guard(&prompts);
        QString error;
        QVERIFY2(exports::exportWithDialog(nullptr, ExportFormat::Pdf, r.prepared(), preset,
                                           m_dir.path(), &error),
                 qPrintable(error));
        QCOMPARE(prompts.asked, 1);
        // For the empty preset the offered path is the directory itself, whose last component is
        // then what fileName() returns.
        QCOMPARE(QFileInfo(prompts.offered).fileName(),
                 offered.isEmpty() ? QFileInfo(m_dir.path()).fileName() : offered);
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("chosen.pdf"))));
    }

    void exportCancelledWritesNothing()
    {
        Report r = deliveryNote(1);
        QVERIFY(r.prepare());
        // answer stays empty, which the export takes as a cancelled dialog.
        SavePrompts prompts;
        ScopedPrompts guard(&prompts);
        // Filled beforehand to prove that it gets cleared. Cancelling returns false like a failure
        // does, and the empty error is what tells the two apart.
        QString error = QStringLiteral("x");
        QVERIFY(!exports::exportWithDialog(nullptr, ExportFormat::Html, r.prepared(),
                                           QStringLiteral("SHD001"), m_dir.path(), &error));
        QVERIFY(error.isEmpty());
        // Looks for the name that would have been proposed, so no other test may write SHD001.html
        // into the shared directory.
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("SHD001.html"))));
    }

    void unwritablePathIsReported()
    {
        Report r = deliveryNote(1);
        QVERIFY(r.prepare());
        for (ExportFormat f :
             {ExportFormat::Xls, ExportFormat::Pdf, ExportFormat::Jpeg, ExportFormat::Html,
              ExportFormat::Rtf, ExportFormat::SpreadsheetXml}) {
            // Fresh for each format, so a message left by one exporter cannot stand in for the
            // next one's.
            QString error;
            QVERIFY(!exports::toFile(f, r.prepared(),
                                     QStringLiteral("/nonexistent/dir/x.") + exports::extension(f),
                                     &error));
            QVERIFY2(!error.isEmpty(), qPrintable(exports::extension(f)));
        }
    }

private:
    // Removed with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
};

// Supplies main(). The class with Q_OBJECT is defined in a .cpp, so the generated moc file has to
// be included after it.
QTEST_MAIN(TestReportExport)
#include "tst_report_export.moc"
