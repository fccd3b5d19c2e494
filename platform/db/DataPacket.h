#pragma once

#include "platform/variant/OleVariant.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace platform::db {

// Column kinds of a data packet, and the value kind each holds (Null for SQL NULL):
// String, Text -> QString; SmallInt, Integer, BigInt -> Int64; Numeric -> Currency;
// Double -> double; Date (at 00:00), Time (on 1899-12-30), Timestamp -> DateTime;
// Boolean -> bool; Blob -> Bytes.
enum class FieldType {
    String,
    SmallInt,
    Integer,
    BigInt,
    Numeric,
    Double,
    Date,
    Time,
    Timestamp,
    Boolean,
    Text,
    Blob
};

// "string", "smallint", ... as written in the XML form; fieldTypeFromName ignores case.
QString fieldTypeName(FieldType type);
std::optional<FieldType> fieldTypeFromName(QStringView name);

struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;
    int size = 0;  // characters of a String, digits of a Numeric, else 0 or the byte size
    int scale = 0; // decimals of a Numeric

    friend bool operator==(const FieldDef &, const FieldDef &) = default;
};

// A result set held in memory: field definitions and rows of values.
//
// XML form (written by toXml, read by fromXml):
//   <DATAPACKET version="1">
//     <METADATA><FIELDS>
//       <FIELD name="DJ" type="numeric" size="18" scale="4"/> ...
//     </FIELDS></METADATA>
//     <ROWDATA><ROW DJ="12.5000" .../> ...</ROWDATA>
//   </DATAPACKET>
// Each row has one attribute per non-null value; a missing attribute is NULL.  A field
// whose name is not a usable attribute name (spaces, a duplicate, ...) gets an
// attribute name of its own, given on its FIELD element as attr="...".
// Values: integers in decimal, numerics with four decimals, doubles in shortest exact
// form, dates "yyyy-MM-dd", times "HH:mm:ss.zzz", timestamps "yyyy-MM-ddTHH:mm:ss.zzz",
// booleans "true"/"false", blobs in base64.
//
// Binary form: CBOR array [1, fields, rows]; fields is an array of [name, type name,
// size, scale]; rows an array of arrays of values in the variant codec's encoding.
class DataPacket final
{
public:
    QList<FieldDef> fields;
    QList<QList<OleVariant>> rows;

    // Case-insensitive; -1 when absent.  With duplicate names the first wins.
    int fieldIndex(QStringView name) const;
    int fieldCount() const { return int(fields.size()); }
    int rowCount() const { return int(rows.size()); }
    // Throws VariantError when row or field is out of range.
    const OleVariant &value(int row, int field) const;

    QString toXml() const;
    static std::optional<DataPacket> fromXml(QStringView xml, QString *error);
    QByteArray toBinary() const;
    static std::optional<DataPacket> fromBinary(QByteArrayView bytes, QString *error);

    // About the bytes a row adds to the XML form as UTF-8 (never less than it adds to the
    // binary form): its tag, and per value the attribute name and the value's text.
    static qint64 estimatedBytes(const QList<FieldDef> &fields, const QList<OleVariant> &row);

    // True when value has the kind that a field of this type holds (Null always fits), an
    // integer within the range of its column type.
    static bool valueFits(FieldType type, const OleVariant &value);

    friend bool operator==(const DataPacket &, const DataPacket &) = default;
};

} // namespace platform::db
