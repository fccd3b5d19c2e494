/*
 * Checks the data grid at three levels: the text formatting of single values, the model with its
 * footer sums, and the complete widget with its frozen columns, header clicks and export to xls.
 * Tests of sums and colours use DataGridModel directly and need no window, while those that click
 * or compare positions show the grid and wait until it is exposed. A packet supplies the rows and
 * GridColumn entries pick fields from it by name, so columns and data can be set in either order.
 * Exported files are read back with XlsReader, or converted by an office program.
 */
#include "platform/grid/DataGrid.h"
#include "platform/grid/DisplayFormat.h"
#include "platform/xls/XlsReader.h"
#include "tests/support/OfficeConversion.h"

#include <QDir>
#include <QHeaderView>

#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <limits>

using platform::Currency;
using platform::OleVariant;
using platform::db::DataPacket;
using platform::db::FieldDef;
using platform::db::FieldType;
using namespace platform::grid;

// Both types are columns of the displayFormats table, and QTest passes such cells through Qt's
// meta-type system.
Q_DECLARE_METATYPE(OleVariant)
Q_DECLARE_METATYPE(FieldType)

namespace {

// UTC keeps the dates independent of the zone of the machine that runs the tests.
QDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s), QTimeZone::utc());
}

// Fields: id (integer), mc (string), sl (numeric 18,4), je (numeric 18,4), rq (date), ok (string).
DataPacket samplePacket(int rows)
{
    DataPacket p;
    p.fields = {{u"id"_qs, FieldType::Integer, 0, 0},  {u"mc"_qs, FieldType::String, 40, 0},
                {u"sl"_qs, FieldType::Numeric, 18, 4}, {u"je"_qs, FieldType::Numeric, 18, 4},
                {u"rq"_qs, FieldType::Date, 0, 0},     {u"ok"_qs, FieldType::String, 1, 0}};
    for (int r = 0; r < rows; ++r) {
        // Row r has id r + 1 and a quantity of raw 1, that is 0.0001. The amount is 0.3333 except
        // where r % 3 is 2, which gives a null, so three rows hold two amounts. The day runs from
        // 1 to 28 and is valid for any number of rows. The last field alternates between 0 and 1,
        // starting with 0.
        p.rows.append({OleVariant(r + 1), OleVariant(QStringLiteral("商品%1").arg(r + 1)),
                       OleVariant(Currency::fromRaw(1)),
                       r % 3 == 2 ? OleVariant::null() : OleVariant(Currency::fromRaw(3333)),
                       OleVariant(at(2026, 1, 1 + r % 28)),
                       OleVariant(r % 2 ? QStringLiteral("1") : QStringLiteral("0"))});
    }
    return p;
}

void addSampleColumns(DataGrid &grid)
{
    // Appends one column per field and may be called repeatedly: four calls give 24 columns, with
    // the same fields shown several times. Only the column ok is drawn as a check box.
    const QStringList fields{u"id"_qs, u"mc"_qs, u"sl"_qs, u"je"_qs, u"rq"_qs, u"ok"_qs};
    for (const QString &f : fields) {
        GridColumn c;
        c.fieldName = f;
        c.title = f.toUpper();
        c.width = 90;
        c.checkBox = f == u"ok";
        grid.addColumn(c);
    }
}

} // namespace

class TestDataGrid final : public QObject
{
    Q_OBJECT

private slots:
    void displayFormats_data();
    void displayFormats();
    void footerSumsAreExact();
    void footerKinds();
    void checkBoxesAndRowColours();
    void titleClicksReportTheColumn();
    void rowSignals();
    void sortMarks_data();
    void sortMarks();
    void footersStayAlignedWithColumns_data();
    void footersStayAlignedWithColumns();
    void frozenColumnsStayWhileScrolling();
    void rowChangesUpdateSums();
    void sumsThatCannotBeMadeStayEmpty();
    void userLayoutSurvivesReload();
    void exportWritesTypedCells();
    void exportContinuesOnFurtherSheets();
    void exportOpensInLibreOffice();

private:
    QTemporaryDir m_dir;
};

