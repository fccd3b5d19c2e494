/*
 * Implements a tagged value whose type is the index of the alternative held in m_value.
 * Conversions switch on that type, return the held kind or one of the accepted others, and
 * otherwise end in fail, which throws VariantError naming both types. Number text has to pass
 * isPlainNumber or Currency::parse, so blanks, exponents and grouping are refused. Arrays sit
 * behind a shared pointer: copies of a value share one array, reads go through arrayRef, and set
 * goes through mutableArray, which detaches a shared array first.
 */
#include "platform/variant/OleVariant.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace platform {

namespace {

// The number grammar of Currency::parse: optional sign, digits, at most one '.',
// nothing else.  `integral` refuses the point.
bool isPlainNumber(const QString &s, bool integral)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && !point && !integral)
            point = true;
        else
            return false;
    }
    // One digit is needed somewhere: without integral, both .5 and 5. pass, while a lone sign or
    // point does not.
    return digits > 0;
}

} // namespace

QString variantTypeName(VariantType type)
{
    switch (type) {
    case VariantType::Empty:
        return QStringLiteral("Empty");
    case VariantType::Null:
        return QStringLiteral("Null");
    case VariantType::Bool:
        return QStringLiteral("Bool");
    case VariantType::Int64:
        return QStringLiteral("Int64");
    case VariantType::Double:
        return QStringLiteral("Double");
    case VariantType::Currency:
        return QStringLiteral("Currency");
    case VariantType::DateTime:
        return QStringLiteral("DateTime");
    case VariantType::String:
        return QStringLiteral("String");
    case VariantType::Bytes:
        return QStringLiteral("Bytes");
    case VariantType::Array:
        return QStringLiteral("Array");
    }
    // Reached only by a number outside the enumerators; the switch has no default, so a compiler
    // can warn when a new type lacks a name.
    return QStringLiteral("?");
}

OleVariant::OleVariant(const QDateTime &value)
{
    // 0001-01-01T00:00 and 10000-01-01T00:00 as milliseconds since 1970.
    constexpr qint64 kFirstMs = -62135596800000;
    // The upper bound is exclusive: the last reading of the year 9999 lies one millisecond below
    // it.
    constexpr qint64 kEndMs = 253402300800000;
    if (!value.isValid())
        throw VariantError("invalid date-time");
    // Keep the wall-clock reading, drop the zone; UTC readings are already that.
    QDateTime wall =
        value.timeSpec() == Qt::UTC ? value : QDateTime(value.date(), value.time(), Qt::UTC);
    // Only readings the wire text can carry: years 1..9999.
    const qint64 ms = wall.toMSecsSinceEpoch();
    if (ms < kFirstMs || ms >= kEndMs)
        throw VariantError("date-time outside the years 1..9999");
    m_value = std::move(wall);
}

// Null is an alternative of its own, distinct from the Empty of a default-made value; the two
// neither compare equal nor convert alike.
OleVariant OleVariant::null()
{
    OleVariant v;
    v.m_value = NullTag{};
    return v;
}

OleVariant OleVariant::array(QList<OleVariant> elements, int lowBound)
{
    // Both bounds must be ints: an empty array from the lowest int on has none below it.
    const std::int64_t high = std::int64_t(lowBound) + elements.size() - 1;
    if (high > std::numeric_limits<int>::max() || high < std::numeric_limits<int>::min())
        throw VariantError("array bounds out of range");
    return OleVariant(VariantArray{lowBound, std::move(elements)});
}

OleVariant OleVariant::arrayOfBounds(int low, int high)
{
    // Computed in 64 bits, since low - 1 would overflow for the lowest int. Bounds 1..0 give no
    // elements, 1..3 give three, and 1..-1 is refused.
    if (std::int64_t(high) < std::int64_t(low) - 1)
        throw VariantError("array high bound below low bound");
    QList<OleVariant> elements(qsizetype(std::int64_t(high) - low + 1));
    return OleVariant(VariantArray{low, std::move(elements)});
}

VariantType OleVariant::type() const
{
    // The enumerators of VariantType must stay in the order of the alternatives in Storage;
    // inserting or moving one in only one of the two lists would make every later type read as
    // another.
    return static_cast<VariantType>(m_value.index());
}

// Does not return, which is why the conversions can end in a call to it without a return value.
void OleVariant::fail(const char *wanted) const
{
    throw VariantError(QStringLiteral("cannot convert %1 to %2")
                           .arg(variantTypeName(type()), QLatin1String(wanted))
                           .toStdString());
}

