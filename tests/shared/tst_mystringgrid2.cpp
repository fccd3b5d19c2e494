/*
 * Checks a string grid on two levels. The tests up to the drawn text positions drive a bare
 * TMyStringGrid2Model and need no window; the later ones build a real TMyStringGrid2 and measure
 * its rectangles, editors, header sections and painted pixels. In the model tests load writes a
 * table into the model and dump reads it back, so one comparison covers the whole grid,
 * neighbouring cells included. Cells are addressed column first and row second, while a Table is
 * indexed row first. Each test builds its own model or grid, so nothing carries over from one to
 * the next.
 */
#include "shared/MyStringGrid2.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using platform::Currency;

namespace {

// Rows as lists of cells, row 0 the captions.
using Table = QList<QStringList>;

// The length of the first row becomes the column count, so t needs at least one row and no later
// row should be longer than the first.
void load(TMyStringGrid2Model &m, const Table &t)
{
    // The size is set before the text, so that each SetCells below addresses a cell that exists.
    m.SetRowCount(int(t.size()));
    m.SetColCount(int(t.first().size()));
    for (int r = 0; r < t.size(); ++r) {
        for (int c = 0; c < t[r].size(); ++c)
            m.SetCells(c, r, t[r][c]);
    }
}

// Reads through Cells and not DisplayText, so an empty serial comes back empty instead of as the
// row number that is drawn for it.
Table dump(const TMyStringGrid2Model &m)
{
    Table t;
    for (int r = 0; r < m.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < m.ColCount(); ++c)
            row << m.Cells(c, r);
        t << row;
    }
    return t;
}

// Column 0 is the serial column and has no caption here. By position 商品名称 is column 1, 数量 column 2
// and 备注 column 3, which the tests rely on when they check a write by caption with Cells(2, 1) or
// Cells(3, 1).
const QStringList kCaptions{QString(), QStringLiteral("商品名称"), QStringLiteral("数量"),
                            QStringLiteral("备注")};

} // namespace

// QTest runs the private slots in the order declared. A slot ending in _data is not a test of its
// own: it fills the table for the slot of the same name, which then runs once per row and fetches
// the columns by name, so names and types must agree in both.
class TestMyStringGrid2 final : public QObject
{
    Q_OBJECT

private slots:
    void rowOperations_data();
    void rowOperations();
    void freeRowSearch_data();
    void freeRowSearch();
    void currencyCells_data();
    void currencyCells();
    void currencyIsWrittenInPlainForm();
    void unknownCaptionReadsEmptyAndWritesNothing();
    void alignmentsFollowTheColumns();
    void drawnTextAndPosition_data();
    void drawnTextAndPosition();
    void hitTests_data();
    void hitTests();
    void scrolledOutCellsHaveNoRectangle();
    void editorStylesAndEvents();
    void draggedWidthsReachTheModel();
    void editingCanBeSwitchedOff();
    void cellTextIsDrawnOnceWhereItBelongs_data();
    void cellTextIsDrawnOnceWhereItBelongs();
    void serialCaptionIsDrawnInTheCorner_data();
    void serialCaptionIsDrawnInTheCorner();
};

