#include "platform/variant/VariantCbor.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace platform {

namespace {

constexpr qint64 kInt64Max = std::numeric_limits<qint64>::max();
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr qsizetype kMaxDateTimeText = 40;
// Without a byte count to bound it, a declared array length is only trusted this far.
constexpr qint64 kBlindReserve = 1 << 16;

[[noreturn]] void fail(const char *what)
{
    throw CborDecodeError(what);
}

void put2(char *p, int v)
{
    p[0] = char('0' + v / 10);
    p[1] = char('0' + v % 10);
}

void writeDateTime(QCborStreamWriter &writer, const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    // yyyy-MM-ddTHH:mm:ss.zzzZ; the year is 1..9999 by construction of OleVariant.
    char buf[24];
    const int y = d.year();
    put2(buf, y / 100);
    put2(buf + 2, y % 100);
    buf[4] = '-';
    put2(buf + 5, d.month());
    buf[7] = '-';
    put2(buf + 8, d.day());
    buf[10] = 'T';
    put2(buf + 11, t.hour());
    buf[13] = ':';
    put2(buf + 14, t.minute());
    buf[16] = ':';
    put2(buf + 17, t.second());
    buf[19] = '.';
    const int ms = t.msec();
    buf[20] = char('0' + ms / 100);
    put2(buf + 21, ms % 100);
    buf[23] = 'Z';
    writer.append(QCborKnownTags::DateTimeString);
    writer.appendTextString(buf, sizeof buf);
}

bool digits(const char16_t *p, int n, int *out)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < u'0' || p[i] > u'9')
            return false;
        v = v * 10 + (p[i] - u'0');
    }
    *out = v;
    return true;
}

// "yyyy-MM-ddTHH:mm:ss[.f]Z" with 1..9 fraction digits (beyond milliseconds truncated).
QDateTime parseDateTime(const QString &text)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    if (n < 20 || !digits(p, 4, &y) || p[4] != u'-' || !digits(p + 5, 2, &mo) || p[7] != u'-' ||
        !digits(p + 8, 2, &d) || (p[10] != u'T' && p[10] != u't') || !digits(p + 11, 2, &h) ||
        p[13] != u':' || !digits(p + 14, 2, &mi) || p[16] != u':' || !digits(p + 17, 2, &s))
        fail("malformed date-time text");
    qsizetype i = 19;
    if (p[i] == u'.') {
        ++i;
        int count = 0;
        while (i < n && p[i] >= u'0' && p[i] <= u'9') {
            if (count < 3)
                ms = ms * 10 + (p[i] - u'0');
            ++count;
            ++i;
        }
        if (count == 0 || count > 9)
            fail("malformed date-time fraction");
        for (; count < 3; ++count)
            ms *= 10;
    }
    if (i + 1 != n || (p[i] != u'Z' && p[i] != u'z'))
        fail("date-time must be a UTC reading ending in Z");
    const QDate date(y, mo, d);
    const QTime time(h, mi, s, ms);
    if (y < 1 || !date.isValid() || !time.isValid())
        fail("date-time out of range");
    return QDateTime(date, time, Qt::UTC);
}

class Decoder final
{
public:
    // `available` is the byte count left in the reader's buffer, or -1 when unknown.
    Decoder(QCborStreamReader &reader, const CborLimits &limits, qint64 available)
        : m_r(reader), m_limits(limits), m_start(reader.currentOffset()), m_available(available)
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
    qint64 remaining() const { return m_available < 0 ? -1 : m_available - consumed(); }
    void checkTotal()
    {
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
    template <typename Result, typename ReadChunk> Result readChunks(ReadChunk readChunk);

    QCborStreamReader &m_r;
    const CborLimits &m_limits;
    const qint64 m_start = 0;
    const qint64 m_available = -1;
    qint64 m_elements = 0;
};

qint64 Decoder::readInt64(const char *what)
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
        return -qint64(n) - 1;
    }
    fail(what);
}

