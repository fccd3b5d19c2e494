/*
 * Checks how TCols_vm sets up a data grid, a plain table and a tree list from one column model,
 * and how widths and order come back from the first two. sample() gives a model that mixes data
 * types and show modes; packet() gives one matching row plus a field the model does not know. A
 * fill replaces the columns the control had and can lower widths in the model, so the tests look
 * at both sides. The formatting test fills first, then loads the rows, then applies the formats.
 */
#include "shared/Cols_vm.h"

#include "platform/grid/DataGrid.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTreeWidget>

using platform::Currency;
using platform::OleVariant;
using platform::db::DataPacket;
using platform::db::FieldType;
using platform::grid::DataGrid;

namespace {

TColInfo_vm col(const QString &field, const QString &caption, TSuJuLeiXin_vm type,
                TLieXianShiFangShi show = lxsXianShi, int decimals = -1)
{
    TColInfo_vm c;
    c.DbZdm = field;
    c.CxXsm = caption;
    c.Sjlx = type;
    c.XSFS = show;
    c.XSWS = decimals;
    c.Dqfs = taCenter;
    return c;
}

TCols_vm sample()
{
    TCols_vm m;
    m.ColInfos = {col(u"id"_qs, u"编号"_qs, sjlxZs, lxsBiYin),
                  col(u"spmc"_qs, u"商品名称"_qs, sjlxWb, lxsBiXian),
                  col(u"dj"_qs, u"单价"_qs, sjlxXs, lxsXianShi, 2),
                  col(u"sl"_qs, u"数量"_qs, sjlxXs, lxsYinCang, 0),
                  col(u"rq"_qs, u"日期"_qs, sjlxRq),
                  col(u"sj"_qs, u"时间"_qs, sjlxRqsj),
                  col(u"ysh"_qs, u"已审核"_qs, sjlxLj)};
    for (int i = 0; i < m.ColInfos.size(); ++i)
        m.ColInfos[i].Xh = i;
    // 500 is over the limit of 400 that the fills in this program apply, so a fill changes it.
    m.ColInfos[1].Lk = 500;
    m.ColInfos[1].Dqfs = taLeftJustify;
    m.ColInfos[2].Dqfs = taRightJustify;
    // Column 0 is hidden and not counted, so the two locked columns are 1 and 2.
    m.SetSuoDinLieSu(2);
    return m;
}

DataPacket packet()
{
    // The expected text has the same 05:06:07, so no step may shift the time to the local zone.
    const QDateTime t(QDate(2026, 3, 4), QTime(5, 6, 7), QTimeZone::utc());
    DataPacket p;
    p.fields = {{u"ID"_qs, FieldType::Integer, 0, 0},   {u"spmc"_qs, FieldType::String, 40, 0},
                {u"dj"_qs, FieldType::Numeric, 18, 4},  {u"sl"_qs, FieldType::Numeric, 18, 4},
                {u"rq"_qs, FieldType::Timestamp, 0, 0}, {u"sj"_qs, FieldType::Timestamp, 0, 0},
                {u"ysh"_qs, FieldType::Integer, 0, 0},  {u"bz"_qs, FieldType::Numeric, 18, 4}};
    // Currency counts in ten-thousandths: 123450 is 12.345, 25000 is 2.5 and 15 is 0.0015. The
    // first two lie exactly halfway when rounded to 2 and 0 places, and the tests expect them to
    // go up.
    p.rows = {{OleVariant(1), OleVariant(u"螺丝"_qs), OleVariant(Currency::fromRaw(123450)),
               OleVariant(Currency::fromRaw(25000)), OleVariant(t), OleVariant(t), OleVariant(1),
               OleVariant(Currency::fromRaw(15))}};
    return p;
}

} // namespace

class TestColsGrid final : public QObject
{
    Q_OBJECT

private slots:
    void fillBuildsTheColumns();
    void dataGridWidthCapIsPersisted();
    void widthsAndOrderComeBackFromTheGrid();
    void formatsFollowColumnTypes_data();
    void formatsFollowColumnTypes();
    void plainStringGridFillAndReadBack();
    void listViewTakesEveryColumn();

private:
    QTemporaryDir m_dir;
};