// Each row gives the complete table expected after the operation, so damage to an untouched row
// shows as well. DelContent and TrimContent take no argument; their 0 is only a filler.
void TestMyStringGrid2::rowOperations_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("arg");
    QTest::addColumn<Table>("expected");
    // Rows 0..4; row 0 captions, column 0 serials (row 2 has its own serial text).
    const QStringList h{QStringLiteral("#"), QStringLiteral("A"), QStringLiteral("B")};
    // The blanks around b1 and before a2 matter to TrimContent alone; the other operations must
    // carry them through unchanged.
    const QStringList r1{QString(), QStringLiteral("a1"), QStringLiteral(" b1 ")};
    const QStringList r2{QStringLiteral("x"), QStringLiteral(" a2"), QStringLiteral("b2")};
    const QStringList r3{QString(), QStringLiteral("a3"), QStringLiteral("b3")};
    const QStringList r4{QString(), QStringLiteral("a4"), QString()};
    // The cleared forms of the rows: e1 for those with an empty serial, e2 for r2, whose "x" has
    // to survive.
    const QStringList e1{QString(), QString(), QString()};
    const QStringList e2{QStringLiteral("x"), QString(), QString()};

    // The whole row goes, serial text included: "x" disappears with row 2 and the count falls from
    // 5 to 4.
    QTest::newRow("DelRow 2 moves 3 and 4 up") << "DelRow" << 2 << Table{h, r1, r3, r4};
    QTest::newRow("DelRow last only drops the count") << "DelRow" << 4 << Table{h, r1, r2, r3};
    // The caption row can't be deleted, and 5 is the first index past the last row, 4.
    QTest::newRow("DelRow 0 does nothing") << "DelRow" << 0 << Table{h, r1, r2, r3, r4};
    QTest::newRow("DelRow beyond does nothing") << "DelRow" << 5 << Table{h, r1, r2, r3, r4};
    QTest::newRow("DelRowContent keeps serial")
        << "DelRowContent" << 2 << Table{h, r1, e2, r3, r4};
    QTest::newRow("DelRowContent 0 leaves captions")
        << "DelRowContent" << 0 << Table{h, r1, r2, r3, r4};
    QTest::newRow("DelRowContent beyond") << "DelRowContent" << 9 << Table{h, r1, r2, r3, r4};
    // Clears the text but keeps the rows: the count stays 5, and the captions and the serial "x"
    // remain.
    QTest::newRow("DelContent") << "DelContent" << 0 << Table{h, e1, e2, e1, e1};
    QTest::newRow("TrimContent") << "TrimContent" << 0
                                 << Table{h,
                                          {QString(), QStringLiteral("a1"), QStringLiteral("b1")},
                                          {QStringLiteral("x"), QStringLiteral("a2"),
                                           QStringLiteral("b2")},
                                          r3,
                                          r4};
    // New rows come after the last one and are empty in every column, serial included.
    QTest::newRow("AppendRows 2") << "AppendRows" << 2 << Table{h, r1, r2, r3, r4, e1, e1};
    QTest::newRow("AppendRows 0") << "AppendRows" << 0 << Table{h, r1, r2, r3, r4};
}

void TestMyStringGrid2::rowOperations()
{
    QFETCH(QString, op);
    QFETCH(int, arg);
    QFETCH(Table, expected);
    TMyStringGrid2Model m;
    // Must stay the same table as h, r1 to r4 in rowOperations_data, since the expected results
    // are built from those.
    load(m, Table{{QStringLiteral("#"), QStringLiteral("A"), QStringLiteral("B")},
                  {QString(), QStringLiteral("a1"), QStringLiteral(" b1 ")},
                  {QStringLiteral("x"), QStringLiteral(" a2"), QStringLiteral("b2")},
                  {QString(), QStringLiteral("a3"), QStringLiteral("b3")},
                  {QString(), QStringLiteral("a4"), QString()}});
    // The names must match the op column exactly; any other text runs nothing and leaves the table
    // as loaded.
    if (op == u"DelRow")
        m.DelRow(arg);
    else if (op == u"DelRowContent")
        m.DelRowContent(arg);
    else if (op == u"DelContent")
        m.DelContent();
    else if (op == u"TrimContent")
        m.TrimContent();
    else if (op == u"AppendRows")
        m.AppendRows(arg);
    // QString compares null and empty text as equal, so QString() in an expected row matches
    // either.
    QCOMPARE(dump(m), expected);
}

