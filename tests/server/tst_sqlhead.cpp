// The statement head the write policy decides by: the verb, the table and the columns set,
// with the literals, quoted names and comments that could hide or fake a column, and the
// forms that give no head at all.

#include "server/ClientSql.h"
#include "server/SqlHead.h"
#include "server/WritePolicy.h"

#include <QTest>

using sqlhead::Verb;

// Checks three text-only steps of the write policy. Parse turns a statement into a head,
// NeedOfHead turns that head and a call context into right numbers, and ScrubCredentials with
// StatementLogText masks values before a statement is logged. Each table-driven slot runs once per
// row of its _data partner, and no row depends on another. The needs and noteKeys slots differ in
// the context fields they fill, and both hand over to checkNeed, which parses the statement and
// compares the result. No database or service is opened here.
class TestSqlHead final : public QObject
{
    Q_OBJECT

private slots:
    void heads_data();
    void heads();
    void noHead_data();
    void noHead();
    void needs_data();
    void needs();
    void noteKeys_data();
    void noteKeys();
    void scrub_data();
    void scrub();
    void scrubbedMessage();
};

// Qt Test pairs this with heads() through the _data suffix. Column names and types must match the
// QFETCH lines there, or the row cannot be read.
void TestSqlHead::heads_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    // True for an insert that names no columns. An empty column list alone does not say this,
    // because a delete has an empty list too and expects false.
    QTest::addColumn<bool>("allColumns");

    // Unquoted names are expected in upper case, as the database stores them: ygzl becomes YGZL
    // and ygxm becomes YGXM.
    QTest::newRow("insert with list") << "insert into ygzl(Id, ygxm) values ('1', 'a')"
                                      << "insert"
                                      << "YGZL" << QStringList{"ID", "YGXM"} << false;
    QTest::newRow("insert without list") << "INSERT INTO xtsz VALUES (1)"
                                         << "insert"
                                         << "XTSZ" << QStringList{} << true;
    // The select after the list contributes nothing: ygzl is only read there, so the table stays
    // SPZL and the one column is ID.
    QTest::newRow("insert select") << "insert into spzl (id) select id from ygzl"
                                   << "insert"
                                   << "SPZL" << QStringList{"ID"} << false;
    // Quoted and unquoted names share one list. "QX" just loses its quotes, while id is folded to
    // ID.
    QTest::newRow("quoted table and column")
        << "insert into \"YGZL\" (\"QX\", id) values ('1', '2')"
        << "insert"
        << "YGZL" << QStringList{"QX", "ID"} << false;
    // Quotes make a name case-sensitive, so "ygzl" is not the same table as YGZL and must not be
    // folded. The unquoted bz in the same statement still is.
    QTest::newRow("lower-case quoted name stays as written")
        << "update \"ygzl\" set bz = 'x'"
        << "update"
        << "ygzl" << QStringList{"BZ"} << false;
    // The prefix a. is dropped from the columns set, and a.id is not reported because it stands in
    // the condition.
    QTest::newRow("update with alias and qualified columns")
        << "update ygzl a set a.bz = 'x', a.qx = '1' where a.id = '1'"
        << "update"
        << "YGZL" << QStringList{"BZ", "QX"} << false;
    QTest::newRow("update as alias") << "update ygzl as a set qx = '1'"
                                     << "update"
                                     << "YGZL" << QStringList{"QX"} << false;
    // A doubled quote is one quote of text, so the literal runs on to the comma before mm and
    // holds: it's, qx = '1'. Ending it at the first quote would report QX, which this statement
    // does not set.
    QTest::newRow("quote inside a literal does not end it")
        << "update ygzl set bz = 'it''s, qx = ''1''' , mm = 'd' where id = '1'"
        << "update"
        << "YGZL" << QStringList{"BZ", "MM"} << false;
    // Taking -- for a comment here would drop the rest of the line, and the assignment to qx would
    // go unnoticed.
    QTest::newRow("comment marks inside a literal are text")
        << "update ygzl set bz = '--', qx = '1' where ygxm = 'a'"
        << "update"
        << "YGZL" << QStringList{"BZ", "QX"} << false;
    QTest::newRow("a comment hides from the engine too")
        << "update ygzl set bz = 'x' /* , qx = '1' */ where id = '1'"
        << "update"
        << "YGZL" << QStringList{"BZ"} << false;
    // The comment ends at the line break. The qx before it is not set, but the kdl after it is, so
    // stopping at the comment would miss a column.
    QTest::newRow("line comment") << "update ygzl set bz = 'x' -- , qx = '1'\n, kdl = 1"
                                  << "update"
                                  << "YGZL" << QStringList{"BZ", "KDL"} << false;
    // A q'{ literal ends only at }' so the text is: a', qx = 'b. Read with ordinary quotes it
    // would end after the a and yield a false QX.
    QTest::newRow("alternative literal") << "update ygzl set bz = q'{a', qx = 'b}', mm = 'c'"
                                         << "update"
                                         << "YGZL" << QStringList{"BZ", "MM"} << false;
    // Only a comma outside all brackets starts the next assignment, and only a where outside them
    // ends the list. Here that is the comma before bz; those in coalesce(dj, 0) and in ('1', '2')
    // do not count.
    QTest::newRow("commas inside brackets")
        << "update spzl set dj = coalesce(dj, 0), bz = (select max(bz) from ygzl where id in "
           "('1', '2')) where id = '3'"
        << "update"
        << "SPZL" << QStringList{"DJ", "BZ"} << false;
    // The djje between case and end is read, not set. The comma after end leads to the second
    // column, YHJE.
    QTest::newRow("case expression")
        << "update shdzb set yjje = case when djje > 0 then djje else 0 end, yhje = 0"
        << "update"
        << "SHDZB" << QStringList{"YJJE", "YHJE"} << false;
    // One closing semicolon with nothing after it is accepted; noHead_data has the case where
    // another statement follows.
    QTest::newRow("trailing terminator") << "delete from bhgz where STM = 'x';"
                                         << "delete"
                                         << "BHGZ" << QStringList{} << false;
    QTest::newRow("delete with alias") << "delete from shdcb c where c.lsh = '1'"
                                       << "delete"
                                       << "SHDCB" << QStringList{} << false;
}

