/*
 * Checks backupDatabase and restoreDatabase against real database files: data survives the trip,
 * an existing database is replaced only on request, and failures return false with a usable text.
 * The fill helper creates a table and a view in a temporary database and inserts a chosen number
 * of rows. The tests then back that up, restore it to another path and query the result through an
 * attached Database. Each call reports through a bool and an error string, and progress lines go
 * to an optional callback.
 */
#include "platform/db/Services.h"
#include "platform/db/Transaction.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTest>

using platform::Currency;
using platform::OleVariant;
using namespace platform::db;
using testsupport::TempDatabase;

class tst_Services final : public QObject
{
    Q_OBJECT

private slots:
    void backupAndRestoreKeepData();
    void restoreRefusesToOverwriteUnlessAsked();
    void failuresCarryTheEngineText_data();
    void failuresCarryTheEngineText();
    void cutBackupFailsToRestore_data();
    void cutBackupFailsToRestore();
};

namespace {

// The order matters: the view selects from the table, so the table has to be created first. The
// view's computed column lets the test see that a restored view still works.
const char *const Schema[] = {
    "create table shdzb (lsh char(17) not null primary key, wldw varchar(50), "
    "djje numeric(18,4), ywrq date, bz blob sub_type 1, mb blob)",
    "create view shdzbst as select lsh, wldw, djje, djje * 2 as twice from shdzb",
};

// Runs the schema first, then inserts the rows in one transaction, and turns a DbError into a
// false result with its text. The rows are fixed by their index, so the same count gives the same
// data each time.
bool fill(TempDatabase &temp, int rows, QString *error)
{
    QStringList statements;
    for (const char *sql : Schema)
        statements << QString::fromLatin1(sql);
    if (!temp.run(statements, error))
        return false;
    try {
        Transaction transaction(temp.database());
        for (int i = 0; i < rows; ++i) {
            // The prefix has 14 characters and the padded index three, which fills the char(17)
            // key exactly and stays unique up to 1000 rows. The last value is i bytes long, so row
            // 0 stores an empty blob and row 7 seven bytes of value 7.
            transaction.execute(QStringLiteral("insert into shdzb values (?, ?, ?, ?, ?, ?)"),
                                {QStringLiteral("20240101000000%1").arg(i, 3, 10, QLatin1Char('0')),
                                 QStringLiteral("客户 O'Neil %1").arg(i),
                                 Currency::fromRaw(i * 12345),
                                 QDateTime(QDate(2024, 1, 1).addDays(i), QTime(0, 0), Qt::UTC),
                                 QStringLiteral("备注").repeated(i + 1), QByteArray(i, char(i))});
        }
        // Inside the try block, so a failing commit is reported like a failing insert.
        transaction.commit();
    } catch (const DbError &e) {
        *error = e.text();
        return false;
    }
    return true;
}

} // namespace

void tst_Services::backupAndRestoreKeepData()
{
    TempDatabase temp;
    QVERIFY2(temp.isValid(), qPrintable(temp.error()));
    QString error;
    QVERIFY2(fill(temp, 200, &error), qPrintable(error));
    // The order by clause is needed because the packets are compared row by row later, and a
    // restored database need not return rows in the same physical order.
    const auto before = temp.database().query(
        QStringLiteral("select * from shdzbst join shdzb using (lsh) order by lsh"), {}, &error);
    QVERIFY2(before, qPrintable(error));

    // The backup runs while the database is attached, as the server does it.
    const QString backup = QDir(temp.folder()).filePath(QStringLiteral("备份 1.VmBak"));
    QStringList lines;
    QVERIFY2(backupDatabase(
                 temp.path(), backup, {}, [&](const QString &line) { lines << line; }, &error),
             qPrintable(error));
    QVERIFY(QFileInfo(backup).size() > 0);
    // The engine folds unquoted names to upper case, so the table created as shdzb is listed as
    // SHDZB.
    QVERIFY2(lines.join(QLatin1Char('\n')).contains(QLatin1String("SHDZB")),
             qPrintable(lines.join(QLatin1Char('\n'))));

    const QString restored = QDir(temp.folder()).filePath(QStringLiteral("restored.mdb"));
    lines.clear();
    QVERIFY2(restoreDatabase(
                 backup, restored, {}, false, [&](const QString &line) { lines << line; }, &error),
             qPrintable(error));
    QVERIFY(!lines.isEmpty());
    Database db;
    QVERIFY2(db.attach(restored, {}, &error), qPrintable(error));
    const auto after = db.query(
        QStringLiteral("select * from shdzbst join shdzb using (lsh) order by lsh"), {}, &error);
    QVERIFY2(after, qPrintable(error));
    QCOMPARE(after->rowCount(), 200);
    QCOMPARE(*after, *before);
    // Reads the page size from the engine's monitoring table: the restored database must use pages
    // of 16384 bytes.
    const auto pageSize =
        db.query(QStringLiteral("select mon$page_size from mon$database"), {}, &error);
    QCOMPARE(pageSize->value(0, 0).toInt64(), 16384);
    QVERIFY(db.drop(&error));
}