// rowCount is the count after the search, because the search itself may add a row.
void TestMyStringGrid2::freeRowSearch_data()
{
    QTest::addColumn<Table>("rows");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("rowCount");
    const QString s = QStringLiteral("螺丝");
    // A name of blanks only counts as free, whatever the other cells hold: row 2 is returned
    // despite its serial 7 and quantity 5, and the count stays 4.
    QTest::newRow("blank name in row 2 though other cells hold text")
        << Table{kCaptions,
                 {QString(), s, u"1"_qs, QString()},
                 {u"7"_qs, u"  "_qs, u"5"_qs, u"r"_qs},
                 {QString(), s, QString(), QString()}}
        << QStringList{QStringLiteral("商品名称")} << 2 << 4;
    // Rows 1 and 2 both have a name, so row 3 is added and returned, and the count goes from 3 to
    // 4.
    QTest::newRow("every row filled appends one")
        << Table{kCaptions,
                 {QString(), s, QString(), QString()},
                 {QString(), s, QString(), QString()}}
        << QStringList{QStringLiteral("商品名称")} << 3 << 4;
    // Row 1 has a quantity, so it is passed over. Row 2 qualifies although its remark holds "x",
    // as only the named fields are looked at.
    QTest::newRow("two fields must both be blank")
        << Table{kCaptions,
                 {QString(), QString(), u"1"_qs, QString()},
                 {QString(), QString(), QString(), u"x"_qs}}
        << QStringList{QStringLiteral("商品名称"), QStringLiteral("数量")} << 2 << 3;
    QTest::newRow("captions compared without case")
        << Table{{QString(), u"Name"_qs}, {QString(), u"a"_qs}, {QString(), QString()}}
        << QStringList{u"NAME"_qs} << 2 << 3;
}

void TestMyStringGrid2::freeRowSearch()
{
    QFETCH(Table, rows);
    QFETCH(QStringList, fields);
    QFETCH(int, expected);
    QFETCH(int, rowCount);
    TMyStringGrid2Model m;
    load(m, rows);
    // The search has to run before the row count is read, or an appended row would be missed.
    QCOMPARE(m.GetCanInputContentRow(fields), expected);
    QCOMPARE(m.RowCount(), rowCount);
}

// raw counts ten-thousandths: 12.5 is 125000 and -0.0001 is -1, the smallest step below zero.
void TestMyStringGrid2::currencyCells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<qint64>("raw");
    QTest::newRow("12.5") << u"12.5"_qs << true << qint64(125000);
    // In the rows where isNumber is false, raw is a filler and takes no part in the comparison.
    QTest::newRow("empty gives default") << QString() << false << qint64(0);
    QTest::newRow("text gives default") << u"abc"_qs << false << qint64(0);
    QTest::newRow("blanks around") << u" 3 "_qs << true << qint64(30000);
    // A general floating-point reader would take this as 1000; here it gives the default, just as
    // a decimal comma does.
    QTest::newRow("exponent refused") << u"1e3"_qs << false << qint64(0);
    QTest::newRow("negative four decimals") << u"-0.0001"_qs << true << qint64(-1);
    QTest::newRow("comma refused") << u"1,5"_qs << false << qint64(0);
}

void TestMyStringGrid2::currencyCells()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(qint64, raw);
    TMyStringGrid2Model m;
    load(m, Table{kCaptions, {QString(), QString(), text, QString()}});
    // 777 differs from every raw value in the table, 0 included, so a returned default can't pass
    // for a number that was read.
    const Currency def = Currency::fromRaw(777);
    QCOMPARE(m.GetCellValue(QStringLiteral("数量"), 1, def),
             isNumber ? Currency::fromRaw(raw) : def);
    if (isNumber) {
        // Writing the value back gives its plain form, which reads the same.
        m.SetCellValue(QStringLiteral("备注"), 1, Currency::fromRaw(raw));
        // With def as the fallback, a written form that can't be read back would return 777 and
        // fail. For " 3 " the path is 30000, written as "3", read as 30000 again.
        QCOMPARE(m.GetCellValue(QStringLiteral("备注"), 1, def), Currency::fromRaw(raw));
    }
}

