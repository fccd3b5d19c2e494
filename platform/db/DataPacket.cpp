/*
 * Converts a table of typed fields and variant cells to XML text or to CBOR bytes, and back. On
 * the XML path attributeNames gives each field its attribute, cellText writes a cell by its
 * field's type and parseCell reads it again. On the binary path the variant codec carries the
 * cells, and valueFits checks each decoded one against its field. Both readers take the fields
 * before the rows, since a cell can only be judged by its field, and stop at the first problem
 * with nullopt and a text in *error.
 */
#include "platform/db/DataPacket.h"

#include "platform/variant/VariantCbor.h"

#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <array>

namespace platform::db {
namespace {

// Shared by both forms, so raising it makes both readers refuse packets written before.
constexpr int FormatVersion = 1;
// Limit on what the readers accept; the writers do not check it.
constexpr int MaxFields = 65536;

// Indexed by the value of FieldType and cast back from the index, so the order must follow the
// enum. The names are written into packets: changing one makes existing packets unreadable.
constexpr std::array<const char *, 12> TypeNames = {"string",    "smallint", "integer", "bigint",
                                                    "numeric",   "double",   "date",    "time",
                                                    "timestamp", "boolean",  "text",    "blob"};

// The day given to a Time cell, since a variant holds time only as part of a date and time. It is
// the zero day of OLE Automation dates.
const QDate &timeOnlyDate()
{
    static const QDate date(1899, 12, 30);
    return date;
}

// Of the characters below 0x20 only tab, line feed and carriage return pass. Surrogates, U+FFFE
// and U+FFFF fail, so a caller walking UTF-16 units has to recognise surrogate pairs first.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// XML 1.0 cannot carry some characters (most control characters, lone surrogates);
// they become U+FFFD so that the packet stays readable.
QString xmlSafe(const QString &text)
{
    // The first pass only looks for a unit that needs replacing, so ordinary text is returned
    // without building a new string.
    const QChar *p = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c >= 0x20 && c < 0xD800)
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1].unicode())) {
            // Steps over the low half too, which would otherwise be taken for a lone surrogate.
            ++i;
            continue;
        }
        if (!QChar::isSurrogate(c) && isXmlChar(c))
            continue;
        // Leaves i below n, which sends the text through the copying pass from its start.
        break;
    }
    if (i == n)
        return text;
    QString out;
    // The result is exactly as long as the text, because a bad unit is replaced by one unit.
    out.reserve(n);
    for (i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1].unicode())) {
            out.append(p[i]);
            out.append(p[++i]);
        } else if (!QChar::isSurrogate(c) && isXmlChar(c)) {
            out.append(p[i]);
        } else {
            out.append(QChar(0xFFFD));
        }
    }
    return out;
}

// Stricter than XML itself: a colon is refused, as it would be read as a namespace prefix, and so
// are names beginning with "xml" in any case. Characters are judged one UTF-16 unit at a time, so
// letters outside the basic plane fail.
bool isAttributeName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        return false;
    const QChar first = name.front();
    if (!(first.isLetter() || first == QLatin1Char('_')))
        return false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') ||
              c == QLatin1Char('.')))
            return false;
    }
    return true;
}

// Attribute name of every field in rows: the field name where XML allows it and no
// earlier field took it, else a generated name.
QStringList attributeNames(const QList<FieldDef> &fields)
{
    // Has one name per field, in field order, which toXml relies on when it indexes with the field
    // number. Fields "ID", "ID" and "unit price" give "ID", "_f1" and "_f2". Case counts, so "ID"
    // and "id" both keep their names.
    QStringList names;
    QSet<QString> used;
    for (const FieldDef &f : fields) {
        if (isAttributeName(f.name) && !used.contains(f.name)) {
            names.append(f.name);
            used.insert(f.name);
            continue;
        }
        // Starts at the field's own index and counts up past names already taken, for instance by
        // an earlier field that is really called "_f2".
        for (int k = int(names.size());; ++k) {
            const QString candidate = QStringLiteral("_f%1").arg(k);
            if (!used.contains(candidate)) {
                names.append(candidate);
                used.insert(candidate);
                break;
            }
        }
    }
    return names;
}