bool OleVariant::toBool() const
{
    switch (type()) {
    case VariantType::Bool:
        return std::get<bool>(m_value);
    case VariantType::Int64:
        return std::get<std::int64_t>(m_value) != 0;
    case VariantType::String: {
        const QString &s = std::get<QString>(m_value);
        if (s.compare(u"true", Qt::CaseInsensitive) == 0 || s == u"1")
            return true;
        if (s.compare(u"false", Qt::CaseInsensitive) == 0 || s == u"0")
            return false;
        // Other text, including the empty string or text with blanks around it, is refused rather
        // than taken as false.
        break;
    }
    default:
        break;
    }
    fail("Bool");
}

std::int64_t OleVariant::toInt64() const
{
    switch (type()) {
    case VariantType::Int64:
        return std::get<std::int64_t>(m_value);
    case VariantType::Bool:
        return std::get<bool>(m_value) ? 1 : 0;
    case VariantType::Double: {
        const double d = std::get<double>(m_value);
        // The range is half open because 2^63 is exact as a double but one past the highest 64-bit
        // integer, while -2^63 fits. The finite test refuses NaN and infinity before the cast,
        // which would be undefined for them.
        if (std::isfinite(d) && std::trunc(d) == d && d >= -9.2233720368547758e18 &&
            d < 9.2233720368547758e18)
            return static_cast<std::int64_t>(d);
        break;
    }
    case VariantType::Currency: {
        const Currency c = std::get<Currency>(m_value);
        // 12.0000 has raw 120000 and converts to 12; 12.5000 leaves a remainder and is refused,
        // not rounded.
        if (c.raw() % Currency::Scale == 0)
            return c.raw() / Currency::Scale;
        break;
    }
    case VariantType::String: {
        const QString &s = std::get<QString>(m_value);
        bool ok = false;
        const qlonglong v = s.toLongLong(&ok, 10);
        // toLongLong reports overflow through ok but tolerates blanks around the digits;
        // isPlainNumber refuses those.
        if (ok && isPlainNumber(s, true))
            return v;
        break;
    }
    default:
        break;
    }
    fail("Int64");
}

int OleVariant::toInt() const
{
    // Text, doubles and amounts take the rules of toInt64 first, so a failed conversion names
    // Int64 as the wanted type.
    const std::int64_t v = toInt64();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw VariantError("integer out of the int range");
    return int(v);
}

double OleVariant::toDouble() const
{
    switch (type()) {
    case VariantType::Double:
        return std::get<double>(m_value);
    case VariantType::Int64:
        return double(std::get<std::int64_t>(m_value));
    case VariantType::Currency:
        return std::get<Currency>(m_value).toDouble();
    case VariantType::String: {
        const QString &s = std::get<QString>(m_value);
        if (!isPlainNumber(s, false))
            break;
        // Full precision, not the four decimals of Currency.
        std::string text = s.toStdString();
        // std::from_chars does not take a leading plus, so it is skipped here. isPlainNumber has
        // already required a digit, so front() has a character to read.
        const char *begin = text.data() + (text.front() == '+' ? 1 : 0);
        double d = 0;
        const auto res = std::from_chars(begin, text.data() + text.size(), d);
        // Digits beyond the range of a double give an error code here, and the text is then
        // refused.
        if (res.ec == std::errc() && res.ptr == text.data() + text.size())
            return d;
        break;
    }
    default:
        break;
    }
    fail("Double");
}

Currency OleVariant::toCurrency() const
{
    switch (type()) {
    case VariantType::Currency:
        return std::get<Currency>(m_value);
    case VariantType::Int64: {
        const std::int64_t v = std::get<std::int64_t>(m_value);
        // Tested before the call so that a value too large fails as VariantError; fromInt would
        // throw std::overflow_error instead.
        if (v > std::numeric_limits<std::int64_t>::max() / Currency::Scale ||
            v < std::numeric_limits<std::int64_t>::min() / Currency::Scale)
            break;
        return Currency::fromInt(v);
    }
    case VariantType::Double:
        if (auto c = Currency::fromDouble(std::get<double>(m_value)))
            return *c;
        break;
    case VariantType::String:
        if (auto c = Currency::parse(std::get<QString>(m_value)))
            return *c;
        break;
    default:
        break;
    }
    fail("Currency");
}

// Only a held DateTime is accepted; date text is not parsed here.
QDateTime OleVariant::toDateTime() const
{
    if (type() == VariantType::DateTime)
        return std::get<QDateTime>(m_value);
    fail("DateTime");
}

