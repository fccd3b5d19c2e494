/*
 * Checks that ClockKeys turns clock readings into keys that do not repeat, even when the clock
 * stands still, goes back or is read from two threads. Except for the last test, all go through
 * run(), which maps a short op name to one call and returns its keys as a list. These tests pass
 * the clock in as a lambda, so every reading is known, and keep one ClockKeys object for the whole
 * run, because all key shapes share its last time handed out.
 */
#include "shared/ClockKeys.h"

#include <QtTest>

#include <thread>

namespace {

// "17", "15": one key of that shape; "sN": N second serials; "dN": N date counters.
QStringList run(ClockKeys &keys, const QString &op)
{
    // For "17" and "15" this gives 7 and 5, which go unused because those branches return first;
    // "s3" gives 3.
    const int count = op.mid(1).toInt();
    if (op == u"17")
        return {keys.yyyymmddhhnnsszzz()};
    if (op == u"15")
        return {keys.yymmddhhnnsszzz()};
    if (op.startsWith(u's'))
        return keys.secondSerials(count);
    if (op.startsWith(u'd'))
        return keys.dateCounters(count);
    qFatal("unknown op");
}

} // namespace

class TestClockKeys : public QObject
{
    Q_OBJECT

private slots:
    void shapes_data()
    {
        QTest::addColumn<QList<QDateTime>>("clock"); // one reading per op
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QStringList>("expected");

        const QDateTime t(QDate(2016, 12, 3), QTime(10, 20, 30, 400));
        const QDateTime eve(QDate(2016, 12, 31), QTime(23, 59, 59, 999));
        // A reading that is not later than the last key is replaced by the last time plus one
        // millisecond, so three readings of .400 give 400, 401 and 402.
        QTest::newRow("17: one millisecond, three keys")
            << QList{t, t, t} << QStringList{"17", "17", "17"}
            << QStringList{"20161203102030400", "20161203102030401", "20161203102030402"};
        QTest::newRow("17: clock moves on")
            << QList{t, t.addMSecs(5)} << QStringList{"17", "17"}
            << QStringList{"20161203102030400", "20161203102030405"};
        // The reading a day back gives 401, one past the last key. The third reading, .401, is
        // then already used and gives 402, while .403 is later than 402 and is taken unchanged.
        QTest::newRow("17: clock set back a day")
            << QList{t, t.addDays(-1), t.addMSecs(1), t.addMSecs(3)}
            << QStringList{"17", "17", "17", "17"}
            << QStringList{"20161203102030400", "20161203102030401", "20161203102030402",
                           "20161203102030403"};
        QTest::newRow("17: over midnight and new year")
            << QList{eve, eve} << QStringList{"17", "17"}
            << QStringList{"20161231235959999", "20170101000000000"};
        QTest::newRow("15: one millisecond") << QList{t, t} << QStringList{"15", "15"}
                                             << QStringList{"161203102030400", "161203102030401"};
        // The 15-digit key is the 17-digit one without the first two year digits. Both draw on the
        // same last time, so 400 is gone and the short key ends in 401.
        QTest::newRow("15 after 17 in the same millisecond")
            << QList{t, t} << QStringList{"17", "15"}
            << QStringList{"20161203102030400", "161203102030401"};
        // Serials count from the start of the second and ignore the .400 of the reading, as long
        // as no later key was given out.
        QTest::newRow("serials: fresh second starts at 000")
            << QList{t} << QStringList{"s3"}
            << QStringList{"20161203102030000", "20161203102030001", "20161203102030002"};
        QTest::newRow("serials: after a key of the same second")
            << QList{t, t} << QStringList{"17", "s2"}
            << QStringList{"20161203102030400", "20161203102030401", "20161203102030402"};
        QTest::newRow("serials: two saves in one second")
            << QList{t, t} << QStringList{"s2", "s2"}
            << QStringList{"20161203102030000", "20161203102030001", "20161203102030002",
                           "20161203102030003"};
        QTest::newRow("serials: past 999 into the next second")
            << QList{t.addMSecs(598), t.addMSecs(598)} << QStringList{"17", "s3"}
            << QStringList{"20161203102030998", "20161203102030999", "20161203102031000",
                           "20161203102031001"};
        QTest::newRow("serials: clock set back")
            << QList{t, t.addSecs(-30)} << QStringList{"s1", "s1"}
            << QStringList{"20161203102030000", "20161203102030001"};
        QTest::newRow("serials: none asked, none taken")
            << QList{t, t} << QStringList{"s0", "17"} << QStringList{"20161203102030400"};
        // A counter is the date followed by hhnnsszzz taken as one number, plus 1, 2 and so on:
        // 102030400 gives 102030401 first.
        QTest::newRow("counters: start after hhnnsszzz")
            << QList{t} << QStringList{"d3"}
            << QStringList{"20161203102030401", "20161203102030402", "20161203102030403"};
        // 01:02:03.004 is the number 10203004, so the first counter is 10203005 and the key has 16
        // characters, not 17.
        QTest::newRow("counters: early hour, no leading zeros")
            << QList{QDateTime(QDate(2016, 12, 3), QTime(1, 2, 3, 4))} << QStringList{"d2"}
            << QStringList{"2016120310203005", "2016120310203006"};
        QTest::newRow("counters: just after midnight")
            << QList{QDateTime(QDate(2016, 12, 3), QTime(0, 0))} << QStringList{"d2"}
            << QStringList{"201612031", "201612032"};
        // The first batch uses up 402, so the second starts from 403 and adds 1 to it: 403 is
        // skipped and 404 comes first.
        QTest::newRow("counters: two imports in one millisecond")
            << QList{t, t} << QStringList{"d2", "d2"}
            << QStringList{"20161203102030401", "20161203102030402", "20161203102030404",
                           "20161203102030405"};
        QTest::newRow("counters: a key in the same millisecond stays apart")
            << QList{t, t} << QStringList{"d2", "17"}
            << QStringList{"20161203102030401", "20161203102030402", "20161203102030403"};
        QTest::newRow("counters: after a key in the same millisecond")
            << QList{t, t} << QStringList{"17", "d1"}
            << QStringList{"20161203102030400", "20161203102030402"};
        QTest::newRow("counters: clock set back an hour")
            << QList{t, t.addSecs(-3600)} << QStringList{"d1", "d1"}
            << QStringList{"20161203102030401", "20161203102030403"};
        // Counters add to a plain number, so 235959999 becomes 235960000 with the date unchanged.
        // The remembered time still moves on by two real milliseconds to 00:00:00.001, which makes
        // the next key end in 002.
        QTest::newRow("counters: over midnight")
            << QList{eve, eve} << QStringList{"d2", "17"}
            << QStringList{"20161231235960000", "20161231235960001", "20170101000000002"};
    }