void TestDataGrid::displayFormats_data()
{
    QTest::addColumn<OleVariant>("value");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    // Raw 123450 is 12.3450, exactly halfway between two results. Rounding half to even would give
    // 12.34; the grid must give 12.35.
    QTest::newRow("two decimals round half away")
        << OleVariant(Currency::fromRaw(123450)) << FieldType::Numeric << u"0.00"_qs << u"12.35"_qs;
    QTest::newRow("negative rounds away from zero")
        << OleVariant(Currency::fromRaw(-123450)) << FieldType::Numeric << u"0.00"_qs
        << u"-12.35"_qs;
    // Without a format the amount keeps just the decimals it needs: raw 125000 is 12.5000 and
    // shows as 12.5.
    QTest::newRow("numeric without format")
        << OleVariant(Currency::fromRaw(125000)) << FieldType::Numeric << QString() << u"12.5"_qs;
    // Again a tie, 12.5 without decimals. Half to even would give 12, so 13 confirms the rounding
    // away from zero.
    QTest::newRow("no decimals") << OleVariant(Currency::fromRaw(125000)) << FieldType::Numeric
                                 << u"0."_qs << u"13"_qs;
    QTest::newRow("integer with decimals")
        << OleVariant(5) << FieldType::Integer << u"0.00"_qs << u"5.00"_qs;
    QTest::newRow("double with decimals")
        << OleVariant(2.5) << FieldType::Double << u"0.000"_qs << u"2.500"_qs;
    QTest::newRow("date") << OleVariant(at(2026, 3, 4)) << FieldType::Date << u"yyyy-mm-dd"_qs
                          << u"2026-03-04"_qs;
    QTest::newRow("date and time") << OleVariant(at(2026, 3, 4, 5, 6, 7)) << FieldType::Timestamp
                                   << u"yyyy-mm-dd hh:nn:ss"_qs << u"2026-03-04 05:06:07"_qs;
    // In these formats mm means the month, except after hours, where it means minutes. The value
    // has month 3 and minute 6, so 05:06 shows which one was taken, while 05:03 would be the
    // month.
    QTest::newRow("minutes after hours") << OleVariant(at(2026, 3, 4, 5, 6, 7))
                                         << FieldType::Timestamp << u"hh:mm"_qs << u"05:06"_qs;
    QTest::newRow("timestamp without format")
        << OleVariant(at(2026, 3, 4, 5, 6, 7)) << FieldType::Timestamp << QString()
        << u"2026-03-04 05:06:07"_qs;
    QTest::newRow("null") << OleVariant::null() << FieldType::Numeric << u"0.00"_qs << QString();
    // A number format on a text field is ignored and the text passes through unchanged.
    QTest::newRow("text") << OleVariant(u"送货单"_qs) << FieldType::String << u"0.00"_qs
                          << u"送货单"_qs;
}

void TestDataGrid::displayFormats()
{
    QFETCH(OleVariant, value);
    QFETCH(FieldType, type);
    QFETCH(QString, format);
    QFETCH(QString, text);
    QCOMPARE(formatValue(value, type, format), text);
}

void TestDataGrid::footerSumsAreExact()
{
    // 0.0001 added 100,000 times and 0.3333 on two rows of three: a double sum drifts,
    // the footer must not.
    DataGridModel model;
    model.setDataPacket(samplePacket(100000));
    for (const QString &f : {u"id"_qs, u"sl"_qs, u"je"_qs}) {
        GridColumn c;
        c.fieldName = f;
        model.addColumn(c);
    }
    model.setFooterRowCount(1);
    model.setFooter(0, 1, {FooterKind::Sum, {}, Qt::AlignRight});
    model.setFooter(0, 2, {FooterKind::Sum, {}, Qt::AlignRight});
    model.setFooter(0, 0, {FooterKind::Sum, {}, Qt::AlignRight});
    // Setting a footer of kind Sum is not enough. Until setSumListActive turns the sums on, the
    // footer text stays empty.
    QCOMPARE(model.footerText(0, 1), QString()); // sums not yet active
    model.setSumListActive(true);
    QCOMPARE(model.columnSum(1), OleVariant(Currency::fromInt(10)));
    // Of 100,000 rows 33,333 have a null amount, which the sum skips. The other 66,667 give 3333 *
    // 66667 = 222201111 raw, or 22220.1111.
    QCOMPARE(model.columnSum(2), OleVariant(Currency::fromRaw(3333LL * 66667)));
    // The sum of 1 to 100000 is 100000 * 100001 / 2 = 5000050000, beyond 32 bits, so integer
    // columns need a 64-bit total.
    QCOMPARE(model.columnSum(0), OleVariant(5000050000LL));
    QCOMPARE(model.footerText(0, 1), u"10"_qs);
    QCOMPARE(model.footerText(0, 2), u"22220.1111"_qs);
    // The format is set for JE while the field is je: names match without regard to case. It
    // changes the footer's text only, as the sum keeps its four decimals.
    model.setDisplayFormat(u"JE"_qs, u"0.00"_qs);
    QCOMPARE(model.footerText(0, 2), u"22220.11"_qs);
}

