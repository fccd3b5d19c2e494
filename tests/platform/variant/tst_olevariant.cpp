/*
 * Checks the checked conversions, array bounds, copying and equality of OleVariant. The conversion
 * table names its target as text; `convert` calls the matching method and wraps the result in a
 * variant again, so one column type can hold expected values of differing kinds. That makes the
 * conversion rows depend on the equality operator, which has its own table at the end. A refused
 * operation is expected to throw VariantError, not to return a default.
 */
#include "platform/variant/OleVariant.h"
#include "tests/platform/variant/VariantValues.h"

#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <functional>
#include <limits>

using platform::Currency;
using platform::OleVariant;
using platform::VariantError;
using platform::VariantType;

// Lets OleVariant serve as a test column type and be read back with QFETCH. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(platform::OleVariant)

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();

using testvalues::cur;
using testvalues::date;
using testvalues::str;

// The checked conversion named `target`, its result wrapped again for comparison.
OleVariant convert(const OleVariant &v, const QString &target)
{
    if (target == u"Bool")
        return OleVariant(v.toBool());
    // The cast selects the qint64 constructor outright, so overload choice does not depend on the
    // exact integer type toInt64 returns.
    if (target == u"Int64")
        return OleVariant(qint64(v.toInt64()));
    if (target == u"Int")
        return OleVariant(v.toInt());
    if (target == u"Double")
        return OleVariant(v.toDouble());
    if (target == u"Currency")
        return OleVariant(v.toCurrency());
    if (target == u"DateTime")
        return OleVariant(v.toDateTime());
    if (target == u"String")
        return OleVariant(v.toString());
    if (target == u"Bytes")
        return OleVariant(v.toBytes());
    // Aborts the run instead of throwing, so a misspelled target cannot pass for the failure that
    // a `bad` row expects.
    qFatal("unknown target");
}

} // namespace

// Qt Test calls these slots itself; those with a `_data` partner run once per row, and the other
// three run once.
class TestOleVariant final : public QObject
{
    Q_OBJECT

private slots:
    void conversions_data();
    void conversions();
    void dateTimeKeepsWallClock();
    void dateTimeRange_data();
    void dateTimeRange();
    void bounds_data();
    void bounds();
    void arrayErrors();
    void copyOnWrite();
    void equality_data();
    void equality();
};

