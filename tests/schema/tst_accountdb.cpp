// The account-set database as the builder makes it: keys, cascades, triggers, views and
// procedures, checked on real embedded Firebird with the statements the programs send.

#include "shared/EmptyDb.h"
#include "tests/schema/SchemaFixture.h"

#include <QTest>

using platform::db::DataPacket;

namespace {

// Passed to the record procedures as their second argument and expected back as the first part of
// LBPATH.
const QString root = QStringLiteral("(所有)");

// Customers, carrier and handler that the notes below refer to.
const QStringList noteReferences = {
    "insert into wldwzl(id, dwmc) values ('w1', '客户A')",
    "insert into wldwzl(id, dwmc, lbbh) values ('w2', '物流B', null)",
    "insert into ygzl(id, ygxm) values ('y2', '张三')",
};

// Builds the insert for one note. lsh and djbh are quoted here, but wldw, jsr and cydw go in as
// raw SQL, so a caller passes "'客户A'", "''" or "null" and can tell an empty string from a null.
// amounts holds djje, yhje and yjje as one comma-separated piece: "10,1,2" means djje 10, yhje 1,
// yjje 2.
QString noteInsert(const QString &lsh, const QString &djbh, const QString &wldw, const QString &jsr,
                   const QString &cydw, const QString &amounts = "0,0,0")
{
    // The arg() overload with several strings replaces all the markers in one pass, so a percent
    // sign inside a value is not taken for a marker. Columns left out here, such as ysh, get
    // whatever the schema gives them, which newNoteDefaults() relies on.
    return QStringLiteral("insert into Shdzb(lsh, djbh, wldw, jsr, cydw, djje, yhje, yjje, "
                          "ywrq, lrsj, yx) values ('%1','%2',%3,%4,%5,%6,'2026-1-5',"
                          "current_timestamp,1)")
        .arg(lsh, djbh, wldw, jsr, cydw, amounts);
}

} // namespace

// Qt Test runs the private slots in the order declared and feeds each test from the slot of the
// same name ending in _data. RUN_SQL and SELECT_SQL return from the function around them on
// failure, so they fit only in void functions, and a failed setup statement ends the test at once.
class TestAccountDb final : public QObject
{
    Q_OBJECT

private slots:
    // The template is built once here. init() and cleanup() run around each test function, and
    // around each data row too, so rows cannot see one another's changes and may reuse keys such
    // as L1 or w1.
    void initTestCase();
    void init();
    void cleanup();

    void templateHoldsDefaultContents();
    void everyTextIgnoresCase();
    void numberingRuleIgnoresCase_data();
    void numberingRuleIgnoresCase();
    void refusalWords_data();
    void refusalWords();
    void optionalReferenceAcceptsEmpty_data();
    void optionalReferenceAcceptsEmpty();
    void operatorDeleteGuard_data();
    void operatorDeleteGuard();
    void operatorGuardedInCascade();
    void classificationDeleteCascades_data();
    void classificationDeleteCascades();
    void siblingNamesUnique_data();
    void siblingNamesUnique();
    void noteDeleteTakesLines();
    void renameCarriesToNotes_data();
    void renameCarriesToNotes();
    void newNoteDefaults();
    void noteViewAmounts_data();
    void noteViewAmounts();
    void noteViewColumns();
    void lineViewColumns();
    void recordProcedures_data();
    void recordProcedures();
    void recordProcedureColumns_data();
    void recordProcedureColumns();
    void clientProcedureTextFits();
    void emptyDbTwiceEqualsOnce();
    void widthsAndExactMoney();
    void templatesUniquePerTypeAndName();
    void settingsHoldOneRow();

private:
    // Kept out of the slots section, since Qt Test would otherwise run it as a test of its own.
    QStringList snapshot();

    SchemaFixture m_fx;
};

// If this fails, Qt Test runs none of the tests, which could not open a copy without the template
// anyway.
void TestAccountDb::initTestCase()
{
    QString error;
    QVERIFY2(m_fx.build(SchemaFixture::Kind::Account, &error), qPrintable(error));
}

// A failure here skips the test function, so no test body runs against a detached database.
void TestAccountDb::init()
{
    QString error;
    QVERIFY2(m_fx.open(&error), qPrintable(error));
}

void TestAccountDb::cleanup()
{
    // Detaches even after a failed test, because Qt Test calls cleanup() in that case too.
    m_fx.close();
}

// A new account set starts with one numbering rule and one operator, nothing else.
void TestAccountDb::templateHoldsDefaultContents()
{
    // Comparing the whole list also checks the row count: a second rule would add a line and fail.
    SELECT_SQL(rules, m_fx, "select stm, qz, bhw from bhgz");
    QCOMPARE(rowsText(rules), QStringList{"SHDZBST|No-|4204"});
    // Only the length of qx is read here; emptyDbTwiceEqualsOnce() compares its 300 characters in
    // full.
    SELECT_SQL(staff, m_fx, "select id, ygxm, kdl, mm, char_length(qx) from ygzl");
    QCOMPARE(rowsText(staff), QStringList{"1|默认员工|1|<null>|300"});
    // bhgz and ygzl are missing from this list because they are the two tables that hold a row,
    // checked above.
    for (const char *table :
         {"shdzb", "shdcb", "spzl", "spfl", "wldwzl", "wldwfl", "ygfl", "xtsz", "dymb"}) {
        SELECT_SQL(count, m_fx, QStringLiteral("select count(*) from %1").arg(table));
        // Firebird names an unaliased count(*) column COUNT, which is the name that cellText()
        // looks up.
        QCOMPARE(cellText(count, 0, "COUNT"), QStringLiteral("0"));
    }
}

// Every text column of every table is UTF8 and compares without regard to case.
void TestAccountDb::everyTextIgnoresCase()
{
    // Returns one line for each column that breaks the rule, as table, column and collation. A
    // collation set on the column itself wins over that of its domain, hence the first coalesce in
    // the join. The left join and the '?' keep a column without a known collation in the list; a
    // null in the concatenation would blank the whole line. System tables and views are left out.
    SELECT_SQL(other, m_fx,
               "select trim(f.rdb$relation_name) || '.' || trim(f.rdb$field_name) || ' ' || "
               "coalesce(trim(c.rdb$collation_name), '?') from rdb$relation_fields f "
               "join rdb$relations r on r.rdb$relation_name = f.rdb$relation_name "
               "join rdb$fields d on d.rdb$field_name = f.rdb$field_source "
               "left join rdb$collations c on c.rdb$collation_id = "
               "coalesce(f.rdb$collation_id, d.rdb$collation_id) "
               "and c.rdb$character_set_id = d.rdb$character_set_id "
               "where coalesce(r.rdb$system_flag, 0) = 0 and r.rdb$view_blr is null "
               "and d.rdb$field_type in (14, 37) "
               "and (d.rdb$character_set_id <> 4 or c.rdb$collation_name <> 'UNICODE_CI')");
    // An empty list means that no column breaks the rule.
    QCOMPARE(rowsText(other), QStringList{});
}

// sql is the change to make first, or empty for a plain look-up. check then reads one value that
// must equal expected.
void TestAccountDb::numberingRuleIgnoresCase_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");

    // The template stores the name as SHDZBST, so this spelling finds the row only when the
    // comparison ignores case.
    QTest::newRow("look-up as Shdzbst") << ""
                                        << "select qz from bhgz where stm = 'Shdzbst'"
                                        << "No-";
    QTest::newRow("delete as shdzbst") << "delete from bhgz where stm = 'shdzbst'"
                                       << "select count(*) from bhgz"
                                       << "0";
    QTest::newRow("update as shdzbst") << "update bhgz set bhw = '2202' where stm = 'shdzbst'"
                                       << "select bhw from bhgz where stm = 'SHDZBST'"
                                       << "2202";
}

