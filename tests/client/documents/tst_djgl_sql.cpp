// The document list's statements on seeded notes of a real account set: the left panel's
// clause (with its fixed order), pages, the quick find, the date tree and payments and
// discounts.

#include "client/basedata/JiBenZiLiaoPaging.h"
#include "client/documents/DanJuGuanLiSql.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/DefaultColInfos.h"
#include "tests/client/basedata/AccountSetFixture.h"
#include "tests/client/documents/DocumentSeed.h"

#include <QtTest>

using djgl::ListFilter;
using djgl::PersonFilter;

// A whole ListFilter travels through one test column, which needs the metatype. The filter becomes
// a clause in djgl::whereClause(), and the clause is judged by the serials it selects from the
// seeded notes, not only by its text.
Q_DECLARE_METATYPE(djgl::ListFilter)

namespace {

// byClass keeps its default here, so the clause compares the name itself.
PersonFilter byName(const QString &name)
{
    PersonFilter p;
    p.active = true;
    p.name = name;
    return p;
}

// withSub follows from codeList: an empty list means the class alone, while 'K1','K2' takes in the
// sub-class. The list arrives already quoted and separated by commas.
PersonFilter byClass(const QString &code, const QString &codeList)
{
    PersonFilter p;
    p.active = true;
    p.byClass = true;
    p.classCode = code;
    p.codeList = codeList;
    p.withSub = !codeList.isEmpty();
    return p;
}

} // namespace