QString timeText(const QTime &time)
{
    // Gives three digits of milliseconds even when they are zero, the 12-character form that
    // parseTime accepts.
    return time.toString(Qt::ISODateWithMs);
}

// The field's type chooses the form, not the kind of the variant, so the value must convert to
// that type. Null and unset cells are to be skipped by the caller, as they have no text here.
QString cellText(FieldType type, const OleVariant &v)
{
    switch (type) {
    case FieldType::String:
    case FieldType::Text:
        return xmlSafe(v.toString());
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::BigInt:
        return QString::number(v.toInt64());
    case FieldType::Numeric:
        // Writes the full Currency precision whatever scale the field declares.
        return v.toCurrency().toString(Currency::Decimals);
    case FieldType::Double:
        // 17 significant digits are enough to get the same double back; 0.1 is written as
        // 0.10000000000000001.
        return QString::number(v.toDouble(), 'g', 17);
    case FieldType::Date:
        return v.toDateTime().date().toString(Qt::ISODate);
    case FieldType::Time:
        return timeText(v.toDateTime().time());
    case FieldType::Timestamp: {
        const QDateTime dt = v.toDateTime();
        return dt.date().toString(Qt::ISODate) + QLatin1Char('T') + timeText(dt.time());
    }
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case FieldType::Blob:
        return QString::fromLatin1(v.toBytes().toBase64());
    }
    return QString();
}

std::optional<QTime> parseTime(QStringView text)
{
    // "HH:mm:ss" with optional ".zzz"
    if (text.size() != 8 && text.size() != 12)
        return std::nullopt;
    // The length has already chosen the format, so "8:05:00" is refused for its seven characters
    // and "08:05:00" is read.
    const QTime t =
        QTime::fromString(text.toString(), text.size() == 8 ? QStringLiteral("HH:mm:ss")
                                                            : QStringLiteral("HH:mm:ss.zzz"));
    if (!t.isValid())
        return std::nullopt;
    return t;
}