// An update or delete that matches no row is not an error in SQL, so RUN_SQL alone would pass even
// if the spelling did not match. The value read afterwards is what proves that the row was found.
void TestAccountDb::numberingRuleIgnoresCase()
{
    QFETCH(QString, sql);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    if (!sql.isEmpty()) {
        // Without this check, the delete row could pass on a table that was empty from the start.
        SELECT_SQL(before, m_fx, "select count(*) from bhgz");
        QCOMPARE(cellText(before, 0, "COUNT"), QStringLiteral("1"));
        RUN_SQL(m_fx, sql);
    }
    SELECT_SQL(result, m_fx, check);
    QCOMPARE(result.rowCount(), 1);
    // The column is taken by position because its name differs from row to row: QZ, COUNT or BHW.
    QCOMPARE(cellText(result, 0, result.fields.at(0).name), expected);
}

// Statements the database must refuse, and the words the clients look for in the message.
void TestAccountDb::refusalWords_data()
{
    // The setup statements must succeed, then sql must be refused. Every entry of words has to
    // occur in the message and no entry of absent may. The two lists together show that the
    // message points at the right table when a note breaks one of several references.
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("absent");

    const QStringList none;
    // QTST is a new rule name, so only the prefix No- can clash with the rule in the template.
    QTest::newRow("second rule with the same prefix")
        << none << "insert into bhgz(stm, qz, bhw) values ('QTST','No-','4204')"
        << QStringList{"UNQ1_BHGZ"} << none;
    QTest::newRow("prefix differing only in case")
        << none << "insert into bhgz(stm, qz, bhw) values ('QTST','NO-','4204')"
        << QStringList{"UNQ1_BHGZ"} << none;
    // The reverse case: the prefix XS- is new, and the name clashes with SHDZBST only when case is
    // ignored.
    QTest::newRow("rule name differing only in case")
        << none << "insert into bhgz(stm, qz, bhw) values ('shdzbst','XS-','4204')"
        << QStringList{"PRIMARY or UNIQUE KEY"} << none;
    // The keys p1 and p2 differ, so the barcode is the only clash. Both the general phrase and the
    // constraint name must be in the message.
    QTest::newRow("duplicate barcode")
        << QStringList{"insert into spzl(id, spmc, txm) values ('p1', 'a', '690123')"}
        << "insert into spzl(id, spmc, txm) values ('p2', 'b', '690123')"
        << QStringList{"PRIMARY or UNIQUE KEY", "UNQ_SPZL_txm"} << none;
    QTest::newRow("duplicate product key")
        << QStringList{"insert into spzl(id, spmc) values ('p1', 'a')"}
        << "insert into spzl(id, spmc) values ('p1', 'b')" << QStringList{"PRIMARY or UNIQUE KEY"}
        << none;
    QTest::newRow("duplicate customer name")
        << QStringList{"insert into wldwzl(id, dwmc) values ('w1', '客户A')"}
        << "insert into wldwzl(id, dwmc) values ('w2', '客户A')"
        << QStringList{"PRIMARY or UNIQUE KEY"} << none;
    // 默认员工 is the employee that the template already holds, so no setup is needed.
    QTest::newRow("duplicate employee name")
        << none << "insert into ygzl(id, ygxm) values ('y9', '默认员工')"
        << QStringList{"PRIMARY or UNIQUE KEY"} << none;
    QTest::newRow("record in a missing classification")
        << none << "insert into spzl(id, spmc, lbbh) values ('p1', 'a', 'nope')"
        << QStringList{"FOREIGN KEY"} << none;
    // The handler exists and the empty carrier counts as none, so the customer is the only broken
    // reference. The message must then mention wldw and must not mention ygzl.
    QTest::newRow("note with an unknown customer")
        << noteReferences << noteInsert("L1", "D1", "'无此客户'", "'张三'", "''")
        << QStringList{"FOREIGN KEY", "wldw"} << QStringList{"ygzl"};
    // Carriers come from the same table as customers, so the expected words are those of the
    // customer row above.
    QTest::newRow("note with an unknown carrier")
        << noteReferences << noteInsert("L1", "D1", "'客户A'", "'张三'", "'无此承运'")
        << QStringList{"FOREIGN KEY", "wldw"} << QStringList{"ygzl"};
    // 李四 is not among the employees of noteReferences, while the customer is valid. The expected
    // and the absent word therefore change places.
    QTest::newRow("note with an unknown handler")
        << noteReferences << noteInsert("L1", "D1", "'客户A'", "'李四'", "null")
        << QStringList{"FOREIGN KEY", "ygzl"} << QStringList{"wldw"};
    // A reference has to be checked on update as well as on insert; the note starts out valid and
    // only jsr is changed.
    QTest::newRow("update to an unknown handler")
        << noteReferences + QStringList{noteInsert("L1", "D1", "'客户A'", "'张三'", "null")}
        << "update Shdzb set jsr = '李四' where lsh = 'L1'" << QStringList{"FOREIGN KEY", "ygzl"}
        << QStringList{"wldw"};
    // The keys L1 and L2 differ, but D1 and d1 are the same note number once case is ignored.
    QTest::newRow("duplicate note number")
        << noteReferences + QStringList{noteInsert("L1", "D1", "'客户A'", "'张三'", "null")}
        << noteInsert("L2", "d1", "'客户A'", "'张三'", "null")
        << QStringList{"PRIMARY or UNIQUE KEY"} << none;
    // The note holds the customer's name and the delete goes by id, so the refusal depends on the
    // row that carries that name.
    QTest::newRow("deleting a customer in use")
        << noteReferences + QStringList{noteInsert("L1", "D1", "'客户A'", "'张三'", "null")}
        << "delete from wldwzl where id = 'w1'" << QStringList{"FOREIGN"} << none;
    // w2 is named only in cydw here, which shows that the optional reference guards its target
    // like the required one.
    QTest::newRow("deleting a carrier in use")
        << noteReferences + QStringList{noteInsert("L1", "D1", "'客户A'", "'张三'", "'物流B'")}
        << "delete from wldwzl where id = 'w2'" << QStringList{"FOREIGN"} << none;
    QTest::newRow("line of a missing note")
        << none << "insert into Shdcb(lsh, xh, spmc) values ('nope', 1, 'a')"
        << QStringList{"FOREIGN KEY"} << none;
    // A line is identified by lsh and xh together. The product names differ, so the repeated pair
    // L1 and 1 is what gets refused.
    QTest::newRow("two lines with one number")
        << noteReferences + QStringList{noteInsert("L1", "D1", "'客户A'", "'张三'", "null"),
                                        "insert into Shdcb(lsh, xh, spmc) values ('L1', 1, 'a')"}
        << "insert into Shdcb(lsh, xh, spmc) values ('L1', 1, 'b')"
        << QStringList{"PRIMARY or UNIQUE KEY"} << none;
}

// Runs the setup, then expects exactly one refusal and inspects its text. A message of the wrong
// kind fails the test just as an accepted statement does.
void TestAccountDb::refusalWords()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, sql);
    QFETCH(QStringList, words);
    QFETCH(QStringList, absent);
    for (const QString &statement : setup) {
        RUN_SQL(m_fx, statement);
    }
    // refusal() returns an empty string when the statement went through, hence the wording of the
    // next check.
    const QString message = m_fx.refusal(sql);
    QVERIFY2(!message.isEmpty(), qPrintable(sql + " was accepted"));
    // Case is ignored because the lists spell some identifiers in lower or mixed case, and the
    // message may spell them differently.
    for (const QString &word : words) {
        QVERIFY2(message.contains(word, Qt::CaseInsensitive), qPrintable(message));
    }
    for (const QString &word : absent) {
        QVERIFY2(!message.contains(word, Qt::CaseInsensitive), qPrintable(message));
    }
}

