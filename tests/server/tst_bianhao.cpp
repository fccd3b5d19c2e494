// Document numbering on a real account set: the rule read from bhgz and the next free number
// of the delivery-note view, with the date given by the test.

#include "platform/db/Transaction.h"
#include "server/SuJuKuCaoZuo.h"
#include "shared/SqlText.h"
#include "tests/server/tst_djfixture.h"

#include <QSet>
#include <QTest>

// The tests fill an account set, opened anew for each run, with a numbering rule in bhgz and notes
// in shdzb, then compare the rule read by GetBianHaoGuiZe and the text returned by GetNewBianHao
// with expected values. Rules and notes are stored before the reading transaction begins, and the
// rule is read before a number is asked for. One test commits a note from a second connection
// during the search instead. For serials that outgrow their width, steppedNumber works out the
// answer one candidate at a time and serves as the reference. The escapeLike cases need no
// database.
#define COMMA ,

using platform::db::Transaction;
using platform::db::TransactionMode;

// Lets ruleRead carry a whole expected rule as a test data column and fetch it by type.
Q_DECLARE_METATYPE(TBianHaoGuiZeInfo)

class TestBianHao final : public QObject
{
    Q_OBJECT

private:
    // Stores each number as a note of its own.
    static bool store(DjAccountSet &zt, const QStringList &numbers, QString *error)
    {
        // lsh restarts at L0 on each call, so a second call on the same set would repeat the
        // values. An empty list of numbers yields no statement at all, and newNumber counts on run
        // accepting that.
        QStringList sql;
        for (int i = 0; i < numbers.size(); ++i) {
            // The quoted number is filled in last: a number such as %0002 holds a percent sign and
            // digits that a later arg call would take for a marker.
            sql << QStringLiteral("insert into shdzb(lsh, djbh, yx) values ('L%1', %2, 1)")
                       .arg(i)
                       .arg(SqlQuoted(numbers.at(i)));
        }
        return zt.run(sql, error);
    }

    // Stores the numbers head + serial (zero-padded to width) for every serial of [from, to].
    static bool storeRange(DjAccountSet &zt, const QString &head, int width, qint64 from, qint64 to,
                           QString *error)
    {
        // The loop runs inside the database, so thousands of notes take one statement. lpad also
        // cuts a longer string down to the given length, hence the char_length test: with width 2,
        // serial 7 becomes 07, while 100 must stay 100 and not turn into 10. lsh is built from the
        // serial, so ranges that do not overlap get different values.
        return zt.run(
            {QStringLiteral("execute block as declare i bigint = %2; declare t varchar(30); begin "
                            "while (i <= %3) do begin t = cast(i as varchar(20)); "
                            "if (char_length(t) < %4) then t = lpad(t, %4, '0'); "
                            "insert into shdzb(lsh, djbh, yx) values ('R' || :i, %1 || :t, 1); "
                            "i = i + 1; end end")
                 .arg(SqlQuoted(head))
                 .arg(from)
                 .arg(to)
                 .arg(width)},
            error);
    }