std::optional<QDate> parseDate(QStringView text)
{
    // Forces padded months and days: "2024-2-29" is too short. A well-shaped date that does not
    // exist, such as 2023-02-29, fails at isValid.
    if (text.size() != 10)
        return std::nullopt;
    const QDate d = QDate::fromString(text.toString(), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// The reverse of cellText; nullopt means that the text does not fit the type. Strings take
// anything, including an empty text, while an empty number, date or boolean is refused.
std::optional<OleVariant> parseCell(FieldType type, QStringView text)
{
    bool ok = false;
    switch (type) {
    case FieldType::String:
    case FieldType::Text:
        return OleVariant(text.toString());
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::BigInt: {
        // The C locale keeps the result independent of the machine's regional settings.
        const qint64 n = QLocale::c().toLongLong(text, &ok);
        if (!ok)
            return std::nullopt;
        // The variant holds 64 bits for all three integer types, so the column's range has to be
        // enforced here: 40000 is refused for SmallInt and accepted for Integer.
        if (type == FieldType::SmallInt && (n < -32768 || n > 32767))
            return std::nullopt;
        if (type == FieldType::Integer && (n < INT32_MIN || n > INT32_MAX))
            return std::nullopt;
        return OleVariant(n);
    }
    case FieldType::Numeric:
        if (const auto c = Currency::parse(text))
            return OleVariant(*c);
        return std::nullopt;
    case FieldType::Double: {
        const double d = QLocale::c().toDouble(text, &ok);
        if (!ok)
            return std::nullopt;
        return OleVariant(d);
    }
    case FieldType::Date:
        // A date is kept as midnight UTC, so that no local clock change can move it to another
        // day.
        if (const auto d = parseDate(text))
            return OleVariant(QDateTime(*d, QTime(0, 0), Qt::UTC));
        return std::nullopt;
    case FieldType::Time:
        if (const auto t = parseTime(text))
            return OleVariant(QDateTime(timeOnlyDate(), *t, Qt::UTC));
        return std::nullopt;
    case FieldType::Timestamp: {
        // The length test must come first, as it makes index 10 valid. The date fills indexes 0 to
        // 9 and the time starts at 11.
        if (text.size() < 11 || text[10] != QLatin1Char('T'))
            return std::nullopt;
        const auto d = parseDate(text.left(10));
        const auto t = parseTime(text.mid(11));
        if (!d || !t)
            return std::nullopt;
        return OleVariant(QDateTime(*d, *t, Qt::UTC));
    }
    case FieldType::Boolean:
        // Only the two words count, in any case; "1" or "0" is refused.
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return OleVariant(true);
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return OleVariant(false);
        return std::nullopt;
    case FieldType::Blob: {
        // Without the abort option characters outside the alphabet would be skipped, and a damaged
        // cell would give wrong bytes instead of an error.
        auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return OleVariant(*decoded);
    }
    }
    return std::nullopt;
}

// Lets a reader report and leave in one return statement. A null error pointer is allowed and
// drops the text.
std::optional<DataPacket> fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return std::nullopt;
}

// Cells of the binary form go through the variant codec; an unset cell is NULL.
void writeCell(QCborStreamWriter &w, const OleVariant &v)
{
    // A cell is a single value; valueFits would turn an array down on reading, so it is stopped
    // before it gets into a packet. The exception passes out through toBinary.
    if (v.isArray())
        throw VariantError("a data packet cell cannot hold an array");
    // Unset becomes Null because valueFits takes Null for every field. The difference between the
    // two is therefore lost in a packet.
    platform::encodeCbor(w, v.isEmpty() ? OleVariant::null() : v);
}

// A CBOR reader whose steps return false on failure and remember why, so that calls can be chained
// with || and the first failure ends the chain. After a failure the position is not restored, so
// the caller must give up on the input.
class CborInput final
{
public:
    // Passes on a pointer and a length; the bytes have to stay valid while this object is in use.
    explicit CborInput(QByteArrayView bytes) : m_reader(bytes.data(), bytes.size()) {}

    QCborStreamReader &reader() { return m_reader; }
    const QString &error() const { return m_error; }
    bool failed(const QString &text)
    {
        // Keeps the first message, which is the closest to the cause. The false returned allows
        // "step || failed(text)".
        if (m_error.isEmpty())
            m_error = text;
        return false;
    }

    // A definite-length array header; its length in *count.
    bool enterArray(qint64 *count, qint64 max)
    {
        // An array of unknown length is refused, so length() has an answer and the caller can
        // check the count before reading elements.
        if (!m_reader.isArray() || !m_reader.isLengthKnown())
            return failed(QStringLiteral("a definite-length array was expected"));
        const quint64 length = m_reader.length();
        // Compared as unsigned before the cast, since a huge length would otherwise turn negative
        // and pass. For this max must not be negative.
        if (length > quint64(max))
            return failed(QStringLiteral("an array is too long"));
        *count = qint64(length);
        return m_reader.enterContainer() || failed(QStringLiteral("truncated data"));
    }
    bool leaveArray()
    {
        // A decoding error is reported first with its own text, before the element count is
        // judged.
        if (m_reader.lastError() != QCborError::NoError)
            return failed(m_reader.lastError().toString());
        // Reached once the caller has read what it expects; anything still there means that the
        // array and its reader disagree.
        if (m_reader.hasNext())
            return failed(QStringLiteral("an array has more elements than announced"));
        return m_reader.leaveContainer() || failed(QStringLiteral("truncated data"));
    }
    bool integer(qint64 *value)
    {
        if (!m_reader.isInteger())
            return failed(QStringLiteral("an integer was expected"));
        // CBOR integers can exceed a qint64: 2^63 is a valid unsigned item, so the range is
        // checked before toInteger is used.
        if (m_reader.isUnsignedInteger() &&
            quint64(m_reader.toUnsignedInteger()) > quint64(INT64_MAX))
            return failed(QStringLiteral("an integer is out of range"));
        if (m_reader.isNegativeInteger() &&
            quint64(m_reader.toNegativeInteger()) > quint64(INT64_MAX) + 1)
            return failed(QStringLiteral("an integer is out of range"));
        *value = m_reader.toInteger();
        // Moves on to the next item, which toInteger does not do.
        return m_reader.next() || failed(QStringLiteral("truncated data"));
    }
    bool text(QString *value)
    {
        if (!m_reader.isString())
            return failed(QStringLiteral("a text was expected"));
        if (!readCborText(m_reader, value))
            return failed(QStringLiteral("a text is malformed"));
        return true;
    }
    bool bytes(QByteArray *value)
    {
        if (!readCborBytes(m_reader, value))
            return failed(QStringLiteral("a byte string is malformed"));
        return true;
    }

    // Turns the codec's exception into the false and message used by the other steps. Only
    // CborDecodeError is caught.
    bool cell(OleVariant *value)
    {
        try {
            *value = platform::decodeCbor(m_reader);
        } catch (const platform::CborDecodeError &e) {
            return failed(QString::fromUtf8(e.what()));
        }
        return true;
    }

private:
    QCborStreamReader m_reader;
    QString m_error;
};

} // namespace

