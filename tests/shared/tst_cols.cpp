/*
 * Checks how TCols_vm reads column settings from a file, saves them, and exchanges captions,
 * widths and order with an entry grid. Many tests start from defaults() and compare the whole
 * state as the text made by describe(), so one comparison covers columns, locking and sorting
 * together. Saving and filling a grid can change the model itself, so several tests look at the
 * model after such a call. The files live in one temporary folder shared by the tests, which is
 * why each test uses its own file names.
 */
#include "shared/Cols_vm.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

TColInfo_vm col(const QString &field, const QString &caption, int xh,
                TLieXianShiFangShi show = lxsXianShi, TLieTianXieFangShi fill = ltxTianXie)
{
    TColInfo_vm c;
    c.DbZdm = field;
    c.CxXsm = caption;
    c.Xh = xh;
    c.Lk = 80;
    c.Dqfs = taCenter;
    c.XSFS = show;
    c.TXfs = fill;
    return c;
}

// The default set the tests start from: five columns, one of each special mode.
TCols_vm defaults()
{
    TCols_vm m;
    m.ColInfos = {col(u"id"_qs, u"编号"_qs, 0),
                  col(u"a"_qs, u"商品名称"_qs, 1, lxsXianShi, ltxBiTian),
                  col(u"b"_qs, u"单位"_qs, 2, lxsBiXian, ltxBuTian),
                  col(u"sl"_qs, u"数量"_qs, 3, lxsYinCang, ltxBiBuTian),
                  col(u"je"_qs, u"金额"_qs, 4, lxsBiYin, ltxTianXie)};
    m.SortField = u"id"_qs;
    // The capitals tell two outcomes apart: reading a file without LastSortValue turns this into
    // desc, while a missing file leaves it as it is.
    m.SortValue = u"DESC"_qs;
    return m;
}

// One line per column (field:width:xh:align:show:fill) then the sort settings.
QString describe(const TCols_vm &m)
{
    // Enums are printed as numbers. Show: 0 lxsXianShi, 1 lxsYinCang, 2 lxsBiXian, 3 lxsBiYin.
    // Fill: 0 ltxTianXie, 1 ltxBuTian, 2 ltxBiTian, 3 ltxBiBuTian. Captions are not part of the
    // text.
    QStringList parts;
    for (const TColInfo_vm &c : m.ColInfos)
        parts << QStringLiteral("%1:%2:%3:%4:%5:%6")
                     .arg(c.DbZdm)
                     .arg(c.Lk)
                     .arg(c.Xh)
                     .arg(int(c.Dqfs))
                     .arg(int(c.XSFS))
                     .arg(int(c.TXfs));
    parts
        << QStringLiteral("lock=%1").arg(m.SuoDinLieSu())
        << QStringLiteral("sort=%1 %2 type=%3").arg(m.SortField, m.SortValue).arg(int(m.SortType))
        << QStringLiteral("fields=%1 values=%2")
               .arg(m.SortFields.join(u','), m.SortValues.join(u','));
    return parts.join(u'\n');
}

} // namespace

class TestCols final : public QObject
{
    Q_OBJECT

private slots:
    void settingsFileToModel_data();
    void settingsFileToModel();
    void missingFileChangesNothing();
    void saveWritesTheExactFormat();
    void saveThenReadIsAFixedPoint();
    void saveGrowsSortValuesToTheFields();
    void saveReportsAnUnwritableFile();
    void emptyColumnListDoesNotCrash();
    void selectLists();
    void lookups_data();
    void lookups();
    void entryGridFillAndReadBack();
    void entryGridWithoutFillColumns();
    void entryGridWidthCapIsPersisted();

private:
    // Returns the path of a new file for these bytes; without the Text flag no line ending is
    // translated. The number in the name keeps the rows apart, and the QFile closes on return, so
    // the content is written out before the model reads it.
    QString write(const QByteArray &content)
    {
        const QString path = m_dir.filePath(QStringLiteral("f%1.db").arg(++m_files));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(content);
        return path;
    }

