/*
 * Runs the database layer against real database files and checks what comes back: values, field
 * types, error texts and transaction state. Tests with a data table run once per row, and the ones
 * that need a ready database build a fresh TempDatabase each time, so no row sees what another one
 * stored. Short calls go through Database, which reports failure by its return value and an error
 * string; longer ones go through a Transaction guard and Statement objects, which throw DbError. A
 * Transaction that leaves its scope uncommitted is rolled back, and many of the tests rely on that
 * to clean up after themselves.
 */
#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/TempDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

using platform::Currency;
using platform::OleVariant;
using namespace platform::db;
using testsupport::TempDatabase;

namespace {

// Fixed to UTC so that comparisons do not shift with the time zone of the machine. The time
// defaults to midnight: dt(2024, 2, 29) is what a DATE column is expected to give back.
QDateTime dt(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s, ms), Qt::UTC);
}

} // namespace

// Qt Test finds the tests through the private slots. For a slot that has a partner ending in
// _data, the partner fills the table first and the slot then runs once per row. The class has no
// data members, so nothing carries over from one slot to the next.
class tst_Database final : public QObject
{
    Q_OBJECT

private slots:
    void createAttachDrop();
    void attachMissingFails();
    void locations_data();
    void locations();
    void unreachableServerFails();
    void boundValuesRoundTrip_data();
    void boundValuesRoundTrip();
    void numericScalesAreExact_data();
    void numericScalesAreExact();
    void numericBeyondMoneyFails();
    void fieldDefinitions();
    void constraintNamesInErrors_data();
    void constraintNamesInErrors();
    void parameterCountChecked();
    void guardRollsBack();
    void readOnlyRefusesWrites();
    void transactionControlRefused_data();
    void transactionControlRefused();
    void statementEndingItsTransaction_data();
    void statementEndingItsTransaction();
    void lockTimeoutReturns();
    void procedureOutputsAndReturning();
    void usedFromTwoThreadsInTurn();
};

void tst_Database::createAttachDrop()
{
    // Declared before the Database objects and so destroyed after them: the directory is removed
    // only once they are gone.
    QTemporaryDir dir;
    // The space and the Chinese characters are deliberate input: the path has to reach the engine
    // unchanged, or the file check at the end would look for a different name.
    const QString file = dir.filePath(QStringLiteral("账套 data.mdb"));
    Database db;
    QString error;
    QVERIFY2(db.create(file, {}, &error), qPrintable(error));
    QVERIFY(db.isAttached());
    QVERIFY(!db.create(file, {}, &error)); // already attached
    QVERIFY(db.execute(QStringLiteral("create table t (s varchar(10))"), {}, &error));
    // The database is created with the settings every account set relies on.
    const auto info = db.query(
        QStringLiteral("select mon$page_size, mon$sql_dialect from mon$database"), {}, &error);
    QVERIFY2(info, qPrintable(error));
    // Dialect 3 makes double quotes delimit names, which fieldDefinitions() needs for its "a b"
    // alias, and gives DATE no time of day, which the round trip of dates expects.
    QCOMPARE(info->value(0, 0).toInt64(), 16384);
    QCOMPARE(info->value(0, 1).toInt64(), 3);
    // The default character set applies to every text column that names none, as is the case for
    // all the tables in these tests.
    const auto charset = db.query(
        QStringLiteral("select trim(rdb$character_set_name) from rdb$database"), {}, &error);
    QVERIFY2(charset, qPrintable(error));
    QCOMPARE(charset->value(0, 0).toString(), QStringLiteral("UTF8"));
    QVERIFY(db.detach(&error));
    QVERIFY(!db.isAttached());

    // A second object opens the file by path, which shows that the database outlives the
    // attachment that created it. Dropping needs an attachment, ends it and deletes the file.
    Database again;
    QVERIFY2(again.attach(file, {}, &error), qPrintable(error));
    QVERIFY(again.drop(&error));
    QVERIFY(!again.isAttached());
    QVERIFY(!QFile::exists(file));
}

void tst_Database::attachMissingFails()
{
    QTemporaryDir dir;
    Database db;
    QString error;
    // The directory exists and is empty, so the missing file is the only reason to fail. Attaching
    // must not create it.
    QVERIFY(!db.attach(dir.filePath(QStringLiteral("none.fdb")), {}, &error));
    QVERIFY2(error.contains(QLatin1String("No such file")), qPrintable(error));
    QVERIFY(!db.isAttached());
    // A transaction without an attachment is refused, not a crash.
    QVERIFY_THROWS_EXCEPTION(DbError, Transaction{db});
}

