/*
 * Exercises the CBOR codec for OleVariant through its two entry points, whole byte arrays and Qt
 * stream readers and writers, and requires both to behave alike. Values are encoded, compared with
 * expected bytes and decoded again, while hand-written byte strings probe what the decoder must
 * accept or refuse. The helpers in the unnamed namespace turn a stream failure into a bool, so
 * that one test can compare the outcomes of both decoders. The tests share no mutable state and
 * build their own buffers, but several rely on the exact shape of sampleRecord().
 */
#include "platform/variant/VariantCbor.h"
#include "tests/platform/variant/VariantValues.h"

#include <QBuffer>
#include <QTest>

#include <cmath>
#include <limits>

using platform::CborDecodeError;
using platform::CborLimits;
using platform::Currency;
using platform::decodeCbor;
using platform::encodeCbor;
using platform::OleVariant;
using platform::readCborBytes;
using platform::readCborText;

// Lets OleVariant travel through QVariant, which the addColumn and QFETCH calls below need. The
// macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(platform::OleVariant)

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
// Array bounds are tested against the int range, integer and currency values against the 64-bit
// range above.
constexpr int kIntMax = std::numeric_limits<int>::max();

using testvalues::cur;
using testvalues::date;
using testvalues::str;

// QByteArray::fromHex skips characters that are not hex digits, so the rows can use spaces to set
// off heads, tags and payloads.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Encodes through the stream writer overload, so that its output can be compared with the byte
// array returned by encodeCbor(value).
QByteArray viaWriter(const OleVariant &value)
{
    QByteArray bytes;
    QCborStreamWriter writer(&bytes);
    encodeCbor(writer, value);
    return bytes;
}

// Decodes with the stream reader; *whole tells whether the value used every byte.
bool viaStream(const QByteArray &bytes, OleVariant *value, bool *whole)
{
    QCborStreamReader reader(bytes);
    try {
        *value = decodeCbor(reader);
    } catch (const CborDecodeError &) {
        // Leaves *value and *whole as they were, so callers initialise whole to false. Other
        // exception types are not caught here and would surface as a test failure.
        return false;
    }
    *whole = reader.currentOffset() == bytes.size();
    return true;
}

// Both decoders agree: the same value, or the whole-buffer one refuses and the
// stream one refuses too or stops short of the end.
void checkDecodersAgree(const QByteArray &bytes)
{
    OleVariant fromBuffer;
    bool bufferOk = true;
    try {
        fromBuffer = decodeCbor(bytes);
    } catch (const CborDecodeError &) {
        bufferOk = false;
    }
    OleVariant fromStream;
    bool whole = false;
    const bool streamOk = viaStream(bytes, &fromStream, &whole);
    if (bufferOk) {
        QVERIFY2(streamOk, bytes.toHex().constData());
        QVERIFY2(whole, bytes.toHex().constData());
        QVERIFY2(fromStream == fromBuffer, bytes.toHex().constData());
    } else {
        // A refusal by the buffer decoder may be due to trailing bytes alone. The stream decoder
        // may then succeed, provided it stops before the end.
        QVERIFY2(!streamOk || !whole, bytes.toHex().constData());
    }
}

// A record shaped like the remote-method requests: bounds 3..5 around mixed kinds.
OleVariant sampleRecord()
{
    OleVariant rows =
        OleVariant::array({OleVariant::array({str("送货单"), cur(123456), OleVariant(7)}, 3),
                           OleVariant::array({str(""), cur(-1), OleVariant::null()}, 3)},
                          -2);
    return OleVariant::array(
        {str("TServerMethods1.smGetSj"), rows, date(2024, 2, 29, 23, 59, 59, 999)}, 3);
}

} // namespace

// Qt Test runs the private slots in the order declared and calls a test once for each row of the
// slot with the same name plus _data. Renaming one of such a pair without the other leaves the
// test without its rows.
class TestVariantCbor final : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void wireForm_data();
    void wireForm();
    void acceptedForms_data();
    void acceptedForms();
    void dateTimeText_data();
    void dateTimeText();
    void loneSurrogate();
    void malformed_data();
    void malformed();
    void limits_data();
    void limits();
    void boundsWalkedInOrder();
    void embeddedInStream();
    void fromDevice();
    void everyTruncationFails();
    void corruptionNeverEscapes();
    void plainStrings_data();
    void plainStrings();
};