// The plain form drops trailing zeros and an idle decimal point, uses no thousands separator, and
// writes zero as "0" and not as empty text.
void TestMyStringGrid2::currencyIsWrittenInPlainForm()
{
    TMyStringGrid2Model m;
    load(m, Table{kCaptions, {QString(), QString(), QString(), QString()}});
    const QList<QPair<qint64, QString>> cases{{125000, u"12.5"_qs},
                                              {30000, u"3"_qs},
                                              {-1, u"-0.0001"_qs},
                                              {0, u"0"_qs},
                                              {-123456789, u"-12345.6789"_qs}};
    // All cases write to the same cell, so each also shows that the previous text is replaced
    // completely.
    for (const auto &[raw, text] : cases) {
        m.SetCellValue(QStringLiteral("备注"), 1, Currency::fromRaw(raw));
        QCOMPARE(m.Cells(3, 1), text);
    }
}

// 单价 is not among kCaptions. Reading by it gives empty text or the caller's default, and writing
// by it must neither add a column nor touch another one.
void TestMyStringGrid2::unknownCaptionReadsEmptyAndWritesNothing()
{
    TMyStringGrid2Model m;
    load(m, Table{kCaptions, {u"1"_qs, u"a"_qs, u"2"_qs, u"r"_qs}});
    const Table before = dump(m);
    QCOMPARE(m.GetCellValue(QStringLiteral("单价"), 1), QString());
    QCOMPARE(m.GetCellValue(QStringLiteral("单价"), 1, Currency::fromInt(7)),
             Currency::fromInt(7));
    m.SetCellValue(QStringLiteral("单价"), 1, QStringLiteral("x"));
    m.SetCellValue(QStringLiteral("单价"), 1, Currency::fromInt(1));
    // Here the caption is known but the row is not: the model has rows 0 and 1 only, and must not
    // grow to take the text.
    m.SetCellValue(QStringLiteral("数量"), 5, QStringLiteral("beyond"));
    QCOMPARE(dump(m), before);
    QCOMPARE(m.GetCellValue(QStringLiteral("数量"), 9), QString());
    // A valid write at the end shows that the calls above were ignored for their caption or row,
    // and not because SetCellValue does nothing.
    m.SetCellValue(QStringLiteral("数量"), 1, QStringLiteral("9"));
    QCOMPARE(m.Cells(2, 1), u"9"_qs);
}

// The list of alignments follows the column count both ways: growing keeps what was set and adds
// left-aligned entries, shrinking cuts the list.
void TestMyStringGrid2::alignmentsFollowTheColumns()
{
    TMyStringGrid2Model m;
    m.SetColCount(3);
    QCOMPARE(m.ColAlignsCount(), 3);
    // Column 0 gets a value other than the left alignment of new columns, so the fallback to
    // column 0 below can be told from a plain default.
    m.SetColAligns(0, taCenter);
    m.SetColAligns(2, taRightJustify);
    m.SetColAligns(3, taRightJustify); // outside: ignored
    m.SetColAligns(-1, taRightJustify);
    QCOMPARE(m.ColAlignsCount(), 3);
    QCOMPARE(m.GetColAligns(2), taRightJustify);
    QCOMPARE(m.GetColAligns(7), taCenter); // outside: column 0's
    QCOMPARE(m.GetColAligns(-2), taCenter);
    // Growing from 3 to 6 columns: column 2 keeps its right alignment and column 5 starts out
    // left.
    m.SetColCount(6);
    QCOMPARE(m.ColAlignsCount(), 6);
    QCOMPARE(m.GetColAligns(5), taLeftJustify);
    QCOMPARE(m.GetColAligns(2), taRightJustify);
    m.SetColCount(2);
    QCOMPARE(m.ColAlignsCount(), 2);
}

