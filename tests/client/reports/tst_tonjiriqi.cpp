// Period presets and picker snapping of the reconciliation and statistics windows.

#include "client/reports/TonJiRiQi.h"

#include <QTest>

// Checks date functions that get the present day as an argument, so the expected periods are fixed
// and no clock is read. RiQiYuShe turns a list and one of its items into a first and a last day,
// both included, or into nothing; QiRiDuiQi and ZhiRiDuiQi move a single date to the start or the
// end of its month or year. The enum is registered here so that the test tables can hold it in a
// column, which needs a type known to Qt's meta-object system.
Q_DECLARE_METATYPE(RiQiLieBiao)

class TestTonJiRiQi final : public QObject
{
    Q_OBJECT

private slots:
    void presets_data();
    void presets();
    void unknownItemGivesNothing();
    void everyListedItemIsKnown();
    void snapping_data();
    void snapping();
};

void TestTonJiRiQi::presets_data()
{
    QTest::addColumn<RiQiLieBiao>("lieBiao");
    QTest::addColumn<QString>("xiang");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("qi");
    QTest::addColumn<QDate>("zhi");

    // Short names for the common, the month and the year list; the same item can mean different
    // periods in different lists.
    const auto C = RiQiLieBiao::ChanYong;
    const auto M = RiQiLieBiao::AnYue;
    const auto Y = RiQiLieBiao::AnNian;
    const QDate wed(2016, 3, 16); // a Wednesday
    const QDate sun(2016, 3, 13); // a Sunday
    QTest::newRow("today") << C << "今天" << wed << wed << wed;
    QTest::newRow("yesterday over a month")
        << C << "昨天" << QDate(2016, 3, 1) << QDate(2016, 2, 29) << QDate(2016, 2, 29);
    QTest::newRow("day before") << C << "前天" << wed << QDate(2016, 3, 14) << QDate(2016, 3, 14);
    QTest::newRow("last month on 3 Dec")
        << C << "前1月" << QDate(2026, 12, 3) << QDate(2026, 11, 1) << QDate(2026, 11, 30);
    // February has no 31st, so stepping back a month must not spill into March; the whole of
    // February is expected, 29 days in 2016 and 28 in 2015.
    QTest::newRow("last month on 31 Mar, leap")
        << C << "前1月" << QDate(2016, 3, 31) << QDate(2016, 2, 1) << QDate(2016, 2, 29);
    QTest::newRow("last month on 31 Mar")
        << C << "前1月" << QDate(2015, 3, 31) << QDate(2015, 2, 1) << QDate(2015, 2, 28);
    // One single month, three back, and not a span of three: from February 2016 that is November
    // 2015.
    QTest::newRow("3 months back over a year")
        << C << "前3月" << QDate(2016, 2, 10) << QDate(2015, 11, 1) << QDate(2015, 11, 30);
    QTest::newRow("this month") << C << "本月" << wed << QDate(2016, 3, 1) << wed;
    // Weeks begin on Sunday, so on a Sunday this week is one day long.
    QTest::newRow("this week on Sunday") << C << "本周" << sun << sun << sun;
    QTest::newRow("this week on Wednesday") << C << "本周" << wed << sun << wed;
    // From Wednesday 16 March, ten days back is Sunday the 6th and four days back is Saturday the
    // 12th.
    QTest::newRow("last week on Wednesday")
        << C << "前1周" << wed << wed.addDays(-10) << wed.addDays(-4);
    QTest::newRow("last week on Sunday")
        << C << "前1周" << sun << sun.addDays(-7) << sun.addDays(-1);
    // The week of Saturday 19 March began on the 13th; 21 days earlier is 21 February.
    QTest::newRow("3 weeks back on Saturday")
        << C << "前3周" << QDate(2016, 3, 19) << QDate(2016, 2, 21) << QDate(2016, 2, 27);
    QTest::newRow("this year") << C << "今年" << wed << QDate(2016, 1, 1) << wed;
    QTest::newRow("2 years back") << C << "前2年" << wed << QDate(2014, 1, 1)
                                  << QDate(2014, 12, 31);
    // The current month counts as one of the six, so August reaches back to March, and the period
    // runs to the end of August, past the present day.
    QTest::newRow("6 months on 10 Aug")
        << M << "近6月" << QDate(2016, 8, 10) << QDate(2016, 3, 1) << QDate(2016, 8, 31);
    QTest::newRow("3 months on 31 May")
        << M << "近3月" << QDate(2016, 5, 31) << QDate(2016, 3, 1) << QDate(2016, 5, 31);
    // The same item ends on the present day in the common list, but on the last day of the month
    // here.
    QTest::newRow("month list this year")
        << M << "今年" << QDate(2016, 8, 10) << QDate(2016, 1, 1) << QDate(2016, 8, 31);
    QTest::newRow("month list 3 years")
        << M << "近3年" << QDate(2016, 8, 10) << QDate(2014, 1, 1) << QDate(2016, 8, 31);
    // The year list runs to 31 December, where the month list above stops at 31 August for the
    // same item and day.
    QTest::newRow("3 years in 2016")
        << Y << "近3年" << QDate(2016, 8, 10) << QDate(2014, 1, 1) << QDate(2016, 12, 31);
    QTest::newRow("7 years from 29 Feb")
        << Y << "近7年" << QDate(2016, 2, 29) << QDate(2010, 1, 1) << QDate(2016, 12, 31);
}