// Each row gives a location and the two parts it must split into. An empty server means a local
// file, whose path comes back absolute.
void tst_Database::locations_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("path");

    QTest::newRow("absolute file") << "/data/a.mdb"
                                   << ""
                                   << "/data/a.mdb";
    // A leading slash marks a local path, so the colon belongs to the file name and "/data/a" is
    // not taken for a server.
    QTest::newRow("colon in a file name") << "/data/a:b.mdb"
                                          << ""
                                          << "/data/a:b.mdb";
    QTest::newRow("relative file") << "a.mdb"
                                   << "" << QDir::current().filePath("a.mdb");
    // The leading dot also marks a local path in spite of the colon. The expected path has lost
    // the "./", so it is cleaned as well as made absolute.
    QTest::newRow("dot relative with colon") << "./x:y.mdb"
                                             << "" << QDir::current().filePath("x:y.mdb");
    QTest::newRow("server") << "dbhost:/srv/data.mdb"
                            << "dbhost"
                            << "/srv/data.mdb";
    // The split falls at the colon, not at the slash: the port stays with the server as
    // "host/port", and the rest is handed on as the path, Chinese characters included.
    QTest::newRow("server and port") << "10.0.0.5/3051:/srv/账套/data.mdb"
                                     << "10.0.0.5/3051"
                                     << "/srv/账套/data.mdb";
}

void tst_Database::locations()
{
    QFETCH(QString, location);
    QFETCH(QString, server);
    QFETCH(QString, path);
    // Splitting is a static call on the text alone. It needs no attachment, and the files named in
    // the table do not have to exist.
    const auto [gotServer, gotPath] = Database::splitLocation(location);
    QCOMPARE(gotServer, server);
    QCOMPARE(gotPath, path);
}

void tst_Database::unreachableServerFails()
{
    // Nothing listens on port 1: the attach must fail with the engine's text, at once.
    Database db;
    QString error;
    // The loopback address answers a closed port with a refusal, so the attach does not wait for a
    // network timeout. The connection fails before the user name and password matter.
    QVERIFY(!db.attach(QStringLiteral("127.0.0.1/1:/nowhere/data.mdb"),
                       {QStringLiteral("SYSDBA"), QStringLiteral("secret")}, &error));
    QVERIFY2(!error.isEmpty(), "no error text");
    QVERIFY(!db.isAttached());
}

// The value column is what gets bound and the expected column is what must be read back. They
// differ where the column type converts the value or drops part of it.
void tst_Database::boundValuesRoundTrip_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<OleVariant>("value");
    QTest::addColumn<OleVariant>("expected");

    const OleVariant null = OleVariant::null();
    QTest::newRow("null varchar") << "varchar(20)" << null << null;
    QTest::newRow("empty variant is null") << "integer" << OleVariant() << null;
    QTest::newRow("empty string") << "varchar(20)" << OleVariant(QString())
                                  << OleVariant(QString());
    QTest::newRow("quote") << "varchar(20)" << OleVariant(QStringLiteral("O'Neil"))
                           << OleVariant(QStringLiteral("O'Neil"));
    // Lengths count characters, not bytes: these five characters take 15 bytes in UTF-8 and still
    // fit varchar(10).
    QTest::newRow("chinese") << "varchar(10)" << OleVariant(QStringLiteral("送货单测试"))
                             << OleVariant(QStringLiteral("送货单测试"));
    // The engine pads CHAR to its full length, here four characters plus 13 spaces. The padding
    // must be gone when the value is read.
    QTest::newRow("char pads trimmed") << "char(17)" << OleVariant(QStringLiteral("中文ab"))
                                       << OleVariant(QStringLiteral("中文ab"));
    QTest::newRow("smallint") << "smallint" << OleVariant(-32768) << OleVariant(-32768);
    QTest::newRow("integer from text")
        << "integer" << OleVariant(QStringLiteral("42")) << OleVariant(42);
    QTest::newRow("bigint max") << "bigint" << OleVariant(qint64(INT64_MAX))
                                << OleVariant(qint64(INT64_MAX));
    QTest::newRow("bigint min") << "bigint" << OleVariant(qint64(INT64_MIN))
                                << OleVariant(qint64(INT64_MIN));
    // The raw value counts ten-thousandths, the same unit as the stored 64-bit integer of
    // numeric(18,4). INT64_MAX is 922337203685477.5807, which has 19 digits and must still pass
    // unchanged.
    QTest::newRow("numeric max") << "numeric(18,4)" << OleVariant(Currency::fromRaw(INT64_MAX))
                                 << OleVariant(Currency::fromRaw(INT64_MAX));
    // One above INT64_MIN, which is exactly -INT64_MAX, so its negation still fits into 64 bits.
    QTest::newRow("numeric min") << "numeric(18,4)" << OleVariant(Currency::fromRaw(INT64_MIN + 1))
                                 << OleVariant(Currency::fromRaw(INT64_MIN + 1));
    QTest::newRow("numeric tiny") << "numeric(18,4)" << OleVariant(Currency::fromRaw(-1))
                                  << OleVariant(Currency::fromRaw(-1));
    QTest::newRow("numeric from integer")
        << "numeric(18,4)" << OleVariant(7) << OleVariant(Currency::fromInt(7));
    // Text is converted exactly to four decimals: "12.3456" becomes 123456 ten-thousandths.
    QTest::newRow("numeric from text") << "numeric(18,4)" << OleVariant(QStringLiteral("12.3456"))
                                       << OleVariant(Currency::fromRaw(123456));
    QTest::newRow("double") << "double precision" << OleVariant(0.1) << OleVariant(0.1);
    // A DATE column has no time of day, so 13:05 is lost and midnight comes back.
    QTest::newRow("date") << "date" << OleVariant(dt(2024, 2, 29, 13, 5))
                          << OleVariant(dt(2024, 2, 29));
    // The first day of year 1 is the earliest date the engine can store.
    QTest::newRow("old date") << "date" << OleVariant(dt(1, 1, 1)) << OleVariant(dt(1, 1, 1));
    // A TIME column keeps no date, so 2020-01-01 is lost. The time comes back on 1899-12-30, day
    // zero of OLE dates, with its milliseconds intact.
    QTest::newRow("time") << "time" << OleVariant(dt(2020, 1, 1, 23, 59, 58, 123))
                          << OleVariant(dt(1899, 12, 30, 23, 59, 58, 123));
    QTest::newRow("timestamp") << "timestamp" << OleVariant(dt(2016, 10, 1, 8, 30, 0, 5))
                               << OleVariant(dt(2016, 10, 1, 8, 30, 0, 5));
    // The day is written with one digit, so the conversion must not insist on two-digit parts.
    QTest::newRow("timestamp from text")
        << "timestamp" << OleVariant(QStringLiteral("2016-10-1 08:30:00"))
        << OleVariant(dt(2016, 10, 1, 8, 30));
    QTest::newRow("boolean") << "boolean" << OleVariant(true) << OleVariant(true);
    QTest::newRow("bool into integer") << "integer" << OleVariant(true) << OleVariant(1);
    // 40000 characters make 120000 bytes in UTF-8. That is more than one blob segment can hold
    // (65535 bytes), so writing and reading both have to work in several pieces.
    QString longText;
    for (int i = 0; i < 20000; ++i)
        longText += QStringLiteral("模板");
    QTest::newRow("text blob long")
        << "blob sub_type 1" << OleVariant(longText) << OleVariant(longText);
    QTest::newRow("text blob empty")
        << "blob sub_type 1" << OleVariant(QString()) << OleVariant(QString());
    // Steps of 7 run through all 256 byte values before they repeat, because 7 and 256 share no
    // factor. Zero bytes are among them, the very first one included, so code that stops at a
    // terminator would lose data.
    QByteArray binary;
    for (int i = 0; i < 100000; ++i)
        binary.append(char(i * 7));
    QTest::newRow("binary blob") << "blob sub_type 0" << OleVariant(binary) << OleVariant(binary);
}

