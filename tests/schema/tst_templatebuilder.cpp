// The template builder and the databases the build made with it.

#include "platform/db/Database.h"
#include "platform/report/DefaultTemplates.h"
#include "tests/schema/SchemaFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestUtil.h"
#include "tools/MakeTemplateDb/TemplateBuilder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>

// Two groups of tests share this class. One builds databases from scripts inside m_dir and looks
// at the result or the error. The other, named shipped, reads the databases under the build's data
// folder, through attachCopy and never directly. File names come from m_files, so data rows of the
// same test do not collide.
class TestTemplateBuilder final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scriptFailureNamesLine_data();
    void scriptFailureNamesLine();
    void failedBuildLeavesNoFile();
    void refusesExistingTarget();
    void shippedDatabases_data();
    void shippedDatabases();
    void shippedListPassword();
    void shippedPrintTemplates();
    void badTemplateFolder_data();
    void badTemplateFolder();
    void templateStore();
    void isqlBuildsTheSameSchema_data();
    void isqlBuildsTheSameSchema();

private:
    bool attachCopy(const QString &file, platform::db::Database *db, QString *error);

    // Removed with everything in it when the test object is destroyed.
    QTemporaryDir m_dir;
    // Raised before use and kept across data rows. Files that belong together share one number,
    // such as bad1.sql and bad1.mdb, so only the first name of a set may increment it.
    int m_files = 0;
};

void TestTemplateBuilder::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // shippedListPassword calls libsodium directly, so the library must be ready before any test
    // runs.
    QVERIFY(sodium_init() >= 0);
}

// Attaches a private copy, since Firebird writes to a database file even when a client only reads.
// Returns false with the reason in error if the copy or the attach fails.
bool TestTemplateBuilder::attachCopy(const QString &file, platform::db::Database *db,
                                     QString *error)
{
    const QString copy = m_dir.filePath(QStringLiteral("copy%1.mdb").arg(++m_files));
    // QFile::copy does not overwrite, so the number in the name has to be new each time.
    if (!QFile::copy(file, copy)) {
        *error = QStringLiteral("cannot copy ") + file;
        return false;
    }
    // The copy inherits the permissions of its source; a read-only one would otherwise stay
    // read-only.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return db->attach(copy, platform::db::ConnectOptions{}, error);
}

void TestTemplateBuilder::scriptFailureNamesLine_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("word");

    QTest::newRow("engine refuses") << "create table a (x int);\n\ncreate tabel b (y int);\n"
                                    << ":3:"
                                    << "tabel";
    QTest::newRow("splitter refuses") << "create table a (x int);\ninsert into a values ('1);"
                                      << "line 2"
                                      << "unterminated";
    QTest::newRow("body refused by the engine")
        << "SET TERM ^ ;\ncreate table a (x int)^\nCREATE PROCEDURE p AS\nBEGIN\n"
           "  insert into nowhere values (1);\nEND^\nSET TERM ; ^\n"
        << ":3:"
        << "NOWHERE";
}

// The builder stops at the first failing statement and says where it stands.
void TestTemplateBuilder::scriptFailureNamesLine()
{
    QFETCH(QString, script);
    QFETCH(QString, where);
    QFETCH(QString, word);
    const QString scriptPath = m_dir.filePath(QStringLiteral("bad%1.sql").arg(++m_files));
    QVERIFY(testsupport::writeBytes(scriptPath, script.toUtf8()));
    const QString target = m_dir.filePath(QStringLiteral("bad%1.mdb").arg(m_files));
    QString error;
    QVERIFY(!tools::buildTemplateStore(target, scriptPath, &error));
    QVERIFY2(error.contains(scriptPath + (where.startsWith(':') ? where : QString())),
             qPrintable(error));
    QVERIFY2(error.contains(where), qPrintable(error));
    QVERIFY2(error.contains(word, Qt::CaseInsensitive), qPrintable(error));
    // The engine can refuse a statement only if a database was already created, so for those rows
    // the builder has to remove the file again.
    QVERIFY2(!QFile::exists(target), "a half-built database was left behind");
}

