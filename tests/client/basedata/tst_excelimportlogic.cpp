// The import's plain parts: position pre-mapping, the mapping check and the SQL value of
// every kind of cell for every field type.

#include "client/basedata/ExcelImportLogic.h"

#include <QtTest>

using platform::Currency;
using platform::OleVariant;

// QtTest can carry this type in a data column only when it is known to the meta-type system. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(OleVariant)

namespace {

// Six columns, of which id cannot be imported, so five remain. Keeping id in front means that
// importable fields and table columns have different indexes, and the code under test has to skip
// it rather than pair them by position.
TCols_vm fiveFields()
{
    TCols_vm cols;
    const struct
    {
        const char *field;
        const char *caption;
        TSuJuLeiXin_vm type;
        bool importable;
    } rows[] = {{"id", "编号", sjlxWb, false},  {"spmc", "名称", sjlxWb, true},
                {"xhgg", "规格", sjlxWb, true}, {"dw", "单位", sjlxWb, true},
                {"dj", "单价", sjlxXs, true},   {"jm", "简码", sjlxWb, true}};
    for (const auto &r : rows) {
        TColInfo_vm c;
        c.DbZdm = QString::fromLatin1(r.field);
        c.CxXsm = QString::fromUtf8(r.caption);
        c.Sjlx = r.type;
        // Only the decimal column has a number of places, 2; the others carry -1.
        c.XSWS = r.type == sjlxXs ? 2 : -1;
        c.CanInport = r.importable;
        cols.ColInfos << c;
    }
    return cols;
}

} // namespace

class TestExcelImportLogic final : public QObject
{
    Q_OBJECT

private slots:
    void preMapStopsWhereTheSheetEnds();
    void mappingRefusesTheFirstMissingColumn();
    void cellValue_data();
    void cellValue();
    void keyCollisionIsTheTablesPrimaryKeyOnly_data();
    void keyCollisionIsTheTablesPrimaryKeyOnly();
};

void TestExcelImportLogic::preMapStopsWhereTheSheetEnds()
{
    const TCols_vm cols = fiveFields();
    const QStringList captions = excelimport::ImportableCaptions(cols);
    QCOMPARE(captions, (QStringList{"名称", "规格", "单位", "单价", "简码"}));
    // Columns are given out by position, and the result is as long as the field count. Five fields
    // over three columns leave two empty strings; two fields drop column C.
    QCOMPARE(excelimport::PreMap(5, {"A", "B", "C"}), (QStringList{"A", "B", "C", "", ""}));
    QCOMPARE(excelimport::PreMap(2, {"A", "B", "C"}), (QStringList{"A", "B"}));
}

void TestExcelImportLogic::mappingRefusesTheFirstMissingColumn()
{
    const TCols_vm cols = fiveFields();
    const QStringList captions = excelimport::ImportableCaptions(cols);
    QList<YinSe> mappings;
    QString message;
    // Fields 4 and 5 are both without a column. The message names only the first, counted from 1,
    // and no partial mapping is left behind.
    QVERIFY(!excelimport::BuildYinSe(cols, captions, {"A", "B", "C", "", ""}, {"A", "B", "C"},
                                     &mappings, &message));
    QCOMPARE(message, QStringLiteral("第4个映射字段在Excel文件中不存在！"));
    QVERIFY(mappings.isEmpty());
    // Two fields may take the same column.
    QVERIFY(excelimport::BuildYinSe(cols, captions, {"A", "B", "C", "A", "A"}, {"A", "B", "C"},
                                    &mappings, &message));
    QCOMPARE(mappings.size(), 5);
    // Index 3 is dj, which is index 4 in the table because id is left out. Its type and its 2
    // places come from the column description.
    QCOMPARE(mappings.at(3).TbFd, u"dj");
    QCOMPARE(mappings.at(3).XlsFd, u"A");
    QCOMPARE(mappings.at(3).Sjlx, sjlxXs);
    QCOMPARE(mappings.at(3).XsWs, 2);
}