void tst_Database::boundValuesRoundTrip()
{
    QFETCH(QString, type);
    QFETCH(OleVariant, value);
    QFETCH(OleVariant, expected);
    TempDatabase temp;
    QVERIFY2(temp.isValid(), qPrintable(temp.error()));
    QString error;
    // The column type is part of the SQL text and cannot be a parameter, so each row creates its
    // own table.
    QVERIFY2(temp.run({QStringLiteral("create table t (v %1)").arg(type)}, &error),
             qPrintable(error));
    Database &db = temp.database();
    QVERIFY2(db.execute(QStringLiteral("insert into t (v) values (?)"), {value}, &error),
             qPrintable(error));
    const auto packet = db.query(QStringLiteral("select v from t"), {}, &error);
    QVERIFY2(packet, qPrintable(error));
    QCOMPARE(packet->rowCount(), 1);
    const OleVariant got = packet->value(0, 0);
    QVERIFY2(got == expected,
             qPrintable(got.displayText() + QStringLiteral(" != ") + expected.displayText()));
    // The value must also suit the type the packet declares for its column, so that the field list
    // and the data agree.
    QVERIFY(DataPacket::valueFits(packet->fields[0].type, got));
    // The same value found again through a bound parameter.
    if (!expected.isNull() && !type.startsWith(QLatin1String("blob"))) {
        // Null is left out because "v = NULL" is never true in SQL, and blobs are not searched.
        // The expected value is bound, not the original one: the date row stored midnight, so a
        // search for 13:05 is not what is being tested.
        const auto found =
            db.query(QStringLiteral("select count(*) from t where v = ?"), {expected}, &error);
        QVERIFY2(found, qPrintable(error));
        QCOMPARE(found->value(0, 0).toInt64(), 1);
    }
}

// The raw column counts ten-thousandths whatever the scale of the SQL type: -123.45 at scale 2
// must arrive as -1234500.
void tst_Database::numericScalesAreExact_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<qint64>("raw");

    QTest::newRow("scale 2") << "cast(-123.45 as numeric(9,2))" << qint64(-1234500);
    // A NUMERIC without decimals still has to be reported as Numeric and not as an integer type,
    // and 12 becomes 120000.
    QTest::newRow("scale 0 numeric") << "cast(12 as numeric(18,0))" << qint64(120000);
    // Four digits fit a 16-bit integer in the engine, so this row covers the smallest storage size
    // for a scaled number.
    QTest::newRow("smallint scale 1") << "cast(-3.5 as numeric(4,1))" << qint64(-35000);
    QTest::newRow("scale 6 exact") << "cast(1.2345 as numeric(18,6))" << qint64(12345);
    // At scale 6 the number is 1234550, which is 12345.5 ten-thousandths. The half is rounded up
    // to 12346; cutting it off would give 12345.
    QTest::newRow("scale 6 rounds up") << "cast(1.23455 as numeric(18,6))" << qint64(12346);
    // The negative half moves away from zero to -12346, the mirror image of the row above.
    QTest::newRow("scale 6 rounds away") << "cast(-1.23455 as numeric(18,6))" << qint64(-12346);
    // The engine adds the scales of the factors, so 3.375 arrives at scale 8 as 337500000 and must
    // be brought down to 33750.
    QTest::newRow("product of scales")
        << "cast(1.5 as numeric(18,4)) * cast(2.25 as numeric(18,4))" << qint64(33750);
}