    QTemporaryDir m_dir;
    int m_files = 0;
};

void TestCols::settingsFileToModel_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");

    // The columns as defaults() builds them. In a:80:1:2:0:2 the width is 80, xh 1, alignment 2
    // (taCenter), show 0 (lxsXianShi) and fill 2 (ltxBiTian).
    const QString plainCols = u"id:80:0:2:0:0\na:80:1:2:0:2\nb:80:2:2:2:1\nsl:80:3:2:1:3\n"
                              "je:80:4:2:3:0\n"_qs;
    QTest::newRow("sort section only, defaults filled in")
        << QByteArray("[ColSortConfig]\r\n")
        << plainCols + u"lock=0\nsort=id desc type=0\nfields=id values=desc"_qs;
    // Columns are sorted by xh but not renumbered: je 0, a 1, b 2, id 4, sl 9. The fallback sort
    // field is the first column after this sorting, so it is je and no longer id.
    QTest::newRow("widths, alignment and order")
        << QByteArray("[id]\r\nfLk=120\r\nxh=4\r\nfDqfs=1\r\n[je]\r\nxh=0\r\nfLk=55\r\n"
                      "[sl]\r\nxh=9\r\n")
        << u"je:55:0:2:3:0\na:80:1:2:0:2\nb:80:2:2:2:1\nid:120:4:1:0:0\nsl:80:9:2:1:3\n"
           "lock=0\nsort=je desc type=0\nfields=je values=desc"_qs;
    // id is lxsXianShi, so 3 counts as hidden and is stored as 1. b (lxsBiXian) and je (lxsBiYin)
    // are fixed and ignore what the file says.
    QTest::newRow("show mode 3 hides a column the user may hide, not a must-show one")
        << QByteArray("[id]\r\nfXianShiFangShi=3\r\n[b]\r\nfXianShiFangShi=1\r\n"
                      "[je]\r\nfXianShiFangShi=0\r\n")
        << u"id:80:0:2:1:0\na:80:1:2:0:2\nb:80:2:2:2:1\nsl:80:3:2:1:3\nje:80:4:2:3:0\n"
           "lock=0\nsort=id desc type=0\nfields=id values=desc"_qs;
    // 256 has a low byte of 0, so sl becomes shown. -1 has a low byte of 255, which is not 0, so
    // id is stored as hidden, 1.
    QTest::newRow("show mode low byte counts")
        << QByteArray("[sl]\r\nfXianShiFangShi=256\r\n[id]\r\nfXianShiFangShi=-1\r\n")
        << u"id:80:0:2:1:0\na:80:1:2:0:2\nb:80:2:2:2:1\nsl:80:3:2:0:3\nje:80:4:2:3:0\n"
           "lock=0\nsort=id desc type=0\nfields=id values=desc"_qs;
    // id takes 1 as it is, and the 7 for b becomes 0. a (2) and sl (3) have the fixed modes and
    // keep them.
    QTest::newRow("fill mode above 1 becomes filled in; fixed modes ignored")
        << QByteArray("[b]\r\nfTianXieFangShi=7\r\n[id]\r\nfTianXieFangShi=1\r\n"
                      "[a]\r\nfTianXieFangShi=1\r\n[sl]\r\nfTianXieFangShi=0\r\n")
        << u"id:80:0:2:0:1\na:80:1:2:0:2\nb:80:2:2:2:0\nsl:80:3:2:1:3\nje:80:4:2:3:0\n"
           "lock=0\nsort=id desc type=0\nfields=id values=desc"_qs;
    QTest::newRow("keys that are no integers keep their values")
        << QByteArray("[id]\r\nfLk=wide\r\nxh=1.5\r\nfDqfs=\r\n")
        << plainCols + u"lock=0\nsort=id desc type=0\nfields=id values=desc"_qs;
    QTest::newRow("alignment outside 0..2 is kept as read")
        << QByteArray("[id]\r\nfDqfs=7\r\n")
        << u"id:80:0:7:0:0\na:80:1:2:0:2\nb:80:2:2:2:1\nsl:80:3:2:1:3\nje:80:4:2:3:0\n"
           "lock=0\nsort=id desc type=0\nfields=id values=desc"_qs;
    QTest::newRow("locked columns within range")
        << QByteArray("[ColSortConfig]\r\nLockedColCount=3\r\n")
        << plainCols + u"lock=3\nsort=id desc type=0\nfields=id values=desc"_qs;
    // A count out of range is replaced by 0, not cut down to the number of columns.
    QTest::newRow("locked 9 of 5 columns gives 0")
        << QByteArray("[ColSortConfig]\r\nLockedColCount=9\r\n")
        << plainCols + u"lock=0\nsort=id desc type=0\nfields=id values=desc"_qs;
    QTest::newRow("negative locked count gives 0")
        << QByteArray("[ColSortConfig]\r\nLockedColCount=-2\r\n")
        << plainCols + u"lock=0\nsort=id desc type=0\nfields=id values=desc"_qs;
    // A field takes the direction at its own place in the list: x goes with its desc, a takes asc,
    // the second a goes with its desc, and b takes asc. Pairing the lists after the dropping would
    // give a the desc that belongs to x.
    QTest::newRow("unknown and repeated sort fields dropped, directions kept by index")
        << QByteArray(
               "[ColSortConfig]\r\nSortFields=x,a,a,b,\r\nSortValues=desc,asc,desc,asc,\r\n")
        << plainCols + u"lock=0\nsort=id desc type=0\nfields=a,b values=asc,asc"_qs;
    QTest::newRow("empty sort field list gives the first column descending")
        << QByteArray("[ColSortConfig]\r\nSortFields=\r\nSortValues=asc,\r\n")
        << plainCols + u"lock=0\nsort=id desc type=0\nfields=id values=desc"_qs;
    // Only asc and desc are accepted, in any case: ASC stays, the text for b is replaced, je has
    // just the empty entry after the last comma, and sl has none at all.
    QTest::newRow("missing and bad directions become desc, valid ones keep case")
        << QByteArray(
               "[ColSortConfig]\r\nSortFields=a,b,je,sl\r\nSortValues=ASC,x;drop table,\r\n")
        << plainCols +
               u"lock=0\nsort=id desc type=0\nfields=a,b,je,sl values=ASC,desc,desc,desc"_qs;
    // A is a valid name because the column lookup ignores case, yet the check for repeats compares
    // exactly, so only the third entry is dropped.
    QTest::newRow("repeats differing in case are distinct entries")
        << QByteArray("[ColSortConfig]\r\nSortFields=a,A,a\r\nSortValues=asc,desc,asc\r\n")
        << plainCols + u"lock=0\nsort=id desc type=0\nfields=a,A values=asc,desc"_qs;
    QTest::newRow("single sort read, trimmed, any case of a field")
        << QByteArray("[ColSortConfig]\r\nLastSortField=  SL \r\nLastSortValue= Asc\r\n"
                      "LastSortType=1\r\n")
        << plainCols + u"lock=0\nsort=SL Asc type=1\nfields=id values=desc"_qs;
    QTest::newRow("sort field that is no column, direction that is no direction")
        << QByteArray("[ColSortConfig]\r\nLastSortField=id;delete from ygzl\r\n"
                      "LastSortValue=desc,1\r\n")
        << plainCols + u"lock=0\nsort=id desc type=0\nfields=id values=desc"_qs;
    QTest::newRow("section names ignore case, LF endings and a BOM")
        << QByteArray("\xEF\xBB\xBF[ID]\nFLK=33\n[colsortconfig]\nlastsortfield=je\n")
        << u"id:33:0:2:0:0\na:80:1:2:0:2\nb:80:2:2:2:1\nsl:80:3:2:1:3\nje:80:4:2:3:0\n"
           "lock=0\nsort=je desc type=0\nfields=id values=desc"_qs;
    QTest::newRow("damaged file reads as defaults")
        << QByteArray("\x00\xFF[\x01garbage\r\n===\r\n[id\r\nfLk=1", 30)
        << plainCols + u"lock=0\nsort=id desc type=0\nfields=id values=desc"_qs;
}