// '' where a reference or the barcode is optional is stored as null and accepted, any
// number of times.
void TestAccountDb::optionalReferenceAcceptsEmpty_data()
{
    // The statements all have to succeed, then the lines returned by check must equal expected, in
    // order.
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QStringList>("expected");

    // One note passes '' and the other null. Both must read back as <null>, so a later query needs
    // to test for one form only.
    QTest::newRow("note without carrier")
        << noteReferences + QStringList{noteInsert("L1", "D1", "'客户A'", "'张三'", "''"),
                                        noteInsert("L2", "D2", "'客户A'", "'张三'", "null")}
        << "select lsh, cydw from shdzb order by lsh" << QStringList{"L1|<null>", "L2|<null>"};
    // The same conversion has to happen on update: the carrier starts as 物流B and is then set to
    // ''.
    QTest::newRow("carrier cleared by an update")
        << noteReferences + QStringList{noteInsert("L1", "D1", "'客户A'", "'张三'", "'物流B'"),
                                        "update Shdzb set cydw = '' where lsh = 'L1'"}
        << "select lsh, cydw from shdzb" << QStringList{"L1|<null>"};
    // Barcodes are unique, so p2 would be refused if '' were stored as it stands, because p1
    // already has it. Nulls do not clash in a unique key, which is why three products without a
    // barcode can exist together.
    QTest::newRow("products without barcode or class")
        << QStringList{"insert into spzl(id, spmc, lbbh, txm) values ('p1', 'a', '', '')",
                       "insert into spzl(id, spmc, lbbh, txm) values ('p2', 'b', '', '')",
                       "insert into spzl(id, spmc, lbbh, txm) values ('p3', 'c', null, null)"}
        << "select id, lbbh, txm from spzl order by id"
        << QStringList{"p1|<null>|<null>", "p2|<null>|<null>", "p3|<null>|<null>"};
    // The condition on y1 keeps out the employee of the template, who would add a third line.
    QTest::newRow("customer and employee without class")
        << QStringList{"insert into wldwzl(id, dwmc, lbbh) values ('w1', 'a', '')",
                       "insert into ygzl(id, ygxm, lbbh) values ('y1', 'b', '')"}
        << "select id, lbbh from wldwzl union all select id, lbbh from ygzl where id = 'y1'"
        << QStringList{"w1|<null>", "y1|<null>"};
    // The same check for the parent of a classification, in all three trees. A stored '' would be
    // a reference to a classification that does not exist.
    QTest::newRow("top-level classification with empty parent")
        << QStringList{"insert into spfl(lbbh, lbmc, flbh, cc) values ('A', '甲', '', 1)",
                       "insert into wldwfl(lbbh, lbmc, flbh, cc) values ('A', '甲', '', 1)",
                       "insert into ygfl(lbbh, lbmc, flbh, cc) values ('A', '甲', '', 1)"}
        << "select flbh from spfl union all select flbh from wldwfl union all "
           "select flbh from ygfl"
        << QStringList{"<null>", "<null>", "<null>"};
}

void TestAccountDb::optionalReferenceAcceptsEmpty()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, check);
    QFETCH(QStringList, expected);
    for (const QString &statement : statements) {
        RUN_SQL(m_fx, statement);
    }
    SELECT_SQL(result, m_fx, check);
    QCOMPARE(rowsText(result), expected);
}

// Covers both values of kdl, with and without a note that names the employee. The second row also
// fixes which rule speaks first: for an operator named by a note, the operator word is expected
// and not the foreign key.
void TestAccountDb::operatorDeleteGuard_data()
{
    QTest::addColumn<int>("kdl");
    QTest::addColumn<bool>("namedByNote");
    QTest::addColumn<QString>("word"); // empty: the delete succeeds

    QTest::newRow("operator") << 1 << false << "CtrlMemberCanNotDelete";
    QTest::newRow("operator named by a note") << 1 << true << "CtrlMemberCanNotDelete";
    QTest::newRow("former operator") << 0 << false << "";
    QTest::newRow("former operator named by a note") << 0 << true << "FOREIGN";
}

void TestAccountDb::operatorDeleteGuard()
{
    QFETCH(int, kdl);
    QFETCH(bool, namedByNote);
    QFETCH(QString, word);
    // A note needs an existing customer, even though this test is about its handler.
    RUN_SQL(m_fx, "insert into wldwzl(id, dwmc) values ('w1', '客户A')");
    if (namedByNote) {
        RUN_SQL(m_fx, noteInsert("L1", "D1", "'客户A'", "'默认员工'", "null"));
    }
    // The template's operator already has kdl 1, so this changes something only in the rows with
    // 0.
    RUN_SQL(m_fx, QStringLiteral("update ygzl set kdl = %1 where id = '1'").arg(kdl));
    const QString message = m_fx.refusal("delete from ygzl where id = '1'");
    // Counted after the attempt in all cases: 0 when the delete went through, 1 when it was
    // refused.
    SELECT_SQL(left, m_fx, "select count(*) from ygzl");
    if (word.isEmpty()) {
        QVERIFY2(message.isEmpty(), qPrintable(message));
        QCOMPARE(cellText(left, 0, "COUNT"), QStringLiteral("0"));
    } else {
        QVERIFY2(message.contains(word, Qt::CaseInsensitive), qPrintable(message));
        QCOMPARE(cellText(left, 0, "COUNT"), QStringLiteral("1"));
    }
}

// An operator stops the delete of the classification above it, and nothing is deleted.
void TestAccountDb::operatorGuardedInCascade()
{
    // A holds B. The ordinary employee y1 sits in A and the operator y2 one level lower in B, so
    // the guard has to be reached through the cascade from A to B to y2.
    RUN_SQL(m_fx, "insert into ygfl(lbbh, lbmc, flbh, cc) values ('A', '甲', null, 1)");
    RUN_SQL(m_fx, "insert into ygfl(lbbh, lbmc, flbh, cc) values ('B', '乙', 'A', 2)");
    RUN_SQL(m_fx, "insert into ygzl(id, ygxm, lbbh) values ('y1', '普通', 'A')");
    RUN_SQL(m_fx, "insert into ygzl(id, ygxm, lbbh, kdl) values ('y2', '操作员', 'B', 1)");
    const QString message = m_fx.refusal("delete from ygfl where lbbh = 'A'");
    QVERIFY2(message.contains("CtrlMemberCanNotDelete", Qt::CaseInsensitive), qPrintable(message));
    // rdb$database has a single row, which lets one select return both counts side by side.
    SELECT_SQL(rest, m_fx,
               "select (select count(*) from ygfl), (select count(*) from ygzl) "
               "from rdb$database");
    // Two classifications and three employees: y1, y2 and the one from the template. Had the
    // cascade been kept in part, y1 or a classification would be missing.
    QCOMPARE(rowsText(rest), QStringList{"2|3"});
    // Clears the flag for everyone, after which the same delete has to succeed. This shows that
    // the flag was the only obstacle.
    RUN_SQL(m_fx, "update ygzl set kdl = 0");
    RUN_SQL(m_fx, "delete from ygfl where lbbh = 'A'");
    SELECT_SQL(after, m_fx, "select id from ygzl order by id");
    // Employee 1 belongs to no classification, so the cascade does not touch it.
    QCOMPARE(rowsText(after), QStringList{"1"});
}