void TestTonJiRiQi::presets()
{
    QFETCH(RiQiLieBiao, lieBiao);
    QFETCH(QString, xiang);
    QFETCH(QDate, today);
    QFETCH(QDate, qi);
    QFETCH(QDate, zhi);
    const auto period = RiQiYuShe(lieBiao, xiang, today);
    // Ends the test for this row when there is no period, before the optional is dereferenced
    // below.
    QVERIFY(period.has_value());
    QCOMPARE(period->qiRi, qi);
    QCOMPARE(period->zhiRi, zhi);
}

void TestTonJiRiQi::unknownItemGivesNothing()
{
    // An item counts only in its own list: "近6月" is known to the month list, yet gives nothing in
    // the common one.
    QVERIFY(!RiQiYuShe(RiQiLieBiao::ChanYong, "近6月", QDate(2016, 8, 10)));
    QVERIFY(!RiQiYuShe(RiQiLieBiao::AnNian, "前1月", QDate(2016, 8, 10)));
    QVERIFY(!RiQiYuShe(RiQiLieBiao::AnYue, "今天", QDate(2016, 8, 10)));
    // A known item with an invalid date gives nothing either.
    QVERIFY(!RiQiYuShe(RiQiLieBiao::ChanYong, "今天", QDate()));
}

void TestTonJiRiQi::everyListedItemIsKnown()
{
    for (auto lieBiao : {RiQiLieBiao::ChanYong, RiQiLieBiao::AnYue, RiQiLieBiao::AnNian}) {
        // Ties the two functions together: an item added to the offered list but not handled by
        // RiQiYuShe fails here and is named in the message.
        for (const QString &xiang : RiQiYuSheXiang(lieBiao)) {
            const auto period = RiQiYuShe(lieBiao, xiang, QDate(2016, 8, 10));
            QVERIFY2(period && period->qiRi <= period->zhiRi, qPrintable(xiang));
        }
    }
}

void TestTonJiRiQi::snapping_data()
{
    QTest::addColumn<RiQiLieBiao>("lieBiao");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("qi");
    QTest::addColumn<QDate>("zhi");
    QTest::newRow("month, 15 March")
        << RiQiLieBiao::AnYue << QDate(2016, 3, 15) << QDate(2016, 3, 1) << QDate(2016, 3, 31);
    QTest::newRow("month, February of a leap year")
        << RiQiLieBiao::AnYue << QDate(2016, 2, 10) << QDate(2016, 2, 1) << QDate(2016, 2, 29);
    QTest::newRow("year") << RiQiLieBiao::AnNian << QDate(2016, 3, 15) << QDate(2016, 1, 1)
                          << QDate(2016, 12, 31);
    // The common list has no unit to align to, so both ends keep the date as it is.
    QTest::newRow("common list keeps")
        << RiQiLieBiao::ChanYong << QDate(2016, 3, 15) << QDate(2016, 3, 15) << QDate(2016, 3, 15);
}

void TestTonJiRiQi::snapping()
{
    QFETCH(RiQiLieBiao, lieBiao);
    QFETCH(QDate, date);
    QFETCH(QDate, qi);
    QFETCH(QDate, zhi);
    // Both functions get the same date, so each row shows the start and the end of the unit that
    // contains it.
    QCOMPARE(QiRiDuiQi(lieBiao, date), qi);
    QCOMPARE(ZhiRiDuiQi(lieBiao, date), zhi);
}

// Dates and strings need no window system, so a main without GUI is enough.
QTEST_GUILESS_MAIN(TestTonJiRiQi)
#include "tst_tonjiriqi.moc"