void TestCols::settingsFileToModel()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    TCols_vm m = defaults();
    m.SetFromFile(write(file));
    QCOMPARE(describe(m), expected);
}

void TestCols::missingFileChangesNothing()
{
    TCols_vm m = defaults();
    m.ColInfos[0].Xh = 9; // would be re-sorted by a read
    // Taken after the change to Xh, so the comparison also shows that id stays first with xh 9,
    // DESC keeps its capitals and the sort lists stay empty.
    const QString before = describe(m);
    m.SetFromFile(m_dir.filePath(QStringLiteral("absent.db")));
    QCOMPARE(describe(m), before);
}

void TestCols::saveWritesTheExactFormat()
{
    TCols_vm m;
    m.ColInfos = {col(u"id"_qs, u"编号"_qs, 0), col(u"spmc"_qs, u"商品名称"_qs, 1)};
    m.ColInfos[0].Lk = 120;
    m.ColInfos[0].Dqfs = taRightJustify;
    m.ColInfos[1].XSFS = lxsYinCang;
    m.ColInfos[1].TXfs = ltxBiTian;
    m.SetSuoDinLieSu(1);
    m.SortField = u"spmc"_qs;
    m.SortValue = u"asc"_qs;
    m.SortType = MuiltFieldSort;
    m.SortFields = {u"spmc"_qs, u"id"_qs};
    m.SortValues = {u"asc"_qs, u"desc"_qs};
    const QString path = m_dir.filePath(QStringLiteral("golden.db"));
    QString error;
    QVERIFY2(m.SaveToFile(path, &error), qPrintable(error));
    QFile f(path);
    // The Text flag must stay off here: it would turn CRLF into LF and the bytes would no longer
    // match.
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Sections follow the order of ColInfos, with ColSortConfig at the end. Every list entry is
    // followed by a comma, the last one too, and MuiltFieldSort is written as 1.
    const QByteArray golden = "[id]\r\n"
                              "fLk=120\r\n"
                              "xh=0\r\n"
                              "fDqfs=1\r\n"
                              "fXianShiFangShi=0\r\n"
                              "fTianXieFangShi=0\r\n"
                              "[spmc]\r\n"
                              "fLk=80\r\n"
                              "xh=1\r\n"
                              "fDqfs=2\r\n"
                              "fXianShiFangShi=1\r\n"
                              "fTianXieFangShi=2\r\n"
                              "[ColSortConfig]\r\n"
                              "LockedColCount=1\r\n"
                              "LastSortField=spmc\r\n"
                              "LastSortValue=asc\r\n"
                              "LastSortType=1\r\n"
                              "SortFields=spmc,id,\r\n"
                              "SortValues=asc,desc,\r\n";
    QCOMPARE(f.readAll(), golden);
}

