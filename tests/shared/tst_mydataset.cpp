#include "platform/db/Transaction.h"
#include "shared/MyDataSet.h"
#include "tests/support/TempDatabase.h"

#include <QTest>

using platform::Currency;
using platform::OleVariant;
using platform::db::DbError;
using testsupport::TempDatabase;

Q_DECLARE_METATYPE(TLocateOptions)

class tst_MyDataSet final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void closeThenOpenRunsTheNewText();
    void openFailureRaisesTheDatabaseMessage();
    void fieldsReadTheCurrentRecord();
    void emptyResultReadsNull();
    void locate_data();
    void locate();
    void xmlDataRoundTrip();
    void runsInsideTheCallersTransaction();

private:
    std::unique_ptr<TempDatabase> m_temp;
};

void tst_MyDataSet::initTestCase()
{
    m_temp = std::make_unique<TempDatabase>();
    QVERIFY2(m_temp->isValid(), qPrintable(m_temp->error()));
    QString error;
    QVERIFY2(m_temp->run({"create table spzl (id varchar(17) not null primary key, "
                          "spmc varchar(50), dj numeric(18,4), sl integer, rq date, "
                          "ts timestamp, f double precision)",
                          "insert into spzl values ('1', '螺丝 M3', 12.5, 3, '2024-2-29', "
                          "'2024-2-29 13:14:15', 0.25)",
                          "insert into spzl values ('2', 'O''Neil bolt', 0.0001, null, null, "
                          "null, null)",
                          "insert into spzl values ('3', '螺母', 12.5, 7, '2024-3-1', null, null)"},
                         &error),
             qPrintable(error));
}

void tst_MyDataSet::closeThenOpenRunsTheNewText()
{
    TMyDataSet ds(&m_temp->database());
    ds.SetCommandText(QStringLiteral("select * from spzl order by id"));
    ds.Open();
    QVERIFY(ds.Active());
    QCOMPARE(ds.RecordCount(), 3);
    // Open on an open dataset keeps its result, as callers rely on Close first.
    ds.SetCommandText(QStringLiteral("select * from spzl where id = '2'"));
    ds.Open();
    QCOMPARE(ds.RecordCount(), 3);
    ds.Close();
    QVERIFY(!ds.Active());
    QCOMPARE(ds.RecordCount(), 0);
    QCOMPARE(ds.XmlData(), QString());
    ds.Open();
    QCOMPARE(ds.RecordCount(), 1);
    QCOMPARE(ds.FieldByName(u"spmc").AsString(), QStringLiteral("O'Neil bolt"));
}

void tst_MyDataSet::openFailureRaisesTheDatabaseMessage()
{
    TMyDataSet ds(&m_temp->database());
    ds.SetCommandText(QStringLiteral("select * from missing_table"));
    try {
        ds.Open();
        QFAIL("Open should fail");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(QLatin1String("MISSING_TABLE")), qPrintable(e.text()));
    }
    QVERIFY(!ds.Active());
    // A write is refused: queries run read-only.
    ds.SetCommandText(QStringLiteral("insert into spzl (id) values ('9') returning id"));
    QVERIFY_THROWS_EXCEPTION(DbError, ds.Open());
    TMyDataSet none(static_cast<platform::db::Database *>(nullptr));
    QVERIFY_THROWS_EXCEPTION(DbError, none.Open());
}

void tst_MyDataSet::fieldsReadTheCurrentRecord()
{
    TMyDataSet ds(&m_temp->database());
    ds.SetCommandText(QStringLiteral("select * from spzl order by id"));
    ds.Open();
    QCOMPARE(ds.FieldByName(u"ID").AsString(), QStringLiteral("1"));
    QCOMPARE(ds.FieldByName(u"Dj").AsCurrency(), Currency::fromRaw(125000));
    QCOMPARE(ds.FieldByName(u"dj").AsString(), QStringLiteral("12.5"));
    QCOMPARE(ds.FieldByName(u"sl").AsInteger(), 3);
    QCOMPARE(ds.FieldByName(u"rq").AsString(), QStringLiteral("2024-02-29"));
    QCOMPARE(ds.FieldByName(u"ts").AsString(), QStringLiteral("2024-02-29 13:14:15"));
    QCOMPARE(ds.FieldByName(u"f").AsFloat(), 0.25);
    QVERIFY_THROWS_EXCEPTION(DbError, ds.FieldByName(u"nope"));

    QStringList names;
    for (ds.First(); !ds.Eof(); ds.Next())
        names << ds.FieldByName(u"spmc").AsString();
    QCOMPARE(names, (QStringList{"螺丝 M3", "O'Neil bolt", "螺母"}));
    ds.First();
    ds.Next();
    QVERIFY(ds.FieldByName(u"sl").IsNull());
    QCOMPARE(ds.FieldByName(u"sl").AsInteger(), 0);
    QCOMPARE(ds.FieldByName(u"rq").AsString(), QString());
    QCOMPARE(ds.FieldByName(u"dj").AsString(), QStringLiteral("0.0001"));
}

