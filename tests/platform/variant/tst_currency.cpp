/*
 * Checks Currency, a signed 64-bit count of ten-thousandths, through tables of raw integers, so
 * 1.5 appears as 15000. Each `_data` slot declares typed columns and adds rows, and the slot of
 * the same name then runs once per row and fetches those columns by name. Failures are part of the
 * tables: parse and fromDouble report them through an empty optional, while arithmetic throws and
 * the test turns the exception into a word to compare. Two rules recur throughout: halves round
 * away from zero, and a result outside the qint64 range is refused, not wrapped.
 */
#include "platform/variant/Currency.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <stdexcept>

using platform::Currency;

namespace {
// As an amount this is 922337203685477.5807, and kMin is -922337203685477.5808. The negative side
// reaches one unit further, which is why several rows treat kMin separately.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
} // namespace

// Qt Test finds the tests as private slots and pairs `parse` with `parse_data` by name, so a
// renamed slot must keep its partner in step or its QFETCH calls find no data.
class TestCurrency final : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void format_data();
    void format();
    void fromDouble_data();
    void fromDouble();
    void rounded_data();
    void rounded();
    void arithmetic_data();
    void arithmetic();
    void fromIntRange();
    void timesRounded_data();
    void timesRounded();
};

// The stream operators store each value under its own C++ type, and that type must match the
// column. Hence the `qint64(0)` casts: a plain 0 would be an int and stop the test.
void TestCurrency::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("raw");

    QTest::newRow("zero") << "0" << true << qint64(0);
    QTest::newRow("integer") << "12" << true << qint64(120000);
    QTest::newRow("negative") << "-1" << true << qint64(-10000);
    QTest::newRow("plus sign") << "+1.5" << true << qint64(15000);
    QTest::newRow("leading point") << ".5" << true << qint64(5000);
    QTest::newRow("trailing point") << "5." << true << qint64(50000);
    QTest::newRow("leading zeros") << "007.25" << true << qint64(72500);
    QTest::newRow("four decimals") << "1.2345" << true << qint64(12345);
    // Digits past the fourth decide the rounding: 1.23456 is 12345.6 units and gives 12346, and
    // 1.23455 is exactly 12345.5 and also gives 12346. On 1.234549999 the digits after the fourth
    // start with 4, so the result stays at 12345.
    QTest::newRow("fifth decimal rounds up") << "1.23456" << true << qint64(12346);
    QTest::newRow("half rounds away") << "1.23455" << true << qint64(12346);
    QTest::newRow("below half") << "1.234549999" << true << qint64(12345);
    QTest::newRow("negative half away") << "-1.23455" << true << qint64(-12346);
    QTest::newRow("tiny half") << "0.00005" << true << qint64(1);
    QTest::newRow("tiny negative half") << "-0.00005" << true << qint64(-1);
    QTest::newRow("tiny below half") << "0.0000499" << true << qint64(0);
    // 9999.5 units round to 10000, so the fraction overflows into the whole part.
    QTest::newRow("carry into whole") << "0.99995" << true << qint64(10000);
    QTest::newRow("max") << "922337203685477.5807" << true << kMax;
    // The magnitude 9223372036854775808 does not fit a qint64, so a parser that builds a positive
    // qint64 first and negates it last would fail here.
    QTest::newRow("min") << "-922337203685477.5808" << true << kMin;
    QTest::newRow("max with long fraction") << "922337203685477.58070" << true << kMax;

    QTest::newRow("above max") << "922337203685477.5808" << false << qint64(0);
    // The range applies after rounding: .58075 becomes .5808, one unit above the maximum, although
    // the first four decimals alone would fit.
    QTest::newRow("rounds above max") << "922337203685477.58075" << false << qint64(0);
    QTest::newRow("below min") << "-922337203685477.5809" << false << qint64(0);
    QTest::newRow("huge") << "99999999999999999999999" << false << qint64(0);
    // Exponents, inf, nan and hex are refused even though general number parsers may take them.
    // Blanks are not trimmed either.
    QTest::newRow("exponent") << "1e5" << false << qint64(0);
    QTest::newRow("negative exponent") << "1E-5" << false << qint64(0);
    QTest::newRow("inf") << "inf" << false << qint64(0);
    QTest::newRow("infinity") << "-Infinity" << false << qint64(0);
    QTest::newRow("nan") << "nan" << false << qint64(0);
    QTest::newRow("hex") << "0x10" << false << qint64(0);
    QTest::newRow("leading blank") << " 1" << false << qint64(0);
    QTest::newRow("trailing blank") << "1 " << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    // A sign or a point needs at least one digit beside it; ".5" and "5." pass above because they
    // have one.
    QTest::newRow("sign only") << "-" << false << qint64(0);
    QTest::newRow("point only") << "." << false << qint64(0);
    QTest::newRow("sign and point") << "-." << false << qint64(0);
    QTest::newRow("two points") << "1.2.3" << false << qint64(0);
    QTest::newRow("comma") << "1,5" << false << qint64(0);
    QTest::newRow("grouping") << "1,000.00" << false << qint64(0);
    QTest::newRow("double sign") << "--1" << false << qint64(0);
    // QChar::isDigit is true for decimal digits of other scripts, so a parser relying on it would
    // accept this row and the next.
    QTest::newRow("full-width digit") << QString::fromUtf8("\xef\xbc\x91") << false << qint64(0);
    QTest::newRow("arabic-indic digit") << QString::fromUtf8("\xd9\xa1") << false << qint64(0);
    // The literal is split because a hex escape takes in as many hex digits as follow it; joined,
    // the 5 would become part of the escape.
    QTest::newRow("currency sign") << QString::fromUtf8("\xc2\xa5"
                                                        "5")
                                   << false << qint64(0);
}