    // The number as the search used to find it: the highest stored number of the head and
    // the width's length, then one lookup per candidate until one is neither reserved nor
    // stored.
    static QString steppedNumber(DjAccountSet &zt, const QString &head, int width,
                                 const QSet<QString> &reserved)
    {
        QString why;
        // Counted in code points to agree with char_length: a character outside the basic plane
        // takes two units in a QString but is one character to the database.
        const qint64 length = head.toUcs4().size() + width;
        // Among numbers of one length with zero-padded serials, text order is also numeric order,
        // so the first row in descending order holds the highest serial. With width 0 the length
        // is that of the head alone, so no number with a serial matches and the walk starts at 1.
        const auto highest = zt.db().query(
            QStringLiteral("select djbh from shdzbst where djbh like ? escape '\\' and "
                           "char_length(djbh) = ? order by djbh desc rows 1 to 1"),
            {platform::OleVariant(EscapeLike(head) + u'%'), platform::OleVariant(length)}, &why);
        // A failed query comes back as a text no number can equal, so the caller's comparison
        // fails and shows which query it was.
        if (!highest)
            return QStringLiteral("<highest failed>");
        qint64 n = 1;
        if (highest->rowCount() > 0) {
            QString rest = highest->value(0, 0).displayText();
            // The head is removed without regard to case because the database may return it in
            // another case. This takes out every occurrence, which suits the head X2016 used here:
            // its letter cannot turn up among the digits of a serial.
            rest.replace(head, QString(), Qt::CaseInsensitive);
            bool ok = false;
            const qint64 stored = rest.toLongLong(&ok);
            // A highest entry that is not a plain number, such as 9A, gives no serial to continue
            // from, so the walk starts again at 1.
            n = (ok ? stored : 0) + 1;
        }
        // Nothing limits n from above; the loop ends at the first free candidate or at a failed
        // lookup. A reserved candidate is passed over without a query.
        for (;; ++n) {
            const QString candidate = BianHaoWithSerial(head, width, n);
            if (reserved.contains(candidate))
                continue;
            // The database does the comparing, so a stored number that differs only in case or in
            // the form of its digits still counts as taken.
            const auto taken =
                zt.db().query(QStringLiteral("select djbh from shdzbst where djbh = ?"),
                              {platform::OleVariant(candidate)}, &why);
            if (!taken)
                return QStringLiteral("<lookup failed>");
            if (taken->rowCount() == 0)
                return candidate;
        }
    }

private slots:
    void newNumber_data()
    {
        QTest::addColumn<QString>("qz"); // "-" stands for "no rule row"
        // The four digits of bhw give the lengths of year, month and day and then the width of the
        // serial: 4204 on 3 December 2016 makes 2016, 12, no day and four serial digits.
        QTest::addColumn<QString>("bhw");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("expected");

        const QDate dec3(2016, 12, 3);
        QTest::newRow("4204 continues the month")
            << "No-"
            << "4204" << dec3 << QStringList{"No-2016120041", "No-2016120007"} << "No-2016120042";
        // The November number belongs to the head No-201611, so it has no bearing on December,
        // which starts at 0001.
        QTest::newRow("4204 first of the month")
            << "No-"
            << "4204" << dec3 << QStringList{"No-2016110077"} << "No-2016120001";
        QTest::newRow("0004 has no date part") << "P"
                                               << "0004" << dec3 << QStringList{} << "P0001";
        // With no year digits the month and day digits are dropped as well, leaving the bare
        // prefix P as the head.
        QTest::newRow("0224 ignores month and day without a year")
            << "P"
            << "0224" << dec3 << QStringList{"P0007"} << "P0008";
        QTest::newRow("2223 short year, month, day")
            << "A"
            << "2223" << dec3 << QStringList{} << "A161203001";
        QTest::newRow("width 0 starts at 1") << "No-"
                                             << "4200" << dec3 << QStringList{} << "No-2016121";
        // Without a width there is no highest number to continue from: 1 and 2 are tried and found
        // stored, and 3 is free.
        QTest::newRow("width 0 steps past taken numbers")
            << "No-"
            << "4200" << dec3 << QStringList{"No-2016121", "No-2016122"} << "No-2016123";
        // 9999 + 1 needs five digits; the serial is neither cut nor wrapped round, and the number
        // simply gets longer.
        QTest::newRow("serial outgrows its width")
            << "No-"
            << "4204" << dec3 << QStringList{"No-2016129999"} << "No-20161210000";
        // The highest number of the normal length is still 9999, so the search starts at 10000 and
        // has to pass the two longer numbers already stored.
        QTest::newRow("longer numbers are stepped past")
            << "No-"
            << "4204" << dec3 << QStringList{"No-2016129999", "No-20161210000", "No-20161210001"}
            << "No-20161210002";
        QTest::newRow("no rule row: No. and nine digits")
            << "-"
            << "" << dec3 << QStringList{} << "No.000000001";
        QTest::newRow("no rule row continues")
            << "-"
            << "" << dec3 << QStringList{"No.000000009"} << "No.000000010";
        // The stored 3 does not move the start: 1 is taken, 2 is free, and the gap gets used.
        QTest::newRow("a number filled in by hand is stepped past")
            << "No-"
            << "4200" << dec3 << QStringList{"No-2016121", "No-2016123"} << "No-2016122";
        QTest::newRow("short bhw is taken as 4223")
            << "B"
            << "42" << dec3 << QStringList{} << "B20161203001";
        // Year 3 becomes 4, month 1 and day 1 become 2 each, and only the final 3 is kept, as the
        // width. The head is therefore C20161203, and 009 is followed by 010.
        QTest::newRow("other digits fall back to 4, 2, 2")
            << "C"
            << "3113" << dec3 << QStringList{"C20161203009"} << "C20161203010";
        // The stored number counts although its prefix is lower case; the new one takes its prefix
        // from the rule.
        QTest::newRow("stored numbers in another case")
            << "A"
            << "2223" << dec3 << QStringList{"a161203005"} << "A161203006";
        // The serial follows the head only; digits of the head inside it stay digits.
        QTest::newRow("head digits inside the serial")
            << ""
            << "2004" << dec3 << QStringList{"160016"} << "160017";
        // Unescaped, the underscore would match the X as well and let NX0009 in among the numbers
        // of this prefix.
        QTest::newRow("underscore in the prefix is no wildcard")
            << "N_"
            << "0004" << dec3 << QStringList{"N_0002", "NX0009"} << "N_0003";
        QTest::newRow("percent in the prefix is no wildcard")
            << "%"
            << "0004" << dec3 << QStringList{"Q0005", "%0002"} << "%0003";
        QTest::newRow("a quote in the prefix")
            << "O'K"
            << "0004" << dec3 << QStringList{"O'K0002"} << "O'K0003";
        QTest::newRow("year change")
            << "Y"
            << "4003" << QDate(2017, 1, 1) << QStringList{"Y2016099"} << "Y2017001";
    }