void TestTemplateBuilder::failedBuildLeavesNoFile()
{
    const QString target = m_dir.filePath(QStringLiteral("none.mdb"));
    QString error;
    // The empty template folder is not what fails here: isqlBuildsTheSameSchema passes the same
    // value and expects success. Only the missing script is left as the cause, and the message
    // must name it.
    QVERIFY(!tools::buildAccountTemplate(target, m_dir.filePath("missing.sql"), QString(), &error));
    QVERIFY2(error.contains(QLatin1String("missing.sql")), qPrintable(error));
    QVERIFY(!QFile::exists(target));
}

void TestTemplateBuilder::refusesExistingTarget()
{
    const QString target = m_dir.filePath(QStringLiteral("existing.mdb"));
    QVERIFY(testsupport::writeBytes(target, "keep"));
    QString error;
    // The script is the real one, so only the existing target can cause the refusal. The content
    // is compared afterwards because a refusal must neither overwrite nor delete the file.
    QVERIFY(!tools::buildTemplateStore(
        target, testsupport::sourceDir() + QStringLiteral("/schema/dymb.sql"), &error));
    QCOMPARE(testsupport::readBytes(target), QByteArray("keep"));
}

void TestTemplateBuilder::shippedDatabases_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("account-set template rule")
        << "data.mdb"
        << "select stm, qz, bhw from bhgz" << QStringList{"SHDZBST|No-|4204"};
    // rowsText joins the columns of a row with a bar. The query asks for the length of qx, which
    // keeps the 300 characters out of the expected text.
    QTest::newRow("account-set template operator")
        << "data.mdb"
        << "select ygxm, kdl, char_length(qx) from ygzl" << QStringList{"默认员工|1|300"};
    // Selecting from both views proves that they can be run, not just that they exist.
    // rdb$database has exactly one row, so the two counts come back as a single line.
    QTest::newRow("account-set template views")
        << "data.mdb"
        << "select (select count(*) from shdzbst), (select count(*) from shdmxst) "
           "from rdb$database"
        << QStringList{"0|0"};
    QTest::newRow("account-set page size")
        << "data.mdb"
        << "select mon$page_size from mon$database" << QStringList{"16384"};
    QTest::newRow("account-set dialect")
        << "data.mdb"
        << "select mon$sql_dialect from mon$database" << QStringList{"3"};
    QTest::newRow("list has no account sets") << "main.mdb"
                                              << "select count(*) from ztlb" << QStringList{"0"};
    QTest::newRow("list page size")
        << "main.mdb"
        << "select mon$page_size from mon$database" << QStringList{"16384"};
    QTest::newRow("template store empty") << "dymb.mdb"
                                          << "select count(*) from dymb" << QStringList{"0"};
}

void TestTemplateBuilder::shippedDatabases()
{
    QFETCH(QString, file);
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    const QString shipped = testsupport::binaryDir() + QStringLiteral("/data/") + file;
    QVERIFY2(QFile::exists(shipped), qPrintable(shipped + " was not built"));
    platform::db::Database db;
    QString error;
    QVERIFY2(attachCopy(shipped, &db, &error), qPrintable(error));
    const auto rows = db.query(query, {}, &error);
    QVERIFY2(rows, qPrintable(error));
    QCOMPARE(rowsText(*rows), expected);
}

// The shipped list holds the configured initial password, hashed.
void TestTemplateBuilder::shippedListPassword()
{
    platform::db::Database db;
    QString error;
    QVERIFY2(attachCopy(testsupport::binaryDir() + QStringLiteral("/data/main.mdb"), &db, &error),
             qPrintable(error));
    const auto rows = db.query(QStringLiteral("select mm from ZTGLMM"), {}, &error);
    QVERIFY2(rows, qPrintable(error));
    QCOMPARE(rows->rowCount(), 1);
    const QByteArray mm = cellText(*rows, 0, "MM").toLatin1();
    QVERIFY2(mm.startsWith("$argon2id$"), mm.constData());
    // The configured password arrives as a string literal set at compile time, which
    // QByteArrayLiteral requires.
    const QByteArray password = QByteArrayLiteral(TALLYVAN_TEST_ADMIN_PASSWORD);
    QVERIFY(mm != password);
    QCOMPARE(
        crypto_pwhash_str_verify(mm.constData(), password.constData(), quint64(password.size())),
        0);
}