// The rows sit where the encoding changes form: the edges of head widths, the extremes of the
// value ranges, and empty content of different kinds.
void TestVariantCbor::roundTrip_data()
{
    QTest::addColumn<OleVariant>("value");

    QTest::newRow("empty") << OleVariant();
    QTest::newRow("null") << OleVariant::null();
    QTest::newRow("true") << OleVariant(true);
    QTest::newRow("false") << OleVariant(false);
    QTest::newRow("zero") << OleVariant(0);
    QTest::newRow("small") << OleVariant(23);
    QTest::newRow("one byte") << OleVariant(24);
    QTest::newRow("minus one") << OleVariant(-1);
    // Every width of the length/value head, checked against QCborStreamWriter's bytes.
    for (qint64 v : {qint64(255), qint64(256), qint64(65535), qint64(65536), qint64(4294967295),
                     qint64(4294967296), qint64(-24), qint64(-25), qint64(-256), qint64(-257),
                     qint64(-65537), qint64(-4294967297)})
        QTest::addRow("int %lld", static_cast<long long>(v)) << OleVariant(v);
    // The length goes through the same head as integers: 23 fits in the first byte, 24 takes one
    // more byte, 256 takes two and 65536 takes four.
    for (int n : {23, 24, 255, 256, 65535, 65536})
        QTest::addRow("text of %d bytes", n) << OleVariant(QString(n, QChar(u'x')));
    QTest::newRow("array of 24") << OleVariant::arrayOfBounds(0, 23);
    // -300 to -45 is 256 elements, so a two-byte array length is combined with a low bound that is
    // not zero.
    QTest::newRow("array of 256 bounded") << OleVariant::arrayOfBounds(-300, -45);
    QTest::newRow("int64 max") << OleVariant(kMax);
    QTest::newRow("int64 min") << OleVariant(kMin);
    QTest::newRow("double") << OleVariant(1.5);
    QTest::newRow("double tenth") << OleVariant(0.1);
    QTest::newRow("negative zero") << OleVariant(-0.0);
    // A NaN differs from itself under plain double comparison, so this row passes only if the ==
    // of OleVariant treats two NaNs as equal.
    QTest::newRow("nan") << OleVariant(std::nan(""));
    QTest::newRow("infinity") << OleVariant(-std::numeric_limits<double>::infinity());
    QTest::newRow("currency zero") << cur(0);
    QTest::newRow("currency smallest") << cur(1);
    QTest::newRow("currency negative") << cur(-123456789);
    QTest::newRow("currency max") << cur(kMax);
    QTest::newRow("currency min") << cur(kMin);
    QTest::newRow("datetime") << date(2024, 2, 29, 13, 45, 1, 250);
    // The first and last dates whose year fits the four digits of the text form, counting from
    // year 1.
    QTest::newRow("datetime first") << date(1, 1, 1);
    QTest::newRow("datetime last") << date(9999, 12, 31, 23, 59, 59, 999);
    QTest::newRow("empty string") << str("");
    QTest::newRow("ascii") << str("TServerMethods1.smLogin");
    QTest::newRow("chinese") << str("送货单：北京市朝阳区（测试）");
    QTest::newRow("astral") << str("\xf0\x9f\x98\x80 \xf0\xa0\x80\x80");
    // The string starts with a zero character, so a codec that looked for a terminator instead of
    // using the length would return an empty string.
    QTest::newRow("embedded nul") << OleVariant(QString(QChar(0)) + QStringLiteral("x"));
    QTest::newRow("empty bytes") << OleVariant(QByteArray());
    // The explicit size is needed because the data begins with a zero byte, where the constructor
    // would otherwise stop.
    QTest::newRow("bytes") << OleVariant(QByteArray("\0\xff\x80 data", 9));
    // Each of these characters takes three bytes in UTF-8, so the 70000 characters become 210000
    // bytes on the wire.
    QTest::newRow("long string") << OleVariant(QString(70000, QChar(u'账')));
    QTest::newRow("empty array") << OleVariant::array({});
    // An empty array has a high bound one below its low bound, here 2 = 3 - 1. The low bound must
    // survive although there is no element to carry it.
    QTest::newRow("empty array bound 3") << OleVariant::arrayOfBounds(3, 2);
    QTest::newRow("array of empties") << OleVariant::arrayOfBounds(0, 4);
    QTest::newRow("bounds 3..5") << OleVariant::array({OleVariant(3), str("四"), cur(5)}, 3);
    QTest::newRow("negative bound") << OleVariant::array({OleVariant(1)}, -7);
    // With a single element the low and high bounds are both the largest int. A second element
    // would push the high bound out of range, which malformed_data() covers.
    QTest::newRow("top bound") << OleVariant::array({OleVariant(1)}, kIntMax);
    QTest::newRow("bottom bound") << OleVariant::array({OleVariant(1)},
                                                       std::numeric_limits<int>::min());
    QTest::newRow("nested record") << sampleRecord();
    QTest::newRow("nested empty arrays")
        << OleVariant::array({OleVariant::array({}), OleVariant::arrayOfBounds(5, 4)}, 1);
}

// Encodes with both encoders, decodes with both decoders and expects the original value from each
// path.
void TestVariantCbor::roundTrip()
{
    QFETCH(OleVariant, value);
    const QByteArray bytes = encodeCbor(value);
    // Compared as spaced hex so that a failure prints readable bytes.
    QCOMPARE(viaWriter(value).toHex(' '), bytes.toHex(' '));
    const OleVariant back = decodeCbor(bytes);
    QCOMPARE(back.type(), value.type());
    QCOMPARE(back, value);
    OleVariant streamed;
    bool whole = false;
    QVERIFY(viaStream(bytes, &streamed, &whole));
    QVERIFY(whole);
    QCOMPARE(streamed, value);
    // Zero and negative zero compare equal, so the comparisons above cannot notice a lost sign;
    // the sign bit has to be checked separately.
    if (value.type() == platform::VariantType::Double && value.toDouble() == 0)
        QCOMPARE(std::signbit(back.toDouble()), std::signbit(value.toDouble()));
}

