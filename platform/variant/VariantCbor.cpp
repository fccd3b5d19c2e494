/*
 * Converts OleVariant values to and from CBOR. Two decoders accept the same value grammar:
 * BufferDecoder walks bytes in memory and StreamDecoder draws on a QCborStreamReader. Both keep
 * open arrays on an explicit stack instead of recursing, and both charge declared sizes against
 * CborLimits before storing data. CborBufferReader runs a short-lived BufferDecoder per call to
 * read surrounding structure, and CborBufferWriter appends to one growing buffer. Date-times
 * travel as tagged text, amounts as decimal fractions, and arrays whose lower bound is not 0
 * inside a tagged pair.
 */
#include "platform/variant/VariantCbor.h"

#include <QStringEncoder>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace platform {

namespace {

constexpr qint64 kInt64Max = std::numeric_limits<qint64>::max();
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();
// The longest text parseDateTime accepts has 30 characters: 19 up to the seconds, a point, nine
// digits and Z. A declared length above this cap is refused before the text is read.
constexpr qsizetype kMaxDateTimeText = 40;
// Without a byte count to bound it, a declared array length is only trusted this far.
constexpr qint64 kBlindReserve = 1024;

// Major types of the initial byte.
enum Major : int {
    // The major type fills the top three bits of the byte and additional information the low five:
    // 0x82 is major 4, an array, with 2 elements.
    kUnsigned = 0,
    kNegative = 1,
    kBytes = 2,
    kText = 3,
    kArray = 4,
    kMap = 5,
    kTag = 6,
    kSimple = 7
};
// Additional information 31 means that no length is given and the item runs until a break byte.
constexpr int kIndefinite = 31;
// Major 7 with additional information 31.
constexpr uchar kBreak = 0xff;

// Errors in decoding leave through this exception, so callers need no status checks and code after
// a call to it is not reached.
[[noreturn]] void fail(const char *what)
{
    throw CborDecodeError(what);
}

// Writes exactly two digits, so v has to lie in 0..99.
void put2(char *p, int v)
{
    p[0] = char('0' + v / 10);
    p[1] = char('0' + v % 10);
}

// Exactly what formatDateTime writes, without a terminating zero; buffers and the length in the
// text head rely on it.
constexpr qsizetype kDateTimeTextSize = 24;

constexpr qint64 kMsPerDay = 86400000;

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
constexpr qint64 daysFromCivil(qint64 y, int m, int d)
{
    // Years are counted from March, so a leap day falls at the end of a year and needs no special
    // case. For 1970-01-01 y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 x 146097 +
    // 135080 - 719468 is 0.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(qint64 z, int *y, int *m, int *d)
{
    z += 719468;
    // Division truncates toward zero, so negative days are shifted first to round the era down;
    // doe then always lies in 0..146096.
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    // Removes the leap days counted so far before dividing by 365. Day 0 has doe 135080, and
    // (135080 - 92 + 3) / 365 gives yoe 369.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March as 0, so 10 and 11 are January and February, which belong to the
    // next calendar year.
    const qint64 mp = (5 * doy + 2) / 153;
    *d = int(doy - (153 * mp + 2) / 5 + 1);
    *m = int(mp < 10 ? mp + 3 : mp - 9);
    *y = int(yoe + era * 400 + (*m <= 2));
}

// The month indexes the table, so it has to be 1..12; parseDateTime tests it before it calls this.
int daysInMonth(int y, int m)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && y % 4 == 0 && (y % 100 != 0 || y % 400 == 0))
        return 29;
    return days[m - 1];
}

// yyyy-MM-ddTHH:mm:ss.zzzZ.  OleVariant keeps date-times in UTC within the years 1..9999,
// so the milliseconds since 1970 give the wall-clock fields directly.
void formatDateTime(const QDateTime &dt, char *buf)
{
    const qint64 ms = dt.toMSecsSinceEpoch();
    qint64 days = ms / kMsPerDay;
    qint64 rest = ms % kMsPerDay;
    // Division truncates toward zero, so times before 1970 borrow a day: -1 ms becomes day -1 with
    // 86399999 ms left, 23:59:59.999 on 1969-12-31.
    if (rest < 0) {
        rest += kMsPerDay;
        --days;
    }
    int y = 0, mo = 0, d = 0;
    civilFromDays(days, &y, &mo, &d);
    const int msec = int(rest % 1000);
    const int secs = int(rest / 1000);
    put2(buf, y / 100);
    put2(buf + 2, y % 100);
    buf[4] = '-';
    put2(buf + 5, mo);
    buf[7] = '-';
    put2(buf + 8, d);
    buf[10] = 'T';
    put2(buf + 11, secs / 3600);
    buf[13] = ':';
    put2(buf + 14, secs / 60 % 60);
    buf[16] = ':';
    put2(buf + 17, secs % 60);
    buf[19] = '.';
    buf[20] = char('0' + msec / 100);
    put2(buf + 21, msec % 100);
    buf[23] = 'Z';
}

// Reads exactly n digits and leaves *out alone when one of them is not a digit. The caller has to
// know that n characters are there.
template <typename Ch> bool digits(const Ch *p, int n, int *out)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < Ch('0') || p[i] > Ch('9'))
            return false;
        v = v * 10 + (p[i] - Ch('0'));
    }
    *out = v;
    return true;
}

// "yyyy-MM-ddTHH:mm:ss[.f]Z" with 1..9 fraction digits (beyond milliseconds truncated).
template <typename Ch> QDateTime parseDateTime(const Ch *p, qsizetype n)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    // The length is tested first, which makes the fixed positions up to 19 readable. No time zone
    // offset is accepted, only Z.
    if (n < 20 || n > kMaxDateTimeText || !digits(p, 4, &y) || p[4] != Ch('-') ||
        !digits(p + 5, 2, &mo) || p[7] != Ch('-') || !digits(p + 8, 2, &d) ||
        (p[10] != Ch('T') && p[10] != Ch('t')) || !digits(p + 11, 2, &h) || p[13] != Ch(':') ||
        !digits(p + 14, 2, &mi) || p[16] != Ch(':') || !digits(p + 17, 2, &s))
        fail("malformed date-time text");
    qsizetype i = 19;
    if (p[i] == Ch('.')) {
        ++i;
        int count = 0;
        // Takes in the digits but keeps three of them: .1239 gives 123 ms. A shorter fraction is
        // scaled afterwards, so .5 gives 5, then 500 ms.
        while (i < n && p[i] >= Ch('0') && p[i] <= Ch('9')) {
            if (count < 3)
                ms = ms * 10 + (p[i] - Ch('0'));
            ++count;
            ++i;
        }
        if (count == 0 || count > 9)
            fail("malformed date-time fraction");
        for (; count < 3; ++count)
            ms *= 10;
    }
    // The first half of the test also makes p[i] readable: i + 1 == n places it at the last
    // character.
    if (i + 1 != n || (p[i] != Ch('Z') && p[i] != Ch('z')))
        fail("date-time must be a UTC reading ending in Z");
    // The month is tested before daysInMonth uses it. Hour 24 and second 60 are refused.
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo) || h > 23 || mi > 59 ||
        s > 59)
        fail("date-time out of range");
    const qint64 msecs =
        daysFromCivil(y, mo, d) * kMsPerDay + ((qint64(h) * 60 + mi) * 60 + s) * 1000 + ms;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