// Parse's reason goes into the failure message. QVERIFY2 also leaves the slot when there is no
// head, so the lines below can dereference it.
void TestSqlHead::heads()
{
    QFETCH(QString, sql);
    QFETCH(QString, verb);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(bool, allColumns);
    QString why;
    const auto head = sqlhead::Parse(sql, &why);
    QVERIFY2(head, qPrintable(why));
    QCOMPARE(sqlhead::VerbName(head->Kind), verb);
    QCOMPARE(head->Table, table);
    QCOMPARE(head->Columns, columns);
    QCOMPARE(head->AllColumns, allColumns);
}

// Statements for which Parse must return nothing. NeedOfHead takes a head, so a partial or guessed
// one would let a statement be judged by the wrong table or columns.
void TestSqlHead::noHead_data()
{
    QTest::addColumn<QString>("sql");
    // A head for the first delete alone would leave the one on ygzl unjudged.
    QTest::newRow("two statements") << "delete from xtsz; delete from ygzl";
    // Starts with update but has another form, so the first word is not enough to choose the verb.
    QTest::newRow("update or insert") << "update or insert into xtsz (gsm) values ('a')";
    QTest::newRow("merge") << "merge into xtsz t using ygzl y on 1 = 0 when not matched then "
                              "insert (gsm) values ('a')";
    QTest::newRow("execute block") << "execute block as begin delete from xtsz; end";
    QTest::newRow("ddl") << "create table t (a int)";
    QTest::newRow("select") << "select * from ygzl";
    // The literal has no end, so nothing after the quote can be told apart from text.
    QTest::newRow("open literal") << "update ygzl set bz = 'x";
    QTest::newRow("open comment") << "update ygzl set bz = 'x' /* qx = '1'";
    QTest::newRow("open quoted name") << "update \"ygzl set bz = 'x'";
    // Table and column are readable here, yet the returning clause is enough to give no head.
    QTest::newRow("insert returning") << "insert into xtsz (gsm) values ('a') returning gsm";
    // The columns stand in a bracketed list instead of the form name = value, so they must not be
    // skipped silently.
    QTest::newRow("set list of another form") << "update ygzl set (bz, qx) = ('a', 'b')";
    // Two brackets open and one closes, so the where still lies inside them and the end of the set
    // list cannot be found.
    QTest::newRow("unbalanced brackets") << "update ygzl set bz = (('x') where id = '1'";
    QTest::newRow("character outside a literal") << "update ygzl set bz = 'x' # qx";
    QTest::newRow("empty") << "   ";
}