void tst_Database::numericScalesAreExact()
{
    QFETCH(QString, expression);
    QFETCH(qint64, raw);
    TempDatabase temp;
    QVERIFY2(temp.isValid(), qPrintable(temp.error()));
    QString error;
    // The system table rdb$database holds exactly one row, so selecting an expression from it
    // gives exactly one value.
    const auto packet = temp.database().query(
        QStringLiteral("select %1 from rdb$database").arg(expression), {}, &error);
    QVERIFY2(packet, qPrintable(error));
    QCOMPARE(packet->fields[0].type, FieldType::Numeric);
    QCOMPARE(packet->value(0, 0).toCurrency().raw(), raw);
}

void tst_Database::numericBeyondMoneyFails()
{
    // NUMERIC(18,2) holds values a four-decimal money value cannot: refuse, never wrap.
    TempDatabase temp;
    QVERIFY2(temp.isValid(), qPrintable(temp.error()));
    QString error;
    // At scale 2 this is 10^17, which fits 64 bits. At four decimals it would be 10^19, beyond the
    // limit of about 9.22 * 10^18.
    QVERIFY(!temp.database().query(
        QStringLiteral("select cast(1000000000000000.00 as numeric(18,2)) from rdb$database"), {},
        &error));
    QVERIFY2(error.contains(QLatin1String("too large")), qPrintable(error));
    // Close to the lower limit but still inside: the raw value -9223372036854775800 is only 8
    // above INT64_MIN. One more hundredth would step over it.
    const auto fits = temp.database().query(
        QStringLiteral("select cast(-922337203685477.58 as numeric(18,2)) from rdb$database"), {},
        &error);
    QVERIFY2(fits, qPrintable(error));
    QCOMPARE(fits->value(0, 0).toCurrency().raw(), qint64(-9223372036854775800));
}

void tst_Database::fieldDefinitions()
{
    TempDatabase temp;
    QVERIFY2(temp.isValid(), qPrintable(temp.error()));
    QString error;
    QVERIFY2(
        temp.run({QStringLiteral(
                     "create table t (s varchar(50), c char(17), si smallint, i integer, b bigint, "
                     "n numeric(18,4), d double precision, dt date, tm time, ts timestamp, "
                     "bo boolean, tx blob sub_type 1, bl blob)")},
                 &error),
        qPrintable(error));
    // Nothing was inserted, so the field list has to come from the statement and not from rows.
    // The quoted alias adds a name with a lower-case letter and a space.
    const auto packet =
        temp.database().query(QStringLiteral("select t.*, s as \"a b\" from t"), {}, &error);
    QVERIFY2(packet, qPrintable(error));
    // The two numbers are length and 0 for strings, precision and scale for Numeric, and 0 for the
    // rest. A string length is in characters, so varchar(50) gives 50 and not its size in bytes.
    // Unquoted names come back in upper case, the quoted alias as written, and a blob without a
    // subtype counts as binary.
    const QList<FieldDef> expected = {
        {QStringLiteral("S"), FieldType::String, 50, 0},
        {QStringLiteral("C"), FieldType::String, 17, 0},
        {QStringLiteral("SI"), FieldType::SmallInt, 0, 0},
        {QStringLiteral("I"), FieldType::Integer, 0, 0},
        {QStringLiteral("B"), FieldType::BigInt, 0, 0},
        {QStringLiteral("N"), FieldType::Numeric, 18, 4},
        {QStringLiteral("D"), FieldType::Double, 0, 0},
        {QStringLiteral("DT"), FieldType::Date, 0, 0},
        {QStringLiteral("TM"), FieldType::Time, 0, 0},
        {QStringLiteral("TS"), FieldType::Timestamp, 0, 0},
        {QStringLiteral("BO"), FieldType::Boolean, 0, 0},
        {QStringLiteral("TX"), FieldType::Text, 0, 0},
        {QStringLiteral("BL"), FieldType::Blob, 0, 0},
        {QStringLiteral("a b"), FieldType::String, 50, 0},
    };
    QCOMPARE(packet->fields, expected);
    // Names are found without regard to case, in both directions: "n" finds N and "A B" finds the
    // alias "a b". Positions start at 0, and -1 means there is no such field.
    QCOMPARE(packet->fieldIndex(u"n"), 5);
    QCOMPARE(packet->fieldIndex(u"A B"), 13);
    QCOMPARE(packet->fieldIndex(u"missing"), -1);
}