void TestOleVariant::conversions_data()
{
    QTest::addColumn<OleVariant>("value");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<OleVariant>("expected");

    const double nan = std::nan("");
    const OleVariant none;
    auto ok = [](const char *name, OleVariant v, const char *t, OleVariant e) {
        QTest::newRow(name) << v << QString::fromLatin1(t) << true << e;
    };
    // The expected column still has to be filled, so it gets `none`, which the test does not read
    // for a failing row.
    auto bad = [&](const char *name, OleVariant v, const char *t) {
        QTest::newRow(name) << v << QString::fromLatin1(t) << false << none;
    };

    ok("bool from zero", OleVariant(0), "Bool", OleVariant(false));
    ok("bool from non-zero", OleVariant(-7), "Bool", OleVariant(true));
    ok("bool from True", str("True"), "Bool", OleVariant(true));
    ok("bool from false any case", str("fALSe"), "Bool", OleVariant(false));
    ok("bool from 1 text", str("1"), "Bool", OleVariant(true));
    bad("bool from yes", str("yes"), "Bool");
    // Text is held to a short list, while a number counts as true when it is non-zero: the integer
    // -7 converts, the text "2" does not.
    bad("bool from 2 text", str("2"), "Bool");
    bad("bool from empty", OleVariant(), "Bool");
    bad("bool from null", OleVariant::null(), "Bool");
    bad("bool from double", OleVariant(1.0), "Bool");

    // The result is wrapped from a qint64 and the expected value from an int, so these rows also
    // need both to compare equal.
    ok("int64 from true", OleVariant(true), "Int64", OleVariant(1));
    ok("int64 from integral double", OleVariant(-3.0), "Int64", OleVariant(-3));
    // A fraction is an error and is not rounded away; the currency 2.5 below is refused in the
    // same way, while 2.0000 converts.
    bad("int64 from fractional double", OleVariant(3.5), "Int64");
    bad("int64 from huge double", OleVariant(1e19), "Int64");
    // This is one above the largest qint64. Converting that maximum to double rounds it up to this
    // same value, so a test of the form "not greater than the maximum" would let it through.
    bad("int64 from 2^63 double", OleVariant(9223372036854775808.0), "Int64");
    bad("int64 from nan", OleVariant(nan), "Int64");
    ok("int64 from whole currency", cur(20000), "Int64", OleVariant(2));
    bad("int64 from fractional currency", cur(25000), "Int64");
    ok("int64 from text", str("42"), "Int64", OleVariant(42));
    ok("int64 from negative text", str("-42"), "Int64", OleVariant(-42));
    ok("int64 from plus text", str("+7"), "Int64", OleVariant(7));
    ok("int64 max text", str("9223372036854775807"), "Int64", OleVariant(kMax));
    bad("int64 text overflow", str("9223372036854775808"), "Int64");
    bad("int64 text leading blank", str(" 42"), "Int64");
    bad("int64 text trailing blank", str("42 "), "Int64");
    bad("int64 text with point", str("4.0"), "Int64");
    bad("int64 hex text", str("0x10"), "Int64");
    bad("int64 empty text", str(""), "Int64");
    bad("int64 from empty", OleVariant(), "Int64");
    bad("int64 from datetime", date(2024, 1, 1), "Int64");

    ok("int min", OleVariant(qint64(std::numeric_limits<int>::min())), "Int",
       OleVariant(std::numeric_limits<int>::min()));
    // 2147483648, one above the int maximum; the next row is -2147483649, one below the minimum.
    // Both fit qint64, so the narrowing itself must be checked.
    bad("int above range", OleVariant(qint64(1) << 31), "Int");
    bad("int below range", OleVariant(-(qint64(1) << 31) - 1), "Int");

    ok("double from int", OleVariant(3), "Double", OleVariant(3.0));
    ok("double from currency", cur(15000), "Double", OleVariant(1.5));
    // Going through Currency would keep four decimals and give 0.1235, so text must convert to
    // double directly.
    ok("double text keeps precision", str("0.123456789"), "Double", OleVariant(0.123456789));
    ok("double from signed text", str("+2.5"), "Double", OleVariant(2.5));
    bad("double exponent text", str("1e5"), "Double");
    bad("double inf text", str("inf"), "Double");
    bad("double nan text", str("nan"), "Double");
    bad("double blank text", str(" 1"), "Double");
    // A bool converts to Int64 above, but neither to Double nor to Currency.
    bad("double from bool", OleVariant(true), "Double");

    ok("currency from int", OleVariant(5), "Currency", cur(50000));
    ok("currency from largest int", OleVariant(kMax / 10000), "Currency",
       cur(kMax / 10000 * 10000));
    // The largest whole amount is 922337203685477; one more, times the scale of 10000, leaves the
    // qint64 range.
    bad("currency from int overflow", OleVariant(kMax / 10000 + 1), "Currency");
    ok("currency from double", OleVariant(2.675), "Currency", cur(26750));
    ok("currency from double half", OleVariant(1.00005), "Currency", cur(10001));
    bad("currency from nan", OleVariant(nan), "Currency");
    bad("currency from big double", OleVariant(1e16), "Currency");
    // 12.34567 is 123456.7 units and rounds to 123457, so extra decimals in text are rounded, not
    // refused.
    ok("currency from text", str("12.34567"), "Currency", cur(123457));
    bad("currency from word", str("abc"), "Currency");
    bad("currency from bool", OleVariant(true), "Currency");

    // Empty and null part ways here: empty gives an empty string, null throws.
    ok("string from empty", OleVariant(), "String", str(""));
    bad("string from null", OleVariant::null(), "String");
    ok("string from true", OleVariant(true), "String", str("True"));
    ok("string from int", OleVariant(-42), "String", str("-42"));
    ok("string from double", OleVariant(0.1), "String", str("0.1"));
    // Trailing zeros are dropped, and the point with them when nothing follows: raw 15000 gives
    // "1.5" and raw 20000 gives "2".
    ok("string from currency", cur(15000), "String", str("1.5"));
    ok("string from whole currency", cur(20000), "String", str("2"));
    ok("string from tiny currency", cur(-1), "String", str("-0.0001"));
    ok("string from datetime", date(2024, 2, 29, 13, 45, 1, 250), "String",
       str("2024-02-29 13:45:01.250"));
    bad("string from bytes", OleVariant(QByteArray("x")), "String");
    bad("string from array", OleVariant::array({OleVariant(1)}), "String");

    bad("datetime from text", str("2024-01-01"), "DateTime");
    bad("bytes from text", str("abc"), "Bytes");
    // The explicit length is needed because the data starts with a zero byte, where a plain C
    // string would end.
    ok("bytes", OleVariant(QByteArray("\0\1", 2)), "Bytes", OleVariant(QByteArray("\0\1", 2)));
}