void TestDataGrid::footerKinds()
{
    DataGrid grid;
    grid.setDataPacket(samplePacket(4));
    addSampleColumns(grid);
    grid.setFooterRowCount(2);
    grid.setFooter(0, 1, {FooterKind::StaticText, u"合计"_qs, Qt::AlignCenter});
    grid.setFooter(0, 3, {FooterKind::Sum, {}, Qt::AlignRight});
    grid.setFooter(1, 1, {FooterKind::Sum, {}, Qt::AlignRight}); // a text field has no sum
    grid.setSumListActive(true);
    QCOMPARE(grid.footerText(0, 1), u"合计"_qs);
    // Of the four rows the third has a null amount, so the sum is 3 * 0.3333.
    QCOMPARE(grid.footerText(0, 3), u"0.9999"_qs);
    QCOMPARE(grid.footerText(1, 1), QString());
    // A cell without a footer definition and a row beyond the footer's two rows both give empty
    // text instead of failing.
    QCOMPARE(grid.footerText(0, 0), QString());
    QCOMPARE(grid.footerText(5, 0), QString());
    // The grid is never shown in this test, so isVisible would be false in any case. isVisibleTo
    // asks whether the bar would appear if the grid did.
    QVERIFY(grid.footerBar()->isVisibleTo(&grid));
    grid.setFooterRowCount(0);
    QVERIFY(!grid.footerBar()->isVisibleTo(&grid));
}

void TestDataGrid::checkBoxesAndRowColours()
{
    DataGridModel model;
    DataPacket p;
    p.fields = {{u"ok"_qs, FieldType::String, 1, 0}, {u"b"_qs, FieldType::Boolean, 0, 0}};
    // The text column covers the possible states: 1 is checked, 0 is unchecked, and anything else,
    // a null included, is shown as partially checked, so an unknown value does not pass for a no.
    p.rows = {{OleVariant(u"1"_qs), OleVariant(true)},
              {OleVariant(u"0"_qs), OleVariant(false)},
              {OleVariant(u"x"_qs), OleVariant::null()},
              {OleVariant::null(), OleVariant(true)}};
    model.setDataPacket(p);
    GridColumn ok;
    ok.fieldName = u"OK"_qs;
    ok.checkBox = true;
    model.addColumn(ok);
    GridColumn b = ok;
    b.fieldName = u"b"_qs;
    model.addColumn(b);
    auto state = [&](int r, int c) { return model.index(r, c).data(Qt::CheckStateRole); };
    QCOMPARE(state(0, 0), QVariant(Qt::Checked));
    QCOMPARE(state(1, 0), QVariant(Qt::Unchecked));
    QCOMPARE(state(2, 0), QVariant(Qt::PartiallyChecked));
    QCOMPARE(state(3, 0), QVariant(Qt::PartiallyChecked));
    QCOMPARE(state(0, 1), QVariant(Qt::Checked));
    QCOMPARE(state(1, 1), QVariant(Qt::Unchecked));
    // A check box cell returns no display text; otherwise the raw 1 or 0 would be drawn beside the
    // box.
    QCOMPARE(model.index(0, 0).data(Qt::DisplayRole), QVariant());
    // The colour depends on the row alone: even rows are white, odd rows light grey.
    QCOMPARE(model.index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 255));
    QCOMPARE(model.index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xF9, 0xF9, 0xF9));
    QCOMPARE(model.index(2, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 255));
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
}