// Every new account set starts with one print template per type, the repository's files.
void TestTemplateBuilder::shippedPrintTemplates()
{
    const QString shipped = testsupport::binaryDir() + QStringLiteral("/data/data.mdb");
    platform::db::Database db;
    QString error;
    QVERIFY2(attachCopy(shipped, &db, &error), qPrintable(error));
    const auto rows = db.query(QStringLiteral("select mblx, mbm, mb from dymb"), {}, &error);
    QVERIFY2(rows, qPrintable(error));
    const QStringList types = platform::report::defaults::templateTypes();
    // The number is fixed on purpose of the check: a type added to or taken from templateTypes
    // must be changed here too. As the row count equals the number of types, finding every
    // distinct type below also rules out surplus rows.
    QCOMPARE(types.size(), 14);
    QCOMPARE(rows->rowCount(), int(types.size()));
    const QDir folder(testsupport::sourceDir() + QStringLiteral("/templates"));
    for (const QString &type : types) {
        // Stays -1 if no row has the type. The comparison is case-sensitive, so a type stored in
        // other capitals counts as missing.
        int found = -1;
        for (int r = 0; r < rows->rowCount(); ++r) {
            if (rows->value(r, 0).toString() == type)
                found = r;
        }
        QVERIFY2(found >= 0, qPrintable(type + " is missing"));
        QCOMPARE(rows->value(found, 1).toString(), platform::report::defaults::printoutName(type));
        // The comparison above would also pass if both names were empty.
        QVERIFY(!rows->value(found, 1).toString().isEmpty());
        // Compared as raw bytes, so a changed encoding or line ending in the stored template
        // fails.
        QCOMPARE(rows->value(found, 2).toBytes(),
                 testsupport::readBytes(folder.filePath(type + QStringLiteral(".fr3"))));
    }
}

void TestTemplateBuilder::badTemplateFolder_data()
{
    QTest::addColumn<QString>("brokenType");
    QTest::addColumn<QByteArray>("content"); // empty: the file is missing
    QTest::addColumn<QString>("word");

    QTest::newRow("missing file") << "XstjAnJsrMb" << QByteArray() << "XstjAnJsrMb.fr3";
    QTest::newRow("not a template")
        << "ShdMb" << QByteArray("<html>not a report</html>") << "not a print template";
}

// A template folder that lacks a type or holds a file the print window cannot load fails
// the build and leaves no database behind.
void TestTemplateBuilder::badTemplateFolder()
{
    QFETCH(QString, brokenType);
    QFETCH(QByteArray, content);
    QFETCH(QString, word);
    const QDir source(testsupport::sourceDir() + QStringLiteral("/templates"));
    const QString folder = m_dir.filePath(QStringLiteral("templates%1").arg(++m_files));
    QVERIFY(QDir().mkpath(folder));
    // Copies the good file for every type but one, so the folder has a single defect. For
    // brokenType the given content is written instead, or nothing at all if it is empty, which is
    // the missing-file case.
    for (const QString &type : platform::report::defaults::templateTypes()) {
        const QString name = type + QStringLiteral(".fr3");
        if (type != brokenType)
            QVERIFY(QFile::copy(source.filePath(name), QDir(folder).filePath(name)));
        else if (!content.isEmpty())
            QVERIFY(testsupport::writeBytes(QDir(folder).filePath(name), content));
    }
    const QString target = m_dir.filePath(QStringLiteral("account%1.mdb").arg(m_files));
    QString error;
    QVERIFY(!tools::buildAccountTemplate(
        target, testsupport::sourceDir() + QStringLiteral("/schema/account.sql"), folder, &error));
    QVERIFY2(error.contains(word), qPrintable(error));
    QVERIFY(!QFile::exists(target));
}