void TestCurrency::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, raw);
    const auto c = Currency::parse(text);
    // QCOMPARE leaves the function on a mismatch, so the optional is read below only when it holds
    // a value.
    QCOMPARE(c.has_value(), ok);
    if (ok)
        QCOMPARE(c->raw(), raw);
}

void TestCurrency::format_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    QTest::newRow("four") << qint64(12345) << 4 << "1.2345";
    QTest::newRow("two down") << qint64(12345) << 2 << "1.23";
    // 1.2350 is exactly halfway between 1.23 and 1.24 and goes away from zero; the next row
    // mirrors it to -1.24.
    QTest::newRow("two half up") << qint64(12350) << 2 << "1.24";
    QTest::newRow("two half negative") << qint64(-12350) << 2 << "-1.24";
    QTest::newRow("zero decimals half") << qint64(5000) << 0 << "1";
    QTest::newRow("zero decimals negative half") << qint64(-5000) << 0 << "-1";
    // -0.4999 rounds to zero, and the text must then carry no minus sign.
    QTest::newRow("negative rounds to zero") << qint64(-4999) << 0 << "0";
    QTest::newRow("three half") << qint64(15) << 3 << "0.002";
    QTest::newRow("three negative half") << qint64(-15) << 3 << "-0.002";
    QTest::newRow("carry") << qint64(99995) << 3 << "10.000";
    QTest::newRow("zero padded") << qint64(0) << 4 << "0.0000";
    QTest::newRow("small fraction") << qint64(7) << 4 << "0.0007";
    QTest::newRow("negative fraction") << qint64(-7) << 4 << "-0.0007";
    QTest::newRow("max") << kMax << 4 << "922337203685477.5807";
    QTest::newRow("min") << kMin << 4 << "-922337203685477.5808";
    // The rounded amount would need raw 9223372036854780000, which is above kMax. Formatting must
    // therefore round without storing the result in a Currency, where the same rounding overflows.
    QTest::newRow("max no decimals") << kMax << 0 << "922337203685478";
    QTest::newRow("min two decimals") << kMin << 2 << "-922337203685477.58";
    // The number of decimals is held to 0..4: 9 acts as 4, and -1 acts as 0, so 1.5 prints as "2".
    QTest::newRow("more than four clamps") << qint64(12345) << 9 << "1.2345";
    QTest::newRow("negative decimals clamp") << qint64(15000) << -1 << "2";
}

void TestCurrency::format()
{
    QFETCH(qint64, raw);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(Currency::fromRaw(raw).toString(decimals), text);
}

