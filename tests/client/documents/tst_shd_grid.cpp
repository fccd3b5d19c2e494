// The delivery-note lines on the entry grid's content: recalculation, scans, row removal.

#include "client/documents/SonHuoDanGrid.h"

#include <QtTest>

using namespace shd;

namespace {

// These captions double as keys: SetCellValue and GetCellValue in the tests find a column by its
// caption in row 0.
const QStringList kCaptions{"商品名称", "型号规格", "单位", "单价", "数量", "金额", "备注"};

// Gives the grid its caption row and one column more than there are captions; column 0 gets none.
// `rows` includes the caption row, so shape(g, 4) leaves three rows for goods.
void shape(TMyStringGrid2Model &g, int rows)
{
    g.SetColCount(int(kCaptions.size()) + 1);
    g.SetRowCount(rows);
    for (int c = 0; c < kCaptions.size(); ++c)
        g.SetCells(c + 1, 0, kCaptions.at(c));
}

} // namespace

class TestShdGrid final : public QObject
{
    Q_OBJECT

private slots:
    void recalculationAndTotals()
    {
        TMyStringGrid2Model g;
        shape(g, 4);
        g.SetCellValue("商品名称", 1, QStringLiteral("甲"));
        g.SetCellValue("单价", 1, QStringLiteral("0.1"));
        g.SetCellValue("数量", 1, QStringLiteral("3"));
        g.SetCellValue("单价", 2, QStringLiteral("5")); // no name: cleared
        g.SetCellValue("数量", 2, QStringLiteral("5"));
        // Each call works on one row and returns totals for the grid. The second call clears the
        // unnamed row 2, so its 5 x 5 never reaches the total: 0.30 from row 1, less the discount
        // of 0.05, gives 0.25.
        JiSuanJinE(g, 1, {2, 2, 2}, QStringLiteral("0"));
        const Totals t = JiSuanJinE(g, 2, {2, 2, 2}, QStringLiteral("0.05"));
        QCOMPARE(g.GetCellValue("金额", 1), QStringLiteral("0.30"));
        QCOMPARE(g.GetCellValue("单价", 2), QString());
        QCOMPARE(t.djje, QStringLiteral("0.30"));
        QCOMPARE(t.bdys, QStringLiteral("0.25"));
    }

    void scanTwiceGivesQuantityTwo()
    {
        TMyStringGrid2Model g;
        shape(g, 3);
        g.SetCellValue("商品名称", 1, QStringLiteral("钉"));
        // Name and model together identify a line. The M6 scan therefore passes over the M8 row
        // and fills row 2, and a second M6 scan raises the quantity there.
        g.SetCellValue("型号规格", 1, QStringLiteral("M8")); // same name, other model
        g.SetCellValue("数量", 1, QStringLiteral("1"));
        const ScannedProduct p{QStringLiteral("钉"), QStringLiteral("M6"), QStringLiteral("个"),
                               QStringLiteral("2.5")};
        bool merged = true;
        QCOMPARE(applyScan(g, p, {2, 2, 2}, &merged), 2);
        QVERIFY(!merged);
        QCOMPARE(applyScan(g, p, {2, 2, 2}, &merged), 2);
        QVERIFY(merged);
        JiSuanJinE(g, 2, {2, 2, 2}, QStringLiteral("0"));
        QCOMPARE(g.GetCellValue("数量", 2), QStringLiteral("2.00"));
        QCOMPARE(g.GetCellValue("金额", 2), QStringLiteral("5.00"));
        // Row 1 still reads "1" and not "1.00", because the recalculation formatted row 2 alone.
        QCOMPARE(g.GetCellValue("数量", 1), QStringLiteral("1"));
        // a full grid gets a row appended
        QCOMPARE(
            applyScan(g, {QStringLiteral("螺母"), {}, {}, QStringLiteral("1")}, {2, 2, 2}, &merged),
            3);
        // Rows 1 and 2 were taken, so the new product lands in row 3 and the count, caption row
        // included, grows from 3 to 4.
        QCOMPARE(g.RowCount(), 4);
    }

    void rows()
    {
        TMyStringGrid2Model g;
        shape(g, 3);
        removeLastRow(g);
        QCOMPARE(g.RowCount(), 3); // "-" on 3 rows does nothing
        g.SetCellValue("商品名称", 1, QStringLiteral("甲"));
        g.SetCellValue("商品名称", 2, QStringLiteral("乙"));
        // With two rows of goods the row is really removed and 乙 moves up to row 1. The next
        // deletion meets the last remaining row, which is emptied in place so that one line for
        // entry stays.
        deleteRow(g, 1);
        QCOMPARE(g.RowCount(), 2);
        QCOMPARE(g.GetCellValue("商品名称", 1), QStringLiteral("乙"));
        deleteRow(g, 1); // the only data row is emptied
        QCOMPARE(g.RowCount(), 2);
        QCOMPARE(g.GetCellValue("商品名称", 1), QString());
        QCOMPARE(g.GetCellValue("商品名称", 0), QStringLiteral("商品名称"));
    }
};

QTEST_GUILESS_MAIN(TestShdGrid)
#include "tst_shd_grid.moc"