// The expected values are pieces of SQL, so text and dates include their quotes.
void TestExcelImportLogic::cellValue_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<OleVariant>("cell");
    QTest::addColumn<QString>("value"); // "<refused>": cannot be converted
    const QString no = QStringLiteral("<refused>");
    const QDateTime t(QDate(2016, 3, 5), QTime(9, 5, 3));
    // Outer spaces are trimmed and an inner quote is doubled, so that it does not end the SQL text
    // early.
    QTest::newRow("text trimmed") << int(sjlxWb) << OleVariant(QStringLiteral(" O'Neil "))
                                  << "'O''Neil'";
    QTest::newRow("text from integer") << int(sjlxWb) << OleVariant(qint64(42)) << "'42'";
    QTest::newRow("text from number") << int(sjlxWb) << OleVariant(2.5) << "'2.5'";
    QTest::newRow("text empty") << int(sjlxWb) << OleVariant() << "''";
    QTest::newRow("integer") << int(sjlxZs) << OleVariant(qint64(-7)) << "-7";
    QTest::newRow("integer from whole double") << int(sjlxZs) << OleVariant(3.0) << "3";
    // A fraction is refused rather than rounded: 3.0 gives 3, but 3.5 gives no value.
    QTest::newRow("integer from fraction") << int(sjlxZs) << OleVariant(3.5) << no;
    QTest::newRow("integer from text") << int(sjlxZs) << OleVariant(QStringLiteral(" 12 ")) << "12";
    QTest::newRow("integer from word") << int(sjlxZs) << OleVariant(QStringLiteral("abc")) << no;
    // An empty cell is not a refusal. It becomes 0 for integers and logicals, 0.00 for decimals,
    // an empty SQL text for text, and null for dates.
    QTest::newRow("integer empty") << int(sjlxZs) << OleVariant::null() << "0";
    // Decimals are written with the mapping's 2 places: 2.345 is rounded to 2.35, and the text 7
    // is filled up to 7.00.
    QTest::newRow("decimal") << int(sjlxXs) << OleVariant(2.345) << "2.35";
    QTest::newRow("decimal from text") << int(sjlxXs) << OleVariant(QStringLiteral("7")) << "7.00";
    QTest::newRow("decimal from word") << int(sjlxXs) << OleVariant(QStringLiteral("abc")) << no;
    QTest::newRow("decimal empty") << int(sjlxXs) << OleVariant(QStringLiteral("  ")) << "0.00";
    // Month and day have no leading zeros, while the time of a date-time keeps them. A plain date
    // field drops the time of the cell.
    QTest::newRow("date") << int(sjlxRq) << OleVariant(t) << "'2016-3-5'";
    QTest::newRow("date from text")
        << int(sjlxRq) << OleVariant(QStringLiteral("2016/03/05")) << "'2016-3-5'";
    QTest::newRow("date from word") << int(sjlxRq) << OleVariant(QStringLiteral("soon")) << no;
    // 30 February is refused, not moved on to March.
    QTest::newRow("date impossible")
        << int(sjlxRq) << OleVariant(QStringLiteral("2016-2-30")) << no;
    QTest::newRow("date empty") << int(sjlxRq) << OleVariant() << "null";
    QTest::newRow("date-time") << int(sjlxRqsj) << OleVariant(t) << "'2016-3-5 09:05:03'";
    QTest::newRow("date-time empty") << int(sjlxRqsj) << OleVariant() << "null";
    QTest::newRow("logical 1") << int(sjlxLj) << OleVariant(qint64(1)) << "1";
    QTest::newRow("logical text") << int(sjlxLj) << OleVariant(QStringLiteral("False")) << "0";
    // The text False is understood, but a word such as yes is refused rather than read as true or
    // false.
    QTest::newRow("logical word") << int(sjlxLj) << OleVariant(QStringLiteral("yes")) << no;
    QTest::newRow("logical empty") << int(sjlxLj) << OleVariant() << "0";
}

void TestExcelImportLogic::cellValue()
{
    QFETCH(int, type);
    QFETCH(OleVariant, cell);
    QFETCH(QString, value);
    YinSe m;
    m.TbFd = QStringLiteral("f");
    m.Sjlx = TSuJuLeiXin_vm(type);
    // The same 2 places are set for each row, but only decimal fields follow them: the text row
    // for 2.5 still expects 2.5.
    m.XsWs = 2;
    // An empty optional means the cell cannot be converted. It is turned into the marker so that
    // refusals and values share one comparison.
    const std::optional<QString> got = excelimport::CellValue(cell, m);
    QCOMPARE(got.value_or(QStringLiteral("<refused>")), value);
}

// Only the primary key of the very table counts. The unique name constraint is on the same table
// and still gives false, and PK_SPZL2 merely begins with the right name, so a match on the
// beginning would be wrong.
void TestExcelImportLogic::keyCollisionIsTheTablesPrimaryKeyOnly_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("collision");
    QTest::newRow("primary key") << "violation of PRIMARY or UNIQUE KEY constraint \"PK_SPZL\" "
                                    "on table \"SPZL\""
                                 << true;
    QTest::newRow("unique name") << "violation of PRIMARY or UNIQUE KEY constraint "
                                    "\"UNQ_SPZL_TXM\" on table \"SPZL\""
                                 << false;
    QTest::newRow("other table's key") << "constraint \"PK_SPZL2\"" << false;
    QTest::newRow("lost link") << "连接异常！201103261437" << false;
}

void TestExcelImportLogic::keyCollisionIsTheTablesPrimaryKeyOnly()
{
    QFETCH(QString, reason);
    QFETCH(bool, collision);
    // The table is passed in lower case while the reasons have it in upper case, so the comparison
    // must ignore case.
    QCOMPARE(excelimport::IsKeyCollision(reason, QStringLiteral("spzl")), collision);
}

QTEST_MAIN(TestExcelImportLogic)
#include "tst_excelimportlogic.moc"