// The origins follow from the fixed sizes. Centred text starts at (80 - 20) / 2 = 30,
// right-aligned text at 80 - 20 - 2 = 58, left-aligned text at the margin of 2. Vertically it is
// always centred, at (24 - 10) / 2 = 7.
void TestMyStringGrid2::drawnTextAndPosition_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("origin");
    // Cells 80 x 24, text 20 x 10; column 1 right, column 2 centre, column 3 left.
    QTest::newRow("serial caption") << 0 << 0 << u"序号"_qs << QPoint(30, 7);
    // The serial column is numbered while drawing: a cell that is empty or holds only blanks shows
    // its row index, and its own text wins if it has any.
    QTest::newRow("empty serial shows row number") << 0 << 2 << u"2"_qs << QPoint(30, 7);
    QTest::newRow("blank serial shows row number") << 0 << 3 << u"3"_qs << QPoint(30, 7);
    QTest::newRow("serial with own text") << 0 << 1 << u"合计"_qs << QPoint(30, 7);
    // Column 3 is left-aligned, yet its caption starts at 30: in row 0 the centring overrides the
    // alignment of the column.
    QTest::newRow("caption row centred") << 3 << 0 << u"C"_qs << QPoint(30, 7);
    QTest::newRow("right aligned") << 1 << 1 << u"r"_qs << QPoint(58, 7);
    QTest::newRow("centred") << 2 << 1 << u"c"_qs << QPoint(30, 7);
    QTest::newRow("left aligned") << 3 << 1 << u"l"_qs << QPoint(2, 7);
}

void TestMyStringGrid2::drawnTextAndPosition()
{
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QPoint, origin);
    TMyStringGrid2Model m;
    load(m, Table{{u"x"_qs, u"A"_qs, u"B"_qs, u"C"_qs},
                  {u"合计"_qs, u"r"_qs, u"c"_qs, u"l"_qs},
                  {QString(), QString(), QString(), QString()},
                  {u"  "_qs, QString(), QString(), QString()}});
    // Replaces the "x" stored in cell 0,0 when that cell is drawn.
    m.SetXuHaoLieBiaoTi(QStringLiteral("序号"));
    m.SetColAligns(1, taRightJustify);
    m.SetColAligns(2, taCenter);
    QCOMPARE(m.DisplayText(col, row), text);
    // Cell and text sizes are passed in, so the result doesn't depend on a font or a screen.
    QCOMPARE(m.TextOrigin(col, row, QSize(80, 24), QSize(20, 10)), origin);
}

// A coordinate that hits no cell gives the last index, 4 in both directions, and not -1.
void TestMyStringGrid2::hitTests_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<int>("coordinate");
    QTest::addColumn<int>("expected");
    // Column 0 is 51 wide, columns 1..4 64 wide: edges 0, 51, 115, 179, 243, 307.
    QTest::newRow("left of every cell") << true << -3 << 4;
    QTest::newRow("right of every cell") << true << 500 << 4;
    QTest::newRow("serial column") << true << 0 << 0;
    // The left edge belongs to its column: 115 is already column 2, while 114 is still column 1.
    QTest::newRow("left edge of column 2") << true << 115 << 2;
    QTest::newRow("just before column 2") << true << 114 << 1;
    QTest::newRow("inside column 3") << true << 200 << 3;
    QTest::newRow("last column") << true << 250 << 4;
    // Rows 24 high: edges 0, 24, 48, 72, 96, 120.
    QTest::newRow("top edge of row 3 is not row 3") << false << 72 << 4;
    // Rows differ from columns here: the top edge belongs to no row. 72 therefore falls back to 4
    // and 73 is the first coordinate in row 3; in the same way 0 gives 4 and not the caption row.
    QTest::newRow("inside row 3") << false << 73 << 3;
    QTest::newRow("inside caption row") << false << 10 << 0;
    QTest::newRow("top edge of caption row") << false << 0 << 4;
    QTest::newRow("below every row") << false << 400 << 4;
}