// Decimal fraction mantissa x 10^exponent as ten-thousandths.
Currency currencyFromFraction(qint64 exponent, qint64 mantissa)
{
    // More than four decimals would need rounding, so such an exponent is refused. The narrow
    // range also bounds the loop below and keeps raw within 128 bits.
    if (exponent < -Currency::Decimals || exponent > 0)
        fail("decimal fraction exponent outside -4..0");
    __int128 raw = mantissa;
    // Exponent -2 with mantissa 1234 multiplies twice and gives raw 123400, which is 12.34.
    for (qint64 e = exponent; e > -Currency::Decimals; --e)
        raw *= 10;
    if (raw > __int128(kInt64Max) || raw < -__int128(kInt64Max) - 1)
        fail("decimal fraction outside the currency range");
    return Currency::fromRaw(qint64(raw));
}

double halfToDouble(quint16 h)
{
    // Five exponent bits and ten mantissa bits below the sign. Exponent 0 holds zero and
    // subnormals, 31 infinity and NaN; otherwise 1024 is the implied leading bit, so 0x3c00 gives
    // 1024 x 2^-10, which is 1.
    const int exp = (h >> 10) & 0x1f;
    const int mant = h & 0x3ff;
    double v;
    if (exp == 0)
        v = std::ldexp(mant, -24);
    else if (exp != 31)
        v = std::ldexp(mant + 1024, exp - 25);
    else
        v = mant == 0 ? std::numeric_limits<double>::infinity()
                      : std::numeric_limits<double>::quiet_NaN();
    return (h & 0x8000) ? -v : v;
}

// Strict UTF-8 to UTF-16: refuses overlong forms, surrogates, code points past U+10FFFF
// and cut sequences.
bool utf8ToUtf16(const uchar *s, qsizetype n, QString *out)
{
    QString r(n, Qt::Uninitialized); // never more UTF-16 units than UTF-8 bytes
    char16_t *d = reinterpret_cast<char16_t *>(r.data());
    char16_t *const first = d;
    const uchar *const e = s + n;
    while (s < e) {
#ifdef __SSE2__
        // Runs of ASCII sixteen bytes at a time: most text on the wire is.  The output never
        // gets ahead of the input, so sixteen units always fit; only the ASCII ones before
        // the first other byte count.
        while (e - s >= 16) {
            // Zero-extends sixteen bytes to units and stores all of them before looking for other
            // bytes; units past the first non-ASCII byte are overwritten or cut off later.
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 8), _mm_unpackhi_epi8(v, zero));
            const int other = _mm_movemask_epi8(v);
            if (other != 0) {
                // The lowest set bit marks the first byte with its top bit set, so its index is
                // the number of ASCII bytes before it.
                const int ascii = __builtin_ctz(unsigned(other));
                s += ascii;
                d += ascii;
                break;
            }
            s += 16;
            d += 16;
        }
#endif
        while (e - s >= 8) {
            quint64 w;
            std::memcpy(&w, s, 8);
            // One set top bit anywhere in the eight bytes sends them to the step that takes one
            // character at a time; byte order does not matter to the test.
            if (w & 0x8080808080808080ULL)
                break;
            for (int i = 0; i < 8; ++i)
                d[i] = s[i];
            s += 8;
            d += 8;
        }
        if (s == e)
            break;
        // Takes one character, then the outer loop tries the fast runs again. Each length test
        // comes before the continuation bytes are read, so a sequence cut off by the end is
        // refused without reading past it.
        const uchar c = *s;
        if (c < 0x80) {
            *d++ = c;
            ++s;
        } else if (c < 0xc2) {
            return false; // continuation byte or overlong two-byte form
        } else if (c < 0xe0) {
            if (e - s < 2 || (s[1] & 0xc0) != 0x80)
                return false;
            *d++ = char16_t(((c & 0x1f) << 6) | (s[1] & 0x3f));
            s += 2;
        } else if (c < 0xf0) {
            if (e - s < 3 || (s[1] & 0xc0) != 0x80 || (s[2] & 0xc0) != 0x80)
                return false;
            if ((c == 0xe0 && s[1] < 0xa0) || (c == 0xed && s[1] >= 0xa0))
                return false; // overlong, or a surrogate
            *d++ = char16_t(((c & 0x0f) << 12) | ((s[1] & 0x3f) << 6) | (s[2] & 0x3f));
            s += 3;
        } else if (c < 0xf5) {
            if (e - s < 4 || (s[1] & 0xc0) != 0x80 || (s[2] & 0xc0) != 0x80 ||
                (s[3] & 0xc0) != 0x80)
                return false;
            if ((c == 0xf0 && s[1] < 0x90) || (c == 0xf4 && s[1] >= 0x90))
                return false; // overlong, or past U+10FFFF
            // A code point above U+FFFF takes four bytes in and two units out, so the output still
            // stays behind the input.
            const char32_t cp = ((char32_t(c) & 0x07) << 18) | ((char32_t(s[1]) & 0x3f) << 12) |
                                ((char32_t(s[2]) & 0x3f) << 6) | (char32_t(s[3]) & 0x3f);
            *d++ = char16_t(0xd800 + ((cp - 0x10000) >> 10));
            *d++ = char16_t(0xdc00 + ((cp - 0x10000) & 0x3ff));
            s += 4;
        } else {
            return false;
        }
    }
    const qsizetype units = d - first;
    // The string was made with one unit per byte, so multi-byte characters leave an unwritten tail
    // that has to go.
    r.truncate(units);
    if (n > 4096 && units < n - n / 4)
        r.squeeze(); // mostly CJK: give back the unused third of a big buffer
    *out = std::move(r);
    return true;
}

void writeDateTime(QCborStreamWriter &writer, const QDateTime &dt)
{
    char buf[kDateTimeTextSize];
    formatDateTime(dt, buf);
    writer.append(QCborKnownTags::DateTimeString);
    // The length is passed explicitly because buf has no terminating zero.
    writer.appendTextString(buf, sizeof buf);
}

// Decodes through QCborStreamReader: a value embedded in a larger stream, or read from a
// device.  The reader must already hold the whole value.
class StreamDecoder final
{
public:
    // The reader may stand in the middle of a larger stream, so the offset at the start is kept
    // and the size limit counts only this value's bytes. Reader and limits are held by reference
    // and have to outlive the decoder.
    StreamDecoder(QCborStreamReader &reader, const CborLimits &limits)
        : m_r(reader), m_limits(limits), m_start(reader.currentOffset())
    {}

    OleVariant run();

private:
    struct Frame
    {
        QList<OleVariant> elements;
        int lowBound = 0;
        bool bounded = false; // inside the [lowBound, [...]] wrapper: two containers to leave
        bool counted = false; // length known up front and already counted
    };