// Parse is called without a place for the reason: only the missing head matters here, not its
// wording.
void TestSqlHead::noHead()
{
    QFETCH(QString, sql);
    QVERIFY(!sqlhead::Parse(sql));
}

// Rights are compared as lists, so their order counts: {34, 4} does not equal {4, 34}. An empty
// list stands for a need that is not Known.
void TestSqlHead::needs_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("caller"); // the name IsCaller accepts
    QTest::addColumn<QString>("lsh");
    QTest::addColumn<QList<int>>("rights"); // empty: unknown

    // The methods travel through the table as int, the type of the column, and needs() casts them
    // back to TWriteMethod.
    const int ex = int(TWriteMethod::ExCmd);
    const int a = int(TWriteMethod::DjbcA);
    const int u = int(TWriteMethod::DjbcU);
    QTest::newRow("employee field") << "update ygzl set bz = 'x' where id = '1'" << ex << ""
                                    << "" << QList<int>{34};
    // Each column adds its own right: bz brings 34 and qx brings 4. The '--' checks once more that
    // a literal does not hide the second column.
    QTest::newRow("employee field and rights") << "update ygzl set bz = '--', qx = '1'" << ex << ""
                                               << "" << QList<int>{34, 4};
    // kdl alone gives 4 without 34, so the right for ordinary fields is not added to every update
    // of this table.
    QTest::newRow("login flag only") << "Update ygzl set kdl = 1 where ygxm = 'a'" << ex << ""
                                     << "" << QList<int>{4};
    // The name in the condition is the one IsCaller accepts, which gives 2. With 'you' in the next
    // row the same statement needs 4.
    QTest::newRow("own password") << "update ygzl set mm = 'd' where ygxm = 'me'" << ex << "me"
                                  << "" << QList<int>{2};
    QTest::newRow("another's password")
        << "update ygzl set mm = 'd' where ygxm = 'you'" << ex << "me"
        << "" << QList<int>{4};
    // The name test must be the whole condition. Here it is present, but "or 1 = 1" reaches every
    // row, so the need is 4 and not 2.
    QTest::newRow("own password with a wider condition")
        << "update ygzl set mm = 'd' where ygxm = 'me' or 1 = 1" << ex << "me"
        << "" << QList<int>{4};
    // A second column ends the own-password case even with the caller's name in the condition: 4
    // is needed in place of 2.
    QTest::newRow("own password and rights")
        << "update ygzl set mm = 'd', qx = '1' where ygxm = 'me'" << ex << "me"
        << "" << QList<int>{4};
    // The insert itself brings 33 and the kdl in its list adds 4.
    QTest::newRow("employee insert with flag")
        << "insert into ygzl(id, ygxm, kdl) values ('1', 'a', 1)" << ex << ""
        << "" << QList<int>{33, 4};
    // Where its password stands cannot be told, so the server could not store a verifier.
    QTest::newRow("employee insert of every column") << "insert into ygzl values ('1')" << ex << ""
                                                     << "" << QList<int>{};
    // mm takes its value from another column instead of a literal, so the need is unknown. The
    // null in the next row is a fixed value and stays known.
    QTest::newRow("another's password from an expression")
        << "update ygzl set mm = bz where ygxm = 'you'" << ex << "me"
        << "" << QList<int>{};
    QTest::newRow("another's password cleared")
        << "update ygzl set mm = null where ygxm = 'you'" << ex << "me"
        << "" << QList<int>{4};
    QTest::newRow("employee insert with a password")
        << "insert into ygzl(id, ygxm, mm) values ('1', 'a', 'd')" << ex << ""
        << "" << QList<int>{33, 4};
    // Differs from the row above only in the value: 'd' is a plain literal and gives {33, 4},
    // while 'd' || 'e' must be computed and gives no known need.
    QTest::newRow("employee insert with a computed password")
        << "insert into ygzl(id, ygxm, mm) values ('1', 'a', 'd' || 'e')" << ex << ""
        << "" << QList<int>{};
    // Tied to one lsh, the payment needs 16. The next row sets the same column without a condition
    // and is unknown.
    QTest::newRow("payment") << "update shdzb set yjje = 12.5 where lsh = '1'" << ex << ""
                             << "" << QList<int>{16};
    QTest::newRow("payment of every note") << "update shdzb set yjje = 0" << ex << ""
                                           << "" << QList<int>{};
    // Also sets yjje, but from djje - yhje and under this particular condition, which is told
    // apart from the plain payment: 18, not 16.
    QTest::newRow("settlement") << "update shdzb set yjje = djje - yhje where djbh in('a') and "
                                   "yx = 1 and yjje < djje - yhje"
                                << ex << ""
                                << "" << QList<int>{18};
    QTest::newRow("discount") << "update shdzb set yhje = 1 where lsh = '1'" << ex << ""
                              << "" << QList<int>{17};
    // ysh has no known need as a plain statement, nor next to a harmless column in an edit, as the
    // next row shows.
    QTest::newRow("approval by statement") << "update shdzb set ysh = 1 where lsh = '1'" << ex << ""
                                           << "" << QList<int>{};
    QTest::newRow("approval inside an edit")
        << "update shdzb set bz = 'x', ysh = 1 where lsh = '1'" << u << ""
        << "1" << QList<int>{};
    // The lsh in the condition equals the one in the context, so the edit needs 9. With '2'
    // against '1' in the next row it is unknown.
    QTest::newRow("edit of the checked note")
        << "update Shdzb set bz = 'x' where lsh = '1'" << u << ""
        << "1" << QList<int>{9};
    QTest::newRow("edit of another note") << "update Shdzb set bz = 'x' where lsh = '2'" << u << ""
                                          << "1" << QList<int>{};
    // The same text as the edit that needs 9, but sent through ExCmd: the method decides as well
    // as the statement.
    QTest::newRow("note edit through the batch")
        << "update Shdzb set bz = 'x' where lsh = '1'" << ex << ""
        << "" << QList<int>{};
    // Listing ysh in the insert is enough to make the need unknown, although a new note is
    // otherwise allowed for this method.
    QTest::newRow("new note already approved")
        << "insert into Shdzb(lsh, ysh) values ('1', 1)" << a << ""
        << "" << QList<int>{};
    QTest::newRow("lines of an edited note") << "delete from Shdcb where lsh = '1'" << u << ""
                                             << "1" << QList<int>{9};
    QTest::newRow("note deleted through the batch")
        << "delete from shdzb where lsh = '1'" << ex << ""
        << "" << QList<int>{};
    QTest::newRow("view") << "update shdzbst set bz = 'x'" << ex << ""
                          << "" << QList<int>{};
    QTest::newRow("system table") << "update rdb$database set rdb$description = 'x'" << ex << ""
                                  << "" << QList<int>{};
    QTest::newRow("base data in a document save") << "insert into spzl(id) values ('1')" << a << ""
                                                  << "" << QList<int>{};
}