// Uses the enum value as an index without a check, so it must be one of the listed types.
QString fieldTypeName(FieldType type)
{
    return QString::fromLatin1(TypeNames[size_t(type)]);
}

// Case does not matter. An empty name, as from a FIELD without a type attribute, matches nothing
// and gives nullopt.
std::optional<FieldType> fieldTypeFromName(QStringView name)
{
    for (size_t i = 0; i < TypeNames.size(); ++i) {
        if (name.compare(QLatin1String(TypeNames[i]), Qt::CaseInsensitive) == 0)
            return FieldType(i);
    }
    return std::nullopt;
}

// Ignores case, unlike the attribute names of the XML form. Of several fields with the same name
// the first is found; -1 means none.
int DataPacket::fieldIndex(QStringView name) const
{
    for (int i = 0; i < fields.size(); ++i) {
        if (QStringView(fields[i].name).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The reference points into rows and lasts only until they are changed. The column is checked
// against the row itself, which may have fewer cells than there are fields.
const OleVariant &DataPacket::value(int row, int field) const
{
    if (row < 0 || row >= rows.size())
        throw VariantError(QStringLiteral("the data packet has no row %1").arg(row).toStdString());
    const QList<OleVariant> &r = rows[row];
    if (field < 0 || field >= r.size())
        throw VariantError(
            QStringLiteral("the data packet has no field %1").arg(field).toStdString());
    return r[field];
}

// Matches the kind exactly, without converting: an Int64 does not fit a Numeric or Double field.
// An Int64 of 40000 fits Integer and BigInt but not SmallInt. For the three date and time types
// only the kind is checked, not whether the unused part is blank.
bool DataPacket::valueFits(FieldType type, const OleVariant &value)
{
    switch (value.type()) {
    case VariantType::Null:
        return true;
    case VariantType::String:
        return type == FieldType::String || type == FieldType::Text;
    case VariantType::Int64: {
        // In the range of the column type, as the XML form checks it.
        const qint64 n = value.toInt64();
        return (type == FieldType::SmallInt && n >= -32768 && n <= 32767) ||
               (type == FieldType::Integer && n >= INT32_MIN && n <= INT32_MAX) ||
               type == FieldType::BigInt;
    }
    case VariantType::Currency:
        return type == FieldType::Numeric;
    case VariantType::Double:
        return type == FieldType::Double;
    case VariantType::DateTime:
        return type == FieldType::Date || type == FieldType::Time || type == FieldType::Timestamp;
    case VariantType::Bool:
        return type == FieldType::Boolean;
    case VariantType::Bytes:
        return type == FieldType::Blob;
    // Arrays and unset values end here.
    default:
        return false;
    }
}

// Estimates a row's size in the XML form without building it. An integer in field "QTY" counts 8 +
// 3 + 4 + 24 = 39. Escaped characters and generated attribute names are not allowed for, so it is
// no exact length.
qint64 DataPacket::estimatedBytes(const QList<FieldDef> &fields, const QList<OleVariant> &row)
{
    qint64 bytes = 8; // <ROW/>
    const qsizetype n = std::min(fields.size(), row.size());
    for (qsizetype i = 0; i < n; ++i) {
        const OleVariant &v = row[i];
        if (v.isNull() || v.isEmpty())
            continue;
        bytes += fields[i].name.size() + 4; // ' name=""'
        if (v.isString()) {
            const QString text = v.toString();
            // Counts one per UTF-16 unit, and the loop adds two for each unit outside ASCII. A
            // surrogate pair comes to 6, though it takes 4 bytes in UTF-8.
            bytes += text.size();
            // Characters outside ASCII take two or three bytes in UTF-8.
            for (const QChar c : text)
                bytes += c.unicode() < 0x80 ? 0 : 2;
        } else if (v.type() == VariantType::Bytes) {
            // Each group of three bytes, the last one padded, takes four characters: 5 bytes give
            // (5 + 2) / 3 * 4 = 8.
            bytes += (v.toBytes().size() + 2) / 3 * 4; // base64
        } else {
            bytes += 24;
        }
    }
    return bytes;
}

// Writes the fields first and then one ROW element per row, with cells as attributes. The text
// starts at the root element, without an XML declaration.
QString DataPacket::toXml() const
{
    QString out;
    QXmlStreamWriter w(&out);
    const QStringList attrs = attributeNames(fields);
    w.writeStartElement(QStringLiteral("DATAPACKET"));
    w.writeAttribute(QStringLiteral("version"), QString::number(FormatVersion));
    w.writeStartElement(QStringLiteral("METADATA"));
    w.writeStartElement(QStringLiteral("FIELDS"));
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef &f = fields[i];
        w.writeEmptyElement(QStringLiteral("FIELD"));
        w.writeAttribute(QStringLiteral("name"), xmlSafe(f.name));
        // Written only when it differs; without it fromXml takes the field's name as its
        // attribute.
        if (attrs[i] != f.name)
            w.writeAttribute(QStringLiteral("attr"), attrs[i]);
        w.writeAttribute(QStringLiteral("type"), fieldTypeName(f.type));
        // A zero size is left out, as is a zero scale below; the reader then keeps FieldDef's
        // initial value, which has to be 0 for the packet to come back the same.
        if (f.size != 0)
            w.writeAttribute(QStringLiteral("size"), QString::number(f.size));
        if (f.scale != 0)
            w.writeAttribute(QStringLiteral("scale"), QString::number(f.scale));
    }
    w.writeEndElement(); // FIELDS
    w.writeEndElement(); // METADATA
    w.writeStartElement(QStringLiteral("ROWDATA"));
    const int n = fieldCount();
    for (const QList<OleVariant> &row : rows) {
        w.writeEmptyElement(QStringLiteral("ROW"));
        // Cells beyond the last field are dropped, and missing ones read back as Null.
        const int cells = qMin(n, int(row.size()));
        for (int i = 0; i < cells; ++i) {
            const OleVariant &v = row[i];
            // A missing attribute stands for Null, which keeps it distinct from an empty string,
            // written as an attribute with no text.
            if (v.isNull() || v.isEmpty())
                continue;
            w.writeAttribute(attrs[i], cellText(fields[i].type, v));
        }
    }
    w.writeEndElement(); // ROWDATA
    w.writeEndElement(); // DATAPACKET
    return out;
}

// Accepts one METADATA followed by at most one ROWDATA. The elements are read in a single pass, so
// the fields are complete before the first row needs them.
std::optional<DataPacket> DataPacket::fromXml(QStringView xml, QString *error)
{
    QXmlStreamReader r(xml.toString());
    auto where = [&] { return QStringLiteral(" (line %1)").arg(r.lineNumber()); };

    // Prolog: no DTD (no entity declarations to expand), then the root element.
    for (;;) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement)
            break;
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return fail(error, QStringLiteral("the data packet may not declare a DTD"));
        // Both tokens end the input, so the loop stops even when no element ever comes.
        if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument)
            return fail(error, QStringLiteral("not a data packet: %1").arg(r.errorString()));
    }
    if (r.name() != QLatin1String("DATAPACKET"))
        return fail(error, QStringLiteral("not a data packet: the root is <%1>").arg(r.name()));

    const QStringView version = r.attributes().value(QLatin1String("version"));
    // A packet without a version is accepted; one with another version is not.
    if (!version.isEmpty() && version != QString::number(FormatVersion))
        return fail(error, QStringLiteral("unknown data packet version \"%1\"").arg(version));

    DataPacket packet;
    QStringList attrs;
    // The same names as in attrs, mapped to the field index, for attributes that come out of
    // order.
    QHash<QString, int> byAttr;
    bool haveMetadata = false;
    bool haveRows = false;

    // The row being read is not yet in packet.rows, hence the + 1 for a number counted from one.
    auto rowError = [&](const QString &text) {
        return fail(error,
                    QStringLiteral("row %1: %2").arg(packet.rows.size() + 1).arg(text) + where());
    };

    // readNextStartElement returns false both at the parent's end tag and on malformed XML, so
    // these loops simply end and hasError tells the two apart afterwards.
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("METADATA") && !haveMetadata && !haveRows) {
            haveMetadata = true;
            while (r.readNextStartElement()) {
                if (r.name() != QLatin1String("FIELDS"))
                    return fail(error, QStringLiteral("unexpected <%1>").arg(r.name()) + where());
                while (r.readNextStartElement()) {
                    if (r.name() != QLatin1String("FIELD"))
                        return fail(error,
                                    QStringLiteral("unexpected <%1>").arg(r.name()) + where());
                    if (packet.fields.size() >= MaxFields)
                        return fail(error, QStringLiteral("too many fields"));
                    const QXmlStreamAttributes a = r.attributes();
                    FieldDef f;
                    f.name = a.value(QLatin1String("name")).toString();
                    const auto type = fieldTypeFromName(a.value(QLatin1String("type")));
                    if (!type)
                        return fail(error, QStringLiteral("field \"%1\" has an unknown type \"%2\"")
                                                   .arg(f.name, a.value(QLatin1String("type"))) +
                                               where());
                    f.type = *type;
                    bool okSize = true;
                    bool okScale = true;
                    if (a.hasAttribute(QLatin1String("size")))
                        f.size = a.value(QLatin1String("size")).toInt(&okSize);
                    if (a.hasAttribute(QLatin1String("scale")))
                        f.scale = a.value(QLatin1String("scale")).toInt(&okScale);
                    // A size or scale that is no number fails through the flags, one out of range
                    // through the comparisons. Scale is limited to 0 to 18, as in fromBinary.
                    if (!okSize || !okScale || f.size < 0 || f.scale < 0 || f.scale > 18)
                        return fail(
                            error,
                            QStringLiteral("field \"%1\" has a bad size or scale").arg(f.name) +
                                where());
                    const QString attr = a.hasAttribute(QLatin1String("attr"))
                                             ? a.value(QLatin1String("attr")).toString()
                                             : f.name;
                    // Two fields sharing an attribute could not be told apart in a row, and one
                    // without a name could never get a value.
                    if (attr.isEmpty() || byAttr.contains(attr))
                        return fail(error,
                                    QStringLiteral("field \"%1\" has no unique attribute name")
                                            .arg(f.name) +
                                        where());
                    byAttr.insert(attr, int(packet.fields.size()));
                    attrs.append(attr);
                    packet.fields.append(std::move(f));
                    // Moves to the end tag of FIELD. Without it the next readNextStartElement
                    // would meet that end tag, return false and end the list after one field.
                    r.skipCurrentElement();
                }
            }
        } else if (r.name() == QLatin1String("ROWDATA") && haveMetadata && !haveRows) {
            haveRows = true;
            const int n = packet.fieldCount();
            while (r.readNextStartElement()) {
                if (r.name() != QLatin1String("ROW"))
                    return fail(error, QStringLiteral("unexpected <%1>").arg(r.name()) + where());
                // Starts with Null in each place, so fields without an attribute need no further
                // step.
                QList<OleVariant> row(n, OleVariant::null());
                const QXmlStreamAttributes a = r.attributes();
                // Where the next attribute is likely to be. In field order a whole row is matched
                // in one walk over attrs, without a hash lookup.
                int expected = 0;
                for (const QXmlStreamAttribute &attribute : a) {
                    const QStringView name = attribute.name();
                    int index = -1;
                    // Attributes usually come in field order; try that before the table.
                    for (int k = expected; k < n; ++k) {
                        if (attrs[k] == name) {
                            index = k;
                            break;
                        }
                    }
                    // For an attribute that lies before expected. With fields A, B, C and
                    // attributes C, A, finding C sets expected to 3, the walk for A finds nothing
                    // and the table gives 0.
                    if (index < 0)
                        index = byAttr.value(name.toString(), -1);
                    if (index < 0)
                        return rowError(QStringLiteral("unknown attribute \"%1\"").arg(name));
                    expected = index + 1;
                    auto v = parseCell(packet.fields[index].type, attribute.value());
                    if (!v)
                        return rowError(QStringLiteral("bad value for field \"%1\"")
                                            .arg(packet.fields[index].name));
                    row[index] = std::move(*v);
                }
                packet.rows.append(std::move(row));
                r.skipCurrentElement();
            }
        } else {
            // Also reached by a second METADATA or ROWDATA, and by a ROWDATA that comes before the
            // METADATA.
            return fail(error, QStringLiteral("unexpected <%1>").arg(r.name()) + where());
        }
    }
    // Must come before the packet is used: rows read ahead of an XML error would otherwise pass
    // for a complete packet.
    if (r.hasError())
        return fail(error,
                    QStringLiteral("not a well-formed data packet: %1").arg(r.errorString()) +
                        where());
    // Nothing may follow the root element but comments and blanks.
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::Invalid)
            return fail(error,
                        QStringLiteral("not a well-formed data packet: %1").arg(r.errorString()));
    }
    // ROWDATA may be missing, which gives a packet without rows, but rows mean nothing without
    // fields.
    if (!haveMetadata)
        return fail(error, QStringLiteral("the data packet has no METADATA"));
    return packet;
}