    // Runs after each step of the reader, whose errors are sticky state and not exceptions;
    // without it a broken stream could pass for the end of an array.
    void check()
    {
        if (m_r.lastError() != QCborError::NoError)
            failReader();
    }
    [[noreturn]] void failReader()
    {
        const QCborError e = m_r.lastError();
        if (e == QCborError::EndOfFile)
            fail("truncated CBOR data");
        if (e == QCborError::InvalidUtf8String)
            fail("invalid UTF-8 in a text string");
        if (e == QCborError::NoError)
            fail("malformed CBOR data");
        throw CborDecodeError(("malformed CBOR data: " + e.toString()).toStdString());
    }
    qint64 consumed() const { return m_r.currentOffset() - m_start; }
    void checkTotal()
    {
        // The input size is not known beforehand here, so the total is tested as decoding goes on,
        // after strings, at array starts and ends, and once for the finished value.
        if (consumed() > m_limits.maxTotalBytes)
            fail("CBOR data exceeds the size limit");
    }
    void advance()
    {
        m_r.next();
        check();
    }
    void countElements(qint64 n)
    {
        // Compares with what is left of the allowance, so that a huge n cannot overflow the sum.
        if (n > m_limits.maxElements - m_elements)
            fail("too many array elements");
        m_elements += n;
    }

    void openArray(std::vector<Frame> &stack, int lowBound, bool bounded);
    void closeArray(std::vector<Frame> &stack, OleVariant *done);
    OleVariant readScalar(bool *opened, std::vector<Frame> &stack);
    OleVariant readTagged(bool *opened, std::vector<Frame> &stack);
    qint64 readInt64(const char *what);
    QString readText();
    QByteArray readBytes();
    template <typename Result, typename Read> Result readChunks(Read readChunk);

    QCborStreamReader &m_r;
    const CborLimits &m_limits;
    const qint64 m_start = 0;
    qint64 m_elements = 0;
};

// Reads an integer of either sign and moves past it; what is the message for an item of another
// type.
qint64 StreamDecoder::readInt64(const char *what)
{
    if (m_r.isUnsignedInteger()) {
        const quint64 v = m_r.toUnsignedInteger();
        if (v > quint64(kInt64Max))
            fail("integer outside the 64-bit range");
        advance();
        return qint64(v);
    }
    if (m_r.isNegativeInteger()) {
        // The value is -1 - n; n beyond int64 max leaves the range.
        const quint64 n = quint64(m_r.toNegativeInteger()) - 1;
        if (n > quint64(kInt64Max))
            fail("integer outside the 64-bit range");
        advance();
        // Negating before subtracting keeps the lowest integer reachable without overflow: n of
        // 2^63 - 1 gives -2^63.
        return -qint64(n) - 1;
    }
    fail(what);
}

// Joins the chunks of a text or byte string; readChunk returns the next one. A string of known
// length takes the same path.
template <typename Result, typename Read> Result StreamDecoder::readChunks(Read readChunk)
{
    Result out;
    qint64 total = 0;
    for (;;) {
        // The size of the coming chunk is tested before it is read, so an oversized chunk is
        // refused before memory is spent on it.
        const qsizetype chunk = m_r.currentStringChunkSize();
        if (chunk < 0)
            failReader();
        if (chunk > m_limits.maxStringBytes - total)
            fail("string exceeds the limit");
        auto r = readChunk();
        if (r.status == QCborStreamReader::Error)
            failReader();
        if (r.status == QCborStreamReader::EndOfString)
            break;
        // The limit counts what has been joined so far: bytes for a byte string, UTF-16 units for
        // text.
        total += r.data.size();
        if (out.isEmpty())
            out = std::move(r.data);
        else
            out += r.data;
    }
    check();
    checkTotal();
    return out;
}

QString StreamDecoder::readText()
{
    return readChunks<QString>([this] { return m_r.readString(); });
}

QByteArray StreamDecoder::readBytes()
{
    return readChunks<QByteArray>([this] { return m_r.readByteArray(); });
}

// Enters the array the reader stands on and pushes its frame. Its elements are read later by run,
// not here.
void StreamDecoder::openArray(std::vector<Frame> &stack, int lowBound, bool bounded)
{
    if (qint64(stack.size()) >= m_limits.maxDepth)
        fail("arrays nested too deeply");
    Frame frame;
    frame.lowBound = lowBound;
    frame.bounded = bounded;
    if (m_r.isLengthKnown()) {
        const quint64 n = m_r.length();
        // The first test makes the casts in the second one valid; the second keeps the highest
        // index within int.
        if (n > quint64(kIntMax) || qint64(lowBound) + qint64(n) - 1 > kIntMax)
            fail("array bounds out of range");
        countElements(qint64(n));
        frame.counted = true;
        // The bytes left are unknown here, so a declared length is trusted only so far.
        frame.elements.reserve(qsizetype(std::min<qint64>(qint64(n), kBlindReserve)));
    }
    if (!m_r.enterContainer())
        failReader();
    checkTotal();
    stack.push_back(std::move(frame));
}

// Ends the innermost array and hands its value over through done. For a bounded array the inner
// list is left first, then the pair around it, which must hold nothing more.
void StreamDecoder::closeArray(std::vector<Frame> &stack, OleVariant *done)
{
    Frame &top = stack.back();
    if (!m_r.leaveContainer())
        failReader();
    if (top.bounded) {
        if (m_r.hasNext())
            fail("bounded array wrapper has extra items");
        if (!m_r.leaveContainer())
            failReader();
    }
    checkTotal();
    if (top.elements.isEmpty() && top.lowBound == kIntMin)
        fail("array bounds out of range"); // the high bound would be below the int range
    *done = OleVariant(VariantArray{top.lowBound, std::move(top.elements)});
    stack.pop_back();
}

// Steps past the tag, then reads what it applies to. A bounded array comes back as *opened, as in
// readScalar, because its elements are still to come.
OleVariant StreamDecoder::readTagged(bool *opened, std::vector<Frame> &stack)
{
    const quint64 tag = quint64(m_r.toTag());
    advance();
    switch (tag) {
    case quint64(QCborKnownTags::DateTimeString): {
        if (!m_r.isString())
            fail("date-time tag must hold a text string");
        if (m_r.isLengthKnown() && m_r.length() > quint64(kMaxDateTimeText))
            fail("malformed date-time text");
        const QString text = readText();
        return OleVariant(
            parseDateTime(reinterpret_cast<const char16_t *>(text.utf16()), text.size()));
    }
    case quint64(QCborKnownTags::Decimal): {
        // The length is required up front, so exactly an exponent and a mantissa can follow.
        if (!m_r.isArray() || !m_r.isLengthKnown() || m_r.length() != 2)
            fail("decimal fraction must be a two-element array");
        if (!m_r.enterContainer())
            failReader();
        const qint64 exponent = readInt64("decimal fraction exponent must be an integer");
        const qint64 mantissa = readInt64("decimal fraction mantissa must be a 64-bit integer");
        if (!m_r.leaveContainer())
            failReader();
        return OleVariant(currencyFromFraction(exponent, mantissa));
    }
    case kBoundedArrayTag: {
        if (!m_r.isArray() || !m_r.isLengthKnown() || m_r.length() != 2)
            fail("bounded array must be [lowBound, [elements]]");
        if (qint64(stack.size()) >= m_limits.maxDepth)
            fail("arrays nested too deeply");
        if (!m_r.enterContainer())
            failReader();
        // The pair stays entered after this; the bounded flag given to openArray tells closeArray
        // to leave it too.
        const qint64 low = readInt64("array lower bound must be an integer");
        if (low < kIntMin || low > kIntMax)
            fail("array bounds out of range");
        if (!m_r.isArray())
            fail("bounded array must be [lowBound, [elements]]");
        openArray(stack, int(low), true);
        *opened = true;
        return {};
    }
    default:
        fail("unknown CBOR tag");
    }
}