void TestCols::saveThenReadIsAFixedPoint()
{
    TCols_vm m = defaults();
    m.ColInfos[0].Lk = 140;
    m.ColInfos[0].Xh = 3;
    m.ColInfos[3].Xh = 0;
    m.ColInfos[1].Dqfs = taRightJustify;
    m.ColInfos[2].TXfs = ltxBuTian;
    // The edits above use the positions from defaults(), so they must come before this sort, which
    // gives sl 0, a 1, b 2, id 3, je 4. Without it the model read back, which is sorted by xh,
    // would not match this one.
    m.SetSortByXh();
    m.SetSuoDinLieSu(2);
    m.SortType = MuiltFieldSort;
    m.SortFields = {u"je"_qs, u"a"_qs};
    m.SortValues = {u"asc"_qs, u"DESC"_qs};
    m.SortField = u"b"_qs;
    m.SortValue = u"asc"_qs;
    const QString first = m_dir.filePath(QStringLiteral("fixed1.db"));
    const QString second = m_dir.filePath(QStringLiteral("fixed2.db"));
    QVERIFY(m.SaveToFile(first));

    TCols_vm read = defaults();
    read.SetFromFile(first);
    QCOMPARE(describe(read), describe(m));
    QVERIFY(read.SaveToFile(second));
    QFile a(first);
    QFile b(second);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), a.readAll());
}