// Pins the exact bytes. A change made to encoder and decoder together would still pass
// roundTrip(), but it would break the exchange with data written earlier or by other programs.
void TestVariantCbor::wireForm_data()
{
    QTest::addColumn<OleVariant>("value");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << OleVariant() << hex("f7");
    QTest::newRow("null") << OleVariant::null() << hex("f6");
    QTest::newRow("true") << OleVariant(true) << hex("f5");
    QTest::newRow("int") << OleVariant(500) << hex("19 01f4");
    // CBOR stores a negative n as -1 - n, so -500 becomes 499, which is 01f3.
    QTest::newRow("negative") << OleVariant(-500) << hex("39 01f3");
    QTest::newRow("double") << OleVariant(1.5) << hex("fb 3ff8000000000000");
    // Tag 4 holds a pair of exponent and mantissa. 23 is the exponent -4 and 3a98 is the raw value
    // 15000, so the amount is 15000 / 10000 = 1.5.
    QTest::newRow("currency") << cur(15000) << hex("c4 82 23 19 3a98");
    QTest::newRow("negative currency") << cur(-1) << hex("c4 82 23 20");
    // Tag 0 is followed by a text head whose length byte, 18 in hex, is 24: the fixed size of a
    // UTC time with three fraction digits.
    QTest::newRow("datetime") << date(2024, 2, 9, 8, 5, 3, 7)
                              << (hex("c0 78 18") + "2024-02-09T08:05:03.007Z");
    QTest::newRow("string") << str("单") << hex("63 e58d95");
    QTest::newRow("bytes") << OleVariant(QByteArray("\x01\x02")) << hex("42 0102");
    // A low bound of 0 is written as a plain CBOR array without a tag, so readers that know
    // nothing of bounds can use it.
    QTest::newRow("plain array") << OleVariant::array({OleVariant(1), OleVariant(2)})
                                 << hex("82 01 02");
    // Any other low bound puts the array in a tagged pair: 03 is the low bound and 82 01 02 the
    // elements. The high bound is not sent, as it follows from the count: 3 + 2 - 1 = 4.
    QTest::newRow("bounded array") << OleVariant::array({OleVariant(1), OleVariant(2)}, 3)
                                   << hex("da 54564c42 82 03 82 01 02");
    QTest::newRow("bounded empty")
        << OleVariant::arrayOfBounds(-1, -2) << hex("da 54564c42 82 20 80");
}

void TestVariantCbor::wireForm()
{
    QFETCH(OleVariant, value);
    QFETCH(QByteArray, bytes);
    QCOMPARE(encodeCbor(value).toHex(' '), bytes.toHex(' '));
    QCOMPARE(viaWriter(value).toHex(' '), bytes.toHex(' '));
}

// Other writers may choose other valid forms of the same values.
void TestVariantCbor::acceptedForms_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<OleVariant>("value");

    QTest::newRow("half float") << hex("f9 3e00") << OleVariant(1.5);
    QTest::newRow("single float") << hex("fa 3fc00000") << OleVariant(1.5);
    QTest::newRow("long form int") << hex("1b 0000000000000001") << OleVariant(1);
    // The largest argument a negative number may have here: -1 - 0x7fffffffffffffff is exactly the
    // smallest qint64.
    QTest::newRow("int64 min") << hex("3b 7fffffffffffffff") << OleVariant(kMin);
    // The mantissa is scaled to four decimals: 3039 is 12345, the exponent -2 makes it 123.45, and
    // the raw value is 12345 * 100 = 1234500.
    QTest::newRow("currency exponent -2") << hex("c4 82 21 19 3039") << cur(1234500);
    QTest::newRow("currency exponent 0") << hex("c4 82 00 05") << cur(50000);
    QTest::newRow("chunked text") << hex("7f 63e98081 63e8b4a7 ff") << str("送货");
    // The chunk in the middle, 40, is empty. It must neither end the string nor add anything to
    // it.
    QTest::newRow("chunked bytes") << hex("5f 4101 40 4102 ff") << OleVariant(QByteArray("\1\2"));
    QTest::newRow("indefinite array")
        << hex("9f 01 02 ff") << OleVariant::array({OleVariant(1), OleVariant(2)});
    // The inner element array may have indefinite length. The outer pair may not, as the
    // indefinite wrapper row in malformed_data() shows.
    QTest::newRow("indefinite bounded inner")
        << hex("da 54564c42 82 03 9f 01 ff") << OleVariant::array({OleVariant(1)}, 3);
    // The encoder would not tag a zero bound, yet the tagged form must decode to the same value as
    // the plain array.
    QTest::newRow("bounded with zero bound")
        << hex("da 54564c42 82 00 81 01") << OleVariant::array({OleVariant(1)});
    QTest::newRow("datetime without fraction")
        << (hex("c0 74") + "2024-02-09T08:05:03Z") << date(2024, 2, 9, 8, 5, 3);
    // Up to nine fraction digits are read but only milliseconds are kept, so .123456789 becomes
    // 123.
    QTest::newRow("datetime nanoseconds truncate")
        << (hex("c0 78 1e") + "2024-02-09T08:05:03.123456789Z") << date(2024, 2, 9, 8, 5, 3, 123);
    QTest::newRow("datetime leap day")
        << (hex("c0 74") + "2000-02-29T00:00:00Z") << date(2000, 2, 29);
    // The single digit counts as tenths of a second: .5 is 500 milliseconds, not 5.
    QTest::newRow("datetime one digit fraction")
        << (hex("c0 76") + "2024-02-09T08:05:03.5Z") << date(2024, 2, 9, 8, 5, 3, 500);
}