void TestMyStringGrid2::hitTests()
{
    QFETCH(bool, horizontal);
    QFETCH(int, coordinate);
    QFETCH(int, expected);
    TMyStringGrid2 grid;
    // A frame would shift the cells away from 0,0, and the edges listed in hitTests_data would no
    // longer hold.
    grid.setFrameShape(QFrame::NoFrame);
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.SetColCount(5);
    grid.SetRowCount(5);
    grid.SetColWidths(0, 51);
    grid.resize(600, 300);
    grid.show();
    // Geometry is settled only once the window is up, so nothing is measured before that.
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Checks the assumed layout first, 51 + 64 = 115 and 3 * 24 = 72, so that changed default
    // sizes are not mistaken for a failed hit test.
    QCOMPARE(grid.CellRect(2, 0).left(), 115);
    QCOMPARE(grid.CellRect(0, 3).top(), 72);
    if (horizontal) {
        QCOMPARE(grid.GetColByCX(coordinate), expected);
    } else {
        QCOMPARE(grid.GetRowByCY(coordinate), expected);
    }
    // Starting at -1 makes an output that was never written fail the comparison.
    int col = -1;
    int row = -1;
    // Both axes at once: 200 lies between the edges 179 and 243, and 73 between 72 and 96.
    grid.GetCellByCoordinate(200, 73, col, row);
    QCOMPARE(col, 3);
    QCOMPARE(row, 3);
}

void TestMyStringGrid2::scrolledOutCellsHaveNoRectangle()
{
    TMyStringGrid2 grid;
    grid.setFrameShape(QFrame::NoFrame);
    // With the default sizes this is 51 + 11 * 64 = 755 wide and 40 * 24 = 960 high, far more than
    // the window shows, so both scroll bars have a range.
    grid.SetColCount(12);
    grid.SetRowCount(40);
    grid.SetColWidths(0, 51);
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // The cell is visible before scrolling, so the empty rectangles below can only come from the
    // scrolling.
    QVERIFY(!grid.CellRect(1, 1).isEmpty());
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    QVERIFY(grid.CellRect(1, 0).isEmpty());
    QVERIFY(grid.CellRect(0, 1).isEmpty());
    // The caption row and serial column stay put.
    QCOMPARE(grid.CellRect(0, 0).left(), 0);
    QVERIFY(!grid.CellRect(11, 0).isEmpty());
    QVERIFY(!grid.CellRect(0, 39).isEmpty());
    // A point over the first visible data column finds that column, not column 1.
    const int x = grid.CellRect(11, 0).left();
    QCOMPARE(grid.GetColByCX(x), 11);
}

void TestMyStringGrid2::editorStylesAndEvents()
{
    TMyStringGrid2 grid;
    grid.SetColCount(4);
    grid.SetRowCount(3);
    grid.resize(400, 200);
    QList<QPoint> clicks;
    QObject *sender = nullptr;
    // The style is asked for per cell: column 1 gets a button, column 2 a list, the others a plain
    // editor.
    grid.OnGetEditStyle = [](int col, int, TEditStyle &style) {
        style = col == 1 ? esEllipsis : col == 2 ? esPickList : esSimple;
    };
    grid.OnEditButtonClick = [&](QObject *s, int col, int row) {
        sender = s;
        clicks << QPoint(col, row);
    };
    // The last item names the cell the list was asked for, which shows below that the handler got
    // grid coordinates and not model indexes.
    grid.OnGetPickListitems = [](int col, int row, QStringList &items) {
        items << QStringLiteral("个") << QStringLiteral("箱")
              << QStringLiteral("%1,%2").arg(col).arg(row);
    };
    // Set while no editor is open, so the grid has to remember it for the list opened later.
    grid.SetDropDownRows(5);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    // The item model leaves out the caption row and the serial column, so index(row, column)
    // stands for grid cell column + 1, row + 1.
    grid.setCurrentIndex(grid.model()->index(1, 0)); // cell 1,2
    grid.edit(grid.currentIndex());
    // The button is found by its object name, so renaming it in the editor breaks this test.
    auto *button = grid.findChild<QToolButton *>(QStringLiteral("EditButton"));
    QVERIFY(button);
    grid.SetButtonWidth(30);
    QCOMPARE(button->width(), 30);
    button->click();
    QCOMPARE(clicks, QList<QPoint>{QPoint(1, 2)});
    QCOMPARE(sender, &grid);

    grid.setCurrentIndex(grid.model()->index(0, 1)); // cell 2,1
    grid.edit(grid.currentIndex());
    QComboBox *combo = nullptr;
    // findChildren returns hidden children too, so only a visible combo box counts as the open
    // editor.
    for (QComboBox *c : grid.findChildren<QComboBox *>()) {
        if (c->isVisible())
            combo = c;
    }
    QVERIFY(combo);
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(2), u"2,1"_qs);
    QCOMPARE(combo->maxVisibleItems(), 5);
    grid.SetDropDownRows(3); // reaches the open editor at once
    QCOMPARE(combo->maxVisibleItems(), 3);
    combo->setEditText(QStringLiteral("箱"));
    grid.setCurrentIndex(grid.model()->index(1, 2)); // leaving the cell commits it
    QCOMPARE(grid.Cells(2, 1), u"箱"_qs);
}

