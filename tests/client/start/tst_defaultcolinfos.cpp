/*
 * Checks the built-in column sets that ApplyLbzdSet writes into a TCols_vm. One table fixes the
 * size, ends and sort of each set, another the decimals taken from the settings. The other tests
 * apply sets to lists that already hold values, to separate what a set overwrites from what it
 * leaves alone. No state is shared: every test builds its own lists and passes its settings in.
 */
#include "client/shell/DefaultColInfos.h"

#include <QTest>

// Lets the enum travel through the QtTest data tables, where addColumn and QFETCH need a
// registered type.
Q_DECLARE_METATYPE(LbzdSetKind)

namespace {

// The argument order is price, quantity, amount. With three different numbers the result shows
// which setting a column took.
TXtszInfo settings(int price, int quantity, int amount)
{
    TXtszInfo s;
    s.DanJiaXiaoSu = price;
    s.SuLiangXiaoSu = quantity;
    s.JinEXiaoSu = amount;
    return s;
}

// The reference points into the list held by cols, so it must not be used after a set is applied
// again or the list is resized. A missing field ends the program through qFatal, since there is no
// column to return.
const TColInfo_vm &col(const TCols_vm &cols, const QString &field)
{
    const int i = cols.IndexOfDbZdm(field);
    if (i < 0)
        qFatal("no column %s", qPrintable(field));
    return cols.ColInfos.at(i);
}

} // namespace

class TestDefaultColInfos final : public QObject
{
    Q_OBJECT

private slots:
    void shape_data();
    void shape();
    void decimals_data();
    void decimals();
    void commonValues();
    void reapplyKeepsXhAndCuts();
    void setWithoutSortLeavesSortAlone();
    void canInportOnlyWhereGiven();
};

void TestDefaultColInfos::shape_data()
{
    // The count and the first and last field together pin the ends of each set; a column added,
    // dropped or moved there shows up in its row.
    QTest::addColumn<LbzdSetKind>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("sortField"); // empty: no sort of its own
    QTest::addColumn<QString>("sortValue");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("firstCaption");
    QTest::addColumn<QString>("last");

    using K = LbzdSetKind;
    QTest::newRow("Zt") << K::Zt << 4 << "ZTM"
                        << "DESC"
                        << "ZTM"
                        << "账套名"
                        << "BZ";
    QTest::newRow("Spzl") << K::Spzl << 9 << "SPMC"
                          << "DESC"
                          << "SPMC"
                          << "商品名称"
                          << "TXM";
    QTest::newRow("ShdZb") << K::ShdZb << 33 << "LSH"
                           << "DESC"
                           << "LSH"
                           << "流水号"
                           << "JSRLBBH";
    // The one set here sorted ascending, and by a field that is not its first column: it starts
    // with lsh but sorts by XH.
    QTest::newRow("ShdCb") << K::ShdCb << 9 << "XH"
                           << "ASC"
                           << "lsh"
                           << "lsh"
                           << "BZ";
    // Empty sort columns mean that the set defines no sort, so a fresh list must stay without one.
    QTest::newRow("ShdMxZb") << K::ShdMxZb << 18 << ""
                             << ""
                             << "LSH"
                             << "流水号"
                             << "SPLBBH";
    QTest::newRow("Xstj") << K::Xstj << 7 << ""
                          << ""
                          << "RQ"
                          << "日期"
                          << "YFZE";
    QTest::newRow("XstjAnKh") << K::XstjAnKh << 7 << ""
                              << ""
                              << "rq"
                              << "客户名称"
                              << "YFZE";
    QTest::newRow("XstjAnJsr") << K::XstjAnJsr << 7 << ""
                               << ""
                               << "rq"
                               << "经手人姓名"
                               << "YFZE";
    QTest::newRow("XsMxtj") << K::XsMxtj << 4 << ""
                            << ""
                            << "RQ"
                            << "日期"
                            << "zje";
    QTest::newRow("XsMxtjAnKh") << K::XsMxtjAnKh << 4 << ""
                                << ""
                                << "RQ"
                                << "客户名称"
                                << "zje";
    QTest::newRow("XsMxtjAnJsr") << K::XsMxtjAnJsr << 4 << ""
                                 << ""
                                 << "RQ"
                                 << "经手人姓名"
                                 << "zje";
    QTest::newRow("XsMxtjAnSp") << K::XsMxtjAnSp << 4 << ""
                                << ""
                                << "RQ"
                                << "商品"
                                << "zje";
    QTest::newRow("Wldw") << K::Wldw << 13 << "DWMC"
                          << "DESC"
                          << "DWMC"
                          << "客户名称"
                          << "CZ";
    QTest::newRow("Ygzl") << K::Ygzl << 14 << "YGXM"
                          << "DESC"
                          << "YGXM"
                          << "员工姓名"
                          << "ID";
}