// The layout is an array of three: the version, the fields as [name, type, size, scale], and the
// rows as arrays of cells. The order and the counts are repeated in fromBinary and must change
// with it. Throws VariantError if a cell holds an array.
QByteArray DataPacket::toBinary() const
{
    QByteArray out;
    QCborStreamWriter w(&out);
    // Arrays are written with their length, as enterArray refuses the open-ended kind.
    w.startArray(3);
    w.append(qint64(FormatVersion));
    w.startArray(quint64(fields.size()));
    for (const FieldDef &f : fields) {
        w.startArray(4);
        w.append(f.name);
        w.append(fieldTypeName(f.type));
        w.append(qint64(f.size));
        w.append(qint64(f.scale));
        w.endArray();
    }
    w.endArray();
    const int n = fieldCount();
    w.startArray(quint64(rows.size()));
    for (const QList<OleVariant> &row : rows) {
        // Each row gets exactly one cell per field, padded with Null or cut, because the reader
        // refuses any other count.
        w.startArray(quint64(n));
        for (int i = 0; i < n; ++i)
            writeCell(w, i < row.size() ? row[i] : OleVariant::null());
        w.endArray();
    }
    w.endArray();
    w.endArray();
    return out;
}

// Reads the arrays in the order toBinary writes them, each enterArray matched by a leaveArray, and
// accepts only input that is used up to its last byte.
std::optional<DataPacket> DataPacket::fromBinary(QByteArrayView bytes, QString *error)
{
    CborInput in(bytes);
    DataPacket packet;
    auto bad = [&] {
        return fail(error, QStringLiteral("not a binary data packet: %1").arg(in.error()));
    };
    qint64 count = 0;
    qint64 version = 0;
    // The version is read before the rest, so that another version is named as such and not
    // reported as damaged data.
    if (!in.enterArray(&count, 3) || count != 3 || !in.integer(&version))
        return bad();
    if (version != FormatVersion)
        return fail(error, QStringLiteral("unknown data packet version %1").arg(version));
    qint64 fieldCount = 0;
    if (!in.enterArray(&fieldCount, MaxFields))
        return bad();
    for (qint64 i = 0; i < fieldCount; ++i) {
        qint64 parts = 0;
        FieldDef f;
        QString typeName;
        qint64 size = 0;
        qint64 scale = 0;
        // The || chain stops at the first step that fails, so no later step reads from a wrong
        // position.
        if (!in.enterArray(&parts, 4) || parts != 4 || !in.text(&f.name) || !in.text(&typeName) ||
            !in.integer(&size) || !in.integer(&scale) || !in.leaveArray())
            return bad();
        const auto type = fieldTypeFromName(typeName);
        // Both are checked while still 64 bits wide; a larger size would lose its upper bits in
        // the casts below.
        if (!type || size < 0 || size > INT32_MAX || scale < 0 || scale > 18)
            return fail(error, QStringLiteral("field \"%1\" has a bad definition").arg(f.name));
        f.type = *type;
        f.size = int(size);
        f.scale = int(scale);
        packet.fields.append(std::move(f));
    }
    if (!in.leaveArray())
        return bad();
    qint64 rowCount = 0;
    // Every row takes at least one byte, which bounds what a length may claim.
    if (!in.enterArray(&rowCount, bytes.size()))
        return bad();
    // The count is already limited by the input's length, so a few bytes cannot ask for an
    // arbitrary amount of memory.
    packet.rows.reserve(rowCount);
    for (qint64 r = 0; r < rowCount; ++r) {
        qint64 cells = 0;
        // Equality with fieldCount is what keeps the index into packet.fields valid in the loop
        // below.
        if (!in.enterArray(&cells, fieldCount) || cells != fieldCount)
            return bad();
        QList<OleVariant> row;
        row.reserve(cells);
        for (qint64 i = 0; i < cells; ++i) {
            OleVariant v;
            if (!in.cell(&v))
                return bad();
            // The codec accepts any variant, so the field's type is enforced here, including the
            // range of small integers.
            if (!valueFits(packet.fields[int(i)].type, v))
                return fail(error, QStringLiteral("row %1: a value of the wrong kind for field "
                                                  "\"%2\"")
                                       .arg(r + 1)
                                       .arg(packet.fields[int(i)].name));
            row.append(std::move(v));
        }
        if (!in.leaveArray())
            return bad();
        packet.rows.append(std::move(row));
    }
    // The first call leaves the list of rows, the second the outer array.
    if (!in.leaveArray() || !in.leaveArray())
        return bad();
    // Another item, or bytes after the end of the outer array, makes the packet invalid even
    // though its content was read.
    if (in.reader().lastError() != QCborError::NoError || in.reader().hasNext() ||
        in.reader().currentOffset() != bytes.size())
        return fail(error, QStringLiteral("not a binary data packet: trailing or broken data"));
    return packet;
}

} // namespace platform::db