void TestDataGrid::titleClicksReportTheColumn()
{
    DataGrid grid;
    grid.setDataPacket(samplePacket(3));
    addSampleColumns(grid);
    grid.setFrozenColumnCount(1);
    grid.resize(500, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy spy(&grid, &DataGrid::titleClicked);
    QHeaderView *header = grid.view()->horizontalHeader();
    // Column 0 is frozen and lies in a view of its own on top of the main one, so it has its own
    // header to click. Both headers must report through the same signal with the column's index.
    // The click lands ten pixels inside the section, clear of the edge where a drag would resize
    // it.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 10, header->height() / 2));
    QHeaderView *frozenHeader = grid.frozenView()->horizontalHeader();
    QTest::mouseClick(frozenHeader->viewport(), Qt::LeftButton, {},
                      QPoint(10, header->height() / 2));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toInt(), 2);
    QCOMPARE(spy.at(1).at(0).toInt(), 0);
    grid.setColumnTitle(2, u"SL↓"_qs);
    QCOMPARE(header->model()->headerData(2, Qt::Horizontal).toString(), u"SL↓"_qs);
}

void TestDataGrid::sortMarks_data()
{
    QTest::addColumn<QString>("title");
    // The mark travels as an int because the enum is not registered as a meta-type here; the test
    // casts it back.
    QTest::addColumn<int>("mark");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ascending is the down arrow")
        << u"金额"_qs << int(SortMark::Ascending) << u"金额↓"_qs;
    QTest::newRow("descending is the up arrow")
        << u"金额"_qs << int(SortMark::Descending) << u"金额↑"_qs;
    QTest::newRow("old mark replaced") << u"金额↓"_qs << int(SortMark::Descending) << u"金额↑"_qs;
    QTest::newRow("marks anywhere removed") << u"↑金↓额↑"_qs << int(SortMark::None) << u"金额"_qs;
}

void TestDataGrid::sortMarks()
{
    QFETCH(QString, title);
    QFETCH(int, mark);
    QFETCH(QString, expected);
    DataGrid grid;
    grid.addColumn({u"je"_qs, title});
    grid.addColumn({u"sl"_qs, u"数量↓"_qs});
    // Arrows already in the title are removed before the new one is appended, so repeated sorting
    // cannot pile them up. No packet is needed, since titles belong to the columns.
    grid.setSortMark(0, SortMark(mark));
    QCOMPARE(grid.columnTitle(0), expected);
    QCOMPARE(grid.view()->model()->headerData(0, Qt::Horizontal).toString(), expected);
    grid.clearSortMarks();
    // Column 1 got its arrow through its title, not through setSortMark, and clearSortMarks
    // removes it all the same.
    QCOMPARE(grid.columnTitle(1), u"数量"_qs);
    QVERIFY(!grid.columnTitle(0).contains(u'↑') && !grid.columnTitle(0).contains(u'↓'));
}