void TestVariantCbor::acceptedForms()
{
    QFETCH(QByteArray, bytes);
    QFETCH(OleVariant, value);
    QCOMPARE(decodeCbor(bytes), value);
    OleVariant streamed;
    bool whole = false;
    QVERIFY(viaStream(bytes, &streamed, &whole));
    QCOMPARE(streamed, value);
}

// Dates around the leap year rules and at the ends of the year range, where date arithmetic tends
// to be off by a day.
void TestVariantCbor::dateTimeText_data()
{
    QTest::addColumn<QDateTime>("value");
    auto row = [](const char *name, QDate d, QTime t) {
        QTest::newRow(name) << QDateTime(d, t, Qt::UTC);
    };
    row("epoch", QDate(1970, 1, 1), QTime(0, 0));
    // This is -1 millisecond from the epoch. Division that rounds toward zero would give day 0,
    // which is 1 January 1970, so the day count has to round down.
    row("before epoch", QDate(1969, 12, 31), QTime(23, 59, 59, 999));
    row("leap day 2000", QDate(2000, 2, 29), QTime(12, 0, 0, 1));
    row("leap day 2024", QDate(2024, 2, 29), QTime(0, 0, 0, 10));
    row("after leap day", QDate(2024, 3, 1), QTime(8, 30, 15, 120));
    // 1900 is divisible by 100 but not by 400 and has no 29 February, while 1600 in the next row
    // is divisible by 400 and has one.
    row("1900 no leap", QDate(1900, 3, 1), QTime(0, 0));
    row("1600 leap", QDate(1600, 2, 29), QTime(6, 7, 8, 9));
    row("year 1", QDate(1, 1, 1), QTime(0, 0));
    row("year 99", QDate(99, 7, 4), QTime(1, 2, 3));
    row("year 9999", QDate(9999, 12, 31), QTime(23, 59, 59, 999));
    row("new year 2025", QDate(2024, 12, 31), QTime(23, 59, 59, 999));
}

// Qt's own formatting is the reference for the date arithmetic of the codec.
void TestVariantCbor::dateTimeText()
{
    QFETCH(QDateTime, value);
    const QByteArray text = value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toLatin1();
    // The fixed length byte 18 (hex) expected below is right only for 24 characters, so the
    // reference text is checked first.
    QCOMPARE(text.size(), 24);
    const QByteArray bytes = encodeCbor(OleVariant(value));
    QCOMPARE(bytes, hex("c0 78 18") + text);
    QCOMPARE(decodeCbor(bytes).toDateTime(), value);
}

// The unpaired half must come back as the single replacement character U+FFFD, with the letters on
// both sides intact.
void TestVariantCbor::loneSurrogate()
{
    // A QString may hold half a pair; the wire still gets valid UTF-8.
    QString broken = QStringLiteral("a");
    broken.append(QChar(0xd800));
    broken.append(u'b');
    const OleVariant back = decodeCbor(encodeCbor(OleVariant(broken)));
    QCOMPARE(back.toString(), QString::fromUtf16(u"a\ufffdb"));
}