// Each statement breaks exactly one rule of the tables set up in the test, so the name in the
// error can only come from that rule.
void tst_Database::constraintNamesInErrors_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("unique") << "insert into bhgz (stm, qz) values ('B', 'SH')"
                            << QStringList{"PRIMARY or UNIQUE KEY", "UNQ1_BHGZ"};
    // The key differs from the stored 'SHDZBST' only in case. It is a duplicate because the column
    // uses the unicode_ci collation; the value 'X' is new, so the other constraint stays out of
    // it.
    QTest::newRow("primary") << "insert into bhgz (stm, qz) values ('shdzbst', 'X')"
                             << QStringList{"PRIMARY or UNIQUE KEY", "PK_BHGZ"};
    QTest::newRow("foreign") << "insert into shd (jsr) values ('nobody')"
                             << QStringList{"FOREIGN KEY", "FK_SHD_YGZL"};
    // The trigger fires for each deleted row, so this fails only because the setup puts a row into
    // ygzl.
    QTest::newRow("exception") << "delete from ygzl" << QStringList{"CtrlMemberCanNotDelete"};
}

void tst_Database::constraintNamesInErrors()
{
    QFETCH(QString, statement);
    QFETCH(QStringList, words);
    TempDatabase temp;
    QVERIFY2(temp.isValid(), qPrintable(temp.error()));
    QString error;
    // The order matters: ygzl must exist before the foreign key that refers to it, and the
    // exception before the trigger that raises it. The rows come last.
    QVERIFY2(temp.run(
                 {
                     "create table bhgz (stm varchar(30) not null collate unicode_ci, "
                     "qz varchar(6), constraint PK_BHGZ primary key (stm), "
                     "constraint UNQ1_BHGZ unique (qz))",
                     "create table ygzl (ygxm varchar(20) not null primary key)",
                     "create table shd (jsr varchar(20), constraint FK_SHD_YGZL "
                     "foreign key (jsr) references ygzl (ygxm))",
                     "create exception CtrlMemberCanNotDelete 'operator'",
                     "create trigger ygzl_bd for ygzl before delete as "
                     "begin exception CtrlMemberCanNotDelete; end",
                     "insert into bhgz values ('SHDZBST', 'SH')",
                     "insert into ygzl values ('a')",
                 },
                 &error),
             qPrintable(error));
    QVERIFY(!temp.database().execute(statement, {}, &error));
    // The engine stores unquoted names in upper case, so the exception name comes back in
    // different letters than it was created with.
    for (const QString &word : words)
        QVERIFY2(error.contains(word, Qt::CaseInsensitive), qPrintable(error));

    // The typed form carries the same text and the engine's code.
    Transaction transaction(temp.database());
    try {
        transaction.execute(statement);
        QFAIL("the statement should fail");
    } catch (const DbError &e) {
        // Nothing has written to error since the failed call above, so this compares the messages
        // of the two ways to run the same statement.
        QCOMPARE(e.text(), error);
        QVERIFY(e.code() != 0);
    }
}

void tst_Database::parameterCountChecked()
{
    TempDatabase temp;
    QVERIFY2(temp.isValid(), qPrintable(temp.error()));
    QString error;
    QVERIFY(temp.run({QStringLiteral("create table t (a integer, b varchar(5))")}));
    // One value for two markers. The message must say how many parameters the statement takes.
    QVERIFY(!temp.database().execute(QStringLiteral("insert into t values (?, ?)"), {1}, &error));
    QVERIFY2(error.contains(QLatin1String("2 parameters")), qPrintable(error));
    // The count is right this time, but an array has no form that the varchar column could take,
    // so binding it must fail.
    QVERIFY(!temp.database().execute(QStringLiteral("insert into t values (?, ?)"),
                                     {1, OleVariant::array({1, 2})}, &error));
    // A value longer than its column is the database's refusal, not a silent cut.
    QVERIFY(!temp.database().execute(QStringLiteral("insert into t values (?, ?)"),
                                     {1, QStringLiteral("toolong")}, &error));
    // Seven characters do not fit varchar(5).
    QVERIFY2(error.contains(QLatin1String("truncation")), qPrintable(error));
    // Text meant as a value never becomes SQL.
    QVERIFY(temp.database().execute(QStringLiteral("insert into t values (?, ?)"),
                                    {1, QStringLiteral("';--")}, &error));
    // Only the last insert succeeded, so row 0 is the one it wrote.
    const auto packet = temp.database().query(QStringLiteral("select b from t"), {}, &error);
    QCOMPARE(packet->value(0, 0).toString(), QStringLiteral("';--"));
}