void TestColsGrid::fillBuildsTheColumns()
{
    TCols_vm m = sample();
    DataGrid grid;
    grid.addColumn({u"old"_qs, u"old"_qs});
    m.FillDbgrdCol(&grid);
    QCOMPARE(grid.columnCount(), 7);
    QStringList titles;
    for (int i = 0; i < grid.columnCount(); ++i)
        titles << grid.columnTitle(i);
    QCOMPARE(titles, (QStringList{u"编号"_qs, u"商品名称"_qs, u"单价"_qs, u"数量"_qs, u"日期"_qs,
                                  u"时间"_qs, u"已审核"_qs}));
    QCOMPARE(grid.column(2).fieldName, u"dj"_qs);
    // Shown exactly for XianShi and BiXian.
    QCOMPARE(grid.view()->isColumnHidden(0), true);
    QCOMPARE(grid.view()->isColumnHidden(1), false);
    QCOMPARE(grid.view()->isColumnHidden(2), false);
    QCOMPARE(grid.view()->isColumnHidden(3), true);
    QCOMPARE(grid.column(1).alignment, Qt::AlignLeft);
    QCOMPARE(grid.column(2).alignment, Qt::AlignRight);
    QCOMPARE(grid.column(4).alignment, Qt::AlignHCenter);
    QVERIFY(grid.column(6).checkBox);
    QVERIFY(!grid.column(5).checkBox);
    QVERIFY(grid.column(0).titleButton);
    QCOMPARE(grid.frozenColumnCount(), 2);
    // The hidden first column does not count among the locked ones.
    QVERIFY(!grid.frozenView()->isColumnHidden(1));
    QVERIFY(!grid.frozenView()->isColumnHidden(2));
    QVERIFY(grid.frozenView()->isColumnHidden(4));

    // Loading rows afterwards keeps what the columns were given.
    grid.setDataPacket(packet());
    // The second load meets a grid that already has rows; hiding, widths and locking must survive
    // that as well.
    grid.setDataPacket(packet());
    QCOMPARE(grid.view()->isColumnHidden(0), true);
    QCOMPARE(grid.view()->isColumnHidden(3), true);
    QCOMPARE(grid.view()->isColumnHidden(2), false);
    QCOMPARE(grid.view()->columnWidth(1), 400);
    QCOMPARE(grid.view()->columnWidth(2), 80);
    QVERIFY(!grid.frozenView()->isColumnHidden(2));
    QVERIFY(grid.frozenView()->isColumnHidden(4));
}

void TestColsGrid::dataGridWidthCapIsPersisted()
{
    TCols_vm m = sample();
    m.ColInfos[2].Lk = 400;
    DataGrid grid;
    m.FillDbgrdCol(&grid);
    QCOMPARE(grid.view()->columnWidth(1), 400);
    QCOMPARE(m.ColInfos[1].Lk, 400);
    QCOMPARE(m.ColInfos[2].Lk, 400);
    const QString path = m_dir.filePath(u"cap.db"_qs);
    QVERIFY(m.SaveToFile(path));
    TCols_vm read = sample();
    read.SetFromFile(path);
    QCOMPARE(read.ColInfos[1].Lk, 400);
}

void TestColsGrid::widthsAndOrderComeBackFromTheGrid()
{
    TCols_vm m = sample();
    DataGrid grid;
    m.FillDbgrdCol(&grid);
    grid.addColumn({u"notInModel"_qs, u"x"_qs});
    QHeaderView *header = grid.view()->horizontalHeader();
    // moveSection takes visual positions but resizeSection a logical index, hence the conversion.
    // The visual order becomes rq, id, spmc, dj, sl, sj, ysh, so dj lands on 3.
    header->moveSection(header->visualIndex(4), 0); // rq first
    header->resizeSection(2, 133);
    // Xh starts at 0 here, as this grid has no number column. Qt reports width 0 for a hidden
    // section, so copying every width would wipe those of id and sl. The extra column has no match
    // in the model and must not disturb the others.
    m.SetColSortandWidthFromDbGrd(&grid);
    QCOMPARE(m.ColInfos[4].Xh, 0);
    QCOMPARE(m.ColInfos[0].Xh, 1);
    QCOMPARE(m.ColInfos[2].Xh, 3);
    QCOMPARE(m.ColInfos[2].Lk, 133);
    QCOMPARE(m.ColInfos[3].Lk, 80); // hidden columns keep their width
    m.SetSortByXh();
    QCOMPARE(m.ColInfos[0].DbZdm, u"rq"_qs);
    QCOMPARE(m.ColInfos[1].DbZdm, u"id"_qs);
}