// The tests share one seeded account set and one column set, both prepared in initTestCase().
// QtTest runs the slots in the order they are declared, and amounts() leaves N03 changed, with a
// discount of 50 and a payment of 60. The clause and quick find tests count on the seeded N03, 20
// paid of 50, so they have to stay above it.
class TestDjglSql final : public QObject
{
    Q_OBJECT

private slots:
    // A failed check here makes QtTest skip the other tests, so they can rely on an open, seeded
    // set and a filled m_zbzd.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_set.open(&error), qPrintable(error));
        QVERIFY2(m_set.run(doctest::seedNotes(), &error), qPrintable(error));
        XtszInfo.JinEXiaoSu = 2;
        ShdZbzdSetPro(m_zbzd);
    }

    // Compares the exact text, double spaces included. The first condition present takes the
    // "where" and the later ones an "and", so dropping approval moves "where" on to settlement.
    void clauseOrderIsFixed()
    {
        ListFilter f;
        f.approved = true;
        f.settled = false;
        f.customer = byName(QStringLiteral("客A"));
        QCOMPARE(djgl::whereClause(f),
                 QStringLiteral(" where  (ysh  = 1) and  (yjq  = 0) and (wldw = '客A')"));
        // An unset optional leaves the condition out, which differs from false: false would ask
        // for ysh = 0.
        f.approved.reset();
        QCOMPARE(djgl::whereClause(f), QStringLiteral(" where  (yjq  = 0) and (wldw = '客A')"));
        QCOMPARE(djgl::whereClause({}), QString());
    }

    // Expected serials are in ascending order, separated by single blanks, the form serialsOf()
    // returns.
    void clauseSelectsTheNotes_data()
    {
        QTest::addColumn<ListFilter>("filter");
        QTest::addColumn<QString>("serials");
        auto row = [](const char *name, ListFilter f, const char *serials) {
            QTest::newRow(name) << f << QString::fromLatin1(serials);
        };
        ListFilter f;
        // The void N06 is listed too: validity (yx) is not part of the clause, neither here nor
        // for the approved notes below.
        row("nothing", f, "N01 N02 N03 N04 N05 N06");
        f = {};
        f.approved = true;
        row("approved", f, "N01 N03 N05 N06");
        f.approved = false;
        row("unapproved", f, "N02 N04");
        f = {};
        // Settled means nothing is left after discount and payment: N01 is 100 - 0 - 100 and N04
        // is 80 - 0 - 80. N02 still owes 100 - 10 - 0 = 90.
        f.settled = true;
        row("settled", f, "N01 N04");
        f.settled = false;
        row("unsettled", f, "N02 N03 N05 N06");
        f = {};
        // The quote has to be doubled inside the literal, or the statement would break off after
        // 客.
        f.customer = byName(QStringLiteral("客'C"));
        row("customer name with a quote", f, "N04");
        f.customer = byClass(QStringLiteral("K1"), {});
        row("customer class alone", f, "N01 N02 N06");
        // K2 adds the notes of 客B, N03 and N05, to those of 客A. N04 stays out because its customer
        // has no class.
        f.customer = byClass(QStringLiteral("K1"), QStringLiteral("'K1','K2'"));
        row("customer class with sub-classes", f, "N01 N02 N03 N05 N06");
        f = {};
        f.handler = byName(QStringLiteral("张三"));
        row("handler name", f, "N01 N02 N05");
        // 张三 is the only member of G1, so his class must give the same notes as his name.
        f.handler = byClass(QStringLiteral("G1"), {});
        row("handler class", f, "N01 N02 N05");
        f = {};
        f.year = 2024;
        row("year", f, "N01 N02 N03");
        f.month = 1;
        row("month", f, "N01 N02");
        // N04 is dated 1 March and N05 31 March, so a range that loses its first or last day fails
        // here.
        f.year = 2025;
        f.month = 3;
        row("month at both ends", f, "N04 N05");
        f = {};
        f.approved = true;
        f.settled = false;
        f.customer = byName(QStringLiteral("客A"));
        // Each condition removes a note of 客A: N01 is settled and N02 is unapproved, which leaves
        // N06.
        row("approved unsettled of a customer", f, "N06");
        // Approval and settlement still apply from the row above. N03 and N05 both pass them, and
        // only the month separates the two.
        f.customer = byName(QStringLiteral("客B"));
        f.year = 2025;
        f.month = 3;
        row("customer, unsettled, one month", f, "N05");
    }

    // whereClause() brings its own leading " where " or nothing at all, so it can be put straight
    // between the select and the "order by".
    void clauseSelectsTheNotes()
    {
        QFETCH(ListFilter, filter);
        QFETCH(QString, serials);
        QCOMPARE(serialsOf(QStringLiteral("select lsh from shdzbst ") + djgl::whereClause(filter) +
                           QStringLiteral(" order by lsh")),
                 serials);
    }

    // Uses an account set of its own, since 301 more notes in m_set would upset the serials the
    // other tests expect.
    void pagesOf301Notes()
    {
        basedatatest::AccountSet set;
        QString error;
        QVERIFY2(set.open(&error), qPrintable(error));
        // lpad gives serials 00001 to 00301 of equal width, so sorting them as text equals sorting
        // them as numbers.
        QVERIFY2(set.run({"execute block as declare i integer = 1; begin while (i <= 301) do "
                          "begin insert into shdzb (lsh, djbh) values (lpad(:i, 5, '0'), :i); "
                          "i = i + 1; end end"},
                         &error),
                 qPrintable(error));
        // The first statement counts the notes and the second fetches the page. Page 7 of 50
        // starts at 6 * 50 + 1 = 301 and ends at 7 * 50 = 350.
        const QStringList sql = djgl::pageStatements(m_zbzd, "shdzbst", {}, 7, 50);
        QVERIFY2(sql.at(1).endsWith(QStringLiteral(" order by LSH desc rows 301 to 350")),
                 qPrintable(sql.at(1)));
        const auto count = set.db().query(sql.at(0), {}, &error);
        QVERIFY2(count, qPrintable(error));
        QCOMPARE(count->value(0, count->fieldIndex(u"jls")).toInt64(), 301);
        // Six full pages hold 300 notes, so the 301st needs a seventh.
        QCOMPARE(jbzl::pagesFor(301, 50), 7);
        const auto last = set.db().query(sql.at(1), {}, &error);
        QVERIFY2(last, qPrintable(error));
        // Serials run downwards, so the single row on the last page is the lowest one, 00001.
        QCOMPARE(last->rowCount(), 1);
        QCOMPARE(last->value(0, last->fieldIndex(u"lsh")).toString(), QStringLiteral("00001"));
    }

    void emptyViewAsksForTheFirstRows()
    {
        // Page 0 (no pages) must not become rows -49 to 0.
        const QStringList sql = djgl::pageStatements(m_zbzd, "shdzbst", " where (ysh  = 5)", 0, 50);
        // The statement is also run, because an empty view must give a valid query with no rows,
        // not an error.
        QVERIFY(sql.at(1).endsWith(QStringLiteral(" rows 1 to 50")));
        QString error;
        const auto rows = m_set.db().query(sql.at(1), {}, &error);
        QVERIFY2(rows, qPrintable(error));
        QCOMPARE(rows->rowCount(), 0);
    }

    // Sort field and direction go into the statement as plain text, so an unusable value in either
    // one drops the whole "order by". The valid field DJBH does not save the second case. The
    // changes are made on a copy, so m_zbzd keeps its sort for the other tests.
    void sortComesFromTheColumnSetOnly()
    {
        TCols_vm cols = m_zbzd;
        cols.SortField = QStringLiteral("lsh; delete from shdzb");
        QVERIFY(!djgl::pageStatements(cols, "shdzbst", {}, 1, 50).at(1).contains("order by"));
        cols.SortField = QStringLiteral("DJBH");
        cols.SortValue = QStringLiteral("desc, 1");
        QVERIFY(!djgl::pageStatements(cols, "shdzbst", {}, 1, 50).at(1).contains("order by"));
    }

    // The type is kept as an int and cast back in quickFind(). Clauses are compared as exact text,
    // so the logical ones have one blank after "where" and the others two.
    void quickFind_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("relation");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clause"); // empty: refused
        QTest::addColumn<QString>("serials");
        // The blanks around 70 are trimmed and the number is written with four decimals. The
        // comparison is strict, so N06 with exactly 70 is left out.
        QTest::newRow("number") << int(sjlxXs) << "djje"
                                << ">"
                                << " 70 "
                                << " where  djje > 70.0000"
                                << "N01 N02 N04";
        // The last character is the letter O, not a zero.
        QTest::newRow("number with a letter") << int(sjlxXs) << "djje"
                                              << "="
                                              << "7O"
                                              << ""
                                              << "";
        // A general number parser would read this as 100; only plain decimal notation is accepted.
        QTest::newRow("number with an exponent") << int(sjlxXs) << "djje"
                                                 << "="
                                                 << "1e2"
                                                 << ""
                                                 << "";
        QTest::newRow("number with SQL") << int(sjlxXs) << "djje"
                                         << "="
                                         << "1 or 1=1"
                                         << ""
                                         << "";
        // The typed quote is doubled between the percent signs, so it is searched for as a
        // character and finds 客'C.
        QTest::newRow("text contains") << int(sjlxWb) << "wldw"
                                       << "包含"
                                       << "'C"
                                       << " where  wldw like '%''C%'"
                                       << "N04";
        QTest::newRow("text not equal") << int(sjlxWb) << "djbh"
                                        << "不等于"
                                        << "D01"
                                        << " where  djbh <> 'D01'"
                                        << "N02 N03 N04 N05 N06";
        // The relation carries the value itself, so the empty text is no reason to refuse.
        QTest::newRow("logical false") << int(sjlxLj) << "ysh"
                                       << "=假"
                                       << ""
                                       << " where ysh = 0"
                                       << "N02 N04";
        QTest::newRow("logical true") << int(sjlxLj) << "yjq"
                                      << "=真"
                                      << ""
                                      << " where yjq = 1"
                                      << "N01 N04";
    }

    void quickFind()
    {
        QFETCH(int, type);
        QFETCH(QString, field);
        QFETCH(QString, relation);
        QFETCH(QString, text);
        QFETCH(QString, clause);
        QFETCH(QString, serials);
        const auto got =
            djgl::findClause({field, TSuJuLeiXin_vm(type), relation, text, QDateTime()});
        // A refusal is an empty optional, shown here as an empty string to match the clause
        // column. Refused finds run no query.
        QCOMPARE(got.value_or(QString()), clause);
        if (got)
            QCOMPARE(serialsOf("select lsh from shdzbst " + *got + " order by lsh"), serials);
    }

    // For date types the value comes from the picker and the typed text is ignored. A date field
    // drops the time of day, while a date-time field keeps it to the second.
    void dateFindFormatsThePickersValue()
    {
        const QDateTime picked(QDate(2024, 2, 10), QTime(13, 5, 9));
        QCOMPARE(*djgl::findClause({"ywrq", sjlxRq, "=", "ignored", picked}),
                 QStringLiteral(" where  ywrq = '2024-02-10'"));
        QCOMPARE(*djgl::findClause({"lrsj", sjlxRqsj, "<", {}, picked}),
                 QStringLiteral(" where  lrsj < '2024-02-10 13:05:09'"));
        // N03 is the only note dated 2024-02-10.
        QCOMPARE(serialsOf("select lsh from shdzbst " +
                           *djgl::findClause({"ywrq", sjlxRq, "=", {}, picked})),
                 QStringLiteral("N03"));
    }

    void treeYears_data()
    {
        QTest::addColumn<QDate>("minDate");
        QTest::addColumn<QDate>("maxDate");
        QTest::addColumn<QList<int>>("years");
        // The current year is passed in as 2026, so the results do not depend on the clock.
        // Without documents the tree still offers that year.
        QTest::newRow("no documents") << QDate() << QDate() << QList<int>{2026};
        QTest::newRow("range widened to now")
            << QDate(2023, 5, 1) << QDate(2024, 2, 1) << QList<int>{2026, 2025, 2024, 2023};
        // The range grows only where needed: a note dated 2027 adds a year above the current one.
        QTest::newRow("future note")
            << QDate(2026, 1, 1) << QDate(2027, 3, 1) << QList<int>{2027, 2026};
        // A first date of 1800 must not fill the tree with more than two hundred years; only the
        // current year remains.
        QTest::newRow("pre-1900 first date")
            << QDate(1800, 1, 1) << QDate(2026, 3, 1) << QList<int>{2026};
    }

    void treeYears()
    {
        QFETCH(QDate, minDate);
        QFETCH(QDate, maxDate);
        QFETCH(QList<int>, years);
        // An invalid QDate in the table stands for a missing date.
        auto opt = [](const QDate &d) { return d.isValid() ? std::optional(d) : std::nullopt; };
        QCOMPARE(djgl::treeYears(opt(minDate), opt(maxDate), 2026), years);
    }

    // The range leaves out void notes although the list shows them: N06 of 2025-12-31 would
    // otherwise be the latest, and the answer is N05.
    void dateRangeOfValidNotes()
    {
        QString error;
        const auto range = m_set.db().query(djgl::dateRangeSql("shdzbst"), {}, &error);
        QVERIFY2(range, qPrintable(error));
        QCOMPARE(range->value(0, range->fieldIndex(u"maxVar")).toDateTime().date(),
                 QDate(2025, 3, 31)); // N06 is void
        QCOMPARE(range->value(0, range->fieldIndex(u"MinVar")).toDateTime().date(),
                 QDate(2024, 1, 5));
    }

    // The arguments are the newest year shown, the oldest year shown and the year wanted. The gap
    // is filled up to the wanted year, newest first, above or below the present nodes, so the tree
    // stays unbroken.
    void yearsToAdd()
    {
        const auto twoAhead = djgl::yearsToAdd(2024, 2022, 2026);
        QCOMPARE(twoAhead.top, (QList<int>{2026, 2025}));
        QVERIFY(twoAhead.bottom.isEmpty());
        const auto behind = djgl::yearsToAdd(2024, 2022, 2020);
        QCOMPARE(behind.bottom, (QList<int>{2021, 2020}));
        QVERIFY(behind.top.isEmpty());
        const auto inside = djgl::yearsToAdd(2024, 2022, 2023);
        QVERIFY(inside.top.isEmpty() && inside.bottom.isEmpty());
        QCOMPARE(djgl::nodeNumber(QStringLiteral("2024年"), u'年'), 2024);
        QCOMPARE(djgl::nodeNumber(QStringLiteral("12月"), u'月'), 12);
        // A label without a number gives 0, which tells the node for all dates from a real year.
        QCOMPARE(djgl::nodeNumber(QStringLiteral("(所有日期)"), u'年'), 0);
    }

    // Kind 0 is a payment, kept in yjje, and kind 1 a discount, kept in yhje.
    void amounts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<QString>("stored");  // yjje or yhje of N03 afterwards
        // Amounts are rounded to two decimals before they are stored, with a half going up: 12.345
        // becomes 12.35 and 12.344 becomes 12.34.
        QTest::newRow("payment half up") << 0 << "12.345"
                                         << ""
                                         << "12.35";
        QTest::newRow("payment half down") << 0 << "12.344"
                                           << ""
                                           << "12.34";
        QTest::newRow("payment blanks") << 0 << " 7 "
                                        << ""
                                        << "7";
        QTest::newRow("discount") << 1 << "0.005"
                                  << ""
                                  << "0.01";
        // Reads as a number, so it gets its own message and not the one for wrong input.
        QTest::newRow("negative") << 0 << "-1"
                                  << "金额不能为负数！"
                                  << "";
        QTest::newRow("letters") << 0 << "12元"
                                 << "请输入正确的数字类型！"
                                 << "";
        QTest::newRow("exponent") << 1 << "1e2"
                                  << "请输入正确的数字类型！"
                                  << "";
        QTest::newRow("statement") << 0 << "1; delete from shdzb"
                                   << "请输入正确的数字类型！"
                                   << "";
        // Empty input is refused, not taken as 0, so it cannot clear a stored amount.
        QTest::newRow("empty") << 1 << ""
                               << "请输入正确的数字类型！"
                               << "";
        // N03 is a note of 50
        QTest::newRow("discount of the whole note") << 1 << "50"
                                                    << ""
                                                    << "50";
        // Rounding comes before the limit check: 50.004 becomes 50.00, which is not above 50.
        QTest::newRow("discount rounds into the note") << 1 << "50.004"
                                                       << ""
                                                       << "50";
        QTest::newRow("discount above the note") << 1 << "500"
                                                 << "优惠金额（500.00）不能大于单据金额（50.00）！"
                                                 << "";
        QTest::newRow("discount a cent above") << 1 << "50.01"
                                               << "优惠金额（50.01）不能大于单据金额（50.00）！"
                                               << "";
        // The note's amount limits the discount only; a payment of 60 on a note of 50 is stored.
        QTest::newRow("payment may exceed the note") << 0 << "60"
                                                     << ""
                                                     << "60";
    }

    void amounts()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        const auto k = djgl::AmountKind(kind);
        // The 2 is the number of decimals and the 50 is the note's amount, which must match the
        // djje of N03 in the seed.
        const djgl::AmountChange change =
            djgl::amountChange(k, "shdzb", "N03", typed, 2, *platform::Currency::parse(u"50"));
        QCOMPARE(change.ok, message.isEmpty());
        QCOMPARE(change.message, message);
        // A refused change ends here, so its row leaves the database alone and its stored column
        // is not compared.
        if (!change.ok)
            return;
        QString error;
        QVERIFY2(m_set.run({change.sql}, &error), qPrintable(error));
        const QString field = k == djgl::AmountKind::Payment ? "yjje" : "yhje";
        // Reads the table back, so the test covers what the statement really wrote and not just
        // its text. displayText() drops trailing zeros, hence 7 and 50 in the table.
        const auto back =
            m_set.db().query("select " + field + " from shdzb where lsh = 'N03'", {}, &error);
        QVERIFY2(back, qPrintable(error));
        QCOMPARE(back->value(0, 0).displayText(), stored);
    }

    // The payment prompt names the amount due and the discount prompt the balance due, each with
    // the given figure unchanged. A failure text ends with the reason passed in.
    void amountTexts()
    {
        QCOMPARE(djgl::amountPrompt(djgl::AmountKind::Payment, "90"),
                 QStringLiteral("当前单据应收金额为：90 请输入已收金额！"));
        QCOMPARE(djgl::amountPrompt(djgl::AmountKind::Discount, "70"),
                 QStringLiteral("当前单据应收余额为：70 请输入优惠金额！"));
        QCOMPARE(djgl::amountResultText(djgl::AmountKind::Discount, false, "x"),
                 QStringLiteral("修改优惠金额失败！x"));
        QCOMPARE(djgl::amountResultText(djgl::AmountKind::Payment, true, {}),
                 QStringLiteral("修改已收金额成功！"));
    }

private:
    // Takes the first column of each row and sorts it, so the result does not depend on the order
    // of the query. A failed query returns the statement and its error, which then show up in the
    // failed comparison.
    QString serialsOf(const QString &sql)
    {
        QString error;
        const auto rows = m_set.db().query(sql, {}, &error);
        if (!rows)
            return sql + QStringLiteral(" -> ") + error;
        QStringList serials;
        for (int r = 0; r < rows->rowCount(); ++r)
            serials << rows->value(r, 0).toString();
        serials.sort();
        return serials.join(u' ');
    }

    basedatatest::AccountSet m_set;
    // Filled once in initTestCase() and only read afterwards; a test that needs another sort works
    // on a copy.
    TCols_vm m_zbzd;
};

QTEST_GUILESS_MAIN(TestDjglSql)
#include "tst_djgl_sql.moc"
