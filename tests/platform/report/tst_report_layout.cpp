/*
 * Lays out small in-memory reports and checks the text, position and count of the items that land
 * on the pages. Most tests fill the template and bind a dataset under the name the data band uses,
 * then call prepare() and read the pages from prepared(), so template and data must be complete
 * before that call. Items carry the name of the object they came from, which is how the checks
 * find them. Two tests skip the page layout and call breakTextLines directly to check how text is
 * fitted into one cell. Positions and sizes are in millimetres.
 */
#include "platform/report/Report.h"
#include "platform/report/TextMeasure.h"

#include <QtTest>

using namespace platform;
using namespace platform::report;

namespace {

// Objects start at the left edge of their band unless a test moves them. Their height of 5 stays
// below the 6 mm of the usual row, so it is the band height alone that spaces the rows.
ReportObject textObject(const QString &name, const QString &text, double width = 40)
{
    ReportObject o;
    o.name = name;
    o.text = text;
    o.width = width;
    o.height = 5;
    return o;
}

Band band(BandType type, const QString &name, double height)
{
    Band b;
    b.type = type;
    b.name = name;
    b.height = height;
    return b;
}

// Page 100 mm high, margins 10 mm, page header and footer 10 mm each: 60 mm for rows of 6 mm,
// so exactly ten rows fill a page.
Report pagedReport(int rows, bool withHeader)
{
    Report r;
    // A reference into the report, so the bands appended through it are the ones prepare() lays
    // out.
    ReportTemplate &t = r.reportTemplate();
    t.page.width = 150;
    t.page.height = 100;
    Band ph = band(BandType::PageHeader, QStringLiteral("PageHeader1"), 10);
    ph.objects.append(textObject(QStringLiteral("PH"), QStringLiteral("表头")));
    t.bands.append(ph);
    if (withHeader) {
        Band h = band(BandType::Header, QStringLiteral("Header1"), 6);
        // The header finds its data band by name, so this must match the name given to the data
        // band below.
        h.dataBand = QStringLiteral("Data1");
        h.repeatOnNewPage = true;
        h.objects.append(textObject(QStringLiteral("H"), QStringLiteral("栏目")));
        t.bands.append(h);
    }
    Band d = band(BandType::Data, QStringLiteral("Data1"), 6);
    // The dataset name is the only tie between the band and its rows; the table bound at the end
    // of this function uses the same one.
    d.dataset = QStringLiteral("行");
    d.objects.append(textObject(QStringLiteral("Row"), QStringLiteral("[Line]")));
    t.bands.append(d);
    Band pf = band(BandType::PageFooter, QStringLiteral("PageFooter1"), 10);
    pf.objects.append(textObject(QStringLiteral("PF"), QStringLiteral("[Page]/[TotalPages]")));
    t.bands.append(pf);

    auto table = std::make_shared<TableDataSource>(QStringList{QStringLiteral("n")});
    // Field n runs from 1 to rows, the same numbers [Line] prints, so a test can filter on n and
    // compare the printed line numbers.
    for (int i = 0; i < rows; ++i)
        table->addRow({OleVariant(i + 1)});
    r.setDataset(ReportDataset(QStringLiteral("行"), table));
    return r;
}

// Texts come back in the order the layout placed the items, so comparing the list checks order as
// well as content. An object that was not printed gives an empty list.
QStringList textsOf(const PreparedPage &page, const QString &name)
{
    QStringList out;
    for (const PreparedItem &i : page.items)
        if (i.name == name)
            out << i.text;
    return out;
}

} // namespace