// Reads one item; when it starts an array, pushes a frame and sets *opened instead.
OleVariant StreamDecoder::readScalar(bool *opened, std::vector<Frame> &stack)
{
    switch (m_r.type()) {
    case QCborStreamReader::UnsignedInteger:
    case QCborStreamReader::NegativeInteger:
        // The type is already known to be an integer, so the message cannot be used.
        return OleVariant(readInt64(""));
    case QCborStreamReader::ByteArray:
        return OleVariant(readBytes());
    case QCborStreamReader::String:
        return OleVariant(readText());
    case QCborStreamReader::Array:
        openArray(stack, 0, false);
        *opened = true;
        return {};
    case QCborStreamReader::Map:
        fail("CBOR maps are not accepted");
    case QCborStreamReader::Tag:
        return readTagged(opened, stack);
    case QCborStreamReader::SimpleType: {
        OleVariant v;
        switch (m_r.toSimpleType()) {
        case QCborSimpleType::False:
            v = OleVariant(false);
            break;
        case QCborSimpleType::True:
            v = OleVariant(true);
            break;
        case QCborSimpleType::Null:
            v = OleVariant::null();
            break;
        case QCborSimpleType::Undefined:
            // Undefined is the wire form of Empty, which v already is.
            break;
        default:
            fail("unknown CBOR simple value");
        }
        advance();
        return v;
    }
    case QCborStreamReader::Float16: {
        const double d = double(float(m_r.toFloat16()));
        advance();
        return OleVariant(d);
    }
    case QCborStreamReader::Float: {
        const double d = double(m_r.toFloat());
        advance();
        return OleVariant(d);
    }
    case QCborStreamReader::Double: {
        const double d = m_r.toDouble();
        advance();
        return OleVariant(d);
    }
    case QCborStreamReader::Invalid:
        break;
    }
    failReader();
}

// Each round either closes a finished array or reads one item. A finished value is appended to the
// innermost open array, or returned when none is open; an item that opens an array has no value
// yet and starts the next round.
OleVariant StreamDecoder::run()
{
    check();
    std::vector<Frame> stack;
    for (;;) {
        OleVariant value;
        if (!stack.empty() && !m_r.hasNext()) {
            // hasNext is also false after an error, so the state is tested before the array is
            // taken as complete.
            check();
            closeArray(stack, &value);
        } else {
            bool opened = false;
            value = readScalar(&opened, stack);
            if (opened)
                continue;
        }
        if (stack.empty()) {
            checkTotal();
            return value;
        }
        Frame &top = stack.back();
        // An array of unknown length is charged one element at a time; the others were charged in
        // full by openArray.
        if (!top.counted) {
            countElements(1);
            if (top.elements.size() >= kIntMax ||
                qint64(top.lowBound) + top.elements.size() > qint64(kIntMax))
                fail("array bounds out of range");
        }
        top.elements.append(std::move(value));
    }
}

// Decodes straight from a contiguous buffer: the fast path for whole messages.
class BufferDecoder final
{
public:
    // The bytes are not copied, so they have to stay in place while the decoder runs; the limits
    // are held by reference too.
    BufferDecoder(const uchar *begin, const uchar *end, const CborLimits &limits)
        : m_p(begin), m_end(end), m_limits(limits)
    {}

    OleVariant run();
    bool atEnd() const { return m_p == m_end; }
    const uchar *position() const { return m_p; }

    // The first byte split in two, with the argument that follows it: a number, a length, a tag or
    // raw float bits, depending on major. For an indefinite length arg stays 0.
    struct Head
    {
        int major = 0;
        int info = 0;
        quint64 arg = 0;
    };
    Head readHead();
    void readString(const Head &h, QString *text, QByteArray *bytes);

private:
    struct Frame
    {
        QList<OleVariant> elements;
        // Points into the parent's element list or at the result in run. It stays valid because
        // the parent gets no further element until this array is closed, and moving frames within
        // the stack leaves the list's storage in place.
        OleVariant *slot = nullptr; // where the finished array goes
        qint64 remaining = -1;      // elements still to read; -1: until a break
        int lowBound = 0;
    };

    qint64 left() const { return m_end - m_p; }
    void countElements(qint64 n)
    {
        if (n > m_limits.maxElements - m_elements)
            fail("too many array elements");
        m_elements += n;
    }
    qint64 toInt64(const Head &h, const char *what) const;
    qint64 readInt64(const char *what) { return toInt64(readHead(), what); }
    void openArray(const Head &h, int lowBound, OleVariant *slot);
    // Reads one item into *slot, or opens an array that will be put there when done.
    void readItem(OleVariant *slot);
    void readTagged(quint64 tag, OleVariant *slot);

    const uchar *m_p = nullptr;
    const uchar *const m_end = nullptr;
    const CborLimits &m_limits;
    qint64 m_elements = 0;
    // The sum of remaining over open arrays of known length. It goes down as each element begins,
    // in step with the frame's own count.
    qint64 m_outstanding = 0; // elements the open arrays have declared but not yet begun
    std::vector<Frame> m_stack;
};

// Leaves the position just after the head, at the content. Each caller has to consume the content
// itself or let run do so.
BufferDecoder::Head BufferDecoder::readHead()
{
    if (m_p == m_end)
        fail("truncated CBOR data");
    Head h;
    const uchar b = *m_p++;
    h.major = b >> 5;
    h.info = b & 0x1f;
    if (h.info < 24) {
        h.arg = quint64(h.info);
    } else if (h.info <= 27) {
        // Information 24 to 27 means 1, 2, 4 or 8 argument bytes, highest first: 19 01 00 in hex
        // has information 25, two bytes, and gives 256.
        const int n = 1 << (h.info - 24);
        if (left() < n)
            fail("truncated CBOR data");
        quint64 v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | m_p[i];
        m_p += n;
        h.arg = v;
    } else if (h.info == kIndefinite) {
        if (h.major == kUnsigned || h.major == kNegative || h.major == kTag)
            fail("malformed CBOR data: indefinite length on a number or tag");
    } else {
        fail("malformed CBOR data: reserved additional information");
    }
    return h;
}

qint64 BufferDecoder::toInt64(const Head &h, const char *what) const
{
    if (h.major != kUnsigned && h.major != kNegative)
        fail(what);
    if (h.arg > quint64(kInt64Max))
        fail("integer outside the 64-bit range");
    // A negative item carries n for the value -1 - n, so an argument of 4 gives -5. The bound
    // above keeps both branches within 64 bits.
    return h.major == kUnsigned ? qint64(h.arg) : -qint64(h.arg) - 1;
}