// Names the three pairs of classification tree and record table, which must all behave alike.
// nameField is the one required name column of the record table, which the insert has to fill.
void TestAccountDb::classificationDeleteCascades_data()
{
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("records");
    QTest::addColumn<QString>("nameField");

    QTest::newRow("products") << "spfl"
                              << "spzl"
                              << "spmc";
    QTest::newRow("customers") << "wldwfl"
                               << "wldwzl"
                               << "dwmc";
    QTest::newRow("employees") << "ygfl"
                               << "ygzl"
                               << "ygxm";
}

// A > B > C and D beside A; deleting B removes B, C and the records under either.
void TestAccountDb::classificationDeleteCascades()
{
    QFETCH(QString, tree);
    QFETCH(QString, records);
    QFETCH(QString, nameField);
    // The parent, marker %4, is left unquoted so that null can be passed for a top-level entry.
    // The other callers bring their own quotes, as in 'A'.
    const QString cls = "insert into %1(lbbh, lbmc, flbh, cc) values ('%2', '%3', %4, %5)";
    RUN_SQL(m_fx, cls.arg(tree, "A", "甲", "null", "1"));
    RUN_SQL(m_fx, cls.arg(tree, "B", "乙", "'A'", "2"));
    RUN_SQL(m_fx, cls.arg(tree, "C", "丙", "'B'", "3"));
    RUN_SQL(m_fx, cls.arg(tree, "D", "丁", "null", "1"));
    // The marker %3 appears twice, so a record's name equals its id and stays unique.
    const QString rec = "insert into %1(id, %2, lbbh) values ('%3', '%3', %4)";
    // One record for each classification, plus rNone without any, which no classification delete
    // may take. The first pair is spelled out so that the compiler can work out the type of the
    // list.
    for (const auto &[id, lbbh] :
         {std::pair{"rA", "'A'"}, {"rB", "'B'"}, {"rC", "'C'"}, {"rD", "'D'"}, {"rNone", "null"}}) {
        RUN_SQL(m_fx, rec.arg(records, nameField, id, lbbh));
    }
    RUN_SQL(m_fx, QStringLiteral("delete from %1 where lbbh = 'B'").arg(tree));
    SELECT_SQL(classes, m_fx, QStringLiteral("select lbbh from %1 order by lbbh").arg(tree));
    // The extra parentheses are needed because the preprocessor would split the braced list at its
    // comma into two macro arguments.
    QCOMPARE(rowsText(classes), (QStringList{"A", "D"}));
    // The filter on r keeps the template's employee, whose id is 1, out of the employees row.
    SELECT_SQL(
        left, m_fx,
        QStringLiteral("select id from %1 where id starting with 'r' order by id").arg(records));
    // rB went with its own classification and rC with C, which hung below B. The parent side, the
    // neighbour and the unclassified record remain.
    QCOMPARE(rowsText(left), (QStringList{"rA", "rD", "rNone"}));
}

// Names must differ among the children of one parent only. Each text holds the parent as raw SQL,
// a bar and the name, so "'D'|乙" tries the name 乙 under D.
void TestAccountDb::siblingNamesUnique_data()
{
    QTest::addColumn<QString>("second"); // parent, name of a second classification
    QTest::addColumn<bool>("accepted");

    QTest::newRow("same name under the same parent") << "'A'|乙" << false;
    // Clashes with the entry E, which the test creates under A with the name bB.
    QTest::newRow("same name differing in case") << "'A'|Bb" << false;
    QTest::newRow("same name under another parent") << "'D'|乙" << true;
    // A child may carry the name of its parent, since the two are on different levels.
    QTest::newRow("same name as the parent") << "'A'|甲" << true;
    // Top-level classifications of one tree do not share names either.
    QTest::newRow("two top-level with one name") << "null|甲" << false;
}

// Each data row is tried on all three trees, so a tree that lacks the rule fails even if the
// others have it.
void TestAccountDb::siblingNamesUnique()
{
    QFETCH(QString, second);
    QFETCH(bool, accepted);
    for (const char *tree : {"spfl", "wldwfl", "ygfl"}) {
        const QString cls = "insert into %1(lbbh, lbmc, flbh, cc) values ('%2', '%3', %4, %5)";
        // The starting tree is A and D at the top, with B and E under A. The candidate X is then
        // added to it.
        RUN_SQL(m_fx, cls.arg(tree, "A", "甲", "null", "1"));
        RUN_SQL(m_fx, cls.arg(tree, "D", "丁", "null", "1"));
        RUN_SQL(m_fx, cls.arg(tree, "B", "乙", "'A'", "2"));
        RUN_SQL(m_fx, cls.arg(tree, "E", "bB", "'A'", "2"));
        const QStringList parts = second.split('|');
        // The order of the parts is swapped because the insert takes the name before the parent.
        // For "'A'|乙" it sends 乙 as lbmc and 'A' as flbh.
        const QString message = m_fx.refusal(cls.arg(tree, "X", parts.at(1), parts.at(0), "2"));
        if (accepted) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
        } else {
            QVERIFY2(message.contains("UNIQUE KEY", Qt::CaseInsensitive), qPrintable(message));
        }
    }
}

// Lines have no life without their note, so deleting a note has to remove them without a separate
// statement.
void TestAccountDb::noteDeleteTakesLines()
{
    for (const QString &sql : noteReferences) {
        RUN_SQL(m_fx, sql);
    }
    for (const char *lsh : {"L1", "L2"}) {
        RUN_SQL(m_fx, noteInsert(lsh, lsh, "'客户A'", "'张三'", "null"));
        for (int xh = 1; xh <= 3; ++xh) {
            RUN_SQL(m_fx, QStringLiteral("insert into Shdcb(lsh, xh, spmc, sl, dj, je) "
                                         "values ('%1', %2, '品', 1, 2, 2)")
                              .arg(lsh)
                              .arg(xh));
        }
    }
    RUN_SQL(m_fx, "delete from shdzb where lsh = 'L1'");
    SELECT_SQL(lines, m_fx, "select lsh, count(*) from shdcb group by lsh");
    // One group is left: L2 with its three lines. Lines of L1 left behind would show up as a
    // second group.
    QCOMPARE(rowsText(lines), QStringList{"L2|3"});
    // Emptying the account set deletes notes alone; their lines go with them.
    RUN_SQL(m_fx, "delete from SHDZB");
    SELECT_SQL(none, m_fx, "select count(*) from shdcb");
    QCOMPARE(cellText(none, 0, "COUNT"), QStringLiteral("0"));
}

// Notes store names and not ids, so a rename has to be carried into them. Each row renames one of
// the three references and expects the other two unchanged.
void TestAccountDb::renameCarriesToNotes_data()
{
    QTest::addColumn<QString>("rename");
    QTest::addColumn<QString>("expected"); // wldw|jsr|cydw of the note afterwards

    QTest::newRow("customer") << "update wldwzl set dwmc = '客户甲' where id = 'w1'"
                              << "客户甲|张三|物流B";
    QTest::newRow("carrier") << "update wldwzl set dwmc = '物流乙' where id = 'w2'"
                             << "客户A|张三|物流乙";
    // The new name begins with the old one, and the note must show it in full.
    QTest::newRow("employee") << "update ygzl set ygxm = '张三丰' where id = 'y2'"
                              << "客户A|张三丰|物流B";
}