void tst_Database::guardRollsBack()
{
    TempDatabase temp;
    QVERIFY2(temp.isValid(), qPrintable(temp.error()));
    QVERIFY(temp.run({QStringLiteral("create table t (a integer)")}));
    Database &db = temp.database();
    {
        // The destructor has to undo this insert. The second and third blocks would count two rows
        // if it did not.
        Transaction transaction(db);
        transaction.execute(QStringLiteral("insert into t values (1)"));
    } // not committed
    {
        Transaction transaction(db);
        // For a statement that changes data, execute() returns the number of rows it touched.
        QCOMPARE(transaction.execute(QStringLiteral("insert into t values (2)")), 1);
        transaction.commit();
        QVERIFY(!transaction.isActive());
        // A finished transaction cannot be committed again: the second call throws instead of
        // being ignored.
        QVERIFY_THROWS_EXCEPTION(DbError, transaction.commit());
    }
    {
        Transaction transaction(db);
        QCOMPARE(transaction.execute(QStringLiteral("update t set a = a + 1")), 1);
        transaction.rollback();
    }
    QString error;
    const auto packet = db.query(QStringLiteral("select a from t"), {}, &error);
    QVERIFY2(packet, qPrintable(error));
    QCOMPARE(packet->rowCount(), 1);
    // The value tells which blocks took effect: 2 is the committed insert, and 3 would mean that
    // the rolled back update had stayed.
    QCOMPARE(packet->value(0, 0).toInt64(), 2);
}

void tst_Database::readOnlyRefusesWrites()
{
    TempDatabase temp;
    QVERIFY2(temp.isValid(), qPrintable(temp.error()));
    QVERIFY(temp.run({QStringLiteral("create table t (a integer)"),
                      QStringLiteral("insert into t values (1)")}));
    Transaction transaction(temp.database(), TransactionMode::ReadOnly);
    QCOMPARE(transaction.query(QStringLiteral("select a from t")).rowCount(), 1);
    // All three statements run in the same transaction, so a refused write must leave it usable
    // for the next one.
    for (const char *sql : {"insert into t values (2)", "update t set a = 3", "delete from t"}) {
        try {
            transaction.execute(QString::fromLatin1(sql));
            QFAIL(sql);
        } catch (const DbError &e) {
            QVERIFY2(e.text().contains(QLatin1String("read-only")), qPrintable(e.text()));
        }
    }
}

// The type column holds the StatementType the engine is expected to report, as an int. The
// spellings vary because recognition must not depend on case, layout or optional words.
void tst_Database::transactionControlRefused_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("type");
    const int start = int(StatementType::StartTransaction);
    const int commit = int(StatementType::Commit);
    const int rollback = int(StatementType::Rollback);
    const int savepoint = int(StatementType::Savepoint);
    QTest::newRow("commit") << "commit" << commit;
    QTest::newRow("commit work") << "commit work" << commit;
    QTest::newRow("commit retain") << "COMMIT RETAIN" << commit;
    // A comment, a line break and a trailing semicolon surround the word, so looking at the start
    // of the text would not be enough to recognise it.
    QTest::newRow("commented commit") << "/* end */\n  commit ;" << commit;
    QTest::newRow("rollback") << "rollback" << rollback;
    QTest::newRow("rollback work") << "Rollback Work" << rollback;
    QTest::newRow("rollback retain") << "rollback retain" << rollback;
    QTest::newRow("set transaction") << "set transaction" << start;
    QTest::newRow("set transaction read only") << "set transaction read only wait" << start;
    QTest::newRow("savepoint") << "savepoint s1" << savepoint;
    QTest::newRow("release savepoint") << "release savepoint s1" << savepoint;
    // It begins like a rollback but only goes back to a savepoint, so it must be reported as
    // Savepoint and not as Rollback.
    QTest::newRow("rollback to savepoint") << "rollback to savepoint s1" << savepoint;
}

// Refused before it runs, through both ways in, for both modes; the transaction goes on and
// what it did before stays its own.
void tst_Database::transactionControlRefused()
{
    QFETCH(QString, sql);
    QFETCH(int, type);
    TempDatabase temp;
    QVERIFY2(temp.isValid(), qPrintable(temp.error()));
    QVERIFY(temp.run({QStringLiteral("create table t (a integer)"),
                      QStringLiteral("insert into t values (1)")}));
    Database &db = temp.database();
    {
        Transaction transaction(db);
        // Preparing is allowed and is enough to learn the type; nothing is executed in this block.
        Statement prepared(transaction, sql);
        QCOMPARE(int(prepared.type()), type);
        QVERIFY(controlsTransaction(prepared.type()));
    }
    for (const TransactionMode mode : {TransactionMode::ReadWrite, TransactionMode::ReadOnly}) {
        Transaction transaction(db, mode);
        if (mode == TransactionMode::ReadWrite)
            transaction.execute(QStringLiteral("insert into t values (2)"));
        QVERIFY_THROWS_EXCEPTION(TransactionControlError, transaction.execute(sql));
        QVERIFY_THROWS_EXCEPTION(TransactionControlError, transaction.query(sql));
        QVERIFY(transaction.isActive());
        // The count shows that the transaction went on with its own data: the committed row plus
        // the new one when writing, the committed row alone when reading only.
        QCOMPARE(transaction.query(QStringLiteral("select count(*) from t")).value(0, 0),
                 OleVariant(qint64(mode == TransactionMode::ReadWrite ? 2 : 1)));
        // Leaves the scope uncommitted: the insert goes back.
    }
    QString error;
    const auto packet = db.query(QStringLiteral("select a from t"), {}, &error);
    QVERIFY2(packet, qPrintable(error));
    // A commit that slipped through would have kept the row with 2, and there would be two rows
    // here.
    QCOMPARE(packet->rowCount(), 1);
    QCOMPARE(packet->value(0, 0).toInt64(), 1);

    // Everything else is the statement's own business.
    Transaction transaction(db);
    // These are only prepared, never run, so the table does not change and their order does not
    // matter.
    for (const char *other : {"select a from t", "insert into t values (3)", "update t set a = 4",
                              "delete from t where a = 4", "execute block as begin end"}) {
        const Statement statement(transaction, QString::fromLatin1(other));
        QVERIFY2(!controlsTransaction(statement.type()), other);
    }
}

