/*
 * Feeds scripts to splitSqlScript and checks the statements it returns or the error it reports.
 * The first pair of functions covers texts that must split, the second texts that must be refused
 * with a reason and a line number. The last pair runs the real schema files through the same
 * function. No database is involved, so a statement only has to be split correctly, not to be
 * valid for the engine.
 */
#include "tools/sqlscript/SqlScript.h"

#include <QFile>
#include <QTest>

#include "tests/support/TestPaths.h"

using tools::ScriptStatement;
using tools::splitSqlScript;

class TestSqlScript final : public QObject
{
    Q_OBJECT

private slots:
    void splits_data();
    void splits();
    void refuses_data();
    void refuses();
    void schemaFilesSplit_data();
    void schemaFilesSplit();
};

void TestSqlScript::splits_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("two statements")
        << "create table a (x int);\ninsert into a values (1);"
        << QStringList{"create table a (x int)", "insert into a values (1)"};
    QTest::newRow("terminator inside a literal")
        << "insert into a values ('x;y');" << QStringList{"insert into a values ('x;y')"};
    // The doubled quote does not close the literal, so the semicolon after Neil still belongs to
    // it. The text comes back with both quotes, unchanged.
    QTest::newRow("doubled quote")
        << "insert into a values ('O''Neil;');" << QStringList{"insert into a values ('O''Neil;')"};
    QTest::newRow("quoted identifier")
        << "select \"a;\"\"b\" from t;" << QStringList{"select \"a;\"\"b\" from t"};
    // A q'{ literal ends only at }', so neither the apostrophe in "it's" nor the semicolon after
    // it counts.
    QTest::newRow("q literal") << "select q'{it's; fine}' from rdb$database;"
                               << QStringList{"select q'{it's; fine}' from rdb$database"};
    // The text after the last terminator is only a comment, so it must not be reported as an
    // unterminated statement.
    QTest::newRow("line comment with terminator")
        << "-- one; two\nselect 1 from rdb$database; -- ; trailing"
        << QStringList{"select 1 from rdb$database"};
    // A comment inside a statement becomes one blank, which keeps the words around it apart. With
    // the blanks on either side that makes three between 1 and from. The leading comment leaves
    // nothing, because statements are trimmed.
    QTest::newRow("block comment with quote and terminator")
        << "/* don't; stop */ select 1 /* ; */ from rdb$database;"
        << QStringList{"select 1   from rdb$database"};
    QTest::newRow("comment markers inside a literal")
        << "insert into a values ('--', '/*');" << QStringList{"insert into a values ('--', '/*')"};
    // While ^ is the terminator, the semicolons in the body are ordinary text. Both SET TERM lines
    // steer the splitter and are not returned as statements.
    QTest::newRow("set term keeps the body whole")
        << "SET TERM ^ ;\nCREATE TRIGGER t FOR a BEFORE INSERT AS\nBEGIN\n  NEW.X = 1;\nEND^\n"
           "SET TERM ; ^\nselect 1 from rdb$database;"
        << QStringList{"CREATE TRIGGER t FOR a BEFORE INSERT AS\nBEGIN\n  NEW.X = 1;\nEND",
                       "select 1 from rdb$database"};
    QTest::newRow("isql settings and commit dropped")
        << "SET SQL DIALECT 3;\nset names utf8;\nSET AUTODDL ON;\ncreate table a (x int);\n"
           "COMMIT;\ncommit work;"
        << QStringList{"create table a (x int)"};
    QTest::newRow("empty statements skipped")
        << ";;select 1 from rdb$database;;" << QStringList{"select 1 from rdb$database"};
    // Not everything that begins with SET is an isql setting; this one is SQL for the engine and
    // must be kept.
    QTest::newRow("sql set statement kept")
        << "SET GENERATOR g TO 5;" << QStringList{"SET GENERATOR g TO 5"};
    QTest::newRow("chinese text") << "insert into a values ('默认员工；');"
                                  << QStringList{"insert into a values ('默认员工；')"};
    QTest::newRow("only comments") << "/* nothing */\n-- here\n" << QStringList{};
}