// The client's local store keeps one template per type and name, and blobs whole.
void TestTemplateBuilder::templateStore()
{
    SchemaFixture fx;
    QString error;
    QVERIFY2(fx.build(SchemaFixture::Kind::Store, &error), qPrintable(error));
    QVERIFY2(fx.open(&error), qPrintable(error));
    // A single Firebird blob segment holds at most 65535 bytes, so 70000 cannot pass in one piece.
    // The value has to be split on writing and joined again on reading.
    QByteArray bytes(70000, '\0');
    for (int i = 0; i < bytes.size(); ++i) {
        // The cast keeps the low eight bits: i = 37 gives 259, stored as 3. As 7 is odd, every run
        // of 256 bytes contains all byte values, zero included, so text handling or a stop at a
        // zero byte would show.
        bytes[i] = char(i * 7);
    }
    QVERIFY2(fx.db().execute(
                 QStringLiteral("insert into dymb(mblx, mbm, mb) values ('ShdMb','送货单',?)"),
                 {platform::OleVariant(bytes)}, &error),
             qPrintable(error));
    // Only the capitals of the type differ from the first row, so the key must ignore case. The
    // message is checked to make sure that the key, and not some other rule, refused the row.
    const QString message =
        fx.refusal(QStringLiteral("insert into dymb(mblx, mbm) values ('shdmb','送货单')"));
    QVERIFY2(message.contains("PRIMARY or UNIQUE KEY", Qt::CaseInsensitive), qPrintable(message));
    // The same type under another name is a new key and must be accepted.
    RUN_SQL(fx, "insert into dymb(mblx, mbm) values ('ShdMb','送货单(1)')");
    const auto rows = fx.select(
        QStringLiteral("select mb from dymb where mblx = 'ShdMb' and mbm = '送货单'"), &error);
    QVERIFY2(rows, qPrintable(error));
    QCOMPARE(rows->rowCount(), 1);
    QCOMPARE(rows->value(0, 0).toBytes(), bytes);
}

void TestTemplateBuilder::isqlBuildsTheSameSchema_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("builder");

    QTest::newRow("account") << "account.sql"
                             << "account";
    QTest::newRow("list") << "list.sql"
                          << "list";
    QTest::newRow("store") << "dymb.sql"
                           << "store";
}