// Mixes input that is not well-formed CBOR with well-formed CBOR that has no place in this format,
// such as maps, other tags and unassigned simple values. Both kinds must end in CborDecodeError.
void TestVariantCbor::malformed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("complete"); // one whole item followed by more bytes

    // The flag stays false except in rows that start with a full valid item, for which the two
    // decoders are meant to differ.
    auto row = [](const char *name, const QByteArray &bytes, bool complete = false) {
        QTest::newRow(name) << bytes << complete;
    };
    row("nothing", QByteArray());
    row("truncated uint16", hex("19 01"));
    row("truncated uint64", hex("1b 0000"));
    row("truncated text", hex("62 61"));
    row("truncated bytes", hex("45 0102"));
    row("truncated array", hex("82 01"));
    row("truncated nested array", hex("82 81"));
    row("truncated double", hex("fb 0000"));
    row("truncated tag", hex("da 5456"));
    row("truncated currency", hex("c4 82 23"));
    row("indefinite array without break", hex("9f 01 02"));
    row("indefinite text without break", hex("7f 6161"));
    row("trailing byte", hex("01 02"), true);
    row("trailing after array", hex("80 00"), true);
    row("stray break", hex("ff"));
    row("break inside definite array", hex("82 01 ff"));
    row("reserved additional info", hex("1c"));
    row("reserved additional info in array", hex("81 3e"));

    row("epoch tag", hex("c1 01"));
    row("bignum tag", hex("c2 41 01"));
    row("uri tag", hex("d8 20 60"));
    row("unassigned small tag", hex("c6 01"));
    // Differs from the bounds tag in its last byte only, so the whole tag number has to be
    // compared.
    row("near private tag", hex("da 54564c43 82 00 80"));
    row("tag on tag", hex("c4 c4 82 23 01"));

    row("simple 0", hex("e0"));
    row("simple 16", hex("f0"));
    row("simple 32", hex("f8 20"));

    row("empty map", hex("a0"));
    row("map", hex("a1 01 02"));
    row("indefinite map", hex("bf ff"));
    row("map in array", hex("81 a0"));

    row("currency not array", hex("c4 01"));
    row("currency one element", hex("c4 81 23"));
    row("currency three elements", hex("c4 83 23 01 01"));
    // The exponent and mantissa pair must have a definite length of two, although ordinary arrays
    // may be indefinite.
    row("currency indefinite", hex("9f 23 01 ff").prepend('\xc4'));
    row("currency exponent -5", hex("c4 82 24 01"));
    row("currency exponent +1", hex("c4 82 01 01"));
    row("currency huge exponent", hex("c4 82 3b 7fffffffffffffff 01"));
    row("currency bignum mantissa", hex("c4 82 23 c2 41 01"));
    row("currency text mantissa", hex("c4 82 23 61 31"));
    row("currency float mantissa", hex("c4 82 23 f9 3c00"));
    row("currency mantissa beyond int64", hex("c4 82 23 1b 8000000000000000"));
    // The mantissa is 2^52 and fits, but exponent 0 scales it by 10000 to about 4.5e19, beyond the
    // qint64 limit of about 9.2e18. The range check has to cover the multiplication too.
    row("currency scaled out of range", hex("c4 82 00 1b 0010000000000000"));
    row("datetime int", hex("c0 01"));
    row("datetime bytes", hex("c0 41 00"));
    row("datetime word", hex("c0 63 616263"));
    // A numeric offset is refused rather than converted to UTC; the time must end in Z.
    row("datetime offset", hex("c0 78 19") + "2024-02-09T08:05:03+08:00");
    row("datetime no zone", hex("c0 73") + "2024-02-09T08:05:03");
    row("datetime month 13", hex("c0 74") + "2024-13-09T08:05:03Z");
    row("datetime february 30", hex("c0 74") + "2024-02-30T08:05:03Z");
    row("datetime february 29 2023", hex("c0 74") + "2023-02-29T08:05:03Z");
    row("datetime february 29 1900", hex("c0 74") + "1900-02-29T08:05:03Z");
    row("datetime april 31", hex("c0 74") + "2024-04-31T08:05:03Z");
    row("datetime day 0", hex("c0 74") + "2024-04-00T08:05:03Z");
    row("datetime minute 60", hex("c0 74") + "2024-04-01T08:60:03Z");
    row("datetime hour 24", hex("c0 74") + "2024-02-09T24:00:00Z");
    row("datetime leap second", hex("c0 74") + "2024-02-09T23:59:60Z");
    row("datetime year 0", hex("c0 74") + "0000-02-09T08:05:03Z");
    row("datetime space separator", hex("c0 74") + "2024-02-09 08:05:03Z");
    row("datetime empty fraction", hex("c0 75") + "2024-02-09T08:05:03.Z");
    // One digit more than the nine that acceptedForms_data() shows to be allowed.
    row("datetime ten fraction digits", hex("c0 78 1f") + "2024-02-09T08:05:03.1234567890Z");
    // A general number parser would take +2 as 2, so the fields must be checked to consist of
    // digits.
    row("datetime signed field", hex("c0 74") + "2024-+2-09T08:05:03Z");
    row("datetime trailing", hex("c0 75") + "2024-02-09T08:05:03Zx");
    row("datetime long", hex("c0 78 40") + QByteArray(64, '1'));
    row("bounded not array", hex("da 54564c42 01"));
    row("bounded inner not array", hex("da 54564c42 82 03 01"));
    row("bounded three items", hex("da 54564c42 83 03 80 01"));
    row("bounded one item", hex("da 54564c42 81 03"));
    row("bounded indefinite wrapper", hex("da 54564c42 9f 03 80 ff"));
    row("bounded text bound", hex("da 54564c42 82 61 31 80"));
    row("bounded bound above int", hex("da 54564c42 82 1a 80000000 80"));
    row("bounded bound below int", hex("da 54564c42 82 3a 80000000 80"));
    // The low bound 7fffffff is valid by itself, but two elements would put the high bound at
    // 2147483648, one past the largest int.
    row("bounded high above int", hex("da 54564c42 82 1a 7fffffff 82 01 02"));
    row("bounded indefinite high above int", hex("da 54564c42 82 1a 7fffffff 9f 01 02 ff"));
    // No elements from the lowest int on: the high bound would fall below the int range.
    row("bounded empty at bottom of int", hex("da 54564c42 82 3a 7fffffff 80"));
    // The missing count means that the high bound can be checked only once the break arrives.
    row("bounded indefinite empty at bottom of int", hex("da 54564c42 82 3a 7fffffff 9f ff"));

    row("uint beyond int64", hex("1b 8000000000000000"));
    row("uint max", hex("1b ffffffffffffffff"));
    row("negative beyond int64", hex("3b 8000000000000000"));
    row("negative max", hex("3b ffffffffffffffff"));

    // The head announces 4294967295 elements and one byte follows. Declared sizes must not be
    // believed before the data is there, or a few bytes could demand huge amounts of memory.
    row("huge declared array", hex("9b 00000000ffffffff 01"));
    row("huge declared array 64-bit", hex("9b ffffffffffffffff"));
    row("huge declared bytes", hex("5b 7fffffffffffffff 00"));
    row("huge declared text", hex("7a ffffffff 61"));
    row("huge text chunk", hex("7f 7a 7fffffff 61"));
    // The chunks of an indefinite string must be definite strings of the same kind as the string
    // itself, which this row and the next two violate in turn.
    row("bytes chunk in text", hex("7f 41 61 ff"));
    row("int chunk in bytes", hex("5f 01 ff"));
    row("nested indefinite text", hex("7f 7f 61 61 ff ff"));

    row("invalid utf-8", hex("62 c3 28"));
    row("lone continuation", hex("61 80"));
    row("ff byte", hex("61 ff"));
    row("overlong slash", hex("62 c0 af"));
    row("overlong nul", hex("63 e0 80 80"));
    row("surrogate", hex("63 eda080"));
    row("beyond U+10FFFF", hex("64 f4908080"));
    row("cut sequence", hex("62 61 e4"));
    // The first ff is the content of a one-byte chunk and the second is the break, so the failure
    // must come from the UTF-8 check.
    row("invalid utf-8 in chunk", hex("7f 61 61 61 ff ff"));

    // 65 arrays of one element around the integer 1, one level more than the default limit that
    // limits_data() shows to pass.
    QByteArray deep(65, '\x81');
    deep.append('\x01');
    row("nesting 65", deep);
    QByteArray deepBounded;
    // Each round adds the tag, the pair, the low bound 1 and the head of a one-element array. A
    // bounded array counts as one level, so this makes 65 levels and not 130.
    for (int i = 0; i < 65; ++i)
        deepBounded += hex("da 54564c42 82 01 81");
    deepBounded.append('\x01');
    row("bounded nesting 65", deepBounded);
    // Must end in an exception through the depth limit, before recursion could exhaust the call
    // stack.
    row("nesting 100000 indefinite", QByteArray(100000, '\x9f'));
}