void TestOleVariant::conversions()
{
    QFETCH(OleVariant, value);
    QFETCH(QString, target);
    QFETCH(bool, ok);
    QFETCH(OleVariant, expected);
    if (ok)
        QCOMPARE(convert(value, target), expected);
    else
        QVERIFY_THROWS_EXCEPTION(VariantError, convert(value, target));
}

void TestOleVariant::dateTimeKeepsWallClock()
{
    // 08:30 at eight hours ahead of UTC is 00:30 UTC. Converting to UTC on storage would change
    // the time, whereas the test wants the clock reading kept as it was. Date and time are
    // compared separately because QDateTime equality compares instants, not clock readings.
    const QDateTime beijing(QDate(2024, 3, 1), QTime(8, 30), QTimeZone(8 * 3600));
    const QDateTime kept = OleVariant(beijing).toDateTime();
    QCOMPARE(kept.date(), QDate(2024, 3, 1));
    QCOMPARE(kept.time(), QTime(8, 30));
}

// The accepted years run from 1 to 9999, and the check happens on construction. The row for year
// -1 is the one directly before year 1, since QDate has no year 0.
void TestOleVariant::dateTimeRange_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<bool>("ok");
    QTest::newRow("invalid") << QDateTime() << false;
    QTest::newRow("year 1") << QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC) << true;
    QTest::newRow("year 9999") << QDateTime(QDate(9999, 12, 31), QTime(23, 59), Qt::UTC) << true;
    QTest::newRow("year 10000") << QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC) << false;
    QTest::newRow("year -1") << QDateTime(QDate(-1, 1, 1), QTime(0, 0), Qt::UTC) << false;
}

void TestOleVariant::dateTimeRange()
{
    QFETCH(QDateTime, value);
    QFETCH(bool, ok);
    // The failing branch uses braces because `OleVariant(value);` as a statement would declare a
    // new variable called value instead of building a variant from the fetched one.
    if (ok)
        QCOMPARE(OleVariant(value).type(), VariantType::DateTime);
    else
        QVERIFY_THROWS_EXCEPTION(VariantError, OleVariant{value});
}

void TestOleVariant::bounds_data()
{
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<bool>("ok");
    QTest::newRow("3..5") << 3 << 5 << true;
    QTest::newRow("0..0") << 0 << 0 << true;
    QTest::newRow("negative") << -2 << 1 << true;
    // The element count is high - low + 1, so 3..2 is a valid array of none. 3..1 would count -1
    // and is refused.
    QTest::newRow("empty 3..2") << 3 << 2 << true;
    QTest::newRow("high below empty") << 3 << 1 << false;
    QTest::newRow("top of int") << std::numeric_limits<int>::max() - 1
                                << std::numeric_limits<int>::max() << true;
    QTest::newRow("bottom of int")
        << std::numeric_limits<int>::min() << std::numeric_limits<int>::min() + 1 << true;
}

void TestOleVariant::bounds()
{
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(bool, ok);
    if (!ok) {
        QVERIFY_THROWS_EXCEPTION(VariantError, OleVariant::arrayOfBounds(low, high));
        return;
    }
    OleVariant a = OleVariant::arrayOfBounds(low, high);
    QCOMPARE(a.lowBound(), low);
    QCOMPARE(a.highBound(), high);
    // Widened to 64 bits before subtracting, so the count cannot overflow int for widely spaced
    // bounds.
    QCOMPARE(qint64(a.elementCount()), qint64(high) - low + 1);
    // Walk the bounds in order, writing then reading each index.
    for (qint64 i = low; i <= high; ++i)
        a.set(int(i), OleVariant(i * 10));
    // The counter is 64-bit because an int could not step past a high bound equal to the int
    // maximum, and the loop would not end properly. It also leaves room for i * 10.
    for (qint64 i = low; i <= high; ++i)
        QCOMPARE(a.at(int(i)).toInt64(), i * 10);
    // The guards keep low - 1 and high + 1 from overflowing int in the rows at either end. For
    // 3..2 the loops do nothing and the indexes 2 and 3 must both throw.
    if (low > std::numeric_limits<int>::min())
        QVERIFY_THROWS_EXCEPTION(VariantError, a.at(low - 1));
    if (high < std::numeric_limits<int>::max())
        QVERIFY_THROWS_EXCEPTION(VariantError, a.at(high + 1));
}