// The rights NeedOfHead gives the statement; empty: unknown.
static void checkNeed(const QString &sql, const TWriteContext &context, const QList<int> &rights)
{
    // A failed QVERIFY returns from this helper only, not from the calling slot, so callers must
    // do nothing after it that relies on its result.
    const auto head = sqlhead::Parse(sql);
    QVERIFY(head);
    const TWriteNeed need = NeedOfHead(*head, context);
    // An empty expected list demands an unknown need. A known need with no rights at all can
    // therefore not be expressed in these tables.
    QCOMPARE(need.Known, !rights.isEmpty());
    if (need.Known)
        QCOMPARE(need.Rights, rights);
}

// Rows for statements that write a note or its lines. The keys they write must be the ones in the
// context: the serial in lsh and, for a new note, the number.
void TestSqlHead::noteKeys_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("lsh");       // the serial of the call's note
    QTest::addColumn<QString>("number");    // the number the server gave it
    QTest::addColumn<QList<int>>("rights"); // empty: unknown

    const int a = int(TWriteMethod::DjbcA);
    const int u = int(TWriteMethod::DjbcU);
    // The reference return type is spelled out because the rows chain << onto the result; plain
    // auto would drop the reference and need a copy.
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    // 'S1' and 'N1' both equal the context, which gives 8. The next two rows change one key each
    // and lose the known need.
    row("new note") << "insert into Shdzb(lsh, djbh, yx) values ('S1', 'N1', 1)" << a << "S1"
                    << "N1" << QList<int>{8};
    row("new note of a serial of its own")
        << "insert into Shdzb(lsh, djbh, yx) values ('CHOSEN1', 'N1', 1)" << a << "S1"
        << "N1" << QList<int>{};
    row("new note of a number of its own")
        << "insert into Shdzb(lsh, djbh, yx) values ('S1', 'FAKE-0001', 1)" << a << "S1"
        << "N1" << QList<int>{};
    // With no djbh in the list there is nothing to compare with N1, and a missing number does not
    // count as a matching one.
    row("new note without a number") << "insert into Shdzb(lsh, yx) values ('S1', 1)" << a << "S1"
                                     << "N1" << QList<int>{};
    // The selected literals equal the context, but values that come from a select are not accepted
    // as keys.
    row("new note by a select")
        << "insert into Shdzb(lsh, djbh) select 'S1', 'N1' from rdb$database" << a << "S1"
        << "N1" << QList<int>{};
    row("line of the new note") << "insert into Shdcb(lsh, xh) values ('S1', 1)" << a << "S1"
                                << "N1" << QList<int>{8};
    row("line of another note in a save")
        << "insert into Shdcb(lsh, xh) values ('D2', 99)" << a << "S1"
        << "N1" << QList<int>{};
    // The number is empty for an edit, so only lsh is compared. The match gives 9, where a line of
    // a new note gives 8.
    row("line of the edited note") << "insert into Shdcb(lsh, xh) values ('D1', 1)" << u << "D1"
                                   << "" << QList<int>{9};
    row("line of another note in an edit")
        << "insert into Shdcb(lsh, xh) values ('D2', 1)" << u << "D1"
        << "" << QList<int>{};
    // Neither a column list nor literal values, so the lsh of the copied lines cannot be told.
    row("lines copied in an edit") << "insert into Shdcb select * from shdcb" << u << "D1"
                                   << "" << QList<int>{};
    // The condition names the right note, but the set list would move the line to D2. Both places
    // have to be checked.
    row("line moved to another note") << "update Shdcb set lsh = 'D2' where lsh = 'D1'" << u << "D1"
                                      << "" << QList<int>{};
    row("line of another note updated") << "update Shdcb set sl = 1 where lsh = 'D2'" << u << "D1"
                                        << "" << QList<int>{};
    row("lines of another note deleted") << "delete from Shdcb where lsh = 'D2'" << u << "D1"
                                         << "" << QList<int>{};
}