void TestDefaultColInfos::shape()
{
    QFETCH(LbzdSetKind, kind);
    QFETCH(int, count);
    QFETCH(QString, sortField);
    QFETCH(QString, sortValue);
    QFETCH(QString, first);
    QFETCH(QString, firstCaption);
    QFETCH(QString, last);

    TCols_vm cols;
    // The decimals play no part in this test, so all three settings are simply 2.
    ApplyLbzdSet(cols, kind, settings(2, 2, 2));
    QCOMPARE(cols.ColCount(), count);
    QCOMPARE(cols.ColInfos.first().DbZdm, first);
    QCOMPARE(cols.ColInfos.first().CxXsm, firstCaption);
    QCOMPARE(cols.ColInfos.last().DbZdm, last);
    if (sortField.isEmpty()) {
        QVERIFY(cols.SortFields.isEmpty());
        QVERIFY(cols.SortField.isEmpty());
    } else {
        // The sort is kept twice, as one-element lists and as single values, and both must name
        // the same field and direction.
        QCOMPARE(cols.SortFields, TStrArr_vm{sortField});
        QCOMPARE(cols.SortValues, TStrArr_vm{sortValue});
        QCOMPARE(cols.SortField, sortField);
        QCOMPARE(cols.SortValue, sortValue);
        QCOMPARE(cols.SortType, SingleFieldSort);
    }
    // Field names are unique within a set, so lookups by name find the right column.
    QSet<QString> names;
    // Names are compared in upper case, so "zje" and "ZJE" would count as one. A duplicate makes
    // the set smaller than the column count.
    for (const TColInfo_vm &c : cols.ColInfos)
        names.insert(c.DbZdm.toUpper());
    QCOMPARE(names.size(), count);
}

void TestDefaultColInfos::decimals_data()
{
    // Zero is a real setting here, meaning no decimal places for quantities, whereas -1 marks a
    // column to which no decimals setting applies. The two must not be confused.
    QTest::addColumn<LbzdSetKind>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("expected"); // with price 3, quantity 0, amount 2

    using K = LbzdSetKind;
    QTest::newRow("ShdCb DJ price") << K::ShdCb << "DJ" << 3;
    QTest::newRow("ShdCb SL quantity") << K::ShdCb << "SL" << 0;
    QTest::newRow("ShdCb JE amount") << K::ShdCb << "JE" << 2;
    QTest::newRow("XsMxtj ZSL quantity") << K::XsMxtj << "ZSL" << 0;
    QTest::newRow("XsMxtj PJJ price") << K::XsMxtj << "PJJ" << 3;
    QTest::newRow("XsMxtj zje amount") << K::XsMxtj << "zje" << 2;
    QTest::newRow("Spzl DJ price") << K::Spzl << "DJ" << 3;
    QTest::newRow("ShdZb YF amount") << K::ShdZb << "YF" << 2;
    QTest::newRow("ShdZb WLXX none") << K::ShdZb << "WLXX" << -1;
    QTest::newRow("ShdMxZb SL quantity") << K::ShdMxZb << "SL" << 0;
    QTest::newRow("Xstj YSZYE amount") << K::Xstj << "YSZYE" << 2;
    QTest::newRow("Ygzl KDL none") << K::Ygzl << "KDL" << -1;
    QTest::newRow("text column") << K::Spzl << "SPMC" << -1;
}

