#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace platform {

// Fixed-point money: a signed 64-bit count of ten-thousandths.  Every amount,
// price and quantity of the system passes through this type so that sums
// stay exact and NUMERIC(18,4) columns round-trip without loss.
class Currency final
{
public:
    static constexpr std::int64_t Scale = 10000;
    static constexpr int Decimals = 4;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t raw)
    {
        Currency c;
        c.m_raw = raw;
        return c;
    }
    // Throws std::overflow_error when `units` is beyond the range.
    static constexpr Currency fromInt(std::int64_t units)
    {
        if (units > INT64_MAX / Scale || units < INT64_MIN / Scale)
            throw std::overflow_error("currency value out of range");
        return fromRaw(units * Scale);
    }
    // The shortest decimal text of the double, rounded half away from zero to four
    // decimals; nullopt for NaN, infinity or overflow.
    static std::optional<Currency> fromDouble(double value);

    // Strict parser: C locale, the whole string, an optional sign, digits with at
    // most one '.', no exponent, no inf/nan/hex, no blanks.  More than four
    // decimals are rounded half away from zero.  nullopt when the text is not
    // such a number or does not fit.
    static std::optional<Currency> parse(QStringView text);

    constexpr std::int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / double(Scale); }
    bool isZero() const { return m_raw == 0; }

    // Text with exactly `decimals` digits after the point (0..4), rounded half
    // away from zero, '.' as separator, no grouping.
    QString toString(int decimals = Decimals) const;
    // Rounded half away from zero to `decimals` places (0..4).
    Currency rounded(int decimals) const;

    // Arithmetic throws std::overflow_error when the result leaves the range.
    Currency operator+(Currency other) const;
    Currency operator-(Currency other) const;
    Currency operator-() const;
    Currency &operator+=(Currency other) { return *this = *this + other; }
    Currency &operator-=(Currency other) { return *this = *this - other; }
    // Product of two fixed-point values (quantity x price), rounded half away from zero.
    Currency operator*(Currency other) const;
    // The exact product rounded once, half away from zero, to `decimals` places (0..4):
    // a line amount from its price and quantity.  operator* followed by rounded() would
    // round twice (to four places first) and can land one unit off.
    Currency timesRounded(Currency other, int decimals) const;
    // Quotient rounded half away from zero; throws std::domain_error on division by zero.
    Currency operator/(Currency other) const;

    friend constexpr auto operator<=>(Currency, Currency) = default;
    friend constexpr bool operator==(Currency, Currency) = default;

private:
    std::int64_t m_raw = 0;
};

} // namespace platform