void TestMyStringGrid2::draggedWidthsReachTheModel()
{
    TMyStringGrid2 grid;
    grid.SetColCount(4);
    // Grid column 2 is header section 1, because the serial column is not a section of the
    // horizontal header.
    grid.SetColWidths(2, 90);
    QCOMPARE(grid.columnWidth(1), 90);
    // resizeSection reports the new width by the same signal as a drag does, so the test needs
    // neither a mouse nor a visible window.
    grid.horizontalHeader()->resizeSection(0, 140); // the user drags column 1
    QCOMPARE(grid.ColWidths(1), 140);
    QCOMPARE(grid.ColWidths(2), 90);
}

void TestMyStringGrid2::editingCanBeSwitchedOff()
{
    TMyStringGrid2 grid;
    grid.SetColCount(3);
    grid.SetRowCount(4);
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.SetCurrentCell(2, 3);
    QCOMPARE(grid.Col(), 2);
    QCOMPARE(grid.Row(), 3);
    grid.SetCurrentCell(0, 0); // the fixed cells cannot be current
    // The refused move leaves the previous cell current instead of picking the nearest one
    // allowed.
    QCOMPARE(grid.Col(), 2);
    grid.SetEditing(false);
    QTest::keyClicks(&grid, QStringLiteral("7"));
    QVERIFY(!grid.findChild<QLineEdit *>());
    // Going away and back would commit an editor that had opened unseen, so the empty cell proves
    // that the key had no effect.
    grid.SetCurrentCell(1, 1);
    grid.SetCurrentCell(2, 3);
    QCOMPARE(grid.Cells(2, 3), QString());
    grid.SetEditing(true);
    // The same key on the same cell as before; only the editing switch has changed.
    QTest::keyClicks(&grid, QStringLiteral("7"));
    grid.SetCurrentCell(1, 1); // leaving the cell commits the editor
    QCOMPARE(grid.Cells(2, 3), u"7"_qs);
}

// The flags say whether dark pixels are expected in the left and in the right third of the cell.
void TestMyStringGrid2::cellTextIsDrawnOnceWhereItBelongs_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<bool>("inkLeft");
    QTest::addColumn<bool>("inkRight");
    QTest::newRow("right") << int(taRightJustify) << false << true;
    QTest::newRow("left") << int(taLeftJustify) << true << false;
}