// Reads the content for a head already taken. One of text and bytes is null, and the other has to
// start out empty.
void BufferDecoder::readString(const Head &h, QString *text, QByteArray *bytes)
{
    auto chunk = [&](const Head &c, qint64 total) {
        // A length of 2^63 or more turns negative in the cast and is refused by the first half of
        // the test. The limit counts bytes on the wire over all chunks.
        if (qint64(c.arg) < 0 || qint64(c.arg) > m_limits.maxStringBytes - total)
            fail("string exceeds the limit");
        if (qint64(c.arg) > left())
            fail("truncated CBOR data");
        const qsizetype n = qsizetype(c.arg);
        const uchar *p = m_p;
        m_p += n;
        if (bytes) {
            // The first text chunk is converted straight into *text; later ones need a string of
            // their own, as the converter replaces its target. Each chunk has to be valid UTF-8 by
            // itself, so a character may not be split between two.
            bytes->append(reinterpret_cast<const char *>(p), n);
        } else if (text->isEmpty()) {
            if (!utf8ToUtf16(p, n, text))
                fail("invalid UTF-8 in a text string");
        } else {
            QString part;
            if (!utf8ToUtf16(p, n, &part))
                fail("invalid UTF-8 in a text string");
            text->append(part);
        }
        return qint64(n);
    };
    if (h.info != kIndefinite) {
        chunk(h, 0);
        return;
    }
    qint64 total = 0;
    for (;;) {
        if (m_p == m_end)
            fail("truncated CBOR data");
        // The break is looked for before a head is read, so it cannot be mistaken for a chunk.
        if (*m_p == kBreak) {
            ++m_p;
            return;
        }
        const Head c = readHead();
        // Chunks have to be of the string's own type and of known length; strings of unknown
        // length do not nest.
        if (c.major != h.major || c.info == kIndefinite)
            fail("malformed CBOR data: bad chunk in an indefinite-length string");
        total += chunk(c, total);
    }
}

// Pushes a frame only; run then reads the elements and stores the finished array in *slot.
void BufferDecoder::openArray(const Head &h, int lowBound, OleVariant *slot)
{
    if (qint64(m_stack.size()) >= m_limits.maxDepth)
        fail("arrays nested too deeply");
    Frame frame;
    frame.lowBound = lowBound;
    frame.slot = slot;
    if (h.info != kIndefinite) {
        if (h.arg > quint64(kIntMax) || qint64(lowBound) + qint64(h.arg) - 1 > kIntMax)
            fail("array bounds out of range");
        countElements(qint64(h.arg));
        // Every element takes at least one byte, and so does every element the open arrays
        // still wait for: a forged length fails here before anything is reserved for it.
        if (qint64(h.arg) > left() - m_outstanding)
            fail("truncated CBOR data");
        frame.remaining = qint64(h.arg);
        m_outstanding += frame.remaining;
        frame.elements.reserve(qsizetype(frame.remaining));
    }
    m_stack.push_back(std::move(frame));
}

// Reads what the tag applies to. Except for a bounded array, which only gets opened, *slot is
// filled on return.
void BufferDecoder::readTagged(quint64 tag, OleVariant *slot)
{
    switch (tag) {
    case quint64(QCborKnownTags::DateTimeString): {
        const Head h = readHead();
        if (h.major != kText)
            fail("date-time tag must hold a text string");
        if (h.info != kIndefinite) {
            if (h.arg > quint64(kMaxDateTimeText))
                fail("malformed date-time text");
            if (qint64(h.arg) > left())
                fail("truncated CBOR data");
            // The text is parsed where it lies, without a string in between; bytes outside ASCII
            // fail as non-digits or wrong separators.
            const uchar *p = m_p;
            m_p += h.arg;
            *slot = OleVariant(parseDateTime(p, qsizetype(h.arg)));
            return;
        }
        QString text;
        readString(h, &text, nullptr);
        *slot = OleVariant(
            parseDateTime(reinterpret_cast<const char16_t *>(text.utf16()), text.size()));
        return;
    }
    case quint64(QCborKnownTags::Decimal): {
        const Head h = readHead();
        if (h.major != kArray || h.info == kIndefinite || h.arg != 2)
            fail("decimal fraction must be a two-element array");
        // The exponent comes first on the wire, so the two reads may not change places.
        const qint64 exponent = readInt64("decimal fraction exponent must be an integer");
        const qint64 mantissa = readInt64("decimal fraction mantissa must be a 64-bit integer");
        *slot = OleVariant(currencyFromFraction(exponent, mantissa));
        return;
    }
    case kBoundedArrayTag: {
        const Head h = readHead();
        if (h.major != kArray || h.info == kIndefinite || h.arg != 2)
            fail("bounded array must be [lowBound, [elements]]");
        const qint64 low = readInt64("array lower bound must be an integer");
        if (low < kIntMin || low > kIntMax)
            fail("array bounds out of range");
        // Only the pair around it needs a known length; the element list itself may run until a
        // break.
        const Head inner = readHead();
        if (inner.major != kArray)
            fail("bounded array must be [lowBound, [elements]]");
        openArray(inner, int(low), slot);
        return;
    }
    default:
        fail("unknown CBOR tag");
    }
}

void BufferDecoder::readItem(OleVariant *value)
{
    const Head h = readHead();
    // Major types other than 7 are finished in this switch; simple values and floats go on to the
    // second one.
    switch (h.major) {
    case kUnsigned:
    case kNegative:
        *value = OleVariant(toInt64(h, ""));
        return;
    case kBytes: {
        QByteArray bytes;
        readString(h, nullptr, &bytes);
        *value = OleVariant(std::move(bytes));
        return;
    }
    case kText: {
        QString text;
        readString(h, &text, nullptr);
        *value = OleVariant(std::move(text));
        return;
    }
    case kArray:
        openArray(h, 0, value);
        return;
    case kMap:
        fail("CBOR maps are not accepted");
    case kTag:
        readTagged(h.arg, value);
        return;
    default:
        break;
    }
    // For major 7 the additional information picks the meaning: 20 to 23 are false, true, null and
    // undefined, and 25 to 27 are floats of 2, 4 and 8 bytes.
    switch (h.info) {
    case 20:
        *value = OleVariant(false);
        return;
    case 21:
        *value = OleVariant(true);
        return;
    case 22:
        *value = OleVariant::null();
        return;
    case 23:
        *value = OleVariant();
        return;
    case 25:
        *value = OleVariant(halfToDouble(quint16(h.arg)));
        return;
    case 26: {
        float f;
        const quint32 bits = quint32(h.arg);
        // readHead has put the bytes together as a number, so copying its bits gives the float on
        // either byte order.
        std::memcpy(&f, &bits, sizeof f);
        *value = OleVariant(double(f));
        return;
    }
    case 27: {
        double d;
        std::memcpy(&d, &h.arg, sizeof d);
        *value = OleVariant(d);
        return;
    }
    case kIndefinite:
        // run takes the break that ends an array before it calls this, so one found here stands
        // where an item has to be.
        fail("malformed CBOR data: unexpected break");
    default:
        fail("unknown CBOR simple value");
    }
}

