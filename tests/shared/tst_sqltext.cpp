/*
 * Checks the helpers that turn texts, numbers and dates into SQL literals, first against the exact
 * text expected and then, for texts and dates, against a real Firebird engine. Most tests are
 * pairs, where the function ending in _data fills the table and its partner runs once per row. The
 * tests that use the engine create their own temporary database, so they share no state and can
 * run in any order.
 */
#include "shared/SqlText.h"
#include "tests/support/TempDatabase.h"

#include <QtTest>

using platform::Currency;
using testsupport::TempDatabase;

class TestSqlText : public QObject
{
    Q_OBJECT

private slots:
    // A quote inside the text is doubled and the whole is put between quotes. Two quotes alone
    // therefore become six: four for the text and two around it.
    void quoted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "abc"
                               << "'abc'";
        QTest::newRow("empty") << ""
                               << "''";
        QTest::newRow("one quote") << "O'Neil"
                                   << "'O''Neil'";
        QTest::newRow("only quotes") << "''"
                                     << "''''''";
        // The doubled quote keeps the literal open, so the rest of the input stays text and does
        // not become a second statement.
        QTest::newRow("ends the literal") << "x'); delete from spzl; --"
                                          << "'x''); delete from spzl; --'";
        QTest::newRow("chinese") << "张三的'店'"
                                 << "'张三的''店'''";
        QTest::newRow("double quote kept") << "a\"b"
                                           << "'a\"b'";
        QTest::newRow("line breaks and tab kept") << "a\r\nb\tc"
                                                  << "'a\r\nb\tc'";
        // The length is passed because the text would otherwise end at the NUL. Only the NUL
        // disappears; the characters after it stay.
        QTest::newRow("NUL dropped") << QString::fromUtf16(u"a\0b'", 4) << "'ab'''";
        QTest::newRow("outside the BMP") << "\U0001F600'"
                                         << "'\U0001F600'''";
    }

    void quoted()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(SqlQuoted(text), expected);
        // SqlQuotedBody returns the same text without the outer quotes, for literals that are put
        // together from several parts.
        QCOMPARE(u'\'' + SqlQuotedBody(text) + u'\'', expected);
    }

    void quotedOrNull_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The result is the bare word null, not a quoted text. Only a text of length zero counts
        // as empty; a single blank is stored as typed.
        QTest::newRow("empty is null") << ""
                                       << "null";
        QTest::newRow("blank is a text") << " "
                                         << "' '";
        QTest::newRow("key") << "20161203102030400"
                             << "'20161203102030400'";
        QTest::newRow("quote") << "6'9"
                               << "'6''9'";
    }

    void quotedOrNull()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(SqlQuotedOrNull(text), expected);
    }

    void likeContains_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << "螺丝"
                              << "'%螺丝%'";
        QTest::newRow("empty matches all") << ""
                                           << "'%%'";
        // The percent signs go inside the quotes and the typed quote is still doubled.
        QTest::newRow("quote") << "O'"
                               << "'%O''%'";
        // Typed % and _ are not escaped, so they work as wildcards in the search: this pattern
        // finds texts with a 5 followed by at least one more character.
        QTest::newRow("wildcards stay") << "5%_"
                                        << "'%5%_%'";
    }

    void likeContains()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QCOMPARE(SqlLikeContains(typed), expected);
    }

    // What the engine makes of the literals: the value stored is the text as typed.
    void roundTripThroughFirebird_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::newRow("quotes") << "'O''Neil'"
                                << "'O''Neil'";
        QTest::newRow("chinese") << "送货单'张三'"
                                 << "送货单'张三'";
        QTest::newRow("remark lines") << "a\r\nb\tc"
                                      << "a\r\nb\tc";
        QTest::newRow("backslash") << "C:\\x\\'"
                                   << "C:\\x\\'";
        QTest::newRow("NUL") << QString::fromUtf16(u"a\0b", 3) << "ab";
        QTest::newRow("outside the BMP") << "\U0001F600"
                                         << "\U0001F600";
    }

    void roundTripThroughFirebird()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        // A new database for each row, so creating table t never meets the one from the row
        // before.
        TempDatabase temp;
        QVERIFY2(temp.isValid(), qPrintable(temp.error()));
        QString error;
        // Passing both values to one arg call replaces the two markers in a single pass, so a %2
        // inside the text would not be taken for a marker.
        QVERIFY2(temp.run({QStringLiteral("create table t (v varchar(100), k varchar(20))"),
                           QStringLiteral("insert into t (v, k) values (%1, %2)")
                               .arg(SqlQuoted(text), SqlQuotedOrNull(QString()))},
                          &error),
                 qPrintable(error));
        // Searching with the stored text also shows that the engine reads the pattern from
        // SqlLikeContains the same way as the inserted literal.
        const auto packet = temp.database().query(
            QStringLiteral("select v, k from t where v like %1").arg(SqlLikeContains(stored)), {},
            &error);
        QVERIFY2(packet, qPrintable(error));
        QCOMPARE(packet->rowCount(), 1);
        QCOMPARE(packet->value(0, 0).toString(), stored);
        // An empty text must arrive as a real null in column k, not as ''.
        QVERIFY(packet->value(0, 1).isNull());
    }

    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. A Currency holds four
    // decimals: the parser has already rounded a fifth one before SqlNumber sees the value.
    void number_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0 decimals, half up") << "2.5" << 0 << "3";
        QTest::newRow("0 decimals, negative half") << "-2.5" << 0 << "-3";
        QTest::newRow("1 decimal") << "1.25" << 1 << "1.3";
        QTest::newRow("2 decimals padded") << "7" << 2 << "7.00";
        QTest::newRow("2 decimals, half away") << "0.125" << 2 << "0.13";
        QTest::newRow("2 decimals, below half") << "0.1249" << 2 << "0.12";
        QTest::newRow("3 decimals") << "-0.0005" << 3 << "-0.001";
        QTest::newRow("4 decimals") << "12.3456" << 4 << "12.3456";
        QTest::newRow("fifth decimal rounded by the parser") << "0.00005" << 4 << "0.0001";
        // When rounding leaves nothing, the minus sign goes too.
        QTest::newRow("negative zero") << "-0.004" << 2 << "0.00";
        QTest::newRow("leading zeros and plus") << "+007.10" << 2 << "7.10";
        QTest::newRow("big") << "922337203685477.5807" << 4 << "922337203685477.5807";
        // Scaled by 10000 this is the largest 64-bit integer, so adding a half before dividing
        // would overflow.
        QTest::newRow("big rounded") << "922337203685477.5807" << 0 << "922337203685478";
        // Scaled by 10000 this is the smallest 64-bit integer, which has no positive counterpart,
        // so the sign cannot simply be flipped before formatting.
        QTest::newRow("most negative") << "-922337203685477.5808" << 2 << "-922337203685477.58";
        // The number of decimals is limited to 0 to 4: 9 is treated as 4, and -1 in the next row
        // as 0.
        QTest::newRow("decimals above 4 clamp") << "1.23456" << 9 << "1.2346";
        QTest::newRow("decimals below 0 clamp") << "1.5" << -1 << "2";
    }

    void number()
    {
        QFETCH(QString, typed);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        const std::optional<Currency> value = Currency::parse(typed);
        // parse returns an optional, so it is checked before it is read below. Both ways to the
        // literal, through a Currency and straight from the text, must agree.
        QVERIFY(value);
        QCOMPARE(SqlNumber(*value, decimals), expected);
        QCOMPARE(SqlNumberFromText(typed, decimals), std::optional<QString>(expected));
    }

    // The whole text must be a plain decimal number. A valid start such as the 1 in "1,5" is not
    // enough, and a leading blank is refused, not trimmed.
    void numberRefusesText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        QTest::newRow("injection") << "1); delete from spzl; --";
        QTest::newRow("comma") << "1,5";
        QTest::newRow("exponent") << "1e3";
        QTest::newRow("blank") << " 1";
        QTest::newRow("hex") << "0x10";
        QTest::newRow("nan") << "nan";
        // Just above the largest Currency, 922337203685477.5807, so it is refused and not cut to
        // the limit.
        QTest::newRow("too big") << "922337203685478";
    }

    void numberRefusesText()
    {
        QFETCH(QString, typed);
        QCOMPARE(SqlNumberFromText(typed, 2), std::nullopt);
    }

    // There are two forms: SqlDate and SqlDateTime write month and day without leading zeros, the
    // search functions pad them to two digits. The time of day is padded in both.
    void dates_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("dateTime");
        QTest::addColumn<QString>("searchDate");
        QTest::addColumn<QString>("searchDateTime");
        QTest::newRow("single digits")
            << QDateTime(QDate(2016, 3, 5), QTime(7, 8, 9)) << "'2016-3-5'"
            << "'2016-3-5 07:08:09'"
            << "'2016-03-05'"
            << "'2016-03-05 07:08:09'";
        QTest::newRow("double digits")
            << QDateTime(QDate(2016, 12, 31), QTime(23, 59, 59, 999)) << "'2016-12-31'"
            << "'2016-12-31 23:59:59'"
            << "'2016-12-31'"
            << "'2016-12-31 23:59:59'";
        QTest::newRow("midnight") << QDateTime(QDate(2017, 1, 10), QTime(0, 0)) << "'2017-1-10'"
                                  << "'2017-1-10 00:00:00'"
                                  << "'2017-01-10'"
                                  << "'2017-01-10 00:00:00'";
        // An invalid date gives the bare word null in all four forms.
        QTest::newRow("invalid is null") << QDateTime() << "null"
                                         << "null"
                                         << "null"
                                         << "null";
    }

    void dates()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, date);
        QFETCH(QString, dateTime);
        QFETCH(QString, searchDate);
        QFETCH(QString, searchDateTime);
        QCOMPARE(SqlDate(time.date()), date);
        QCOMPARE(SqlDateTime(time), dateTime);
        QCOMPARE(SqlSearchDate(time.date()), searchDate);
        QCOMPARE(SqlSearchDateTime(time), searchDateTime);
    }

    // The engine reads every form as the same day and time.
    void datesThroughFirebird()
    {
        TempDatabase temp;
        QVERIFY2(temp.isValid(), qPrintable(temp.error()));
        // Has no milliseconds, which the literals would drop, so the comparison for equality below
        // can be exact.
        const QDateTime t(QDate(2016, 3, 5), QTime(7, 8, 9));
        QString error;
        QVERIFY2(temp.run({QStringLiteral("create table t (d date, s timestamp)"),
                           QStringLiteral("insert into t values (%1, %2)")
                               .arg(SqlDate(t.date()), SqlDateTime(t))},
                          &error),
                 qPrintable(error));
        // Rows are written in the unpadded form and looked up in the padded one, so a count of 1
        // means that the engine reads both alike. The upper limit d < next day uses the unpadded
        // form in a comparison.
        const auto packet = temp.database().query(
            QStringLiteral("select count(*) from t where d = %1 and s = %2 and d < %3")
                .arg(SqlSearchDate(t.date()), SqlSearchDateTime(t), SqlDate(t.date().addDays(1))),
            {}, &error);
        QVERIFY2(packet, qPrintable(error));
        QCOMPARE(packet->value(0, 0).toInt64(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSqlText)
#include "tst_sqltext.moc"