void TestDefaultColInfos::decimals()
{
    QFETCH(LbzdSetKind, kind);
    QFETCH(QString, field);
    QFETCH(int, expected);

    TCols_vm cols;
    ApplyLbzdSet(cols, kind, settings(3, 0, 2));
    // With the settings 3, 0 and 2 the column DJ must show 3, SL 0 and JE 2.
    QCOMPARE(col(cols, field).XSWS, expected);

    // A change of the settings reaches the list when the set is applied again.
    ApplyLbzdSet(cols, kind, settings(4, 4, 4));
    // Columns bound to a setting follow it, so SL goes from 0 to 4, while a column at -1 stays at
    // -1.
    QCOMPARE(col(cols, field).XSWS, expected < 0 ? -1 : 4);
}

void TestDefaultColInfos::commonValues()
{
    // Going by number covers each kind up to LbzdSetKindCount, so a newly added kind is held to
    // these common values too. This relies on the kinds being numbered from 0 without gaps.
    for (int k = 0; k < LbzdSetKindCount; ++k) {
        TCols_vm cols;
        ApplyLbzdSet(cols, LbzdSetKind(k), settings(2, 2, 2));
        for (const TColInfo_vm &c : cols.ColInfos) {
            // Names the set and the column in a failure message, since one loop checks them all.
            const QByteArray where = QByteArray::number(k) + " " + c.DbZdm.toUtf8();
            QVERIFY2(c.Lk == 80, where);
            QVERIFY2(c.Xh == 0, where);
            // The single exception to centred text is the column BZ of the Zt set. The same field
            // name in other sets stays centred.
            const bool leftAligned = LbzdSetKind(k) == LbzdSetKind::Zt && c.DbZdm == "BZ";
            QVERIFY2(c.Dqfs == (leftAligned ? taLeftJustify : taCenter), where);
            // Of all sets, only JE in ShdCb is expected to have SFZD set.
            const bool readOnly = LbzdSetKind(k) == LbzdSetKind::ShdCb && c.DbZdm == "JE";
            QVERIFY2(c.SFZD == readOnly, where);
        }
    }
    // Within one set the TXfs values differ: lsh and XH carry ltxBiBuTian, SPMC carries ltxBiTian,
    // and lsh also has a display mode of its own.
    TCols_vm lines;
    ApplyLbzdSet(lines, LbzdSetKind::ShdCb, settings(2, 2, 2));
    QCOMPARE(col(lines, "lsh").TXfs, ltxBiBuTian);
    QCOMPARE(col(lines, "XH").TXfs, ltxBiBuTian);
    QCOMPARE(col(lines, "SPMC").TXfs, ltxBiTian);
    QCOMPARE(col(lines, "lsh").XSFS, lxsBiYin);
    TCols_vm notes;
    ApplyLbzdSet(notes, LbzdSetKind::ShdZb, settings(2, 2, 2));
    // The data type cannot be told from the field name: SHSJ is sjlxWb although the similarly
    // named LRSJ is sjlxRqsj.
    QCOMPARE(col(notes, "SHSJ").Sjlx, sjlxWb);
    QCOMPARE(col(notes, "LRSJ").Sjlx, sjlxRqsj);
    QCOMPARE(col(notes, "YWRQ").Sjlx, sjlxRq);
    QCOMPARE(col(notes, "YJQ").Sjlx, sjlxLj);
}

