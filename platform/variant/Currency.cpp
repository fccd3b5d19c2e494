#include "platform/variant/Currency.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace platform {

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

std::int64_t checked(__int128 v)
{
    if (v > __int128(kMax) || v < __int128(kMin))
        throw std::overflow_error("currency value out of range");
    return std::int64_t(v);
}

// Divides rounding half away from zero.
__int128 divRound(__int128 num, __int128 den)
{
    const bool negative = (num < 0) != (den < 0);
    __int128 a = num < 0 ? -num : num;
    __int128 b = den < 0 ? -den : den;
    __int128 q = a / b;
    if ((a % b) * 2 >= b)
        ++q;
    return negative ? -q : q;
}

constexpr std::int64_t pow10(int n)
{
    std::int64_t r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

} // namespace

std::optional<Currency> Currency::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const long double scaled = std::round(static_cast<long double>(value) * Scale);
    if (scaled >= 9.2233720368547758e18L || scaled < -9.2233720368547758e18L)
        return std::nullopt;
    return fromRaw(static_cast<std::int64_t>(scaled));
}

std::optional<Currency> Currency::parse(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    __int128 whole = 0;
    int wholeDigits = 0;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        whole = whole * 10 + (text[i].unicode() - u'0');
        if (whole > __int128(kMax))
            return std::nullopt;
        ++wholeDigits;
        ++i;
    }
    __int128 frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            const int d = text[i].unicode() - u'0';
            if (fracDigits < Decimals)
                frac = frac * 10 + d;
            else if (fracDigits == Decimals)
                roundUp = d >= 5;
            ++fracDigits;
            ++i;
        }
    }
    if (i != n || (wholeDigits == 0 && fracDigits == 0))
        return std::nullopt;
    for (int k = std::min(fracDigits, Decimals); k < Decimals; ++k)
        frac *= 10;
    __int128 raw = whole * Scale + frac + (roundUp ? 1 : 0);
    if (negative)
        raw = -raw;
    if (raw > __int128(kMax) || raw < __int128(kMin))
        return std::nullopt;
    return fromRaw(std::int64_t(raw));
}

Currency Currency::rounded(int decimals) const
{
    if (decimals >= Decimals)
        return *this;
    if (decimals < 0)
        decimals = 0;
    const std::int64_t unit = pow10(Decimals - decimals);
    return fromRaw(checked(divRound(m_raw, unit) * unit));
}

QString Currency::toString(int decimals) const
{
    decimals = std::clamp(decimals, 0, Decimals);
    const __int128 value = divRound(m_raw, pow10(Decimals - decimals));
    const bool negative = value < 0;
    unsigned __int128 mag = negative ? static_cast<unsigned __int128>(-value)
                                     : static_cast<unsigned __int128>(value);
    const unsigned __int128 unit = static_cast<unsigned __int128>(pow10(decimals));
    unsigned __int128 intPart = mag / unit;
    unsigned __int128 fracPart = mag % unit;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(intPart % 10)));
        intPart /= 10;
    } while (intPart != 0);
    if (decimals > 0) {
        QString f = QString::number(static_cast<qulonglong>(fracPart));
        digits += u'.' + f.rightJustified(decimals, u'0');
    }
    if (negative)
        digits.prepend(u'-');
    return digits;
}

Currency Currency::operator+(Currency other) const
{
    return fromRaw(checked(__int128(m_raw) + other.m_raw));
}

Currency Currency::operator-(Currency other) const
{
    return fromRaw(checked(__int128(m_raw) - other.m_raw));
}

Currency Currency::operator-() const
{
    return fromRaw(checked(-__int128(m_raw)));
}

Currency Currency::operator*(Currency other) const
{
    return fromRaw(checked(divRound(__int128(m_raw) * other.m_raw, Scale)));
}

Currency Currency::operator/(Currency other) const
{
    if (other.m_raw == 0)
        throw std::domain_error("currency division by zero");
    return fromRaw(checked(divRound(__int128(m_raw) * Scale, other.m_raw)));
}

} // namespace platform