void TestCurrency::fromDouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("raw");

    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("zero") << 0.0 << true << qint64(0);
    QTest::newRow("negative zero") << -0.0 << true << qint64(0);
    QTest::newRow("tenth") << 0.1 << true << qint64(1000);
    // 1.00005 has no exact binary form, yet the expected result is the one its decimal digits
    // give: 10000.5 units, rounded away to 10001.
    QTest::newRow("binary below half") << 1.00005 << true << qint64(10001);
    QTest::newRow("binary below half negative") << -1.00005 << true << qint64(-10001);
    QTest::newRow("price") << 2.675 << true << qint64(26750);
    QTest::newRow("fifth decimal") << 123456.78904 << true << qint64(1234567890);
    // Doubles of the size of this raw result lie 1024 apart, and 9223372036854770000 is not a
    // multiple of 1024. Multiplying by 10000 in double arithmetic could not produce it.
    QTest::newRow("large") << 922337203685477.0 << true << qint64(9223372036854770000);
    QTest::newRow("denormal") << 5e-324 << true << qint64(0);
    // 1e15 would need raw 1e19, above the qint64 maximum of about 9.22e18.
    QTest::newRow("too large") << 1e15 << false << qint64(0);
    QTest::newRow("too small") << -1e300 << false << qint64(0);
    QTest::newRow("infinity") << inf << false << qint64(0);
    QTest::newRow("nan") << std::nan("") << false << qint64(0);
}

void TestCurrency::fromDouble()
{
    QFETCH(double, value);
    QFETCH(bool, ok);
    QFETCH(qint64, raw);
    const auto c = Currency::fromDouble(value);
    QCOMPARE(c.has_value(), ok);
    if (ok)
        QCOMPARE(c->raw(), raw);
}

// Rounding keeps the raw scale and clears the dropped digits: 12350 at two decimals becomes 124
// hundredths, stored as 12400.
void TestCurrency::rounded_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("two down") << qint64(12345) << 2 << qint64(12300);
    QTest::newRow("two half") << qint64(12350) << 2 << qint64(12400);
    QTest::newRow("two negative half") << qint64(-12350) << 2 << qint64(-12400);
    QTest::newRow("zero") << qint64(-5000) << 0 << qint64(-10000);
    QTest::newRow("four unchanged") << qint64(-12345) << 4 << qint64(-12345);
}

void TestCurrency::rounded()
{
    QFETCH(qint64, raw);
    QFETCH(int, decimals);
    QFETCH(qint64, expected);
    QCOMPARE(Currency::fromRaw(raw).rounded(decimals).raw(), expected);
}

void TestCurrency::arithmetic_data()
{
    QTest::addColumn<qint64>("a");
    QTest::addColumn<char>("op");
    QTest::addColumn<qint64>("b");
    // A text column lets one table hold both numbers and failures.
    QTest::addColumn<QString>("expected"); // raw result, or the exception kind

    QTest::newRow("add") << qint64(15000) << '+' << qint64(2500) << "17500";
    QTest::newRow("add to max") << kMax - 1 << '+' << qint64(1) << QString::number(kMax);
    QTest::newRow("add over max") << kMax << '+' << qint64(1) << "overflow";
    QTest::newRow("subtract below min") << kMin << '-' << qint64(1) << "overflow";
    QTest::newRow("subtract to min") << kMin + 1 << '-' << qint64(1) << QString::number(kMin);
    // The operation 'n' is unary minus; b is fetched but not used.
    QTest::newRow("negate min") << kMin << 'n' << qint64(0) << "overflow";
    QTest::newRow("negate max") << kMax << 'n' << qint64(0) << QString::number(-kMax);
    QTest::newRow("multiply exact") << qint64(30000) << '*' << qint64(3333) << "9999";
    // 12345 * 15000 = 185175000, and dividing by the scale of 10000 gives 18517.5, hence 18518.
    QTest::newRow("multiply half away") << qint64(12345) << '*' << qint64(15000) << "18518";
    QTest::newRow("multiply negative half away")
        << qint64(-12345) << '*' << qint64(15000) << "-18518";
    QTest::newRow("multiply below a unit") << qint64(1) << '*' << qint64(4999) << "0";
    QTest::newRow("multiply overflow") << kMax << '*' << qint64(20000) << "overflow";
    // The raw product is 5e21, far beyond 64 bits, while the scaled result 5e17 fits. The
    // intermediate value needs more width than the result.
    QTest::newRow("multiply large fits")
        << qint64(100000000000000000) << '*' << qint64(50000) << "500000000000000000";
    // Division scales the dividend first: 10000 * 10000 / 30000 = 3333.3, giving 3333. The next
    // row reaches 6666.7 and rounds to 6667.
    QTest::newRow("divide third") << qint64(10000) << '/' << qint64(30000) << "3333";
    QTest::newRow("divide two thirds") << qint64(20000) << '/' << qint64(30000) << "6667";
    QTest::newRow("divide negative") << qint64(-20000) << '/' << qint64(30000) << "-6667";
    QTest::newRow("divide by negative") << qint64(20000) << '/' << qint64(-30000) << "-6667";
    QTest::newRow("divide by zero") << qint64(10000) << '/' << qint64(0) << "domain";
    // The quotient is 9223372036854775808, one more than kMax.
    QTest::newRow("divide min by minus one") << kMin << '/' << qint64(-10000) << "overflow";
    QTest::newRow("divide overflow") << kMax << '/' << qint64(1) << "overflow";
}