void TestDefaultColInfos::reapplyKeepsXhAndCuts()
{
    // The list starts with 20 columns full of values that the set does not use, so each field
    // later shows whether it was kept or overwritten.
    TCols_vm cols;
    cols.SetSuoDinLieSu(2);
    cols.ColInfos.resize(20);
    for (int i = 0; i < 20; ++i) {
        // A fresh set leaves Xh at 0, so the numbers 1 to 20 prove that an existing order is
        // preserved.
        cols.ColInfos[i].Xh = i + 1;
        cols.ColInfos[i].Lk = 300;
        cols.ColInfos[i].CxXsm = "old";
        cols.ColInfos[i].CanInport = true;
        cols.ColInfos[i].XSFS = lxsYinCang;
    }
    ApplyLbzdSet(cols, LbzdSetKind::ShdCb, settings(2, 2, 2));
    // ShdCb has 9 columns, so the 11 surplus ones must be cut off, not left at the end with old
    // content.
    QCOMPARE(cols.ColCount(), 9);
    QCOMPARE(cols.SuoDinLieSu(), 2);
    for (int i = 0; i < 9; ++i) {
        // Position and import flag survive for the nine remaining columns, while width, caption
        // and display mode return to the defaults of the set.
        QCOMPARE(cols.ColInfos[i].Xh, i + 1);
        QCOMPARE(cols.ColInfos[i].Lk, 80);
        QVERIFY(cols.ColInfos[i].CxXsm != "old");
        QVERIFY(cols.ColInfos[i].XSFS != lxsYinCang);
        // This set does not write the import flag, so it survives.
        QVERIFY(cols.ColInfos[i].CanInport);
    }
}

void TestDefaultColInfos::setWithoutSortLeavesSortAlone()
{
    // Starts with a sort over two fields, which a set without a sort of its own must leave
    // untouched in all five members.
    TCols_vm cols;
    cols.SortFields = {"A", "B"};
    cols.SortValues = {"asc", "desc"};
    cols.SortField = "A";
    cols.SortValue = "asc";
    cols.SortType = MuiltFieldSort;
    ApplyLbzdSet(cols, LbzdSetKind::ShdMxZb, settings(2, 2, 2));
    QCOMPARE(cols.SortFields, (TStrArr_vm{"A", "B"}));
    QCOMPARE(cols.SortValues, (TStrArr_vm{"asc", "desc"}));
    QCOMPARE(cols.SortField, QString("A"));
    QCOMPARE(cols.SortValue, QString("asc"));
    QCOMPARE(cols.SortType, MuiltFieldSort);

    // A set with its own sort replaces the earlier one completely: two fields become one, and the
    // type goes back to SingleFieldSort.
    ApplyLbzdSet(cols, LbzdSetKind::Spzl, settings(2, 2, 2));
    QCOMPARE(cols.SortFields, TStrArr_vm{"SPMC"});
    QCOMPARE(cols.SortType, SingleFieldSort);
}

void TestDefaultColInfos::canInportOnlyWhereGiven()
{
    // Lists, for each base-data set, the columns that must end with the flag off; all its other
    // columns must have it on. The names are compared with exact case.
    const QMap<LbzdSetKind, QStringList> notImported{
        {LbzdSetKind::Spzl, {"LBBH", "ID"}},
        {LbzdSetKind::Wldw, {"LBBH", "ID"}},
        {LbzdSetKind::Ygzl, {"LBBH", "KDL", "MM", "QX", "ID"}},
    };
    for (auto it = notImported.begin(); it != notImported.end(); ++it) {
        TCols_vm cols;
        // Thirty is more than the largest of these sets needs (14), so every resulting column
        // started as true, and a false can only come from the set itself.
        cols.ColInfos.resize(30);
        for (TColInfo_vm &c : cols.ColInfos)
            c.CanInport = true; // the base-data sets write the flag on every column
        ApplyLbzdSet(cols, it.key(), settings(2, 2, 2));
        for (const TColInfo_vm &c : cols.ColInfos)
            QCOMPARE(c.CanInport, !it.value().contains(c.DbZdm));
    }
    // A new list given a set outside the map must end with the flag off in all columns.
    TCols_vm fresh;
    ApplyLbzdSet(fresh, LbzdSetKind::ShdZb, settings(2, 2, 2));
    for (const TColInfo_vm &c : fresh.ColInfos)
        QVERIFY(!c.CanInport);
}

// Column sets are plain data, so a program without a GUI is enough to run these tests.
QTEST_GUILESS_MAIN(TestDefaultColInfos)
#include "tst_defaultcolinfos.moc"