void TestOleVariant::arrayErrors()
{
    const OleVariant scalar(5);
    QVERIFY_THROWS_EXCEPTION(VariantError, scalar.lowBound());
    QVERIFY_THROWS_EXCEPTION(VariantError, scalar.highBound());
    QVERIFY_THROWS_EXCEPTION(VariantError, scalar.elementCount());
    QVERIFY_THROWS_EXCEPTION(VariantError, scalar.at(0));
    QVERIFY_THROWS_EXCEPTION(VariantError, scalar.elements());
    // set changes its object, so it needs a copy that is not const.
    OleVariant s = scalar;
    QVERIFY_THROWS_EXCEPTION(VariantError, s.set(0, OleVariant(1)));

    // The high bound would pass the int range.
    QVERIFY_THROWS_EXCEPTION(VariantError, OleVariant::array({OleVariant(1), OleVariant(2)},
                                                             std::numeric_limits<int>::max()));
    // And below it: no elements from the lowest int on.
    QVERIFY_THROWS_EXCEPTION(VariantError, OleVariant::array({}, std::numeric_limits<int>::min()));
    // The last case that fits: one element starting at the int maximum has that same value as its
    // high bound.
    const OleVariant top = OleVariant::array({OleVariant(1)}, std::numeric_limits<int>::max());
    QCOMPARE(top.highBound(), std::numeric_limits<int>::max());

    OleVariant a = OleVariant::arrayOfBounds(3, 5);
    QVERIFY_THROWS_EXCEPTION(VariantError, a.set(6, OleVariant(1)));
    QVERIFY_THROWS_EXCEPTION(VariantError, a.set(2, OleVariant(1)));
    const OleVariant empty = OleVariant::arrayOfBounds(3, 2);
    QCOMPARE(empty.elementCount(), 0);
    QVERIFY_THROWS_EXCEPTION(VariantError, empty.at(3));
}

void TestOleVariant::copyOnWrite()
{
    // The inner array has bounds 1..2 and sits at index 3 of the outer one, whose bounds are 3..4.
    OleVariant inner = OleVariant::array({str("a"), str("b")}, 1);
    OleVariant outer = OleVariant::array({inner, OleVariant(1)}, 3);
    OleVariant copy = outer;

    // The copy has just been made from outer, so this write must separate the two before it stores
    // the 2.
    copy.set(4, OleVariant(2));
    QCOMPARE(outer.at(4), OleVariant(1));
    QCOMPARE(copy.at(4), OleVariant(2));

    // Replacing a nested array in the copy leaves the original's nested array alone.
    OleVariant changed = copy.at(3);
    changed.set(1, str("z"));
    copy.set(3, changed);
    QCOMPARE(outer.at(3).at(1), str("a"));
    QCOMPARE(inner.at(1), str("a"));
    QCOMPARE(copy.at(3).at(1), str("z"));

    // A lone owner writes in place and stays consistent.
    OleVariant solo = OleVariant::arrayOfBounds(0, 1);
    solo.set(0, OleVariant(7));
    // The value stored comes from the array being written, so set must not lose it before the
    // store is complete.
    solo.set(1, solo.at(0));
    QCOMPARE(solo.at(1), OleVariant(7));
}

void TestOleVariant::equality_data()
{
    QTest::addColumn<OleVariant>("a");
    QTest::addColumn<OleVariant>("b");
    QTest::addColumn<bool>("equal");
    const double nan = std::nan("");
    // NaN equals NaN here, unlike with the built-in == on doubles, so a variant holding NaN still
    // equals its own copy.
    QTest::newRow("nan") << OleVariant(nan) << OleVariant(nan) << true;
    // The type is part of equality: 1 and 1.0 differ although they are numerically equal.
    QTest::newRow("int vs double") << OleVariant(1) << OleVariant(1.0) << false;
    QTest::newRow("empty vs null") << OleVariant() << OleVariant::null() << false;
    QTest::newRow("same arrays") << OleVariant::array({OleVariant(1)}, 2)
                                 << OleVariant::array({OleVariant(1)}, 2) << true;
    // The elements match and only the low bound differs, which is enough to make the arrays
    // unequal.
    QTest::newRow("arrays differ in bound")
        << OleVariant::array({OleVariant(1)}, 2) << OleVariant::array({OleVariant(1)}, 3) << false;
    QTest::newRow("arrays differ in element")
        << OleVariant::array({OleVariant(1)}) << OleVariant::array({OleVariant(2)}) << false;
    QTest::newRow("currency") << cur(1) << cur(1) << true;
    QTest::newRow("string vs bytes") << str("a") << OleVariant(QByteArray("a")) << false;
}

void TestOleVariant::equality()
{
    QFETCH(OleVariant, a);
    QFETCH(OleVariant, b);
    QFETCH(bool, equal);
    // Both operators are checked on each row, so they cannot drift apart.
    QCOMPARE(a == b, equal);
    QCOMPARE(a != b, !equal);
}

// Defines main for this test, so it must be linked into a program of its own, apart from the
// currency test.
QTEST_GUILESS_MAIN(TestOleVariant)
#include "tst_olevariant.moc"