void TestCols::saveGrowsSortValuesToTheFields()
{
    TCols_vm m = defaults();
    m.SortFields = {u"a"_qs, u"b"_qs, u"id"_qs};
    m.SortValues = {u"asc"_qs};
    const QString path = m_dir.filePath(QStringLiteral("grow.db"));
    QVERIFY(m.SaveToFile(path));
    // SaveToFile pads the model's own list with empty entries, one for each field without a
    // direction. The extra parentheses keep the commas inside the braces from splitting the macro
    // argument.
    QCOMPARE(m.SortValues, (QStringList{u"asc"_qs, QString(), QString()}));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY(text.endsWith("SortFields=a,b,id,\r\nSortValues=asc,,,\r\n"));

    // The list is cut as well as grown: with no fields left, all three directions go.
    m.SortFields.clear();
    QVERIFY(m.SaveToFile(path));
    QVERIFY(m.SortValues.isEmpty());
    f.close();
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().endsWith("SortFields=\r\nSortValues=\r\n"));
}

void TestCols::saveReportsAnUnwritableFile()
{
    TCols_vm m = defaults();
    QString error;
    QVERIFY(!m.SaveToFile(m_dir.filePath(QStringLiteral("no/such/folder/x.db")), &error));
    QVERIFY(!error.isEmpty());
}

void TestCols::emptyColumnListDoesNotCrash()
{
    // With no columns, a locked count of 2 is out of range, a and b are unknown names, and there
    // is no first column to fall back to, so the sort settings end up empty.
    TCols_vm m;
    m.SetFromFile(write("[ColSortConfig]\r\nLockedColCount=2\r\nSortFields=a,b\r\n"
                        "LastSortField=a\r\n"));
    QCOMPARE(m.SuoDinLieSu(), 0);
    QVERIFY(m.SortFields.isEmpty());
    QVERIFY(m.SortValues.isEmpty());
    QCOMPARE(m.SortField, QString());
    QCOMPARE(m.GetSql(), u"select "_qs);
    QVERIFY(m.SaveToFile(m_dir.filePath(QStringLiteral("empty.db"))));
    TMyStringGrid2 grid;
    m.FillStrGrdCol(&grid);
    QCOMPARE(grid.ColCount(), 2);
}

void TestCols::selectLists()
{
    TCols_vm m;
    m.ColInfos = {col(u"id"_qs, u"编号"_qs, 0), col(u"spmc"_qs, u"名称"_qs, 1)};
    QCOMPARE(m.GetSqlHadA(), u"select a.id,a.spmc"_qs);
    m.ColInfos << col(u"dw"_qs, u"单位"_qs, 2, lxsBiYin);
    QCOMPARE(m.GetSql(), u"select id,spmc,dw"_qs);
    QCOMPARE(m.ColCount(), 3);
    QCOMPARE(m.GetColsCount(), 3);
}

void TestCols::lookups_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("byField");
    QTest::addColumn<int>("byCaption");
    QTest::newRow("field any case") << u"SL"_qs << 3 << -1;
    QTest::newRow("caption") << u"单位"_qs << -1 << 2;
    QTest::newRow("latin field and caption any case") << u"unit"_qs << 5 << 5;
    QTest::newRow("first of two") << u"a"_qs << 1 << -1;
    QTest::newRow("none") << u"zz"_qs << -1 << -1;
    QTest::newRow("empty") << QString() << -1 << -1;
}

void TestCols::lookups()
{
    QFETCH(QString, text);
    QFETCH(int, byField);
    QFETCH(int, byCaption);
    TCols_vm m = defaults();
    // A at position 6 matches a as well, so the lookup of a must return the first match, 1. UNIT
    // and Unit differ from the search text only in case.
    m.ColInfos << col(u"UNIT"_qs, u"Unit"_qs, 5) << col(u"A"_qs, u"重复"_qs, 6);
    QCOMPARE(m.IndexOfDbZdm(text), byField);
    QCOMPARE(m.IndexOfCxXsm(text), byCaption);
}