template <typename Result, typename ReadChunk> Result Decoder::readChunks(ReadChunk readChunk)
{
    Result out;
    qint64 total = 0;
    for (;;) {
        const qsizetype chunk = m_r.currentStringChunkSize();
        if (chunk < 0)
            failReader();
        const qint64 left = remaining();
        if (chunk > m_limits.maxStringBytes - total || (left >= 0 && chunk > left))
            fail(left >= 0 && chunk > left ? "truncated CBOR data" : "string exceeds the limit");
        auto r = readChunk();
        if (r.status == QCborStreamReader::Error)
            failReader();
        if (r.status == QCborStreamReader::EndOfString)
            break;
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

QString Decoder::readText()
{
    return readChunks<QString>([this] { return m_r.readString(); });
}

QByteArray Decoder::readBytes()
{
    return readChunks<QByteArray>([this] { return m_r.readByteArray(); });
}

void Decoder::openArray(std::vector<Frame> &stack, int lowBound, bool bounded)
{
    if (qint64(stack.size()) >= m_limits.maxDepth)
        fail("arrays nested too deeply");
    Frame frame;
    frame.lowBound = lowBound;
    frame.bounded = bounded;
    if (m_r.isLengthKnown()) {
        const quint64 n = m_r.length();
        if (n > quint64(kIntMax) || qint64(lowBound) + qint64(n) - 1 > kIntMax)
            fail("array bounds out of range");
        countElements(qint64(n));
        frame.counted = true;
        // Every element takes at least one byte, so a forged length cannot reserve much.
        const qint64 left = remaining();
        frame.elements.reserve(
            qsizetype(std::min<qint64>(qint64(n), left >= 0 ? left : kBlindReserve)));
    }
    if (!m_r.enterContainer())
        failReader();
    checkTotal();
    stack.push_back(std::move(frame));
}

void Decoder::closeArray(std::vector<Frame> &stack, OleVariant *done)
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
    *done = OleVariant(VariantArray{top.lowBound, std::move(top.elements)});
    stack.pop_back();
}

OleVariant Decoder::readTagged(bool *opened, std::vector<Frame> &stack)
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
        if (text.size() > kMaxDateTimeText)
            fail("malformed date-time text");
        return OleVariant(parseDateTime(text));
    }
    case quint64(QCborKnownTags::Decimal): {
        if (!m_r.isArray() || !m_r.isLengthKnown() || m_r.length() != 2)
            fail("decimal fraction must be a two-element array");
        if (!m_r.enterContainer())
            failReader();
        const qint64 exponent = readInt64("decimal fraction exponent must be an integer");
        const qint64 mantissa = readInt64("decimal fraction mantissa must be a 64-bit integer");
        if (!m_r.leaveContainer())
            failReader();
        if (exponent < -Currency::Decimals || exponent > 0)
            fail("decimal fraction exponent outside -4..0");
        __int128 raw = mantissa;
        for (qint64 e = exponent; e > -Currency::Decimals; --e)
            raw *= 10;
        if (raw > __int128(kInt64Max) || raw < -__int128(kInt64Max) - 1)
            fail("decimal fraction outside the currency range");
        return OleVariant(Currency::fromRaw(qint64(raw)));
    }
    case kBoundedArrayTag: {
        if (!m_r.isArray() || !m_r.isLengthKnown() || m_r.length() != 2)
            fail("bounded array must be [lowBound, [elements]]");
        if (qint64(stack.size()) >= m_limits.maxDepth)
            fail("arrays nested too deeply");
        if (!m_r.enterContainer())
            failReader();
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
OleVariant Decoder::readScalar(bool *opened, std::vector<Frame> &stack)
{
    switch (m_r.type()) {
    case QCborStreamReader::UnsignedInteger:
    case QCborStreamReader::NegativeInteger:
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

OleVariant Decoder::run()
{
    check();
    std::vector<Frame> stack;
    for (;;) {
        OleVariant value;
        if (!stack.empty() && !m_r.hasNext()) {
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
        if (!top.counted) {
            countElements(1);
            if (top.elements.size() >= kIntMax ||
                qint64(top.lowBound) + top.elements.size() > qint64(kIntMax))
                fail("array bounds out of range");
        }
        top.elements.append(std::move(value));
    }
}

} // namespace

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
        if (bounded)
            writer.endArray();
        return;
    }
    }
}

QByteArray encodeCbor(const OleVariant &value)
{
    QByteArray out;
    {
        QCborStreamWriter writer(&out);
        encodeCbor(writer, value);
    }
    return out;
}

OleVariant decodeCbor(QCborStreamReader &reader, const CborLimits &limits)
{
    Decoder decoder(reader, limits, -1);
    return decoder.run();
}

OleVariant decodeCbor(QByteArrayView bytes, const CborLimits &limits)
{
    if (bytes.size() > limits.maxTotalBytes)
        fail("CBOR data exceeds the size limit");
    if (bytes.isEmpty())
        fail("truncated CBOR data");
    QCborStreamReader reader(QByteArray::fromRawData(bytes.data(), bytes.size()));
    Decoder decoder(reader, limits, bytes.size());
    OleVariant value = decoder.run();
    if (reader.currentOffset() != bytes.size())
        fail("trailing bytes after the CBOR value");
    return value;
}

} // namespace platform