class TestReportLayout final : public QObject
{
    Q_OBJECT

private slots:
    void pageBreaks_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("rowsPerPage");
        // With no rows there is still one page, carrying the page header and footer.
        QTest::newRow("none") << 0 << QList<int>{0};
        QTest::newRow("one short") << 9 << QList<int>{9};
        // The edge case of the set: ten rows of 6 mm use up all 60 mm. Eleven rows must spill one
        // onto a second page, while ten must not leave an empty page behind.
        QTest::newRow("exactly a page") << 10 << QList<int>{10};
        QTest::newRow("one more") << 11 << QList<int>{10, 1};
        QTest::newRow("exactly two") << 20 << QList<int>{10, 10};
        QTest::newRow("two and one") << 21 << QList<int>{10, 10, 1};
    }
    void pageBreaks()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, rowsPerPage);
        Report r = pagedReport(rows, false);
        QVERIFY(r.prepare());
        const PreparedReport &p = r.prepared();
        // Checked before the loop because rowsPerPage is indexed by page number; a failed
        // comparison leaves the test here, before an index can run past the list.
        QCOMPARE(p.pages.size(), rowsPerPage.size());
        // Counts across pages on purpose: [Line] does not restart after a break. With 21 rows the
        // second page begins at 11 and the third holds only 21.
        int line = 0;
        for (int i = 0; i < p.pages.size(); ++i) {
            const PreparedPage &page = p.pages[i];
            const QStringList row = textsOf(page, QStringLiteral("Row"));
            QCOMPARE(row.size(), rowsPerPage[i]);
            for (const QString &n : row)
                QCOMPARE(n, QString::number(++line));
            QCOMPARE(textsOf(page, QStringLiteral("PH")), QStringList{QStringLiteral("表头")});
            // The total is already right on the first page: 21 rows give 1/3, 2/3 and 3/3. The
            // number of pages must therefore be settled before the footer texts are final.
            QCOMPARE(textsOf(page, QStringLiteral("PF")),
                     QStringList{QStringLiteral("%1/%2").arg(i + 1).arg(p.pages.size())});
            // Rows never run into the page footer, which sits on the bottom margin.
            for (const PreparedItem &item : page.items) {
                // The footer starts at 100 - 10 - 10 = 80. The full row height of 6 is added
                // instead of the item's own 5, since the whole band has to end above that line;
                // the small tolerance absorbs rounding from summing heights.
                if (item.name == u"Row")
                    QVERIFY(item.rect.top() + 6 <= 80 + 1e-6);
                if (item.name == u"PF")
                    QCOMPARE(item.rect.top(), 80.0);
            }
        }
        QVERIFY(p.errors.isEmpty());
    }

    void dataHeaderRepeatsOnEveryPage()
    {
        // Header 6 mm: nine rows fit under it on every page.
        Report r = pagedReport(19, true);
        QVERIFY(r.prepare());
        const PreparedReport &p = r.prepared();
        // The 60 mm body loses 6 mm to the header, and 54 / 6 leaves nine rows. Nineteen rows
        // therefore split into 9, 9 and 1.
        QCOMPARE(p.pages.size(), 3);
        for (const PreparedPage &page : p.pages) {
            QCOMPARE(textsOf(page, QStringLiteral("H")).size(), 1);
            // Both start values are impossible positions, so a page that lacks its header or its
            // rows fails the comparisons below instead of passing unnoticed.
            double headerTop = -1;
            double firstRowTop = 1e9;
            for (const PreparedItem &i : page.items) {
                if (i.name == u"H")
                    headerTop = i.rect.top();
                if (i.name == u"Row")
                    firstRowTop = std::min(firstRowTop, i.rect.top());
            }
            QCOMPARE(headerTop, 20.0); // right under the page header
            // The header starts at 10 mm margin plus 10 mm page header and is 6 mm high, so the
            // first row follows at 26 with no gap.
            QCOMPARE(firstRowTop, 26.0);
        }
        QCOMPARE(textsOf(p.pages[0], QStringLiteral("Row")).size(), 9);
        QCOMPARE(textsOf(p.pages[2], QStringLiteral("Row")), QStringList{QStringLiteral("19")});
    }

    void bandTallerThanAPageStillPrints()
    {
        Report r = pagedReport(2, false);
        // 200 mm can never fit in the 60 mm body, so moving the band to a new page does not help.
        // The layout has to place it anyway once it is on a fresh page, or it would break pages
        // forever.
        r.reportTemplate().findBand(QStringLiteral("Data1"))->height = 200;
        QVERIFY(r.prepare());
        QCOMPARE(r.prepared().pages.size(), 2); // one per row, no endless page run
    }

    // The minimum is a floor and not a limit: 12 lines with a minimum of 10 print all 12 and add
    // no blank ones. The blank numbers go on from the last real line, so 3 of 10 starts at 4.
    void blankLinesFillToTheMinimum_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<QStringList>("blank");
        QTest::newRow("3 of 10") << 3 << 10 << QStringList{"4", "5", "6", "7", "8", "9", "10"};
        QTest::newRow("10 of 10") << 10 << 10 << QStringList{};
        QTest::newRow("12 of 10") << 12 << 10 << QStringList{};
        QTest::newRow("none of 10")
            << 0 << 10 << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
        QTest::newRow("3 of 15") << 3 << 15 << QStringList{"4",  "5",  "6",  "7",  "8",  "9",
                                                           "10", "11", "12", "13", "14", "15"};
    }
    void blankLinesFillToTheMinimum()
    {
        QFETCH(int, lines);
        QFETCH(int, minimum);
        QFETCH(QStringList, blank);
        Report r;
        ReportTemplate &t = r.reportTemplate();
        Band d = band(BandType::Data, QStringLiteral("Lines"), 6);
        d.dataset = QStringLiteral("从表");
        d.objects.append(textObject(QStringLiteral("No"), QStringLiteral("[Line]")));
        // The expression uses the display name of the field. The table column is called spmc, and
        // the mapping spmc=商品名称 passed with the dataset connects the two.
        d.objects.append(textObject(QStringLiteral("Name"), QStringLiteral("[从表.商品名称]")));
        t.bands.append(d);
        Band b = band(BandType::Data, QStringLiteral("Blank"), 6);
        b.dataset = QStringLiteral("空行");
        b.objects.append(textObject(QStringLiteral("BlankNo"), QStringLiteral("[空行.序号]")));
        // Blank lines are an ordinary second data band with a dataset of its own. Bands print in
        // template order, so it has to stand between the real lines and the summary.
        t.bands.append(b);
        Band s = band(BandType::Summary, QStringLiteral("Summary1"), 6);
        s.objects.append(textObject(QStringLiteral("End"), QStringLiteral("完")));
        t.bands.append(s);

        auto table = std::make_shared<TableDataSource>(QStringList{QStringLiteral("spmc")});
        for (int i = 0; i < lines; ++i)
            table->addRow({OleVariant(QStringLiteral("商品%1").arg(i + 1))});
        r.setDataset(
            ReportDataset(QStringLiteral("从表"), table, {QStringLiteral("spmc=商品名称")}));
        r.setDataset(ReportDataset(QStringLiteral("空行"),
                                   TableDataSource::blankLines(lines, minimum),
                                   {QStringLiteral("xh=序号")}));
        QVERIFY(r.prepare());
        // An expression that cannot be evaluated may be reported here while prepare() still
        // succeeds, so both are checked, and the messages are shown on failure.
        QVERIFY2(r.prepared().errors.isEmpty(), qPrintable(r.prepared().errors.join(u'\n')));
        const PreparedPage &page = r.prepared().pages[0];
        QCOMPARE(textsOf(page, QStringLiteral("No")).size(), lines);
        QCOMPARE(textsOf(page, QStringLiteral("BlankNo")), blank);
        // Blank lines follow the lines directly, the summary follows the blank lines.
        double y = 10;
        for (const PreparedItem &i : page.items) {
            // Name shares its band with No and has the same top. Counting it too would advance y
            // twice for one row.
            if (i.name == u"Name")
                continue;
            QCOMPARE(i.rect.top(), y);
            y += 6;
        }
        QCOMPARE(textsOf(page, QStringLiteral("End")).size(), 1);
        // y has moved 6 mm for every printed band, so this recovers their number. For 3 of 10 it
        // ends at 76, and (76 - 10) / 6 = 11: three lines, seven blanks and the summary. Rounding
        // guards against a double just below the whole number.
        QCOMPARE(int(std::lround((y - 10) / 6)), std::max(lines, minimum) + 1);
    }

    // Items are stored row by row, and within a row in the order of the band's objects. Indexes 0
    // and 1 are thus the first row, 2 and 3 the long one, and 4 and 5 the last.
    void stretchGrowsTheBandAndItsCells()
    {
        Report r;
        ReportTemplate &t = r.reportTemplate();
        Band d = band(BandType::Data, QStringLiteral("Data1"), 6);
        d.dataset = QStringLiteral("行");
        ReportObject longText = textObject(QStringLiteral("Long"), QStringLiteral("[行.t]"), 20);
        longText.stretch = true;
        longText.height = 6;
        longText.borders = BorderAll;
        d.objects.append(longText);
        ReportObject other = textObject(QStringLiteral("Other"), QStringLiteral("x"), 20);
        // Placed right beside the first cell, with the same height and stretch, so that the two
        // form one table row whose lower edges must stay level.
        other.x = 20;
        other.height = 6;
        other.stretch = true;
        d.objects.append(other);
        t.bands.append(d);
        auto table = std::make_shared<TableDataSource>(QStringList{QStringLiteral("t")});
        table->addRow({OleVariant(QStringLiteral("短"))});
        table->addRow(
            {OleVariant(QStringLiteral("很长很长的一段中文文字需要换行显示在三行以上的位置"))});
        table->addRow({OleVariant(QStringLiteral("短"))});
        r.setDataset(ReportDataset(QStringLiteral("行"), table));
        QVERIFY(r.prepare());
        const QList<PreparedItem> &items = r.prepared().pages[0].items;
        QCOMPARE(items.size(), 6);
        QCOMPARE(items[0].rect.height(), 6.0);
        // The long text has 25 characters and a 20 mm cell takes no more than 12 of them on a
        // line, so at least three lines are needed.
        QVERIFY(items[2].lines.size() >= 3);
        const double grown = items[2].rect.height();
        QVERIFY(grown > 6.0 * 2);
        QCOMPARE(items[3].rect.height(), grown); // the neighbour cell keeps the row aligned
        // The next row has to start below the grown height and not below the designed 6 mm, or it
        // would be printed over the long text.
        QCOMPARE(items[4].rect.top(), items[2].rect.top() + grown);
        for (const QString &line : items[2].lines)
            QVERIFY(line.size() <= 12);
    }

    // A cell never cuts its text off: an amount that may not wrap shrinks to its width, a text
    // wrapping past a height that does not grow shrinks until its lines fit, a text that
    // fits keeps its font, and a stretched one grows instead.
    void textFitsItsCell_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<bool>("shrunk");
        const QString amount = QStringLiteral("9,999,999,999.99");
        const QString name = QStringLiteral("浙江省温岭市泽国镇明远五金机电设备经营部有限公司");
        QTest::newRow("amount fits")
            << QStringLiteral("1,234.50") << 24.0 << false << false << false;
        QTest::newRow("amount too wide") << amount << 20.0 << false << false << true;
        // Stretching adds height only. An amount that may not wrap is too wide either way, so it
        // shrinks even in a cell that can grow.
        QTest::newRow("amount too wide, stretched") << amount << 20.0 << false << true << true;
        QTest::newRow("name on one line") << name << 100.0 << true << false << false;
        QTest::newRow("name wraps in a fixed cell") << name << 40.0 << true << false << true;
        QTest::newRow("name wraps and grows") << name << 40.0 << true << true << false;
    }
    void textFitsItsCell()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(bool, wrap);
        QFETCH(bool, stretch);
        QFETCH(bool, shrunk);
        ReportObject o = textObject(QStringLiteral("Cell"), text, width);
        o.height = 6;
        o.wordWrap = wrap;
        o.stretch = stretch;
        PreparedItem item;
        item.text = text;
        breakTextLines(o, &item);
        // The size chosen is left in the item and the object keeps its own, so comparing the two
        // tells whether the text was shrunk.
        QCOMPARE(item.fontSize < o.fontSize, shrunk);
        const QFont font = TextMeasure::font(o.fontFamily, item.fontSize, o.bold, o.italic);
        // The line height must belong to the final font. One measured before shrinking would space
        // the lines too far apart and spoil the height check below.
        QCOMPARE(item.lineHeight, TextMeasure::lineHeight(font));
        // Joining the lines without a separator has to give the text back, which shows that
        // wrapping neither drops nor adds characters.
        QCOMPARE(item.lines.join(QString()), text);
        for (const QString &line : std::as_const(item.lines))
            QVERIFY2(TextMeasure::width(font, line) <= width - 2 * TextPaddingX + 0.01,
                     qPrintable(line));
        // A stretched cell may need more than its designed height, so only a fixed one has to hold
        // all its lines between the paddings.
        if (!stretch)
            QVERIFY(item.lines.size() * item.lineHeight <= o.height - 2 * TextPaddingY + 0.01);
    }

    void textTooLongEvenSmallStopsAtTheSmallestFont()
    {
        // 400 characters in a cell 10 mm wide and 5 mm high cannot fit at a readable size.
        // Shrinking stops at MinFontSize and the text is kept whole, even though it then overflows
        // the cell.
        ReportObject o = textObject(QStringLiteral("Cell"), QString(400, u'字'), 10);
        PreparedItem item;
        item.text = o.text;
        breakTextLines(o, &item);
        QCOMPARE(item.fontSize, MinFontSize);
        QCOMPARE(item.lines.join(QString()), o.text);
        // The designer shows the font being designed.
        breakTextLines(o, &item, TextFit::Keep);
        // The item still held MinFontSize from the first call, so the size has to be taken from
        // the object afresh and not from what the item contained.
        QCOMPARE(item.fontSize, o.fontSize);
    }

    void visibilityConditions()
    {
        Report r = pagedReport(4, false);
        Band *d = r.reportTemplate().findBand(QStringLiteral("Data1"));
        // The condition is tested for every row and hides the whole band, so the row with n = 2
        // takes its Row and Odd objects with it.
        d->visible = QStringLiteral("行.n <> 2");
        ReportObject odd = textObject(QStringLiteral("Odd"), QStringLiteral("odd"));
        odd.visible = QStringLiteral("行.n = 1 or 行.n = 3");
        d->objects.append(odd);
        QVERIFY(r.prepare());
        const PreparedPage &page = r.prepared().pages[0];
        // Line counts the rows of the data and not the bands printed, so the hidden second row
        // leaves a gap: 1, 3, 4 and not 1, 2, 3.
        QCOMPARE(textsOf(page, QStringLiteral("Row")), (QStringList{"1", "3", "4"}));
        QCOMPARE(textsOf(page, QStringLiteral("Odd")).size(), 2);
    }

    void footerSumsAndChart()
    {
        Report r;
        ReportTemplate &t = r.reportTemplate();
        Band d = band(BandType::Data, QStringLiteral("D"), 5);
        d.dataset = QStringLiteral("销售");
        t.bands.append(d);
        Band f = band(BandType::Footer, QStringLiteral("F"), 5);
        // Ties the footer to the data band by name, so it prints after the last row and the sum
        // covers both of them.
        f.dataBand = QStringLiteral("D");
        f.objects.append(textObject(QStringLiteral("Sum"), QStringLiteral("[SUM(销售.je)]")));
        t.bands.append(f);
        Band s = band(BandType::Summary, QStringLiteral("S"), 60);
        ReportObject chart;
        chart.type = ObjectType::Chart;
        chart.name = QStringLiteral("Chart1");
        chart.dataset = QStringLiteral("销售");
        chart.category = QStringLiteral("销售.m");
        chart.value = QStringLiteral("销售.je");
        chart.width = 100;
        chart.height = 50;
        s.objects.append(chart);
        t.bands.append(s);
        auto table = std::make_shared<TableDataSource>(
            QStringList{QStringLiteral("m"), QStringLiteral("je")},
            QList<QList<OleVariant>>{{QStringLiteral("一月"), Currency::fromInt(5)},
                                     {QStringLiteral("二月"), Currency::fromRaw(25000)}});
        r.setDataset(ReportDataset(QStringLiteral("销售"), table));
        QVERIFY(r.check().isEmpty());
        QVERIFY(r.prepare());
        const QList<PreparedItem> &items = r.prepared().pages[0].items;
        // The data band has no objects and therefore leaves no items. What remains is the sum in
        // the footer and the chart in the summary.
        QCOMPARE(items.size(), 2);
        // Raw currency counts ten-thousandths, so 25000 is 2.5 and the sum with 5 is 7.5, printed
        // without trailing zeros. The chart gets the same amounts as doubles, with one label and
        // one value per row.
        QCOMPARE(items[0].text, QStringLiteral("7.5"));
        QCOMPARE(items[1].labels, (QStringList{"一月", "二月"}));
        QCOMPARE(items[1].values, (QList<double>{5.0, 2.5}));
    }
};

// Measuring text with QFont needs a GUI application object, which this macro creates before the
// tests run.
QTEST_MAIN(TestReportLayout)
#include "tst_report_layout.moc"
