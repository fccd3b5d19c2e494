#pragma once

#include "platform/variant/Currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <variant>

namespace platform {

// Thrown by every checked conversion or element access that cannot be served.
class VariantError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class VariantType {
    Empty,
    Null,
    Bool,
    Int64,
    Double,
    Currency,
    DateTime,
    String,
    Bytes,
    Array
};

QString variantTypeName(VariantType type);

class OleVariant;

// An array with a lower bound, as the remote-method records travel.
struct VariantArray
{
    int lowBound = 0;
    QList<OleVariant> elements;
};

// The value type of every remote-method parameter and record field.  Date-times
// are wall-clock values without a zone; they are kept as QDateTime in UTC so
// that no daylight-saving rule can shift them.
class OleVariant final
{
public:
    OleVariant() = default; // Empty
    OleVariant(bool value) : m_value(value) {}
    OleVariant(int value) : m_value(std::int64_t(value)) {}
    OleVariant(unsigned value) : m_value(std::int64_t(value)) {}
    OleVariant(long value) : m_value(std::int64_t(value)) {}
    OleVariant(long long value) : m_value(std::int64_t(value)) {}
    OleVariant(double value) : m_value(value) {}
    OleVariant(Currency value) : m_value(value) {}
    // Throws VariantError for an invalid date-time or a year outside 1..9999.
    OleVariant(const QDateTime &value);
    OleVariant(const QString &value) : m_value(value) {}
    OleVariant(QString &&value) : m_value(std::move(value)) {}
    OleVariant(const char16_t *value) : m_value(QString::fromUtf16(value)) {}
    OleVariant(const QByteArray &value) : m_value(value) {}
    OleVariant(QByteArray &&value) : m_value(std::move(value)) {}
    OleVariant(VariantArray array) : m_value(std::make_shared<VariantArray>(std::move(array))) {}
    OleVariant(const char *) = delete; // say QStringLiteral or QString::fromUtf8

    static OleVariant null();
    // An array with bounds lowBound..lowBound+elements.size()-1.
    static OleVariant array(QList<OleVariant> elements, int lowBound = 0);
    // An array of Empty elements with bounds low..high (high may be low-1: no elements).
    static OleVariant arrayOfBounds(int low, int high);

    VariantType type() const;
    bool isEmpty() const { return type() == VariantType::Empty; }
    bool isNull() const { return type() == VariantType::Null; }
    bool isArray() const { return type() == VariantType::Array; }
    bool isString() const { return type() == VariantType::String; }

    // Checked conversions: the exact kind is always accepted; the others below.
    // toBool: Int64 (0/1 or any non-zero), String "True"/"False"/"1"/"0" (any case).
    bool toBool() const;
    // toInt64: Bool, Double and Currency when integral, String when the whole text is an integer.
    std::int64_t toInt64() const;
    // toInt: toInt64 within the int range.
    int toInt() const;
    // toDouble: Int64, Currency, String parsed strictly.
    double toDouble() const;
    // toCurrency: Int64, Double (rounded), String parsed strictly.
    Currency toCurrency() const;
    QDateTime toDateTime() const;
    // toString: Empty gives "", numbers and Bool their C-locale text; Null throws.
    QString toString() const;
    QByteArray toBytes() const;

    // Lenient text for display and logs: Empty and Null give "".
    QString displayText() const;

    // Array access; every call on a non-array or out of bounds throws VariantError.
    int lowBound() const;
    int highBound() const;
    int elementCount() const;
    const OleVariant &at(int index) const;
    void set(int index, OleVariant value);
    const QList<OleVariant> &elements() const;

    bool operator==(const OleVariant &other) const;
    bool operator!=(const OleVariant &other) const { return !(*this == other); }

private:
    struct NullTag
    {
        bool operator==(const NullTag &) const = default;
    };
    using Storage = std::variant<std::monostate, NullTag, bool, std::int64_t, double, Currency,
                                 QDateTime, QString, QByteArray, std::shared_ptr<VariantArray>>;

    const VariantArray &arrayRef() const;
    VariantArray &mutableArray();
    [[noreturn]] void fail(const char *wanted) const;

    Storage m_value;
};

} // namespace platform