void TestAccountDb::renameCarriesToNotes()
{
    QFETCH(QString, rename);
    QFETCH(QString, expected);
    for (const QString &sql : noteReferences) {
        RUN_SQL(m_fx, sql);
    }
    // This note uses all three references, so one note serves every data row.
    RUN_SQL(m_fx, noteInsert("L1", "D1", "'客户A'", "'张三'", "'物流B'"));
    RUN_SQL(m_fx, rename);
    SELECT_SQL(note, m_fx, "select wldw, jsr, cydw from shdzb");
    QCOMPARE(rowsText(note), QStringList{expected});
}

// The columns that inserts omit: employees are not operators, notes are not approved.
void TestAccountDb::newNoteDefaults()
{
    // Relies on noteInsert() and noteReferences leaving out the columns in question: ysh, shr and
    // shsj for the note, kdl for the employee.
    for (const QString &sql : noteReferences) {
        RUN_SQL(m_fx, sql);
    }
    RUN_SQL(m_fx, noteInsert("L1", "D1", "'客户A'", "'张三'", "null"));
    // The filter is part of the check. A null ysh would not satisfy ysh = 0, and the note would be
    // missing from the result.
    SELECT_SQL(note, m_fx, "select ysh, yx, shr, shsj from shdzbst where ysh = 0");
    QCOMPARE(rowsText(note), QStringList{"0|1|<null>|<null>"});
    SELECT_SQL(staff, m_fx, "select kdl from ygzl where id = 'y2'");
    QCOMPARE(rowsText(staff), QStringList{"0"});
    // With ysh set to 1, the note must drop out of the same filter.
    RUN_SQL(m_fx, "update Shdzb set ysh = 1, shr = '张三', shsj = current_timestamp");
    SELECT_SQL(open, m_fx, "select count(*) from shdzbst where ysh = 0");
    QCOMPARE(cellText(open, 0, "COUNT"), QStringLiteral("0"));
}

// BDYS is djje less yhje, YJYE is BDYS less yjje, and YJQ is 1 once YJYE is zero or below. For
// 100,10,50 this gives 90, then 40, and 0 for YJQ.
void TestAccountDb::noteViewAmounts_data()
{
    QTest::addColumn<QString>("amounts");  // djje, yhje, yjje
    QTest::addColumn<QString>("expected"); // BDYS|YJYE|YJQ
    QTest::addColumn<bool>("settleable");  // yjje < djje - yhje

    QTest::newRow("settled exactly") << "100,10,90"
                                     << "90|0|1" << false;
    QTest::newRow("part paid") << "100,10,50"
                               << "90|40|0" << true;
    QTest::newRow("nothing paid") << "100.5,0,0"
                                  << "100.5|100.5|0" << true;
    // Paying 120 on 100 leaves -20. The negative rest is shown as it is, and the note counts as
    // settled.
    QTest::newRow("overpaid") << "100,0,120"
                              << "100|-20|1" << false;
    QTest::newRow("empty note") << "0,0,0"
                                << "0|0|1" << false;
    // Works in the smallest step of four decimals: 0.0003 less 0.0001 is 0.0002, and 0.0001
    // remains. Any rounding to fewer places would turn the rest into zero and the note into a
    // settled one.
    QTest::newRow("four decimals") << "0.0003,0.0001,0.0001"
                                   << "0.0002|0.0001|0" << true;
    // Arithmetic with null gives null in SQL, so the view has to count missing amounts as 0 to
    // reach 0, 0 and 1.
    QTest::newRow("null amounts") << "null,null,null"
                                  << "0|0|1" << false;
}

void TestAccountDb::noteViewAmounts()
{
    QFETCH(QString, amounts);
    QFETCH(QString, expected);
    QFETCH(bool, settleable);
    for (const QString &sql : noteReferences) {
        RUN_SQL(m_fx, sql);
    }
    RUN_SQL(m_fx, noteInsert("L1", "D1", "'客户A'", "'张三'", "null", amounts));
    // rowsText() drops trailing zeros, so 100.5 is expected here and not 100.5000.
    SELECT_SQL(view, m_fx, "select BDYS, YJYE, YJQ from shdzbst where lsh = 'L1'");
    QCOMPARE(rowsText(view), QStringList{expected});
    // This condition uses the stored amounts and not the computed columns. With null amounts the
    // comparison is neither true nor false, so the note is not counted.
    SELECT_SQL(open, m_fx, "select count(*) from shdzbst where yjje < djje - yhje");
    QCOMPARE(cellText(open, 0, "COUNT"), QString::number(settleable ? 1 : 0));
}

// L1 has a customer and a handler with classifications, L2 has neither, so the joins behind the
// view must not lose a note for lack of a classification.
void TestAccountDb::noteViewColumns()
{
    RUN_SQL(m_fx, "insert into wldwfl(lbbh, lbmc, flbh, cc) values ('WA', '客户类', null, 1)");
    RUN_SQL(m_fx, "insert into ygfl(lbbh, lbmc, flbh, cc) values ('YA', '员工类', null, 1)");
    RUN_SQL(m_fx, "insert into wldwzl(id, dwmc, lbbh) values ('w1', '客户A', 'WA')");
    RUN_SQL(m_fx, "insert into ygzl(id, ygxm, lbbh) values ('y2', '张三', 'YA')");
    RUN_SQL(m_fx, "insert into wldwzl(id, dwmc) values ('w2', '物流B')");
    RUN_SQL(m_fx, noteInsert("L1", "D1", "'客户A'", "'张三'", "'物流B'", "10,1,2"));
    // w2 is the carrier of L1 and the customer of L2. WLDWID must follow the customer in both
    // notes: w1 for the first and w2 for the second.
    RUN_SQL(m_fx, noteInsert("L2", "D2", "'物流B'", "'默认员工'", "null"));
    RUN_SQL(m_fx, "update Shdzb set yx = 0 where lsh = 'L2'");

    SELECT_SQL(all, m_fx, "select * from shdzbst order by lsh");
    // The order counts as well as the names, since the comparison goes through the list position
    // by position.
    const QStringList expected = {
        "LSH",  "DJBH", "DDH",  "WLDW",   "DFLXR",    "DFDH",  "DFDZ",    "JSR",  "CYDW",
        "CYR",  "CYDH", "YDHM", "YF",     "DJJE",     "YHJE",  "YJJE",    "FPHM", "YWRQ",
        "LRSJ", "LRY",  "BZ",   "WLDWXX", "WLXX",     "YX",    "YSH",     "SHR",  "SHSJ",
        "BDYS", "YJYE", "YJQ",  "WLDWID", "WLDWLBBH", "JSRID", "JSRLBBH",
    };
    QCOMPARE(fieldNames(all), expected);
    // Void notes stay in the view.
    QCOMPARE(all.rowCount(), 2);
    SELECT_SQL(joined, m_fx,
               "select lsh, yx, WLDWID, WLDWLBBH, JSRID, JSRLBBH from shdzbst order by lsh");
    // L2 keeps its ids w2 and 1, while both classification columns are null. Its yx is 0 from the
    // update above.
    QCOMPARE(rowsText(joined), (QStringList{"L1|1|w1|WA|y2|YA", "L2|0|w2|<null>|1|<null>"}));
}