OleVariant BufferDecoder::run()
{
    // Items are decoded in place: each goes straight into its array's next slot.
    OleVariant result;
    OleVariant *slot = &result;
    for (;;) {
        // For [1, [2, 3]] this opens the outer array, reads 1 into its first slot, opens the inner
        // array for its second slot, then reads 2 and 3. The inner loop then closes the inner
        // array into that slot and the outer one into result.
        readItem(slot);
        for (;;) { // find the next slot, closing every array that is complete
            if (m_stack.empty())
                return result;
            Frame &top = m_stack.back();
            if (top.remaining > 0) {
                // The two counts go down together before the element is read, so that an array
                // opened inside it is measured against only the elements that follow.
                --top.remaining;
                --m_outstanding;
                slot = &top.elements.emplace_back();
                break;
            }
            if (top.remaining < 0) {
                if (m_p == m_end)
                    fail("truncated CBOR data");
                if (*m_p != kBreak) {
                    countElements(1);
                    // The new element's index would be lowBound plus the present size, which has
                    // to fit an int.
                    if (top.elements.size() >= kIntMax ||
                        qint64(top.lowBound) + top.elements.size() > qint64(kIntMax))
                        fail("array bounds out of range");
                    slot = &top.elements.emplace_back();
                    break;
                }
                // Steps over the break, after which the array closes like one of known length with
                // nothing remaining.
                ++m_p;
            }
            if (top.elements.isEmpty() && top.lowBound == kIntMin)
                fail("array bounds out of range"); // the high bound would be below the ints
            *top.slot = OleVariant(VariantArray{top.lowBound, std::move(top.elements)});
            // The frame goes only after its list has been moved into *top.slot. The loop then
            // looks at the parent, which may be complete as well.
            m_stack.pop_back();
        }
    }
}

} // namespace

// Keeps pointers into the caller's bytes, which have to outlive the reader.
CborBufferReader::CborBufferReader(QByteArrayView bytes, const CborLimits &limits)
    : m_p(reinterpret_cast<const uchar *>(bytes.data())), m_end(m_p + bytes.size()),
      m_limits(limits)
{}

namespace {

// Envelope texts are bounded by the buffer that holds them, not by the caps on values.
const CborLimits kUncapped{std::numeric_limits<int>::max(), kInt64Max, kInt64Max, kInt64Max};

} // namespace

// Each read works on a decoder of its own and moves m_p only after its tests, so a wrong type
// throws with the position unchanged.
quint64 CborBufferReader::readUInt()
{
    BufferDecoder d(m_p, m_end, m_limits);
    const BufferDecoder::Head h = d.readHead();
    if (h.major != kUnsigned)
        fail("expected an unsigned integer");
    m_p = d.position();
    return h.arg;
}

qint64 CborBufferReader::readInt()
{
    BufferDecoder d(m_p, m_end, m_limits);
    const BufferDecoder::Head h = d.readHead();
    if (h.major != kUnsigned && h.major != kNegative)
        fail("expected an integer");
    // Both signs share this bound: an argument of 2^63 - 1 is the highest integer, or -2^63 when
    // negative.
    if (h.arg > quint64(kInt64Max))
        fail("integer out of range");
    m_p = d.position();
    return h.major == kUnsigned ? qint64(h.arg) : -qint64(h.arg) - 1;
}

// Takes only the head and returns the count, which for a map is a number of pairs. The caller then
// reads the items one by one, in order.
qsizetype CborBufferReader::readContainer(int major, const char *what)
{
    BufferDecoder d(m_p, m_end, m_limits);
    const BufferDecoder::Head h = d.readHead();
    if (h.major != major || h.info == kIndefinite)
        fail(what);
    if (h.arg > quint64(m_limits.maxElements))
        fail("too many elements");
    m_p = d.position();
    // Every item takes a byte at least: a forged count fails before anything is reserved.
    if (h.arg > quint64(m_end - m_p))
        fail("truncated CBOR data");
    return qsizetype(h.arg);
}

qsizetype CborBufferReader::readArray()
{
    return readContainer(kArray, "expected an array of known length");
}

qsizetype CborBufferReader::readMap()
{
    return readContainer(kMap, "expected a map of known length");
}

QString CborBufferReader::readText()
{
    // The length is still tested against the bytes left in the buffer before anything is
    // converted.
    BufferDecoder d(m_p, m_end, kUncapped);
    const BufferDecoder::Head h = d.readHead();
    if (h.major != kText)
        fail("expected a text string");
    QString text;
    d.readString(h, &text, nullptr);
    m_p = d.position();
    return text;
}

QByteArray CborBufferReader::readBytes()
{
    BufferDecoder d(m_p, m_end, kUncapped);
    const BufferDecoder::Head h = d.readHead();
    if (h.major != kBytes)
        fail("expected a byte string");
    QByteArray bytes;
    d.readString(h, nullptr, &bytes);
    m_p = d.position();
    return bytes;
}

// Reads one value and leaves what follows it for the next call. Each call starts a new decoder, so
// the element limit applies to each value and not to the buffer as a whole.
OleVariant CborBufferReader::readValue()
{
    BufferDecoder d(m_p, m_end, m_limits);
    OleVariant value = d.run();
    // Measured by the bytes the value took up, as the buffer may hold more than this value.
    if (d.position() - m_p > m_limits.maxTotalBytes)
        fail("CBOR data exceeds the size limit");
    m_p = d.position();
    return value;
}

namespace {} // namespace

// The first room bytes are kept zeroed in front of the output for the caller to fill in. From here
// on the size of m_out is the space at hand, and m_size the part in use.
CborBufferWriter::CborBufferWriter(qsizetype room, LoneSurrogate lone, QByteArray buffer)
    : m_out(std::move(buffer)), m_size(room), m_lone(lone)
{
    // All of a given buffer's room is written over, without copying what it held.
    if (m_out.capacity() >= room && m_out.isDetached())
        m_out.resize(m_out.capacity());
    else
        m_out = QByteArray(room, Qt::Uninitialized);
    std::memset(m_out.data(), 0, size_t(room));
}

// Cuts the unused space off and gives the buffer away, including the room at its front. This is
// the last call on a writer, as m_size is not reset.
QByteArray CborBufferWriter::take()
{
    m_out.truncate(m_size);
    return std::move(m_out);
}

// Returns space for n bytes, already counted as written. The pointer holds until the next call,
// which may move the buffer.
uchar *CborBufferWriter::reserve(qsizetype n)
{
    if (m_out.size() - m_size < n) {
        // Only what is written moves: the rest of a reused buffer is of no use.
        QByteArray bigger(std::max<qsizetype>(m_out.size() * 2, m_size + n + 192),
                          Qt::Uninitialized);
        std::memcpy(bigger.data(), m_out.constData(), size_t(m_size));
        m_out = std::move(bigger);
    }
    uchar *p = reinterpret_cast<uchar *>(m_out.data()) + m_size;
    m_size += n;
    return p;
}