// The table starts with one committed row, and the first round adds a second one before the
// statement runs. A commit therefore leaves 2 rows and a rollback leaves 1.
void tst_Database::statementEndingItsTransaction_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("engineRefuses"); // the engine itself refuses to run it here
    QTest::addColumn<bool>("active");        // the Transaction still holds a transaction after
    QTest::addColumn<int>("kept");           // rows of t after the guard rolled back what it holds
    QTest::newRow("commit") << "commit" << false << false << 2;
    QTest::newRow("commit work") << "commit work" << false << false << 2;
    QTest::newRow("rollback") << "rollback" << false << false << 1;
    QTest::newRow("rollback work") << "rollback work" << false << false << 1;
    // The retaining forms end the work but keep the transaction context, so the guard stays active
    // while the row is already committed or undone.
    QTest::newRow("commit retain") << "commit retain" << false << true << 2;
    QTest::newRow("rollback retain") << "rollback retain" << false << true << 1;
    // A second transaction cannot start on the handle of a running one.
    QTest::newRow("set transaction") << "set transaction" << true << true << 1;
}

// Run through a Statement of its own, a statement that ends the transaction leaves the guard
// without one: no later use and no rollback on the way out touches the handle the engine let go.
void tst_Database::statementEndingItsTransaction()
{
    QFETCH(QString, sql);
    QFETCH(bool, engineRefuses);
    QFETCH(bool, active);
    QFETCH(int, kept);
    TempDatabase temp;
    QVERIFY2(temp.isValid(), qPrintable(temp.error()));
    QVERIFY(temp.run({QStringLiteral("create table t (a integer)"),
                      QStringLiteral("insert into t values (1)")}));
    Database &db = temp.database();
    // Only the first round inserts. The other two repeat the statement in a new Transaction on the
    // same connection, which shows that the round before left nothing behind that disturbs the
    // next.
    for (int round = 0; round < 3; ++round) {
        Transaction transaction(db);
        if (round == 0)
            transaction.execute(QStringLiteral("insert into t values (2)"));
        // Declared after the transaction, so it is destroyed first, before the guard rolls back
        // whatever it still holds.
        Statement statement(transaction, sql);
        if (engineRefuses)
            QVERIFY_THROWS_EXCEPTION(DbError, statement.execute());
        else
            statement.execute();
        QCOMPARE(transaction.isActive(), active);
        if (!active) {
            // Once the transaction is gone, every call that needs one must throw, rollback()
            // included, although the destructor that follows must stay quiet.
            QVERIFY_THROWS_EXCEPTION(DbError, transaction.query(QStringLiteral("select a from t")));
            QVERIFY_THROWS_EXCEPTION(DbError, transaction.commit());
            QVERIFY_THROWS_EXCEPTION(DbError, transaction.rollback());
        }
    }
    QString error;
    const auto packet = db.query(QStringLiteral("select count(*) from t"), {}, &error);
    QVERIFY2(packet, qPrintable(error));
    QCOMPARE(packet->value(0, 0).toInt64(), kept);
    QVERIFY(db.detach(&error));
}

void tst_Database::lockTimeoutReturns()
{
    TempDatabase temp;
    QVERIFY2(temp.isValid(), qPrintable(temp.error()));
    QVERIFY(temp.run({QStringLiteral("create table t (id integer primary key, a integer)"),
                      QStringLiteral("insert into t values (1, 0)")}));
    // The competing update runs on a second attachment to the same file, like that of another
    // client.
    Database other;
    QString error;
    QVERIFY2(other.attach(temp.path(), {}, &error), qPrintable(error));

    Transaction holder(temp.database());
    // Left uncommitted on purpose: the row stays locked by this transaction until the commit after
    // the loop.
    holder.execute(QStringLiteral("update t set a = 1 where id = 1"));
    // The holder commits later on this same thread, so a waiter without a limit would block the
    // test for good. Each failed waiter is rolled back at the end of its round.
    for (int timeout : {0, 1}) {
        Transaction waiter(other, TransactionMode::ReadWrite, timeout);
        try {
            waiter.execute(QStringLiteral("update t set a = 2 where id = 1"));
            QFAIL("the second writer should not get the lock");
        } catch (const DbError &e) {
            // The engine words the two refusals differently, a conflict when it does not wait and
            // a lock time-out when it does, so either word will do.
            QVERIFY2(e.text().contains(QLatin1String("conflict"), Qt::CaseInsensitive) ||
                         e.text().contains(QLatin1String("lock"), Qt::CaseInsensitive),
                     qPrintable(e.text()));
        }
    }
    holder.commit();
    // Once the lock is free the same update goes through.
    Transaction waiter(other, TransactionMode::ReadWrite, 1);
    // This transaction began after the commit, so it sees the new version of the row and can
    // update it.
    QCOMPARE(waiter.execute(QStringLiteral("update t set a = 2 where id = 1")), 1);
    waiter.commit();
}