// Checks the columns of the line view and how a line finds its product, which it knows by name and
// model only.
void TestAccountDb::lineViewColumns()
{
    RUN_SQL(m_fx, "insert into spfl(lbbh, lbmc, flbh, cc) values ('S1', '类一', null, 1)");
    RUN_SQL(m_fx, "insert into spfl(lbbh, lbmc, flbh, cc) values ('S2', '类二', null, 1)");
    // Two products share name and model: the line must still appear once.
    RUN_SQL(m_fx, "insert into spzl(id, spmc, xhgg, lbbh) values ('p1', '螺丝', 'M3', 'S1')");
    RUN_SQL(m_fx, "insert into spzl(id, spmc, xhgg, lbbh) values ('p2', '螺丝', 'M3', 'S2')");
    RUN_SQL(m_fx, "insert into spzl(id, spmc, xhgg, lbbh) values ('p3', '螺母', null, 'S2')");
    for (const QString &sql : noteReferences) {
        RUN_SQL(m_fx, sql);
    }
    // The amounts match the three lines, 3 + 1 + 2 = 6, and are fully paid, so YJQ is expected to
    // be 1 on each line.
    RUN_SQL(m_fx, noteInsert("L1", "D1", "'客户A'", "'张三'", "null", "6,0,6"));
    RUN_SQL(m_fx, "insert into Shdcb(lsh, xh, spmc, xhgg, dw, dj, sl, je, bz) values "
                  "('L1', 1, '螺丝', 'M3', '个', 1.5, 2, 3, 'x')");
    RUN_SQL(m_fx, "insert into Shdcb(lsh, xh, spmc, xhgg, dj, sl, je) values "
                  "('L1', 2, '螺母', null, 1, 1, 1)");
    // No product is called 垫片. The line must still appear, with a null SPLBBH.
    RUN_SQL(m_fx, "insert into Shdcb(lsh, xh, spmc, xhgg, dj, sl, je) values "
                  "('L1', 3, '垫片', 'D', 2, 1, 2)");

    SELECT_SQL(all, m_fx, "select * from shdmxst order by xh");
    const QStringList expected = {
        "LSH", "XH",   "SPMC", "XHGG", "DW",  "DJ", "SL",  "JE",       "BZ",      "DJBH",
        "DDH", "WLDW", "JSR",  "YWRQ", "YSH", "YX", "YJQ", "WLDWLBBH", "JSRLBBH", "SPLBBH",
    };
    QCOMPARE(fieldNames(all), expected);
    // All lines belong to one note, so date and note number tie and xh alone decides the order: 3,
    // 2, 1.
    SELECT_SQL(lines, m_fx,
               "select xh, spmc, dj, sl, je, djbh, wldw, jsr, yx, yjq, SPLBBH from shdmxst "
               "order by ywrq desc, djbh desc, xh desc");
    QCOMPARE(rowsText(lines), (QStringList{
                                  "3|垫片|2|1|2|D1|客户A|张三|1|1|<null>",
                                  "2|螺母|1|1|1|D1|客户A|张三|1|1|S2",
                                  "1|螺丝|1.5|2|3|D1|客户A|张三|1|1|S1",
                              }));
}

// Combines three kinds of record with five situations, giving fifteen rows. A dash cannot be
// mistaken for a class, because real ones are given as raw SQL such as 'B' or null.
void TestAccountDb::recordProcedures_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("records");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("nameField");
    QTest::addColumn<QString>("lbbh"); // class of the record; "-" for no record at all
    QTest::addColumn<QString>("path"); // expected LBPATH; "-" for no row

    // Each entry holds the procedure, its record table, its classification tree and the name
    // column, in the order in which the lambda below reads them.
    const QList<QStringList> kinds = {
        {"fun_spxq", "spzl", "spfl", "spmc"},
        {"fun_wldwxq", "wldwzl", "wldwfl", "dwmc"},
        {"fun_ygxxxq", "ygzl", "ygfl", "ygxm"},
    };
    for (const QStringList &k : kinds) {
        const auto row = [&](const char *name, const char *lbbh, const QString &path) {
            // addRow() formats the row name, so a failure shows both the procedure and the
            // situation.
            QTest::addRow("%s %s", qPrintable(k.at(0)), name)
                << k.at(0) << k.at(1) << k.at(2) << k.at(3) << lbbh << path;
        };
        row("class B under A", "'B'", root + "\\甲\\乙\\");
        row("top-level class", "'A'", root + "\\甲\\");
        // A record without a class must still produce a row, with the root alone as its path.
        row("no class", "null", root + "\\");
        row("empty class", "''", root + "\\");
        row("unknown record", "-", "-");
    }
}

// Creates A and B below it in every case, inserts the record if the row has one, and selects from
// the procedure as from a table.
void TestAccountDb::recordProcedures()
{
    QFETCH(QString, procedure);
    QFETCH(QString, records);
    QFETCH(QString, tree);
    QFETCH(QString, nameField);
    QFETCH(QString, lbbh);
    QFETCH(QString, path);
    RUN_SQL(m_fx, QStringLiteral("insert into %1(lbbh, lbmc, flbh, cc) values ('A', '甲', "
                                 "null, 1)")
                      .arg(tree));
    RUN_SQL(m_fx, QStringLiteral("insert into %1(lbbh, lbmc, flbh, cc) values ('B', '乙', "
                                 "'A', 2)")
                      .arg(tree));
    // An id of 17 digits, the same length that widthsAndExactMoney() stores in the key columns.
    const QString id = QStringLiteral("20260105093015123");
    if (lbbh != QLatin1String("-")) {
        // The doubled quote is SQL escaping; the stored name is O'Neil with one quote, as compared
        // at the end.
        RUN_SQL(m_fx, QStringLiteral("insert into %1(id, %2, lbbh) values ('%3', 'O''Neil', %4)")
                          .arg(records, nameField, id, lbbh));
    }
    SELECT_SQL(result, m_fx,
               QStringLiteral("select * from %1('%2','%3')").arg(procedure, id, root));
    // An unknown id gives no row, so there is no cell to read and the test ends here.
    if (path == QLatin1String("-")) {
        QCOMPARE(result.rowCount(), 0);
        return;
    }
    QCOMPARE(result.rowCount(), 1);
    QCOMPARE(cellText(result, 0, "LBPATH"), path);
    QCOMPARE(cellText(result, 0, nameField), QStringLiteral("O'Neil"));
}

// Callers read these results by column name, so the names and their order are fixed here for each
// procedure. Only the first one returns ID.
void TestAccountDb::recordProcedureColumns_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QStringList>("columns");

    QTest::newRow("products") << "FUN_SPXQ" << QStringList{"ID", "SPMC", "XHGG", "TXM",    "DW",
                                                           "DJ", "BZ",   "LBBH", "LBPATH", "JM"};
    QTest::newRow("customers") << "fun_wldwxq" << QStringList{"JM", "DWMC", "LBBH",  "LXR", "LXDH",
                                                              "CZ", "LXDZ", "DZYX",  "KHH", "ZH",
                                                              "SH", "BZ",   "LBPATH"};
    QTest::newRow("employees") << "fun_ygxxxq"
                               << QStringList{"JM",   "YGXM", "XB",   "LBBH", "CSRQ",  "RQRQ",
                                              "SFZH", "SJHM", "DZYJ", "BZ",   "LBPATH"};
}

void TestAccountDb::recordProcedureColumns()
{
    QFETCH(QString, procedure);
    QFETCH(QStringList, columns);
    // No record has this id. The field list comes with an empty result too, so the test needs no
    // data.
    SELECT_SQL(result, m_fx, QStringLiteral("select * from %1('nope', '%2')").arg(procedure, root));
    QCOMPARE(fieldNames(result), columns);
}