void tst_MyDataSet::emptyResultReadsNull()
{
    TMyDataSet ds(&m_temp->database());
    ds.SetCommandText(QStringLiteral("select * from spzl where 1 = 0"));
    ds.Open();
    QCOMPARE(ds.RecordCount(), 0);
    QVERIFY(ds.Eof());
    QVERIFY(ds.FieldByName(u"spmc").IsNull());
    QCOMPARE(ds.FieldByName(u"spmc").AsString(), QString());
}

void tst_MyDataSet::locate_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<OleVariant>("keys");
    QTest::addColumn<TLocateOptions>("options");
    QTest::addColumn<int>("recNo"); // -1: not found

    const TLocateOptions none;
    QTest::newRow("exact text") << "spmc" << OleVariant(QStringLiteral("螺母")) << none << 2;
    QTest::newRow("case differs") << "spmc" << OleVariant(QStringLiteral("o'neil BOLT")) << none
                                  << -1;
    QTest::newRow("case ignored") << "spmc" << OleVariant(QStringLiteral("o'neil BOLT"))
                                  << TLocateOptions(TLocateOption::loCaseInsensitive) << 1;
    QTest::newRow("prefix needs partial")
        << "spmc" << OleVariant(QStringLiteral("螺")) << none << -1;
    QTest::newRow("partial") << "spmc" << OleVariant(QStringLiteral("螺"))
                             << TLocateOptions(TLocateOption::loPartialKey) << 0;
    QTest::newRow("numeric from text") << "dj" << OleVariant(QStringLiteral("0.0001")) << none << 1;
    QTest::newRow("numeric from currency")
        << "dj" << OleVariant(Currency::fromRaw(125000)) << none << 0;
    QTest::newRow("two fields") << "dj;sl" << OleVariant::array({Currency::fromRaw(125000), 7})
                                << none << 2;
    QTest::newRow("null key") << "sl" << OleVariant::null() << none << 1;
    QTest::newRow("key of another kind") << "sl" << OleVariant(QStringLiteral("abc")) << none << -1;
    QTest::newRow("date") << "rq" << OleVariant(QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC))
                          << none << 2;
}

void tst_MyDataSet::locate()
{
    QFETCH(QString, fields);
    QFETCH(OleVariant, keys);
    QFETCH(TLocateOptions, options);
    QFETCH(int, recNo);
    TMyDataSet ds(&m_temp->database());
    ds.SetCommandText(QStringLiteral("select * from spzl order by id"));
    ds.Open();
    ds.Next(); // a failed locate keeps this position
    QCOMPARE(ds.Locate(fields, keys, options), recNo >= 0);
    QCOMPARE(ds.RecNo(), recNo >= 0 ? recNo : 1);
}

void tst_MyDataSet::xmlDataRoundTrip()
{
    TMyDataSet ds(&m_temp->database());
    ds.SetCommandText(QStringLiteral("select * from spzl order by id"));
    ds.Open();
    TMyDataSet copy(&m_temp->database());
    copy.SetXmlData(ds.XmlData());
    QVERIFY(copy.Active());
    QCOMPARE(copy.Cds(), ds.Cds());
    QCOMPARE(copy.FieldByName(u"spmc").AsString(), QStringLiteral("螺丝 M3"));
    QVERIFY_THROWS_EXCEPTION(DbError, copy.SetXmlData(QStringLiteral("<not a packet")));
}

void tst_MyDataSet::runsInsideTheCallersTransaction()
{
    platform::db::Transaction transaction(m_temp->database());
    transaction.execute(QStringLiteral("insert into spzl (id, spmc) values ('4', '新')"));
    TMyDataSet ds(&transaction);
    ds.SetCommandText(QStringLiteral("select spmc from spzl where id = '4'"));
    ds.Open();
    QCOMPARE(ds.RecordCount(), 1);
    transaction.rollback();
}

QTEST_GUILESS_MAIN(tst_MyDataSet)
#include "tst_mydataset.moc"
