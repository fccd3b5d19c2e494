/*
 * Turns text, doubles and raw counts into fixed-point amounts and does their arithmetic in 128-bit
 * integers. Text and doubles meet in parseDecimal, which reports failure as nullopt, while
 * arithmetic results pass through checked, which throws. divRound makes the rounding decision for
 * products, quotients, rounded and toString; parseDecimal decides from the first dropped digit,
 * with the same half-away result. Products of two raw values fit 128 bits, so the range needs
 * testing only on the final result.
 */
#include "platform/variant/Currency.h"

#include <algorithm>
#include <charconv>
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
    // Both operands are magnitudes here, so a tie moves away from zero on either side: -25 by 10
    // gives q 2 and remainder 5, then 3, returned as -3.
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

template <typename Ch> std::optional<Currency> parseDecimal(const Ch *text, qsizetype n)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < n && (text[i] == Ch('+') || text[i] == Ch('-'))) {
        negative = text[i] == Ch('-');
        ++i;
    }
    __int128 whole = 0;
    int wholeDigits = 0;
    while (i < n && text[i] >= Ch('0') && text[i] <= Ch('9')) {
        whole = whole * 10 + (text[i] - Ch('0'));
        // Testing after every digit keeps the sum far below the 128-bit limit however long the
        // text is.
        if (whole > __int128(kMax))
            return std::nullopt;
        ++wholeDigits;
        ++i;
    }
    __int128 frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < n && text[i] == Ch('.')) {
        ++i;
        while (i < n && text[i] >= Ch('0') && text[i] <= Ch('9')) {
            const int d = text[i] - Ch('0');
            if (fracDigits < Currency::Decimals)
                frac = frac * 10 + d;
            else if (fracDigits == Currency::Decimals)
                roundUp = d >= 5; // half away from zero: only the first dropped digit counts
            // Digits past the first dropped one must still be digits but change nothing: 1.23456
            // keeps 2345, then rounds up to 1.2346.
            ++fracDigits;
            ++i;
        }
    }
    if (i != n || (wholeDigits == 0 && fracDigits == 0))
        return std::nullopt;
    // Scales a short fraction up to ten-thousandths: 0.5 has frac 5, which becomes 5000.
    for (int k = std::min(fracDigits, Currency::Decimals); k < Currency::Decimals; ++k)
        frac *= 10;
    __int128 raw = whole * Currency::Scale + frac + (roundUp ? 1 : 0);
    // The sign goes on before the range test, because the lowest raw value lies one further from
    // zero than the highest.
    if (negative)
        raw = -raw;
    if (raw > __int128(kMax) || raw < __int128(kMin))
        return std::nullopt;
    return Currency::fromRaw(std::int64_t(raw));
}

} // namespace

std::optional<Currency> Currency::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // Every value in range is below 10^15 in magnitude; anything beyond cannot fit.
    if (std::fabs(value) >= 1e15)
        return std::nullopt;
    // Round the shortest decimal text that reads back as this double, so that 2.675
    // (stored as 2.67499999...) rounds the way the person who typed it expects.
    char buf[400];
    // Fixed format keeps exponents out of the text, which parseDecimal would refuse.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec != std::errc())
        return std::nullopt;
    return parseDecimal(buf, res.ptr - buf);
}

std::optional<Currency> Currency::parse(QStringView text)
{
    return parseDecimal(reinterpret_cast<const char16_t *>(text.utf16()), text.size());
}

Currency Currency::rounded(int decimals) const
{
    if (decimals >= Decimals)
        return *this;
    if (decimals < 0)
        decimals = 0;
    const std::int64_t unit = pow10(Decimals - decimals);
    // Rounding up can leave the range: the highest amount, 922337203685477.5807, throws when
    // rounded to 0 decimals.
    return fromRaw(checked(divRound(m_raw, unit) * unit));
}

QString Currency::toString(int decimals) const
{
    decimals = std::clamp(decimals, 0, Decimals);
    const __int128 value = divRound(m_raw, pow10(Decimals - decimals));
    // The sign is taken after rounding, so -0.0040 with two decimals prints as 0.00 without a
    // minus.
    const bool negative = value < 0;
    unsigned __int128 mag =
        negative ? static_cast<unsigned __int128>(-value) : static_cast<unsigned __int128>(value);
    const unsigned __int128 unit = static_cast<unsigned __int128>(pow10(decimals));
    unsigned __int128 intPart = mag / unit;
    unsigned __int128 fracPart = mag % unit;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(intPart % 10)));
        intPart /= 10;
    } while (intPart != 0);
    // As a number the fraction loses its leading zeros: 5.0700 has fracPart 700, padded back to
    // 0700.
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
    // Negating in 128 bits lets checked see the lowest raw value's negation, which does not fit 64
    // bits.
    return fromRaw(checked(-__int128(m_raw)));
}

Currency Currency::operator*(Currency other) const
{
    return fromRaw(checked(divRound(__int128(m_raw) * other.m_raw, Scale)));
}

Currency Currency::timesRounded(Currency other, int decimals) const
{
    decimals = std::clamp(decimals, 0, Decimals);
    // raw x raw carries eight decimals; one division lands on `decimals` of them.
    const std::int64_t unit = pow10(Decimals - decimals);
    // For 0.0004 x 12.4999 the raw product is 499996; divided once by 1000000 it gives 0.00, while
    // rounding to 0.0050 first would give 0.01.
    const __int128 units = divRound(__int128(m_raw) * other.m_raw, __int128(Scale) * unit);
    return fromRaw(checked(units * unit));
}

Currency Currency::operator/(Currency other) const
{
    if (other.m_raw == 0)
        throw std::domain_error("currency division by zero");
    // Scaling the dividend first keeps four decimals in the quotient: 1 / 3 is 10000 x 10000 /
    // 30000, raw 3333.
    return fromRaw(checked(divRound(__int128(m_raw) * Scale, other.m_raw)));
}

} // namespace platform