    void newNumber()
    {
        QFETCH(QString, qz);
        QFETCH(QString, bhw);
        QFETCH(QDate, today);
        QFETCH(QStringList, stored);
        QFETCH(QString, expected);

        DjAccountSet zt;
        QString error;
        QVERIFY2(zt.open(&error), qPrintable(error));
        // A newly opened set already has rule rows, so they must go for the cases without a rule
        // and to leave the inserted row as the only one.
        QVERIFY(zt.run({QStringLiteral("delete from bhgz")}));
        // An empty qz is a real prefix with a row of its own, which is why the absence of a row
        // needs a mark of its own.
        if (qz != u"-") {
            QVERIFY2(zt.run({QStringLiteral("insert into bhgz(stm, qz, bhw) values "
                                            "('SHDZBST', %1, '%2')")
                                 .arg(SqlQuoted(qz), bhw)},
                            &error),
                     qPrintable(error));
        }
        QVERIFY2(store(zt, stored, &error), qPrintable(error));

        Transaction tr(zt.db(), TransactionMode::ReadOnly);
        TBianHaoGuiZeInfo rule;
        // The row is stored under SHDZBST and asked for as Shdzbst: the lookup must not depend on
        // case.
        QVERIFY(GetBianHaoGuiZe(tr, QStringLiteral("Shdzbst"), rule, zt.logFile(), &error));
        QCOMPARE(GetNewBianHao(tr, rule, QStringLiteral("Shdzbst"), today, zt.logFile(), &error),
                 expected);
    }

