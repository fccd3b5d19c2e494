// The statement-batch, document and template operations on a real account set: transactions,
// placeholders, state rules, name checks, serials and concurrent saves.

#include "platform/db/Database.h"
#include "server/DjBatch.h"
#include "tests/server/tst_djfixture.h"
#include "tests/server/tst_djstaterules.h"

#include <QSet>
#include <QTest>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

using platform::OleVariant;

namespace {

// The literals with Chinese text are decoded as UTF-8, so this source must stay saved in UTF-8 or
// the comparisons with the replies fail.
QString lit(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Runs the djbatch operations against a real account set and checks both the reply text and the
// rows left behind. Each test, and each row of a data-driven test, gets its own DjAccountSet and a
// fresh m_env from init(), so counters start again and no test may rely on rows of another.
// Threaded tests open their own attachments to the same database path and compare only after
// joining their workers.
class TestDjBatch final : public QObject
{
    Q_OBJECT

    std::unique_ptr<DjAccountSet> m_zt;
    // Handed to each operation. A test may point it at its own local objects, because init()
    // replaces it before the next test can use them.
    TDjEnv m_env;

    DjAccountSet &zt() { return *m_zt; }

private slots:
    void init()
    {
        // Opened anew before every row, which is why number checks can count on the first saved
        // note getting 0001.
        m_zt = std::make_unique<DjAccountSet>();
        QString error;
        QVERIFY2(m_zt->open(&error), qPrintable(error));
        m_env = TDjEnv{};
        m_env.LogFile = m_zt->logFile();
        // The fixed day makes document numbers predictable: December 2016 gives No-201612 followed
        // by the counter, whatever day the test runs.
        m_env.Today = [] { return QDate(2016, 12, 3); };
    }

    void cleanup() { m_zt.reset(); }

    // ----- serials ------------------------------------------------------------------------

    void serials_data()
    {
        QTest::addColumn<QList<QDateTime>>("clock");
        QTest::addColumn<QStringList>("expected");

        // With 400 milliseconds the serial reads 20161203102030400: date, time and milliseconds
        // written without separators.
        const QDateTime t(QDate(2016, 12, 3), QTime(10, 20, 30, 400));
        QTest::newRow("one millisecond, three saves")
            << QList<QDateTime>{t, t, t}
            << QStringList{"20161203102030400", "20161203102030401", "20161203102030402"};
        QTest::newRow("clock moves on") << QList<QDateTime>{t, t.addMSecs(5)}
                                        << QStringList{"20161203102030400", "20161203102030405"};
        // The second reading lies a minute before the first. Serials must still grow, so the last
        // one plus one millisecond is expected: ...400 becomes ...401.
        QTest::newRow("clock set back") << QList<QDateTime>{t, t.addSecs(-60)}
                                        << QStringList{"20161203102030400", "20161203102030401"};
        // The extra millisecond has to carry through the calendar, not just add one to the digits:
        // 20161231235959999 plus one as a plain number would be no valid time.
        const QDateTime midnight(QDate(2016, 12, 31), QTime(23, 59, 59, 999));
        QTest::newRow("over midnight and new year")
            << QList<QDateTime>{midnight, midnight}
            << QStringList{"20161231235959999", "20170101000000000"};
    }

    void serials()
    {
        QFETCH(QList<QDateTime>, clock);
        QFETCH(QStringList, expected);
        int at = 0;
        // Each reading takes the next entry of the row, so the source may read its clock just once
        // per serial; a second reading would shift the times or run past the end of the list.
        ClockKeys source([&] { return clock.at(at++); });
        QStringList got;
        for (int i = 0; i < clock.size(); ++i)
            got << source.yyyymmddhhnnsszzz();
        QCOMPARE(got, expected);
    }

    void serialsFromManyThreads()
    {
        // The clock never moves, so uniqueness comes entirely from counting on from the last
        // serial: 1600 serials run from 20161203100000000 to 20161203100001599.
        const QDateTime frozen(QDate(2016, 12, 3), QTime(10, 0));
        ClockKeys source([&] { return frozen; });
        constexpr int threads = 8;
        constexpr int each = 200;
        // Sized before the threads start and never resized after, so each worker can append to its
        // own list without a lock.
        std::vector<QStringList> made(threads);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                for (int i = 0; i < each; ++i)
                    made[size_t(t)] << source.yyyymmddhhnnsszzz();
            });
        }
        for (auto &w : workers)
            w.join();
        // Equal serials collapse into one entry, so a single duplicate makes the set smaller than
        // 8 * 200 = 1600.
        QSet<QString> all;
        for (const auto &list : made) {
            for (const QString &s : list) {
                QCOMPARE(s.size(), 17);
                all.insert(s);
            }
        }
        QCOMPARE(all.size(), threads * each);
    }

    void keyedLocksExclude()
    {
        TKeyedLocks locks;
        // Counts the threads between Lock() and the end of the guard, while worst keeps the
        // highest count seen. With working exclusion ++inside yields 1 each time; two threads
        // inside together would yield 2.
        std::atomic<int> inside = 0;
        std::atomic<int> worst = 0;
        std::vector<std::thread> workers;
        for (int t = 0; t < 6; ++t) {
            workers.emplace_back([&] {
                for (int i = 0; i < 300; ++i) {
                    const auto guard = locks.Lock(QStringLiteral("k"));
                    const int now = ++inside;
                    worst = std::max(worst.load(), now);
                    --inside;
                }
            });
        }
        for (auto &w : workers)
            w.join();
        QCOMPARE(worst.load(), 1);
        // An entry is expected to go with its last guard; otherwise the lock table would grow with
        // every key ever used.
        QCOMPARE(locks.KeyCount(), 0);
        {
            // Both guards are held by this one thread, so a lock shared between keys would hang
            // here. The inner scope keeps them alive for the count of 2 and releases them before
            // the count of 0.
            const auto a = locks.Lock(QStringLiteral("a"));
            const auto b = locks.Lock(QStringLiteral("b")); // other keys do not wait
            QCOMPARE(locks.KeyCount(), 2);
        }
        QCOMPARE(locks.KeyCount(), 0);
    }

    // ----- statement batches --------------------------------------------------------------

    void batchThirdStatementFails()
    {
        // The third statement repeats the key b1, so the failure comes after two inserts have
        // succeeded and there is something to roll back.
        const QStringList sql{
            QStringLiteral("insert into wldwzl(id, dwmc) values ('b1', 'B1')"),
            QStringLiteral("insert into wldwzl(id, dwmc) values ('b2', 'B2')"),
            QStringLiteral("insert into wldwzl(id, dwmc) values ('b1', 'again')"),
        };
        QString reStr;
        QVERIFY(!djbatch::ExeSql(zt().db(), m_env, sql, &reStr));
        // ExeSql puts its fixed digits directly before the database's message, with no separator.
        // DjbcA returns such a message without them, as saveFailureLeavesNothing() expects.
        QVERIFY2(reStr.startsWith(u"201101261431violation of PRIMARY or UNIQUE KEY"),
                 qPrintable(reStr));
        QCOMPARE(zt().one("select count(*) from wldwzl where id in ('b1', 'b2')"), "0");
        QVERIFY(QFile::exists(zt().logFile()));
    }

    void batchRunsInOrder()
    {
        // The update needs the row of the insert before it. Run the other way round it would
        // change no row and still raise no error, so only the stored value shows the order.
        const QStringList sql{
            QStringLiteral("insert into wldwzl(id, dwmc) values ('b1', 'B1')"),
            QStringLiteral("update wldwzl set bz = 'seen' where id = 'b1'"),
        };
        QString reStr;
        QVERIFY2(djbatch::ExeSql(zt().db(), m_env, sql, &reStr), qPrintable(reStr));
        QCOMPARE(zt().one("select bz from wldwzl where id = 'b1'"), "seen");
        // An empty batch counts as success, not as an error.
        QVERIFY(djbatch::ExeSql(zt().db(), m_env, {}, &reStr));
    }

    // ----- new documents ------------------------------------------------------------------

    void saveReplacesPlaceholders()
    {
        // The first statement inserts the note itself and the others its lines; the tests that
        // edit sql[0] rely on that order.
        QStringList sql = DjAccountSet::noteStatements(2);
        // The number twice in one statement: in its column and in the remark.
        sql[0] =
            QStringLiteral("insert into shdzb(lsh, djbh, wldw, bz, yx) values "
                           "('||L|S|H||', '||D|J|B|H||', '%1', 'no ||D|J|B|H|| of ||L|S|H||', 1)")
                .arg(lit(DjAccountSet::Customer));
        QString lsh, reStr, number;
        QVERIFY2(
            djbatch::DjbcA(zt().db(), m_env, QStringLiteral("Shdzbst"), sql, &lsh, &reStr, &number),
            qPrintable(reStr));
        // Prefix, then year and month of m_env.Today, then a four-digit counter that starts at 1.
        QCOMPARE(number, QStringLiteral("No-2016120001"));
        QCOMPARE(lsh.size(), 17);
        QCOMPARE(zt().one(QStringLiteral("select djbh, bz from shdzb where lsh = '%1'").arg(lsh)),
                 QStringLiteral("No-2016120001|no No-2016120001 of %1").arg(lsh));
        // The lines must carry the same serial as their note, so the placeholder has to be
        // replaced in every statement and not just in the first.
        QCOMPARE(zt().one(QStringLiteral("select count(*) from shdcb where lsh = '%1'").arg(lsh)),
                 "2");

        // The follow-up query of the client finds the new row.
        const OleVariant open = OleVariant::array(
            {OleVariant(QString()),
             OleVariant(QStringLiteral("select djbh from shdzbst where lsh = '||L|S|H||' and "
                                       "djbh <> '||D|J|B|H||'"))},
            1);
        // The array starts at index 1 and must come back with the same bounds; the empty string in
        // front passes through unchanged.
        const OleVariant replaced = djbatch::WithLsh(open, lsh);
        QCOMPARE(replaced.lowBound(), 1);
        QCOMPARE(replaced.at(1).toString(), QString());
        const QString query = replaced.at(2).toString();
        QVERIFY(query.contains(lsh));
        QVERIFY(query.contains(u"||D|J|B|H||")); // the number is not put into queries
        // The number placeholder stays a plain literal here, so the <> condition holds. Had
        // No-2016120001 been filled in, the query would shut out the very row it looks for.
        QCOMPARE(zt().one(query), "No-2016120001");
        QCOMPARE(djbatch::WithLsh(OleVariant(), lsh), OleVariant());
        // Queries ending at the top of the int range: the walk stops there.
        const int top = std::numeric_limits<int>::max();
        // The two elements sit at the highest int minus one and at the highest int. A loop that
        // steps its index once more after the last element would overflow. The first element is a
        // number, so values other than text must be accepted as well.
        const OleVariant atTop = djbatch::WithLsh(
            OleVariant::array({OleVariant(1), QStringLiteral("lsh = '||L|S|H||'")}, top - 1), lsh);
        QCOMPARE(atTop.at(top), OleVariant(QStringLiteral("lsh = '%1'").arg(lsh)));

        // The view name is now in lower case, yet the counter goes on to 0002: spelling does not
        // start a second series.
        QVERIFY(djbatch::DjbcA(zt().db(), m_env, QStringLiteral("shdzbst"),
                               DjAccountSet::noteStatements(), &lsh, &reStr, &number));
        QCOMPARE(number, QStringLiteral("No-2016120002"));
    }

    void saveFailureLeavesNothing()
    {
        QStringList sql = DjAccountSet::noteStatements(3);
        // Repeats line number 1 under the same serial, so the key violation comes only after the
        // note and its three lines were inserted, and all four must vanish.
        sql << QStringLiteral("insert into shdcb(lsh, xh, spmc) values ('||L|S|H||', 1, 'dup')");
        QString lsh, reStr;
        QVERIFY(!djbatch::DjbcA(zt().db(), m_env, QStringLiteral("Shdzbst"), sql, &lsh, &reStr));
        QVERIFY2(reStr.startsWith(u"violation of PRIMARY or UNIQUE KEY"), qPrintable(reStr));
        QCOMPARE(zt().one("select count(*) from shdzb"), "0");
        QCOMPARE(zt().one("select count(*) from shdcb"), "0");

        // A handler who is no employee: the message the client maps carries the words.
        sql = DjAccountSet::noteStatements(1);
        // Replaces the handler in the note's own insert, which makes the foreign key to YGZL fail.
        sql[0].replace(lit(DjAccountSet::Operator), QStringLiteral("nobody"));
        QVERIFY(!djbatch::DjbcA(zt().db(), m_env, QStringLiteral("Shdzbst"), sql, &lsh, &reStr));
        QVERIFY2(reStr.contains(u"FOREIGN KEY") && reStr.contains(u"YGZL"), qPrintable(reStr));
    }

    void saveQuotesTheNumber()
    {
        // The doubled quote is SQL spelling for the prefix O'K. With bhw 0003 the number has no
        // date part and a three-digit counter, hence O'K001. Put into the statements unescaped,
        // its quote would end the string literal early.
        QVERIFY(zt().run({QStringLiteral("update bhgz set qz = 'O''K', bhw = '0003'")}));
        QString lsh, reStr, number;
        QVERIFY2(djbatch::DjbcA(zt().db(), m_env, QStringLiteral("shdzbst"),
                                DjAccountSet::noteStatements(), &lsh, &reStr, &number),
                 qPrintable(reStr));
        QCOMPARE(number, QStringLiteral("O'K001"));
        QCOMPARE(zt().one("select djbh from shdzb"), "O'K001");
    }

    void saveRefusesNames_data()
    {
        QTest::addColumn<QString>("stName");
        QTest::addColumn<QString>("reStr");
        QTest::newRow("unknown view") << "nosuch" << lit("取得编号规则失败！");
        // The text begins with a valid view name, so a check of the beginning alone would let it
        // through.
        QTest::newRow("statement text") << "shdzbst where 1=1" << lit("取得编号规则失败！");
        QTest::newRow("not an identifier") << "SHDZBST*" << lit("取得编号规则失败！");
    }

    void saveRefusesNames()
    {
        QFETCH(QString, stName);
        QFETCH(QString, reStr);
        QString lsh, got;
        // The refusal must come before any statement takes effect; the count below confirms that
        // no note was stored.
        QVERIFY(
            !djbatch::DjbcA(zt().db(), m_env, stName, DjAccountSet::noteStatements(), &lsh, &got));
        QCOMPARE(got, reStr);
        QCOMPARE(zt().one("select count(*) from shdzb"), "0");
    }

    void saveWithBadRuleIsRefused()
    {
        // A rule with a letter among its digits cannot be turned into a number, so the save is
        // refused instead of continuing with a guessed width.
        QVERIFY(zt().run({QStringLiteral("update bhgz set bhw = '4x04'")}));
        QString lsh, reStr;
        QVERIFY(!djbatch::DjbcA(zt().db(), m_env, QStringLiteral("shdzbst"),
                                DjAccountSet::noteStatements(), &lsh, &reStr));
        QCOMPARE(reStr, lit("取得编号规则失败！"));
        QCOMPARE(zt().one("select count(*) from shdzb"), "0");
    }

    // A number handed to a save still running is passed over; a save that ended gives its
    // number back, whether it was committed or not.
    void reservedNumbersArePassedOver()
    {
        TNumberReservations reservations;
        m_env.Reservations = &reservations;
        // Must equal the key DjbcA builds, with the view name in lower case, or the reservation
        // below goes unnoticed. A hex escape runs on as long as hex digits follow; here N and s
        // end it, but a name starting with a to f would be swallowed.
        const QString key = zt().db().location() + QStringLiteral("\x1fN\x1fshdzbst");
        QString lsh, reStr, number;
        {
            // Held in capitals while the save produces No-, so the match must ignore case. The
            // guard stands for another save still running and lasts until the end of this scope.
            const auto running = reservations.Reserve(key, QStringLiteral("NO-2016120001"));
            QVERIFY(djbatch::DjbcA(zt().db(), m_env, QStringLiteral("shdzbst"),
                                   DjAccountSet::noteStatements(), &lsh, &reStr, &number));
            QCOMPARE(number, QStringLiteral("No-2016120002"));
            // Just the guard above is left: the finished save has already given back its own
            // reservation for 0002.
            QCOMPARE(reservations.Count(), 1);
        }
        QCOMPARE(reservations.Count(), 0);
        // The last statement fails after the number was chosen, so number reports 0003 although
        // nothing is stored. The next save gets 0003 again. The unused 0001 is not filled in
        // afterwards, as counting goes on from 0002.
        QStringList failing = DjAccountSet::noteStatements();
        failing << QStringLiteral("insert into nosuchtable values (1)");
        QVERIFY(!djbatch::DjbcA(zt().db(), m_env, QStringLiteral("shdzbst"), failing, &lsh, &reStr,
                                &number));
        QCOMPARE(number, QStringLiteral("No-2016120003"));
        QCOMPARE(reservations.Count(), 0);
        QVERIFY(djbatch::DjbcA(zt().db(), m_env, QStringLiteral("shdzbst"),
                               DjAccountSet::noteStatements(), &lsh, &reStr, &number));
        QCOMPARE(number, QStringLiteral("No-2016120003"));
    }

    // Every thread has its own attachment, as pooled connections do.
    void concurrentSavesGetConsecutiveNumbers()
    {
        constexpr int threads = 20;
        // Workers write to their own slots and leave the checking to the test's thread, since a
        // failing QVERIFY inside the lambda would return only from the lambda.
        std::vector<QString> numbers(threads), errors(threads);
        // Lets all saves start together once every thread is attached, so that they really compete
        // for the same next number.
        std::barrier start(threads);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                platform::db::Database db;
                QString why;
                if (!db.attach(zt().path(), {}, &why)) {
                    errors[size_t(t)] = why;
                    // A thread that cannot attach must leave the barrier for good; without this
                    // the other threads would wait for it forever.
                    start.arrive_and_drop();
                    return;
                }
                start.arrive_and_wait();
                QString lsh;
                if (!djbatch::DjbcA(db, m_env, QStringLiteral("Shdzbst"),
                                    DjAccountSet::noteStatements(3), &lsh, &why,
                                    &numbers[size_t(t)]))
                    errors[size_t(t)] = why;
            });
        }
        for (auto &w : workers)
            w.join();
        for (const QString &e : errors)
            QVERIFY2(e.isEmpty(), qPrintable(e));
        QStringList expected;
        // Padding to four digits, 0001 to 0020, makes text order equal number order, which the
        // sorted comparisons below depend on.
        for (int i = 1; i <= threads; ++i)
            expected << QStringLiteral("No-201612%1").arg(i, 4, 10, QLatin1Char('0'));
        QStringList got(numbers.begin(), numbers.end());
        got.sort();
        QCOMPARE(got, expected);
        QCOMPARE(zt().rows("select djbh from shdzb order by djbh"), expected);
        // Serials must differ too, even when several saves fall into the same millisecond.
        QCOMPARE(zt().one("select count(distinct lsh) from shdzb"), QString::number(threads));
    }

    // ----- state rules --------------------------------------------------------------------

    void stateRules_data() { addDjStateRuleRows(true); }

    void stateRules()
    {
        QFETCH(QString, method);
        QFETCH(int, yx);
        QFETCH(int, ysh);
        QFETCH(bool, ok);
        QFETCH(QString, reStr);
        QFETCH(QString, after);

        const QString lsh = QStringLiteral("20161203102030400");
        QString error;
        // A negative yx in a row means that no note exists, so the operation runs against an
        // unknown serial.
        if (yx >= 0)
            QVERIFY2(zt().addNote(lsh, yx, ysh, &error), qPrintable(error));
        // Lines go with their note when it is deleted.
        if (yx >= 0)
            QVERIFY(
                zt().run({QStringLiteral("insert into shdcb(lsh, xh) values ('%1', 1)").arg(lsh)}));

        QString got;
        bool result = false;
        const QString op = lit(DjAccountSet::Operator);
        // Modifying takes the view name shdzbst while the other operations take the table shdzb.
        // The spaces around the statement belong to the test.
        if (method == u"modify") {
            result = djbatch::DjbcU(
                zt().db(), m_env, QStringLiteral("shdzbst"), lsh,
                {QStringLiteral(" update shdzb set bz = 'edited' where lsh = '%1' ").arg(lsh)},
                &got);
        } else if (method == u"approve" || method == u"withdraw") {
            result = djbatch::DjSh(zt().db(), m_env, QStringLiteral("shdzb"), lsh,
                                   method == u"approve", op, &got);
        } else if (method == u"void" || method == u"restore") {
            result = djbatch::DjZfHf(zt().db(), m_env, QStringLiteral("shdzb"), lsh,
                                     method == u"restore", &got);
        } else {
            // Any other method name in a row ends up here as a deletion, so a misspelt name would
            // delete the note.
            result = djbatch::DjSc(zt().db(), m_env, QStringLiteral("shdzb"), lsh, &got);
        }
        QCOMPARE(result, ok);
        QCOMPARE(got, reStr);
        // Checked for refusals as well: a refused operation must leave the note as it was.
        QCOMPARE(
            zt().one(
                QStringLiteral("select yx, ysh, shr, bz from shdzb where lsh = '%1'").arg(lsh)),
            after);
        // The fixture's text for a result without a row: the note is gone, or never existed, and
        // no lines may remain in either case.
        if (after == u"<none>")
            QCOMPARE(zt().one("select count(*) from shdcb"), "0");
        // Only for notes not approved before the call: the approval must also fill shsj.
        if (method == u"approve" && ok && ysh == 0)
            QCOMPARE(zt().one("select count(*) from shdzb where shsj is not null"), "1");
    }

    void stateNamesAreChecked_data()
    {
        QTest::addColumn<QString>("tbname");
        QTest::newRow("unknown") << "nosuch";
        // Pasted in front of a condition on the serial, this text would make the condition true
        // for every note.
        QTest::newRow("where clause") << "shdzb where 1=1 or lsh";
        QTest::newRow("comment") << "shdzb --";
        // This table exists in every Firebird database, so finding the name in the database is not
        // enough to accept it.
        QTest::newRow("system table") << "rdb$database";
    }

    void stateNamesAreChecked()
    {
        QFETCH(QString, tbname);
        // Gives a wrongly accepted name something to damage; the final 1|0 shows that the note was
        // neither deleted nor approved.
        QVERIFY(zt().addNote(QStringLiteral("L1"), 1, 0));
        QString got;
        QVERIFY(!djbatch::DjSc(zt().db(), m_env, tbname, QStringLiteral("L1"), &got));
        QCOMPARE(got, lit("在查询这张单据时失败！"));
        QVERIFY(!djbatch::DjSh(zt().db(), m_env, tbname, QStringLiteral("L1"), true,
                               QStringLiteral("x"), &got));
        QCOMPARE(got, lit("在查询这张单据时失败！"));
        QCOMPARE(zt().one("select yx, ysh from shdzb"), "1|0");
    }

    // A serial with a quote is a value, not SQL.
    void lshIsBound()
    {
        QVERIFY(zt().addNote(QStringLiteral("L1"), 1, 0));
        QVERIFY(zt().addNote(QStringLiteral("L2"), 1, 0));
        QString got;
        // Pasted into the statement, the condition would read lsh = 'x' or '1'='1' and delete both
        // notes. As a bound value it matches none, and deleting a serial that does not exist
        // counts as success.
        QVERIFY(djbatch::DjSc(zt().db(), m_env, QStringLiteral("shdzb"),
                              QStringLiteral("x' or '1'='1"), &got));
        QCOMPARE(zt().one("select count(*) from shdzb"), "2");
    }

    void changeThroughViewFails()
    {
        QVERIFY(zt().addNote(QStringLiteral("L1"), 1, 0));
        QString got;
        // The view can be read, so the failure comes from the change itself and not from the
        // lookup, which is why the reply differs from the one for unknown names.
        QVERIFY(!djbatch::DjSh(zt().db(), m_env, QStringLiteral("shdzbst"), QStringLiteral("L1"),
                               true, QStringLiteral("x"), &got));
        QCOMPARE(got, lit("数据库操作失败！"));
        QCOMPARE(zt().one("select ysh from shdzb"), "0");
    }

    // Voiding and approving one note at the same moment must not leave it void and approved.
    void voidAndApproveDoNotInterleave()
    {
        const QString lsh = QStringLiteral("L1");
        QVERIFY(zt().addNote(lsh, 1, 0));
        // Two attachments give two independent transactions.
        platform::db::Database a, b;
        QString error;
        QVERIFY2(a.attach(zt().path(), {}, &error), qPrintable(error));
        QVERIFY2(b.attach(zt().path(), {}, &error), qPrintable(error));
        for (int round = 0; round < 40; ++round) {
            // Every round starts from a valid, unapproved note. Many rounds are run because one
            // alone may miss the critical overlap.
            QVERIFY(zt().run({QStringLiteral("update shdzb set yx = 1, ysh = 0, shr = null")}));
            std::barrier start(2);
            QString reA, reB;
            // The result is not checked, since either thread may be the one refused; the reply
            // goes into the failure text.
            std::thread voider([&] {
                start.arrive_and_wait();
                djbatch::DjZfHf(a, m_env, QStringLiteral("shdzb"), lsh, false, &reA);
            });
            std::thread approver([&] {
                start.arrive_and_wait();
                djbatch::DjSh(b, m_env, QStringLiteral("shdzb"), lsh, true, QStringLiteral("x"),
                              &reB);
            });
            voider.join();
            approver.join();
            const QString state = zt().one("select yx, ysh from shdzb");
            // 0|0 means voiding came first and 1|1 that approval did, the loser being refused in
            // both cases. 0|1 would be a note both void and approved, and 1|0 would mean that
            // neither took effect.
            QVERIFY2(state == u"0|0" || state == u"1|1",
                     qPrintable(
                         QStringLiteral("round %1: %2 (%3 / %4)").arg(round).arg(state, reA, reB)));
        }
    }

    // ----- templates ----------------------------------------------------------------------

    void templates()
    {
        const QByteArray first("<report a/>");
        const QByteArray second("<report b/>");
        QString got;
        // The flag true asks for a new template and false for replacing one that exists; each is
        // refused in the other's situation.
        QVERIFY2(djbatch::MbBaoCun(zt().db(), m_env, true, QStringLiteral("ShdMb"), lit("标准"),
                                   OleVariant(first), &got),
                 qPrintable(got));
        QVERIFY(!djbatch::MbBaoCun(zt().db(), m_env, true, QStringLiteral("ShdMb"), lit("标准"),
                                   OleVariant(second), &got));
        QCOMPARE(got, lit("存在相同名称的模板！"));
        // The name compares without regard to case, as the database does.
        QVERIFY(!djbatch::MbBaoCun(zt().db(), m_env, true, QStringLiteral("shdmb"), lit("标准"),
                                   OleVariant(second), &got));
        QCOMPARE(got, lit("存在相同名称的模板！"));
        // The same name under another mblx is accepted, so type and name together must be unique.
        QVERIFY2(djbatch::MbBaoCun(zt().db(), m_env, true, QStringLiteral("JsdMb"), lit("标准"),
                                   OleVariant(second), &got),
                 qPrintable(got));
        // The quote must reach the table as part of the name; the query below finds it again as
        // it''s.
        QVERIFY2(djbatch::MbBaoCun(zt().db(), m_env, true, QStringLiteral("ShdMb"),
                                   QStringLiteral("it's"), OleVariant(second), &got),
                 qPrintable(got));
        // Beside the default templates every account set starts with.
        QCOMPARE(zt().rows("select mblx, mbm from dymb where mbm in ('标准', 'it''s') "
                           "order by mblx, mbm"),
                 (QStringList{lit("JsdMb|标准"), lit("ShdMb|it's"), lit("ShdMb|标准")}));

        // Only now may the second content take the place of the first, since the refused attempts
        // above must not have written it.
        QVERIFY(djbatch::MbBaoCun(zt().db(), m_env, false, QStringLiteral("ShdMb"), lit("标准"),
                                  OleVariant(second), &got));
        QString error;
        const auto stored =
            zt().db().query(QStringLiteral("select mb from dymb where mblx = 'ShdMb' and mbm = ?"),
                            {OleVariant(lit("标准"))}, &error);
        QVERIFY2(stored && stored->rowCount() == 1, qPrintable(error));
        // Compares the stored bytes, so a reply of success without a change would be noticed.
        QCOMPARE(stored->value(0, 0).toBytes(), second);
        // Replacing must not create a template under an unknown name.
        QVERIFY(!djbatch::MbBaoCun(zt().db(), m_env, false, QStringLiteral("ShdMb"),
                                   QStringLiteral("missing"), OleVariant(first), &got));
        QCOMPARE(got, lit("此模板不存在！"));
    }
};

// Starts the tests without a GUI application, so no display is needed. The moc file is included
// after it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestDjBatch)
#include "tst_djbatch.moc"