void TestVariantCbor::malformed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, complete);
    QVERIFY_THROWS_EXCEPTION(CborDecodeError, decodeCbor(bytes));
    OleVariant streamed;
    bool whole = false;
    const bool streamOk = viaStream(bytes, &streamed, &whole);
    // For a row marked complete, the stream decoder must return the first item and stop before the
    // rest. With 01 02 it succeeds without using the whole input, while the buffer decoder above
    // has to throw.
    QCOMPARE(streamOk && !whole, complete);
}

// Each row tightens at most one limit and takes the defaults for the others, so a refusal can be
// traced to that limit.
void TestVariantCbor::limits_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxDepth");
    QTest::addColumn<qint64>("maxElements");
    QTest::addColumn<qint64>("maxStringBytes");
    QTest::addColumn<qint64>("maxTotalBytes");
    QTest::addColumn<bool>("ok");

    const CborLimits d;
    QByteArray deep64(64, '\x81');
    deep64.append('\x01');
    QTest::newRow("depth 64 by default")
        << deep64 << d.maxDepth << d.maxElements << d.maxStringBytes << d.maxTotalBytes << true;
    QTest::newRow("depth at limit")
        << hex("81 81 01") << 2 << d.maxElements << d.maxStringBytes << d.maxTotalBytes << true;
    QTest::newRow("depth over limit")
        << hex("818181 01") << 2 << d.maxElements << d.maxStringBytes << d.maxTotalBytes << false;
    // The tagged pair and its inner array make one level and the array inside makes the second, so
    // a limit of 2 suffices.
    QTest::newRow("bounded counts as one level")
        << hex("da 54564c42 82 01 81 81 01") << 2 << d.maxElements << d.maxStringBytes
        << d.maxTotalBytes << true;
    QTest::newRow("scalar at depth 0")
        << hex("01") << 0 << d.maxElements << d.maxStringBytes << d.maxTotalBytes << true;
    // Even an empty array needs one level, while the scalar in the row before needs none.
    QTest::newRow("array at depth 0")
        << hex("80") << 0 << d.maxElements << d.maxStringBytes << d.maxTotalBytes << false;
    QTest::newRow("elements at limit") << hex("83 01 02 03") << d.maxDepth << qint64(3)
                                       << d.maxStringBytes << d.maxTotalBytes << true;
    QTest::newRow("elements over limit") << hex("84 01 02 03 04") << d.maxDepth << qint64(3)
                                         << d.maxStringBytes << d.maxTotalBytes << false;
    // Elements are summed over the whole document: 2 in the outer array plus 2 in each inner one
    // is 6, over the limit of 5. The next row allows 6 and passes.
    QTest::newRow("elements summed over arrays")
        << hex("82 82 01 02 82 03 04") << d.maxDepth << qint64(5) << d.maxStringBytes
        << d.maxTotalBytes << false;
    QTest::newRow("elements summed at limit")
        << hex("82 82 01 02 82 03 04") << d.maxDepth << qint64(6) << d.maxStringBytes
        << d.maxTotalBytes << true;
    // No count is declared, so the limit has to be applied while the elements are being read.
    QTest::newRow("indefinite elements over limit")
        << hex("9f 01 02 03 04 ff") << d.maxDepth << qint64(3) << d.maxStringBytes
        << d.maxTotalBytes << false;
    QTest::newRow("string at limit") << hex("64 61626364") << d.maxDepth << d.maxElements
                                     << qint64(4) << d.maxTotalBytes << true;
    QTest::newRow("string over limit") << hex("65 6162636465") << d.maxDepth << d.maxElements
                                       << qint64(4) << d.maxTotalBytes << false;
    QTest::newRow("bytes over limit") << hex("45 0102030405") << d.maxDepth << d.maxElements
                                      << qint64(4) << d.maxTotalBytes << false;
    // Each chunk has 3 bytes and would pass alone; the limit of 5 applies to their sum of 6.
    QTest::newRow("chunks summed over limit")
        << hex("7f 63616263 63646566 ff") << d.maxDepth << d.maxElements << qint64(5)
        << d.maxTotalBytes << false;
    // The input is 4 bytes long including the array head, so a total of 4 just fits and 3 in the
    // next row does not.
    QTest::newRow("total at limit") << hex("83 01 02 03") << d.maxDepth << d.maxElements
                                    << d.maxStringBytes << qint64(4) << true;
    QTest::newRow("total over limit") << hex("83 01 02 03") << d.maxDepth << d.maxElements
                                      << d.maxStringBytes << qint64(3) << false;
}