void TestDataGrid::rowSignals()
{
    DataGrid grid;
    addSampleColumns(grid);
    grid.setDataPacket(samplePacket(30));
    grid.resize(500, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // The spies are created after the data is loaded and the window shown, so signals caused by
    // loading are not counted. The two expected moves are the jump to row 4 and the Down key to
    // row 5.
    QSignalSpy moved(&grid, &DataGrid::currentRowChanged);
    QSignalSpy enter(&grid, &DataGrid::enterPressed);
    QSignalSpy twice(&grid, &DataGrid::rowDoubleClicked);
    grid.setCurrentRow(4);
    QCOMPARE(grid.currentRow(), 4);
    QTest::keyClick(grid.view(), Qt::Key_Down);
    QCOMPARE(grid.currentRow(), 5);
    QCOMPARE(moved.count(), 2);
    QCOMPARE(moved.last().at(0).toInt(), 5);
    QTest::keyClick(grid.view(), Qt::Key_Return);
    QCOMPARE(enter.count(), 1);
    QCOMPARE(enter.first().at(0).toInt(), 5);
    const QRect cell = grid.view()->visualRect(grid.model()->index(2, 1));
    // The plain press and release come first, as with a real double click, so the cell has already
    // been pressed and made current when the double click arrives.
    QTest::mousePress(grid.view()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseRelease(grid.view()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid.view()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(twice.count(), 1);
    QCOMPARE(twice.first().at(0).toInt(), 2);
    grid.setCurrentRow(99); // beyond the rows: stays
    QCOMPARE(grid.currentRow(), 2);
}

void TestDataGrid::footersStayAlignedWithColumns_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("as shown") << u"none"_qs;
    QTest::newRow("scrolled to the right end") << u"scroll"_qs;
    QTest::newRow("scrolled by the grid's own bar") << u"ownBar"_qs;
    QTest::newRow("column widened") << u"resize"_qs;
    QTest::newRow("column moved") << u"move"_qs;
    QTest::newRow("window narrowed") << u"narrow"_qs;
    QTest::newRow("frozen column widened") << u"resizeFrozen"_qs;
}

void TestDataGrid::footersStayAlignedWithColumns()
{
    QFETCH(QString, action);
    DataGrid grid;
    DataPacket p = samplePacket(50);
    grid.setDataPacket(p);
    // At 90 pixels each the 24 columns need 2160 pixels, far more than the 640 of the window, so
    // there is something to scroll.
    for (int i = 0; i < 4; ++i)
        addSampleColumns(grid); // 24 columns, wider than the window
    grid.setFrozenColumnCount(2);
    grid.setFooterRowCount(1);
    for (int c = 0; c < grid.columnCount(); ++c)
        grid.setFooter(0, c, {FooterKind::StaticText, QString::number(c), Qt::AlignRight});
    grid.resize(640, 360);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QHeaderView *header = grid.view()->horizontalHeader();
    if (action == u"scroll") {
        grid.view()->horizontalScrollBar()->setValue(grid.view()->horizontalScrollBar()->maximum());
    } else if (action == u"ownBar") {
        QVERIFY(grid.horizontalScrollBar()->isVisible());
        // The view's own scroll bar and the grid's bar below the footer must stay in step, with
        // the same range and the same value after either is moved.
        QCOMPARE(grid.horizontalScrollBar()->maximum(),
                 grid.view()->horizontalScrollBar()->maximum());
        grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum() / 2);
        QCOMPARE(grid.view()->horizontalScrollBar()->value(),
                 grid.horizontalScrollBar()->maximum() / 2);
    } else if (action == u"resize") {
        header->resizeSection(3, 200);
    } else if (action == u"move") {
        // Moves column 4 to the first place after the two frozen columns, then scrolls, so that
        // the visual order and the scroll offset both enter the footer positions.
        header->moveSection(header->visualIndex(4), 2);
        grid.view()->horizontalScrollBar()->setValue(150);
    } else if (action == u"narrow") {
        grid.resize(420, 300);
    } else if (action == u"resizeFrozen") {
        grid.frozenView()->horizontalHeader()->resizeSection(1, 160);
    }
    // Lets posted layout and resize events run before positions are read.
    QCoreApplication::processEvents();
    int compared = 0;
    for (int c = 0; c < grid.columnCount(); ++c) {
        const QRect title = grid.titleRect(c);
        const QRect foot = grid.footerCellRect(0, c);
        // An empty rectangle stands for a column that is out of sight. Title and footer have to
        // agree on that too, and such columns are then skipped.
        QCOMPARE(foot.isEmpty(), title.isEmpty());
        if (title.isEmpty())
            continue;
        ++compared;
        QVERIFY2(foot.left() == title.left() && foot.width() == title.width(),
                 qPrintable(QStringLiteral("column %1: title %2+%3, footer %4+%5")
                                .arg(c)
                                .arg(title.left())
                                .arg(title.width())
                                .arg(foot.left())
                                .arg(foot.width())));
        // Right under the rows, above the scroll bar.
        QCOMPARE(foot.top(), grid.view()->geometry().bottom() + 1);
        // QRect::bottom() is the last pixel row inside the rectangle, so strictly less than the
        // bar's top means that the two do not overlap.
        QVERIFY(foot.bottom() < grid.horizontalScrollBar()->geometry().top());
    }
    // Guards against a run in which all rectangles are empty and the loop compares nothing.
    QVERIFY(compared >= 3);
    if (action == u"resizeFrozen")
        QCOMPARE(grid.currentWidth(1), 160);
}

void TestDataGrid::frozenColumnsStayWhileScrolling()
{
    DataGrid grid;
    grid.setDataPacket(samplePacket(200));
    for (int i = 0; i < 4; ++i)
        addSampleColumns(grid);
    GridColumn hidden;
    hidden.fieldName = u"id"_qs;
    hidden.visible = false;
    // Starts over from the 24 columns added above: the hidden column becomes column 0, followed by
    // 24 visible ones.
    grid.clearColumns();
    grid.addColumn(hidden);
    for (int i = 0; i < 4; ++i)
        addSampleColumns(grid);
    grid.setFrozenColumnCount(2);
    grid.resize(600, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QVERIFY(grid.frozenView()->isVisible());
    // The hidden column does not count: columns 1 and 2 are locked.
    QVERIFY(grid.frozenView()->isColumnHidden(0));
    QVERIFY(!grid.frozenView()->isColumnHidden(1));
    QVERIFY(!grid.frozenView()->isColumnHidden(2));
    QVERIFY(grid.frozenView()->isColumnHidden(3));
    const QRect before1 = grid.titleRect(1);
    const QRect before2 = grid.titleRect(2);
    // Column 5 lies in the scrolling part. Its position serves as proof that the view really
    // moved, without which unchanged frozen columns would mean nothing.
    const int scroll0 = grid.titleRect(5).left();
    grid.view()->horizontalScrollBar()->setValue(grid.view()->horizontalScrollBar()->maximum());
    grid.view()->verticalScrollBar()->setValue(grid.view()->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    QCOMPARE(grid.titleRect(1), before1);
    QCOMPARE(grid.titleRect(2), before2);
    QVERIFY(grid.titleRect(5).isEmpty() || grid.titleRect(5).left() != scroll0);
    // The frozen view has to follow vertical scrolling, or its cells would stand beside the wrong
    // rows.
    QCOMPARE(grid.frozenView()->verticalScrollBar()->value(),
             grid.view()->verticalScrollBar()->value());
    grid.setFrozenColumnCount(0);
    QVERIFY(!grid.frozenView()->isVisible());
}

void TestDataGrid::rowChangesUpdateSums()
{
    DataGridModel model;
    model.setDataPacket(samplePacket(3)); // je: 0.3333, 0.3333, null
    GridColumn je;
    je.fieldName = u"je"_qs;
    model.addColumn(je);
    model.setFooterRowCount(1);
    model.setFooter(0, 0, {FooterKind::Sum, {}, Qt::AlignRight});
    model.setSumListActive(true);
    QCOMPARE(model.footerText(0, 0), u"0.6666"_qs);
    // A copy, so changing it does not touch the model. Index 3 is the position of je in the
    // packet's fields; the model shows it as its only column, number 0.
    QList<OleVariant> row = model.dataPacket().rows.at(0);
    row[3] = OleVariant(Currency::fromRaw(10000));
    model.appendRow(row);
    QCOMPARE(model.footerText(0, 0), u"1.6666"_qs);
    // Removing the first row takes 0.3333 off: 1.6666 becomes 1.3333, from 0.3333, null and
    // 1.0000.
    model.removeRowAt(0);
    QCOMPARE(model.footerText(0, 0), u"1.3333"_qs);
    row[3] = OleVariant::null();
    // After the removal the appended row has index 2. Replacing its 1.0000 with a null leaves
    // 0.3333.
    model.setRowValues(2, row);
    QCOMPARE(model.footerText(0, 0), u"0.3333"_qs);
    QCOMPARE(model.rowCount(), 3);
}

void TestDataGrid::sumsThatCannotBeMadeStayEmpty()
{
    // A total beyond the money range, and a packet whose values do not fit their
    // field types (or whose rows are short), give an empty sum, not a wrong one.
    DataPacket p;
    p.fields = {{u"je"_qs, FieldType::Numeric, 18, 4},
                {u"n"_qs, FieldType::Integer, 0, 0},
                {u"x"_qs, FieldType::Integer, 0, 0}};
    // One such amount still fits in 64 bits, but two of them do not, so the addition has to detect
    // the overflow before it wraps to a negative total.
    const Currency big = Currency::fromRaw(std::numeric_limits<qint64>::max() - 1);
    p.rows = {{OleVariant(big), OleVariant(u"abc"_qs), OleVariant(1)},
              {OleVariant(big), OleVariant(2)}};
    DataGridModel model;
    model.setDataPacket(p);
    for (const QString &f : {u"je"_qs, u"n"_qs, u"x"_qs}) {
        GridColumn c;
        c.fieldName = f;
        model.addColumn(c);
    }
    model.setFooterRowCount(1);
    for (int c = 0; c < 3; ++c)
        model.setFooter(0, c, {FooterKind::Sum, {}, Qt::AlignRight});
    model.setSumListActive(true);
    QCOMPARE(model.columnSum(0), OleVariant::null());
    QCOMPARE(model.footerText(0, 0), QString());
    // One text that is not a number empties the whole sum; the valid 2 in the other row is not
    // shown as if it were the total.
    QCOMPARE(model.columnSum(1), OleVariant::null());
    // The second row has two values for three fields. The absent value counts like a null: the sum
    // is the 1 of the first row, and the cell shows nothing.
    QCOMPARE(model.columnSum(2), OleVariant(1LL));
    QCOMPARE(model.index(1, 2).data().toString(), QString());
}

void TestDataGrid::userLayoutSurvivesReload()
{
    DataGrid grid;
    addSampleColumns(grid);
    grid.setDataPacket(samplePacket(10));
    grid.setFrozenColumnCount(1);
    QHeaderView *header = grid.view()->horizontalHeader();
    // Makes column 3 the first on screen, so the visual order is 3, 0, 1, 2, 4, 5 while the column
    // numbers stay as they are.
    header->moveSection(header->visualIndex(3), 0);
    header->resizeSection(1, 123);
    grid.setDataPacket(samplePacket(20)); // the next page
    QCOMPARE(grid.columnAtVisual(0), 3);
    QCOMPARE(grid.columnAtVisual(1), 0);
    QCOMPARE(grid.view()->columnWidth(1), 123);
    QCOMPARE(grid.currentWidth(1), 123);
    // Freezing goes by position on screen, not by column number: with one frozen column it is now
    // column 3 that is locked.
    QVERIFY(!grid.frozenView()->isColumnHidden(3)); // the column now first on screen
    QVERIFY(grid.frozenView()->isColumnHidden(0));
    QCOMPARE(grid.model()->rowCount(), 20);
}

void TestDataGrid::exportWritesTypedCells()
{
    DataGrid grid;
    grid.setDataPacket(samplePacket(5));
    addSampleColumns(grid);
    GridColumn hidden;
    hidden.fieldName = u"mc"_qs;
    hidden.title = u"HIDDEN"_qs;
    hidden.visible = false;
    grid.addColumn(hidden);
    grid.model()->setDisplayFormat(u"je"_qs, u"0.00"_qs);
    grid.model()->setDisplayFormat(u"rq"_qs, u"yyyy-mm-dd"_qs);
    // This arrow is part of the caption and must reach the sheet, unlike the marks set by
    // setSortMark below.
    grid.setColumnTitle(1, u"名称↓"_qs);
    grid.setFooterRowCount(1);
    grid.setFooter(0, 1, {FooterKind::StaticText, u"合计"_qs, Qt::AlignCenter});
    grid.setFooter(0, 3, {FooterKind::Sum, {}, Qt::AlignRight});
    grid.setSumListActive(true);
    QHeaderView *header = grid.view()->horizontalHeader();
    header->moveSection(header->visualIndex(3), 0); // je first on screen
    // The header shows the sort marks; the sheet's title row holds the captions alone.
    grid.setSortMark(0, SortMark::Descending);
    grid.setSortMark(3, SortMark::Ascending);
    QCOMPARE(grid.columnTitle(0), u"ID↑"_qs);
    QCOMPARE(grid.view()->model()->headerData(3, Qt::Horizontal).toString(), u"JE↓"_qs);

    const QString path = m_dir.filePath(u"grid.xls"_qs);
    QString error;
    QVERIFY2(grid.exportToXls(path, &error), qPrintable(error));
    platform::xls::XlsReader reader;
    QVERIFY2(reader.open(path, &error), qPrintable(error));
    QList<QList<OleVariant>> rows;
    QVERIFY2(reader.readSheet(0, &rows, &error), qPrintable(error));
    // One title row, five data rows and one footer row.
    QCOMPARE(rows.size(), 7);
    // The sheet follows the order on screen, with je first, and leaves out the hidden column.
    QCOMPARE(rows.at(0),
             (QList<OleVariant>{OleVariant(u"JE"_qs), OleVariant(u"ID"_qs), OleVariant(u"名称↓"_qs),
                                OleVariant(u"SL"_qs), OleVariant(u"RQ"_qs), OleVariant(u"OK"_qs)}));
    // Amounts are written as numbers in full: 0.3333, although the column displays two decimals.
    QCOMPARE(rows.at(1), (QList<OleVariant>{OleVariant(0.3333), OleVariant(1LL),
                                            OleVariant(u"商品1"_qs), OleVariant(0.0001),
                                            OleVariant(at(2026, 1, 1)), OleVariant(u"0"_qs)}));
    QCOMPARE(rows.at(3).at(0), OleVariant::null()); // a NULL amount stays empty
    // Four of the five amounts are not null, and 4 * 0.3333 is 1.3332. The footer cells move with
    // their columns, so the sum stands in the first cell and the static text in the third.
    QCOMPARE(rows.at(6).at(0), OleVariant(1.3332));
    QCOMPARE(rows.at(6).at(2), OleVariant(u"合计"_qs));
}

void TestDataGrid::exportContinuesOnFurtherSheets()
{
    DataGrid grid;
    DataPacket p;
    p.fields = {{u"n"_qs, FieldType::Integer, 0, 0}};
    // An xls sheet holds at most 65536 rows, so 70,000 values cannot fit on one.
    for (int r = 0; r < 70000; ++r)
        p.rows.append({OleVariant(r)});
    grid.setDataPacket(p);
    GridColumn n;
    n.fieldName = u"n"_qs;
    n.title = u"序号"_qs;
    grid.addColumn(n);
    const QString path = m_dir.filePath(u"long.xls"_qs);
    QString error;
    QVERIFY2(grid.exportToXls(path, &error), qPrintable(error));
    platform::xls::XlsReader reader;
    QVERIFY2(reader.open(path, &error), qPrintable(error));
    QCOMPARE(reader.sheetNames(), (QStringList{u"Sheet1"_qs, u"Sheet2"_qs}));
    QList<QList<OleVariant>> first;
    QList<QList<OleVariant>> second;
    QVERIFY(reader.readSheet(0, &first, &error));
    QVERIFY(reader.readSheet(1, &second, &error));
    QCOMPARE(first.size(), 65536);
    // The title takes one row, which leaves 65535 for data: values 0 to 65534. The second sheet
    // repeats the title and goes on with 65535, so nothing is lost or doubled at the break.
    QCOMPARE(first.last().at(0), OleVariant(65534LL));
    QCOMPARE(second.first().at(0), OleVariant(u"序号"_qs));
    QCOMPARE(second.at(1).at(0), OleVariant(65535LL));
    QCOMPARE(second.size(), 1 + 70000 - 65535);
}

void TestDataGrid::exportOpensInLibreOffice()
{
    // The conversion needs an office program; where none can convert, the test is skipped and does
    // not fail.
    TALLYVAN_SKIP_UNLESS_OFFICE_CONVERTS();
    DataGrid grid;
    grid.setDataPacket(samplePacket(3));
    addSampleColumns(grid);
    grid.model()->setDisplayFormat(u"je"_qs, u"0.00"_qs);
    grid.model()->setDisplayFormat(u"rq"_qs, u"yyyy-mm-dd"_qs);
    grid.setFooterRowCount(1);
    grid.setFooter(0, 0, {FooterKind::StaticText, u"合计"_qs, Qt::AlignCenter});
    grid.setFooter(0, 3, {FooterKind::Sum, {}, Qt::AlignRight});
    grid.setSumListActive(true);
    const QString path = m_dir.filePath(u"office.xls"_qs);
    QString error;
    QVERIFY2(grid.exportToXls(path, &error), qPrintable(error));

    QString conversionError;
    // An empty list signals a failed conversion, with the reason in the last argument.
    const QStringList lines =
        testsupport::OfficeConversion::spreadsheets().toCsv(path, m_dir.path(), &conversionError);
    QVERIFY2(!lines.isEmpty(), qPrintable(conversionError));
    // Amounts with the column's two decimals as numbers; dates with their format.
    QCOMPARE(lines, (QStringList{u"ID,MC,SL,JE,RQ,OK"_qs, u"1,商品1,0.0001,0.33,2026-01-01,0"_qs,
                                 u"2,商品2,0.0001,0.33,2026-01-02,1"_qs,
                                 u"3,商品3,0.0001,,2026-01-03,0"_qs, u"合计,,,0.67,,"_qs}));
}

// QTEST_MAIN creates a full application object, which widgets need; the guiless variant would not
// do here.
QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