// IsCaller stays unset here, which suits these rows because none of them writes ygzl.
void TestSqlHead::noteKeys()
{
    QFETCH(QString, sql);
    QFETCH(int, method);
    QFETCH(QString, lsh);
    QFETCH(QString, number);
    QFETCH(QList<int>, rights);
    TWriteContext context;
    context.Method = TWriteMethod(method);
    context.Lsh = lsh;
    context.Number = number;
    checkNeed(sql, context, rights);
}

// The second column is the complete text expected in the log, so anything changed outside the
// masked values fails as well.
void TestSqlHead::scrub_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("logged");
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    // Once mm appears as a name, every literal is masked, the employee's name in the condition
    // included. Column names and layout stay readable.
    row("own or another's password")
        << "update ygzl set mm = 'd41d8cd98f00b204e9800998ecf8427e' where ygxm = '张三'"
        << "update ygzl set mm = '***' where ygxm = '***'";
    row("insert with a password") << "insert into ygzl(id, ygxm, mm) values ('1', 'a', 'abc')"
                                  << "insert into ygzl(id, ygxm, mm) values ('***', '***', '***')";
    // MM is recognised in either case and in a condition too. The bare number 1 is masked as well
    // and comes out as a quoted '***'.
    row("query by password") << "select ygxm from ygzl where MM = 'x' and kdl = 1"
                             << "select ygxm from ygzl where MM = '***' and kdl = '***'";
    // The whole q'{it's}' is one literal, inner quote included, and becomes an ordinary '***'. The
    // quoted "MM" counts as the column and keeps its quotes.
    row("quoted name, alternative literal") << "update ygzl set \"MM\" = q'{it's}'"
                                            << "update ygzl set \"MM\" = '***'";
    // Without a closing quote the literal reaches the end of the text, so all of it is replaced,
    // and … stands where the quote would be.
    row("unclosed literal") << "update ygzl set mm = 'abc where ygxm = x"
                            << "update ygzl set mm = '***…";
    row("no password") << "update ygzl set bz = 'x' where id = '1'"
                       << "update ygzl set bz = 'x' where id = '1'";
    // Here mm is a value and not a name, so nothing is masked.
    row("mm only inside a literal") << "update spzl set spmc = 'mm' where id = '1'"
                                    << "update spzl set spmc = 'mm' where id = '1'";
}