// The scripts are plain isql-fb scripts: isql-fb and the builder make the same objects.
void TestTemplateBuilder::isqlBuildsTheSameSchema()
{
    QFETCH(QString, script);
    QFETCH(QString, builder);
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty()) {
        QSKIP("isql-fb is not installed");
    }
    const QString scriptPath = testsupport::sourceDir() + QStringLiteral("/schema/") + script;
    const QString byIsql = m_dir.filePath(QStringLiteral("isql%1.mdb").arg(++m_files));
    QProcess process;
    // With -b isql stops at the first error and reports it in its exit code, which is checked
    // below. With -q it leaves out its greeting.
    process.start(isql, {QStringLiteral("-q"), QStringLiteral("-b")});
    QVERIFY(process.waitForStarted());
    // Both paths stand in single quotes, so neither may contain one. The default character set
    // matters for the comparison: it decides the collation of text columns that name none
    // themselves.
    process.write(QStringLiteral("CREATE DATABASE '%1' PAGE_SIZE 16384 DEFAULT CHARACTER SET "
                                 "UTF8;\nINPUT '%2';\nQUIT;\n")
                      .arg(byIsql, scriptPath)
                      .toUtf8());
    // Ends isql's input once everything has been written.
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());

    // Takes the number already used for the isql file, so the pair belongs together.
    const QString byBuilder = m_dir.filePath(QStringLiteral("built%1.mdb").arg(m_files));
    QString error;
    const bool built =
        builder == QLatin1String("account")
            ? tools::buildAccountTemplate(byBuilder, scriptPath, QString(), &error)
        : builder == QLatin1String("list")
            ? tools::buildListTemplate(byBuilder, scriptPath, QStringLiteral("1"), &error)
            : tools::buildTemplateStore(byBuilder, scriptPath, &error);
    QVERIFY2(built, qPrintable(error));

    // Each query gives one line per object, for example DYMB:FALSE for a table that is not a view.
    // Names are trimmed because the system tables may pad them, and coalesce is needed because a
    // single null would make the whole joined line null. Names the engine numbers itself, such as
    // INTEG_ or CHECK_, are left out since they can differ between two equal schemas. Bodies of
    // procedures, triggers and views are not compared.
    const QStringList catalogue = {
        "select trim(rdb$relation_name) || ':' || coalesce(rdb$view_blr is not null, false) "
        "from rdb$relations where coalesce(rdb$system_flag, 0) = 0",
        "select trim(f.rdb$relation_name) || '.' || trim(f.rdb$field_name) || ':' || "
        "f.rdb$field_position || ':' || d.rdb$field_type || ':' || "
        "coalesce(d.rdb$character_length, d.rdb$field_length) || ':' || "
        "coalesce(d.rdb$field_scale, 0) || ':' || coalesce(f.rdb$null_flag, 0) || ':' || "
        "coalesce(trim(c.rdb$collation_name), '-') from rdb$relation_fields f "
        "join rdb$fields d on d.rdb$field_name = f.rdb$field_source "
        "left join rdb$collations c on c.rdb$collation_id = "
        "coalesce(f.rdb$collation_id, d.rdb$collation_id) "
        "and c.rdb$character_set_id = d.rdb$character_set_id "
        "where coalesce(f.rdb$system_flag, 0) = 0",
        "select trim(rdb$constraint_name) || ':' || trim(rdb$constraint_type) || ':' || "
        "trim(rdb$relation_name) from rdb$relation_constraints "
        "where rdb$constraint_name not starting with 'INTEG_'",
        "select trim(rdb$index_name) || ':' || coalesce(rdb$unique_flag, 0) from rdb$indices "
        "where coalesce(rdb$system_flag, 0) = 0 and rdb$index_name not starting with 'RDB$'",
        "select trim(rdb$trigger_name) || ':' || rdb$trigger_type from rdb$triggers "
        "where coalesce(rdb$system_flag, 0) = 0 and rdb$trigger_name not starting with 'CHECK_'",
        "select trim(rdb$procedure_name) || ':' || rdb$procedure_type from rdb$procedures "
        "where coalesce(rdb$system_flag, 0) = 0",
        "select trim(rdb$exception_name) || ':' || rdb$message from rdb$exceptions "
        "where coalesce(rdb$system_flag, 0) = 0",
    };
    // Appends the lines of all queries to out. Returns false at the first failure, with the reason
    // in why.
    const auto describe = [&catalogue](const QString &file, QStringList *out, QString *why) {
        platform::db::Database db;
        if (!db.attach(file, platform::db::ConnectOptions{}, why)) {
            return false;
        }
        for (const QString &sql : catalogue) {
            const auto rows = db.query(sql, {}, why);
            if (!rows) {
                return false;
            }
            QStringList lines = rowsText(*rows);
            // Without an order by the engine may return rows in any order. Sorting each result by
            // itself keeps the queries in sequence, and column order is not lost because the field
            // position is part of the line.
            lines.sort();
            *out << lines;
        }
        return true;
    };
    QStringList fromIsql;
    QStringList fromBuilder;
    QVERIFY2(describe(byIsql, &fromIsql, &error), qPrintable(error));
    QVERIFY2(describe(byBuilder, &fromBuilder, &error), qPrintable(error));
    // Two empty descriptions would be equal, so the comparison means something only if objects
    // were found.
    QVERIFY(fromIsql.size() > 5);
    QCOMPARE(fromBuilder, fromIsql);
}

QTEST_GUILESS_MAIN(TestTemplateBuilder)
#include "tst_templatebuilder.moc"