void TestMyStringGrid2::cellTextIsDrawnOnceWhereItBelongs()
{
    QFETCH(int, align);
    QFETCH(bool, inkLeft);
    QFETCH(bool, inkRight);
    TMyStringGrid2 grid;
    grid.setFrameShape(QFrame::NoFrame);
    grid.SetColCount(2);
    grid.SetRowCount(2);
    // Each third is about 80 pixels wide, room enough for the short text to stay within the one on
    // its side.
    grid.SetColWidths(1, 240);
    grid.SetColAligns(1, TAlignment(align));
    grid.SetCells(1, 1, QStringLiteral("8888"));
    grid.resize(320, 80);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Cell coordinates are used directly as image coordinates, which holds at a device pixel ratio
    // of 1.
    const QImage image = grid.grab().toImage();
    // The inset keeps the grid lines around the cell from counting as text.
    const QRect cell = grid.CellRect(1, 1).adjusted(1, 1, -2, -2);
    // Tells whether a column of pixels in [from, to) has one darker than mid grey.
    auto inked = [&](int from, int to) {
        for (int x = from; x < to; ++x) {
            for (int y = cell.top(); y < cell.bottom(); ++y) {
                if (qGray(image.pixel(x, y)) < 128)
                    return true;
            }
        }
        return false;
    };
    // Both thirds are checked, so text painted twice, once aligned and once at the default place,
    // fails even though the right side is correct.
    QCOMPARE(inked(cell.left(), cell.left() + cell.width() / 3), inkLeft);
    QCOMPARE(inked(cell.right() - cell.width() / 3, cell.right()), inkRight);
}

// The picture must depend on the second caption alone, whatever was drawn for the first.
void TestMyStringGrid2::serialCaptionIsDrawnInTheCorner_data()
{
    QTest::addColumn<QString>("before"); // caption set before the grid shows
    QTest::addColumn<QString>("after");  // caption set while it shows
    QTest::newRow("set before showing") << u"序号"_qs << u"序号"_qs;
    QTest::newRow("set while showing") << QString() << u"序号"_qs;
    QTest::newRow("cleared while showing") << u"序号"_qs << QString();
    QTest::newRow("none") << QString() << QString();
}

void TestMyStringGrid2::serialCaptionIsDrawnInTheCorner()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    TMyStringGrid2 grid;
    grid.setFrameShape(QFrame::NoFrame);
    grid.SetColCount(3);
    grid.SetRowCount(3);
    grid.SetColWidths(0, 80);
    grid.SetCells(1, 0, QStringLiteral("商品名称"));
    grid.SetXuHaoLieBiaoTi(before);
    grid.resize(360, 120);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.SetXuHaoLieBiaoTi(after);
    // Lets the repaint caused by the new caption run before the picture is taken.
    QApplication::processEvents();

    const QImage image = grid.grab().toImage();
    // The inset leaves out the border lines of the corner, which would count as ink even without a
    // caption.
    const QRect corner = grid.CellRect(0, 0).adjusted(2, 2, -3, -3);
    QVERIFY(!corner.isEmpty());
    // Grows into the bounding box of all dark pixels; it stays empty if there are none.
    QRect ink;
    for (int x = corner.left(); x <= corner.right(); ++x) {
        for (int y = corner.top(); y <= corner.bottom(); ++y) {
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
        }
    }
    QCOMPARE(!ink.isEmpty(), !after.isEmpty());
    // An empty box has no meaningful centre, so the position is checked only when a caption is
    // expected. The 3 pixels of tolerance allow for glyphs that don't fill their text box evenly.
    if (!after.isEmpty()) {
        // Centred in the cell, as the caption row's texts are.
        QVERIFY2(qAbs(ink.center().x() - corner.center().x()) <= 3,
                 qPrintable(QStringLiteral("ink %1..%2 in %3..%4")
                                .arg(ink.left())
                                .arg(ink.right())
                                .arg(corner.left())
                                .arg(corner.right())));
        QVERIFY(qAbs(ink.center().y() - corner.center().y()) <= 3);
    }
}

// Supplies main() with the QApplication that widgets need. The .moc include after it is required
// because the Q_OBJECT class stands in a source file.
QTEST_MAIN(TestMyStringGrid2)
#include "tst_mystringgrid2.moc"