    void shapes()
    {
        QFETCH(QList<QDateTime>, clock);
        QFETCH(QStringList, ops);
        QFETCH(QStringList, expected);
        QCOMPARE(clock.size(), ops.size());
        int at = 0;
        // Each call hands out the next reading, so an op that read the clock twice would take the
        // reading of the op after it.
        ClockKeys keys([&] { return clock.at(at++); });
        QStringList got;
        for (const QString &op : ops)
            got << run(keys, op);
        QCOMPARE(got, expected);
    }

    // A clock that jitters back and forth by seconds: every 17-digit key (plain or serial)
    // is later than the one before, and no key of any shape repeats.
    void increasingUnderAJitteryClock()
    {
        const QDateTime base(QDate(2016, 12, 3), QTime(10, 20, 30));
        quint32 seed = 12345;
        ClockKeys keys([&] {
            seed = seed * 1103515245u + 12345u;
            // seed >> 16 is 0 to 65535, so the offset runs from -5000 to 4999 ms. The cast to
            // qint64 must come first, because an unsigned 0 - 5000 would wrap to a huge positive
            // number.
            return base.addMSecs(qint64(seed >> 16) % 10000 - 5000);
        });
        const QStringList ops{"17", "s3", "15", "d2", "17", "s1"};
        QString last17;
        QSet<QString> all;
        int made = 0;
        for (int i = 0; i < 3000; ++i) {
            const QString &op = ops.at(i % ops.size());
            for (const QString &key : run(keys, op)) {
                ++made;
                all.insert(key);
                if (op == u"17" || op.startsWith(u's')) {
                    QCOMPARE(key.size(), 17);
                    // At equal length, comparing the digits as text is the same as comparing the
                    // times. Counters and 15-digit keys are held only to the check for repeats
                    // below.
                    QVERIFY2(key > last17, qPrintable(key + " after " + last17));
                    last17 = key;
                }
            }
        }
        QCOMPARE(all.size(), made);
    }

    void noDuplicatesFromTwoThreads()
    {
        const QDateTime frozen(QDate(2016, 12, 3), QTime(10, 0));
        ClockKeys keys([&] { return frozen; });
        constexpr int each = 2000;
        QStringList made[2];
        // Each thread appends to its own list, so the lists need no lock, but they may be read
        // only after both joins. The offset t makes the threads run different ops at the same
        // step.
        auto work = [&](int t) {
            const QStringList ops{"17", "s2", "d2", "15"};
            for (int i = 0; i < each; ++i)
                made[t] << run(keys, ops.at((i + t) % ops.size()));
        };
        std::thread a(work, 0);
        std::thread b(work, 1);
        a.join();
        b.join();
        QSet<QString> all(made[0].begin(), made[0].end());
        all.unite(QSet<QString>(made[1].begin(), made[1].end()));
        QCOMPARE(all.size(), made[0].size() + made[1].size());
    }

    void systemClockKeysIncrease()
    {
        QString last;
        for (int i = 0; i < 1000; ++i) {
            const QString key = ClockKeys::process().yyyymmddhhnnsszzz();
            QCOMPARE(key.size(), 17);
            // last starts empty and any key is greater than an empty string, so the first round
            // passes.
            QVERIFY(key > last);
            last = key;
        }
        // The local date, not a zone-shifted one (a day either side for midnight).
        const QDate day = QDate::fromString(last.left(8), QStringLiteral("yyyyMMdd"));
        QVERIFY2(qAbs(day.daysTo(QDate::currentDate())) <= 1, qPrintable(last));
    }
};

QTEST_GUILESS_MAIN(TestClockKeys)
#include "tst_clockkeys.moc"