void CborBufferWriter::head(int major, quint64 v)
{
    // Asks for the longest head at once and gives back the rest at the end. 500 with major 0 takes
    // three bytes, 19 01 f4 in hex, so 6 of the 9 are returned.
    uchar *p = reserve(9);
    const uchar m = uchar(major << 5);
    int n;
    if (v < 24) {
        p[0] = uchar(m | v);
        n = 1;
    } else if (v <= 0xff) {
        p[0] = m | 24;
        p[1] = uchar(v);
        n = 2;
    } else if (v <= 0xffff) {
        p[0] = m | 25;
        p[1] = uchar(v >> 8);
        p[2] = uchar(v);
        n = 3;
    } else if (v <= 0xffffffffULL) {
        p[0] = m | 26;
        for (int i = 0; i < 4; ++i)
            p[1 + i] = uchar(v >> (24 - 8 * i));
        n = 5;
    } else {
        p[0] = m | 27;
        for (int i = 0; i < 8; ++i)
            p[1 + i] = uchar(v >> (56 - 8 * i));
        n = 9;
    }
    m_size -= 9 - n;
}

// Writes the head alone; the caller has to follow it with exactly count items, or count pairs
// after map.
void CborBufferWriter::array(quint64 count)
{
    head(kArray, count);
}

void CborBufferWriter::map(quint64 count)
{
    head(kMap, count);
}

void CborBufferWriter::unsignedInt(quint64 v)
{
    head(kUnsigned, v);
}

void CborBufferWriter::integer(qint64 v)
{
    if (v >= 0)
        head(kUnsigned, quint64(v));
    else
        head(kNegative, quint64(-(v + 1)));
}

void CborBufferWriter::bytes(const char *data, qsizetype n)
{
    head(kBytes, quint64(n));
    // Nothing is copied for an empty string, whose data pointer may be null.
    if (n > 0)
        std::memcpy(reserve(n), data, size_t(n));
}

namespace {

// Eight UTF-16 units all below 0x80.
inline bool ascii8(const char16_t *u)
{
#ifdef __SSE2__
    // A unit below 0x80 has none of the bits in 0xff80, so all eight lanes compare equal to zero
    // and the byte mask is full.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xff80))),
                                             _mm_setzero_si128())) == 0xffff;
#else
    quint64 a, b;
    std::memcpy(&a, u, 8);
    std::memcpy(&b, u + 4, 8);
    return ((a | b) & 0xff80ff80ff80ff80ULL) == 0;
#endif
}

// The UTF-8 bytes of the character at u[*i]; moves *i past it, and notes a surrogate.
inline qsizetype utf8Units(const char16_t *u, qsizetype n, qsizetype *i,
                           CborBufferWriter::LoneSurrogate lone, bool *surrogates)
{
    const char16_t c = u[(*i)++];
    if (c < 0x80)
        return 1;
    if (c < 0x800)
        return 2;
    if (c < 0xd800 || c >= 0xe000)
        return 3;
    *surrogates = true;
    // A high surrogate followed by a low one is a single character of four bytes, so *i moves past
    // both.
    if (c < 0xdc00 && *i < n && u[*i] >= 0xdc00 && u[*i] < 0xe000) {
        ++*i;
        return 4;
    }
    // Has to agree with what text writes for a lone surrogate: one byte for the question mark,
    // three for U+FFFD.
    return lone == CborBufferWriter::LoneSurrogate::QuestionMark ? 1 : 3;
}

// For units that ascii8 has accepted: each is below 0x80 and fits one byte unchanged.
inline void pack8(uchar *p, const char16_t *u)
{
#ifdef __SSE2__
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(p), _mm_packus_epi16(v, v));
#else
    for (int i = 0; i < 8; ++i)
        p[i] = uchar(u[i]);
#endif
}

} // namespace

// Works in two passes, first counting the UTF-8 bytes and then writing them. Both have to treat
// each unit alike, since the length goes out in the head before the text and exactly that much
// space is reserved.
void CborBufferWriter::text(const QString &s)
{
    const char16_t *u = reinterpret_cast<const char16_t *>(s.utf16());
    const qsizetype n = s.size();
    // UTF-8 length first: the head carries it.
    qsizetype len = 0;
    qsizetype i = 0;
    bool surrogates = false;
#ifdef __SSE2__
    // Eight units at a time: each is 3 bytes less one below 0x800 and one more below 0x80.
    // A block with surrogates in it is counted one unit at a time below.
    const __m128i high = _mm_set1_epi16(short(0xff80)), top = _mm_set1_epi16(short(0xf800));
    const __m128i surrogate = _mm_set1_epi16(short(0xd800)), zero = _mm_setzero_si128();
    __m128i less = zero; // the -1s of each lane, summed; flushed before a lane could wrap
    int blocks = 0;
    const auto flush = [&] {
        // Adds neighbouring 16-bit lanes into four 32-bit sums. Eight ASCII units count 24 - 8 - 8
        // = 8 bytes; eight units from 0x80 to 0x7ff count 24 - 8 = 16.
        const __m128i wide = _mm_madd_epi16(less, _mm_set1_epi16(1));
        alignas(16) qint32 lane[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(lane), wide);
        len += 3 * 8 * qsizetype(blocks) + lane[0] + lane[1] + lane[2] + lane[3];
        less = zero;
        blocks = 0;
    };
    while (n - i >= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u + i));
        const __m128i hi = _mm_and_si128(v, top);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(hi, surrogate)) != 0) {
            flush();
            const qsizetype end = i + 8;
            // A pair that straddles the end of the block is taken whole, which leaves i one past
            // end.
            while (i < end)
                len += utf8Units(u, n, &i, m_lone, &surrogates);
            continue;
        }
        less = _mm_add_epi16(less, _mm_cmpeq_epi16(_mm_and_si128(v, high), zero));
        less = _mm_add_epi16(less, _mm_cmpeq_epi16(hi, zero));
        i += 8;
        // A block lowers a lane by 2 at most, so 16000 blocks reach -32000, still within 16 bits.
        if (++blocks == 16000)
            flush();
    }
    flush();
#endif
    // Counts the last units, fewer than eight after the block loop, or the whole text where that
    // loop is not built in.
    while (i < n)
        len += utf8Units(u, n, &i, m_lone, &surrogates);
    head(kText, quint64(len));
    if (len == 0)
        return;
    uchar *p = reserve(len);
    if (!surrogates) {
        // Nothing to choose in the form: Qt's own converter, at its speed, fills the `len`
        // bytes exactly.
        QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
        utf8.appendToBuffer(reinterpret_cast<char *>(p), s);
        return;
    }
    // Taken only when a surrogate was seen, because the choice for a lone one is made here.
    // Nothing else reserves space in this loop, so p stays valid.
    for (qsizetype i = 0; i < n;) {
        if (n - i >= 8 && ascii8(u + i)) {
            pack8(p, u + i);
            p += 8;
            i += 8;
            continue;
        }
        char32_t c = u[i++];
        if (c < 0x80) {
            *p++ = uchar(c);
            continue;
        }
        if (c < 0x800) {
            *p++ = uchar(0xc0 | (c >> 6));
            *p++ = uchar(0x80 | (c & 0x3f));
            continue;
        }
        if (c >= 0xd800 && c < 0xe000) {
            if (c < 0xdc00 && i < n && u[i] >= 0xdc00 && u[i] < 0xe000) {
                // D83D DE00 gives 0x10000 + (0x3d << 10) + 0x200, which is U+1F600, written as f0
                // 9f 98 80.
                c = 0x10000 + ((c - 0xd800) << 10) + (char32_t(u[i]) - 0xdc00);
                ++i;
                *p++ = uchar(0xf0 | (c >> 18));
                *p++ = uchar(0x80 | ((c >> 12) & 0x3f));
                *p++ = uchar(0x80 | ((c >> 6) & 0x3f));
                *p++ = uchar(0x80 | (c & 0x3f));
                continue;
            }
            if (m_lone == LoneSurrogate::QuestionMark) {
                *p++ = '?';
                continue;
            }
            // The replacement character goes on to the three-byte form below, as ef bf bd.
            c = 0xfffd;
        }
        *p++ = uchar(0xe0 | (c >> 12));
        *p++ = uchar(0x80 | ((c >> 6) & 0x3f));
        *p++ = uchar(0x80 | (c & 0x3f));
    }
}

