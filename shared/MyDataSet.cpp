/*
 * Runs a query and keeps its whole result in memory as a packet, with m_recNo as the cursor over
 * the rows. Open or SetXmlData fills the packet, Next and Locate move the cursor, and FieldByName
 * hands out a TMyField. That field holds just the dataset pointer and a column index and looks up
 * the cell on each access, so it follows the cursor without being fetched again. It must not be
 * used after the dataset is gone or its packet has been replaced by one with other columns.
 */
#include "shared/MyDataSet.h"

#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

using platform::Currency;
using platform::OleVariant;
using platform::VariantError;
using platform::db::DataPacket;
using platform::db::DbError;
using platform::db::FieldType;

namespace {

const OleVariant &nullValue()
{
    // A single lasting null lets Value() return a reference even when there is no current row.
    static const OleVariant null = OleVariant::null();
    return null;
}

QString currencyText(Currency value)
{
    QString text = value.toString(Currency::Decimals);
    // Turns "12.50" into "12.5" and "100.00" into "100": the loop stops at the point, so zeros of
    // the whole part stay. This relies on the text having a decimal point.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

bool textMatches(const QString &value, const QString &key, TLocateOptions options)
{
    const Qt::CaseSensitivity cs = options.testFlag(TLocateOption::loCaseInsensitive)
                                       ? Qt::CaseInsensitive
                                       : Qt::CaseSensitive;
    // A partial key matches only at the start: "Ab" finds "Abc" but not "xAb".
    if (options.testFlag(TLocateOption::loPartialKey))
        return value.startsWith(key, cs);
    return value.compare(key, cs) == 0;
}

// Whether a cell of this field type holds the key; a key that does not convert to the
// field's kind matches nothing.
bool cellMatches(FieldType type, const OleVariant &cell, const OleVariant &key,
                 TLocateOptions options)
{
    // Nulls are settled before any conversion: a null or unassigned key matches null cells and
    // nothing else.
    const bool keyNull = key.isNull() || key.isEmpty();
    if (cell.isNull() || keyNull)
        return cell.isNull() && keyNull;
    try {
        switch (type) {
        // The options affect only text columns; the other kinds are compared for exact equality
        // after conversion, doubles included.
        case FieldType::String:
        case FieldType::Text:
            return textMatches(cell.toString(), key.toString(), options);
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::BigInt:
            return cell.toInt64() == key.toInt64();
        case FieldType::Numeric:
            return cell.toCurrency() == key.toCurrency();
        case FieldType::Double:
            return cell.toDouble() == key.toDouble();
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::Timestamp:
            return cell.toDateTime() == key.toDateTime();
        case FieldType::Boolean:
            return cell.toBool() == key.toBool();
        case FieldType::Blob:
            return cell.toBytes() == key.toBytes();
        }
    } catch (const VariantError &) {
        return false;
    }
    return false;
}

} // namespace

QString TMyField::FieldName() const
{
    // The column list is read without checking that the dataset is open; after Close it is empty
    // and the index no longer valid.
    return m_dataSet->m_packet.fields[m_index].name;
}

FieldType TMyField::DataType() const
{
    return m_dataSet->m_packet.fields[m_index].type;
}

const OleVariant &TMyField::Value() const
{
    const TMyDataSet &ds = *m_dataSet;
    // A closed dataset and a cursor past the last row both read as null instead of failing.
    // Otherwise the reference leads into the packet and lasts only as long as its data.
    if (!ds.m_active || ds.Eof())
        return nullValue();
    return ds.m_packet.value(ds.m_recNo, m_index);
}

bool TMyField::IsNull() const
{
    const OleVariant &v = Value();
    return v.isNull() || v.isEmpty();
}

QString TMyField::AsString() const
{
    // Tested first, which also keeps DataType() from reaching into the column list of a closed
    // dataset.
    if (IsNull())
        return QString();
    const OleVariant &v = Value();
    switch (DataType()) {
    case FieldType::Numeric:
        return currencyText(v.toCurrency());
    case FieldType::Double:
        // Fifteen significant digits hide binary rounding: the sum of 0.1 and 0.2 is shown as
        // "0.3".
        return QString::number(v.toDouble(), 'g', 15);
    case FieldType::Date:
        return v.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    case FieldType::Time:
        return v.toDateTime().time().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::Timestamp:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Blob:
        return QString::fromUtf8(v.toBytes());
    default:
        return v.toString();
    }
}

qint64 TMyField::AsInteger() const
{
    // Null reads as 0 here, and as the empty or zero value in the accessors below; IsNull() tells
    // the two apart.
    return IsNull() ? 0 : Value().toInt64();
}

double TMyField::AsFloat() const
{
    return IsNull() ? 0.0 : Value().toDouble();
}

Currency TMyField::AsCurrency() const
{
    return IsNull() ? Currency() : Value().toCurrency();
}

QDateTime TMyField::AsDateTime() const
{
    return IsNull() ? QDateTime() : Value().toDateTime();
}

bool TMyField::AsBoolean() const
{
    return IsNull() ? false : Value().toBool();
}

TMyDataSet::TMyDataSet(platform::db::Database *con) : m_database(con) {}

TMyDataSet::TMyDataSet(platform::db::Transaction *transaction) : m_transaction(transaction) {}

void TMyDataSet::Open()
{
    // An open dataset is left as it is, so a changed command text takes effect only after Close.
    if (m_active)
        return;
    DataPacket packet;
    if (m_transaction) {
        // A transaction given by the caller is used but not committed here; that stays with the
        // caller.
        packet = m_transaction->query(m_commandText, {}, m_maxBytes);
    } else {
        if (!m_database)
            throw DbError(QStringLiteral("the dataset has no connection"));
        // Without one, the query gets its own read-only transaction, which ends as soon as the
        // rows are in memory.
        platform::db::Transaction transaction(*m_database, platform::db::TransactionMode::ReadOnly);
        packet = transaction.query(m_commandText, {}, m_maxBytes);
        transaction.commit();
    }
    // The members change only after the query has succeeded, so an exception leaves the dataset
    // closed.
    m_packet = std::move(packet);
    m_active = true;
    m_recNo = 0;
}

void TMyDataSet::Close()
{
    m_packet = DataPacket();
    m_active = false;
    m_recNo = 0;
}

QString TMyDataSet::XmlData() const
{
    return m_active ? m_packet.toXml() : QString();
}

void TMyDataSet::SetXmlData(const QString &xml)
{
    QString error;
    // Parsed into a separate packet first: damaged XML throws and the current rows and cursor
    // stay. Success opens the dataset without any connection.
    auto packet = DataPacket::fromXml(xml, &error);
    if (!packet)
        throw DbError(error);
    m_packet = std::move(*packet);
    m_active = true;
    m_recNo = 0;
}

void TMyDataSet::Next()
{
    // The cursor may reach RecordCount(), one past the last row, and goes no further.
    if (m_recNo < RecordCount())
        ++m_recNo;
}

TMyField TMyDataSet::FieldByName(QStringView fieldName) const
{
    // A closed dataset reports the same "not found" error as an unknown name.
    const int index = m_active ? m_packet.fieldIndex(fieldName) : -1;
    if (index < 0)
        throw DbError(QStringLiteral("Field '%1' not found").arg(fieldName));
    return TMyField(this, index);
}

bool TMyDataSet::Locate(const QString &keyFields, const OleVariant &keyValues,
                        TLocateOptions options)
{
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.isEmpty())
        throw DbError(QStringLiteral("no key fields given"));
    QList<int> indexes;
    // Names are resolved before the search, so an unknown field throws even when there are no
    // rows. Blanks around a name are dropped, as in "ID; NAME".
    for (const QString &name : names)
        indexes.append(FieldByName(name.trimmed()).Index());
    QList<OleVariant> keys;
    // An array supplies one key per field in the same order; a plain value counts as a single key.
    if (keyValues.isArray())
        keys = keyValues.elements();
    else
        keys = {keyValues};
    if (keys.size() != indexes.size())
        throw DbError(
            QStringLiteral("%1 key fields but %2 key values").arg(indexes.size()).arg(keys.size()));
    // The search starts at the first row, not at the cursor, and stops at the first match. Without
    // a match the cursor stays where it was.
    for (int row = 0; row < m_packet.rowCount(); ++row) {
        bool all = true;
        for (int k = 0; k < indexes.size() && all; ++k) {
            const int field = indexes[k];
            all = cellMatches(m_packet.fields[field].type, m_packet.value(row, field), keys[k],
                              options);
        }
        if (all) {
            m_recNo = row;
            return true;
        }
    }
    return false;
}