    // Later searches of the same head see numbers stored, removed and changed in between.
    void laterSearchesFollowTheTable()
    {
        DjAccountSet zt;
        QString error;
        QVERIFY2(zt.open(&error), qPrintable(error));
        QVERIFY(store(zt, {"No-2016120007", "No-2016120041"}, &error));
        const QDate dec3(2016, 12, 3);
        // Each call begins a new transaction and reads the rule again, so it sees what the
        // statements since the last call changed. A failure to read the rule ends up in the
        // compared text.
        const auto next = [&] {
            Transaction tr(zt.db(), TransactionMode::ReadOnly);
            TBianHaoGuiZeInfo rule;
            if (!GetBianHaoGuiZe(tr, QStringLiteral("shdzbst"), rule, zt.logFile(), &error))
                return QStringLiteral("rule: ") + error;
            return GetNewBianHao(tr, rule, QStringLiteral("shdzbst"), dec3, zt.logFile(), &error);
        };
        QCOMPARE(next(), QStringLiteral("No-2016120042"));
        QVERIFY(zt.run({QStringLiteral("insert into shdzb(lsh, djbh, yx) values ('a', "
                                       "'No-2016120050', 1)")}));
        QCOMPARE(next(), QStringLiteral("No-2016120051"));
        // With 50 and 41 gone the highest left is 0007, so 0008 comes next: the number follows
        // from the table and not from a remembered counter.
        QVERIFY(zt.run({QStringLiteral("delete from shdzb where djbh in ('No-2016120050', "
                                       "'No-2016120041')")}));
        QCOMPARE(next(), QStringLiteral("No-2016120008"));
        QVERIFY(zt.run({QStringLiteral("delete from shdzb")}));
        QCOMPARE(next(), QStringLiteral("No-2016120001"));
        // The head No-201612 stays the same and only the width changes, from four digits to three.
        QVERIFY(zt.run({QStringLiteral("update bhgz set bhw = '4203'")}));
        QCOMPARE(next(), QStringLiteral("No-201612001"));
    }

    void ruleRead_data()
    {
        QTest::addColumn<QString>("bhw");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<TBianHaoGuiZeInfo>("expected");

        const QString stm = QStringLiteral("SHDZBST");
        const QString qz = QStringLiteral("R");
        QTest::newRow("4204") << "4204" << true << TBianHaoGuiZeInfo{stm, qz, 4, 2, 0, 4};
        QTest::newRow("0000") << "0000" << true << TBianHaoGuiZeInfo{stm, qz, 0, 0, 0, 0};
        // Digits out of range are replaced one by one: 9 becomes 4 for the year and 2 for month
        // and day, but is a valid width and stays. An empty bhw gives 4, 2, 2, 3.
        QTest::newRow("9999") << "9999" << true << TBianHaoGuiZeInfo{stm, qz, 4, 2, 2, 9};
        QTest::newRow("empty") << "" << true << TBianHaoGuiZeInfo{stm, qz, 4, 2, 2, 3};
        // Text that is not all digits makes the read fail instead of falling back to a default.
        // The expected rule in these rows is only a filler, since ruleRead compares it on success
        // alone.
        QTest::newRow("letter") << "42a3" << false << TBianHaoGuiZeInfo{};
        QTest::newRow("space") << " 423" << false << TBianHaoGuiZeInfo{};
    }

    void ruleRead()
    {
        QFETCH(QString, bhw);
        QFETCH(bool, ok);
        QFETCH(TBianHaoGuiZeInfo, expected);

        DjAccountSet zt;
        QString error;
        QVERIFY2(zt.open(&error), qPrintable(error));
        QVERIFY(zt.run({QStringLiteral("delete from bhgz"),
                        QStringLiteral("insert into bhgz(stm, qz, bhw) values ('SHDZBST', 'R', "
                                       "'%1')")
                            .arg(bhw)}));
        Transaction tr(zt.db(), TransactionMode::ReadOnly);
        TBianHaoGuiZeInfo rule;
        // Both outcomes are checked: a rule that was read must match field by field, and a refused
        // one must have left a log file.
        QCOMPARE(GetBianHaoGuiZe(tr, QStringLiteral("shdzbst"), rule, zt.logFile(), &error), ok);
        if (ok)
            QCOMPARE(rule, expected);
        else
            QVERIFY(QFile::exists(zt.logFile()));
    }