void TestVariantCbor::limits()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, maxDepth);
    QFETCH(qint64, maxElements);
    QFETCH(qint64, maxStringBytes);
    QFETCH(qint64, maxTotalBytes);
    QFETCH(bool, ok);
    CborLimits limits;
    limits.maxDepth = maxDepth;
    limits.maxElements = maxElements;
    limits.maxStringBytes = maxStringBytes;
    limits.maxTotalBytes = maxTotalBytes;
    if (ok) {
        // Needs no check of its own: an exception would leave the test function and be reported as
        // a failure.
        decodeCbor(bytes, limits);
    } else {
        QVERIFY_THROWS_EXCEPTION(CborDecodeError, decodeCbor(bytes, limits));
        // The same bytes through a stream reader meet the same limits.
        QCborStreamReader reader(bytes);
        QVERIFY_THROWS_EXCEPTION(CborDecodeError, decodeCbor(reader, limits));
    }
}

// Reads elements by their own indexes, counted from each array's low bound, which shows that
// elements and bounds still belong together after decoding.
void TestVariantCbor::boundsWalkedInOrder()
{
    const OleVariant back = decodeCbor(encodeCbor(sampleRecord()));
    QCOMPARE(back.lowBound(), 3);
    QCOMPARE(back.highBound(), 5);
    QCOMPARE(back.at(3).toString(), QStringLiteral("TServerMethods1.smGetSj"));
    const OleVariant rows = back.at(4);
    QCOMPARE(rows.lowBound(), -2);
    QCOMPARE(rows.highBound(), -1);
    const OleVariant first = rows.at(-2);
    QCOMPARE(first.lowBound(), 3);
    QCOMPARE(first.at(3).toString(), QString::fromUtf8("送货单"));
    QCOMPARE(first.at(4).toCurrency(), Currency::fromRaw(123456));
    QCOMPARE(first.at(5).toInt(), 7);
    QVERIFY(rows.at(-1).at(5).isNull());
    QCOMPARE(back.at(5).toDateTime(),
             QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999), Qt::UTC));
    // The outer array ends at 5, so the next index must throw instead of giving an empty value.
    QVERIFY_THROWS_EXCEPTION(platform::VariantError, back.at(6));
}

void TestVariantCbor::embeddedInStream()
{
    QByteArray bytes;
    {
        QCborStreamWriter writer(&bytes);
        // The declared count must match the items written below: the record, the currency and the
        // text. A tagged value counts as one item.
        writer.startArray(3);
        encodeCbor(writer, sampleRecord());
        encodeCbor(writer, cur(-5));
        writer.append(QStringLiteral("after"));
        writer.endArray();
    }
    QCborStreamReader reader(bytes);
    QVERIFY(reader.isArray());
    QVERIFY(reader.enterContainer());
    // The decoder starts at the reader's current item and leaves it on the following one, so
    // consecutive calls must follow the order of writing.
    QCOMPARE(decodeCbor(reader), sampleRecord());
    QCOMPARE(decodeCbor(reader), cur(-5));
    // The reader is left on the caller's next item.
    QVERIFY(reader.isString());
    QCOMPARE(reader.readString().data, QStringLiteral("after"));
}