void TestColsGrid::formatsFollowColumnTypes_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("decimal with two places") << 2 << u"12.35"_qs;
    QTest::newRow("decimal with none") << 3 << u"3"_qs;
    // The column type decides, not the field type: rq and sj are both timestamps with the same
    // value, and only sj shows the time.
    QTest::newRow("date column of a timestamp field") << 4 << u"2026-03-04"_qs;
    QTest::newRow("date-time column") << 5 << u"2026-03-04 05:06:07"_qs;
    QTest::newRow("integer column keeps plain text") << 0 << u"1"_qs;
    QTest::newRow("field without a column stays as it is") << 7 << u"0.0015"_qs;
}

void TestColsGrid::formatsFollowColumnTypes()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    TCols_vm m = sample();
    DataGrid grid;
    m.FillDbgrdCol(&grid);
    // bz gets a grid column but has no entry in the model, so FormatCds leaves its four decimals
    // alone.
    grid.addColumn({u"bz"_qs, u"备注"_qs});
    grid.setDataPacket(packet());
    m.FormatCds(grid.model());
    QCOMPARE(grid.model()->cellText(0, column), text);
}

void TestColsGrid::plainStringGridFillAndReadBack()
{
    TCols_vm m = sample();
    // sl and sj now drop out by fill mode. id stays although it is lxsBiYin, since show modes do
    // not count here, and the 9 columns shrink to 6 with the number column first.
    m.ColInfos[3].TXfs = ltxBuTian;
    m.ColInfos[5].TXfs = ltxBiBuTian;
    m.ColInfos[6].TXfs = ltxBiTian;
    QTableWidget grid(5, 9);
    m.FillStrGrdCol(&grid);
    QStringList captions;
    for (int c = 0; c < grid.columnCount(); ++c)
        captions << grid.item(0, c)->text();
    QCOMPARE(captions, (QStringList{u"序号"_qs, u"编号"_qs, u"商品名称"_qs, u"单价"_qs, u"日期"_qs,
                                    u"已审核"_qs}));
    QCOMPARE(grid.columnWidth(0), 30);
    QCOMPARE(grid.columnWidth(2), 400);
    QCOMPARE(m.ColInfos[1].Lk, 400);
    grid.setColumnWidth(3, 77);
    m.SetColSortAndWidthFromStrGrd(&grid);
    // Xh is the grid column number: with sl and sj left out, ysh is in column 5, although its
    // position in the model is 6.
    QCOMPARE(m.ColInfos[0].Xh, 1);
    QCOMPARE(m.ColInfos[2].Xh, 3);
    QCOMPARE(m.ColInfos[2].Lk, 77);
    QCOMPARE(m.ColInfos[6].Xh, 5);
}

void TestColsGrid::listViewTakesEveryColumn()
{
    TCols_vm m = sample();
    QTreeWidget lv;
    lv.setColumnCount(12);
    // This list has no number column and leaves nothing out, so 12 columns become 7 and a header
    // index equals the position in the model.
    m.FillDbGrdCol(&lv);
    QCOMPARE(lv.columnCount(), 7);
    QCOMPARE(lv.headerItem()->text(0), u"编号"_qs); // always hidden, still added
    QCOMPARE(lv.headerItem()->text(6), u"已审核"_qs);
    QCOMPARE(lv.columnWidth(1), 400);
    QCOMPARE(m.ColInfos[1].Lk, 400);
    QCOMPARE(Qt::Alignment(lv.headerItem()->textAlignment(2)), Qt::AlignRight);
}

QTEST_MAIN(TestColsGrid)
#include "tst_cols_grid.moc"