// Describes the whole content as one string per table, so two states can be compared with a single
// QCOMPARE. A table that cannot be read contributes its error text.
QStringList TestAccountDb::snapshot()
{
    QStringList all;
    for (const char *table : {"shdzb", "shdcb", "spfl", "spzl", "wldwfl", "wldwzl", "ygfl", "ygzl",
                              "xtsz", "bhgz", "dymb"}) {
        QString error;
        // Calls select() directly because SELECT_SQL contains a plain return, which does not
        // compile in a function that returns a list.
        const auto packet = m_fx.select(QStringLiteral("select * from %1").arg(table), &error);
        if (!packet) {
            all << error;
            continue;
        }
        QStringList rows = rowsText(*packet);
        // A select without an order gives no promise about the sequence of rows. Sorting keeps
        // equal contents equal.
        rows.sort();
        all << QString::fromLatin1(table) + ": " + rows.join(" / ");
    }
    return all;
}

// Emptying a used account set once or twice gives the same contents: one rule, one
// operator, and the templates left alone.
// The client's schema upgrade replaces the product procedure with its own copy of the text;
// the domains and column widths of the template must accept it unchanged.
void TestAccountDb::clientProcedureTextFits()
{
    // The text is split into lines as a client would send it, some breaks falling inside a
    // declaration or a select list. It depends on domains such as ID_HAO and JI_LIANG_DAN_WEI
    // existing in the template; a missing one would make the ALTER fail. The doubled backslashes
    // are C++ escapes for a single one.
    const QStringList memo = {
        "ALTER PROCEDURE FUN_SPXQ (",
        "    V_ID ID_HAO,",
        "    V_SY Varchar(10) )",
        "RETURNS (",
        "    ID ID_HAO,",
        "    SPMC SANG_PIN_MIN_CEN,",
        "    XHGG SANG_PIN_XIN_HAO,",
        "    txm varchar(100),",
        "    DW JI_LIANG_DAN_WEI,",
        "    DJ Numeric(18,4),",
        "    BZ Varchar(50),",
        "    LBBH ID_HAO,",
        "    LBPATH Varchar(3200),",
        "    JM Varchar(50) )",
        "AS",
        "declare variable PATH varchar",
        "(3200) collate UNICODE_CI;",
        "declare variable LAST_LBBH ",
        "ID_HAO collate UNICODE_CI;",
        "declare variable LAST_FLBH ",
        "ID_HAO collate UNICODE_CI;",
        "declare variable LAST_NAME ",
        "varchar(10) collate UNICODE_CI;",
        "begin",
        "  select id, spmc, xhgg, txm, dw, dj, ",
        "bz, lbbh, jm from spzl where id = ",
        ":v_id into :id, :SPMC, :xhgg, :txm, ",
        ":dw, :dj, :bz,  :lbbh, :jm;",
        "  if (lbbh = '') then",
        "    exit;",
        "  last_lbbh = lbbh;",
        "  path = '';",
        "  while (last_lbbh <> '') do",
        "  begin",
        "    select lbbh, flbh, lbmc from spfl ",
        "where lbbh = :last_lbbh into ",
        ":last_lbbh, :last_flbh, :last_name;",
        "    path = last_name || '\\' || path;",
        "    last_lbbh = last_flbh;",
        "  end",
        "  lbpath = v_sy || '\\' || path;",
        "  suspend;",
        "end",
    };
    // Sent as one statement, semicolons included, since these belong to the procedure body.
    RUN_SQL(m_fx, memo.join(QStringLiteral("\r\n")));
    // Ten characters fill the procedure's LAST_NAME variable exactly, so a classification name of
    // full length must pass through it without an overflow error.
    const QString longest = QString(10, QChar(0x7C7B));
    RUN_SQL(m_fx,
            "insert into spfl(lbbh, lbmc, flbh, cc) values ('A', '" + longest + "', null, 1)");
    RUN_SQL(m_fx, "insert into spfl(lbbh, lbmc, flbh, cc) values ('B', '乙', 'A', 2)");
    // The remark has 50 characters, the full width of the BZ output declared in the text above.
    RUN_SQL(m_fx, "insert into spzl(id, spmc, xhgg, dw, dj, bz, lbbh, txm, jm) values ('p1', "
                  "'螺丝', 'M3', '个', 1.25, '" +
                      QString(50, 'b') + "', 'B', '69', 'ls')");
    SELECT_SQL(row, m_fx, "select * from fun_spxq('p1','" + root + "')");
    // The loop starts at B and makes 乙\, then puts the name of A in front. A has no parent, so the
    // loop stops, and the root with a backslash goes before the whole path. The columns follow the
    // RETURNS list, with LBPATH between LBBH and JM.
    QCOMPARE(rowsText(row), QStringList{"p1|螺丝|M3|69|个|1.25|" + QString(50, 'b') + "|B|" + root +
                                        "\\" + longest + "\\乙\\|ls"});
}

// Fills every table that snapshot() reads, empties the database with the shared statements, and
// checks that a second run changes nothing.
void TestAccountDb::emptyDbTwiceEqualsOnce()
{
    // The order matters: classifications come before their records, and the note comes after its
    // customer, carrier and handler but before its line. Otherwise the foreign keys would refuse
    // the inserts.
    const QStringList used = {
        "insert into spfl(lbbh, lbmc, flbh, cc) values ('A', '甲', null, 1)",
        "insert into spzl(id, spmc, lbbh, txm) values ('p1', '螺丝', 'A', '69')",
        "insert into spzl(id, spmc) values ('p2', '螺母')",
        "insert into wldwfl(lbbh, lbmc, flbh, cc) values ('A', '甲', null, 1)",
        "insert into wldwzl(id, dwmc, lbbh) values ('w1', '客户A', 'A')",
        "insert into wldwzl(id, dwmc) values ('w2', '物流B')",
        "insert into ygfl(lbbh, lbmc, flbh, cc) values ('A', '甲', null, 1)",
        "insert into ygzl(id, ygxm, lbbh, kdl, mm) values ('y2', '张三', 'A', 1, "
        "'d41d8cd98f00b204e9800998ecf8427e')",
        "insert into ygzl(id, ygxm, kdl) values ('y3', '李四', 1)",
        noteInsert("L1", "D1", "'客户A'", "'张三'", "'物流B'", "10,0,0"),
        "insert into Shdcb(lsh, xh, spmc) values ('L1', 1, '螺丝')",
        "insert into xtsz(djxsw, slxsw, jexsw, gsm, zdjxsp, zdjxyg, zdjxwldw) values "
        "(2, 2, 2, '公司', 1, 1, 1)",
        "insert into bhgz(stm, qz, bhw) values ('QTST', 'QT-', '2202')",
        "insert into dymb(mblx, mbm, mb) values ('ShdMb', '标准', x'3C3F786D6C')",
    };
    for (const QString &sql : used) {
        RUN_SQL(m_fx, sql);
    }
    // The list is fetched once, so both runs use identical statements.
    const QStringList sqls = GetEmptyDbSqls();
    for (const QString &sql : sqls) {
        RUN_SQL(m_fx, sql);
    }
    const QStringList once = snapshot();
    // This run meets a database that is already empty, and each statement still has to succeed
    // there.
    for (const QString &sql : sqls) {
        RUN_SQL(m_fx, sql);
    }
    QCOMPARE(snapshot(), once);

    // The extra rule QTST must be gone and the default one present, as in a new account set.
    SELECT_SQL(rules, m_fx, "select stm, qz, bhw from bhgz");
    QCOMPARE(rowsText(rules), QStringList{"SHDZBST|No-|4204"});
    SELECT_SQL(staff, m_fx, "select id, ygxm, kdl, mm, qx from ygzl");
    // The operator is back to its starting state: no mm, and a qx made of 300 times the digit 1.
    QCOMPARE(rowsText(staff), QStringList{"1|默认员工|1|<null>|" + QString(300, QLatin1Char('1'))});
    SELECT_SQL(templates, m_fx, "select mblx, mbm from dymb");
    // The one table whose added row has to survive.
    QCOMPARE(rowsText(templates), QStringList{"ShdMb|标准"});
    for (const char *table :
         {"shdzb", "shdcb", "spfl", "spzl", "wldwfl", "wldwzl", "ygfl", "xtsz"}) {
        SELECT_SQL(count, m_fx, QStringLiteral("select count(*) from %1").arg(table));
        QCOMPARE(cellText(count, 0, "COUNT"), QStringLiteral("0"));
    }
}