void TestVariantCbor::fromDevice()
{
    QByteArray bytes = encodeCbor(sampleRecord());
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCborStreamReader reader(&buffer);
    QCOMPARE(decodeCbor(reader), sampleRecord());

    // The last element of the record is a date sent as text, so dropping 3 bytes cuts inside that
    // string while the heads before it stay intact.
    QByteArray cut = bytes.left(bytes.size() - 3);
    QBuffer cutBuffer(&cut);
    QVERIFY(cutBuffer.open(QIODevice::ReadOnly));
    QCborStreamReader cutReader(&cutBuffer);
    QVERIFY_THROWS_EXCEPTION(CborDecodeError, decodeCbor(cutReader));
}

void TestVariantCbor::everyTruncationFails()
{
    // The outer array declares five elements and the last one, the empty value, is the single byte
    // f7. Even the longest prefix therefore lacks an element.
    const QByteArray bytes =
        encodeCbor(OleVariant::array({sampleRecord(), OleVariant(QByteArray("bytes")),
                                      OleVariant(2.5), OleVariant(-70000), OleVariant()},
                                     1));
    // Runs from the empty prefix to one byte short of the full length; the complete encoding is
    // left out because it must decode.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        const QByteArray prefix = bytes.left(n);
        QVERIFY_THROWS_EXCEPTION(CborDecodeError, decodeCbor(prefix));
        OleVariant streamed;
        bool whole = false;
        QVERIFY2(!viaStream(prefix, &streamed, &whole), prefix.toHex().constData());
    }
}

// Every single-byte change gives a value or a CborDecodeError, nothing else.
void TestVariantCbor::corruptionNeverEscapes()
{
    const QByteArray bytes = encodeCbor(sampleRecord());
    int rejected = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Mostly first bytes that change the structure of what follows: ff is a break, 9f opens an
        // indefinite array, da announces a four-byte tag and 1b an eight-byte integer.
        for (int b : {0x00, 0x1f, 0x5f, 0x7f, 0x9f, 0xbf, 0xff, 0xfb, 0xda, 0x1b}) {
            QByteArray changed = bytes;
            changed[i] = char(b);
            checkDecodersAgree(changed);
            // A failed check inside the helper returns only from the helper, so the loops have to
            // be left here.
            if (QTest::currentTestFailed())
                return;
            try {
                const OleVariant v = decodeCbor(changed);
                // A changed input may use another valid form, so its bytes need not equal a new
                // encoding. The value, however, must survive one more round trip.
                QCOMPARE(decodeCbor(encodeCbor(v)), v);
            } catch (const CborDecodeError &) {
                ++rejected;
            }
        }
    }
    // Guards against a decoder that accepts anything, with which the loops above would prove
    // little.
    QVERIFY(rejected > 0);
}

// Strings read without caps: chunks joined, malformed ones refused with the output untouched.
void TestVariantCbor::plainStrings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("text") << hex("63 61 62 63 01") << true << true << QByteArray("abc");
    QTest::newRow("text in chunks")
        << hex("7f 62 61 62 61 63 ff 01") << true << true << QByteArray("abc");
    QTest::newRow("empty text") << hex("60 01") << true << true << QByteArray();
    QTest::newRow("bytes in chunks")
        << hex("5f 42 01 02 41 03 ff 01") << false << true << hex("01 02 03");
    QTest::newRow("bytes chunk in text")
        << hex("7f 41 61 ff 01") << true << false << QByteArray("kept");
    QTest::newRow("text cut short") << hex("7f 62 61") << true << false << QByteArray("kept");
    QTest::newRow("bytes cut short") << hex("44 01 02") << false << false << QByteArray("kept");
}

void TestVariantCbor::plainStrings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, text);
    QFETCH(bool, ok);
    QFETCH(QByteArray, value);
    // Inside an array, so there is an item after the string to land on.
    QCborStreamReader reader(hex("82") + bytes);
    QVERIFY(reader.enterContainer());
    if (text) {
        // Preset so that a failed read which cleared the output or left part of a string in it
        // would be noticed.
        QString out = QStringLiteral("kept");
        QCOMPARE(readCborText(reader, &out), ok);
        QCOMPARE(out, QString::fromUtf8(value));
    } else {
        QByteArray out("kept");
        QCOMPARE(readCborBytes(reader, &out), ok);
        QCOMPARE(out, value);
    }
    // This matters most for chunked strings, where the closing break must be consumed too, or the
    // reader would not reach the 01.
    if (ok) { // the reader stands on the item after the string
        QVERIFY(reader.isUnsignedInteger());
        QCOMPARE(reader.toUnsignedInteger(), 1u);
    }
}

// The tests need an application object but no GUI. The moc output is included below because the
// class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestVariantCbor)
#include "tst_variantcbor.moc"