void TestCurrency::arithmetic()
{
    QFETCH(qint64, a);
    QFETCH(char, op);
    QFETCH(qint64, b);
    QFETCH(QString, expected);
    const Currency x = Currency::fromRaw(a);
    const Currency y = Currency::fromRaw(b);
    QString got;
    try {
        Currency r;
        // There is no default case, so a row with a new operation needs its own case here, or r is
        // compared without being computed.
        switch (op) {
        case '+':
            r = x + y;
            break;
        case '-':
            r = x - y;
            break;
        case 'n':
            r = -x;
            break;
        case '*':
            r = x * y;
            break;
        case '/':
            r = x / y;
            break;
        }
        // Reached only if the operator did not throw. An exception of another type than the two
        // below escapes and fails the test.
        got = QString::number(r.raw());
    } catch (const std::overflow_error &) {
        got = QStringLiteral("overflow");
    } catch (const std::domain_error &) {
        got = QStringLiteral("domain");
    }
    QCOMPARE(got, expected);
}

// Integer division truncates toward zero, so the limits are 922337203685477 and its negative. One
// step further, 922337203685478 * 10000 = 9223372036854780000 no longer fits.
void TestCurrency::fromIntRange()
{
    QCOMPARE(Currency::fromInt(kMax / 10000).raw(), kMax / 10000 * 10000);
    QCOMPARE(Currency::fromInt(kMin / 10000).raw(), kMin / 10000 * 10000);
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, Currency::fromInt(kMax / 10000 + 1));
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, Currency::fromInt(kMin / 10000 - 1));
}

void TestCurrency::timesRounded_data()
{
    QTest::addColumn<qint64>("a");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected"); // raw result, or "overflow"

    // 1.99 x 2.505 = 4.98495: one rounding gives 4.98, two (4.9850, then 4.99) do not
    QTest::newRow("single rounding") << qint64(19900) << qint64(25050) << 2 << "49800";
    // The exact product is 0.00495, so two decimals give 0. Rounding to four decimals first would
    // make it 0.0050 and then 0.01.
    QTest::newRow("0.0033 x 1.5 to 2") << qint64(33) << qint64(15000) << 2 << "0";
    QTest::newRow("half away up") << qint64(12345) << qint64(10000) << 3 << "12350";
    QTest::newRow("half away negative") << qint64(-12345) << qint64(10000) << 3 << "-12350";
    QTest::newRow("below half negative") << qint64(-4999) << qint64(10000) << 0 << "0";
    QTest::newRow("four keeps four") << qint64(12345) << qint64(15000) << 4 << "18518";
    QTest::newRow("large fits") << qint64(100000000000000000) << qint64(50000) << 2
                                << "500000000000000000";
    QTest::newRow("overflow") << kMax << qint64(20000) << 2 << "overflow";
    // Multiplying by 1.0000 leaves kMax in range, but rounding it to whole units goes up to
    // 9223372036854780000, so the overflow comes from the rounding step alone.
    QTest::newRow("rounding past max") << kMax << qint64(10000) << 0 << "overflow";
}

void TestCurrency::timesRounded()
{
    QFETCH(qint64, a);
    QFETCH(qint64, b);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QString got;
    try {
        got = QString::number(
            Currency::fromRaw(a).timesRounded(Currency::fromRaw(b), decimals).raw());
    } catch (const std::overflow_error &) {
        got = QStringLiteral("overflow");
    }
    QCOMPARE(got, expected);
}

// Supplies main with a QCoreApplication and no GUI. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCurrency)
#include "tst_currency.moc"