    // Names that are no table or view of the account set never reach the number query.
    void refusedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown") << "nosuchview";
        QTest::newRow("statement") << "shdzbst where 1=0 union select rdb$relation_name from "
                                      "rdb$relations --";
        // The view exists, but its name in quotation marks is refused all the same. The system
        // table in the next row exists too, yet does not count as part of the account set.
        QTest::newRow("quoted") << "\"SHDZBST\"";
        QTest::newRow("system table") << "rdb$relations";
        QTest::newRow("empty") << "";
    }

    void refusedNames()
    {
        QFETCH(QString, name);
        DjAccountSet zt;
        QString error;
        QVERIFY2(zt.open(&error), qPrintable(error));
        Transaction tr(zt.db(), TransactionMode::ReadOnly);
        // The rule is usable as it stands, with no date part and width 9, so the name is the only
        // ground for refusal. An empty result together with an error text is how the failure is
        // reported.
        const TBianHaoGuiZeInfo rule{name, QStringLiteral("No."), 0, 0, 0, 9};
        QCOMPARE(GetNewBianHao(tr, rule, name, QDate(2016, 12, 3), zt.logFile(), &error),
                 QString());
        QVERIFY(!error.isEmpty());
    }

    // Numbers can be looked up in the table shdzb as well as in its view shdzbst. With bhgz
    // emptied, the default of No. and nine digits applies, and 000000004 is followed by 000000005.
    void tableNameAlsoWorks()
    {
        DjAccountSet zt;
        QString error;
        QVERIFY2(zt.open(&error), qPrintable(error));
        QVERIFY(zt.run({QStringLiteral("delete from bhgz")}));
        QVERIFY(store(zt, {"No.000000004"}, &error));
        Transaction tr(zt.db(), TransactionMode::ReadOnly);
        TBianHaoGuiZeInfo rule;
        QVERIFY(GetBianHaoGuiZe(tr, QStringLiteral("SHDZB"), rule, zt.logFile(), &error));
        QCOMPARE(GetNewBianHao(tr, rule, QStringLiteral("shdzb"), QDate(2016, 12, 3), zt.logFile(),
                               &error),
                 QStringLiteral("No.000000005"));
    }

    // A save that holds the next number commits it and lets it go while the allocation is
    // looking: the allocation must not hand the number out again.
    void numberCommittedWhileAllocating()
    {
        DjAccountSet zt;
        QString error;
        QVERIFY2(zt.open(&error), qPrintable(error));
        QVERIFY(store(zt, {"No-2016120041"}, &error));
        // A second connection is needed so that its insert commits independently of the
        // transaction in which the number is being sought.
        platform::db::Database other;
        QVERIFY2(other.attach(zt.path(), {}, &error), qPrintable(error));
        Transaction tr(zt.db());
        TBianHaoGuiZeInfo rule;
        QVERIFY(GetBianHaoGuiZe(tr, QStringLiteral("Shdzbst"), rule, zt.logFile(), &error));
        TRelationInfo relation;
        QVERIFY(FindRelation(tr, QStringLiteral("Shdzbst"), &relation, &error));
        bool committed = false;
        // The other save had No-2016120042 reserved; it commits and lets go at this moment.
        const auto reserved = [&](const QString &candidate) {
            // The insert happens at the moment the search asks about 0042, and only once, because
            // a repeated question must not store the note again.
            if (candidate == QLatin1String("No-2016120042") && !committed) {
                committed = other.execute(QStringLiteral("insert into shdzb(lsh, djbh, yx) "
                                                         "values ('L42', 'No-2016120042', 1)"),
                                          {}, &error);
            }
            // The answer is that nothing is reserved, so the stored row is the only sign that 0042
            // is gone. A search that had looked at the table only before asking would return 0042
            // here; the expected result is 0043.
            return false;
        };
        QCOMPARE(
            GetNewBianHao(tr, rule, relation, QDate(2016, 12, 3), zt.logFile(), reserved, &error),
            QStringLiteral("No-2016120043"));
        // Shows that the insert really took place; without it the test would not have exercised
        // the overlap.
        QVERIFY2(committed, qPrintable(error));
    }

    // Stored states past the end of the serial's width: the search gives exactly the number
    // the one-lookup-per-candidate search gave, and asks for reservations a bounded few times
    // whatever the number of longer serials already given.
    void sameNumbersPastTheWidth_data()
    {
        QTest::addColumn<int>("width");
        // Both ends of a range are included: {1, 99} with width 2 stores 01 to 99.
        QTest::addColumn<QList<QPair<qint64, qint64>>>("ranges"); // serials stored
        QTest::addColumn<QStringList>("extra");                   // after the head, or whole
        QTest::addColumn<QStringList>("reserved");                // after the head
        QTest::addColumn<QString>("expected");                    // after the head

        using R = QList<QPair<qint64, qint64>>;
        QTest::newRow("width full, nothing longer")
            << 2 << R{{1, 99}} << QStringList{} << QStringList{} << "100";
        QTest::newRow("longer run in one length")
            << 2 << R{{1, 99}, {100, 350}} << QStringList{} << QStringList{} << "351";
        // The run crosses from three digits to four at 999 and 1000, where text order and numeric
        // order part ways.
        QTest::newRow("longer run over two lengths and several ranges")
            << 2 << R{{1, 99}, {100, 2600}} << QStringList{} << QStringList{} << "2601";
        QTest::newRow("a gap inside the run is filled")
            << 2 << R{{1, 99}, {100, 1500}, {1502, 2600}} << QStringList{} << QStringList{}
            << "1501";
        QTest::newRow("gap just past the first range") << 2 << R{{1, 99}, {100, 1123}, {1125, 1300}}
                                                       << QStringList{} << QStringList{} << "1124";
        QTest::newRow("run ends at the end of a length")
            << 2 << R{{1, 99}, {100, 999}} << QStringList{} << QStringList{} << "1000";
        // 1201 and 1202 are held and 1203 is free; the reservation of 1204 lies beyond the answer
        // and must not matter.
        QTest::newRow("reserved numbers after the run")
            << 2 << R{{1, 99}, {100, 1200}} << QStringList{} << QStringList{"1201", "1202", "1204"}
            << "1203";
        // The only gap is reserved, so the search goes on through 402 to 500 and ends at 501.
        QTest::newRow("reserved number in a gap") << 2 << R{{1, 99}, {100, 400}, {402, 500}}
                                                  << QStringList{} << QStringList{"401"} << "501";
        // None of these equals a serial as it would be written at width 2: 0301 and 00302 have
        // surplus zeros and the others contain letters. 301 is therefore still free.
        QTest::newRow("other forms in the run are no serials")
            << 2 << R{{1, 99}, {100, 300}} << QStringList{"0301", "301A", "30A", "3O1", "00302"}
            << QStringList{} << "301";
        // Fullwidth digits compare equal to their plain forms: the number counts as stored.
        QTest::newRow("a number of the run in other digits")
            << 2 << R{{1, 99}, {100, 300}} << QStringList{"３01", "30２"} << QStringList{} << "303";
        QTest::newRow("a number of the run in another case")
            << 2 << R{{1, 99}, {100, 200}} << QStringList{"x2016201"} << QStringList{} << "202";
        QTest::newRow("width 0 steps from 1")
            << 0 << R{{1, 1500}} << QStringList{} << QStringList{} << "1501";
        QTest::newRow("width 0 with a gap")
            << 0 << R{{1, 40}, {42, 300}} << QStringList{} << QStringList{"41"} << "301";
        // 9A sorts above 60 and has the normal length but yields no serial, so counting starts at
        // 1 and reaches 61. The longer numbers from 100 on play no part.
        QTest::newRow("highest of the width is no serial")
            << 2 << R{{1, 60}, {100, 120}} << QStringList{"9A"} << QStringList{} << "61";
        QTest::newRow("room left in the width")
            << 4 << R{{1, 41}, {10000, 10300}} << QStringList{} << QStringList{} << "0042";
        // 008 stays unused: inside the width the search continues from the highest number, 009,
        // and does not go back for gaps. 008A is one character too long to count.
        QTest::newRow("filled by hand inside the width")
            << 3 << R{{1, 7}, {9, 9}} << QStringList{"008A"} << QStringList{} << "010";
    }

    void sameNumbersPastTheWidth()
    {
        QFETCH(int, width);
        // The preprocessor splits macro arguments at each bare comma, even between angle brackets.
        // COMMA is expanded only after that split, so the pair type reaches QFETCH as one
        // argument.
        QFETCH(QList<QPair<qint64 COMMA qint64>>, ranges);
        QFETCH(QStringList, extra);
        QFETCH(QStringList, reserved);
        QFETCH(QString, expected);

        DjAccountSet zt;
        QString error;
        QVERIFY2(zt.open(&error), qPrintable(error));
        // Prefix X and the four-digit year that the rule 400 plus width yields for 2016. The rule
        // and the date below must keep producing this head, or the stored notes would belong to
        // another one.
        const QString head = QStringLiteral("X2016");
        QVERIFY(zt.run({QStringLiteral("delete from bhgz"),
                        QStringLiteral("insert into bhgz(stm, qz, bhw) values ('SHDZBST', 'X', "
                                       "'400%1')")
                            .arg(width)}));
        for (const auto &[from, to] : ranges)
            QVERIFY2(storeRange(zt, head, width, from, to, &error), qPrintable(error));
        // An entry with a small x is already a whole number in another case and is stored as it
        // is; the rest are put behind the head.
        QStringList others;
        for (const QString &rest : extra)
            others << (rest.startsWith(u'x') ? rest : head + rest);
        QVERIFY2(store(zt, others, &error), qPrintable(error));
        QSet<QString> held;
        for (const QString &rest : reserved)
            held.insert(head + rest);

        // The expected value is first confirmed by the stepwise search, so both searches are held
        // to the same answer.
        QCOMPARE(steppedNumber(zt, head, width, held), head + expected);
        Transaction tr(zt.db(), TransactionMode::ReadOnly);
        TBianHaoGuiZeInfo rule;
        QVERIFY(GetBianHaoGuiZe(tr, QStringLiteral("shdzbst"), rule, zt.logFile(), &error));
        TRelationInfo relation;
        QVERIFY(FindRelation(tr, QStringLiteral("shdzbst"), &relation, &error));
        int asked = 0;
        const QString number = GetNewBianHao(
            tr, rule, relation, QDate(2016, 12, 3), zt.logFile(),
            [&](const QString &candidate) {
                ++asked;
                return held.contains(candidate);
            },
            &error);
        QCOMPARE(number, head + expected);
        // The limit grows with the reservations and odd entries but not with the stored run: for
        // 100 to 2600, which is 2501 longer serials, it is 3 questions.
        QVERIFY2(asked <= 2 * (held.size() + extra.size()) + 3, qPrintable(QString::number(asked)));
    }

    void escapeLike_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plain") << "No-2016"
                               << "No-2016";
        QTest::newRow("wildcards") << "a%b_c"
                                   << "a\\%b\\_c";
        // The escape character must be doubled too, or it would act on the character after it. In
        // these literals each pair of backslashes stands for one, so the text x\y becomes x\\y.
        QTest::newRow("escape char") << "x\\y"
                                     << "x\\\\y";
    }

    void escapeLike()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(EscapeLike(text), escaped);
    }
};

// Runs on a core application without a GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestBianHao)
#include "tst_bianhao.moc"