void TestSqlHead::scrub()
{
    QFETCH(QString, sql);
    QFETCH(QString, logged);
    QCOMPARE(ScrubCredentials(sql), logged);
}

// StatementLogText joins message, separator and statement. In the first case abcdef is a literal
// of a statement with mm, so it is masked in the message too, even between double quotes. The
// second statement has no mm and keeps its literal.
void TestSqlHead::scrubbedMessage()
{
    // A message that quotes a value of the statement loses it too.
    QCOMPARE(StatementLogText(QStringLiteral("conversion error from string \"abcdef\""),
                              QStringLiteral(" ML:"),
                              QStringLiteral("update ygzl set mm = 'abcdef' where ygxm = 'a'")),
             QStringLiteral("conversion error from string \"***\" ML:update ygzl set mm = '***' "
                            "where ygxm = '***'"));
    QCOMPARE(StatementLogText(QStringLiteral("no such table"), QStringLiteral(" ML:"),
                              QStringLiteral("update xx set a = 'abcdef'")),
             QStringLiteral("no such table ML:update xx set a = 'abcdef'"));
}

void TestSqlHead::needs()
{
    QFETCH(QString, sql);
    QFETCH(int, method);
    QFETCH(QString, caller);
    QFETCH(QString, lsh);
    QFETCH(QList<int>, rights);
    TWriteContext context;
    context.Method = TWriteMethod(method);
    context.Lsh = lsh;
    // An empty caller accepts nobody, so rows without one cannot match by an empty name. The name
    // is captured by value, so the function does not depend on the slot's local variable.
    context.IsCaller = [caller](const QString &name) {
        return !caller.isEmpty() && name == caller;
    };
    checkNeed(sql, context, rights);
}

// No application object is created, since these checks need no event loop. The moc include below
// is needed because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestSqlHead)
#include "tst_sqlhead.moc"