// Appends one value in the form both decoders read back. The type is known in each case, so the
// conversions called here return the held value itself.
void CborBufferWriter::value(const OleVariant &v)
{
    switch (v.type()) {
    case VariantType::Empty:
        *reserve(1) = 0xf7;
        return;
    case VariantType::Null:
        *reserve(1) = 0xf6;
        return;
    case VariantType::Bool:
        *reserve(1) = v.toBool() ? 0xf5 : 0xf4;
        return;
    case VariantType::Int64:
        integer(v.toInt64());
        return;
    case VariantType::Double: {
        const double d = v.toDouble();
        quint64 bits;
        // The bits are copied and written highest byte first, always in eight bytes, so no
        // precision is lost and NaN needs no special case.
        std::memcpy(&bits, &d, sizeof bits);
        uchar *p = reserve(9);
        p[0] = 0xfb;
        for (int i = 0; i < 8; ++i)
            p[1 + i] = uchar(bits >> (56 - 8 * i));
        return;
    }
    case VariantType::Currency: {
        // The raw count is the mantissa as it stands: 12.34 has raw 123400 and goes out as c4 82
        // 23 1a 00 01 e2 08.
        uchar *p = reserve(3);
        p[0] = 0xc4; // tag 4
        p[1] = 0x82; // array of 2
        p[2] = 0x23; // -4
        integer(v.toCurrency().raw());
        return;
    }
    case VariantType::DateTime: {
        // Head and text are reserved together, because formatDateTime writes straight into the
        // buffer behind the three head bytes.
        uchar *p = reserve(3 + kDateTimeTextSize);
        p[0] = 0xc0;                   // tag 0
        p[1] = uchar(kText << 5 | 24); // text, one-byte length
        p[2] = uchar(kDateTimeTextSize);
        formatDateTime(v.toDateTime(), reinterpret_cast<char *>(p + 3));
        return;
    }
    case VariantType::String:
        text(v.toString());
        return;
    case VariantType::Bytes: {
        const QByteArray b = v.toBytes();
        bytes(b.constData(), b.size());
        return;
    }
    case VariantType::Array: {
        const QList<OleVariant> &elements = v.elements();
        // Lower bound 0 is what the decoders assume for a plain array, so only other bounds need
        // the tagged pair of bound and list.
        if (v.lowBound() != 0) {
            head(kTag, kBoundedArrayTag);
            *reserve(1) = 0x82;
            integer(v.lowBound());
        }
        head(kArray, quint64(elements.size()));
        // Recurses once for each level of nested arrays.
        for (const OleVariant &e : elements)
            value(e);
        return;
    }
    }
}

// Writes the same structure as CborBufferWriter::value, but through a writer the caller may
// already be using for a larger stream. A change to the wire form has to be made in both.
void encodeCbor(QCborStreamWriter &writer, const OleVariant &value)
{
    switch (value.type()) {
    case VariantType::Empty:
        writer.appendUndefined();
        return;
    case VariantType::Null:
        writer.appendNull();
        return;
    case VariantType::Bool:
        writer.append(value.toBool());
        return;
    case VariantType::Int64:
        writer.append(qint64(value.toInt64()));
        return;
    case VariantType::Double:
        writer.append(value.toDouble());
        return;
    case VariantType::Currency:
        writer.append(QCborKnownTags::Decimal);
        writer.startArray(2);
        writer.append(qint64(-Currency::Decimals));
        writer.append(qint64(value.toCurrency().raw()));
        writer.endArray();
        return;
    case VariantType::DateTime:
        writeDateTime(writer, value.toDateTime());
        return;
    case VariantType::String:
        writer.append(value.toString());
        return;
    case VariantType::Bytes:
        writer.append(value.toBytes());
        return;
    case VariantType::Array: {
        const QList<OleVariant> &elements = value.elements();
        const bool bounded = value.lowBound() != 0;
        if (bounded) {
            writer.append(QCborTag(kBoundedArrayTag));
            writer.startArray(2);
            writer.append(qint64(value.lowBound()));
        }
        writer.startArray(quint64(elements.size()));
        for (const OleVariant &e : elements)
            encodeCbor(writer, e);
        writer.endArray();
        // Closes the pair opened before the list; startArray and endArray have to balance.
        if (bounded)
            writer.endArray();
        return;
    }
    }
}

QByteArray encodeCbor(const OleVariant &value)
{
    CborBufferWriter encoder;
    encoder.value(value);
    return encoder.take();
}

// Reads one value from where the reader stands and leaves it after that value, so the caller can
// go on with the stream.
OleVariant decodeCbor(QCborStreamReader &reader, const CborLimits &limits)
{
    StreamDecoder decoder(reader, limits);
    return decoder.run();
}

OleVariant decodeCbor(QByteArrayView bytes, const CborLimits &limits)
{
    // The whole input has to be one value, so its size can be tested before decoding starts.
    if (bytes.size() > limits.maxTotalBytes)
        fail("CBOR data exceeds the size limit");
    if (bytes.isEmpty())
        fail("truncated CBOR data");
    const auto *begin = reinterpret_cast<const uchar *>(bytes.data());
    BufferDecoder decoder(begin, begin + bytes.size(), limits);
    OleVariant value = decoder.run();
    // One value has to use up the input; a second one or stray bytes after it are an error.
    if (!decoder.atEnd())
        fail("trailing bytes after the CBOR value");
    return value;
}

namespace {

// Joins the chunks of a string until the reader reports its end. On an error it returns false and
// leaves *value as it was, since the result is moved there only when complete.
template <typename T, typename Read> bool joinChunks(Read readChunk, T *value)
{
    T whole;
    auto r = readChunk();
    while (r.status == QCborStreamReader::Ok) {
        whole += r.data;
        r = readChunk();
    }
    if (r.status == QCborStreamReader::Error)
        return false;
    *value = std::move(whole);
    return true;
}

} // namespace

// The reader has to stand on a text string. Failure is reported by the return value, not by an
// exception as in decodeCbor.
bool readCborText(QCborStreamReader &reader, QString *value)
{
    return joinChunks([&reader] { return reader.readString(); }, value);
}

bool readCborBytes(QCborStreamReader &reader, QByteArray *value)
{
    return joinChunks([&reader] { return reader.readByteArray(); }, value);
}

} // namespace platform