void tst_Database::procedureOutputsAndReturning()
{
    TempDatabase temp;
    QVERIFY2(temp.isValid(), qPrintable(temp.error()));
    QString error;
    QVERIFY2(temp.run({QStringLiteral("create table t (id integer, s varchar(10))"),
                       QStringLiteral("create procedure p (a integer) returns (x integer, "
                                      "y varchar(10)) as begin x = a * 2; y = 'ok'; end")},
                      &error),
             qPrintable(error));
    Transaction transaction(temp.database());
    // Executing a procedure opens no cursor, so isQuery() is false, yet its output values are read
    // like a single row: next() succeeds once, value() gives 21 * 2 = 42, and the following next()
    // reports the end.
    Statement procedure(transaction, QStringLiteral("execute procedure p(?)"));
    QVERIFY(!procedure.isQuery());
    QCOMPARE(procedure.parameterCount(), 1);
    procedure.execute({21});
    QVERIFY(procedure.next());
    QCOMPARE(procedure.value(0).toInt64(), 42);
    QCOMPARE(procedure.value(1).toString(), QStringLiteral("ok"));
    QVERIFY(!procedure.next());

    Statement insert(transaction,
                     QStringLiteral("insert into t (id, s) values (?, ?) returning id, s"));
    // The statement is prepared once and run three times. Each run must hand out its own RETURNING
    // row and not one left over from the run before.
    for (int i = 1; i <= 3; ++i) {
        insert.execute({i, QStringLiteral("行%1").arg(i)});
        const DataPacket row = insert.fetchAll();
        QCOMPARE(row.rowCount(), 1);
        QCOMPARE(row.value(0, 1).toString(), QStringLiteral("行%1").arg(i));
    }
    Statement select(transaction, QStringLiteral("select id from t where id >= ? order by id"));
    QVERIFY(select.isQuery());
    // Rows 2 and 3 match, but only the first is fetched, so the cursor is still open when the
    // statement is run again below.
    select.execute({2});
    QVERIFY(select.next());
    QCOMPARE(select.value(0).toInt64(), 2);
    // Running again restarts the cursor with the new parameter.
    select.execute({1});
    // Three rows prove that the new parameter took effect and that reading began at the first row;
    // the old parameter matches only two.
    QCOMPARE(select.fetchAll().rowCount(), 3);
    // After fetchAll() has read to the end there is no current row, so asking for a value throws.
    QVERIFY_THROWS_EXCEPTION(DbError, select.value(0));
}

void tst_Database::usedFromTwoThreadsInTurn()
{
    TempDatabase temp;
    QVERIFY2(temp.isValid(), qPrintable(temp.error()));
    QVERIFY(temp.run({QStringLiteral("create table t (n integer, who varchar(10))")}));
    Database &db = temp.database();
    // The worker counts failures instead of using QVERIFY, which would only return from the lambda
    // and not from the test.
    std::atomic<int> failures = 0;
    QString lastError;
    // Like a pooled connection: leased to one thread, returned, leased to the next.
    for (const QString &who : {QStringLiteral("first"), QStringLiteral("second")}) {
        // The name is captured by value and the rest by reference. That works because the thread
        // is waited for before the loop goes on. DbError is caught inside, since an exception that
        // leaves a thread function ends the program.
        QThread *thread = QThread::create([&, who] {
            try {
                Transaction transaction(db);
                Statement insert(transaction, QStringLiteral("insert into t values (?, ?)"));
                for (int i = 0; i < 50; ++i)
                    insert.execute({i, who});
                transaction.commit();
                // Started after the commit, so it sees the 50 rows written just before. Filtering
                // by name keeps the first thread's rows out of the second thread's count.
                Transaction reader(db, TransactionMode::ReadOnly);
                if (reader.query(QStringLiteral("select * from t where who = ?"), {who})
                        .rowCount() != 50)
                    ++failures;
            } catch (const DbError &e) {
                lastError = e.text();
                ++failures;
            }
        });
        thread->start();
        // Waiting here keeps the use strictly one after the other: the next thread starts only
        // when this one has finished. It also makes lastError readable without a lock.
        QVERIFY(thread->wait(30000));
        // QThread::create() leaves the thread object to its caller.
        delete thread;
    }
    QVERIFY2(failures == 0, qPrintable(lastError));
    QString error;
    const auto packet = db.query(QStringLiteral("select count(*) from t"), {}, &error);
    // Two threads with 50 rows each, counted from the main thread, which now uses the connection
    // again itself.
    QCOMPARE(packet->value(0, 0).toInt64(), 100);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_Database)
#include "tst_database.moc"