QString OleVariant::toString() const
{
    switch (type()) {
    case VariantType::String:
        return std::get<QString>(m_value);
    case VariantType::Empty:
        return QString();
    case VariantType::Bool:
        return std::get<bool>(m_value) ? QStringLiteral("True") : QStringLiteral("False");
    case VariantType::Int64:
        return QString::number(std::get<std::int64_t>(m_value));
    case VariantType::Double:
        // The shortest digits that read back as the same double, so 0.1 stays 0.1.
        return QString::number(std::get<double>(m_value), 'g', QLocale::FloatingPointShortest);
    case VariantType::Currency: {
        // Shortest exact text: trailing zeros of the fraction dropped.
        QString s = std::get<Currency>(m_value).toString(Currency::Decimals);
        // 12.5000 becomes 12.5. For 100.0000 the loop stops at the point, which is dropped next,
        // so the zeros of the whole part survive.
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
        return s;
    }
    case VariantType::DateTime:
        return std::get<QDateTime>(m_value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    default:
        break;
    }
    // Null, Bytes and Array end here; displayText handles those three itself before it falls back
    // on this method.
    fail("String");
}

QByteArray OleVariant::toBytes() const
{
    if (type() == VariantType::Bytes)
        return std::get<QByteArray>(m_value);
    fail("Bytes");
}

QString OleVariant::displayText() const
{
    switch (type()) {
    case VariantType::Null:
        return QString();
    case VariantType::Array:
        return QStringLiteral("[array %1..%2]").arg(lowBound()).arg(highBound());
    case VariantType::Bytes:
        return QStringLiteral("[%1 bytes]").arg(std::get<QByteArray>(m_value).size());
    default:
        return toString();
    }
}

const VariantArray &OleVariant::arrayRef() const
{
    if (type() != VariantType::Array)
        fail("Array");
    return *std::get<std::shared_ptr<VariantArray>>(m_value);
}

// The copy is one level deep: nested arrays stay shared between the old and the new array until
// they are written to in turn. The returned reference is for immediate use, as a later copy of
// this value shares the array again.
VariantArray &OleVariant::mutableArray()
{
    if (type() != VariantType::Array)
        fail("Array");
    auto &ptr = std::get<std::shared_ptr<VariantArray>>(m_value);
    if (ptr.use_count() > 1) // copy on write: arrays behave as values
        ptr = std::make_shared<VariantArray>(*ptr);
    return *ptr;
}

int OleVariant::lowBound() const
{
    return arrayRef().lowBound;
}

int OleVariant::highBound() const
{
    const VariantArray &a = arrayRef();
    // An array without elements reports lowBound - 1, such as -1 for a lower bound of 0.
    return int(std::int64_t(a.lowBound) + a.elements.size() - 1);
}

int OleVariant::elementCount() const
{
    return int(arrayRef().elements.size());
}

const OleVariant &OleVariant::at(int index) const
{
    const VariantArray &a = arrayRef();
    // The subtraction is done in 64 bits, as an index and a bound at opposite ends of the int
    // range would overflow an int.
    const std::int64_t offset = std::int64_t(index) - a.lowBound;
    if (offset < 0 || offset >= a.elements.size())
        throw VariantError(QStringLiteral("array index %1 outside %2..%3")
                               .arg(index)
                               .arg(a.lowBound)
                               .arg(std::int64_t(a.lowBound) + a.elements.size() - 1)
                               .toStdString());
    return a.elements[qsizetype(offset)];
}

// The value is taken by copy, so an array can be stored in itself: the copy raises the use count,
// mutableArray detaches, and the element holds the old array instead of forming a cycle.
void OleVariant::set(int index, OleVariant value)
{
    (void)at(index); // bounds check
    VariantArray &a = mutableArray();
    a.elements[qsizetype(std::int64_t(index) - a.lowBound)] = std::move(value);
}

const QList<OleVariant> &OleVariant::elements() const
{
    return arrayRef().elements;
}

bool OleVariant::operator==(const OleVariant &other) const
{
    // No conversion takes place: Int64 1 and Double 1.0 are different values.
    if (m_value.index() != other.m_value.index())
        return false;
    // Comparing m_value would compare the shared pointers, so equal arrays held separately would
    // differ.
    if (type() == VariantType::Array) {
        const VariantArray &a = arrayRef();
        const VariantArray &b = other.arrayRef();
        return a.lowBound == b.lowBound && a.elements == b.elements;
    }
    if (type() == VariantType::Double) // NaN equals NaN here: values, not numbers
        return std::get<double>(m_value) == std::get<double>(other.m_value) ||
               (std::isnan(std::get<double>(m_value)) &&
                std::isnan(std::get<double>(other.m_value)));
    return m_value == other.m_value;
}

} // namespace platform