// Columns hold at least what the clients let users type, Chinese text included, and
// money keeps four decimals exactly.
void TestAccountDb::widthsAndExactMoney()
{
    // Fifty characters of this kind take 150 bytes in UTF-8, so a column measured in bytes would
    // be too short.
    const QString name50 = QString(50, QChar(0x5546)); // 50 x 商
    const QString id17 = QStringLiteral("20261231235959999");
    // The long key is used for the classification too, because the product below refers to it
    // through lbbh.
    RUN_SQL(m_fx, QStringLiteral("insert into spfl(lbbh, lbmc, flbh, cc) values "
                                 "('%1', '%2', null, 1)")
                      .arg(id17, QString(10, QChar(0x7C7B))));
    // The price has 14 digits before the point and 4 after it. A double cannot hold all 18, so the
    // value survives only if it stays an exact decimal from the column to the text.
    RUN_SQL(m_fx, QStringLiteral("insert into spzl(id, spmc, xhgg, dw, dj, bz, lbbh, txm, jm) "
                                 "values ('%1', '%2', '%2', '%3', 99999999999999.9999, '%4', "
                                 "'%1', '%5', '%4')")
                      .arg(id17, name50, QString(10, QChar(0x4E2A)), QString(50, 'b'),
                           QString(100, '9')));
    SELECT_SQL(product, m_fx, "select dj, char_length(spmc), char_length(txm) from spzl");
    QCOMPARE(rowsText(product), QStringList{"99999999999999.9999|50|100"});
    // Firebird refuses text that is too long for its column instead of cutting it, so a successful
    // insert is itself the width check. The amount tests the negative end of the same range.
    RUN_SQL(m_fx, QStringLiteral("insert into wldwzl(id, dwmc, lxr, lxdz, qcys) values "
                                 "('%1', '%2', '%3', '%2', -99999999999999.9999)")
                      .arg(id17, name50, QString(10, QChar(0x4EBA))));
    RUN_SQL(m_fx, QStringLiteral("insert into ygzl(id, ygxm, sfzh, sjhm, dzyj) values "
                                 "('y1', '%1', '%2', '12345678901', '%3')")
                      .arg(QString(20, QChar(0x5458)), QString(18, 'X'), QString(30, 'e')));
    // The note repeats the 50-character customer name and the 20-character employee name from
    // above. Its own columns must be just as wide, or the references could not match.
    RUN_SQL(m_fx, QStringLiteral("insert into Shdzb(lsh, djbh, wldw, jsr, yf, djje, yhje, yjje, "
                                 "ywrq, lrsj, yx) values ('%1', '%2', '%3', '%4', 0.0001, "
                                 "12345678.1234, 0, 0, '2026-12-31', current_timestamp, 1)")
                      .arg(id17, QString(21, 'N'), name50, QString(20, QChar(0x5458))));
    SELECT_SQL(note, m_fx, "select yf, djje, YJYE from shdzbst");
    // With yhje and yjje at 0, YJYE must equal djje to the last decimal, which also covers the
    // arithmetic of the view.
    QCOMPARE(rowsText(note), QStringList{"0.0001|12345678.1234|12345678.1234"});
    // The lengths passed here are the widths each settings field has to accept, for example 50 for
    // gsm and 6 for yb.
    RUN_SQL(m_fx, "insert into xtsz(djxsw, slxsw, jexsw, gsm, gsdz, lxr, dh, cz, yb, wz, yj) "
                  "values (4, 0, 2, '" +
                      name50 + "', '" + QString(60, 'a') + "', '" + QString(10, 'l') + "', '" +
                      QString(30, '1') + "', '" + QString(20, '2') + "', '" + QString(6, '3') +
                      "', '" + QString(50, 'w') + "', '" + QString(30, 'y') + "')");
    RUN_SQL(m_fx,
            "insert into bhgz(stm, qz, bhw) values ('QTST', '" + QString(6, 'Q') + "', '4229')");
}

// The pair of mblx and mbm must be unique. The first three inserts show that sharing only one of
// the two is allowed.
void TestAccountDb::templatesUniquePerTypeAndName()
{
    RUN_SQL(m_fx, "insert into dymb(mblx, mbm, mb) values ('ShdMb', 'Note', x'01')");
    RUN_SQL(m_fx, "insert into dymb(mblx, mbm, mb) values ('ShdMb', 'Note(1)', x'02')");
    RUN_SQL(m_fx, "insert into dymb(mblx, mbm, mb) values ('XstjAnRMb', 'Note', x'03')");
    const QString message =
        m_fx.refusal("insert into dymb(mblx, mbm, mb) values ('ShdMb', 'Note', x'04')");
    QVERIFY2(message.contains("PRIMARY or UNIQUE KEY", Qt::CaseInsensitive), qPrintable(message));
    // Renaming Note(1) to Note would create the same pair through an update, so it has to be
    // refused as well.
    const QString rename =
        m_fx.refusal("update dymb set mbm = 'Note' where mblx = 'ShdMb' and mbm = 'Note(1)'");
    QVERIFY2(rename.contains("PRIMARY or UNIQUE KEY", Qt::CaseInsensitive), qPrintable(rename));
    SELECT_SQL(rows, m_fx, "select mblx, mbm, mb from dymb order by mblx, mbm");
    // The refused statements left no trace: the first template still holds 01 and not 04, and the
    // second keeps its name. The content reads as hex digits because valueText() converts bytes
    // that way.
    QCOMPARE(rowsText(rows),
             (QStringList{"ShdMb|Note|01", "ShdMb|Note(1)|02", "XstjAnRMb|Note|03"}));
}

// The settings window's delete-and-insert works; a second row is refused.
void TestAccountDb::settingsHoldOneRow()
{
    // Only djxsw varies, so the value read at the end tells which of the inserts produced the row.
    const QString insert = "insert into xtsz(djxsw, slxsw, jexsw, gsm, gsdz, lxr, dh, cz, yb, wz, "
                           "yj, ZDJXSP, ZDJXYG, ZDJXWLDW) values (%1, 2, 2, '公司', '', '', '', "
                           "'', '', '', '', 1, 0, 1)";
    RUN_SQL(m_fx, insert.arg(3));
    // Only the refusal matters here, so the wording of the message is left open.
    QVERIFY(!m_fx.refusal(insert.arg(4)).isEmpty());
    RUN_SQL(m_fx, "delete from xtsz");
    RUN_SQL(m_fx, insert.arg(4));
    SELECT_SQL(rows, m_fx, "select djxsw, zdjxsp, zdjxyg from xtsz");
    // The row comes from the insert after the delete, with djxsw 4 and not 3. The 1 and 0 show
    // that the two switches are stored separately.
    QCOMPARE(rowsText(rows), QStringList{"4|1|0"});
}

// Uses a core application without a window system, so the tests also run on a machine without a
// display. The moc file has to be included after it because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestAccountDb)
#include "tst_accountdb.moc"