void TestSqlScript::splits()
{
    QFETCH(QString, script);
    QFETCH(QStringList, expected);
    QList<ScriptStatement> statements;
    QString error;
    QVERIFY2(splitSqlScript(script, &statements, &error), qPrintable(error));
    QStringList texts;
    for (const ScriptStatement &s : statements) {
        texts << s.sql;
    }
    QCOMPARE(texts, expected);
}

void TestSqlScript::refuses_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("line");

    QTest::newRow("unterminated string") << "select 1 from a;\ninsert into a values ('x);"
                                         << "unterminated string" << 2;
    QTest::newRow("unterminated comment") << "select 1 from a;\n\n/* open"
                                          << "comment" << 3;
    QTest::newRow("unterminated name") << "select \"a from t;"
                                       << "unterminated name" << 1;
    QTest::newRow("missing terminator") << "select 1 from a;\n\nselect 2 from a"
                                        << "without terminator" << 3;
    // After SET TERM the semicolons no longer end anything, so the procedure runs to the end of
    // the script and is reported at its first line, 2.
    QTest::newRow("body without set term end")
        << "SET TERM ^ ;\nCREATE PROCEDURE p AS BEGIN EXIT; END;"
        << "without terminator" << 2;
    QTest::newRow("connect") << "CONNECT 'x.fdb';"
                             << "CONNECT" << 1;
    QTest::newRow("create database") << "\ncreate database '/tmp/x.fdb';"
                                     << "CREATE DATABASE" << 2;
    QTest::newRow("input") << "INPUT other.sql;"
                           << "INPUT" << 1;
    QTest::newRow("rollback") << "insert into a values (1);\nrollback;"
                              << "ROLLBACK" << 2;
    // For this row and the next the expected word is the value the splitter accepts, not the one
    // it was given.
    QTest::newRow("dialect 1") << "SET SQL DIALECT 1;"
                               << "dialect 3" << 1;
    QTest::newRow("other charset") << "SET NAMES WIN1252;"
                                   << "UTF8" << 1;
    QTest::newRow("set transaction") << "SET TRANSACTION READ ONLY;"
                                     << "TRANSACTION" << 1;
}

void TestSqlScript::refuses()
{
    QFETCH(QString, script);
    QFETCH(QString, word);
    QFETCH(int, line);
    QList<ScriptStatement> statements;
    QString error;
    QVERIFY(!splitSqlScript(script, &statements, &error));
    QVERIFY2(error.contains(word, Qt::CaseInsensitive), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("line %1").arg(line)), qPrintable(error));
}

void TestSqlScript::schemaFilesSplit_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("mustContain");

    QTest::newRow("account") << "account.sql"
                             << "CREATE PROCEDURE FUN_SPXQ";
    QTest::newRow("list") << "list.sql"
                          << "CREATE TABLE ZTGLMM";
    QTest::newRow("dymb") << "dymb.sql"
                          << "CREATE TABLE DYMB";
}

// The shipped scripts split cleanly, and every PSQL body stays one statement.
void TestSqlScript::schemaFilesSplit()
{
    QFETCH(QString, file);
    QFETCH(QString, mustContain);
    QFile f(testsupport::sourceDir() + QStringLiteral("/schema/") + file);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    QList<ScriptStatement> statements;
    QString error;
    QVERIFY2(splitSqlScript(QString::fromUtf8(f.readAll()), &statements, &error),
             qPrintable(error));
    bool found = false;
    for (const ScriptStatement &s : statements) {
        QVERIFY2(!s.sql.startsWith(QLatin1String("SET TERM"), Qt::CaseInsensitive),
                 qPrintable(s.sql));
        // A body cut at one of its inner semicolons would not finish with END, so the ending shows
        // that the terminator switch worked.
        if (s.sql.startsWith(QLatin1String("CREATE PROCEDURE"), Qt::CaseInsensitive) ||
            s.sql.startsWith(QLatin1String("CREATE TRIGGER"), Qt::CaseInsensitive)) {
            QVERIFY2(s.sql.endsWith(QLatin1String("END"), Qt::CaseInsensitive), qPrintable(s.sql));
        }
        // Unlike the checks above, this match is case-sensitive and applies to the start of a
        // statement; the name in the data row must be written as in the script.
        found = found || s.sql.startsWith(mustContain);
    }
    QVERIFY(found);
}

QTEST_GUILESS_MAIN(TestSqlScript)
#include "tst_sqlscript.moc"
