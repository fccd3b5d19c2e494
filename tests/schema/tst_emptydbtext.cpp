/*
 * Holds GetEmptyDbSqls to an exact list of twelve statements, so that changed wording or order
 * fails. The data function pairs each expected text with its position, and the test compares one
 * position per row. A separate check measures the permission string of the last statement.
 */
#include "shared/EmptyDb.h"

#include <QTest>

class TestEmptyDbText final : public QObject
{
    Q_OBJECT

private slots:
    void statements_data();
    void statements();
    void allRights();
};

void TestEmptyDbText::statements_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("sql");

    const QStringList expected = {
        "update ygzl set kdl = 0",
        "delete from SHDZB",
        "delete from WLDWFL",
        "delete from WLDWZL",
        "delete from SPFL",
        "delete from SPZL",
        "delete from YGFL",
        "delete from YGZL",
        "delete from xtsz",
        "delete from bhgz",
        "insert into bhgz(stm, qz, bhw) values ('SHDZBST','No-','4204')",
        "insert into ygzl(id, ygxm, kdl, qx) values (001, '默认员工', 1,'" +
            QString(300, QLatin1Char('1')) + "')",
    };
    // Row tags count from 1 and the index from 0, so tag 12 is index 11.
    for (int i = 0; i < expected.size(); ++i) {
        QTest::addRow("%d", i + 1) << i << expected.at(i);
    }
}

void TestEmptyDbText::statements()
{
    QFETCH(int, index);
    QFETCH(QString, sql);
    const QStringList sqls = GetEmptyDbSqls();
    // A wrong count returns here, before at() could read past the end.
    QCOMPARE(sqls.size(), 12);
    QCOMPARE(sqls.at(index), sql);
}

// Exactly 300 permission characters between the quotes of the last statement.
void TestEmptyDbText::allRights()
{
    const QString last = GetEmptyDbSqls().constLast();
    // The last ,' opens the final literal; adding 2 skips both characters.
    const qsizetype open = last.lastIndexOf(QLatin1String(",'"));
    const qsizetype close = last.lastIndexOf(QLatin1String("')"));
    QVERIFY(open > 0 && close > open);
    const QString rights = last.mid(open + 2, close - open - 2);
    QCOMPARE(rights.size(), 300);
    QCOMPARE(rights.count(QLatin1Char('1')), 300);
}

QTEST_GUILESS_MAIN(TestEmptyDbText)
#include "tst_emptydbtext.moc"