void tst_Services::restoreRefusesToOverwriteUnlessAsked()
{
    TempDatabase source;
    TempDatabase target(QStringLiteral("target.fdb"));
    QVERIFY2(source.isValid() && target.isValid(), qPrintable(source.error() + target.error()));
    QString error;
    QVERIFY2(fill(source, 3, &error), qPrintable(error));
    QVERIFY(target.run({QStringLiteral("create table other (a integer)")}));
    // The engine cannot replace a database file that is in use, so the target is detached before
    // the restore and attached again afterwards to look at the result.
    QVERIFY(target.database().detach());

    const QString backup = QDir(source.folder()).filePath(QStringLiteral("a.VmBak"));
    QVERIFY2(backupDatabase(source.path(), backup, {}, nullptr, &error), qPrintable(error));
    QVERIFY(!restoreDatabase(backup, target.path(), {}, false, nullptr, &error));
    QVERIFY2(error.contains(QLatin1String("already exists")), qPrintable(error));
    QVERIFY2(restoreDatabase(backup, target.path(), {}, true, nullptr, &error), qPrintable(error));

    QVERIFY2(target.database().attach(target.path(), {}, &error), qPrintable(error));
    const auto rows =
        target.database().query(QStringLiteral("select count(*) from shdzb"), {}, &error);
    QVERIFY2(rows, qPrintable(error));
    QCOMPARE(rows->value(0, 0).toInt64(), 3);
    // The table made in the target beforehand must be gone: a restore replaces the database and
    // does not merge into it.
    QVERIFY(!target.database().query(QStringLiteral("select * from other"), {}, &error));
}

void tst_Services::failuresCarryTheEngineText_data()
{
    QTest::addColumn<bool>("backup");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("word");
    QTest::newRow("backup of a missing database") << true << "missing.fdb"
                                                  << "missing.fdb";
    QTest::newRow("restore of a missing file") << false << "missing.VmBak"
                                               << "missing.VmBak";
    QTest::newRow("restore of a file that is no backup") << false << "garbage.VmBak"
                                                         << "backup";
}

void tst_Services::failuresCarryTheEngineText()
{
    QFETCH(bool, backup);
    QFETCH(QString, source);
    QFETCH(QString, word);
    QTemporaryDir dir;
    // The file is written for each data row although only the last one reads it. Its 4096 equal
    // bytes give it a plausible size without any backup structure.
    QVERIFY(testsupport::writeBytes(dir.filePath(QStringLiteral("garbage.VmBak")),
                                    QByteArray(4096, 'x')));
    QString error;
    const bool ok = backup ? backupDatabase(dir.filePath(source), dir.filePath("out.VmBak"), {},
                                            nullptr, &error)
                           : restoreDatabase(dir.filePath(source), dir.filePath("out.fdb"), {},
                                             false, nullptr, &error);
    QVERIFY(!ok);
    QVERIFY2(error.contains(word, Qt::CaseInsensitive), qPrintable(error));
    // A failed restore must not leave a database file behind that could later be mistaken for a
    // good one.
    QVERIFY(!QFile::exists(dir.filePath("out.fdb")));
}

void tst_Services::cutBackupFailsToRestore_data()
{
    QTest::addColumn<int>("percent");
    // The cuts fall near the start, in the middle and shortly before the end, where nearly all
    // data has already been restored.
    for (const int percent : {5, 50, 99})
        QTest::addRow("cut to %d%%", percent) << percent;
}

// The engine asks for the next volume where a backup file ends too early; that is the
// restore's failure, never its success.
void tst_Services::cutBackupFailsToRestore()
{
    QFETCH(int, percent);
    TempDatabase source;
    QVERIFY2(source.isValid(), qPrintable(source.error()));
    QString error;
    QVERIFY2(fill(source, 200, &error), qPrintable(error));
    const QString backup = QDir(source.folder()).filePath(QStringLiteral("full.VmBak"));
    QVERIFY2(backupDatabase(source.path(), backup, {}, nullptr, &error), qPrintable(error));
    QByteArray bytes = testsupport::readBytes(backup);
    // The product is taken in 64 bits, since size times 99 would overflow an int from about 21.7
    // million bytes. For 1000 bytes and 50 percent, 500 remain.
    bytes.truncate(int(qint64(bytes.size()) * percent / 100));
    const QString cut = QDir(source.folder()).filePath(QStringLiteral("cut.VmBak"));
    QVERIFY(testsupport::writeBytes(cut, bytes));
    const QString target = QDir(source.folder()).filePath(QStringLiteral("restored.fdb"));
    QStringList lines;
    // Earlier calls share this string; clearing it makes the check below depend on the restore
    // alone.
    error.clear();
    QVERIFY(!restoreDatabase(
        cut, target, {}, true, [&](const QString &line) { lines << line; }, &error));
    QVERIFY2(!error.isEmpty(), qPrintable(lines.join(u'\n')));
}

QTEST_GUILESS_MAIN(tst_Services)
#include "tst_services.moc"