void TestCols::entryGridFillAndReadBack()
{
    TCols_vm m = defaults();
    m.ColInfos[0].Lk = 70;
    m.ColInfos[1].Lk = 150;
    m.ColInfos[1].Dqfs = taRightJustify;
    TMyStringGrid2 grid;
    grid.show();
    // Only the fill mode decides: je is lxsBiYin and still gets a column, while b and sl do not.
    // Grid column 0 is not a model column, so id is 1, a is 2 and je is 3.
    m.FillStrGrdCol(&grid);
    QVERIFY(grid.isVisible());
    // Fill modes TianXie and BiTian only: id, a, je.
    QCOMPARE(grid.ColCount(), 4);
    QCOMPARE(grid.ColWidths(0), 51);
    QCOMPARE(grid.Cells(1, 0), u"编号"_qs);
    QCOMPARE(grid.Cells(2, 0), u"商品名称"_qs);
    QCOMPARE(grid.Cells(3, 0), u"金额"_qs);
    QCOMPARE(grid.ColWidths(2), 150);
    QCOMPARE(grid.GetColAligns(2), taRightJustify);
    QCOMPARE(grid.GetColAligns(1), taCenter);

    grid.SetColWidths(3, 99);
    grid.SetColWidths(1, 61);
    m.SetColSortAndWidthFromStrGrd(&grid);
    // The new Xh is the number of the grid column, so it starts at 1.
    QCOMPARE(m.ColInfos[0].Xh, 1);
    QCOMPARE(m.ColInfos[0].Lk, 61);
    QCOMPARE(m.ColInfos[4].Xh, 3);
    QCOMPARE(m.ColInfos[4].Lk, 99);
    QCOMPARE(m.ColInfos[2].Xh, 2); // not in the grid: untouched
    QCOMPARE(m.ColInfos[2].Lk, 80);

    TMyStringGrid2 hidden;
    // Filling leaves visibility as it found it: the grid above stays shown, this one stays hidden.
    m.FillStrGrdCol(&hidden);
    QVERIFY(!hidden.isVisible());
}

void TestCols::entryGridWithoutFillColumns()
{
    TCols_vm m;
    m.ColInfos = {col(u"x"_qs, u"X"_qs, 0, lxsXianShi, ltxBuTian)};
    TMyStringGrid2 grid;
    grid.SetColCount(6);
    grid.SetCells(3, 0, u"old"_qs);
    grid.SetCells(1, 0, u"old"_qs);
    // Shrinking to 2 columns takes away the old text in column 3, but column 1 remains and has to
    // be cleared.
    m.FillStrGrdCol(&grid);
    QCOMPARE(grid.ColCount(), 2);
    QCOMPARE(grid.Cells(1, 0), QString());
}

void TestCols::entryGridWidthCapIsPersisted()
{
    TCols_vm m = defaults();
    m.ColInfos[1].Lk = 500;
    m.ColInfos[0].Lk = 450;
    TMyStringGrid2 grid;
    // Filling writes the limit of 450 back to the model, which is how a later save comes to store
    // it. A width of exactly 450 is left alone.
    m.FillStrGrdCol(&grid);
    QCOMPARE(grid.ColWidths(2), 450);
    QCOMPARE(m.ColInfos[1].Lk, 450);
    QCOMPARE(m.ColInfos[0].Lk, 450);
    const QString path = m_dir.filePath(QStringLiteral("cap.db"));
    QVERIFY(m.SaveToFile(path));
    // This model starts with width 80, so the 450 can only come from the file.
    TCols_vm read = defaults();
    read.SetFromFile(path);
    QCOMPARE(read.ColInfos[1].Lk, 450);
}

QTEST_MAIN(TestCols)
#include "tst_cols.moc"
